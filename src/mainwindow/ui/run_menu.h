#pragma once
// The Run menu's commands: Single Run, Multiple Run and Calibration Run hand over to the run
// control, Run Wizard opens the run wizard, Multi Image Run the multi-image screen and Multi
// Image Run Wizard the multi-image run wizard.

class QMenu;
class QWidget;

namespace quellsim {

struct AppContext;

// Connects the items of the Run menu `mnrun` (found by their names) to their commands.
void connectRunMenu(QMenu& runMenu, AppContext& app, QWidget* mainWindow);

} // namespace quellsim
