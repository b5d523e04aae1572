// The exponential table, the four samplers and the program's engine.

#include <cmath>

#include "common/numbers.h"
#include "sim/engine.h"
#include "sim/variates.h"

namespace quellsim {

double ComputeExponentialCdf(double x, double m) {
    return 1 - std::pow(2.718282, -x / m);
}

ExponentialTable BuildExponentialTable() {
    ExponentialTable table;
    int last = 0;
    double x = 0;
    for (int i = 0; i < 500; ++i) {
        x += 0.02;
        const int k = roundToInt16(100 * ComputeExponentialCdf(x, 1));
        for (int e = last + 1; e <= k && e <= 100; ++e)
            table.variate[e] = x;
        if (k > last)
            last = k;
    }
    return table;
}

Engine::Engine() : exponential(BuildExponentialTable()) {}

Engine& ProgramEngine() {
    static Engine engine;
    return engine;
}

double Engine::DrawInterarrivalSteps(int w) {
    return interarrivalSteps(workloads[w], tableDraw(generator, exponential));
}

double Engine::DrawGeneralServiceSteps(int w) {
    const double v = tableDraw(generator, exponential);
    return generalServiceSteps(workloads[w], v, model_->workloads[w].pathLength,
                               GeneralStepMips(model_->configuration));
}

// A type that is not available may hold no overhead factor yet (0 before any run with the type
// available); its work then runs on the general processors one step for one step, so the general
// processor's step is taken.
double SpecialtyStepMips(const SpecialtyConfiguration& s, const ModelConfiguration& c) {
    const double divisor = s.overheadFactor * s.effectiveCpuSpeed * c.timeInterval;
    if (divisor > 0 || s.available != 0)
        return divisor;
    return GeneralStepMips(c);
}

double Engine::DrawXetaServiceSteps(int w) {
    const double v = tableDraw(generator, exponential);
    WorkloadRunState& ws = workloads[w];
    const double d = ws.xetaDriftFactor * v * model_->workloads[w].xetaPathLength;
    ws.xetaDrawCount += 1;
    ws.drawnXetaPathLength += d;
    return d / SpecialtyStepMips(model_->xeta, model_->configuration);
}

double Engine::DrawYotaServiceSteps(int w) {
    const double v = tableDraw(generator, exponential);
    WorkloadRunState& ws = workloads[w];
    const double d = ws.yotaDriftFactor * v * model_->workloads[w].yotaPathLength;
    ws.yotaDrawCount += 1;
    ws.drawnYotaPathLength += d;
    return d / SpecialtyStepMips(model_->yota, model_->configuration);
}

} // namespace quellsim
