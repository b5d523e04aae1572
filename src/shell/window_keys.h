#pragma once
// Where the keys are among the program's windows, as the window system has them, and where they go
// when a window of the program that has them closes. On X the window manager hands them on by rules
// of its own (to the window used last before the one that closed, another application's if the
// person used one in between); the program hands them itself where those rules would take them out
// of the program, or hand them over only once the toolkit has given up on them.

#include <functional>

class QWindow;

namespace quellsim {

// Whether the program's windows are on X (the xcb platform).
bool onX();

// On X: the program's window that the X server has the keys in now (a round trip); null where they
// are in another application's window, or in none. Null off X.
QWindow* windowWithKeysOnX();

// On X: gives the keys to `window`, one of the program's windows shown, at once and as of now, without
// the window manager. For the program only while the keys are in one of its windows.
void giveKeysOnX(QWindow* window);

// Every window of the program that has the keys and closes or hides (a screen, a dialog, a message
// box, a form, a drop-down) hands them, as it goes, to the program's window the person came from: the
// window it belongs to (its owner, the owner's owner where that is hidden too; for a form that belongs
// to no window, the window that had the keys as it was shown), else the main window; where a modal
// window is up meanwhile, to that one. That window comes in front of any other application the person
// used meanwhile, as a desktop brings a dialog's owner forward with it.
// Handed over before the window goes, while it still has them, they never reach the window manager as
// keys without a window, and never go to another application. The hand-over and the window's leaving
// the screen are one step for the X server: a window manager that gets late to a click on the window
// cannot hand the keys back to it in between. A window that hides while the keys are elsewhere takes
// nothing from there.
// A dialog that belongs to no window (a form the program keeps for the whole session) is kept in
// front of the window it was opened from, named anew at each showing (else of the main window), as a
// dialog of that window: the toolkit would keep it in front of the whole program.
// Installed once for the application (the keyboard rules ask for it); on X only, where the window
// manager would choose otherwise.
void giveKeysBackAsWindowsClose();

// The keys are always in a window of the program the person sees: where the window manager hands
// them to one whose field with the focus (the whole window, for one without) another window of the
// program covers (by Alt+Tab, a task bar, a click beside the field, a window closed or minimised),
// or where a window of the program is shown, restored, raised, lowered, moved or resized over that
// field, they go on to the window in front there that is kept in front of it (its tool window, its
// step, its dialog: the window manager keeps those in front of it whatever the person does); covered
// only by windows not kept in front of it, it comes in front of them. A window a modal one blocks
// hands them to the modal window, which the window manager is asked to show again first where it
// left it off the screen (minimised, or hidden with every window) as the program came back. A click
// on a field of such a window gives it the keys back, on that field. The toolkit never takes a window
// off the screen for the one with the keys, and a key the X server sent to a window the program has
// closed since (a menu Alt closed) goes to the window with the keys. Installed once for the
// application (the keyboard rules ask for it); on X only.
void keepKeysInSight();

// For the tests of the hand-over of the keys as a window closes: `held` is called each time the
// program has asked the X server to hold everything but the program's requests for a hand-over,
// before it looks where the keys are, and `letGo` as soon as it has asked the X server to let go
// (sent), before it asks anything more of it; empty ones for none.
void whileXServerHeldForKeys(std::function<void()> held, std::function<void()> letGo = {});

} // namespace quellsim
