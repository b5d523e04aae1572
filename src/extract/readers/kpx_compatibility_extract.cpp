/*
 * Turns a KPX compatibility-mode workload report into workload and report-group rows, reading the
 * report twice. layoutScan reads raw lines to fix the column shift, the form of the KPX interval
 * header and which of the two block layouts the report uses. The cursor is then rewound, and
 * dataReading reads through the KpxReader, which keeps the interval current. Each
 * performance-group block becomes a CompatibilityMeasurement handed to CompatibilityFirstPass,
 * whose secondPass gives the extraction's result. pending_ carries a block-start line that a
 * figure search ran into back to the main loop.
 */
#include "extract/readers/kpx_compatibility_extract.h"

#include <utility>

#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/readers/parameter_files.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/compatibility_extracts.h"
#include "files/text_file.h"

namespace quellsim {

namespace {

// Column positions of one block layout. The layout is told apart by the column where "IOC" stands:
// 23 for A, 70 for B.
struct BlockLayout {
    int ioc, secondAll, thirdAll, mplValue, mplLabel1, mplLabel2, applValue, applLabel1, applLabel2;
};
constexpr BlockLayout kLayoutA{23, 11, 16, 107, 101, 99, 52, 44, 41};
constexpr BlockLayout kLayoutB{70, 10, 14, 25, 19, 17, 93, 85, 82};

class KpxCompatibilityExtraction {
  public:
    KpxCompatibilityExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                               CompatibilityOutputs& out)
        : cursor_(report), kpx_(cursor_, KpxHeader{}), options_(options), port_(port), out_(out) {}

    // layoutScan must run first, because it sets col_.shift, the KPX header and layout_, which
    // every later column test uses. The rewind lets the data reading meet the header lines again,
    // so the interval is filled from the top.
    ExtractionEnd run(std::string_view ipsText, std::string_view icsText) {
        if (!layoutScan())
            return ExtractionEnd::Failed;
        cursor_.rewind();
        CompatibilityFirstPass pass(CompatibilityVariant::Kpx, ReadIpsParameterFile(ipsText),
                                    ReadIcsParameterFile(icsText), options_.generalCpuCount, out_);
        dataReading(pass);
        return pass.secondPass(port_);
    }

  private:
    bool layoutScan() {
        std::optional<std::string> line;
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "REPORT BY PERFORMANCE GROUP");
                return false;
            }
            // The heading's column sets the shift used for every later column test, including the
            // search for the interval header.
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
            // The header form is sought at column 65 under the shift just found, and stored in the
            // reader before the data reading starts.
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
            // Layout A is tested first, so a line with "IOC" at both columns picks A.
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

    // A line with "IOC" at the layout's column opens a performance-group block. It also marks
    // where one block's figure search must stop.
    bool blockStart(std::string_view line) const { return col_.at(line, layout_.ioc, "IOC"); }

    // Reads on until a line with `label` at one of the two columns. A line that starts the next
    // block ends the search without a value, and that line is kept for the next block.
    std::optional<std::string> search(std::string_view label, int column1, int column2, bool& ended) {
        for (;;) {
            // A block-start line that an earlier search kept is read before any new line.
            auto line = pending_ ? std::exchange(pending_, std::nullopt) : kpx_.read();
            if (!line) {
                ended = true;
                return std::nullopt;
            }
            // Keeping the line lets dataReading take it as the next block's start instead of
            // losing that block.
            if (blockStart(*line)) {
                pending_ = std::move(line);
                return std::nullopt;
            }
            if (col_.at(*line, column1, label) || col_.at(*line, column2, label))
                return line;
        }
    }

    void dataReading(CompatibilityFirstPass& pass) {
        for (;;) {
            // Lines between blocks that are not block starts are skipped.
            auto line = pending_ ? std::exchange(pending_, std::nullopt) : kpx_.read();
            if (!line)
                return;
            if (!blockStart(*line))
                continue;
            // The interval of the block is the one the reader holds when its first line is read.
            // state_ carries the filter state from block to block.
            if (!PassesIntervalFilters(options_, kpx_.interval.sysid, kpx_.interval.time, state_))
                continue;
            const double group = col_.number(*line, 1, 4);
            // A group number outside 0 to 9999 skips the block.
            if (group < 0 || group > 9999)
                continue;
            // Lines with "ALL" at any of the three columns are totals, not a performance-group
            // period, and are skipped.
            if (col_.text(*line, 6, 3) == "ALL" || col_.text(*line, layout_.secondAll, 3) == "ALL" ||
                col_.text(*line, layout_.thirdAll, 3) == "ALL")
                continue;
            CompatibilityMeasurement b;
            b.group = roundToInt16(group);
            b.period = roundToInt16(col_.number(*line, 6, 3));
            // The I/O start rate is taken only when "SSCHRT" stands on the block's first line.
            // Otherwise the measurement keeps its default.
            if (col_.at(*line, 56, "SSCHRT"))
                b.ioStartRate = col_.number(*line, 63, 5);
            bool ended = false;
            bool complete = false;
            // The four labels are sought in a fixed order: MPL, END/S, APPL, then EX V. Each
            // search starts only after the previous label was found. A label missing before the
            // next block leaves complete false.
            if (auto mpl = search("MPL", layout_.mplLabel1, layout_.mplLabel2, ended)) {
                b.mpl = toSingle(col_.number(*mpl, layout_.mplValue, 6));
                if (col_.at(*mpl, 56, "RESP")) {
                    b.responseTime = col_.number(*mpl, 63, 5);
                    // The response time is divided by 1000 only when it is above 0.1: 250 becomes
                    // 0.25, while 0.05 stays as it is.
                    if (b.responseTime > 0.1)
                        b.responseTime /= 1000;
                }
                if (auto end = search("END/S", layout_.mplLabel1, layout_.mplLabel2, ended)) {
                    b.transactionRate = col_.number(*end, layout_.mplValue, 6);
                    if (auto appl = search("APPL", layout_.applLabel1, layout_.applLabel2, ended)) {
                        b.cpuPercent = toSingle(col_.number(*appl, layout_.applValue, 6));
                        if (auto exv = search("EX V", layout_.applLabel1, layout_.applLabel2, ended)) {
                            b.velocity = toSingle(col_.number(*exv, layout_.applValue, 6));
                            complete = true;
                        }
                    }
                }
            }
            // A block the end of the report cut short is dropped. So is one that the next block
            // follows before all its figures: a 0 would stand for a figure the report never gave.
            if (ended)
                return;
            if (complete)
                pass.add(kpx_.interval.sysid, kpx_.interval.date, kpx_.interval.time, b);
        }
    }

    ReportCursor& cursor_;
    KpxReader kpx_;
    Columns col_;
    BlockLayout layout_ = kLayoutA;
    const ExtractionOptions& options_;
    UserPort& port_;
    CompatibilityOutputs& out_;
    ExtractionState state_;
    // The block-start line that a search met, held for the next reading step.
    std::optional<std::string> pending_;
};

} // namespace

ExtractionEnd extractKpxCompatibility(ReportCursor& report, std::string_view ips, std::string_view ics,
                                      const ExtractionOptions& options, UserPort& port,
                                      CompatibilityOutputs& outputs) {
    // Each call builds a fresh extraction, so the filter state, layout and pending line start
    // anew.
    return KpxCompatibilityExtraction(report, options, port, outputs).run(ips, ics);
}

ExtractionEnd extractKpxCompatibilityText(std::string_view report, std::string_view ips, std::string_view ics,
                                          const ExtractionOptions& options, UserPort& port,
                                          CompatibilityOutputs& outputs) {
    // The report text is handed to the shared text helper, which runs the same extraction over it.
    return extractCompatibilityText(extractKpxCompatibility, report, ips, ics, options, port, outputs);
}

void ExtractKpxCompatibilityWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runCompatibilityExtraction(options, port, extractKpxCompatibility);
}

} // namespace quellsim
