#pragma once
// The arrival-rate rule of the growth scenarios. Growth raises arrival rates, and a model can
// achieve at most one arrival per time step; the rule brings every non-batch workload's rate to
// at most 85 % of that, the bound above which a run warns about a workload's arrival rate.
// Both run wizards (single-image and multi-image) apply it after every growth step.

#include "model/model.h"

namespace quellsim {

// The limit the rule holds every single-task, multitask and digit-type workload to:
// 0.85 arrivals per time step, per second.
inline constexpr double kArrivalsPerStep = 0.85;

// Brings the arrival rate of every workload of transaction type "S", "M" (either case) or a
// digit to at most L = 0.85 / Model.configuration.timeInterval. Batch workloads ("B") and other
// types are never touched.
//
// Means, in this order:
//  1. single-task and digit workloads, rows 1..count: while the rate is above L the time
//     interval is halved (L doubles each time);
//  2. multitask workloads, rows 1..count (the count may grow as it goes):
//     - a fill workload (name beginning "FILL" in any case) halves its rate and doubles its
//       three path lengths until the rate is within L; the interval and the count stay;
//     - otherwise a workload above L and the equally named rows directly after it (a group of c)
//       are split into c + e rows at rate * c / (c + e), e = ceil((rate / L - 1) * c) copies of
//       the first row being inserted after it; when the table is full or would exceed
//       Model.workloadLimit the time interval is halved instead.
// Comparisons are strict: a rate equal to L is within the limit.
//
// A model whose time interval is not a positive finite number has no limit, and a workload
// whose rate is not a finite number has no within-limit value: the rule leaves both as they
// stand, so it never divides by zero and every loop ends.
void ApplyArrivalRateRule(Model& model);

} // namespace quellsim
