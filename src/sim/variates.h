#pragma once
// The arithmetic of the engine's samplers, inline so that the step's loops can draw without a call
// and work out the general processor's step once for all their draws. The samplers themselves are
// the Engine::Draw... procedures; every draw goes through these, so a loop that uses them draws
// exactly what the procedures draw.

#include "sim/engine.h"

namespace quellsim {

// Entry 1..100 of the exponential table picked by one uniform draw.
inline double tableDraw(UniformGenerator& generator, const ExponentialTable& table) {
    int k = static_cast<int>(100.0 * generator.next()) + 1;
    if (k > 100)
        k = 100;
    return table.variate[k];
}

// The million instructions a general processor executes in one time step.
inline double GeneralStepMips(const ModelConfiguration& c) {
    return c.effectiveCpuSpeed * c.overheadFactor * c.timeInterval;
}

// Steps to the next arrival of a workload for the table value v.
inline double interarrivalSteps(const WorkloadRunState& ws, double v) {
    return ws.arrivalDriftFactor * v * ws.meanArrivalSteps;
}

// General service steps of a transaction of a workload with path length `pathLength` for the
// table value v; the drawn path length goes into the workload's drift totals.
inline double generalServiceSteps(WorkloadRunState& ws, double v, double pathLength, double stepMips) {
    const double d = ws.driftFactor * v * pathLength;
    ws.drawCount += 1;
    ws.drawnPathLength += d;
    return d / stepMips;
}

} // namespace quellsim
