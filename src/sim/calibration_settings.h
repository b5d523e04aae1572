#pragma once
// Preparing and checking the targets of a calibration run. The screen that edits them
// and the engine's passes that use them live elsewhere; what is decided here needs no window.

#include <optional>
#include <string>

#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

// True when the type's processors take part in a run (general CPs always do).
bool processorTypeAvailable(const Model& model, int type);

// Millions of instructions per transaction that workload i runs on processors of the
// type. Work of an absent specialty type runs on the general CPs, so it counts there.
double workOnProcessorType(const Model& model, int workload, int type);

// The tolerance a model build gives a measured target: 1 below 5, 2 up to 100,
// 5 up to 200, 10 above.
double buildMaxDifference(double target);

// Run > Calibration Run: every available type gets target 20 and tolerance 2 for
// workloads 1 to the workload count. A workload that does no work on a type gets the
// target 0 there instead, because its busy on that type stays 0 and 20 could never be met.
// Types that are not available keep their tables.
void prepareMenuCalibrationTargets(CalibrationSettings& cal, const Model& model);

// The end of a model build: every type, available or not, takes the measured busy as
// its target and the tier tolerance of buildMaxDifference.
void prepareBuildCalibrationTargets(CalibrationSettings& cal, const Model& model);

// Clears the met-target flags of all three types for workloads 1 to the workload count.
void clearTargetMet(CalibrationSettings& cal, const Model& model);

// A target that no calibration pass can meet, or one whose correction would wipe out a
// path length, found before the run starts.
struct CalibrationProblem {
    int type = 0;     // 0 general, 1 XETA, 2 YOTA
    int workload = 0; // 1-based
    std::string text; // the message shown to the user
};

// The one check of the simulated seconds per calibration pass, made by the calibration
// screen's OK and again at run start (a restart does not pass the screen): its message, or
// nothing when a pass can measure.
std::optional<std::string> calibrationPassSecondsFault(const CalibrationSettings& cal);

// Checks the targets of every available type for workloads 1 to the workload count and
// the seconds per pass; returns the first problem, or nothing when the run can start.
std::optional<CalibrationProblem> checkCalibrationTargets(const CalibrationSettings& cal, const Model& model);

} // namespace quellsim
