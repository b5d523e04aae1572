#pragma once
// The Run menu's commands: Single Run, Multiple Run and Calibration Run hand over to the run
// control, Run Wizard opens the run wizard; the multi-image items stay disabled until their
// subsystem exists, so that neither pretends to run anything.

class QMenu;
class QWidget;

namespace quellsim {

struct AppContext;

// Connects the items of the Run menu `mnrun` (found by their names) to their commands.
void connectRunMenu(QMenu& runMenu, AppContext& app, QWidget* mainWindow);

} // namespace quellsim
