/*
 * Turns a processor type's busy-step counts into three percentages, each capped at 100.
 * utilizationOf computes them in double precision for one type, and SummarizeUtilization applies
 * it to each type that is reported and stores single-precision copies.
 */
#include "sim/utilization.h"

#include <algorithm>

namespace quellsim {

namespace {

// Type 1 reads XETA, type 2 reads YOTA, and any other value reads the general configuration. The
// clamp keeps the busy-step loop within kMaxCpus.
int cpuCountOf(const Model& model, int type) {
    int n = type == 1 ? model.xeta.cpuCount : type == 2 ? model.yota.cpuCount : model.configuration.cpuCount;
    return std::clamp(n, 0, kMaxCpus);
}

double capAt100(double v) {
    return v > 100 ? 100.0 : v;
}

} // namespace

UtilizationFigures<double> utilizationOf(const Model& model, int type, double stepsSimulated) {
    UtilizationFigures<double> f;
    const ProcessorRunValues& values = runValues(model, type);
    const int n = cpuCountOf(model, type);
    const double t = stepsSimulated;
    const double l = values.modelLparLogicalCpus;
    // The negated tests also return the zero figures for a NaN step count or LPAR CPU count.
    if (!(t > 0) || n < 1 || !(l > 0))
        return f;
    double u = 0;
    for (int i = 1; i <= n; ++i)
        u += values.cpBusySteps[i];
    // Example: with n = 2, t = 1000, busy 500 and 700 and other LPARs at 0.1, the physical busy is
    // (1200/2000 + 0.1) * 100 = 70 %. With l = 4 the LCPU busy is 30 %, and the PCPU busy is 4 *
    // 30 / 2 = 60 %.
    f.physicalBusyPercent = capAt100((u / (n * t) + values.otherLparsBusyFraction) * 100);
    f.modelLcpuBusyPercent = capAt100(u * 100 / (l * t));
    f.modelPcpuBusyPercent = capAt100(l * f.modelLcpuBusyPercent / n);
    return f;
}

void SummarizeUtilization(const Model& model, RunState& run) {
    if (run.stepsSimulated == 0)
        return;
    UtilizationSummary& summary = run.statistics.utilization;
    for (int type = 0; type < kProcessorTypes; ++type) {
        if (type == 1 && model.xeta.available == 0)
            continue;
        if (type == 2 && model.yota.available == 0)
            continue;
        summary.current = utilizationOf(model, type, run.stepsSimulated);
        UtilizationFigures<float>& report = summary.report(type);
        report.physicalBusyPercent = static_cast<float>(summary.current.physicalBusyPercent);
        report.modelLcpuBusyPercent = static_cast<float>(summary.current.modelLcpuBusyPercent);
        report.modelPcpuBusyPercent = static_cast<float>(summary.current.modelPcpuBusyPercent);
    }
}

} // namespace quellsim
