/*
 * Turns a CMF partition data report into an LPAR busy extract in two passes over the same cursor.
 * The first pass finds the first partition section of a system that passes the sysid filter. It
 * reads the processor counts, picks one of two column layouts from where STATUS stands, and builds
 * the LPAR list. When any LPAR is dedicated, the chooser decides between all-shared rows and
 * single-image rows. After a rewind, the header is written from that list. The second pass writes
 * one row per partition section, or one per "KRX  CPU" line. layout_, lpars_, factor_ and scaling_
 * carry what the first pass found into the second.
 */
#include "extract/readers/cmf_lpar_extract.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/readers/cmf_report_reader.h"
#include "extract/writers/lpar_extract_files.h"
#include "files/text_file.h"

namespace quellsim {

namespace {

// Where the fields of the LPAR rows and the total line stand (nominal columns).
struct PartitionLayout {
    // Column positions passed to Columns, which applies the shift found for the report.
    int name, status, sharing, dedicatedCpus, processorType, busy, totalLabel, totalValue;
};
// Layout A is chosen when STATUS stands at column 12, and layout B when it stands at 15, matching
// each layout's status field.
constexpr PartitionLayout kLayoutA{1, 12, 23, 36, 40, 84, 77, 84};
constexpr PartitionLayout kLayoutB{5, 15, 27, 43, 47, 68, 57, 68};

class CmfLparExtraction {
  public:
    CmfLparExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                      LparChooser& chooser, LparChooserResult& result, ExtractOutput& busy)
        : cursor_(report), cmf_(cursor_, 0), options_(options), port_(port), chooser_(chooser),
          result_(result), busy_(busy) {}

    ExtractionEnd run() {
        CmfInterval first;
        const auto shift = findCmfSystemLine(cursor_, first);
        if (!shift)
            return couldntFind("CMF REPORT");
        cmf_.setShift(*shift);
        // Seeding the interval from the system line lets listPass's sysid filter work on lines
        // read before the next header.
        cmf_.interval = first;
        col_.shift = *shift;
        if (!listPass())
            return ExtractionEnd::Failed;
        if (someDedicated_) {
            // Cleared first, so a cancel left in result_ from an earlier use is not mistaken for
            // this one.
            result_.cancelled = 0;
            chooser_.choose(kGeneralType, lpars_, result_);
            if (result_.cancelled == 1)
                return ExtractionEnd::Cancelled;
            // Choosing shared gives all-shared rows; any other choice writes single-image rows.
            // Without dedicated LPARs no choice is asked and allShared_ stays true.
            allShared_ = result_.sharedChosen == 1;
        }
        // The factor is worked out from this run's counts wherever it is used, so it never
        // comes from an earlier report.
        factor_ = toSingle(sharedPoolFactor(physical_, other_ + dedicated_));

        cursor_.rewind();
        // The interval is emptied so that the second pass reads nothing as belonging to an
        // interval until a header is met again.
        cmf_.interval = CmfInterval{};
        std::vector<std::string> names;
        for (const ExtractedLpar& l : lpars_)
            names.push_back(l.name);
        busy_.append(lparBusyHeader(
            allShared_ ? LparHeaderVariant::AllShared : LparHeaderVariant::OneDedicatedCmf, names, false));
        if (allShared_)
            allSharedPass();
        else
            singleImagePass();
        // A row the end of the report cut short is not kept.
        busy_.discardRow();
        // A report with sections but no complete row ends as a failure with its own message.
        if (!rowWritten_) {
            ShowNoLparRecords(port_);
            return ExtractionEnd::Failed;
        }
        return ExtractionEnd::Completed;
    }

  private:
    ExtractionEnd couldntFind(std::string_view what) {
        ShowCouldntFind(port_, what);
        return ExtractionEnd::Failed;
    }

    bool missing(std::string_view what) {
        ShowCouldntFind(port_, what);
        return false;
    }

    bool sectionHeading(std::string_view line) const {
        // The heading is accepted one column either way, at 56 or 55.
        return col_.at(line, 56, "PARTITION DATA") || col_.at(line, 55, "PARTITION DATA");
    }
    bool totalLine(std::string_view line) const { return col_.at(line, layout_.totalLabel, "TOTAL"); }

    // The first partition data section of the chosen system: processor counts and the LPAR list.
    bool listPass() {
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return missing("PARTITION REPORT");
            // Only the sysid filter chooses the section here; the time filter is not applied to
            // the list.
            if (sectionHeading(*line) && PassesSysidFilter(options_, cmf_.interval.sysid))
                break;
        }
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return missing("PHYSICAL PROCESSOR  = LITERAL");
            if (col_.at(*line, 25, "PHYSICAL")) {
                physical_ = roundToInt16(col_.number(*line, 51, 2));
                // A "(" at column 54 means the other-processor count stands on the same line at
                // column 62. Otherwise one more line is read and ignored, and other_ stays 0.
                if (col_.at(*line, 54, "(")) {
                    other_ = col_.number(*line, 62, 2);
                } else if (!cmf_.read()) { // the CP count's line, not used
                    return missing("PHYSICAL PROCESSOR  = LITERAL");
                }
                break;
            }
            if (col_.at(*line, 27, "PHYSICAL")) {
                // In this form only the physical count is read, at column 60.
                physical_ = roundToInt16(col_.number(*line, 60, 2));
                break;
            }
        }
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return missing("STATUS Literal");
            if (col_.at(*line, 12, "STATUS")) {
                layout_ = kLayoutA;
                break;
            }
            if (col_.at(*line, 15, "STATUS")) {
                layout_ = kLayoutB;
                break;
            }
        }
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return missing("TOTAL Literal");
            if (totalLine(*line))
                return true;
            const std::string_view status = col_.text(*line, layout_.status, 3);
            // Only rows with status INA or ACT enter the list; an INA row is listed with no
            // sharing mark.
            if (status != "INA" && status != "ACT")
                continue;
            // The list holds 60 LPARs; rows beyond are read past.
            if (lpars_.size() >= static_cast<std::size_t>(kMaxExtractedLpars))
                continue;
            ExtractedLpar l;
            l.name = std::string(col_.text(*line, layout_.name, 8));
            if (status == "ACT") {
                if (col_.text(*line, layout_.sharing, 3) == "DED") {
                    l.sharing = "DED";
                    // Dedicated CPU counts add up across DED rows: rows with 2 and 4 make
                    // dedicated_ 6.
                    dedicated_ = roundToInt16(dedicated_ + col_.number(*line, layout_.dedicatedCpus, 2));
                    someDedicated_ = true;
                } else {
                    l.sharing = "SHR";
                }
            }
            lpars_.push_back(std::move(l));
        }
    }

    bool intervalPasses() {
        // Both sysid and time filters, with the time filter keeping its state in state_.
        return PassesIntervalFilters(options_, cmf_.interval.sysid, cmf_.interval.time, state_);
    }
    void beginRow() {
        busy_.beginRow();
        busy_.append(lparRowStart(cmf_.interval.sysid, cmf_.interval.date, cmf_.interval.time));
    }
    // Appends the last field and closes the row; rowWritten_ records that at least one row was
    // finished.
    void endRow(const std::string& last) {
        busy_.append(last);
        busy_.endRow();
        rowWritten_ = true;
    }
    std::string scaled(double value) const {
        if (!scaling_)
            return printItem(value);
        // Scaled figures are capped at 100: a factor of 1.5 on 80 gives 120, which is written as
        // 100.
        return printItem(std::min(100.0, double(factor_) * value));
    }

    // A busy field of six blanks: the figure stands in the same columns of one of the next two
    // lines. No value at the end of the report.
    std::optional<double> busyOf(std::string line) {
        // The line is taken by value so that replacing it with a later line leaves the caller's
        // copy alone. Lines read here are not looked at as LPAR rows again.
        for (int more = 0; more < 2 && trimTrailingBlanks(col_.text(line, layout_.busy, 6)).empty(); ++more) {
            auto next = cmf_.read();
            if (!next)
                return std::nullopt;
            line = std::move(*next);
        }
        return col_.number(line, layout_.busy, 6);
    }

    // Each LPAR's figure goes under its own name in the header (the first section's list): an
    // LPAR missing from a later section gets 0, as an inactive one does, and one that the first
    // section did not list has no column, so its figure is left out rather than put under another
    // LPAR's name (the total, as the report gives it, still counts it).
    void allSharedPass() {
        // Figures are scaled only when the report has other processors or dedicated LPARs;
        // otherwise they are written as read.
        scaling_ = other_ != 0 || someDedicated_;
        // Every LPAR field ends in a comma; the total, written last by endRow, has none.
        const std::string zero = printItem(0.0) + ",";
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return;
            if (!sectionHeading(*line) || !intervalPasses())
                continue;
            float excluded = 0;
            // One slot per listed LPAR. A slot left empty when the section ends is written as
            // zero.
            std::vector<std::optional<std::string>> figures(lpars_.size());
            // The header column of a row's LPAR: the first one of its name not yet filled in this
            // section, so an LPAR listed twice fills its two columns in turn.
            const auto columnOf = [&](std::string_view name) -> std::optional<std::string>* {
                for (std::size_t c = 0; c < lpars_.size(); ++c)
                    if (!figures[c] && lpars_[c].name == name)
                        return &figures[c];
                return nullptr;
            };
            beginRow();
            for (;;) {
                line = cmf_.read();
                if (!line)
                    return;
                if (totalLine(*line)) {
                    for (const auto& f : figures)
                        busy_.append(f ? *f : zero);
                    const double total = col_.number(*line, layout_.totalValue, 6);
                    // Busy of KLV or dedicated rows is taken out of the total before scaling: a
                    // total of 90 with 20 excluded writes scaled(70).
                    endRow(scaled(total - (scaling_ ? double(excluded) : 0.0)));
                    break;
                }
                const std::string_view name = col_.text(*line, layout_.name, 8);
                // An inactive row only zeroes its LPAR's column; it has no busy figure to read.
                if (col_.text(*line, layout_.status, 5) == "INACT") {
                    if (auto* column = columnOf(name))
                        *column = zero;
                    continue;
                }
                if (col_.text(*line, layout_.status, 3) != "ACT")
                    continue;
                // A KLV-type or dedicated LPAR counts apart: its busy goes to excluded and its
                // column shows zero.
                const bool apart = col_.text(*line, layout_.processorType, 3) == "KLV" ||
                                   col_.text(*line, layout_.sharing, 3) == "DED";
                auto* column = columnOf(name);
                // The busy figure is read even for an LPAR with no column, so its continuation
                // lines are consumed and excluded stays complete.
                const auto busy = busyOf(*line);
                // At the end of the report mid-section, the open row is left for run to discard.
                if (!busy)
                    return;
                if (apart) {
                    excluded = toSingle(double(excluded) + *busy);
                    if (column)
                        *column = zero;
                } else if (column) {
                    *column = scaled(*busy) + ",";
                }
            }
        }
    }

    void singleImagePass() {
        for (;;) {
            auto line = cmf_.read();
            if (!line)
                return;
            // "KRX  CPU" at column 11 gives the figure at column 56, and at column 27 the figure
            // at column 62. Each such line that passes the filters becomes one row with one
            // figure.
            const int column = col_.at(*line, 11, "KRX  CPU") ? 56 : col_.at(*line, 27, "KRX  CPU") ? 62 : 0;
            if (column == 0 || !intervalPasses())
                continue;
            beginRow();
            endRow(printItem(col_.number(*line, column, 5)));
        }
    }

    ReportCursor& cursor_;
    CmfReader cmf_;
    Columns col_;
    const ExtractionOptions& options_;
    UserPort& port_;
    LparChooser& chooser_;
    LparChooserResult& result_;
    ExtractOutput& busy_;
    ExtractionState state_;

    // Replaced in listPass once the STATUS heading is found.
    PartitionLayout layout_ = kLayoutA;
    std::vector<ExtractedLpar> lpars_;
    std::int16_t physical_ = 0;
    double other_ = 0;
    std::int16_t dedicated_ = 0;
    bool someDedicated_ = false;
    bool allShared_ = true;
    bool scaling_ = false;
    // Set in run from the first pass's counts before any row is written.
    float factor_ = 1;
    bool rowWritten_ = false;
};

} // namespace

ExtractionEnd extractCmfLpar(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                             LparChooser& chooser, LparChooserResult& chooserResult, ExtractOutput& busy) {
    return CmfLparExtraction(report, options, port, chooser, chooserResult, busy).run();
}

ExtractionEnd extractCmfLparText(std::string_view report, const ExtractionOptions& options, UserPort& port,
                                 LparChooser& chooser, LparChooserResult& chooserResult,
                                 ExtractOutput& busy) {
    // The report bytes are wrapped in a ReportText and a cursor that live only for this call.
    const ReportText text(report);
    ReportCursor cursor(text);
    return extractCmfLpar(cursor, options, port, chooser, chooserResult, busy);
}

void ExtractCmfLparReport(const ExtractionOptions& options, UserPort& port, LparChooser& chooser,
                          LparChooserResult& chooserResult) {
    ExtractOutput busy(options.output1FileName);
    // Nothing is read when the output check fails.
    if (!checkOutputs(options.inputFileName, {&busy}, port))
        return;
    busy.writeThrough();
    extractReportFile(options.inputFileName, {&busy}, port, [&](ReportCursor& report, UserPort& reading) {
        // The file counts as extracted only when the run ends Completed; a Failed or Cancelled end
        // both count as unsuccessful.
        return extractCmfLpar(report, options, reading, chooser, chooserResult, busy) ==
               ExtractionEnd::Completed;
    });
}

} // namespace quellsim
