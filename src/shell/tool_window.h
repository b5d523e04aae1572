#pragma once
// Tool windows: the program's modeless windows of their own (the run wizards) that the analyst
// works in beside the main window. A tool window belongs to the main window as a dialog of it
// does, so that the window manager keeps it in front of the maximised main window when the
// analyst clicks there, and it lies below the main window's menu bar, which stays in reach.

#include <QRect>

class QWidget;

namespace quellsim {

struct AppContext;

// Makes `window` a tool window of the program's main window (the window holding the screen
// registry's work area), once, before its first showing; nothing without a main window. With
// `sizeButtons` its title bar keeps the minimise and maximise buttons of a window of its own
// (the extraction, the run monitor).
void makeToolWindow(QWidget* window, const AppContext& app, bool sizeButtons = false);

// The part of its screen a window may use: the screen's usable area, less the main window's menu
// bar where the window is a tool window and the menu bar lies along the top of that area.
QRect usableArea(const QWidget* window);

// The usable area (above) when a window `frameHeight` high fits in it, else the whole usable
// screen area: a window taller than the room below the menu bar covers the menu bar rather than
// reach past the screen's lower edge.
QRect usableAreaFor(const QWidget* window, int frameHeight);

} // namespace quellsim
