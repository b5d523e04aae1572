#pragma once
// The road of a model build through its screens: the Build menu item, the interval pick of
// Step 6, the workload selection of Step 7 and the Build itself, which runs the core stages,
// shows the LPAR review screens of the types in the model and ends on the calibration screen.

#include <QString>

class QWidget;

namespace quellsim {

struct AppContext;
class Build2;
class Wkldsel;

// The Build menu item: the save prompt while the model is changed (Cancel, or a save that did not
// happen, ends the command with nothing changed), the typed counts applied, the model checked,
// and the build screen shown, or only brought forward when it is open. The build screen is a tool
// window of the main window, and the selections it opens are its own tool windows.
void runBuildCommand(AppContext& app);

// Step 6: the CPU report file read into the date/time selection screen, or that screen brought
// forward when it is still open. A file that cannot be read is reported as "File Error".
void openIntervalSelection(AppContext& app, const QString& cpuReportFile, QWidget* buildScreen);

// Step 7: the workload selection screen made afresh and loaded for the chosen interval; shown
// only when the load succeeds.
void openWorkloadSelection(AppContext& app, Build2& buildScreen);

// The workload selection screen's Build: the core stages in turn (a stage that stops ends the
// Build, what it wrote before stays), the LPAR review screens of the types in the model, and the
// calibration screen with the measured targets. Refused with a beep while a run goes on.
void runModelBuild(AppContext& app, Wkldsel& selection);

// The workload selection screen's Print: the workload analysis print options.
void openWorkloadAnalysisPrint(AppContext& app, Wkldsel& selection);

// The build screen's Cancel: it and the screens it opened go; the option steps stay loaded.
void closeBuildScreens(AppContext& app);

} // namespace quellsim
