#pragma once
// The utilisation figures of a pass: physical busy of a processor type, the model LPAR's busy
// over its logical processors and over the type's physical processors.

#include "model/model.h"
#include "sim/run_state.h"
#include "sim/statistics.h"

namespace quellsim {

// The three figures of processor type 0 (general), 1 (XETA) or 2 (YOTA) after T simulated steps,
// from the type's cpBusySteps, otherLparsBusyFraction and modelLparLogicalCpus; each above 100
// becomes exactly 100, and the model PCPU busy is taken from the capped model LCPU busy. The monitor
// refresh and SummarizeUtilization both use it. T must be above 0 (all figures 0 otherwise).
UtilizationFigures<double> utilizationOf(const Model& model, int type, double stepsSimulated);

// The report figures after a run: for the general type and each available specialty type, the
// figures go into run.statistics.utilization.current and the type's single-precision report copy;
// `current` ends with the last type computed. With RunState::stepsSimulated 0 nothing changes.
void SummarizeUtilization(const Model& model, RunState& run);

} // namespace quellsim
