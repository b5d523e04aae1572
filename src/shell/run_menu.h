#pragma once
// The Run menu's commands: Single Run, Multiple Run and Calibration Run hand over to the run
// control, Run Wizard opens the run wizard, Multi Image Run the multi-image screen; the
// multi-image wizard item stays disabled until its subsystem exists, so that it does not
// pretend to run anything.

class QMenu;
class QWidget;

namespace quellsim {

struct AppContext;

// Connects the items of the Run menu `mnrun` (found by their names) to their commands.
void connectRunMenu(QMenu& runMenu, AppContext& app, QWidget* mainWindow);

} // namespace quellsim
