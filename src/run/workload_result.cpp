/*
 * Turns one workload's accumulated run statistics and its model definition into the figures shown
 * for it. Per-transaction figures divide by completions plus one. Per-step percentages and the
 * average queue divide by the steps simulated, so they stay 0 until a step has run. Response time
 * is computed only for a workload with an arrival rate. Elongation is computed only for a batch
 * workload with users, and it sets general busy time plus the specialty terms against the elapsed
 * steps.
 */
#include "run/workload_result.h"

namespace quellsim {

namespace {

bool isBatch(const Workload& w) {
    // The comparison is exact, so only an upper-case one-character "B" counts as batch.
    return w.transactionType.str() == "B";
}

// One specialty type's contribution to a batch job's weighted busy: only a workload that
// has work for the type, on available processors, that actually ran there.
double specialtyTerm(const SpecialtyConfiguration& type, double pathLength, double busySteps, double users) {
    // The negated comparisons also turn away a NaN path length or busy count, which gives 0.
    if (!(pathLength > 0) || type.available != 1 || !(busySteps > 0))
        return 0;
    return type.overheadFactor * type.effectiveCpuSpeed * busySteps / users;
}

} // namespace

WorkloadResult ComputeWorkloadResult(const Model& model, const RunState& run, int i) {
    WorkloadResult r;
    if (i < 1 || i > kMaxWorkloads)
        return r;
    const Workload& w = model.workloads[i];
    const WorkloadStatistics& s = run.statistics.workloads[i];
    const double t = run.stepsSimulated;
    const double dt = model.configuration.timeInterval;
    const bool stepped = t > 0;

    r.xCount = s.transactionCount;
    r.pageFaults = s.pageFaultCount;
    // The transaction in service is not counted as queued, so 0 or 1 in the system both give 0.
    r.queuedTransactions = s.inSystemCount > 1 ? static_cast<std::int16_t>(s.inSystemCount - 1) : 0;
    // The added 1 keeps the divisor at least 1 before the first completion.
    const double perTransaction = s.transactionCount + 1;
    // For example, dt 0.01, 500 busy steps and 4 completions give 0.01 * 500 / 5 = 1.0 second.
    r.cpuPerTransaction = dt * s.busySteps / perTransaction;
    r.xetaCpuPerTransaction = dt * s.xetaBusySteps / perTransaction;
    r.yotaCpuPerTransaction = dt * s.yotaBusySteps / perTransaction;
    if (stepped) {
        r.cpuPercent = s.busySteps * 100 / t;
        r.xetaCpuPercent = s.xetaBusySteps * 100 / t;
        r.yotaCpuPercent = s.yotaBusySteps * 100 / t;
        r.averageQueueLength = s.queueLengthSum / t;
    }

    if (w.arrivalRate > 0) {
        // Transactions still in the system count as well as completed ones, so unfinished ones
        // widen the divisor.
        const double n = static_cast<double>(s.inSystemCount) + s.transactionCount;
        r.responseTime = n == 0 ? 0 : dt * s.responseTimeSum / n;
    }

    if (isBatch(w) && w.userCount > 0) {
        const double users = w.userCount;
        const ModelConfiguration& c = model.configuration;
        double weighted =
            c.effectiveCpuSpeed * c.overheadFactor * (s.busySteps / users - t * s.eStorWaitFraction);
        weighted += specialtyTerm(model.xeta, w.xetaPathLength, s.xetaBusySteps, users);
        weighted += specialtyTerm(model.yota, w.yotaPathLength, s.yotaBusySteps, users);
        // For example, t 1000 and weighted 400 give 250. A weighted sum of exactly 0 gives 0
        // rather than a division.
        r.elongation = weighted == 0 ? 0 : t * 100 / weighted;
    }
    return r;
}

} // namespace quellsim
