#pragma once
// The Run menu's commands. Until the run control is wired in, every item of the menu
// stays disabled so that none of them pretends to run anything.

class QMenu;
class QWidget;

namespace quellsim {

struct AppContext;

// Connects the items of the Run menu `mnrun` (found by their names) to their commands.
void connectRunMenu(QMenu& runMenu, AppContext& app, QWidget* mainWindow);

} // namespace quellsim
