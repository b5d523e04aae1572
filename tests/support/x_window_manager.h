#pragma once
// What the window manager did with the program's windows, read from the X server itself, for the
// window tests that run on a real X display with a window manager (the xcb platform): where it
// stacked them, what frame it gave them. The window manager answers in its own time, and the toolkit
// learns of its answers in its own time after that; these wait for the answers themselves, as the X
// server and the toolkit have them, never for a time to pass.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QtCore/qnamespace.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QByteArray;
class QWidget;

namespace quellsim::test {

// Whether the tests run on an X display with a window manager that stacks and frames windows.
bool underWindowManager();

// How long a test waits for what the window manager, the toolkit or the program does in its own time
// before it calls it missing. Only a fault runs into it: on a busy machine an answer of the window
// manager may come seconds late, and a wait cut short earlier would let a test go on with a window
// that is still to be framed, placed or maximised.
inline constexpr int kWaitDeadline = 60000;

// Processes events until `condition` holds or `milliseconds` have passed; whether it held.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = kWaitDeadline);

// The program's shown windows of their own as the window manager stacks them, bottom to top
// (_NET_CLIENT_LIST_STACKING); windows the window manager does not manage are left out.
std::vector<QWidget*> stackingOrder();
// The names of the windows the window manager stacks, bottom to top, for a failure message: the
// program's by name, any other client's as "another application".
std::string stackingText();
// Whether the window manager stacks `upper` above `lower`; false where it manages either not.
bool stackedAbove(const QWidget* upper, const QWidget* lower);

// Where a shown window stands with its frame, as the window system has it now: the widget's own
// frameGeometry() keeps the frame of its last move or resize, which may be from before its window
// manager framed it. A part of a window, or a window not shown, as frameGeometry() has it.
QRect shownFrame(const QWidget* window);

// Whether the X server shows `upper`'s window (with its frame, if it has one) above `lower`'s:
// also for a window the window manager leaves alone, which stackingOrder() leaves out.
bool drawnAbove(const QWidget* upper, const QWidget* lower);

// The window the X server has `window` kept in front of (WM_TRANSIENT_FOR), as the window manager
// reads it: the program's window by name, "none", or "a window not shown" (the toolkit names a hidden
// window of its own where a window has no owner), for a failure message and a comparison.
std::string transientForText(const QWidget* window);

// The frame the window manager put around the window (_NET_FRAME_EXTENTS), none while it has not.
std::optional<QMargins> frameExtents(const QWidget* window);
// The window's place on the screen with its frame as the X server has it, empty when unknown.
QRect framedGeometry(const QWidget* window);

// Clicks the left button of the X server's own pointer at `global`, as a person's click reaches
// the window manager (which raises and activates the window clicked). Whether the X server took it;
// the click reaches the program later, through the window manager: the caller waits for what the
// click does.
bool clickWithPointer(const QPoint& global);

// Presses the left button of the X server's own pointer at `from`, moves the pointer to `to` in a few
// steps and lets the button go there, as a person drags (a window's edge, say). Whether the X server
// took it; what the drag does reaches the program later, through the window manager.
bool dragWithPointer(const QPoint& from, const QPoint& to);

// Turns the wheel of the X server's own pointer at `global` by one notch, away from the person
// (`away`) or towards them, as a person turns it over a control. Whether the X server took it; the
// turn reaches the program later: the caller waits for what it does.
bool turnWheelWithPointer(const QPoint& global, bool away);

// Types Tab, Shift+Tab (Qt::Key_Backtab), Escape, Space, Up, Down, Page Up, Page Down, Home, End,
// Return, Alt, a digit, a letter or the full stop (Qt::Key_Period) on the X server's own keyboard, each
// alone or with Alt or Shift held down (Qt::ALT | Qt::Key_F), one after another as fast as a person
// never types them, before the program has seen any: the keys go to the window that has the X
// server's focus as each comes. Whether the X server took them (a key not named here it refuses).
bool typeWithKeyboard(const std::vector<QKeyCombination>& keys);

// Alt+Tab (with `backwards`, Alt+Shift+Tab) on the X server's own keyboard, as a person switches
// windows with it: Alt (and Shift) held down until the window manager has taken the Tab, then let
// go, which has it hand the keys to the window it switched to. Whether the X server took the keys;
// what the window manager does reaches the program later.
bool switchWindowsWithKeyboard(bool backwards = false);

// Presses Escape, Space or Alt down on the X server's own keyboard (`down`), or lets it go: held down,
// the X server repeats Escape and Space as it repeats a key a person holds down, to whichever window has
// its focus at each repeat, and holds Alt down for every key and click until it is let go. Whether the
// X server took it.
bool keyOnKeyboard(Qt::Key key, bool down);

// Waits until the toolkit has handled every event the X server sent the program before now (the keys
// typeWithKeyboard typed included) and the widgets have had what it made of them; whether that came
// within the bound. The X server has taken typed keys when typeWithKeyboard returns, but the toolkit
// reads them in its own time, and on a busy machine a field may have had the first and not yet the
// second. Offscreen at once true.
bool toolkitCaughtUp(const QWidget* window, int milliseconds = kWaitDeadline);

// Whether the X server's keyboard focus is on the window, a window of its own, now: the toolkit
// takes a window it asked the window manager to activate as active before the window manager
// has done so. Offscreen, whether the toolkit has it active.
bool hasKeyboardFocus(const QWidget* window);

// Where the keys are now, for a failure message: the window the X server has them in (one of the
// program's by name, another application's, none), and the toolkit's active window and focus.
std::string keysText();

// Where the keys are in the program as the X server has them, if a window of the program covers
// what they type into there: empty where they are in a window the person sees (or in none of the
// program's windows); else which window has them, its field with the focus and the window of the
// program over it, for a failure message. What the keys type into is the window's field with the
// focus, where the X server places the window; for a window without one, the whole window. What
// covers it, a window of the program the window manager stacks above that window, shown, with its
// frame: a drop-down the window manager leaves alone is a part of its window.
std::string keysOutOfSight();

// Whether the window manager has taken the shown window in hand, now: the window is mapped, framed,
// maximised where it was shown so, and stands where the toolkit has it.
bool placedByWindowManager(const QWidget* window);

// Waits until the window manager has taken the shown window in hand (placedByWindowManager), the
// toolkit has handled all the X server told it meanwhile, and the program has answered the frame (a
// window placed again once its frame is known); whether that came within the bound. Offscreen, where
// nothing frames a window, at once true.
bool waitForWindowManager(const QWidget* window, int milliseconds = kWaitDeadline);

// Waits until the window manager has handled every request and event the X server sent it before now
// (the program's windows shown, hidden or asked to be made active, the keys passed between them) and
// its answers to them have reached the X server; whether that came within the bound. Offscreen at
// once true.
bool windowManagerCaughtUp(int milliseconds = kWaitDeadline);

// Under a window manager: asks it to make `window` the active window and waits until it has answered
// the request, the window is active and the toolkit knows it; whether it did within the bound.
// Offscreen at once true.
bool activateByWindowManager(QWidget* window, int milliseconds = kWaitDeadline);
// Gives the X server's keyboard focus to `window` as of the server's time now, as a window manager
// does when it hands the keys to a window it has just mapped: without the toolkit's asking, and at
// a time the toolkit has not yet heard of. Whether the server took it (a window off the screen
// refuses it). Offscreen false.
bool giveKeysAsOfNow(const QWidget* window);
// Minimises `window`, one of the program's windows shown, as a person does with the button of its
// title bar (the request the window manager takes for it), and waits until the window manager has
// it minimised and has handled everything that came with it; whether it did within the bound.
// Offscreen false.
bool minimiseByWindowManager(const QWidget* window, int milliseconds = kWaitDeadline);
// Rolls `window` up to its title bar (`up`), or down again, as a pager or a task bar's window menu does
// for a person (_NET_WM_STATE_SHADED), and waits until the window manager has done so and has handled
// everything that came with it; whether it did within the bound. The window manager changes the frame
// round the window alone: the window itself learns of nothing but its state. Offscreen false.
bool rollUpByPager(const QWidget* window, bool up, int milliseconds = kWaitDeadline);
// Hides every window on the screen at once, as a desktop's "show desktop" does for a person
// (_NET_SHOWING_DESKTOP), and waits until the window manager has them hidden and has handled everything
// that came with it; whether it did within the bound. The window manager shows windows again as one is
// made active. Offscreen false.
bool showDesktop(int milliseconds = kWaitDeadline);
// Asks the window manager to minimise `window`, one of the program's windows shown, as a person does
// with the button of its title bar, and waits until the window manager has handled the request and the
// toolkit all that came of it, whatever stands then (the program may bring a window back at once, as
// the window manager hands the keys to a window of the program left up). Whether it did within the
// bound. Offscreen false.
bool askToMinimise(const QWidget* window, int milliseconds = kWaitDeadline);
// Asks the window manager to raise `window` above every other window, as a pager does for a person
// (_NET_RESTACK_WINDOW): the window is restacked without being moved and without the keys. Whether the
// request was sent; the window manager restacks in its own time. Offscreen false.
bool raiseByPager(const QWidget* window);
// Waits until the X server shows `window` (the window manager has put it on the screen), asking the X
// server alone: the toolkit handles none of the events meanwhile, and hears of the showing only once
// the test lets it, as a busy program hears late of what the window manager did. Whether it did within
// the bound. Offscreen false.
bool shownOnXUnheard(const QWidget* window, int milliseconds = kWaitDeadline);
// Whether the frame the window manager put round `window`, a shown window of the program, stands
// whole round it now: openbox restores a minimised window by growing its frame from the task bar, and
// the window covers what lies under it only once that is done. True for a window without a frame or
// off the screen (minimised); offscreen true.
bool frameDrawnWhole(const QWidget* window);
// Whether the window manager has `window` minimised now (ICCCM's WM_STATE).
bool minimisedByWindowManager(const QWidget* window);
// Waits until the X server has carried out every request the program sent it so far (a hold of the
// X server included): an answer asked on the program's own connection, which a hold by the program
// does not stop. Whether it came. Offscreen at once true.
bool programsRequestsCarriedOut();
// Sends the program the copy of a request of its own to the window manager to make `window` (a
// modal window) active, as the X server hands it back to the program that sent it: the toolkit asks
// so as the keys leave a window the modal one blocks and as it maps the modal window, and takes the
// copy as the window's getting the keys, whatever the X server's keyboard focus. Whether it was sent.
// Offscreen false.
bool sendToolkitsOwnActivation(const QWidget* window);
// Sends the program, through `through` (one of its windows shown), the key `key` (a letter, alone or
// with Alt held, or Alt alone) pressed and let go, or only pressed or only let go (`sent`), as the X
// server sends a key to the window `sentTo`: a window the program had when the key was typed and has
// closed since, as a menu that Alt closes as it goes down. The X server's own keyboard stays as it was.
// Whether the X server took them. Offscreen false.
enum class KeySent { PressAndRelease, Press, Release };
bool sendKeyAsSentTo(const QWidget* through, unsigned long sentTo, QKeyCombination key,
                     KeySent sent = KeySent::PressAndRelease);
// The window `window` is on the X server now: 0 where it has none there. Offscreen 0.
unsigned long xWindowOf(const QWidget* window);
// Whether `window` (an X window) is a window of the program's own now.
bool programHasWindow(unsigned long window);
// Where the toolkit and the X server have the window, for a failure message.
std::string placeText(const QWidget* window);

// Holds the test display's window manager up while it lives, or until release(), as a busy machine
// may hold it up: meanwhile it frames, places and activates nothing, and the windows shown are
// framed only after. The display's fixture names the window manager's process (held() is false
// without it); should the test die meanwhile, the next test on the display lets it go on.
class HeldWindowManager {
  public:
    HeldWindowManager();
    ~HeldWindowManager();
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    bool held() const { return pid_ > 0; }
    void release();

  private:
    int pid_ = 0;
};

// Hands the toolkit the X server's FocusIn events late while it lives, as a busy machine may. The X
// server sends a FocusOut and a FocusIn together as the keys pass from one window to another; the
// toolkit, handling the FocusOut, waits a moment for the FocusIn and, where it has handled none by
// then, tells the program that none of its windows has the keys. Here each FocusIn that follows a
// FocusOut the toolkit took reaches it only once it has done so. Which FocusOuts it takes, the
// windows of the test say (tookEvent()). Offscreen it holds nothing back.
class LateFocusIn {
  public:
    LateFocusIn();
    ~LateFocusIn();
    LateFocusIn(const LateFocusIn&) = delete;
    LateFocusIn& operator=(const LateFocusIn&) = delete;

    // Called from the nativeEvent() of a window of the test with each event the toolkit takes for
    // it: the toolkit calls a window's nativeEvent() after the program's own filters have let the
    // event through, right before it handles it.
    static void tookEvent(const QByteArray& type, void* message);

    // Waits until the toolkit has handled every event the X server sent it before now, the FocusIns
    // held back included (they reach it late, not never); whether that came within the bound.
    bool waitUntilHandedOver(const QWidget* window, int milliseconds = kWaitDeadline);

  private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
    // The hold tookEvent() tells of the FocusOuts the toolkit takes.
    static Hold* active_;
};

// A window of another application on the test X display: a client of the X server of its own,
// which the window manager treats as any other program's window, related to none of the program's
// windows (no owner, no group). A person uses it between two of the program's windows, as they use a
// terminal beside the program. Offscreen it is none (shown() is false).
class OtherApplication {
  public:
    // Shows it at `place` on the screen (without its frame), and waits until the window manager has
    // framed it.
    explicit OtherApplication(const QRect& place);
    ~OtherApplication();
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;

    bool shown() const { return shown_; }
    // Where it stands with its frame, as the X server has it.
    QRect frame() const;
    // Brings it in front with the keys as a person turns to it (picked in a task bar, or by Alt+Tab),
    // and waits until the X server has the keys in it; whether they came.
    bool use();
    // Whether the X server has the keys in it now.
    bool hasKeys() const;
    // Whether the window manager stacks `window`, a shown window of the program's, above it
    // (_NET_CLIENT_LIST_STACKING): a person sees it in front, and a click aimed at it lands there.
    bool below(const QWidget* window) const;
    // The keys the X server has handed it (pressed down) since it was shown.
    int keysTyped();
    // Picks `window`, a window of the program's, as a person picks a window in a task bar or a pager
    // (another application): the window manager is asked to make it active (source 2, a person's
    // act). Whether the request was sent; what it does reaches the program later.
    bool pickInTaskBar(const QWidget* window);
    // Minimised, as a person minimises it by its title bar (the window manager hands the keys it
    // had to another window). Whether the request was sent; use() brings it back.
    bool minimise();
    // Asks the X server, from its own connection, to hand the keys to `window` (a window of the
    // program's) as of now, as a window manager late with a click on the window does, and waits for
    // nothing: where the program holds the X server meanwhile, the X server carries the request out
    // only once it is let go. Whether it was sent.
    bool askKeysFor(const QWidget* window);
    // The X server's answer to the last askKeysFor(), once it came (within the bound): whether it
    // handed the keys over (a window off the screen refuses them). None where no request was sent
    // or no answer came.
    std::optional<bool> keysAskedGiven(int milliseconds = kWaitDeadline);
    // Hands it the keys as of now through the program's own connection to the X server, and waits
    // until they are here: the request comes in the program's order, after everything the program
    // sent before it, a hold of the X server included (which does not stop the program's own
    // requests). Sent while the program holds the X server, before it has looked at anything, it
    // stands for another client's request that the X server carried out just before the hold took
    // effect. Whether the X server handed them over.
    bool takeKeysInProgramsTurn();
    // Takes the keyboard for its own window by a grab, as a screen locker or another application's
    // open menu does: the X server hands it every key, wherever its keyboard focus stays. Whether the
    // grab was had.
    bool grabKeyboard();
    // Lets the keyboard go again.
    void ungrabKeyboard();

  private:
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> x_;
    bool shown_ = false;
    int keys_ = 0;
    // The last askKeysFor()'s request, and the one after it that tells it was carried out.
    std::optional<std::pair<unsigned int, unsigned int>> asked_;
};

} // namespace quellsim::test
