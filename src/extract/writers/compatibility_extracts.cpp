/*
 * Turns monitor measurements into the compatibility workload extract and the report-group extract,
 * in two passes over scratch rows. CompatibilityFirstPass::add writes each measurement as one
 * scratch row: a workload row when its group has an IPS entry, otherwise a report-group row. It
 * also notes which rows' figures would not read back as written, and lists the distinct
 * group/period pairs. secondPass then copies both scratch streams into the extract files through
 * copyByInterval, adding each workload row's Key and the zero rows built from the listed pairs.
 * Rows noted in the first pass are parsed and written again. runCompatibilityExtraction checks the
 * file names, reads the two parameter files whole and runs the extraction on the report.
 */
#include "extract/writers/compatibility_extracts.h"

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>

#include "common/number_format.h"
#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/passes/scratch_copy.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

namespace {

// Workload columns in item order; the Kpx variant uses all 15, the other variant only the first
// 13, so SSCH and Resp appear only for Kpx.
const std::vector<std::string> kWorkloadColumns{"Sysid",  "Date",     "Time",     "Workload",  "PGN",
                                                "Period", "Priority", "CPU (%)",  "Total (%)", "Cumulative",
                                                "MPL",    "Xact/Sec", "Velocity", "SSCH",      "Resp"};
// Report-group rows have no Priority, Cumulative or Velocity column, and their extract rows get no
// Key.
const std::vector<std::string> kReportColumns{"Sysid",  "Date",    "Time",      "Workload", "RPGN",
                                              "Period", "CPU (%)", "Total (%)", "MPL",      "Xact/Sec"};

std::vector<std::string> workloadColumns(CompatibilityVariant variant) {
    // A prefix of the full list: 15 names for Kpx, else 13, ending at "Velocity".
    std::vector<std::string> c(kWorkloadColumns.begin(),
                               kWorkloadColumns.begin() + (variant == CompatibilityVariant::Kpx ? 15 : 13));
    return c;
}

// The figures are written by `figure`: in the general number form, and by a first pass also
// checked for reading back as written.
struct PlainFigure {
    // Formats without checking; used where a row is written from values just read back, or when no
    // check is wanted.
    template <class T> std::string operator()(T value) const { return generalNumber(value); }
};
// The flag starts true and is cleared by the first figure whose text does not read back to its
// value; once cleared, later figures are no longer checked.
struct CheckedFigure {
    bool& rereadsAsWritten;
    template <class T> std::string operator()(T value) const {
        std::string text = generalNumber(value);
        if (rereadsAsWritten && !quellsim::rereadsAsWritten(value, text))
            rereadsAsWritten = false;
        return text;
    }
};

// Writes items in the order of kWorkloadColumns, which readWorkloadRow must follow; the name is
// cut to 20 characters and Cumulative is always written as 0.
template <class Figure>
void workloadItems(ExtractRecord& r, const CompatibilityWorkloadRow& row, CompatibilityVariant variant,
                   Figure figure) {
    r.text(row.sysid).text(row.date).text(row.time).text(std::string_view(row.workload).substr(0, 20));
    r.integer(row.performanceGroup).integer(row.period).integer(row.priority);
    r.numberText(figure(row.cpuPercent)).numberText(figure(row.totalPercent)).integer(0);
    r.numberText(figure(row.mpl)).numberText(figure(row.transactionRate)).numberText(figure(row.velocity));
    if (variant == CompatibilityVariant::Kpx)
        r.numberText(figure(row.ioStartRate)).numberText(figure(row.responseTime));
}

// Writes items in the order of kReportColumns, which readReportRow must follow; the name is cut to
// 20 characters.
template <class Figure> void reportItems(ExtractRecord& r, const ReportGroupRow& row, Figure figure) {
    r.text(row.sysid).text(row.date).text(row.time).text(std::string_view(row.workload).substr(0, 20));
    r.integer(row.reportGroup).integer(row.period);
    r.numberText(figure(row.cpuPercent)).numberText(figure(row.totalPercent)).numberText(figure(row.mpl));
    r.numberText(figure(row.transactionRate));
}

// Reads items back in exactly the order workloadItems writes them; changing either order alone
// would shift every later field.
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
    // Only Kpx rows carry these two items.
    if (variant == CompatibilityVariant::Kpx) {
        r.ioStartRate = in.number();
        r.responseTime = in.number();
    }
    return r;
}

// Mirror of reportItems, item for item.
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

// A scratch line read as ScratchItems reads it and written in the extract's form (without the Key
// for a report group row), with its line end.
std::string rereadWorkloadLine(const std::string& line, CompatibilityVariant variant) {
    const CompatibilityWorkloadRow row = readWorkloadRow(line, variant);
    ExtractRecord r;
    workloadItems(r, row, variant, PlainFigure());
    // The Key goes last, built from the priority, group and period just read from the row itself.
    r.text(compatibilityKey(row.priority, row.performanceGroup, row.period));
    return r.line();
}

// Report-group rows are rewritten with no Key.
std::string rereadReportLine(const std::string& line) {
    ExtractRecord r;
    reportItems(r, readReportRow(line), PlainFigure());
    return r.line();
}

} // namespace

// Unlike the extract header, this one has no Key column and keeps "SSCH" for Kpx.
std::string workloadScratchHeader(CompatibilityVariant variant) {
    return extractHeader(workloadColumns(variant));
}

std::string workloadScratchRecord(const CompatibilityWorkloadRow& row, CompatibilityVariant variant) {
    ExtractRecord r;
    workloadItems(r, row, variant, PlainFigure());
    return r.line();
}

std::string reportScratchHeader() {
    return extractHeader(kReportColumns);
}

std::string reportScratchRecord(const ReportGroupRow& row) {
    ExtractRecord r;
    reportItems(r, row, PlainFigure());
    return r.line();
}

// "A", then 256 minus the priority through the "000" mask, the group through "00000" and the
// period through "0"; priority 10 gives 246 in the first mask, priority 20 gives 236.
std::string compatibilityKey(int priority, int group, int period) {
    return "A" + formatMask(256 - priority, "000") + formatMask(group, "00000") + formatMask(period, "0");
}

namespace {

// A member of a row in the extract's form and of a known entry alike.
template <class X> Pair memberOf(const X& x) {
    // Chosen at compile time: an ExtractLine already holds its pair, a workload entry gives its
    // performance group and period, and any other entry type its report group and period.
    if constexpr (std::is_same_v<X, ExtractLine>)
        return x.member;
    else if constexpr (std::is_same_v<X, ExtractedWorkload>)
        return Pair{x.performanceGroup, x.period};
    else
        return Pair{x.reportGroup, x.period};
}

// Copies rows in the extract's form to `out`, with the zero rows; `lineOf` gives a scratch line's
// row in that form, without its line end.
template <class Known, class LineOf, class ZeroItems>
void copyExtractLines(ScratchRows& scratch, const std::vector<Known>& known, ExtractOutput& out,
                      LineOf lineOf, ZeroItems zeroItems) {
    // Each line from lineOf is parsed as an ExtractLine so copyByInterval can match its pair
    // against the known entries. The writer keeps one buffer across calls and returns a reference
    // to it with "\r\n" added, so each returned reference holds only until the next call.
    copyByInterval<ExtractLine, Pair>(
        scratch, known, out, [&lineOf](const std::string& line) { return readExtractLine(lineOf(line)); },
        [](const auto& x) { return memberOf(x); },
        [row = std::string()](const ExtractLine& line) mutable -> const std::string& {
            row.assign(line.line);
            row += "\r\n";
            return row;
        },
        zeroItems);
}

// Drops the last two characters, the line end; the view points into `line`, which must outlive it.
std::string_view withoutLineEnd(const std::string& line) {
    return std::string_view(line).substr(0, line.size() - 2);
}

void copyWorkloadLines(ScratchRows& scratch, const std::vector<ExtractedWorkload>& known,
                       CompatibilityVariant variant, ExtractOutput& out,
                       const std::function<std::string_view(const std::string&)>& lineOf) {
    // For Kpx the extract header renames column 13 from SSCH to SSCHRT, and every variant gains a
    // Key column.
    std::vector<std::string> columns = workloadColumns(variant);
    if (variant == CompatibilityVariant::Kpx)
        columns[13] = "SSCHRT";
    columns.push_back("Key");
    out.append(extractHeader(columns));
    // Zero figures written after the priority in a zero row: two more for Kpx, one for each of its
    // extra items.
    const int zeroCount = variant == CompatibilityVariant::Kpx ? 8 : 6;
    copyExtractLines(scratch, known, out, lineOf, [zeroCount](const ExtractedWorkload& k) {
        ExtractRecord r;
        r.text(k.name);
        r.integer(k.performanceGroup).integer(k.period).integer(k.priority);
        for (int i = 0; i < zeroCount; ++i)
            r.integer(0);
        r.text(compatibilityKey(k.priority, k.performanceGroup, k.period));
        return r.line();
    });
}

void copyReportLines(ScratchRows& scratch, const std::vector<ExtractedReportGroup>& known, ExtractOutput& out,
                     const std::function<std::string_view(const std::string&)>& lineOf) {
    out.append(extractHeader(kReportColumns));
    // A report zero row is the name, the group, the period and four zeros, with no Key.
    copyExtractLines(scratch, known, out, lineOf, [](const ExtractedReportGroup& k) {
        ExtractRecord r;
        r.text(k.name).integer(k.reportGroup).integer(k.period);
        for (int i = 0; i < 4; ++i)
            r.integer(0);
        return r.line();
    });
}

} // namespace

// Every scratch line is reread and rewritten; extractRow lives outside the lambda so the returned
// view stays valid after it returns.
void writeCompatibilityWorkloadExtract(ScratchRows& scratch, const std::vector<ExtractedWorkload>& known,
                                       CompatibilityVariant variant, ExtractOutput& out) {
    std::string extractRow;
    copyWorkloadLines(scratch, known, variant, out, [&](const std::string& line) {
        extractRow = rereadWorkloadLine(line, variant);
        return withoutLineEnd(extractRow);
    });
}

void writeReportingGroupExtract(ScratchRows& scratch, const std::vector<ExtractedReportGroup>& known,
                                ExtractOutput& out) {
    std::string extractRow;
    copyReportLines(scratch, known, out, [&](const std::string& line) {
        extractRow = rereadReportLine(line);
        return withoutLineEnd(extractRow);
    });
}

// Runs the same writer over scratch text already in memory and returns what the output collected.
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

// Both scratch buffers start with their headers, so rows appended by add follow them;
// generalCpuCount must not be 0, since add divides by it.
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
    // The share per general CP, rounded to single precision: 150 percent over 4 CPs gives 37.5.
    const float total = toSingle(double(m.cpuPercent) / generalCpuCount_);
    bool rereadsAsWritten = true;
    // A group with an IPS entry gives a workload row; every other group, found in the ICS table or
    // not, gives a report-group row.
    if (const IpsEntry* entry = FindIpsEntry(ips_, m.group)) {
        // Periods beyond the parameter table have no priority or name to give.
        if (m.period < 0 || m.period > kMaxGroupPeriods)
            return;
        const auto p = static_cast<std::size_t>(m.period);
        CompatibilityWorkloadRow row;
        row.sysid = sysid;
        row.date = date;
        row.time = time;
        // The name and priority come from the IPS entry's slot for this period.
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
        ExtractRecord r;
        workloadItems(r, row, variant_, CheckedFigure{rereadsAsWritten});
        r.appendLineTo(out_.workloadScratch);
        out_.workloadSpill.keepSmall(out_.workloadScratch);
        // Notes the row's zero-based ordinal for secondPass to rewrite; ordinals are pushed in
        // rising order, which rereadNext relies on.
        if (!rereadsAsWritten)
            workloadRereads_.push_back(workloadRows_);
        ++workloadRows_;
        workloadRowWritten_ = true;
        const bool known = std::any_of(workloads_.begin(), workloads_.end(), [&](const ExtractedWorkload& w) {
            return w.performanceGroup == m.group && w.period == m.period;
        });
        // Pairs are listed once each, in first-seen order, up to kMaxParameterEntries; a row of a
        // pair past that limit is still written.
        if (!known && workloads_.size() < kMaxParameterEntries)
            workloads_.push_back({m.group, m.period, row.workload, row.priority});
        return;
    }
    // With no ICS entry the row is still written, with an empty name.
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
    ExtractRecord r;
    reportItems(r, row, CheckedFigure{rereadsAsWritten});
    r.appendLineTo(out_.reportScratch);
    out_.reportSpill.keepSmall(out_.reportScratch);
    if (!rereadsAsWritten)
        reportRereads_.push_back(reportRows_);
    ++reportRows_;
    const bool known =
        std::any_of(reportGroups_.begin(), reportGroups_.end(), [&](const ExtractedReportGroup& g) {
            return g.reportGroup == m.group && g.period == m.period;
        });
    if (!known && reportGroups_.size() < kMaxParameterEntries)
        reportGroups_.push_back({m.group, m.period, row.workload});
}

ExtractionEnd CompatibilityFirstPass::secondPass(UserPort& port) {
    // Report-group rows alone do not make an extract: without any workload row the run fails after
    // its message.
    if (!workloadRowWritten_) {
        ShowNoWorkloadRecords(port);
        return ExtractionEnd::Failed;
    }
    // A scratch row whose figures read back as written is already the extract's row but for the
    // Key, which a known period's priority fixes: its group's IPS entry gave it to every row of
    // the period. The others are read and written again.
    std::map<Pair, std::string> keyItems;
    // Each listed pair maps to the Key item as it is appended to a row: a comma and the quoted
    // key.
    for (const ExtractedWorkload& w : workloads_)
        keyItems.emplace(Pair{w.performanceGroup, w.period},
                         ",\"" + compatibilityKey(w.priority, w.performanceGroup, w.period) + "\"");
    std::string extractRow;
    std::uint64_t ordinal = 0;
    std::size_t nextReread = 0;
    auto rereadNext = [&](const std::vector<std::uint64_t>& rereads) {
        const bool reread = nextReread < rereads.size() && rereads[nextReread] == ordinal;
        nextReread += reread ? 1 : 0;
        ++ordinal;
        return reread;
    };
    ScratchRows workloadRows(out_.workloadSpill, out_.workloadScratch);
    copyWorkloadLines(
        workloadRows, workloads_, variant_, out_.workload, [&](const std::string& line) -> std::string_view {
            if (!rereadNext(workloadRereads_)) {
                // A row whose pair is not listed has no Key entry here and is rewritten in full
                // instead.
                if (auto key = keyItems.find(readExtractLine(line).member); key != keyItems.end()) {
                    extractRow.assign(line);
                    extractRow += key->second;
                    return extractRow;
                }
            }
            extractRow = rereadWorkloadLine(line, variant_);
            return withoutLineEnd(extractRow);
        });
    // Report rows are counted from zero again, against their own list of notes.
    ordinal = 0;
    nextReread = 0;
    ScratchRows reportRows(out_.reportSpill, out_.reportScratch);
    copyReportLines(reportRows, reportGroups_, out_.reportGroup,
                    [&](const std::string& line) -> std::string_view {
                        // A report row that reads back as written is already its extract row,
                        // since it takes no Key.
                        if (!rereadNext(reportRereads_))
                            return line;
                        extractRow = rereadReportLine(line);
                        return withoutLineEnd(extractRow);
                    });
    return ExtractionEnd::Completed;
}

ExtractionEnd extractCompatibilityText(CompatibilityExtraction extract, std::string_view report,
                                       std::string_view ips, std::string_view ics,
                                       const ExtractionOptions& options, UserPort& port,
                                       CompatibilityOutputs& outputs) {
    const ReportText text(report);
    ReportCursor cursor(text);
    return extract(cursor, ips, ics, options, port, outputs);
}

void runCompatibilityExtraction(const ExtractionOptions& options, UserPort& port,
                                CompatibilityExtraction extract) {
    CompatibilityOutputs outputs(options);
    // Each input name is checked against both output files before anything is read.
    const std::vector<const ExtractOutput*> files{&outputs.workload, &outputs.reportGroup};
    for (const std::string* input : {&options.inputFileName, &options.ipsFileName, &options.icsFileName})
        if (!checkOutputs(*input, files, port))
            return;
    extractReportFile(
        options.inputFileName, {&outputs.workload, &outputs.reportGroup}, port,
        [&](ReportCursor& report, UserPort& reading) {
            // The parameter files are short (their tables are bounded) and read whole, within the
            // length such a file can have.
            FileContent parameters[2];
            // IPS first, then ICS: the extraction takes them in this order.
            const std::string* names[2] = {&options.ipsFileName, &options.icsFileName};
            for (int i = 0; i < 2; ++i) {
                parameters[i] = readWholeFile(*names[i], kMaxParameterFileBytes);
                if (!parameters[i].ok()) {
                    ShowOpenError(reading, *names[i], parameters[i].error);
                    return false;
                }
            }
            if (options.generalCpuCount == 0)
                return false; // Run refuses a count of 0 before calling; nothing is divided by it here
            // Called only after both parameter files were read and the CP count checked.
            outputs.writeThrough();
            // Reading counts as done only when the extraction completes; Failed stops it.
            return extract(report, parameters[0].bytes, parameters[1].bytes, options, reading, outputs) ==
                   ExtractionEnd::Completed;
        });
}

} // namespace quellsim
