/*
 * Writes the goal-mode scratch rows and turns them back into the workload and reporting-class
 * extracts. A scratch row always carries every specialty pair its variant has: two for Kpx, one
 * for Cmf. An extract carries only as many pairs as its column set asks for, capped at that
 * number. The readers parse scratch rows with scratchPairs and the writers print them with
 * extractPairs, so pairs read but not wanted are dropped. Each extract is written by
 * copyByInterval, given a row reader, a key of service class and period or of name, a row
 * formatter and a zero-row formatter for known entries. GoalKnownLists keeps known entries in the
 * order first met, up to kMaxKnownClasses.
 */
#include "extract/writers/goal_extracts.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "common/number_format.h"
#include "extract/passes/scratch_copy.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

namespace {

// The specialty pairs a variant's scratch rows carry, in their order.
int scratchPairs(GoalVariant variant) {
    return variant == GoalVariant::Kpx ? 2 : 1;
}

// The pairs that reach the extracts: the column set's, as far as the monitor has them.
int extractPairs(GoalColumnSet set, GoalVariant variant) {
    // With BothPairs and Cmf, wanted is 2 and scratchPairs is 1, so one pair is used. Any set
    // other than BothPairs or XetaPair gives 0.
    const int wanted = set == GoalColumnSet::BothPairs ? 2 : set == GoalColumnSet::XetaPair ? 1 : 0;
    return std::min(wanted, scratchPairs(variant));
}

void addPairNames(std::vector<std::string>& columns, int pairs, GoalVariant variant) {
    // Since every pair count is capped by scratchPairs, the YOT names appear only for Kpx.
    if (pairs >= 1) {
        columns.push_back(variant == GoalVariant::Kpx ? "XETCPU (%)" : "QXECPU (%)");
        columns.push_back(variant == GoalVariant::Kpx ? "XET (%)" : "QXE (%)");
    }
    if (pairs >= 2) {
        columns.push_back("YOTCPU (%)");
        columns.push_back("YOT (%)");
    }
}

std::vector<std::string> workloadColumns(int pairs, GoalVariant variant) {
    // With two pairs this gives 9 + 4 + 8 = 21 columns. The workload extract adds Key as a 22nd.
    std::vector<std::string> c{"Sysid",  "Date",     "Time",    "Workload", "Serv Class",
                               "Period", "Priority", "CPU (%)", "Total (%)"};
    addPairNames(c, pairs, variant);
    for (const char* name : {"Cumulative", "MPL", "Xrate", "Velocity", "PI", "Goal", "SSCHRT", "Resp"})
        c.push_back(name);
    return c;
}

std::vector<std::string> reportColumns(int pairs, GoalVariant variant, const char* nameColumn) {
    // nameColumn differs by use: "Report Class" for the scratch header, "Rep Class" for the
    // extract.
    std::vector<std::string> c{"Sysid", "Date", "Time", nameColumn, "CPU (%)", "Total (%)"};
    addPairNames(c, pairs, variant);
    c.push_back("MPL");
    c.push_back("Xrate");
    return c;
}

void optionalNumber(ExtractRecord& r, const std::optional<double>& value) {
    // An absent value becomes an empty item rather than 0, so a missing YOT figure stays blank.
    if (value)
        r.number(*value);
    else
        r.empty();
}

template <class Row> void pairItems(ExtractRecord& r, const Row& row, int pairs) {
    // The first pair is always present in the row, so it is written as plain numbers. Only the
    // second pair may be absent.
    if (pairs >= 1)
        r.number(row.xetaOnGeneral).number(row.xetaPercent);
    if (pairs >= 2) {
        optionalNumber(r, row.yotaOnGeneral);
        optionalNumber(r, row.yotaPercent);
    }
}

// The item order here must match readWorkloadRow exactly, since the scratch text is read back
// positionally. Cumulative is always written as integer 0.
void workloadItems(ExtractRecord& r, const GoalWorkloadRow& row, int pairs) {
    r.text(row.sysid).text(row.date).text(row.time).text(row.workload).text(row.serviceClass);
    r.integer(row.period).integer(row.priority).single(row.cpuPercent).single(row.totalPercent);
    pairItems(r, row, pairs);
    r.integer(0)
        .single(row.mpl)
        .single(row.transactionRate)
        .single(row.velocity)
        .single(row.performanceIndex);
    r.number(row.goal).single(row.ioStartRate).number(row.responseTime);
}

void reportItems(ExtractRecord& r, const ReportClassRow& row, int pairs) {
    r.text(row.sysid).text(row.date).text(row.time).text(row.name);
    r.single(row.cpuPercent).single(row.totalPercent);
    pairItems(r, row, pairs);
    r.single(row.mpl).single(row.transactionRate);
}

// In the readers this is always given scratchPairs, so the reader consumes every pair the scratch
// row holds even when the extract wants fewer.
template <class Row> void readPairs(ScratchItems& in, Row& r, int pairs) {
    if (pairs >= 1) {
        r.xetaOnGeneral = in.number();
        r.xetaPercent = in.number();
    }
    if (pairs >= 2) {
        r.yotaOnGeneral = in.optionalNumber();
        r.yotaPercent = in.optionalNumber();
    }
}

// If the order here differs from workloadItems by one item, every later field is read from the
// wrong column.
GoalWorkloadRow readWorkloadRow(const std::string& line, GoalVariant variant) {
    ScratchItems in(line);
    GoalWorkloadRow r;
    r.sysid = in.text();
    r.date = in.text();
    r.time = in.text();
    r.workload = in.text();
    r.serviceClass = in.text();
    r.period = in.integer();
    r.priority = in.integer();
    r.cpuPercent = in.single();
    r.totalPercent = in.single();
    readPairs(in, r, scratchPairs(variant));
    in.integer(); // Cumulative, always 0
    r.mpl = in.single();
    r.transactionRate = in.single();
    r.velocity = in.single();
    r.performanceIndex = in.single();
    r.goal = in.number();
    r.ioStartRate = in.single();
    r.responseTime = in.number();
    return r;
}

// This mirrors reportItems with scratchPairs. Its reading order must follow the writer's.
ReportClassRow readReportRow(const std::string& line, GoalVariant variant) {
    ScratchItems in(line);
    ReportClassRow r;
    r.sysid = in.text();
    r.date = in.text();
    r.time = in.text();
    r.name = in.text();
    r.cpuPercent = in.single();
    r.totalPercent = in.single();
    readPairs(in, r, scratchPairs(variant));
    r.mpl = in.single();
    r.transactionRate = in.single();
    return r;
}

using ClassPeriod = std::pair<std::string, std::int16_t>;

} // namespace

void GoalKnownLists::noteServiceClass(const std::string& serviceClass, std::int16_t period,
                                      std::int16_t priority) {
    // Service classes are matched on both class and period by a linear search. A repeat keeps the
    // priority first seen.
    const bool known =
        std::any_of(serviceClasses.begin(), serviceClasses.end(), [&](const ExtractedServiceClass& k) {
            return k.serviceClass == serviceClass && k.period == period;
        });
    // Once kMaxKnownClasses entries are held, new classes are dropped without notice.
    if (!known && serviceClasses.size() < kMaxKnownClasses)
        serviceClasses.push_back({serviceClass, period, priority});
}

void GoalKnownLists::noteReportClass(const std::string& name) {
    // Names are matched exactly. The same cap applies as for service classes.
    if (std::find(reportClasses.begin(), reportClasses.end(), name) == reportClasses.end() &&
        reportClasses.size() < kMaxKnownClasses)
        reportClasses.push_back(name);
}

std::string goalWorkloadScratchHeader(GoalVariant variant) {
    return extractHeader(workloadColumns(scratchPairs(variant), variant));
}

std::string goalWorkloadScratchRecord(const GoalWorkloadRow& row, GoalVariant variant) {
    ExtractRecord r;
    workloadItems(r, row, scratchPairs(variant));
    return r.line();
}

std::string reportClassScratchHeader(GoalVariant variant) {
    return extractHeader(reportColumns(scratchPairs(variant), variant, "Report Class"));
}

std::string reportClassScratchRecord(const ReportClassRow& row, GoalVariant variant) {
    ExtractRecord r;
    reportItems(r, row, scratchPairs(variant));
    return r.line();
}

std::string goalKey(int priority, std::string_view serviceClass, int period) {
    // Unlike compatibilityKey, the priority is used as it is, not subtracted from 256, and the
    // service class's name stands in place of a group number.
    return "A" + formatMask(priority, "000") + std::string(serviceClass) + formatMask(period, "0");
}

void writeGoalWorkloadExtract(ScratchRows& scratch, const std::vector<ExtractedServiceClass>& known,
                              GoalColumnSet set, GoalVariant variant, ExtractOutput& out) {
    const int pairs = extractPairs(set, variant);
    std::vector<std::string> columns = workloadColumns(pairs, variant);
    columns.push_back("Key");
    out.append(extractHeader(columns));
    // CPU, Total, the pairs, Cumulative, MPL, Xrate, Velocity, PI, Goal, SSCHRT, Resp.
    const int zeroCount = 10 + 2 * pairs;
    copyByInterval<GoalWorkloadRow, ClassPeriod>(
        scratch, known, out, [variant](const std::string& line) { return readWorkloadRow(line, variant); },
        [](const auto& x) {
            return ClassPeriod{x.serviceClass, x.period};
        },
        [pairs](const GoalWorkloadRow& row) {
            ExtractRecord r;
            workloadItems(r, row, pairs);
            r.text(goalKey(row.priority, row.serviceClass, row.period));
            return r.line();
        },
        [zeroCount](const ExtractedServiceClass& k) {
            ExtractRecord r;
            // The zero row starts with a blank text where a real row has its workload name, then
            // the class, period, priority, the zeros and the same Key a real row would get.
            r.text(" ").text(k.serviceClass);
            r.integer(k.period).integer(k.priority);
            for (int i = 0; i < zeroCount; ++i)
                r.integer(0);
            r.text(goalKey(k.priority, k.serviceClass, k.period));
            return r.line();
        });
}

void writeReportingClassExtract(ScratchRows& scratch, const std::vector<std::string>& known,
                                GoalColumnSet set, GoalVariant variant, ExtractOutput& out) {
    const int pairs = extractPairs(set, variant);
    // With one pair this gives 6 zeros.
    const int zeroCount = 4 + 2 * pairs; // CPU, Total, the pairs, MPL, Xrate
    out.append(extractHeader(reportColumns(pairs, variant, "Rep Class")));
    copyByInterval<ReportClassRow, std::string>(
        scratch, known, out, [variant](const std::string& line) { return readReportRow(line, variant); },
        [](const auto& x) -> const std::string& {
            // The known list is plain strings while rows carry .name, so if constexpr picks the
            // right one. Returning a reference is fine because both refer to objects the caller
            // holds.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                return x;
            else
                return x.name;
        },
        [pairs](const ReportClassRow& row) {
            ExtractRecord r;
            reportItems(r, row, pairs);
            return r.line();
        },
        [zeroCount](const std::string& name) {
            ExtractRecord r;
            r.text(name);
            for (int i = 0; i < zeroCount; ++i)
                r.integer(0);
            return r.line();
        });
}

std::string goalWorkloadExtract(std::string_view scratch, const std::vector<ExtractedServiceClass>& known,
                                GoalColumnSet set, GoalVariant variant) {
    ScratchRows rows(scratch);
    // An output with an empty path never joins a set, so content() holds the whole extract when it
    // is returned.
    ExtractOutput out("");
    writeGoalWorkloadExtract(rows, known, set, variant, out);
    return out.content();
}

std::string reportingClassExtract(std::string_view scratch, const std::vector<std::string>& known,
                                  GoalColumnSet set, GoalVariant variant) {
    ScratchRows rows(scratch);
    ExtractOutput out("");
    writeReportingClassExtract(rows, known, set, variant, out);
    return out.content();
}

} // namespace quellsim
