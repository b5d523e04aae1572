#pragma once
// What a person at the screen would find wrong with a shown window, as readable lines
// ("incllpar: label1_3 \"LPAR Name\" needs 61 px, has 40"):
// - the window, with the title bar and frame a window manager adds, lies outside the usable
//   screen area, or a control outside the window;
// - the window's title is blank, or the title bar cuts it;
// - a visible label, button, radio, check box, text box (editable or not), column header, grid
//   cell or list line does not show its whole text at its font (a list line shortened in its
//   middle, which keeps its end in sight, passes only where the screen has no room for the whole
//   line);
// - a pick grid (a processor grid) shows fewer than three whole rows and a part of another;
// - a processor grid cuts the last row in sight, or leaves an empty strip right of its columns;
// - two visible controls of the window overlap (more than a shared border line);
// - a radio button's indicator is hidden (cut off, or under another control);
// - a window that is not maximised has a blank area of a fifth of its inside or more: the largest
//   rectangle of its inside that no visible control or drawn frame covers (blankProblems);
// - Tab from the first field does not reach every enabled field;
// - Enter, keypad Enter or Space on a focused push button does not press that button, or presses
//   another one (a dialog's default);
// - a window of its own other than the main window does not belong to the main window (a click on
//   the maximised main window would hide it), or, placed by the program as a window of the main
//   window, covers the main window's menu bar.
// What a window opens with (openingProblems): the focus on a field or on a button of the window,
// never on a row's button (its Delete).
// An open picker or grid (a drop-down, a popup window over the window) lies within the screen, shows
// its texts whole and its grid whole rows (dropDownProblems).
// Opening or folding a picker or grid moves nothing already on the screen (PickerWatch).
// The window may be a top-level window or a child window of the main window's work area.

#include <QString>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <utility>

class QWidget;

namespace quellsim::test {

using Problems = std::vector<std::string>;

// What a window manager adds around a window, as openbox 3.6 with its default theme on Xvfb
// reports it (_NET_FRAME_EXTENTS): around a dialog left 1, right 1, top 20, bottom 5; around a
// maximised window only its title bar, 19 pixels (the main window: 0, 0, 19, 0). The offscreen
// platform the checks run on draws no title bar.
inline constexpr int kFrameLeft = 1;
inline constexpr int kFrameRight = 1;
inline constexpr int kFrameTop = 20;
inline constexpr int kFrameBottom = 5;
inline constexpr int kMaximisedTitleBar = 19;

// What a title bar needs beside its caption, the caption measured at the application font made
// bold, as title bars draw it. Measured under Xvfb with openbox 3.6 and its default theme
// ("NLIMC": icon, caption centred, three buttons): a dialog with a known caption was narrowed a
// pixel at a time until the caption's letters in a screenshot of the title bar changed (openbox
// puts "..." in the middle). The narrowest client width that still showed it whole, less the
// caption's width at the bold application font, was 105 for "W", 96 for "Quellsim", 92 for "Run
// Wizard", 80 for "Select Workload Type" and 52 for "Workload Multiplication Factor for Workload
// # 1". A short caption needs the most: openbox centres it in the whole bar, so it keeps the
// buttons' width free on both sides. The largest figure stands for all captions: openbox's own
// font (DejaVu Sans Bold 8 pt) is narrower than the application font, but a theme or a screen
// with a larger title font needs as much (the multiplication dialog's caption above was found
// cut in a 433-pixel window with a title bar that needed about 472).
inline constexpr int kMeasuredTitleBarRoom = 105;

Problems placementProblems(QWidget* window);
// A window of its own: its title, and the title bar's room for it.
Problems titleProblems(QWidget* window);
// The shown pick grids of the window show whole rows.
Problems gridRowProblems(QWidget* window);
// The shown processor grids of the window end with a whole row and are filled by their columns.
Problems processorGridProblems(QWidget* window);
Problems textProblems(QWidget* window);
Problems overlapProblems(QWidget* window);
Problems radioProblems(QWidget* window);
// A window that is not maximised shows no blank area of a fifth of its inside or more.
Problems blankProblems(QWidget* window);
// The pickers and grids open over the window: within the screen, their texts and rows whole.
Problems dropDownProblems(QWidget* window);
// Moves the focus with the Tab key; the window is made the active window first.
Problems tabProblems(QWidget* window);
// Presses Enter, keypad Enter and Space on each push button of the window in turn; the buttons'
// signals are held back meanwhile, so that no button does its work, and are given back after.
Problems buttonKeyProblems(QWidget* window);
// A window of its own in front of the main window, below its menu bar where the program placed it.
Problems frontProblems(QWidget* window);
// The control a window just opened has the focus on (or gives it at its activation).
Problems openingProblems(QWidget* window);

// All of the above.
Problems windowProblems(QWidget* window);

// The problems one per line, for a test's failure message.
std::string joined(const Problems& problems);

// Watches, while it lives, every file picker and pick grid of the program's shown windows open
// and fold: the controls of its window that were on the screen before stay where they were, so
// that a click aimed at one lands on it. A change is measured once the window has settled: at the
// next turn of the event loop (after a double click's second click for a folding by a click), or
// sooner at the picker's or grid's next opening or folding, or at problems().
class PickerWatch : public QObject {
  public:
    PickerWatch();
    ~PickerWatch() override;
    // What moved since the last call; waits for a window folded by a click to give its room back.
    Problems problems();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Before {
        QPointer<QWidget> window;
        QString what;
        bool byClick = false; // folded by a click
        std::vector<std::pair<QPointer<QWidget>, QPoint>> places;
        int id = 0;
        // Where the window's scroll areas stood, sideways and down.
        std::vector<std::pair<QPointer<QWidget>, QPoint>> scrolls;
    };
    void compare(const Before& before);

    std::vector<Before> pending_;
    Problems found_;
    // The moves of this turn of the event loop, by widget.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> moves_;
    bool resetDue_ = false;
    // A mouse button went down or up in this turn of the event loop.
    bool clickTurn_ = false;
    int lastId_ = 0;
};

} // namespace quellsim::test
