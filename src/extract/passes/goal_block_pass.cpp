/*
 * Runs a goal-mode extraction's first pass and then writes both extracts. The pass hands each
 * header line to the derived class's block reader. That reader's Flow answer says whether to read
 * on, to start again from the line that ended the block, or to stop. Rows it accepts land in the
 * scratch texts and the known lists.
 */
#include "extract/passes/goal_block_pass.h"

#include <utility>

#include "common/numbers.h"
#include "extract/extract_messages.h"
#include "extract/passes/scratch_copy.h"

namespace quellsim {

ExtractionEnd GoalBlockPass::passAndWrite() {
    // Both scratch texts are started afresh with their headers, so they hold only this pass's
    // rows.
    out_.workloadScratch = goalWorkloadScratchHeader(variant_);
    out_.reportScratch = reportClassScratchHeader(variant_);
    if (!firstPass())
        return ExtractionEnd::Failed;
    if (!rowsWritten_) {
        ShowNoWorkloadRecords(port_);
        return ExtractionEnd::Failed;
    }
    const GoalColumnSet set = columnSet();
    ScratchRows workloadRows(out_.workloadSpill, out_.workloadScratch);
    writeGoalWorkloadExtract(workloadRows, known_.serviceClasses, set, variant_, out_.workload);
    ScratchRows reportRows(out_.reportSpill, out_.reportScratch);
    writeReportingClassExtract(reportRows, known_.reportClasses, set, variant_, out_.reportClass);
    return ExtractionEnd::Completed;
}

bool GoalBlockPass::firstPass() {
    std::optional<std::string> restart;
    for (;;) {
        std::string line;
        // The line that ended the last block is examined before any new line, so the block it
        // starts is read; report-class headers are tested first.
        if (restart) {
            line = std::move(*restart);
            restart.reset();
        } else if (auto next = nextLine()) {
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
            // restart_ is moved out here, so the next block may set it again.
            restart = std::move(restart_);
            break;
        case Flow::End:
            return true;
        case Flow::Stop:
            return false;
        }
    }
}

std::optional<GoalBlockPass::Flow> GoalBlockPass::readBlockLines(std::string& line, int n) {
    for (int i = 0; i < n; ++i) {
        auto next = nextLine();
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

std::optional<GoalBlockPass::Flow> GoalBlockPass::readUntil(std::string& line, std::string_view label,
                                                            int column, std::string_view dropLabel,
                                                            int dropColumn) {
    for (;;) {
        if (auto f = readBlockLines(line))
            return f;
        // The drop label is tested before the wanted label, so a line holding both drops the
        // block.
        if (!dropLabel.empty() && col_.at(line, dropColumn, dropLabel))
            return Flow::Next;
        if (col_.at(line, column, label))
            return std::nullopt;
    }
}

void GoalBlockPass::writeServiceClass(GoalWorkloadRow& row) {
    row.totalPercent = toSingle(perGeneralCp(row.cpuPercent));
    out_.workloadScratch += goalWorkloadScratchRecord(row, variant_);
    // Once the scratch text grows past a chunk, it moves to the spill file if one is open.
    out_.workloadSpill.keepSmall(out_.workloadScratch);
    rowsWritten_ = true;
    known_.noteServiceClass(row.serviceClass, row.period, row.priority);
}

void GoalBlockPass::writeReportClass(ReportClassRow& row) {
    row.totalPercent = toSingle(perGeneralCp(row.cpuPercent));
    out_.reportScratch += reportClassScratchRecord(row, variant_);
    out_.reportSpill.keepSmall(out_.reportScratch);
    known_.noteReportClass(row.name);
}

} // namespace quellsim
