#pragma once
// Tool windows: the program's modeless windows of their own (the run wizards, Merge, the model
// build screen) that the analyst works in beside the main window. A tool window belongs to the
// main window as a dialog of it does, so that the window manager keeps it in front of the
// maximised main window when the analyst clicks there, and it lies below the main window's menu
// bar, which stays in reach. A window that a tool window opens for its own steps (the build's
// interval and workload selections) belongs to that tool window in the same way, and stays in
// front of it.

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

namespace quellsim {

struct AppContext;

// Makes `window` a tool window of the program's main window (the window holding the screen
// registry's work area), once, before its first showing; nothing without a main window. With
// `sizeButtons` its title bar keeps the minimise and maximise buttons of a window of its own
// (the extraction, the run monitor).
void makeToolWindow(QWidget* window, const AppContext& app, bool sizeButtons = false);

// Makes `window` a tool window of `owner` (a tool window itself, or the main window), once,
// before its first showing: the window manager keeps it in front of its owner. `sizeButtons` as
// above.
void makeToolWindowOf(QWidget* window, QWidget* owner, bool sizeButtons = false);

// Keeps `window`, a window of its own of the program, in front of `owner`'s window from now on,
// at the window system's level only: its parent stays, so it lives and goes as before. A window
// manager keeps a window in front of the window it belongs to, whichever of the two the analyst
// clicks. A shown window is shown anew for the window manager to learn of its new owner; should
// the owner go, the window belongs to its parent's window again.
void keepInFrontOf(QWidget* window, QWidget* owner);

// The window of the program that the window system keeps `window` in front of (its owner there), null
// for none.
QWidget* keptInFrontOf(const QWidget* window);

// While it lives, the runs started are started from `window`, a window of its own that stays open
// beside them (the multi-image screen, the multi-image run wizard): their run monitor stays in
// front of it. Without such a window a run belongs to the main window.
class RunsStartedFrom {
  public:
    RunsStartedFrom(const AppContext& app, QWidget* window);
    ~RunsStartedFrom();
    RunsStartedFrom(const RunsStartedFrom&) = delete;
    RunsStartedFrom& operator=(const RunsStartedFrom&) = delete;

  private:
    class ScreenRegistry* screens_;
    QPointer<QWidget> previous_;
};

// The window the runs now started are started from, while it is shown; else the main window
// (null without one).
QWidget* runStartWindow(const AppContext& app);

// Shows a window in front and makes it the window the keys go to: one shown anew on its first
// field, one already open where the person left it. The toolkit's own activation does nothing for
// a tool window while its owner is active (it counts the window as active with its owner), which
// would leave the keys with the owner behind it.
void bringForward(QWidget* window);

// Shows a tool window of the main window in front and active. Not yet shown, it is first made to
// fit below the main window's menu bar (a window laid out for the whole screen's height gives up
// what its layout can spare) and placed in the middle of the room there; shown, it is only
// brought forward where it stands.
void showToolWindow(QWidget* window, const AppContext& app);

// Where a window of its own stands with the frame the window manager put round it, as the window
// system has it now. The widget's own frameGeometry() keeps the frame it saw at the window's last
// move or resize by the window system: where the window manager framed the window after placing it
// (as a busy one may), that is no frame at all until the window next moves. A window not shown, or
// not a window of its own, as frameGeometry() has it.
QRect currentFrameGeometry(const QWidget* window);

// The frame the window manager put round a shown window of its own, as the toolkit now sees it;
// none while it has not framed it, and none while the toolkit's view of the window is between
// two states: as a window manager frames a window, the toolkit may for a moment see the window at
// the size it had at its making, or a frame that does not fit round it. A frame has its title bar
// along the top, at least as deep as its other edges.
std::optional<QMargins> windowFrame(const QWidget* window);

// Places a window of its own not yet shown in the middle of the room below the main window's menu
// bar, made to fit there first where its layout can spare the height (see showToolWindow).
void placeBelowMenuBar(QWidget* window);

// The part of its screen a window may use: the screen's usable area, less the main window's menu
// bar where the window belongs to the main window (as a tool window, or as a window of one of its
// windows, or as a dialog of no window of its own) and the menu bar lies along the top of that
// area.
QRect usableArea(const QWidget* window);

// The usable area (above) when a window `frameHeight` high fits in it, else the whole usable
// screen area: a window taller than the room below the menu bar covers the menu bar rather than
// reach past the screen's lower edge.
QRect usableAreaFor(const QWidget* window, int frameHeight);

} // namespace quellsim
