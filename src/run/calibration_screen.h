#pragma once
// What the calibration screen shows and how its rows reach the calibration targets: the
// page of up to 20 workloads, the processor type shown, the seconds per pass. The window in
// run/ui keeps its text boxes in step with this record and calls these operations.

#include <array>
#include <string>
#include <vector>

#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

inline constexpr int kCalibrationRows = 20;

struct CalibrationRowView {
    std::string wklnum; // the workload number with a leading blank (" 1")
    std::string wklnam;
    std::string ctarg; // target
    std::string maxd;  // maximum difference
    bool visible = true;
};

struct CalibrationScreenView {
    std::string caption = "Calibration Screen for General Purpose CPs";
    std::array<CalibrationRowView, kCalibrationRows> rows{};
    std::string numint;
    std::string nextCaption = "Next";
    bool nextVisible = false;
    int nextBelowRow = kCalibrationRows - 1; // the row the paging button sits under
    bool xetaEnabled = false;
    bool yotaEnabled = false;
};

// Loading: the type buttons of the available types, the general caption, shownType 1, the
// paging button hidden. Then what an opener shows: "100" seconds and the first page of rows
// with the general targets (the menu's "20.00" and "2.00", a build's measured figures).
void openCalibrationScreen(CalibrationScreenView& view, const Model& model, CalibrationSettings& cal);

// The shown rows into the tables of the type shown, at the workload number each row names.
void storeCalibrationRows(const CalibrationScreenView& view, CalibrationSettings& cal);

// The CP, XETA and YOTA buttons (type 1, 2, 3). Returns false when that type was already
// shown, in which case only the caption was set again.
bool showCalibrationType(CalibrationScreenView& view, CalibrationSettings& cal, int type);

// Next/Back between workloads 1..20 and 21..count, storing the rows shown first.
void pageCalibrationScreen(CalibrationScreenView& view, const Model& model, CalibrationSettings& cal);

// The seconds per pass typed in `numint`: the number at its start, rounded half to even.
std::int32_t calibrationSecondsPerPass(const std::string& numint);

// F1 in a row's target or maximum difference field, or in `numint` (row ignored).
std::vector<std::string> calibrationFieldHelp(const CalibrationScreenView& view, const std::string& field,
                                              int row);

} // namespace quellsim
