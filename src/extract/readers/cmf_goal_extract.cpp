/*
 * Reads a CMF workload manager report into goal-mode service-class rows and report-class rows. run
 * finds the banner, which fixes the column shift, rewinds, builds the CmfReader from there and
 * registers a callback on each interval header. It then hands control to passAndWrite, which calls
 * back nextLine, the two header tests and the two block methods. A service class block is read in
 * one of two period layouts. The importance carries from one period to the next in importance_.
 * qxe_ is set once any block shows three APPL lines, and from then on it switches the column set.
 */
#include "extract/readers/cmf_goal_extract.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/passes/goal_block_pass.h"
#include "extract/readers/cmf_report_reader.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/goal_extracts.h"
#include "files/text_file.h"

namespace quellsim {

// The field is cut or padded to exactly 8 characters, so a short text compares as if blank-filled:
// "HIGH" becomes "HIGH    " and gives 2.
std::optional<std::int16_t> cmfImportanceNumber(std::string_view field) {
    std::string padded(field.substr(0, 8));
    padded.resize(8, ' ');
    struct Name {
        std::string_view text;
        std::int16_t importance;
    };
    static constexpr Name kNames[] = {{"SYSTEM  ", 0}, {"HIGHEST ", 1}, {"HIGH    ", 2}, {"MEDIUM  ", 3},
                                      {"LOW     ", 4}, {"LOWEST  ", 5}, {"NONE    ", 6}, {"        ", 6}};
    for (const Name& n : kNames)
        if (padded == n.text)
            return n.importance;
    // A single digit 0 to 6 followed only by blanks is taken as the number itself, so "3" gives 3,
    // while "7" or "3X" give no value.
    if (padded[0] >= '0' && padded[0] <= '6' && padded.find_first_not_of(' ', 1) == std::string::npos)
        return static_cast<std::int16_t>(padded[0] - '0');
    return std::nullopt;
}

namespace {

// Supplies the CMF-specific line source, header tests and block readers to GoalBlockPass. Any Flow
// a read returns while inside a block is handed up unchanged, which ends that block early.
class CmfGoalExtraction final : public GoalBlockPass {
  public:
    CmfGoalExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                      GoalOutputs& out)
        : GoalBlockPass(GoalVariant::Cmf, options, port, out), cursor_(report) {}

    ExtractionEnd run() {
        const auto shift = findCmfBanner(cursor_, kCmfWorkloadManagerBanner);
        if (!shift) {
            ShowCouldntFind(port_, "GOAL MODE REPORT");
            return ExtractionEnd::Failed;
        }
        col_.shift = *shift;
        cursor_.rewind();
        cmf_.emplace(cursor_, *shift);
        // A new interval starts a new list of the periods met in it.
        cmf_->onActl([this](const CmfInterval& iv) {
            // Only the date and time decide that a new interval has begun; the system id is part
            // of each period key instead, so two systems sharing an interval share one list.
            if (iv.date != periodsDate_ || iv.time != periodsTime_) {
                periods_.clear();
                periodsDate_ = iv.date;
                periodsTime_ = iv.time;
            }
        });
        return passAndWrite();
    }

  private:
    std::optional<std::string> nextLine() override { return cmf_->read(); }
    bool reportClassHeader(std::string_view line) const override {
        return col_.at(line, 67, "-REPORT CLASS");
    }
    bool serviceClassHeader(std::string_view line) const override {
        return col_.at(line, 67, "SERVICE CLASS");
    }
    // Gives XetaPair once any block so far has taken the three-line CPU case in cpuFigures; qxe_
    // never goes back to false during a run.
    GoalColumnSet columnSet() const override {
        return qxe_ ? GoalColumnSet::XetaPair : GoalColumnSet::NoPairs;
    }

    // The CPU figures after the "SERVICE" line's group: one line marked "APPL %", or three APPL
    // lines (CPU, QXE-eligible work on general CPs, QXE) that bring the QXE pair into the extracts.
    template <class Row>
    std::optional<Flow> cpuFigures(std::string& line, Row& row, int column, int length, bool& threeLines) {
        // The first APPL line stands four lines after the current one; if "APPL %" is missing at
        // column 80, the block uses the three-line form.
        if (auto f = readBlockLines(line, 4))
            return f;
        threeLines = !col_.at(line, 80, "APPL %");
        if (!threeLines) {
            row.cpuPercent = toSingle(col_.number(line, column, length));
            return std::nullopt;
        }
        // In the three-line form the CPU, QXE-on-general and QXE figures stand in the same column
        // on three consecutive lines.
        if (auto f = readBlockLines(line))
            return f;
        row.cpuPercent = toSingle(col_.number(line, column, length));
        if (auto f = readBlockLines(line))
            return f;
        row.xetaOnGeneral = col_.number(line, column, length);
        if (auto f = readBlockLines(line))
            return f;
        row.xetaPercent = col_.number(line, column, length);
        qxe_ = true;
        return std::nullopt;
    }

    Flow reportClassBlock(const std::string& header) override {
        // Both filters are tested before any line is read, against the interval's own system id,
        // so a filtered block is left for the base pass to skip.
        if (!PassesTimeFilter(options_, cmf_->interval.time, state_) ||
            !PassesSysidFilter(options_, cmf_->interval.sysid))
            return Flow::Next;
        ReportClassRow row;
        row.name = std::string(col_.text(header, 82, 8));
        std::string line;
        if (auto f = readBlockLines(line, 2))
            return *f;
        // A block whose line two below the header lacks "SERVICE" at column 62 is not a figure
        // block and is passed over without writing.
        if (!col_.at(line, 62, "SERVICE"))
            return Flow::Next;
        if (auto f = readBlockLines(line, 2))
            return *f;
        row.mpl = toSingle(col_.number(line, 9, 6));
        if (auto f = readBlockLines(line, 2))
            return *f;
        row.transactionRate = toSingle(col_.number(line, 9, 6));
        bool threeLines = false;
        if (auto f = cpuFigures(line, row, 92, 5, threeLines))
            return *f;
        row.sysid = cmf_->interval.sysid;
        row.date = cmf_->interval.date;
        row.time = cmf_->interval.time;
        writeReportClass(row);
        return Flow::Next;
    }

    Flow serviceClassBlock(const std::string& header) override {
        // Only the time filter applies here; the system filter waits until the layout has set
        // row.sysid, because the first layout takes it from its own system line.
        if (!PassesTimeFilter(options_, cmf_->interval.time, state_))
            return Flow::Next;
        GoalWorkloadRow row;
        row.workload = std::string(col_.text(header, 17, 8));
        row.serviceClass = std::string(col_.text(header, 82, 8));
        auto period = cmf_->read();
        if (!period)
            return Flow::End;
        std::optional<Flow> f;
        // "PERIOD" at column 1 selects the first layout and at column 12 the second; either way
        // the period line is the one right after the header.
        if (col_.at(*period, 1, "PERIOD"))
            f = firstLayout(*period, row);
        else if (col_.at(*period, 12, "PERIOD"))
            f = secondLayout(*period, row);
        else {
            // A service class without a period line of either layout is no goal-mode report as this
            // extraction reads one, however well it began: it is refused as a report not found.
            ShowCouldntFind(port_, "GOAL MODE REPORT");
            return Flow::Stop;
        }
        if (f)
            return *f;
        // Only a period read to its end counts as met: a block cut short must not stop a
        // complete repeat of it in the same interval from being written.
        notePeriod(row);
        if (!PassesSysidFilter(options_, row.sysid))
            return Flow::Next;
        // A response figure above 1 is divided by 1000, so 250 becomes 0.25; a figure of 1 or less
        // is kept as read.
        if (row.responseTime > 1.0)
            row.responseTime /= 1000;
        // Worked example: importance 3 with goal 90 gives 300 + (100 - 90) = 310; goal 0 gives
        // 300. importance_ may still hold an earlier period's value when this period set none.
        row.priority = row.goal == 0 ? roundToInt16(importance_ * 100.0)
                                     : roundToInt16(importance_ * 100.0 + (100 - row.goal));
        row.date = cmf_->interval.date;
        row.time = cmf_->interval.time;
        writeServiceClass(row);
        return Flow::Next;
    }

    bool systemClass(const GoalWorkloadRow& row, std::string_view prefix) const {
        return row.serviceClass.compare(0, prefix.size(), prefix) == 0;
    }

    std::optional<Flow> firstLayout(const std::string& periodLine, GoalWorkloadRow& row) {
        // The period digit is at column 9. The one-character mark at column 25 sets the
        // importance: "D" gives 6. "-" gives 0 for SYSTEM and SYSSTC classes and 6 for others.
        // Anything else is read as a number.
        row.period = roundToInt16(col_.number(periodLine, 9, 1));
        const std::string_view mark = col_.text(periodLine, 25, 1);
        if (mark == "D")
            importance_ = 6;
        else if (mark == "-")
            importance_ = systemClass(row, "SYSTEM") || systemClass(row, "SYSSTC") ? 0 : 6;
        else
            importance_ = roundToInt16(LeadingNumber(mark));
        std::string line;
        if (auto f = readBlockLines(line))
            return f;
        if (!col_.at(line, 62, "SERVICE"))
            return Flow::Next;
        if (auto f = readBlockLines(line))
            return f;
        // A thousands separator must not cut the number short.
        std::string ssch(col_.text(line, 49, 8));
        // Example: "1,234.5" becomes "1234.5" before LeadingNumber reads it.
        ssch.erase(std::remove(ssch.begin(), ssch.end(), ','), ssch.end());
        row.ioStartRate = toSingle(LeadingNumber(ssch));
        if (auto f = readBlockLines(line))
            return f;
        row.mpl = toSingle(col_.number(line, 9, 6));
        row.responseTime = col_.number(line, 52, 5);
        if (auto f = readBlockLines(line, 2))
            return f;
        row.transactionRate = toSingle(col_.number(line, 9, 6));
        bool threeLines = false;
        if (auto f = cpuFigures(line, row, 91, 6, threeLines))
            return f;
        // With three APPL lines the goal and PI figures move left: goal from column 29 to 27, PI
        // from 36 to 33.
        const int goalColumn = threeLines ? 27 : 29;
        const int piColumn = threeLines ? 33 : 36;
        if (auto f = readUntil(line, "GOAL", 1))
            return f;
        row.goal = col_.number(line, goalColumn, 5);
        if (auto f = readBlockLines(line))
            return f;
        // The line after GOAL is skipped when columns 29 to 32 are blank or the line ends before
        // column 32. A following "*ALL" line is skipped too, so line lands on the system line.
        if (col_.text(line, 29, 4) == "    " || col_.text(line, 32, 1).empty())
            if (auto f = readBlockLines(line))
                return f;
        if (col_.at(line, 1, "*ALL"))
            if (auto f = readBlockLines(line))
                return f;
        // The system line: its id, leading blanks dropped, at most 4 characters, in upper case as
        // the filter value and every other system id is. It belongs to this row only: the
        // interval's id (from its header) stays for the report classes and periods that follow.
        std::string_view id = col_.text(line, 2, 5);
        // When the field is all blanks, find_first_not_of gives npos and the min removes the whole
        // field, leaving an empty id. Example: "  sy1" gives "SY1".
        id.remove_prefix(std::min(id.find_first_not_of(' '), id.size()));
        row.sysid = asciiUpper(id.substr(0, 4));
        row.velocity = toSingle(col_.number(line, goalColumn, 5));
        row.performanceIndex = toSingle(col_.number(line, piColumn, 5));
        return std::nullopt;
    }

    std::optional<Flow> secondLayout(const std::string& periodLine, GoalWorkloadRow& row) {
        // Here the period digit is at column 22, and the duplicate test uses the interval's system
        // id, since this layout has no system line of its own.
        row.period = roundToInt16(col_.number(periodLine, 22, 1));
        // A period printed twice in one interval of one system is written once.
        if (knownPeriod(row))
            return Flow::Next;
        std::string line;
        if (auto f = readBlockLines(line))
            return f;
        if (!col_.at(line, 54, "SERVICE"))
            return Flow::Next;
        if (auto f = readBlockLines(line, 2))
            return f;
        row.mpl = toSingle(col_.number(line, 11, 6));
        if (auto f = readBlockLines(line, 2))
            return f;
        row.transactionRate = toSingle(col_.number(line, 11, 6));
        if (auto f = readBlockLines(line, 2))
            return f;
        row.responseTime = col_.number(line, 45, 6);
        if (auto f = readBlockLines(line, 2))
            return f;
        row.cpuPercent = toSingle(col_.number(line, 89, 6));
        if (auto f = readUntil(line, "GOAL", 19))
            return f;
        row.performanceIndex = toSingle(col_.number(line, 10, 6));
        // An importance text that cmfImportanceNumber does not know leaves importance_ as the
        // earlier period set it.
        if (auto importance = cmfImportanceNumber(col_.text(line, 53, 8)))
            importance_ = *importance;
        // Any class name beginning "SYS" is forced to importance 0, which is wider than the first
        // layout's SYSTEM/SYSSTC test.
        if (systemClass(row, "SYS"))
            importance_ = 0;
        if (auto f = readUntil(line, "EXECUTION", 1))
            return f;
        // Goal at column 17 and velocity at column 31, both from the EXECUTION line.
        row.goal = col_.number(line, 17, 5);
        row.velocity = toSingle(col_.number(line, 31, 5));
        row.sysid = cmf_->interval.sysid;
        return std::nullopt;
    }

    // The periods met in the current interval, kept per system so that two systems measured at
    // the same time never drop each other's periods.
    using PeriodKey = std::tuple<std::string, std::string, std::int16_t>;
    // A linear search over the current interval's list. Date and time are not in the key because
    // the onActl callback empties the list whenever they change.
    bool knownPeriod(const GoalWorkloadRow& row) const {
        return std::find(periods_.begin(), periods_.end(),
                         PeriodKey{cmf_->interval.sysid, row.serviceClass, row.period}) != periods_.end();
    }
    void notePeriod(const GoalWorkloadRow& row) {
        if (!knownPeriod(row))
            periods_.emplace_back(cmf_->interval.sysid, row.serviceClass, row.period);
    }

    ReportCursor& cursor_;
    std::optional<CmfReader> cmf_; // from the banner on, which fixes its shift
    std::vector<PeriodKey> periods_;
    // The date and time of the interval that periods_ belongs to, compared against each new
    // header.
    std::string periodsDate_, periodsTime_;
    // Becomes true the first time a block shows three APPL lines, and decides columnSet for the
    // rest of the run.
    bool qxe_ = false;
};

} // namespace

// The class is built and run through extractGoalBlocks over the given cursor and outputs.
ExtractionEnd extractCmfGoalMode(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                                 GoalOutputs& outputs) {
    return extractGoalBlocks<CmfGoalExtraction>(report, options, port, outputs);
}

// The same extraction over report bytes in memory, by way of extractGoalText.
ExtractionEnd extractCmfGoalModeText(std::string_view report, const ExtractionOptions& options,
                                     UserPort& port, GoalOutputs& outputs) {
    return extractGoalText(extractCmfGoalMode, report, options, port, outputs);
}

// The file-based entry point; runGoalExtraction supplies the input, outputs and closing message
// around extractCmfGoalMode.
void ExtractCmfGoalModeWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runGoalExtraction(options, port, extractCmfGoalMode);
}

} // namespace quellsim
