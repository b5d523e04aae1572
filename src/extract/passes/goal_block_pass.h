#pragma once
// The first pass of a goal-mode extraction as both monitors make it: the report is read line by
// line, a service-class or report-class header hands the lines that follow to that block's
// reader, and the rows it accepts go to the scratch texts and the known lists. A monitor's
// extraction derives from it and says where its headers stand and how its blocks read; the
// pass, the block-line reading and the writing of the extracts are the same for both.

#include <optional>
#include <string>
#include <string_view>

#include "extract/readers/kpx_goal_extract.h"
#include "extract/readers/report_reader.h"
#include "extract/writers/goal_extracts.h"

namespace quellsim {

class UserPort;

class GoalBlockPass {
  public:
    GoalBlockPass(const GoalBlockPass&) = delete;
    GoalBlockPass& operator=(const GoalBlockPass&) = delete;

  protected:
    // How a block ends, or how the pass goes on after it.
    enum class Flow {
        Next,    // the block is written or dropped; the pass goes on with the next line
        Restart, // the block met the line that starts the next one; the pass goes on with that line
        End,     // the report ended
        Stop,    // the extraction stops (a message said why)
    };

    GoalBlockPass(GoalVariant variant, const ExtractionOptions& options, UserPort& port, GoalOutputs& out)
        : options_(options), port_(port), variant_(variant), out_(out) {}
    virtual ~GoalBlockPass() = default;

    // The next line of the report through the monitor's reader; no value at its end.
    virtual std::optional<std::string> nextLine() = 0;
    virtual bool serviceClassHeader(std::string_view line) const = 0;
    virtual bool reportClassHeader(std::string_view line) const = 0;
    virtual Flow serviceClassBlock(const std::string& header) = 0;
    virtual Flow reportClassBlock(const std::string& header) = 0;
    // Which specialty pairs reach the extracts, asked once the pass has read the whole report.
    virtual GoalColumnSet columnSet() const = 0;

    // The scratch headers, the pass, then both extracts from the scratch rows: Completed. A pass
    // that stopped, or that wrote no service-class row (the no-records warning), is Failed.
    ExtractionEnd passAndWrite();

    bool startsBlock(std::string_view line) const {
        return serviceClassHeader(line) || reportClassHeader(line);
    }

    // Reads the block's n next lines, leaving the last in `line`; no value then. A line that starts
    // another block ends this one (the line is kept for the pass), so a block never takes a
    // neighbour's values and the neighbour is still read.
    std::optional<Flow> readBlockLines(std::string& line, int n = 1);

    // Reads block lines until `label` stands at `column`. When `dropLabel` is given, a line with it
    // at `dropColumn` on the way drops the block.
    std::optional<Flow> readUntil(std::string& line, std::string_view label, int column,
                                  std::string_view dropLabel = {}, int dropColumn = 0);

    double perGeneralCp(double figure) const { return figure / options_.generalCpuCount; }

    // The row's total over the general CPs, then the row to its scratch text and its class to the
    // known list. The caller has set the row's system, date and time.
    void writeServiceClass(GoalWorkloadRow& row);
    void writeReportClass(ReportClassRow& row);

    Columns col_;
    const ExtractionOptions& options_;
    UserPort& port_;
    ExtractionState state_;
    std::string restart_; // the line that ended a block by starting the next one
    std::int16_t importance_ = 0;

  private:
    // False when the extraction stopped.
    bool firstPass();

    GoalVariant variant_;
    GoalOutputs& out_;
    GoalKnownLists known_;
    bool rowsWritten_ = false;
};

// A monitor's extraction over the report's lines. Every row is divided by the general CP count:
// Run refuses a count of 0 before calling, and so does this, without a message.
template <class Extraction>
ExtractionEnd extractGoalBlocks(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                                GoalOutputs& outputs) {
    if (options.generalCpuCount == 0)
        return ExtractionEnd::Failed;
    return Extraction(report, options, port, outputs).run();
}

} // namespace quellsim
