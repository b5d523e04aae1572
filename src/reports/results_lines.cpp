/*
 * Builds the report lines that the text and printed reports share, using PrintLine. PrintLine's
 * masks give each figure its width and decimals, and each function returns what take() yields.
 */
#include "reports/results_lines.h"

#include "common/numbers.h"
#include "common/print_line.h"

namespace quellsim {

std::vector<std::string> utilizationLine(const UtilizationFigures<float>& f) {
    PrintLine line;
    line.text(" PHYSICAL CPU BUSY = ").masked(f.physicalBusyPercent, "##0.00");
    line.text("  MODEL LCPU BUSY = ").masked(f.modelLcpuBusyPercent, "##0.00");
    line.text("  MODEL PCPU BUSY = ").masked(f.modelPcpuBusyPercent, "##0.00");
    return line.take();
}

std::vector<std::string> workloadResultLine(const Model& model, const RunState& run, int i,
                                            const WorkloadResult& r) {
    const Workload& w = model.workloads[i];
    PrintLine line;
    line.column(1).masked(i, "0#", 2);
    line.column(4).text(w.name.str());
    line.column(13).masked(r.xCount, "######0", 6);
    line.column(23).masked(r.cpuPercent, "##0.00", 6);
    line.column(33).masked(r.pageFaults, "#####0", 6);
    line.column(42).masked(r.cpuPerTransaction, "#.0000", 6);
    line.column(48).masked(r.queuedTransactions, "###0", 4);
    // The ending follows the model and the busy steps, not the computed figures.
    if (w.transactionType.str() == "B" && run.statistics.workloads[i].busySteps > 0) {
        line.column(55).text("ELONGATION= ").masked(r.elongation, "##0.00");
    } else if (w.arrivalRate > 0) {
        line.column(53).masked(r.averageQueueLength, "##0.00", 6);
        line.column(62).masked(r.responseTime, "##0.00", 6);
    }
    return line.take();
}

std::vector<std::string> timeUsedLine(const std::string& simulatedSeconds, const std::string& realSeconds) {
    PrintLine line;
    // The monitor texts are turned back into numbers and printed with this line's own mask, not
    // with the text as the monitor formatted it.
    line.text(" SIMULATION TIME USED (sec): ").masked(LeadingNumber(simulatedSeconds), "####0.00");
    line.text("  REAL TIME USED (sec): ").masked(LeadingNumber(realSeconds), "####0.00");
    return line.take();
}

} // namespace quellsim
