// The exponential table, the four samplers and the program's engine.

#include <cmath>

#include "common/numbers.h"
#include "sim/engine.h"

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

namespace {

// Entry 1..100 picked by one uniform draw.
inline double tableDraw(UniformGenerator& generator, const ExponentialTable& table) {
    int k = static_cast<int>(100.0 * generator.next()) + 1;
    if (k > 100)
        k = 100;
    return table.variate[k];
}

} // namespace

double Engine::DrawInterarrivalSteps(int w) {
    const double v = tableDraw(generator, exponential);
    WorkloadRunState& ws = workloads[w];
    return ws.arrivalDriftFactor * v * ws.meanArrivalSteps;
}

double Engine::DrawGeneralServiceSteps(int w) {
    const double v = tableDraw(generator, exponential);
    WorkloadRunState& ws = workloads[w];
    const double d = ws.driftFactor * v * model_->workloads[w].pathLength;
    ws.drawCount += 1;
    ws.drawnPathLength += d;
    const ModelConfiguration& c = model_->configuration;
    return d / (c.effectiveCpuSpeed * c.overheadFactor * c.timeInterval);
}

// A type that is not available may hold no overhead factor yet (0 before any run with the type
// available); its work then runs on the general processors one step for one step, so the general
// processor's step is taken.
double SpecialtyStepMips(const SpecialtyConfiguration& s, const ModelConfiguration& c) {
    const double divisor = s.overheadFactor * s.effectiveCpuSpeed * c.timeInterval;
    if (divisor > 0 || s.available != 0)
        return divisor;
    return c.effectiveCpuSpeed * c.overheadFactor * c.timeInterval;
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
