/*
 * Turns a model into the comma-item text of a model file and reads such text back, either in the
 * current layout, whose first line is "Version 01", or in an older layout without that line.
 * Writing clamps the counts so that the text always reads back, and writeModelFile replaces the
 * file as a whole before it clears the changed mark. Reading goes through Items, which turns every
 * reader failure into a ReadFailure exception; parseModelText catches it and reports its text.
 * ReadModelFile parses into a copy of the model, so a failed read leaves the model as it was. When
 * the file was in the older layout or a part fell back to defaults, it can write the file back in
 * the current layout.
 */
#include "model/model_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/comma_items.h"
#include "common/numbers.h"
#include "files/file_replacement.h"
#include "files/text_file.h"

namespace quellsim {

namespace {

constexpr std::string_view kVersionLine = "Version 01";

// Rows in use of a table whose count is `count`: the count, or 1 when it is 0, kept inside the table.
int rowsFor(int count) {
    // Example: a count of 0 gives 1 row, since LPAR # 1 always exists, and 70 gives 60.
    return std::clamp(count == 0 ? 1 : count, 1, kMaxLpars);
}

// ---- writing ------------------------------------------------------------------------------------

void writeLpar(CommaItemWriter& w, const Lpar& l) {
    w.text(l.name).number(l.logicalCpus).number(l.weight).number(l.mips).text(l.capped.str()).endLine();
}

void writeSpecialtyConfiguration(CommaItemWriter& w, const SpecialtyConfiguration& s,
                                 std::int16_t lparCount) {
    w.integer(s.available)
        .text(s.cpuDescription.str())
        .number(s.cpuSpeed)
        .integer(s.cpuCount)
        .integer(lparCount)
        .endLine();
}

} // namespace

// The model is taken by non-const reference because the XETA and YOTA lparRows are set here from
// their clamped counts. The lines must come in the order readCurrentLayout reads them: the
// configuration, the workloads, the general LPARs, the overhead, the XETA part, then the YOTA
// part.
std::string modelFileText(Model& model) {
    ModelConfiguration& c = model.configuration;
    // Counts are written inside their tables so that the file always reads back; the model's own
    // counts stay as they are.
    const int workloads = workloadsInUse(model);
    // Clamped to 0..60 so that the reader's count check accepts it.
    const std::int16_t lparCount = static_cast<std::int16_t>(std::clamp<int>(c.lparCount, 0, kMaxLpars));
    CommaItemWriter w;
    std::string out(kVersionLine);
    out += "\r\n";
    w.text(c.title.str())
        .text(c.cpuDescription.str())
        .number(c.totalRunTime)
        .number(c.timeInterval)
        .number(c.secondsPerReport)
        .number(c.cpuSpeed)
        .integer(c.cpuCount)
        .integer(workloads)
        .number(c.pagePackResponseTime)
        .number(c.eStorResponseTime)
        .integer(lparCount)
        .endLine();
    // Only userCount is written; the reader puts it into both user counts. The XETA and YOTA path
    // lengths follow later, in their own parts.
    for (int i = 1; i <= workloads; ++i) {
        const Workload& wl = model.workloads[static_cast<std::size_t>(i)];
        w.text(wl.name.str())
            .integer(wl.priority)
            .number(wl.pathLength)
            .number(wl.arrivalRate)
            .number(wl.ioRate)
            .number(wl.pageFaultRate)
            .number(wl.diskResponseTime)
            .number(wl.eStorRate)
            .number(wl.userCount)
            .text(wl.transactionType.str())
            .endLine();
    }
    // The reader takes as many general LPAR rows as the count promises, so exactly that many are written.
    for (int r = 1; r <= rowsFor(lparCount); ++r)
        writeLpar(w, model.lpars[static_cast<std::size_t>(r)]);
    w.number(c.lparOverhead).endLine();

    SpecialtyConfiguration& x = model.xeta;
    const std::int16_t xCount = static_cast<std::int16_t>(std::clamp<int>(x.lparCount, 0, kMaxLpars));
    writeSpecialtyConfiguration(w, x, xCount);
    // Crossover and honorPriority get a line of their own after the XETA configuration line; the
    // YOTA part has no such line.
    w.integer(x.crossover).integer(x.honorPriority).endLine();
    x.lparRows = static_cast<std::int16_t>(rowsFor(xCount));
    // One XETA path length per workload, one per line, matching the number of workload lines
    // written above.
    for (int i = 1; i <= workloads; ++i)
        w.number(model.workloads[static_cast<std::size_t>(i)].xetaPathLength).endLine();
    for (int r = 1; r <= x.lparRows; ++r)
        writeLpar(w, model.xetaLpars[static_cast<std::size_t>(r)]);
    w.number(x.lparOverhead).endLine();

    SpecialtyConfiguration& y = model.yota;
    const std::int16_t yCount = static_cast<std::int16_t>(std::clamp<int>(y.lparCount, 0, kMaxLpars));
    writeSpecialtyConfiguration(w, y, yCount);
    y.lparRows = static_cast<std::int16_t>(rowsFor(yCount));
    for (int i = 1; i <= workloads; ++i)
        w.number(model.workloads[static_cast<std::size_t>(i)].yotaPathLength).endLine();
    for (int r = 1; r <= y.lparRows; ++r)
        writeLpar(w, model.yotaLpars[static_cast<std::size_t>(r)]);
    w.number(y.lparOverhead).endLine();
    return out + w.str();
}

std::optional<std::string> writeModelFile(Model& model, const std::filesystem::path& path) {
    if (path.empty())
        return std::string(kNoFileName);
    const std::string text = modelFileText(model);
    if (auto error = writeFileAtomically(path, text))
        return error;
    // Cleared only after the write succeeded, so a failed write leaves the model marked as
    // changed.
    model.changed = 0;
    return std::nullopt;
}

// ---- reading ------------------------------------------------------------------------------------

namespace {

struct ReadFailure {
    std::string text;
};

// Typed items over the comma-item reader; every failure ends the read with a description.
class Items {
  public:
    explicit Items(CommaItemReader& r) : r_(r) {}

    // A view into the file's text, which outlives the reading: a field keeps what it holds of it,
    // so an item as long as the file is never copied whole.
    std::string_view text() {
        auto item = r_.nextTextView();
        if (!item)
            fail();
        return *item;
    }
    double number() {
        auto value = r_.nextNumber();
        if (!value)
            fail();
        return *value;
    }
    std::int16_t int16() {
        // The number goes through roundToInt16Checked; when it yields no value the read ends as an
        // overflow at the current position.
        auto value = roundToInt16Checked(number());
        if (!value)
            throw ReadFailure{"Overflow: " + where() + " is too large for its field"};
        return *value;
    }
    float single() {
        auto value = toSingleChecked(number());
        if (!value)
            throw ReadFailure{"Overflow: " + where() + " is too large for its field"};
        return *value;
    }
    // A count of rows of a table of `limit` rows.
    std::int16_t count(int limit, const char* what) {
        std::int16_t n = int16();
        // Example: count(60, "general LPARs") on 61 fails with "Subscript out of range: 61 general
        // LPARs (item …); the table holds 60".
        if (n < 0 || n > limit)
            throw ReadFailure{"Subscript out of range: " + std::to_string(n) + " " + what + " (" + where() +
                              "); the table holds " + std::to_string(limit)};
        return n;
    }
    void skip(int items) {
        // Skipped items are read as text, so whatever they hold is never checked as a number.
        for (int k = 0; k < items; ++k)
            text();
    }

  private:
    std::string where() const {
        return "item " + std::to_string(r_.itemsRead()) + " before line " + std::to_string(r_.line());
    }
    // The message follows the reader's last failure: end of input, an item too large for its
    // field, and otherwise an item that is not a number.
    [[noreturn]] void fail() {
        if (r_.lastFailure() == CommaItemReader::Failure::EndOfInput)
            throw ReadFailure{"Input past end of file"};
        if (r_.lastFailure() == CommaItemReader::Failure::TooLarge)
            throw ReadFailure{"Overflow: " + where() + " is too large for its field"};
        throw ReadFailure{"Type mismatch: " + where() + " is not a number"};
    }
    CommaItemReader& r_;
};

void readConfiguration(Items& in, Model& m, int& fileWorkloads) {
    ModelConfiguration& c = m.configuration;
    c.title = in.text();
    c.cpuDescription = in.text();
    c.totalRunTime = in.number();
    c.timeInterval = in.number();
    c.secondsPerReport = in.number();
    c.cpuSpeed = in.number();
    c.cpuCount = in.int16();
    // A negative count would make every walk over the table meaningless; the file is refused.
    fileWorkloads = in.count(32767, "workloads");
    c.workloadCount = static_cast<std::int16_t>(fileWorkloads);
    c.pagePackResponseTime = in.number();
    c.eStorResponseTime = in.number();
    c.lparCount = in.count(kMaxLpars, "general LPARs");
    // The zero test comes before the division. Example: 1 second per report over an interval of
    // 0.001 gives 1000 steps; a quotient that is not finite is refused as well.
    if (c.timeInterval == 0)
        throw ReadFailure{"Division by zero: the time interval is 0"};
    c.stepsPerReport = c.secondsPerReport / c.timeInterval;
    if (!std::isfinite(c.stepsPerReport))
        throw ReadFailure{"Overflow: the seconds per report divided by the time interval"};
    // Example: a file with 45 workloads and a workload limit of 40 keeps 40; readWorkloads and
    // readPathLengths read and drop the other 5.
    const int limit = std::clamp<int>(m.workloadLimit, 0, kMaxWorkloads);
    if (c.workloadCount > limit)
        c.workloadCount = static_cast<std::int16_t>(limit);
    c.lparRows = static_cast<std::int16_t>(rowsFor(c.lparCount));
}

// The workload lines; lines beyond the workload limit are read and dropped, so they are never taken
// for the lines that follow them.
void readWorkloads(Items& in, Model& m, int fileWorkloads) {
    for (int i = 1; i <= fileWorkloads; ++i) {
        if (i > m.configuration.workloadCount) {
            // Ten items make one workload line: the name, the priority, seven numbers and the
            // transaction type.
            in.skip(10);
            continue;
        }
        Workload& w = m.workloads[static_cast<std::size_t>(i)];
        w.name = in.text();
        w.priority = in.int16();
        w.pathLength = in.number();
        w.arrivalRate = in.number();
        w.ioRate = in.number();
        w.pageFaultRate = in.number();
        w.diskResponseTime = in.number();
        w.eStorRate = in.number();
        w.simulatedUserCount = in.single();
        w.userCount = w.simulatedUserCount;
        w.transactionType = in.text();
    }
}

void readPathLengths(Items& in, Model& m, int fileWorkloads, double Workload::*field) {
    for (int i = 1; i <= fileWorkloads; ++i) {
        // Every item is read so that the position stays right; only the workloads the model keeps
        // are stored.
        double v = in.number();
        if (i <= m.configuration.workloadCount)
            m.workloads[static_cast<std::size_t>(i)].*field = v;
    }
}

void readNamedLpar(Items& in, Lpar& l) {
    l.name = in.text();
    l.logicalCpus = in.single();
    l.weight = in.single();
    l.mips = in.number();
    l.capped = in.text();
}

void readSpecialtyConfiguration(Items& in, SpecialtyConfiguration& s, const char* what) {
    s.available = in.int16();
    s.cpuDescription = in.text();
    s.cpuSpeed = in.number();
    s.cpuCount = in.int16();
    s.lparCount = in.count(kMaxLpars, what);
}

// The current layout's XETA or YOTA part.
void readSpecialtyPart(Items& in, Model& m, int fileWorkloads, int type) {
    // Type 1 is XETA; any other type reads into YOTA.
    SpecialtyConfiguration& s = type == 1 ? m.xeta : m.yota;
    readSpecialtyConfiguration(in, s, type == 1 ? "XETA LPARs" : "YOTA LPARs");
    if (type == 1) {
        s.crossover = in.int16();
        s.honorPriority = in.int16();
    }
    // Derived from the count as the writer does it, so a count of 0 still reads one LPAR row.
    s.lparRows = static_cast<std::int16_t>(rowsFor(s.lparCount));
    readPathLengths(in, m, fileWorkloads, type == 1 ? &Workload::xetaPathLength : &Workload::yotaPathLength);
    LparTable& table = lparTable(m, type);
    for (int r = 1; r <= s.lparRows; ++r)
        readNamedLpar(in, table[static_cast<std::size_t>(r)]);
    s.lparOverhead = in.number();
}

// What a specialty part touches, so that a part that fails half-way can be put back before the
// defaults are applied.
struct SpecialtySnapshot {
    SpecialtyConfiguration configuration;
    LparTable lpars;
    std::array<double, kMaxWorkloads + 1> pathLengths{};
};
SpecialtySnapshot snapshot(const Model& m, int type) {
    // All 41 path-length slots are copied, row 0 included, so restore puts back every one whatever
    // the counts were.
    SpecialtySnapshot s{type == 1 ? m.xeta : m.yota, lparTable(m, type), {}};
    for (int i = 0; i <= kMaxWorkloads; ++i)
        s.pathLengths[static_cast<std::size_t>(i)] =
            type == 1 ? m.workloads[static_cast<std::size_t>(i)].xetaPathLength
                      : m.workloads[static_cast<std::size_t>(i)].yotaPathLength;
    return s;
}
void restore(Model& m, int type, const SpecialtySnapshot& s) {
    (type == 1 ? m.xeta : m.yota) = s.configuration;
    lparTable(m, type) = s.lpars;
    for (int i = 0; i <= kMaxWorkloads; ++i)
        (type == 1 ? m.workloads[static_cast<std::size_t>(i)].xetaPathLength
                   : m.workloads[static_cast<std::size_t>(i)].yotaPathLength) =
            s.pathLengths[static_cast<std::size_t>(i)];
}

// Sets one CP and one LPAR, not available. The first LPAR row takes the general CP count as its
// logical CPs, the weight and capping of general LPAR # 1, and that LPAR's name after "X" or "Y",
// cut to 8 characters: "PROD" gives "XPROD". The path lengths of the workloads in use for the type
// become 0.
void applySpecialtyDefaults(Model& m, int type) {
    SpecialtyConfiguration& s = type == 1 ? m.xeta : m.yota;
    s.lparCount = 1;
    s.lparRows = 1;
    s.cpuDescription = type == 1 ? "Q226-T10" : "Q334-V20";
    s.cpuSpeed = type == 1 ? 482.0 : 650.0;
    s.cpuCount = 1;
    s.available = 0;
    if (type == 1) {
        s.crossover = 0;
        s.honorPriority = 0;
    }
    const Lpar& general = m.lpars[1];
    Lpar& first = lparTable(m, type)[1];
    first.logicalCpus = static_cast<float>(m.configuration.cpuCount);
    first.weight = general.weight;
    first.capped = general.capped;
    first.name = std::string(firstCharacters(std::string(type == 1 ? "X" : "Y") + general.name, 8));
    for (int i = 1; i <= workloadsInUse(m); ++i)
        (type == 1 ? m.workloads[static_cast<std::size_t>(i)].xetaPathLength
                   : m.workloads[static_cast<std::size_t>(i)].yotaPathLength) = 0;
}

// Reads an optional specialty part; when any of it fails, what it read is put back and the type's
// defaults are applied. Returns true when the defaults were applied.
template <typename ReadPart> bool readOrDefault(Model& m, int type, ReadPart readPart) {
    // The snapshot comes before any item is read, so a part that fails part-way leaves nothing of
    // itself before the defaults go on. Only ReadFailure is caught.
    const SpecialtySnapshot before = snapshot(m, type);
    try {
        readPart();
        return false;
    } catch (const ReadFailure&) {
        restore(m, type, before);
        applySpecialtyDefaults(m, type);
        return true;
    }
}

void readCurrentLayout(Items& in, Model& m, ModelParse& result) {
    int fileWorkloads = 0;
    readConfiguration(in, m, fileWorkloads);
    readWorkloads(in, m, fileWorkloads);
    for (int r = 1; r <= m.configuration.lparRows; ++r)
        readNamedLpar(in, m.lpars[static_cast<std::size_t>(r)]);
    m.configuration.lparOverhead = in.number();
    // The XETA part is required: a failure in it fails the whole read. Only the YOTA part, which
    // is last in the file, falls back to defaults.
    readSpecialtyPart(in, m, fileWorkloads, 1);
    result.defaultsApplied = readOrDefault(m, 2, [&] { readSpecialtyPart(in, m, fileWorkloads, 2); });
}

// The older layout has unnamed LPAR rows, named "LPAR #n" here, with their capping given as
// separate items after the overhead. Its XETA part may fail and fall back to defaults, with rows
// named "XLPAR #n".
void readLegacyLayout(Items& in, Model& m, ModelParse& result) {
    int fileWorkloads = 0;
    readConfiguration(in, m, fileWorkloads);
    readWorkloads(in, m, fileWorkloads);
    const int rows = m.configuration.lparRows;
    for (int r = 1; r <= rows; ++r) {
        Lpar& l = m.lpars[static_cast<std::size_t>(r)];
        l.logicalCpus = in.single();
        l.weight = in.single();
        l.mips = in.number();
        l.name = "LPAR #" + std::to_string(r);
    }
    m.configuration.lparOverhead = in.number();
    for (int r = 1; r <= rows; ++r)
        m.lpars[static_cast<std::size_t>(r)].capped = in.text();
    // The result of readOrDefault is not needed: defaultsApplied is set below in any case.
    readOrDefault(m, 1, [&] {
        SpecialtyConfiguration& x = m.xeta;
        readSpecialtyConfiguration(in, x, "XETA LPARs");
        x.crossover = in.int16();
        x.honorPriority = in.int16();
        x.lparRows = static_cast<std::int16_t>(rowsFor(x.lparCount));
        readPathLengths(in, m, fileWorkloads, &Workload::xetaPathLength);
        for (int r = 1; r <= x.lparRows; ++r) {
            Lpar& l = m.xetaLpars[static_cast<std::size_t>(r)];
            l.logicalCpus = in.single();
            l.weight = in.single();
            l.mips = in.number();
            l.capped = in.text();
            l.name = "XLPAR #" + std::to_string(r);
        }
        x.lparOverhead = in.number();
    });
    // The older layout never has a YOTA part.
    applySpecialtyDefaults(m, 2);
    result.defaultsApplied = true;
}

} // namespace

ModelParse parseModelText(const std::string& text, Model& model) {
    ModelParse result;
    // The layout is chosen by the first line's first 10 characters; any other first line is read
    // as the older layout from the very start of the text.
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const std::string_view firstLine = std::string_view(text).substr(0, lineEnd);
    result.legacyLayout = firstLine.substr(0, kVersionLine.size()) != kVersionLine;
    std::size_t offset = 0;
    if (!result.legacyLayout) {
        // The reader starts after the version line's ending: CR LF, a lone CR or a lone LF is each
        // skipped as one ending.
        offset = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        if (lineEnd != std::string::npos && text[lineEnd] == '\r' && offset < text.size() &&
            text[offset] == '\n')
            ++offset;
    }
    CommaItemReader reader(text, offset);
    Items in(reader);
    // A failure leaves `model` partly filled, with ok false; ReadModelFile therefore passes a
    // copy.
    try {
        if (result.legacyLayout)
            readLegacyLayout(in, model, result);
        else
            readCurrentLayout(in, model, result);
    } catch (const ReadFailure& failure) {
        result.error = failure.text;
        return result;
    }
    result.ok = true;
    return result;
}

std::string modelReadErrorTitle(const std::string& fileName) {
    return "ERROR OPENING <" + fileName + ">";
}

ModelReadResult ReadModelFile(Model& model, UserPort& port, bool writeBack) {
    ModelReadResult result;
    // Each refusal beeps and shows a critical message titled with the file name, then returns a
    // result whose ok is false.
    auto refuse = [&](const std::string& why) {
        port.beep();
        port.message(modelReadErrorTitle(model.fileName), why, MessageButtons::Ok, MessageIcon::Critical);
        return result;
    };
    const FileContent file = readWholeFile(model.fileName, kMaxModelFileBytes);
    if (!file.ok())
        return refuse(file.error);
    // The copy starts from the current model, so anything the file does not set keeps its value,
    // and workloadLimit still applies during the parse.
    Model fresh = model;
    const ModelParse parse = parseModelText(file.bytes, fresh);
    if (!parse.ok)
        return refuse(parse.error);
    // The write-back is done from the parsed copy before it replaces the model; if it fails, only
    // a warning is shown and the read still succeeds.
    if (writeBack && (parse.legacyLayout || parse.defaultsApplied)) {
        if (auto error = writeModelFile(fresh, model.fileName))
            port.message("File Error",
                         "The model was read, but it could not be written back in the current layout to " +
                             model.fileName + ": " + *error,
                         MessageButtons::Ok, MessageIcon::Warning);
        else
            result.rewritten = true;
    }
    // Cleared whether or not the file was written back.
    fresh.changed = 0;
    model = std::move(fresh);
    result.ok = true;
    return result;
}

} // namespace quellsim
