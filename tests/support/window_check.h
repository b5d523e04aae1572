#pragma once
// What a person at the screen would find wrong with a shown window, as readable lines
// ("incllpar: label1_3 \"LPAR Name\" needs 61 px, has 40"):
// - the window lies outside the usable screen area, or a control outside the window;
// - a visible label, button, radio, check box, read-only box, column header, grid cell or list
//   line does not show its whole text at its font;
// - two visible controls of the window overlap (more than a shared border line);
// - a radio button's indicator is hidden (cut off, or under another control);
// - Tab from the first field does not reach every enabled field.
// The window may be a top-level window or a child window of the main window's work area.

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace quellsim::test {

using Problems = std::vector<std::string>;

Problems placementProblems(QWidget* window);
Problems textProblems(QWidget* window);
Problems overlapProblems(QWidget* window);
Problems radioProblems(QWidget* window);
// Moves the focus with the Tab key; the window is made the active window first.
Problems tabProblems(QWidget* window);

// All of the above.
Problems windowProblems(QWidget* window);

// The problems one per line, for a test's failure message.
std::string joined(const Problems& problems);

} // namespace quellsim::test
