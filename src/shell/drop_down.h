#pragma once
// Drop-downs: parts of a window that a control opens over the window's fields and that fold again,
// as a combo box's list does (the file picker, the processor grids). A drop-down is a window of its
// own over the window it belongs to:
// - folded, it keeps no room in the window; opening and folding it move nothing on the window;
// - open, it lies over the fields below the control that opened it, as wide as it needs to be
//   (wider than its window, where that is so) and wholly within the screen: under the control
//   where the screen has room for it there, over the control where only the room above fits it,
//   else with fewer lines on the side with more room;
// - it is never shown while its window is hidden: its window hiding folds it. One whose window
//   keeps it open (reopenWithItsWindow) opens again when the window is shown again;
// - a modal window coming up folds it; the help of one of its fields opens it again where it was
//   when the help goes (runOverDropDown), and so does any modal window over the window of one in
//   its window's Tab order.
//
// Its keyboard rules are its own, the same in every window; a window says only where its own rules
// differ, through the calls below, and a window that says nothing has them all:
// - Opened, it has the keys, on the Tab stop its opening gives them to.
// - A popup (makeDropDown) holds the keys while it is open, as a combo box's list does: Tab leaves
//   it and folds it, and the focus goes on from the control that opened it (Shift+Tab: back to that
//   control); a click outside it folds it, and the focus stays where it was.
// - One in its window's Tab order (setDropDownInTabOrder: the file picker in Expanded Tab mode, and
//   a drop-down its window keeps open beside its other controls) leaves the keys where a person
//   puts them: its Tab stops stand in the window's Tab order where it was made among the window's
//   controls (putDropDownInTabOrderAfter places it elsewhere; a processor grid stands right after
//   the control that opened it). Tab and Shift+Tab go through its stops and on to the window's
//   controls on either side, and back into it; it stays open meanwhile, and a click in its window
//   leaves it open (the window decides what folds it).
// - While it is open in the Tab order, the window's controls it lies over are no Tab stops: the
//   focus never rests on a control a person cannot see, and Tab passes over them.
// - Escape folds it, from either window, and goes no further (a dialog would take it as its
//   Cancel); the focus it had goes back to the control that opened it.
// - A pick folds it; the window puts the focus on the field the pick filled, and where it puts it
//   nowhere, the control that opened the drop-down takes it.
// - Every control of it that has the focus shows a frame (shell/focus_frame_style.h).

#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace quellsim {

// The size a drop-down takes to show `lines` lines (file names, processor rows).
using DropDownSizer = std::function<QSize(int lines)>;

struct DropDownPlace {
    QRect geometry;
    int lines = 0;
    bool above = false; // over the control that opened it rather than under it
};

// Where a drop-down opened by a control at `opener` (screen coordinates) lies on the usable screen
// area `screen`: `most` lines where they fit below the control or else above it, else as many as
// fit on the side with more room, `least` at the fewest. Its width is what it asks for, no wider
// than the screen; it starts at the control's left edge, moved left where the screen ends first.
DropDownPlace dropDownPlace(const QRect& opener, const QRect& screen, const DropDownSizer& sizeFor, int most,
                            int least);

// Makes `part`, made as a child of a control of its window, a folded drop-down of that window.
void makeDropDown(QWidget* part);

// Makes the drop-down `part` stay open across its window's hiding, as a control of that window
// would: open when the window hides, it is folded while the window is hidden and opened again by
// `reopen` once the window is shown again and has the keys. Folded when the window hides, it stays
// folded.
void reopenWithItsWindow(QWidget* part, std::function<void()> reopen);

// Gives the drop-down `part` the way it is placed again for the control it opened under (`place`,
// which calls openDropDown as its opening did): open in its window's Tab order, a window of its own,
// it goes with that control as its window moves or is resized, as the window's controls do. (A popup
// folds at a press on its window's frame, outside it.)
void followItsControl(QWidget* part, std::function<void()> place);

// Whether `part` is a drop-down (a popup window of another window).
bool isDropDown(const QWidget* part);

// The window `part` belongs to: for a drop-down the window of the control it was made on, for any
// other widget its own window.
QWidget* ownerWindow(const QWidget* part);

// Runs `runModal`, which brings up a modal window (a field's help) for `control`: where the control
// is in an open drop-down, the drop-down, folded by the modal window's coming, opens again where it
// was with the focus where it was once that window has gone.
void runOverDropDown(QWidget* control, const std::function<void()>& runModal);

// Makes the drop-down `part` take part in its window's Tab order (true), or a popup that takes the
// keys while it is open (false, as makeDropDown makes it). In the Tab order, its Tab stops stand where
// it was made among its window's controls: Tab and Shift+Tab pass from the control before that place
// into its first Tab stop and from the control after it into its last, and from its last and its
// first out to those controls, passing over the controls it lies over, while it stays open; a click
// in its window leaves it open (the window decides what folds it); Escape folds it from either
// window, and so do its window hiding and the keys going to another window. Call it while the
// drop-down is folded.
void setDropDownInTabOrder(QWidget* part, bool inTabOrder);

// Whether `part` is a drop-down in its window's Tab order.
bool isDropDownInTabOrder(const QWidget* part);

// Tab (`next`) or Shift+Tab in the open drop-down `part`, which its focusNextPrevChild calls: with
// the focus on its last Tab stop (`next`) or its first (not `next`), one in its window's Tab order
// passes the focus out to its window's control after or before its place, and a popup folds and
// passes it on from the control that opened it (Shift+Tab: to that control); returns true. False,
// and nothing done, where the focus stays within the drop-down.
bool passFocusOutOfDropDown(QWidget* part, bool next);

// Puts the place of the drop-down `part` in its window's Tab order right after `control`, a control
// of that window: in its window's Tab order, Tab from `control` goes into the open drop-down, and
// out of its last Tab stop to the control that followed `control`.
void putDropDownInTabOrderAfter(QWidget* part, QWidget* control);

// Folds the open drop-down `part` as Escape does: the focus, where it was in the drop-down, goes
// back to the control that opened it.
void foldDropDown(QWidget* part);

// Gives the keys to the open drop-down `part` in its window's Tab order, as its opening does (a popup
// has them while it is open): a control of its window that opens it again while it is open hands it
// the keys as well.
void giveKeysToDropDown(QWidget* part);

// Places the drop-down `part` for `opener` (a control of its window; its window where none is
// given) and shows it, with the keys where it is in its window's Tab order. Returns the lines it shows.
// Called again while it is open, it takes its new size where it stands, as far as the screen allows.
// `opener` is the control its folding by Tab and Escape goes back to.
int openDropDown(QWidget* part, QWidget* opener, const DropDownSizer& sizeFor, int most, int least);

} // namespace quellsim
