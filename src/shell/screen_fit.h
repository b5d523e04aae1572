#pragma once
// Windows of their own (not definition screens) are sized by their design or their layout;
// on a screen shorter than the design they would reach past its lower edge, hiding their
// buttons. These keep such a window within the usable screen area.

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace quellsim {

struct ScreenScale;

// Room a window manager takes for a window's title bar and frame.
inline constexpr int kWindowFrameAllowance = 32;

// Width a title bar takes besides its caption: the window's icon at the left, the minimise,
// maximise and close buttons at the right and the padding around them. Measured under
// openbox's default theme on X: a caption 306 px wide shows whole from a window 415 px wide,
// and is cut short in the middle below that.
inline constexpr int kTitleBarAllowance = 109;

// The width a window of its own needs for its title bar to show its whole caption: the caption
// in the application font made bold (title-bar fonts are set by the window manager; the program's
// font is the estimate, and it is wider than openbox's) and the title bar's icon and buttons. 0
// for a window without a caption.
int captionWidth(const QWidget* window);

// Shrinks the window, if need be, to the usable screen area less its title bar; a window
// whose layout needs more than that cannot shrink below its minimum and is left to its
// layout. A window narrower than its caption needs is widened to that, within the screen's
// width. Nothing happens before start-up has read the screen.
void fitWindowToScreen(QWidget* window, const ScreenScale& scale);

// Places a window of its own in the middle of the usable area of its screen, wholly within it
// where it fits: a window manager left to itself may open a large window at the lower right
// with its lower part beyond the screen. It is first widened to its caption as above.
void centreOnScreen(QWidget* window);

// Keeps every window of its own of the program that grows while it is shown (a row added by Repeat,
// a part of it shown) wholly on its screen: below the main window's menu bar where it fits there,
// else on the whole usable screen area. It moves up (or left) as it grows, as far as its frame needs
// and no farther. As those rows or parts go again, a window sized to its rows shrinks with them,
// however many it opened with, and stays where it is; one opened larger than its rows need shrinks no
// further than the size it opened at, and one the person made larger keeps that size.
// Installed once for the application; the main window and every placing of a window ask for it.
void keepGrowingWindowsOnScreen();

// Adds a definition screen to the main window's area as a child window of its own. Whenever it
// comes forward (by whatever path: a menu item, a run's end, another screen hidden, Ctrl+Tab, a click
// on it beside its controls) it comes up where the person left it, the text of the field there
// selected; on its first field, its text selected, the first time and after it has shown another
// model (showAnotherModel). A click into one of its controls puts the focus there. Restored or
// maximised, it keeps the focus where it is.
QMdiSubWindow* addDefinitionWindow(QMdiArea* area, QWidget* screen);

// Shows a definition screen in front, maximised when asked: inside the main window its child
// window is what is shown and made active. One in front already keeps its focus, unless it shows
// another model since the person was on it: it then starts on its first field.
void showDefinitionScreen(QWidget* screen, bool maximized);

// Every definition screen of the area shows another model than before (one read or built): each
// starts on its first field the next time it comes up (the one in front when it is shown again or
// the main window comes back to it).
void showAnotherModel(QMdiArea* area);

// The program's font: the screens are laid out for Arial-sized text and Liberation Sans has
// Arial's metrics. Where it is missing, the font system picks the nearest sans-serif face.
void useShippedFont();

} // namespace quellsim
