#pragma once
// Help > About QLS: the program's name, what it is for and its version, in a box of the main
// window with an OK button.

class QWidget;

namespace quellsim {

// Shows the About box `about` over `mainWindow` and returns once it is closed.
void showAboutBox(QWidget* mainWindow);

} // namespace quellsim
