#pragma once
// The figures of one workload as the run monitor, the live graphs and every results report
// show them. They are computed here and nowhere else, so the monitor and the reports always
// agree. Callers format them with masks of their own.

#include <cstdint>

#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

struct WorkloadResult {
    double xCount = 0;     // transactions completed in the pass
    double cpuPercent = 0; // general-processor busy, percent of one processor
    double pageFaults = 0;
    double cpuPerTransaction = 0;        // general-processor seconds per transaction
    std::int16_t queuedTransactions = 0; // in the system now, less the one in service
    double averageQueueLength = 0;
    double responseTime = 0; // seconds; online workloads with an arrival rate above 0
    double elongation = 0;   // batch ("B") workloads
    double xetaCpuPercent = 0;
    double xetaCpuPerTransaction = 0;
    double yotaCpuPercent = 0;
    double yotaCpuPerTransaction = 0;
};

// The figures of workload i (1..40) from the engine's statistics of the current pass
// (run.statistics.workloads[i], run.stepsSimulated) and the model.
//
// Figures that are averages per simulated step are 0 while no step has been simulated (a
// run stopped in its first step), so nothing here ever divides by zero. The response time
// is 0 for a workload with no arrival rate and the elongation is 0 for a workload that is
// not batch: a figure that does not apply to a workload is never another workload's value.
// A workload number outside 1..40 gives all zeros.
WorkloadResult ComputeWorkloadResult(const Model& model, const RunState& run, int i);

} // namespace quellsim
