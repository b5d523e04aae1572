/*
 * Builds the compatibility-mode workload and reporting-group extracts from a monitor report.
 * CompatibilityFirstPass::add turns each measurement into a scratch row: a workload row when the
 * group has an IPS entry, otherwise a reporting-group row. It also records each new group/period
 * pair. secondPass, which must run after every add, reads the scratch texts back through
 * ScratchRows and uses copyByInterval to write the final extracts. The scratch writers and readers
 * list items in the same order, because read-back is positional.
 */
#include "extract/compatibility_extracts.h"

#include <algorithm>
#include <utility>

#include "common/number_format.h"
#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_files.h"
#include "extract/extract_messages.h"
#include "extract/report_reader.h"
#include "extract/scratch_copy.h"

namespace quellsim {

namespace {

// The first 13 names are shared by both variants; only KPX uses "SSCH" and "Resp".
const std::vector<std::string> kWorkloadColumns{"Sysid",  "Date",     "Time",     "Workload",  "PGN",
                                                "Period", "Priority", "CPU (%)",  "Total (%)", "Cumulative",
                                                "MPL",    "Xact/Sec", "Velocity", "SSCH",      "Resp"};
const std::vector<std::string> kReportColumns{"Sysid",  "Date",    "Time",      "Workload", "RPGN",
                                              "Period", "CPU (%)", "Total (%)", "MPL",      "Xact/Sec"};

// KPX keeps all 15 names, ending at "Resp"; CMF keeps 13, ending at "Velocity".
std::vector<std::string> workloadColumns(CompatibilityVariant variant) {
    std::vector<std::string> c(kWorkloadColumns.begin(),
                               kWorkloadColumns.begin() + (variant == CompatibilityVariant::Kpx ? 15 : 13));
    return c;
}

// Items go out in the order of workloadColumns, and readWorkloadRow reads them back in that order,
// so a change here must be matched there.
void workloadItems(ExtractRecord& r, const CompatibilityWorkloadRow& row, CompatibilityVariant variant) {
    r.text(row.sysid).text(row.date).text(row.time).text(row.workload.substr(0, 20));
    r.integer(row.performanceGroup).integer(row.period).integer(row.priority);
    // The integer(0) fills the Cumulative column between Total (%) and MPL.
    r.single(row.cpuPercent).single(row.totalPercent).integer(0).single(row.mpl).number(row.transactionRate);
    r.single(row.velocity);
    if (variant == CompatibilityVariant::Kpx)
        r.number(row.ioStartRate).number(row.responseTime);
}

void reportItems(ExtractRecord& r, const ReportGroupRow& row) {
    r.text(row.sysid).text(row.date).text(row.time).text(row.workload.substr(0, 20));
    r.integer(row.reportGroup).integer(row.period);
    r.single(row.cpuPercent).single(row.totalPercent).single(row.mpl).number(row.transactionRate);
}

// The variant must be the one the line was written with; otherwise the last two KPX items are
// skipped or read past the line.
CompatibilityWorkloadRow readWorkloadRow(const std::string& line, CompatibilityVariant variant) {
    ScratchItems in(line);
    CompatibilityWorkloadRow r;
    r.sysid = in.text();
    r.date = in.text();
    r.time = in.text();
    r.workload = in.text();
    r.performanceGroup = in.integer();
    r.period = in.integer();
    r.priority = in.integer();
    r.cpuPercent = in.single();
    r.totalPercent = in.single();
    in.integer(); // Cumulative, always 0
    r.mpl = in.single();
    r.transactionRate = in.number();
    r.velocity = in.single();
    if (variant == CompatibilityVariant::Kpx) {
        r.ioStartRate = in.number();
        r.responseTime = in.number();
    }
    return r;
}

// Mirrors reportItems item for item, in the same order.
ReportGroupRow readReportRow(const std::string& line) {
    ScratchItems in(line);
    ReportGroupRow r;
    r.sysid = in.text();
    r.date = in.text();
    r.time = in.text();
    r.workload = in.text();
    r.reportGroup = in.integer();
    r.period = in.integer();
    r.cpuPercent = in.single();
    r.totalPercent = in.single();
    r.mpl = in.single();
    r.transactionRate = in.number();
    return r;
}

using Pair = std::pair<std::int16_t, std::int16_t>;

} // namespace

std::string workloadScratchHeader(CompatibilityVariant variant) {
    return extractHeader(workloadColumns(variant));
}

std::string workloadScratchRecord(const CompatibilityWorkloadRow& row, CompatibilityVariant variant) {
    ExtractRecord r;
    workloadItems(r, row, variant);
    return r.line();
}

std::string reportScratchHeader() {
    return extractHeader(kReportColumns);
}

std::string reportScratchRecord(const ReportGroupRow& row) {
    ExtractRecord r;
    reportItems(r, row);
    return r.line();
}

// Example: priority 250, group 3, period 1 gives "A" + "006" + "00003" + "1" = "A006000031".
std::string compatibilityKey(int priority, int group, int period) {
    return "A" + formatMask(256 - priority, "000") + formatMask(group, "00000") + formatMask(period, "0");
}

void writeCompatibilityWorkloadExtract(ScratchRows& scratch, const std::vector<ExtractedWorkload>& known,
                                       CompatibilityVariant variant, ExtractOutput& out) {
    std::vector<std::string> columns = workloadColumns(variant);
    // Only the final KPX extract renames SSCH to SSCHRT; the scratch header keeps "SSCH".
    if (variant == CompatibilityVariant::Kpx)
        columns[13] = "SSCHRT";
    // Key follows the variant's last column, so it is column 14 for CMF and 16 for KPX.
    columns.push_back("Key");
    out.append(extractHeader(columns));
    // These are the measured columns after Priority: CPU, Total, Cumulative, MPL, Xact/Sec and
    // Velocity make 6, and KPX adds SSCH and Resp for 8.
    const int zeroCount = variant == CompatibilityVariant::Kpx ? 8 : 6;
    // The four callbacks are, in order: parse a scratch line, give a row's identifying pair, write
    // a present row, and write the zero row for a known period.
    copyByInterval<CompatibilityWorkloadRow, Pair>(
        scratch, known, out, [variant](const std::string& line) { return readWorkloadRow(line, variant); },
        [](const auto& x) {
            // A known period is identified by group and period alone, not by priority or name.
            return Pair{x.performanceGroup, x.period};
        },
        [variant](const CompatibilityWorkloadRow& row) {
            ExtractRecord r;
            workloadItems(r, row, variant);
            r.text(compatibilityKey(row.priority, row.performanceGroup, row.period));
            return r.line();
        },
        [zeroCount](const ExtractedWorkload& k) {
            ExtractRecord r;
            r.text(k.name);
            r.integer(k.performanceGroup).integer(k.period).integer(k.priority);
            for (int i = 0; i < zeroCount; ++i)
                r.integer(0);
            r.text(compatibilityKey(k.priority, k.performanceGroup, k.period));
            return r.line();
        });
}

void writeReportingGroupExtract(ScratchRows& scratch, const std::vector<ExtractedReportGroup>& known,
                                ExtractOutput& out) {
    out.append(extractHeader(kReportColumns));
    copyByInterval<ReportGroupRow, Pair>(
        scratch, known, out, [](const std::string& line) { return readReportRow(line); },
        [](const auto& x) {
            return Pair{x.reportGroup, x.period};
        },
        [](const ReportGroupRow& row) {
            ExtractRecord r;
            reportItems(r, row);
            return r.line();
        },
        [](const ExtractedReportGroup& k) {
            ExtractRecord r;
            r.text(k.name).integer(k.reportGroup).integer(k.period);
            // These four zeros stand for CPU (%), Total (%), MPL and Xact/Sec.
            for (int i = 0; i < 4; ++i)
                r.integer(0);
            return r.line();
        });
}

// This is a string-to-string form of the same copy; the output is built in memory under an empty
// name and its content returned.
std::string compatibilityWorkloadExtract(std::string_view scratch,
                                         const std::vector<ExtractedWorkload>& known,
                                         CompatibilityVariant variant) {
    ScratchRows rows(scratch);
    ExtractOutput out("");
    writeCompatibilityWorkloadExtract(rows, known, variant, out);
    return out.content();
}

std::string reportingGroupExtract(std::string_view scratch, const std::vector<ExtractedReportGroup>& known) {
    ScratchRows rows(scratch);
    ExtractOutput out("");
    writeReportingGroupExtract(rows, known, out);
    return out.content();
}

void CompatibilityOutputs::writeThrough() {
    writeWorkloadOutputsThrough(workload, reportGroup, workloadSpill, reportSpill);
}

// The constructor writes both scratch headers first, so every record add appends comes after its
// header.
CompatibilityFirstPass::CompatibilityFirstPass(CompatibilityVariant variant, std::vector<IpsEntry> ips,
                                               std::vector<IcsEntry> ics, std::int16_t generalCpuCount,
                                               CompatibilityOutputs& outputs)
    : variant_(variant), ips_(std::move(ips)), ics_(std::move(ics)), generalCpuCount_(generalCpuCount),
      out_(outputs) {
    out_.reportScratch = reportScratchHeader();
    out_.workloadScratch = workloadScratchHeader(variant_);
}

void CompatibilityFirstPass::add(std::string_view sysid, std::string_view date, std::string_view time,
                                 const CompatibilityMeasurement& m) {
    // Total is the CPU percent spread over the general processors, e.g. 150 % with 4 CPUs gives
    // 37.5. A count of 0 is turned away in runCompatibilityExtraction before any pass runs.
    const float total = toSingle(double(m.cpuPercent) / generalCpuCount_);
    // An IPS entry for the group makes this a workload row; any other group goes to the
    // reporting-group scratch.
    if (const IpsEntry* entry = FindIpsEntry(ips_, m.group)) {
        // Periods beyond the parameter table have no priority or name to give.
        if (m.period < 0 || m.period > kMaxGroupPeriods)
            return;
        // The range check above makes p a non-negative index into the entry's per-period name and
        // priority tables.
        const auto p = static_cast<std::size_t>(m.period);
        CompatibilityWorkloadRow row;
        row.sysid = sysid;
        row.date = date;
        row.time = time;
        row.workload = entry->name[p].substr(0, 20);
        row.performanceGroup = m.group;
        row.period = m.period;
        row.priority = entry->priority[p];
        row.cpuPercent = m.cpuPercent;
        row.totalPercent = total;
        row.mpl = m.mpl;
        row.transactionRate = m.transactionRate;
        row.velocity = m.velocity;
        row.ioStartRate = m.ioStartRate;
        row.responseTime = m.responseTime;
        out_.workloadScratch += workloadScratchRecord(row, variant_);
        out_.workloadSpill.keepSmall(out_.workloadScratch);
        // secondPass checks this flag, and only workload rows set it, so a report with
        // reporting-group rows alone ends as Failed.
        workloadRowWritten_ = true;
        // This is a linear search of the known list. Once the list reaches kMaxParameterEntries,
        // new pairs are still written to scratch but are not added as known periods.
        const bool known = std::any_of(workloads_.begin(), workloads_.end(), [&](const ExtractedWorkload& w) {
            return w.performanceGroup == m.group && w.period == m.period;
        });
        if (!known && workloads_.size() < kMaxParameterEntries)
            workloads_.push_back({m.group, m.period, row.workload, row.priority});
        return;
    }
    // A group with no ICS entry still gets a row, with an empty workload name.
    const IcsEntry* ics = FindIcsEntry(ics_, m.group);
    ReportGroupRow row;
    row.sysid = sysid;
    row.date = date;
    row.time = time;
    row.workload = ics ? ics->name.substr(0, 20) : "";
    row.reportGroup = m.group;
    row.period = m.period;
    row.cpuPercent = m.cpuPercent;
    row.totalPercent = total;
    row.mpl = m.mpl;
    row.transactionRate = m.transactionRate;
    out_.reportScratch += reportScratchRecord(row);
    out_.reportSpill.keepSmall(out_.reportScratch);
    const bool known =
        std::any_of(reportGroups_.begin(), reportGroups_.end(), [&](const ExtractedReportGroup& g) {
            return g.reportGroup == m.group && g.period == m.period;
        });
    if (!known && reportGroups_.size() < kMaxParameterEntries)
        reportGroups_.push_back({m.group, m.period, row.workload});
}

// This must run after every add; on Failed, neither extract is written.
ExtractionEnd CompatibilityFirstPass::secondPass(UserPort& port) {
    if (!workloadRowWritten_) {
        ShowNoWorkloadRecords(port);
        return ExtractionEnd::Failed;
    }
    // Each ScratchRows reads its spill and its in-memory scratch text as one sequence of rows.
    ScratchRows workloadRows(out_.workloadSpill, out_.workloadScratch);
    writeCompatibilityWorkloadExtract(workloadRows, workloads_, variant_, out_.workload);
    ScratchRows reportRows(out_.reportSpill, out_.reportScratch);
    // The reporting-group extract is written even when it holds only its header.
    writeReportingGroupExtract(reportRows, reportGroups_, out_.reportGroup);
    return ExtractionEnd::Completed;
}

ExtractionEnd extractCompatibilityText(CompatibilityExtraction extract, std::string_view report,
                                       std::string_view ips, std::string_view ics,
                                       const ExtractionOptions& options, UserPort& port,
                                       CompatibilityOutputs& outputs) {
    // The report text is wrapped in a cursor positioned at its start and handed to the chosen
    // extraction.
    const ReportText text(report);
    ReportCursor cursor(text);
    return extract(cursor, ips, ics, options, port, outputs);
}

void runCompatibilityExtraction(const ExtractionOptions& options, UserPort& port,
                                CompatibilityExtraction extract) {
    CompatibilityOutputs outputs(options);
    const std::vector<const ExtractOutput*> files{&outputs.workload, &outputs.reportGroup};
    // Each of the three input names is checked against both output files before anything is read,
    // and the first failed check ends the run.
    for (const std::string* input : {&options.inputFileName, &options.ipsFileName, &options.icsFileName})
        if (!checkOutputs(*input, files, port))
            return;
    extractReportFile(options.inputFileName, files, port, [&](ReportCursor& report) {
        // The parameter files are short (their tables are bounded) and read whole.
        FileContent parameters[2];
        const std::string* names[2] = {&options.ipsFileName, &options.icsFileName};
        // The IPS file is read before the ICS file; the first one that cannot be read shows its
        // system error and stops the extraction.
        for (int i = 0; i < 2; ++i) {
            parameters[i] = readWholeFile(*names[i]);
            if (!parameters[i].ok()) {
                ShowOpenError(port, *names[i], parameters[i].error);
                return false;
            }
        }
        if (options.generalCpuCount == 0)
            return false; // Run refuses a count of 0 before calling; nothing is divided by it here
        // writeThrough runs only once both parameter files have been read and the CPU count is
        // non-zero.
        outputs.writeThrough();
        // The extraction callback reports success only when the extraction ends as Completed.
        return extract(report, parameters[0].bytes, parameters[1].bytes, options, port, outputs) ==
               ExtractionEnd::Completed;
    });
}

} // namespace quellsim
