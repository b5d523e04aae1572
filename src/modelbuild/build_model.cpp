#include "modelbuild/build_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/numbers.h"
#include "extract/writers/lpar_extract_files.h"
#include "files/text_file.h"
#include "modelbuild/extract_lines.h"
#include "sim/calibration_settings.h"

namespace quellsim {

namespace {

const std::string kTooManyWorkloads = "Error! # of Workloads Greater than Maximum Allowed";
const std::string kBuildErrorTitle = "Model Build Error";
const std::string kNoWorkloads =
    "No Workload to Build..Mark a Workload or Choose an Interval in which the LPAR was Busy";
const FixedText<8> kFillName = "Fill";

bool stop(UserPort& port, const std::string& title, const std::string& text) {
    port.message(title, text);
    return false;
}

// The workload limit as the tables can hold it.
int workloadLimit(const Model& model) {
    return std::clamp<int>(model.workloadLimit, 1, kMaxBuildWorkloads);
}

SpecialtyConfiguration& specialty(Model& model, int type) {
    return type == kYotaType ? model.yota : model.xeta;
}
const SpecialtyConfiguration& specialty(const Model& model, int type) {
    return type == kYotaType ? model.yota : model.xeta;
}

// The five busy sums of the unmarked rows waiting to become a Fill workload.
struct Pool {
    double general = 0;
    double xeta = 0;
    double yota = 0;
    double xetaEligible = 0;
    double yotaEligible = 0;
    void add(const WorkloadSelectionRow& row) {
        general += row.totalPercent;
        xeta += row.xetaPercent;
        xetaEligible += row.xetaCpuPercent;
        yota += row.yotaPercent;
        yotaEligible += row.yotaCpuPercent;
    }
    // The YOTA sum alone never makes a Fill workload.
    bool worthAFill() const { return general > 0 || xeta > 0; }
};

} // namespace

std::int16_t modelPriorityOfDispatching(int priority) {
    if (priority >= 255)
        return 0;
    if (priority <= 0)
        return 800;
    return static_cast<std::int16_t>(400 - priority);
}

double multiprocessorRatio(int cpus, double totalBusyPercent) {
    // f has no real root (its discriminant is negative), so the division is always defined.
    const double c = static_cast<double>(1.02f);
    const auto f = [c](double x) { return 0.00015 * x * x - 0.0158 * x + c; };
    return f(cpus * totalBusyPercent / 90) / f(cpus);
}

bool buildWorkloadList(BuildState& state, Model& model, UserPort& port) {
    ModelConfiguration& cfg = model.configuration;
    const BuildScreenFields& fields = state.fields;
    cfg.cpuSpeed = LeadingNumber(fields.cpuSpeed);
    cfg.cpuCount = leadingInt16(fields.cpuCount);
    cfg.cpuDescription = fields.cpuDescription;
    cfg.timeInterval = 0.01;
    cfg.totalRunTime = 400;

    for (const int type : {kXetaType, kYotaType}) {
        const BuildOptions& options = state.options(type);
        SpecialtyConfiguration& config = specialty(model, type);
        config.available = options.available == 1 ? 1 : 0;
        if (config.available == 0)
            continue;
        config.cpuSpeed = options.cpuSpeed;
        config.cpuCount = options.cpuCount;
        if (type == kXetaType) {
            config.crossover = options.crossover;
            config.honorPriority = options.honorPriority;
        }
    }

    const WorkloadSelection& sel = state.selection;
    const int loaded = std::clamp<int>(sel.rowCount - 1, 0, kMaxSelectionRows);
    const int limit = workloadLimit(model);
    MarkedRows& marked = state.marked;
    marked = {};
    for (int i = 1; i <= loaded; ++i) {
        if (!sel.rows[static_cast<std::size_t>(i)].marked)
            continue;
        if (marked.count + 1 > limit)
            return stop(port, kBuildErrorTitle, kTooManyWorkloads);
        ++marked.count;
        marked.row[static_cast<std::size_t>(marked.count)] = static_cast<std::int16_t>(i);
    }

    BuildWorkloadList& list = state.buildWorkloads;
    list = {};

    const IntervalSelection& interval = state.interval;
    const struct {
        double value;
        const char* text;
    } questions[] = {
        {interval.uncapturedPercent, "Uncaptured time is a negative value, Continue or Cancel Build?"},
        {interval.xetaUncapturedPercent,
         "XETA Uncaptured time is a negative value, Continue or Cancel Build?"},
        {interval.yotaUncapturedPercent,
         "YOTA Uncaptured time is a negative value, Continue or Cancel Build?"},
    };
    for (const auto& q : questions) {
        if (q.value < 0 && port.message("Warning", q.text, MessageButtons::OkCancel) != Answer::Ok)
            return false;
    }

    std::array<std::int16_t, kMaxSelectionRows + 1> working{};
    for (int i = 1; i <= loaded; ++i) {
        const std::int16_t p = sel.rows[static_cast<std::size_t>(i)].priority;
        working[static_cast<std::size_t>(i)] = sel.classNameMode == 0 ? modelPriorityOfDispatching(p) : p;
    }
    const auto groupMarked = [&](int j) {
        for (int m = 1; m <= marked.count; ++m) {
            if (working[static_cast<std::size_t>(marked.row[static_cast<std::size_t>(m)])] ==
                working[static_cast<std::size_t>(j)])
                return true;
        }
        return false;
    };

    Pool pool{interval.uncapturedPercent, interval.xetaUncapturedPercent, interval.yotaUncapturedPercent, 0,
              0};
    std::int16_t group = 0;
    int markPosition = 1;
    int nextMarked = marked.count >= 1 ? marked.row[1] : 0;
    bool afterMark = false;

    const auto addFill = [&] {
        BuildWorkload& w = list.entries[static_cast<std::size_t>(++list.count)];
        w.name = kFillName;
        w.priority = group;
        w.transactionType = "M";
        w.cpBusyPercent = toSingle(pool.general);
        w.xetaBusyPercent = toSingle(pool.xeta);
        w.yotaBusyPercent = toSingle(pool.yota);
        w.xetaCpuPercent = toSingle(pool.xetaEligible);
        w.yotaCpuPercent = toSingle(pool.yotaEligible);
        w.fromPool = true;
        pool = {};
    };
    // The walk leaves the last place of the list to the final Fill.
    const auto withinLimit = [&] {
        return list.count + 1 <= limit ||
               stop(port, "ERROR", "Too Many Workloads...Reduce # of Selected Workloads");
    };

    for (int j = 1; j <= loaded; ++j) {
        const WorkloadSelectionRow& row = sel.rows[static_cast<std::size_t>(j)];
        const std::int16_t p = working[static_cast<std::size_t>(j)];
        const bool marks = groupMarked(j);
        if (p != group && (afterMark || marks)) {
            if (pool.worthAFill()) {
                addFill();
                group = p;
                if (!withinLimit())
                    return false;
            }
            afterMark = false;
        }
        if (!marks) {
            group = p;
            pool.add(row);
        } else if (j != nextMarked) {
            pool.add(row);
        } else {
            BuildWorkload& w = list.entries[static_cast<std::size_t>(++list.count)];
            w.name = sel.classNameMode == 0 ? std::string(firstCharacters(row.workloadName.str(), 8))
                                            : row.serviceClass.str();
            w.priority = p;
            w.transactionType = row.workloadType;
            w.cpBusyPercent = toSingle(row.totalPercent);
            w.xetaBusyPercent = row.xetaPercent;
            w.yotaBusyPercent = row.yotaPercent;
            w.xetaCpuPercent = row.xetaCpuPercent;
            w.yotaCpuPercent = row.yotaCpuPercent;
            w.rowXetaBusyPercent = row.xetaPercent;
            w.rowYotaBusyPercent = row.yotaPercent;
            w.batchMpl = row.workloadType == "B" ? toSingle(row.mpl) : 0.0f;
            w.diskResponseTime = toSingle(row.responseTime);
            w.sschRate = toSingle(row.sschRate);
            if (w.diskResponseTime > 0.1f) {
                w.diskResponseTime = 0.01f;
                port.message("Warning",
                             "Disk Response Time for " + w.name.str() + " > .10 sec, replaced with .010 sec");
            }
            afterMark = true;
            if (!withinLimit())
                return false;
            ++markPosition;
            nextMarked =
                markPosition <= marked.count ? marked.row[static_cast<std::size_t>(markPosition)] : 0;
        }
    }
    if (pool.worthAFill())
        addFill();

    state.ratios.general = multiprocessorRatio(cfg.cpuCount, interval.totalBusyPercent);
    state.ratios.xeta = model.xeta.available == 1
                            ? multiprocessorRatio(model.xeta.cpuCount, interval.xetaTotalBusyPercent)
                            : 0;
    state.ratios.yota = model.yota.available == 1
                            ? multiprocessorRatio(model.yota.cpuCount, interval.yotaTotalBusyPercent)
                            : 0;

    model.fileName = "Build.Sim";
    cfg.title =
        "Model Built for " + interval.lparName + " on " + interval.date.str() + " at " + interval.time.str();
    cfg.lparCount = 2;
    cfg.lparRows = 2;
    return true;
}

namespace {

// One pass over the build workloads at path base b. Restart asks the caller to run the pass
// again: with a doubled base, or with the halved time interval the pass has already written.
enum class PassResult { Done, Stopped, DoubleBase, Restart };

PassResult stopPass(UserPort& port, const std::string& text) {
    port.message(kBuildErrorTitle, text);
    return PassResult::Stopped;
}

PassResult workloadPass(const BuildState& state, Model& model, CalibrationSettings& cal, double base,
                        int& written, UserPort& port) {
    const BuildWorkloadList& list = state.buildWorkloads;
    const ModelConfiguration& cfg = model.configuration;
    const int limit = workloadLimit(model);
    const double S = cfg.cpuSpeed;
    const double R = state.ratios.general;
    const double N = cfg.cpuCount;
    const double Sx = model.xeta.cpuSpeed, Rx = state.ratios.xeta, Nx = model.xeta.cpuCount;
    const double Sy = model.yota.cpuSpeed, Ry = state.ratios.yota, Ny = model.yota.cpuCount;
    const IntervalSelection& interval = state.interval;
    // A negative uncaptured time is carried by the pool the walk starts with; when that pool
    // became the first build workload it is left out, but a marked workload never is, and the
    // model never loses its only workload.
    const bool negativeUncaptured = interval.uncapturedPercent < 0 || interval.xetaUncapturedPercent < 0 ||
                                    interval.yotaUncapturedPercent < 0;
    const bool dropFirst = negativeUncaptured && list.count > 1 && list.entries[1].fromPool;

    int w = 0;
    for (int i = dropFirst ? 2 : 1; i <= list.count; ++i) {
        const BuildWorkload& bw = list.entries[static_cast<std::size_t>(i)];
        ++w;
        if (w > limit) {
            if (base >= 8)
                return stopPass(port, kTooManyWorkloads);
            return PassResult::DoubleBase;
        }
        Workload& wl = model.workloads[static_cast<std::size_t>(w)];
        wl.name = bw.name;
        wl.priority = bw.priority;
        wl.transactionType = bw.transactionType;
        wl.userCount = bw.batchMpl;
        wl.diskResponseTime = bw.diskResponseTime == 0 ? 0.01 : static_cast<double>(bw.diskResponseTime);
        cal.measuredBusy[kGeneralType][static_cast<std::size_t>(w)] =
            static_cast<float>(N) * bw.cpBusyPercent;
        cal.measuredBusy[kXetaType][static_cast<std::size_t>(w)] =
            static_cast<float>(Nx) * bw.xetaBusyPercent;
        cal.measuredBusy[kYotaType][static_cast<std::size_t>(w)] =
            static_cast<float>(Ny) * bw.yotaBusyPercent;

        const double cp = bw.cpBusyPercent, xc = bw.xetaCpuPercent, yc = bw.yotaCpuPercent;
        const double G = (cp - xc - yc) * S * R * N;
        const double X = xc * S * R * N + bw.xetaBusyPercent * Sx * Rx * Nx;
        const double Y = yc * S * R * N + bw.yotaBusyPercent * Sy * Ry * Ny;
        const double T = G + X + Y;
        // A workload without measured work (T not above 0) gets no path lengths and no rate
        // rather than a division by zero.
        const auto share = [&](double factor, double part) { return T > 0 ? factor * part / T : 0.0; };

        wl.pageFaultRate = 0;
        wl.eStorRate = 0;
        if (wl.transactionType == "B") {
            const double d = 0.1 * wl.diskResponseTime / 0.01;
            wl.pathLength = share(d, G);
            wl.xetaPathLength = share(d, X);
            wl.yotaPathLength = share(d, Y);
            wl.arrivalRate = 0;
            wl.ioRate = 0;
            if (wl.userCount <= 0)
                wl.userCount = 1.0f;
            continue;
        }

        wl.pathLength = share(base, G);
        wl.xetaPathLength = share(base, X);
        wl.yotaPathLength = share(base, Y);
        if (wl.pathLength > 0) {
            wl.arrivalRate = (cp - xc - yc) / wl.pathLength * S * R * N / 100;
        } else {
            const double specialtyPath = wl.xetaPathLength + wl.yotaPathLength;
            wl.arrivalRate = specialtyPath > 0 ? (xc + yc + bw.rowXetaBusyPercent + bw.rowYotaBusyPercent) /
                                                     specialtyPath * S * R * N / 100
                                               : 0;
        }
        if (w == 1 && model.xeta.available == 0 && state.selection.xetaCpuPercentSum > 0 &&
            wl.arrivalRate > 0) {
            wl.xetaPathLength = 0.02 * state.selection.xetaCpuPercentSum / wl.arrivalRate;
            wl.pathLength -= wl.xetaPathLength;
            if (wl.pathLength > 0)
                wl.arrivalRate = (cp - xc) / wl.pathLength * S * R * N / 100;
        }
        const bool fill = wl.name == kFillName;
        if (fill) {
            wl.transactionType = "M";
            wl.ioRate = 50;
        } else {
            wl.ioRate = bw.sschRate == 0 || !(wl.arrivalRate > 0) ? 50 : bw.sschRate / wl.arrivalRate;
        }
        wl.userCount = 0;

        const double L = 0.85 / cfg.timeInterval;
        const auto longestPath = [&] {
            return std::max({wl.pathLength, wl.xetaPathLength, wl.yotaPathLength});
        };
        // A rate can only come from a path length above 0, so the doubling ends within a few
        // hundred steps even for the tiniest one.
        while (wl.arrivalRate > L && longestPath() > 0 && longestPath() <= 4) {
            wl.pathLength *= 2;
            wl.xetaPathLength *= 2;
            wl.yotaPathLength *= 2;
            wl.arrivalRate /= 2;
            wl.ioRate = fill ? 50 : wl.ioRate * 2;
        }
        if (!(wl.arrivalRate > L))
            continue;
        if (wl.transactionType == "M") {
            // More copies than the table can take stop the Build, so the count stays small.
            if (!(wl.arrivalRate / L <= limit))
                return stopPass(port, kTooManyWorkloads);
            int k = 2;
            while (wl.arrivalRate / k > L)
                ++k;
            wl.arrivalRate /= k;
            for (auto& busy : cal.measuredBusy)
                busy[static_cast<std::size_t>(w)] /= k;
            for (int c = 2; c <= k; ++c) {
                ++w;
                if (w > limit)
                    return stopPass(port, kTooManyWorkloads);
                model.workloads[static_cast<std::size_t>(w)] =
                    model.workloads[static_cast<std::size_t>(w - 1)];
                for (auto& busy : cal.measuredBusy)
                    busy[static_cast<std::size_t>(w)] = busy[static_cast<std::size_t>(w - 1)];
            }
        } else {
            const double halved = cfg.timeInterval / 2;
            if (halved < kMinBuildTimeInterval) {
                return stopPass(
                    port, "Arrival rate of " + wl.name.trimmed() +
                              " needs a time interval below .00001 sec; reduce its rate or its path length");
            }
            model.configuration.timeInterval = halved;
            return PassResult::Restart;
        }
    }
    written = w;
    return PassResult::Done;
}

} // namespace

bool buildModelWorkloads(BuildState& state, Model& model, CalibrationSettings& cal, UserPort& port) {
    double base = 2;
    int written = 0;
    for (;;) {
        const PassResult result = workloadPass(state, model, cal, base, written, port);
        if (result == PassResult::Stopped)
            return false;
        if (result == PassResult::Done)
            break;
        if (result == PassResult::DoubleBase)
            base *= 2;
    }
    model.configuration.workloadCount = static_cast<std::int16_t>(written);
    for (int w = 1; w <= written; ++w) {
        Workload& wl = model.workloads[static_cast<std::size_t>(w)];
        if (wl.pathLength < 0.001)
            wl.pathLength = 0.001;
    }
    return true;
}

std::optional<std::vector<std::string>> readCompanionLine(const std::string& extractName,
                                                          const IntervalSelection& interval) {
    const std::optional<std::string> name = companionName(extractName);
    if (!name)
        return std::nullopt;
    if (!(interval.gridRow >= 1 && interval.gridRow <= kMaxCompanionLines))
        return std::nullopt;
    const auto ofInterval = [&](const std::string& line) -> std::optional<std::vector<std::string>> {
        auto fields = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
        if (!fields || extractField(*fields, 2) != interval.date.str() ||
            extractField(*fields, 3) != interval.time.str() ||
            (!interval.sysid.empty() && extractField(*fields, 1) != interval.sysid))
            return std::nullopt;
        return fields;
    };
    // The line of the picked row's position (header, quoted blank, the rows before it) is the
    // interval's wherever the companion has a row for every busy row. Elsewhere the rows do not
    // follow the picked rows one for one: a dedicated LPAR's companion has rows only for some
    // figure lines, a XETA or YOTA extract has no row for an interval without the type's LPARs
    // while the position counts the general extract's rows, and a companion without its header
    // line starts its rows a line early. The interval's own line nearest to the position, the
    // earlier of two as near, is then the one. The lines are read one at a time and only the
    // nearest is kept.
    const std::size_t position = static_cast<std::size_t>(interval.gridRow) + 1; // 0-based
    FileLineReader companion(*name);
    std::optional<std::vector<std::string>> nearest;
    std::size_t distance = 0;
    std::string line;
    for (std::size_t l = 0; l <= kMaxCompanionLines && companion.next(line); ++l) {
        const std::size_t d = l > position ? l - position : position - l;
        if (nearest && d >= distance)
            continue;
        if (auto fields = ofInterval(line)) {
            nearest = std::move(fields);
            distance = d;
        }
    }
    if (!companion.ok())
        return std::nullopt;
    return nearest;
}

namespace {

// Every field of a line: the check compares names and intervals however long the lines are (a
// companion of 40 LPARs has more fields than the Build takes, and is still that extract's).
std::vector<std::string> allFields(const std::string& line) {
    return splitExtractLine(line, QuoteRule::QuotesProtectCommas, std::numeric_limits<std::size_t>::max())
        .value_or(std::vector<std::string>{});
}

// The system id, date and time that begin an extract row.
using RowKey = std::array<std::string, 3>;
RowKey rowKey(const std::string& line) {
    const std::vector<std::string> fields = allFields(line);
    return {extractField(fields, 1), extractField(fields, 2), extractField(fields, 3)};
}

// A companion header names each LPAR of the busy header three times, in the same order.
bool sameLpars(const std::vector<std::string>& busyHeader, const std::vector<std::string>& companionHeader) {
    const std::size_t lpars = busyHeader.size() - 4;
    if (companionHeader.size() != 4 + 3 * lpars)
        return false;
    for (std::size_t i = 0; i < lpars; ++i) {
        const std::string& name = busyHeader[3 + i];
        if (companionHeader[3 + 3 * i] != name + " LCPs" || companionHeader[4 + 3 * i] != name + " WGT" ||
            companionHeader[5 + 3 * i] != name + " CAP")
            return false;
    }
    return true;
}

} // namespace

CompanionCheck checkCompanion(const std::string& extractName) {
    const std::optional<std::string> name = companionName(extractName);
    if (!name)
        return CompanionCheck::None;
    FileLineReader companion(*name);
    std::string line;
    // An empty companion (its type's pass did not run) has nothing to take either.
    if (!companion.ok() || !companion.next(line))
        return CompanionCheck::None;

    FileLineReader busy(extractName);
    std::string busyLine;
    if (!busy.ok() || !busy.next(busyLine))
        return CompanionCheck::Foreign;
    const std::vector<std::string> busyHeader = allFields(busyLine);
    if (busyHeader.size() < 4)
        return CompanionCheck::Foreign;
    // A companion without its header line starts with the quoted blank; it names no LPARs, so
    // only its rows can tell.
    std::size_t read = 1;
    if (!isShortExtractLine(line) && !sameLpars(busyHeader, allFields(line)))
        return CompanionCheck::Foreign;
    // Each companion row was written with a busy row of the same interval; a busy row may have
    // none (a dedicated LPAR's companion has rows only for some figure lines). The rows the Build
    // may look at are checked.
    while (read <= kMaxCompanionLines && companion.next(line)) {
        ++read;
        if (isShortExtractLine(line))
            continue;
        const RowKey key = rowKey(line);
        bool found = false;
        while (!found && busy.next(busyLine))
            found = !isShortExtractLine(busyLine) && rowKey(busyLine) == key;
        if (!found)
            return CompanionCheck::Foreign;
    }
    return companion.ok() ? CompanionCheck::Belongs : CompanionCheck::None;
}

std::string foreignCompanionText(const std::string& extractName) {
    return companionName(extractName).value_or(extractName) + " Does Not Belong to " + extractName +
           " (Another System, Date, Time or LPAR Names)..Default LPAR Definitions Used";
}

BuildProcessorTexts buildProcessorTexts(const ModelConfiguration& configuration) {
    BuildProcessorTexts texts;
    texts.description = configuration.cpuDescription.trimmed();
    texts.speed = formatMask(configuration.cpuSpeed, "###0.00");
    if (LeadingNumber(texts.speed) != configuration.cpuSpeed)
        texts.speed = roundTripNumber(configuration.cpuSpeed);
    texts.cpus = formatMask(configuration.cpuCount, "#####0");
    return texts;
}

bool buildReviewsType(const Model& model, int type) {
    if (type == kGeneralType)
        return true;
    const SpecialtyConfiguration& config = specialty(model, type);
    return config.available == 1 && config.lparCount != 0;
}

void buildLparTable(const BuildState& state, Model& model, int type, UserPort& port) {
    const IntervalSelection& interval = state.interval;
    const bool general = type == kGeneralType;
    const double speed = general ? model.configuration.cpuSpeed : specialty(model, type).cpuSpeed;
    const std::int16_t cpus = general ? model.configuration.cpuCount : specialty(model, type).cpuCount;
    const double ratio = type == kXetaType   ? state.ratios.xeta
                         : type == kYotaType ? state.ratios.yota
                                             : state.ratios.general;
    const auto mips = [&](double busy) { return busy * speed * ratio * cpus / 100; };
    LparTable& table = lparTable(model, type);
    const auto defaults = [&](Lpar& lpar) {
        lpar.logicalCpus = cpus;
        lpar.weight = 50.0f;
        lpar.capped = "N";
    };

    defaults(table[1]);
    int columns = 0;
    double lpar1Mips = 0;
    double totalMips = 0;
    std::string file;
    if (general) {
        table[1].name = interval.lparName;
        model.configuration.lparRows = interval.lparCount;
        model.configuration.lparCount = model.configuration.lparRows;
        columns = interval.lparCount;
        lpar1Mips = mips(interval.lparBusyPercent);
        totalMips = mips(interval.totalBusyPercent);
        file = state.fields.cpuReportFile;
    } else {
        const SpecialtyConfiguration& config = specialty(model, type);
        const double total =
            type == kXetaType ? interval.xetaTotalBusyPercent : interval.yotaTotalBusyPercent;
        if (config.lparCount == 0) {
            table[1].name = "Total";
            table[1].mips = mips(total);
            return;
        }
        // The chosen LPAR's slot; a chosen LPAR found only as the total column has none, and
        // its busy is the one the loading read.
        const int index = type == kXetaType ? interval.xetaLparIndex : interval.yotaLparIndex;
        columns = std::clamp<int>(config.lparCount, 0, kMaxIntervalLpars);
        const double chosenBusy =
            index >= 1 && index <= columns
                ? state.intervalLpars[static_cast<std::size_t>(type)][static_cast<std::size_t>(index)]
                      .busyPercent
                : (type == kXetaType ? interval.xetaLparBusyPercent : interval.yotaLparBusyPercent);
        table[1].name = interval.lparName;
        table[1].mips = lpar1Mips = mips(chosenBusy);
        totalMips = mips(total);
        file = type == kXetaType ? state.fields.xetaReportFile : state.fields.yotaReportFile;
    }
    columns = std::clamp(columns, 0, kMaxIntervalLpars);

    std::optional<std::vector<std::string>> line;
    switch (checkCompanion(file)) {
    case CompanionCheck::Belongs:
        line = readCompanionLine(file, interval);
        break;
    case CompanionCheck::Foreign:
        port.message(kForeignCompanionTitle, foreignCompanionText(file));
        break;
    case CompanionCheck::None:
        break;
    }
    const auto logicalCpus = [&](int i) {
        return LeadingNumber(extractField(*line, static_cast<std::size_t>(3 * i + 1)));
    };
    // A line that gives an LPAR no logical CPs (0, or no field at all) is not one to trust for
    // any LPAR: every LPAR of the type gets the default row, LPAR 1 included.
    if (line) {
        for (int i = 1; i <= columns; ++i) {
            if (logicalCpus(i) == 0) {
                line.reset();
                break;
            }
        }
    }
    // One LPAR's definition from the companion line, or the default row without one.
    const auto define = [&](Lpar& lpar, int i, bool chosen) {
        defaults(lpar);
        if (!line)
            return;
        const double logical = logicalCpus(i);
        const std::string& weight = extractField(*line, static_cast<std::size_t>(3 * i + 2));
        lpar.logicalCpus = toSingle(logical);
        lpar.weight = chosen && weight == "DED" ? 50.0f : toSingle(LeadingNumber(weight));
        const std::string capped = extractField(*line, static_cast<std::size_t>(3 * i + 3));
        const std::size_t from = capped.find_first_not_of(' ');
        const std::size_t to = capped.find_last_not_of(' ');
        lpar.capped = from != std::string::npos && capped.substr(from, to - from + 1) == "YES" ? "Y" : "N";
    };

    const IntervalLparTable& lpars = state.intervalLpars[static_cast<std::size_t>(type)];
    int row = 1;
    int lastOther = 0;
    double sum = lpar1Mips;
    for (int i = 1; i <= columns; ++i) {
        const IntervalLpar& column = lpars[static_cast<std::size_t>(i)];
        if (column.name == interval.lparName) {
            define(table[1], i, true);
            continue;
        }
        // The table holds 60 rows; a column beyond them (only possible when the chosen LPAR is
        // not among the columns) leaves its busy to the rest.
        if (row >= kMaxLpars)
            continue;
        ++row;
        Lpar& lpar = table[static_cast<std::size_t>(row)];
        define(lpar, i, false);
        // A negative busy in a damaged extract is no work at all, never negative MIPS.
        lpar.mips = std::max(0.0, mips(column.busyPercent));
        lpar.name = column.name;
        sum += lpar.mips;
        lastOther = row;
    }

    // The busy of the processor not attributed to a listed LPAR goes to the last other LPAR; a
    // negative rest (LPAR figures rounded above the total) never leaves it below 0 MIPS.
    const double rest = totalMips - sum;
    // Normally the rows written are the columns; a chosen LPAR known only as the total column
    // adds its own row to them.
    std::int16_t rows = static_cast<std::int16_t>(row);
    if (lastOther > 0) {
        Lpar& lpar = table[static_cast<std::size_t>(lastOther)];
        lpar.mips = std::max(0.0, lpar.mips + rest);
    } else {
        rows = 2;
        Lpar& other = table[2];
        defaults(other);
        other.mips = std::max(0.0, rest);
        other.name = "Other";
    }
    // The count follows the rows written. A save or a run takes a type's LPARs from its count box,
    // which every fill of a configuration screen writes from the count: a count left at the
    // columns of the extract (1, or 0 for an extract of the total alone) would drop "Other", or
    // the last LPAR column after a chosen LPAR known only as the total, at the next save or run.
    if (general) {
        if (lastOther == 0)
            model.configuration.lparRows = 2;
        model.configuration.lparCount = model.configuration.lparRows;
    } else {
        specialty(model, type).lparRows = rows;
        specialty(model, type).lparCount = rows;
    }
}

bool BuildModel(BuildState& state, Model& model, CalibrationSettings& calibration, UserPort& port) {
    Model work = model;
    CalibrationSettings workCalibration = calibration;
    if (!buildWorkloadList(state, work, port))
        return false;
    // Nothing marked and no busy left to pool (an LPAR idle in the interval, or a negative
    // uncaptured time that cancels the rest) would give a model without a workload, which runs
    // but simulates nothing: the Build stops instead.
    if (state.buildWorkloads.count == 0)
        return stop(port, kBuildErrorTitle, kNoWorkloads);
    if (!buildModelWorkloads(state, work, workCalibration, port))
        return false;
    buildLparTable(state, work, kGeneralType, port);
    for (const int type : {kXetaType, kYotaType}) {
        if (specialty(work, type).available == 1)
            buildLparTable(state, work, type, port);
    }
    work.changed = 1;
    prepareBuildCalibrationTargets(workCalibration, work);
    model = std::move(work);
    calibration = workCalibration;
    return true;
}

} // namespace quellsim
