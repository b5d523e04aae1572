/*
 * Reads a performance-group report into two compatibility-mode extracts, one for workloads and one
 * for reporting groups. A layout scan first finds the title, the header form and the column where
 * IOC stands, which picks one of two block layouts. The cursor is then rewound, and the data pass
 * reads each IOC block through the header-aware reader, looking for its MPL, END/S, APPL and EX V
 * lines in that order. A group listed in the IPS text becomes a workload row, and any other group
 * becomes a reporting-group row named from the ICS text. The rows collect in scratch texts, and
 * the extracts are built from these once the pass ends.
 */
#include "extract/kpx_compatibility_extract.h"

#include <algorithm>
#include <utility>

#include "common/numbers.h"
#include "common/text_file.h"
#include "common/user_port.h"
#include "extract/compatibility_extracts.h"
#include "extract/extract_messages.h"
#include "extract/parameter_files.h"
#include "extract/report_reader.h"

namespace quellsim {

namespace {

// Column positions for one block layout: where IOC marks a block's first line, where two more ALL
// marks may stand, and the value column and two label columns for the MPL and END/S lines and for
// the APPL and EX V lines.
struct BlockLayout {
    int ioc, secondAll, thirdAll, mplValue, mplLabel1, mplLabel2, applValue, applLabel1, applLabel2;
};
// kLayoutA is chosen when IOC stands at column 23 on the first IOC line after the header, and
// kLayoutB when it stands at 70.
constexpr BlockLayout kLayoutA{23, 11, 16, 107, 101, 99, 52, 44, 41};
constexpr BlockLayout kLayoutB{70, 10, 14, 25, 19, 17, 93, 85, 82};

class KpxCompatibilityExtraction {
  public:
    KpxCompatibilityExtraction(std::string_view report, const ExtractionOptions& options, UserPort& port,
                               CompatibilityOutputs& out)
        : report_(report), cursor_(report_), kpx_(cursor_, KpxHeader{}), options_(options), port_(port),
          out_(out) {}

    ExtractionEnd run(std::string_view ipsText, std::string_view icsText) {
        if (!layoutScan())
            return ExtractionEnd::Failed;
        // layoutScan consumed the lines up to the first IOC line, so rewinding lets the data pass
        // start at the report's beginning and read that first block too; the header given to kpx_
        // during the scan stays in force.
        cursor_.rewind();
        out_.reportScratch = reportScratchHeader();
        out_.workloadScratch = workloadScratchHeader(CompatibilityVariant::Kpx);
        ips_ = ReadIpsParameterFile(ipsText);
        ics_ = ReadIcsParameterFile(icsText);
        dataReading();
        // Only rows of groups found in the IPS text set this flag, so a report whose blocks all
        // became reporting-group rows still fails here.
        if (!workloadRowWritten_) {
            ShowNoWorkloadRecords(port_);
            return ExtractionEnd::Failed;
        }
        out_.workload.append(
            compatibilityWorkloadExtract(out_.workloadScratch, workloads_, CompatibilityVariant::Kpx));
        out_.reportGroup.append(reportingGroupExtract(out_.reportScratch, reportGroups_));
        return ExtractionEnd::Completed;
    }

  private:
    // Runs three searches in order, each from where the last stopped. The title at column 47 gives
    // the shift that col_ keeps for every later column read, the header form at column 65 sets
    // kpx_'s header, and the first line with IOC at either layout's column picks the layout;
    // running out of lines shows which item was missing.
    bool layoutScan() {
        std::optional<std::string> line;
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "REPORT BY PERFORMANCE GROUP");
                return false;
            }
            if (auto s = keyShift(*line, 47, "REPORT BY PERFORMANCE GROUP")) {
                col_.shift = *s;
                break;
            }
        }
        KpxHeader header;
        header.column = 65;
        header.shift = col_.shift;
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "START or DATE");
                return false;
            }
            if (auto form = kpxHeaderFormAt(*line, 65, col_.shift)) {
                header.form = *form;
                kpx_.setHeader(header);
                break;
            }
        }
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "IOC Field");
                return false;
            }
            if (col_.at(*line, kLayoutA.ioc, "IOC")) {
                layout_ = kLayoutA;
                return true;
            }
            if (col_.at(*line, kLayoutB.ioc, "IOC")) {
                layout_ = kLayoutB;
                return true;
            }
        }
    }

    bool blockStart(std::string_view line) const { return col_.at(line, layout_.ioc, "IOC"); }

    // Reads on until a line with `label` at one of the two columns. A line that starts the next
    // block ends the search without a value, and that line is kept for the next block.
    std::optional<std::string> search(std::string_view label, int column1, int column2, bool& ended) {
        for (;;) {
            // A line the last search held back starts the next block, so it is taken before any
            // new line is read.
            auto line = pending_ ? std::exchange(pending_, std::nullopt) : kpx_.read();
            if (!line) {
                ended = true;
                return std::nullopt;
            }
            // The next block's first line is kept in pending_, so this block never takes a
            // neighbour's values and the neighbour is still read.
            if (blockStart(*line)) {
                pending_ = std::move(line);
                return std::nullopt;
            }
            if (col_.at(*line, column1, label) || col_.at(*line, column2, label))
                return line;
        }
    }

    void dataReading() {
        for (;;) {
            auto line = pending_ ? std::exchange(pending_, std::nullopt) : kpx_.read();
            if (!line)
                return;
            if (!blockStart(*line))
                continue;
            // Blocks whose interval the options' filters reject are skipped whole.
            if (!PassesIntervalFilters(options_, kpx_.interval.sysid, kpx_.interval.time, state_))
                continue;
            const double group = col_.number(*line, 1, 4);
            // A group number outside 0 to 9999 skips the block, and so does ALL at column 6 or at
            // either of the layout's two other ALL columns.
            if (group < 0 || group > 9999)
                continue;
            if (col_.text(*line, 6, 3) == "ALL" || col_.text(*line, layout_.secondAll, 3) == "ALL" ||
                col_.text(*line, layout_.thirdAll, 3) == "ALL")
                continue;
            Block b;
            b.group = roundToInt16(group);
            b.period = roundToInt16(col_.number(*line, 6, 3));
            // The I/O start rate is read only when SSCHRT stands at column 56 of the block's first
            // line; otherwise it stays 0.
            if (col_.at(*line, 56, "SSCHRT"))
                b.ioStartRate = col_.number(*line, 63, 5);
            bool ended = false;
            // Each search starts where the previous one stopped, so the labels must come in this
            // order. A search that meets the next block leaves the remaining figures at 0 and the
            // block is still written; only the report's end sets ended.
            if (auto mpl = search("MPL", layout_.mplLabel1, layout_.mplLabel2, ended)) {
                b.mpl = toSingle(col_.number(*mpl, layout_.mplValue, 6));
                if (col_.at(*mpl, 56, "RESP")) {
                    b.responseTime = col_.number(*mpl, 63, 5);
                    // A response time above 0.1 is divided by 1000, so 250 becomes 0.25, while
                    // 0.08 is kept as it stands.
                    if (b.responseTime > 0.1)
                        b.responseTime /= 1000;
                }
                if (auto end = search("END/S", layout_.mplLabel1, layout_.mplLabel2, ended)) {
                    b.transactionRate = col_.number(*end, layout_.mplValue, 6);
                    if (auto appl = search("APPL", layout_.applLabel1, layout_.applLabel2, ended)) {
                        b.cpuPercent = toSingle(col_.number(*appl, layout_.applValue, 6));
                        if (auto exv = search("EX V", layout_.applLabel1, layout_.applLabel2, ended))
                            b.velocity = toSingle(col_.number(*exv, layout_.applValue, 6));
                    }
                }
            }
            // A block the end of the report cut short is dropped.
            if (ended)
                return;
            write(b);
        }
    }

    struct Block {
        std::int16_t group = 0, period = 0;
        double ioStartRate = 0, responseTime = 0, transactionRate = 0;
        float mpl = 0, cpuPercent = 0, velocity = 0;
    };

    void write(const Block& b) {
        // The CPU figure is spread over the general CPs and rounded to a single: 150 with 4 CPs
        // gives 37.5.
        const float total = toSingle(double(b.cpuPercent) / options_.generalCpuCount);
        // A group in the IPS text is a workload and never also a reporting group; its name and
        // priority come from its entry's slot for the period.
        if (const IpsEntry* entry = FindIpsEntry(ips_, b.group)) {
            // Periods beyond the parameter table have no priority or name to give.
            if (b.period < 0 || b.period > kMaxGroupPeriods)
                return;
            const auto p = static_cast<std::size_t>(b.period);
            CompatibilityWorkloadRow row;
            row.sysid = kpx_.interval.sysid;
            row.date = kpx_.interval.date;
            row.time = kpx_.interval.time;
            row.workload = entry->name[p].substr(0, 20);
            row.performanceGroup = b.group;
            row.period = b.period;
            row.priority = entry->priority[p];
            row.cpuPercent = b.cpuPercent;
            row.totalPercent = total;
            row.mpl = b.mpl;
            row.transactionRate = b.transactionRate;
            row.velocity = b.velocity;
            row.ioStartRate = b.ioStartRate;
            row.responseTime = b.responseTime;
            out_.workloadScratch += workloadScratchRecord(row, CompatibilityVariant::Kpx);
            workloadRowWritten_ = true;
            // Each group and period pair enters the known list once. When the list already holds
            // kMaxParameterEntries, a new pair still gets its row but stays off the list.
            const bool known =
                std::any_of(workloads_.begin(), workloads_.end(), [&](const ExtractedWorkload& w) {
                    return w.performanceGroup == b.group && w.period == b.period;
                });
            if (!known && workloads_.size() < kMaxParameterEntries)
                workloads_.push_back({b.group, b.period, row.workload, row.priority});
            return;
        }
        // Any other group is a reporting group, named from its ICS entry or left blank; priority,
        // velocity, I/O start rate and response time are not carried.
        const IcsEntry* ics = FindIcsEntry(ics_, b.group);
        ReportGroupRow row;
        row.sysid = kpx_.interval.sysid;
        row.date = kpx_.interval.date;
        row.time = kpx_.interval.time;
        row.workload = ics ? ics->name.substr(0, 20) : "";
        row.reportGroup = b.group;
        row.period = b.period;
        row.cpuPercent = b.cpuPercent;
        row.totalPercent = total;
        row.mpl = b.mpl;
        row.transactionRate = b.transactionRate;
        out_.reportScratch += reportScratchRecord(row);
        const bool known =
            std::any_of(reportGroups_.begin(), reportGroups_.end(), [&](const ExtractedReportGroup& g) {
                return g.reportGroup == b.group && g.period == b.period;
            });
        if (!known && reportGroups_.size() < kMaxParameterEntries)
            reportGroups_.push_back({b.group, b.period, row.workload});
    }

    // report_ is declared before cursor_, and cursor_ before kpx_, because each is built from the
    // one before it in the constructor.
    ReportText report_;
    ReportCursor cursor_;
    KpxReader kpx_;
    Columns col_;
    BlockLayout layout_ = kLayoutA;
    const ExtractionOptions& options_;
    UserPort& port_;
    CompatibilityOutputs& out_;
    ExtractionState state_;
    std::vector<IpsEntry> ips_;
    std::vector<IcsEntry> ics_;
    std::vector<ExtractedWorkload> workloads_;
    std::vector<ExtractedReportGroup> reportGroups_;
    // A line that started the next block while a search was running, held for the following read.
    std::optional<std::string> pending_;
    bool workloadRowWritten_ = false;
};

} // namespace

ExtractionEnd extractKpxCompatibilityText(std::string_view report, std::string_view ips, std::string_view ics,
                                          const ExtractionOptions& options, UserPort& port,
                                          CompatibilityOutputs& outputs) {
    return KpxCompatibilityExtraction(report, options, port, outputs).run(ips, ics);
}

// Checks each input name against both outputs, reads all three files whole, runs the extraction
// and then commits both outputs; any failure on the way returns before commitOutputs.
void ExtractKpxCompatibilityWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    CompatibilityOutputs outputs(options);
    const std::vector<const ExtractOutput*> files{&outputs.workload, &outputs.reportGroup};
    for (const std::string* input : {&options.inputFileName, &options.ipsFileName, &options.icsFileName})
        if (!checkOutputs(*input, files, port))
            return;
    FileContent texts[3];
    const std::string* names[3] = {&options.inputFileName, &options.ipsFileName, &options.icsFileName};
    for (int i = 0; i < 3; ++i) {
        texts[i] = readWholeFile(*names[i]);
        if (!texts[i].ok()) {
            ShowOpenError(port, *names[i], texts[i].error);
            return;
        }
    }
    if (options.generalCpuCount == 0)
        return; // Run refuses a count of 0 before calling; nothing is divided by it here
    if (extractKpxCompatibilityText(texts[0].bytes, texts[1].bytes, texts[2].bytes, options, port, outputs) !=
        ExtractionEnd::Completed)
        return;
    if (commitOutputs(files, port))
        ShowProcessingCompleted(port);
}

} // namespace quellsim
