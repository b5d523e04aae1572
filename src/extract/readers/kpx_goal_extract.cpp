/*
 * Turns a KPX goal-mode workload report into service-class workload rows and report-class rows.
 * firstLook reads raw lines once to fix the column shift, the interval header and which of three
 * layouts the report uses. The cursor is then rewound and handed to the GoalBlockPass base's
 * passAndWrite, for which this class supplies the line source, the two block-header tests and the
 * two block readers. The readers answer with Flow values: go on, stop, end, or restart from the
 * line left in restart_. importanceNumber and goalPriority turn a service class's importance and
 * goal into its row priority.
 */
#include "extract/readers/kpx_goal_extract.h"

#include <utility>

#include "common/numbers.h"
#include "common/user_port.h"
#include "extract/extract_messages.h"
#include "extract/passes/goal_block_pass.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/goal_extracts.h"
#include "files/text_file.h"

namespace quellsim {

// A one-character field: "D" gives 6, a digit gives its own value, and any other character gives
// 0, so "3" gives 3 and "X" gives 0.
std::optional<std::int16_t> importanceNumber(std::string_view field) {
    if (field.size() == 1) {
        if (field == "D")
            return 6;
        const char c = field[0];
        return static_cast<std::int16_t>(c >= '0' && c <= '9' ? c - '0' : 0);
    }
    struct Name {
        std::string_view text;
        std::int16_t importance;
    };
    // In the full-field test the rest of the field must be blank, so "HIGHEST " does not match
    // "HIGH": its fifth character is not a blank.
    static constexpr Name kNames[] = {{"SYSTEM", 0}, {"HIGHEST", 1}, {"HIGH", 2}, {"MEDIUM", 3},
                                      {"LOW", 4},    {"LOWEST", 5},  {"NONE", 6}, {"DISC", 6}};
    if (field.size() == 8) {
        // The full field, trailing blanks and all: a name, or a digit followed by seven blanks.
        for (const Name& n : kNames)
            if (field.substr(0, n.text.size()) == n.text &&
                field.find_first_not_of(' ', n.text.size()) == std::string_view::npos)
                return n.importance;
        // In a full-width field only digits 0 to 6 followed by seven blanks count as numbers. "7"
        // followed by blanks gives no value.
        if (field[0] >= '0' && field[0] <= '6' && field.find_first_not_of(' ', 1) == std::string_view::npos)
            return static_cast<std::int16_t>(field[0] - '0');
        return std::nullopt;
    }
    // The line ended inside the field (blanks before its end are no part of the name).
    for (const Name& n : kNames)
        if (trimTrailingBlanks(field) == n.text)
            return n.importance;
    // A field cut short is matched only by name, so "5  " gives no value.
    return std::nullopt;
}

// Importance sets the hundreds and the goal the rest. Importance 2 with goal 80 gives 200 + 20 =
// 220.
std::int16_t goalPriority(std::int16_t importance, double goal) {
    // With no goal, importance 3 gives 300, while importance 5 gives 599 and 6 gives 699, so these
    // sort after every goal-bearing class of the same importance.
    if (goal == 0)
        return roundToInt16(importance <= 4 ? importance * 100.0 : importance * 100.0 + 99);
    return roundToInt16(importance * 100.0 + (100 - goal));
}

namespace {

// The three layouts follow from the line that announces them: "TRANS" with "DASD" at column 46,
// "TRANS" without it, or "-TRAN".
enum class GoalReportLayout { TransDasd, Trans, DashTran };

struct LayoutColumns {
    int transactionValue, applValue, applLabel;
};

// The columns of the MPL and END/S values and of the APPL value and label, used by the Trans and
// DashTran readers.
LayoutColumns columnsOf(GoalReportLayout layout) {
    switch (layout) {
    case GoalReportLayout::TransDasd:
        return {10, 94, 83};
    case GoalReportLayout::Trans:
        return {10, 91, 80};
    case GoalReportLayout::DashTran:
        break;
    }
    // DashTran leaves the switch by break and gets its columns here.
    return {12, 84, 74};
}

class KpxGoalExtraction final : public GoalBlockPass {
  public:
    KpxGoalExtraction(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                      GoalOutputs& out)
        : GoalBlockPass(GoalVariant::Kpx, options, port, out), cursor_(report), kpx_(cursor_, KpxHeader{}) {}

    // firstLook must run first, because it sets the layout, the header form and the shift. The
    // rewind makes the block pass read the report again from the top through the KpxReader, so the
    // interval is filled as blocks are met.
    ExtractionEnd run() {
        if (!firstLook())
            return ExtractionEnd::Failed;
        cursor_.rewind();
        return passAndWrite();
    }

  private:
    // Every line the block pass reads goes through the KpxReader, which keeps the interval's date
    // and time current.
    std::optional<std::string> nextLine() override { return kpx_.read(); }

    // TransDasd always uses both pairs. The other layouts switch to XetaPair once any "APPL%
    // QXECP" line has been read, and stay there for the rest of the report.
    GoalColumnSet columnSet() const override {
        return layout_ == GoalReportLayout::TransDasd ? GoalColumnSet::BothPairs
               : xetaPair_                            ? GoalColumnSet::XetaPair
                                                      : GoalColumnSet::NoPairs;
    }

    // Heading, interval header and layout, read from the top without the header test.
    bool firstLook() {
        std::optional<std::string> line;
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "W O R K L O A D REPORT");
                return false;
            }
            if (auto s = keyShift(*line, 50, "W O R K L O A D")) {
                col_.shift = *s;
                break;
            }
        }
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "START or DATE");
                return false;
            }
            // The system id of each row is set from the goal section's system lines in systemLine
            // and transReportClass, not from this header.
            if (auto header = findKpxHeader(*line, 60)) {
                header->setsSysid = false;
                kpx_.setHeader(*header);
                col_.shift = header->shift;
                break;
            }
        }
        for (;;) {
            line = cursor_.next();
            if (!line) {
                ShowCouldntFind(port_, "TRANS Literal");
                return false;
            }
            // "TRANS" counts only on a line longer than 50 characters. "DASD" at column 46 then
            // chooses TransDasd.
            if (line->size() > 50 && col_.at(*line, 3, "TRANS")) {
                layout_ = col_.at(*line, 46, "DASD") ? GoalReportLayout::TransDasd : GoalReportLayout::Trans;
                break;
            }
            if (col_.at(*line, 3, "-TRAN")) {
                layout_ = GoalReportLayout::DashTran;
                break;
            }
        }
        lc_ = columnsOf(layout_);
        // Only TransDasd starts with the XETA pair set. The other layouts set it while reading,
        // when the report prints the pair.
        xetaPair_ = layout_ == GoalReportLayout::TransDasd;
        return true;
    }

    bool serviceClassHeader(std::string_view line) const override {
        // A service-class header needs both "SERVICE CLASS" at 52 and "PERIOD" at 103. Either one
        // alone does not start a block.
        return col_.at(line, 52, "SERVICE CLASS") && col_.at(line, 103, "PERIOD");
    }
    bool reportClassHeader(std::string_view line) const override {
        return col_.at(line, 52, "REPORT CLASS=");
    }

    // The time filter and the SYSID filter are applied at different lines of a block.
    bool timePasses() { return PassesTimeFilter(options_, kpx_.interval.time, state_); }
    bool sysidPasses() const { return PassesSysidFilter(options_, kpx_.interval.sysid); }

    // A block whose figures are all zero says so at this column and is dropped.
    static constexpr std::string_view kAllDataZero = "ALL DATA ZERO";
    static constexpr int kAllDataZeroColumn = 21;
    bool allDataZero(std::string_view line) const { return col_.at(line, kAllDataZeroColumn, kAllDataZero); }

    // Reads lines until `label` stands at `column`; "ALL DATA ZERO" on the way drops the block.
    std::optional<Flow> readUntilOrZero(std::string& line, std::string_view label, int column) {
        return readUntil(line, label, column, kAllDataZero, kAllDataZeroColumn);
    }

    // An XETA or YOTA figure on its own CPs: refused while the analyst counted none of them,
    // else divided by the count.
    std::optional<double> specialtyFigure(double figure, std::int16_t count, const char* message) {
        // With count 0 a positive figure stops the extraction with a message, while 0 passes as 0.
        // With count 2 a figure of 12 becomes 6.
        if (count == 0 && figure > 0) {
            port_.message("Error!", message);
            return std::nullopt;
        }
        return figure > 0 ? figure / count : figure;
    }

    // The time filter is applied at the header, but the SYSID filter only after the goal section,
    // because the system id is read there.
    Flow serviceClassBlock(const std::string& header) override {
        if (!timePasses())
            return Flow::Next;
        GoalWorkloadRow row;
        row.workload = std::string(col_.text(header, 41, 8));
        row.serviceClass = std::string(col_.text(header, 66, 8));
        row.period = roundToInt16(col_.number(header, 110, 1));
        // An importance field that is not recognised leaves importance_ at the value of an earlier
        // block.
        if (auto importance = importanceNumber(col_.text(header, 123, 8)))
            importance_ = *importance;
        std::string line;
        // Both readers leave `line` on the block's GOAL line, or end the block themselves through
        // the Flow they return.
        if (layout_ == GoalReportLayout::TransDasd) {
            if (auto f = transDasdFigures(line, row))
                return *f;
        } else if (auto f = transFigures(line, row)) {
            return *f;
        }
        // On the GOAL line.
        if (col_.at(line, 32, "%"))
            row.goal = col_.number(line, 27, 5);
        else if (col_.at(line, 35, "%"))
            row.goal = col_.number(line, 30, 5);
        if (auto f = systemLine(line, row))
            return *f;
        if (!sysidPasses())
            return Flow::Next;
        row.priority = goalPriority(importance_, row.goal);
        row.sysid = kpx_.interval.sysid;
        row.date = kpx_.interval.date;
        row.time = kpx_.interval.time;
        writeServiceClass(row);
        return Flow::Next;
    }

    // The figures of a TransDasd block, leaving `line` on its GOAL line.
    std::optional<Flow> transDasdFigures(std::string& line, GoalWorkloadRow& row) {
        if (auto f = readUntilOrZero(line, "AVG", 3))
            return f;
        // An AVG line blank at column 56 drops the block without writing a row.
        if (col_.text(line, 56, 1).empty())
            return Flow::Next;
        row.ioStartRate = toSingle(col_.number(line, 50, 6));
        row.cpuPercent = toSingle(col_.number(line, 94, 7));
        if (auto f = readBlockLines(line))
            return f;
        row.mpl = toSingle(col_.number(line, 10, 6));
        // In this layout the response time is always divided by 1000, with no 0.1 threshold.
        row.responseTime = col_.number(line, 51, 5) / 1000;
        // The figures below come from the lines that follow the AVG line one by one, in fixed
        // order, each at fixed columns.
        row.xetaOnGeneral = perGeneralCp(col_.number(line, 94, 7));
        if (auto f = readBlockLines(line))
            return f;
        row.yotaOnGeneral = perGeneralCp(col_.number(line, 94, 7));
        if (auto f = readBlockLines(line))
            return f;
        row.transactionRate = toSingle(col_.number(line, 10, 6));
        if (auto f = readBlockLines(line))
            return f;
        auto xeta = specialtyFigure(col_.number(line, 94, 7), options_.xetaCpuCount,
                                    "You specified 0 xETA CPUs but xETA CPs are present.");
        if (!xeta)
            return Flow::Stop;
        row.xetaPercent = *xeta;
        if (auto f = readBlockLines(line))
            return f;
        auto yota = specialtyFigure(col_.number(line, 94, 7), options_.yotaCpuCount,
                                    "You specified 0 yOTA CPUs but yOTA CPs are present.");
        if (!yota)
            return Flow::Stop;
        row.yotaPercent = *yota;
        return readUntil(line, "GOAL", 3);
    }

    // The figures of a Trans or DashTran block, leaving `line` on its GOAL line.
    std::optional<Flow> transFigures(std::string& line, GoalWorkloadRow& row) {
        if (auto f = readUntilOrZero(line, "AVG", 3))
            return f;
        // The I/O start rate is taken only when "SSCHRT" stands at column 48 of the AVG line.
        if (col_.at(line, 48, "SSCHRT"))
            row.ioStartRate = toSingle(col_.number(line, 54, 6));
        if (auto f = readUntil(line, "MPL", 3))
            return f;
        row.mpl = toSingle(col_.number(line, lc_.transactionValue, 6));
        // Trans takes the response time from the MPL line, while DashTran takes it later from the
        // EXECUTD line at column 48.
        if (layout_ == GoalReportLayout::Trans)
            row.responseTime = col_.number(line, 55, 5);
        if (auto f = readUntil(line, "END/S", 3))
            return f;
        row.transactionRate = toSingle(col_.number(line, lc_.transactionValue, 6));
        if (layout_ == GoalReportLayout::DashTran) {
            if (auto f = readUntil(line, "EXECUTD", 3))
                return f;
            row.responseTime = col_.number(line, 48, 4);
        }
        for (;;) {
            if (auto f = readBlockLines(line))
                return f;
            // "WORKLOAD=" before the APPL line ends the block with no row written.
            if (col_.at(line, 32, "WORKLOAD="))
                return Flow::Next;
            if (col_.at(line, lc_.applLabel, "APPL"))
                break;
        }
        row.cpuPercent = toSingle(col_.number(line, lc_.applValue, 6));
        // Values above 0.1 are divided by 1000, so 250 becomes 0.25.
        if (row.responseTime > 0.1)
            row.responseTime /= 1000;
        // The XETA figures follow the APPL line, each only where the report prints it.
        for (int step = 0; step < 2; ++step) {
            for (;;) {
                if (auto f = readBlockLines(line))
                    return f;
                if (col_.at(line, 3, "GOAL"))
                    return std::nullopt;
                // A new service-class period started before GOAL. The line is left in restart_ for
                // the pass, and the current row is dropped.
                if (col_.at(line, 103, "PERIOD=")) {
                    restart_ = line;
                    return Flow::Restart;
                }
                // Step 0 seeks only the "QXECP" line, step 1 only the "QXE" line. GOAL at either
                // step ends the search, leaving `line` on the GOAL line.
                if (step == 0 && col_.at(line, lc_.applLabel, "APPL% QXECP")) {
                    xetaPair_ = true;
                    row.xetaOnGeneral = perGeneralCp(col_.number(line, lc_.applValue, 6));
                    break;
                }
                if (step == 1 && col_.at(line, lc_.applLabel, "APPL% QXE  ")) {
                    auto xeta = specialtyFigure(col_.number(line, lc_.applValue, 6), options_.xetaCpuCount,
                                                "You specified 0 Special CPUs but xETA CPs are present.");
                    if (!xeta)
                        return Flow::Stop;
                    row.xetaPercent = *xeta;
                    break;
                }
            }
        }
        return readUntil(line, "GOAL", 3);
    }

    // Velocity, performance index and the system id from the goal section after the GOAL line.
    std::optional<Flow> systemLine(std::string& line, GoalWorkloadRow& row) {
        for (;;) {
            if (auto f = readBlockLines(line))
                return f;
            if (col_.at(line, 3, "ACTUALS")) {
                // Columns 31 to 34 blank, or nothing at 34, means the figures are on the next
                // line. That line also names the system, and the velocity and index are read from
                // it.
                if (col_.text(line, 31, 4) == "    " || col_.text(line, 34, 1).empty()) {
                    if (auto f = readBlockLines(line))
                        return f;
                    kpx_.interval.sysid = asciiUpper(col_.text(line, 3, 4));
                }
                // An ACTUALS line that carries the figures itself names no system: the row keeps
                // the system met last.
                row.velocity = toSingle(col_.number(line, 30, 5));
                row.performanceIndex = toSingle(col_.number(line, 36, 5));
                return std::nullopt;
            }
            // After "*ALL" one line is skipped, after "SYSTEM" two. The line reached gives the
            // system id and the figures at columns 25 and 30.
            const bool all = col_.at(line, 3, "*ALL");
            if (all || col_.at(line, 3, "SYSTEM")) {
                for (int i = 0; i < (all ? 1 : 2); ++i)
                    if (auto f = readBlockLines(line))
                        return f;
                kpx_.interval.sysid = asciiUpper(col_.text(line, 3, 4));
                row.velocity = toSingle(col_.number(line, 25, 5));
                row.performanceIndex = toSingle(col_.number(line, 30, 5));
                return std::nullopt;
            }
        }
    }

    // The report-class name is the 8 characters at column 65, followed by a blank and the period
    // digit when "PERIOD" stands at 103.
    Flow reportClassBlock(const std::string& header) override {
        if (!timePasses())
            return Flow::Next;
        ReportClassRow row;
        row.name = std::string(col_.text(header, 65, 8));
        if (col_.at(header, 103, "PERIOD"))
            row.name += " " + std::string(col_.text(header, 110, 1));
        row.sysid = kpx_.interval.sysid;
        row.date = kpx_.interval.date;
        row.time = kpx_.interval.time;
        std::string line;
        if (auto f = readBlockLines(line))
            return *f;
        // The first line after the header is tested for "ALL DATA ZERO" before any figure is read.
        if (allDataZero(line))
            return Flow::Next;
        if (layout_ == GoalReportLayout::TransDasd)
            return transDasdReportClass(line, row);
        return transReportClass(line, row);
    }

    Flow transDasdReportClass(std::string& line, ReportClassRow& row) {
        if (auto f = readUntilOrZero(line, "AVG", 3))
            return *f;
        // The report-class figures are 6 characters wide, one less than the service-class figures
        // at the same column.
        row.cpuPercent = toSingle(col_.number(line, 94, 6));
        if (auto f = readBlockLines(line))
            return *f;
        row.mpl = toSingle(col_.number(line, 10, 6));
        row.xetaOnGeneral = perGeneralCp(col_.number(line, 94, 6));
        if (auto f = readBlockLines(line))
            return *f;
        row.yotaOnGeneral = perGeneralCp(col_.number(line, 94, 6));
        if (auto f = readBlockLines(line))
            return *f;
        row.transactionRate = toSingle(col_.number(line, 10, 6));
        if (auto f = readBlockLines(line))
            return *f;
        auto xeta = specialtyFigure(col_.number(line, 94, 6), options_.xetaCpuCount,
                                    "You specified 0 xETA CPUs but xETA CPs are present.");
        if (!xeta)
            return Flow::Stop;
        row.xetaPercent = *xeta;
        if (auto f = readBlockLines(line))
            return *f;
        auto yota = specialtyFigure(col_.number(line, 94, 6), options_.yotaCpuCount,
                                    "You specified 0 yOTA CPUs but yOTA CPs are present.");
        if (!yota)
            return Flow::Stop;
        row.yotaPercent = *yota;
        writeReportClass(row);
        return Flow::Next;
    }

    Flow transReportClass(std::string& line, ReportClassRow& row) {
        // The line read after the header is the first one searched for MPL.
        for (;;) {
            if (allDataZero(line))
                return Flow::Next;
            if (col_.at(line, 3, "MPL"))
                break;
            if (auto f = readBlockLines(line))
                return *f;
        }
        row.mpl = toSingle(col_.number(line, lc_.transactionValue, 6));
        if (auto f = readUntil(line, "END/S", 3))
            return *f;
        row.transactionRate = toSingle(col_.number(line, lc_.transactionValue, 6));
        if (layout_ == GoalReportLayout::DashTran)
            if (auto f = readUntil(line, "EXECUTD", 3))
                return *f;
        if (auto f = readUntil(line, "APPL", lc_.applLabel))
            return *f;
        row.cpuPercent = toSingle(col_.number(line, lc_.applValue, 6));
        // The row waits for its XETA figures and for the system line that settles it.
        for (;;) {
            // Lines are read directly here because the row is still pending. It is settled at the
            // end of the report, at the next block's header, or at the ACTUALS line.
            auto next = kpx_.read();
            if (!next) {
                settle(row);
                return Flow::End;
            }
            line = std::move(*next);
            // The row is settled before the new block's header is left in restart_, so it is
            // written under the system known up to now.
            if (startsBlock(line)) {
                settle(row);
                restart_ = std::move(line);
                return Flow::Restart;
            }
            if (col_.at(line, lc_.applLabel, "APPL% QXECP")) {
                xetaPair_ = true;
                row.xetaOnGeneral = perGeneralCp(col_.number(line, lc_.applValue, 6));
            } else if (col_.at(line, lc_.applLabel, "APPL% QXE  ")) {
                auto xeta = specialtyFigure(col_.number(line, lc_.applValue, 6), options_.xetaCpuCount,
                                            "You specified 0 Special CPUs but xETA CPs are present.");
                if (!xeta)
                    return Flow::Stop;
                row.xetaPercent = *xeta;
            } else if (col_.at(line, 3, "ACTUALS")) {
                // Same test as in systemLine: when the ACTUALS line has no figures, the line after
                // it gives the system.
                if (col_.text(line, 31, 4) == "    " || col_.text(line, 34, 1).empty()) {
                    auto system = kpx_.read();
                    if (!system) {
                        settle(row);
                        return Flow::End;
                    }
                    if (startsBlock(*system)) {
                        settle(row);
                        restart_ = std::move(*system);
                        return Flow::Restart;
                    }
                    kpx_.interval.sysid = asciiUpper(col_.text(*system, 3, 4));
                }
                settle(row);
                return Flow::Next;
            }
        }
    }

    // A pending report-class row is tested against the SYSID filter with the system known when it
    // is settled, and carries that system.
    void settle(ReportClassRow& row) {
        if (!sysidPasses())
            return;
        // The system id set when the row was started is replaced here by the one known at
        // settling.
        row.sysid = kpx_.interval.sysid;
        writeReportClass(row);
    }

    ReportCursor& cursor_;
    KpxReader kpx_;
    GoalReportLayout layout_ = GoalReportLayout::Trans;
    LayoutColumns lc_{};
    bool xetaPair_ = false;
};

} // namespace

ExtractionEnd extractKpxGoalMode(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                                 GoalOutputs& outputs) {
    return extractGoalBlocks<KpxGoalExtraction>(report, options, port, outputs);
}

ExtractionEnd extractKpxGoalModeText(std::string_view report, const ExtractionOptions& options,
                                     UserPort& port, GoalOutputs& outputs) {
    return extractGoalText(extractKpxGoalMode, report, options, port, outputs);
}

void GoalOutputs::writeThrough() {
    writeWorkloadOutputsThrough(workload, reportClass, workloadSpill, reportSpill);
}

ExtractionEnd extractGoalText(GoalExtraction extract, std::string_view report,
                              const ExtractionOptions& options, UserPort& port, GoalOutputs& outputs) {
    // The text is wrapped in a ReportCursor so the same line-based extraction can read it.
    const ReportText text(report);
    ReportCursor cursor(text);
    return extract(cursor, options, port, outputs);
}

void runGoalExtraction(const ExtractionOptions& options, UserPort& port, GoalExtraction extract) {
    GoalOutputs outputs(options);
    // The two output files are checked first. If the check fails, nothing is read or written.
    const std::vector<const ExtractOutput*> files{&outputs.workload, &outputs.reportClass};
    if (!checkOutputs(options.inputFileName, files, port))
        return;
    outputs.writeThrough();
    extractReportFile(options.inputFileName, {&outputs.workload, &outputs.reportClass}, port,
                      [&](ReportCursor& report, UserPort& reading) {
                          // The callback reports success only when the extraction returns
                          // Completed.
                          return extract(report, options, reading, outputs) == ExtractionEnd::Completed;
                      });
}

void ExtractKpxGoalModeWorkloadReport(const ExtractionOptions& options, UserPort& port) {
    runGoalExtraction(options, port, extractKpxGoalMode);
}

} // namespace quellsim
