#include "extract/cmf_goal_extract.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "common/text_file.h"
#include "common/user_port.h"
#include "extract/cmf_report_reader.h"
#include "extract/extract_messages.h"
#include "extract/goal_extracts.h"
#include "extract/report_reader.h"

namespace quellsim {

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
    if (padded[0] >= '0' && padded[0] <= '6' && padded.find_first_not_of(' ', 1) == std::string::npos)
        return static_cast<std::int16_t>(padded[0] - '0');
    return std::nullopt;
}

namespace {

enum class Flow {
    Next,    // the block is written or dropped; the pass goes on with the next line
    Restart, // the block met the line that starts the next one; the pass goes on with that line
    End,     // the report ended
    Stop,    // the extraction stops (a message said why)
};

class CmfGoalExtraction {
  public:
    CmfGoalExtraction(std::string_view report, const ExtractionOptions& options, UserPort& port,
                      GoalOutputs& out)
        : report_(report), cursor_(report_), options_(options), port_(port), out_(out) {}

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
            if (iv.date != periodsDate_ || iv.time != periodsTime_) {
                periods_.clear();
                periodsDate_ = iv.date;
                periodsTime_ = iv.time;
            }
        });
        out_.workloadScratch = goalWorkloadScratchHeader(GoalVariant::Cmf);
        out_.reportScratch = reportClassScratchHeader(GoalVariant::Cmf);
        if (!firstPass())
            return ExtractionEnd::Failed;
        if (!rowsWritten_) {
            ShowNoWorkloadRecords(port_);
            return ExtractionEnd::Failed;
        }
        const GoalColumnSet set = qxe_ ? GoalColumnSet::XetaPair : GoalColumnSet::NoPairs;
        out_.workload.append(
            goalWorkloadExtract(out_.workloadScratch, known_.serviceClasses, set, GoalVariant::Cmf));
        out_.reportClass.append(
            reportingClassExtract(out_.reportScratch, known_.reportClasses, set, GoalVariant::Cmf));
        return ExtractionEnd::Completed;
    }

  private:
    bool reportClassHeader(std::string_view line) const { return col_.at(line, 67, "-REPORT CLASS"); }
    bool serviceClassHeader(std::string_view line) const { return col_.at(line, 67, "SERVICE CLASS"); }
    bool startsBlock(std::string_view line) const {
        return reportClassHeader(line) || serviceClassHeader(line);
    }

    // False when the extraction stopped.
    bool firstPass() {
        std::optional<std::string> restart;
        for (;;) {
            std::string line;
            if (restart) {
                line = std::move(*restart);
                restart.reset();
            } else if (auto next = cmf_->read()) {
                line = std::move(*next);
            } else {
                return true;
            }
            Flow flow = Flow::Next;
            if (reportClassHeader(line))
                flow = reportClassBlock(line);
            else if (serviceClassHeader(line))
                flow = serviceClassBlock(line);
            switch (flow) {
            case Flow::Next:
                break;
            case Flow::Restart:
                restart = std::move(restart_);
                break;
            case Flow::End:
                return true;
            case Flow::Stop:
                return false;
            }
        }
    }

    // Reads the block's n next lines, leaving the last in `line`; no value then. A line that starts
    // another block ends this one (the line is kept for the pass), so a block never takes a
    // neighbour's values and the neighbour is still read.
    std::optional<Flow> readBlockLines(std::string& line, int n = 1) {
        for (int i = 0; i < n; ++i) {
            auto next = cmf_->read();
            if (!next)
                return Flow::End;
            if (startsBlock(*next)) {
                restart_ = std::move(*next);
                return Flow::Restart;
            }
            line = std::move(*next);
        }
        return std::nullopt;
    }

    std::optional<Flow> readUntil(std::string& line, std::string_view label, int column) {
        for (;;) {
            if (auto f = readBlockLines(line))
                return f;
            if (col_.at(line, column, label))
                return std::nullopt;
        }
    }

    // The CPU figures after the "SERVICE" line's group: one line marked "APPL %", or three APPL
    // lines (CPU, QXE-eligible work on general CPs, QXE) that bring the QXE pair into the extracts.
    template <class Row>
    std::optional<Flow> cpuFigures(std::string& line, Row& row, int column, int length, bool& threeLines) {
        if (auto f = readBlockLines(line, 4))
            return f;
        threeLines = !col_.at(line, 80, "APPL %");
        if (!threeLines) {
            row.cpuPercent = toSingle(col_.number(line, column, length));
            return std::nullopt;
        }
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

    double perGeneralCp(double figure) const { return figure / options_.generalCpuCount; }

    Flow reportClassBlock(const std::string& header) {
        if (!PassesTimeFilter(options_, cmf_->interval.time, state_) ||
            !PassesSysidFilter(options_, cmf_->interval.sysid))
            return Flow::Next;
        ReportClassRow row;
        row.name = std::string(col_.text(header, 82, 8));
        std::string line;
        if (auto f = readBlockLines(line, 2))
            return *f;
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
        row.totalPercent = toSingle(perGeneralCp(row.cpuPercent));
        out_.reportScratch += reportClassScratchRecord(row, GoalVariant::Cmf);
        known_.noteReportClass(row.name);
        return Flow::Next;
    }

    Flow serviceClassBlock(const std::string& header) {
        if (!PassesTimeFilter(options_, cmf_->interval.time, state_))
            return Flow::Next;
        GoalWorkloadRow row;
        row.workload = std::string(col_.text(header, 17, 8));
        row.serviceClass = std::string(col_.text(header, 82, 8));
        auto period = cmf_->read();
        if (!period)
            return Flow::End;
        std::optional<Flow> f;
        if (col_.at(*period, 1, "PERIOD"))
            f = firstLayout(*period, row);
        else if (col_.at(*period, 12, "PERIOD"))
            f = secondLayout(*period, row);
        else {
            // The report was found: what is missing is this class's period line.
            ShowCouldntFind(port_, "PERIOD Line");
            return Flow::Stop;
        }
        if (f)
            return *f;
        // Only a period read to its end counts as met: a block cut short must not stop a
        // complete repeat of it in the same interval from being written.
        notePeriod(row);
        if (!PassesSysidFilter(options_, row.sysid))
            return Flow::Next;
        if (row.responseTime > 1.0)
            row.responseTime /= 1000;
        row.priority = row.goal == 0 ? roundToInt16(importance_ * 100.0)
                                     : roundToInt16(importance_ * 100.0 + (100 - row.goal));
        row.date = cmf_->interval.date;
        row.time = cmf_->interval.time;
        row.totalPercent = toSingle(perGeneralCp(row.cpuPercent));
        out_.workloadScratch += goalWorkloadScratchRecord(row, GoalVariant::Cmf);
        rowsWritten_ = true;
        known_.noteServiceClass(row.serviceClass, row.period, row.priority);
        return Flow::Next;
    }

    bool systemClass(const GoalWorkloadRow& row, std::string_view prefix) const {
        return row.serviceClass.compare(0, prefix.size(), prefix) == 0;
    }

    std::optional<Flow> firstLayout(const std::string& periodLine, GoalWorkloadRow& row) {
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
        const int goalColumn = threeLines ? 27 : 29;
        const int piColumn = threeLines ? 33 : 36;
        if (auto f = readUntil(line, "GOAL", 1))
            return f;
        row.goal = col_.number(line, goalColumn, 5);
        if (auto f = readBlockLines(line))
            return f;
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
        id.remove_prefix(std::min(id.find_first_not_of(' '), id.size()));
        row.sysid = asciiUpper(id.substr(0, 4));
        row.velocity = toSingle(col_.number(line, goalColumn, 5));
        row.performanceIndex = toSingle(col_.number(line, piColumn, 5));
        return std::nullopt;
    }

    std::optional<Flow> secondLayout(const std::string& periodLine, GoalWorkloadRow& row) {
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
        if (auto importance = cmfImportanceNumber(col_.text(line, 53, 8)))
            importance_ = *importance;
        if (systemClass(row, "SYS"))
            importance_ = 0;
        if (auto f = readUntil(line, "EXECUTION", 1))
            return f;
        row.goal = col_.number(line, 17, 5);
        row.velocity = toSingle(col_.number(line, 31, 5));
        row.sysid = cmf_->interval.sysid;
        return std::nullopt;
    }

    // The periods met in the current interval, kept per system so that two systems measured at
    // the same time never drop each other's periods.
    using PeriodKey = std::tuple<std::string, std::string, std::int16_t>;
    bool knownPeriod(const GoalWorkloadRow& row) const {
        return std::find(periods_.begin(), periods_.end(),
                         PeriodKey{cmf_->interval.sysid, row.serviceClass, row.period}) != periods_.end();
    }
    void notePeriod(const GoalWorkloadRow& row) {
        if (!knownPeriod(row))
            periods_.emplace_back(cmf_->interval.sysid, row.serviceClass, row.period);
    }

    ReportText report_;
    ReportCursor cursor_;
    std::optional<CmfReader> cmf_; // from the banner on, which fixes its shift
    Columns col_;
    const ExtractionOptions& options_;
    UserPort& port_;
    GoalOutputs& out_;
    ExtractionState state_;
    GoalKnownLists known_;
    std::vector<PeriodKey> periods_;
    std::string periodsDate_, periodsTime_;
    std::string restart_;
    std::int16_t importance_ = 0;
    bool qxe_ = false;
    bool rowsWritten_ = false;
};

} // namespace

ExtractionEnd extractCmfGoalModeText(std::string_view report, const ExtractionOptions& options,
                                     UserPort& port, GoalOutputs& outputs) {
    if (options.generalCpuCount == 0)
        return ExtractionEnd::Failed; // Run refuses a count of 0 before calling; nothing is divided by it
    return CmfGoalExtraction(report, options, port, outputs).run();
}

void ExtractCmfGoalModeWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runGoalExtraction(options, port, extractCmfGoalModeText);
}

} // namespace quellsim
