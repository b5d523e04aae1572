#pragma once
// The figures a run leaves for the run monitor, the graphs, the results reports and the
// multi-image functions. The engine writes them; everybody else only reads them (the monitor
// refresh also fills UtilizationSummary::current for the type it shows).
//
// Where to find what, after (or during) a run:
//   RunState::statistics.workloads[w]     per workload w = 1..ModelConfiguration::workloadCount:
//                                         the accumulators of the current pass (below);
//   RunState::stepsSimulated              T, the time steps simulated in the current pass;
//   ModelConfiguration / SpecialtyConfiguration (model/model.h), per processor type:
//                                         cpBusySteps[1..cpuCount], effectiveCpuSpeed, overheadFactor,
//                                         otherLparsBusyFraction, modelLparLogicalCpus;
//   RunState::statistics.utilization      the utilisation figures (SummarizeUtilization,
//                                         utilizationOf in sim/utilization.h).
// Every accumulator is cleared when a pass starts, so after a calibration run they describe
// its last pass only.

#include <array>
#include <cstdint>

#include "model/model.h"

namespace quellsim {

// One workload's accumulators for the current pass. Busy steps count processor-steps: one
// processor busy for one whole time step adds 1, so a workload kept on two processors for a
// step gains 2. Multiply a step count by ModelConfiguration::timeInterval for seconds.
struct WorkloadStatistics {
    double busySteps = 0;        // steps on general processors (also the XETA/YOTA work they ran)
    double xetaBusySteps = 0;    // steps on XETA processors
    double yotaBusySteps = 0;    // steps on YOTA processors
    double transactionCount = 0; // transactions completed (batch: job transactions)
    double pageFaultCount = 0;   // page faults taken
    // Transaction-steps spent in the system: inSystemCount is added every step, and a
    // completing transaction adds the part of its last step that it used. Online workloads only.
    double responseTimeSum = 0;
    double queueLengthSum = 0;      // inSystemCount added every step; online workloads only
    std::int16_t inSystemCount = 0; // transactions now in the system (0 for batch workloads)
    // Batch workloads with an E-storage rate: eStorResponseTime * eStorRate / userCount, else 0.
    // The elongation of a batch workload subtracts T * eStorWaitFraction from its busy per job.
    double eStorWaitFraction = 0;
};

using WorkloadStatisticsTable = std::array<WorkloadStatistics, kMaxWorkloads + 1>; // row 0 unused

// Three busy percentages of one processor type, each 0..100.
template <typename Real> struct UtilizationFigures {
    Real physicalBusyPercent = 0;  // the type's physical processors, all LPARs
    Real modelLcpuBusyPercent = 0; // the model LPAR over its logical processors
    Real modelPcpuBusyPercent = 0; // the model LPAR over the type's physical processors
};

struct UtilizationSummary {
    // Working instance: SummarizeUtilization leaves the last type it computed here, the monitor
    // refresh the type it shows; the pass start and the 50-step update write physicalBusyPercent.
    UtilizationFigures<double> current;
    // Report copies in single precision, written only by SummarizeUtilization. A type that is
    // not available keeps whatever an earlier call left (0 before any).
    UtilizationFigures<float> generalReport;
    UtilizationFigures<float> xetaReport;
    UtilizationFigures<float> yotaReport;

    // type 0 general, 1 XETA, 2 YOTA
    const UtilizationFigures<float>& report(int type) const {
        return type == 1 ? xetaReport : type == 2 ? yotaReport : generalReport;
    }
    UtilizationFigures<float>& report(int type) {
        return type == 1 ? xetaReport : type == 2 ? yotaReport : generalReport;
    }
};

// Everything of a run that lives beside the model: kept in RunState::statistics.
struct RunStatistics {
    WorkloadStatisticsTable workloads{};
    UtilizationSummary utilization;
};

} // namespace quellsim
