#pragma once
// The processor grid as the run wizard's screens use it: the shared grid, hidden until an "S"
// button opens it, picking its current row on a click or the space bar, and closing when it
// loses the focus (a modal help window taking the focus for a moment excepted).

#include <QPoint>
#include <QSize>

#include "shell/double_click_guard.h"
#include "shell/processor_grid.h"

namespace quellsim {

struct AppContext;

class WizardProcessorGrid : public ProcessorGrid {
    Q_OBJECT
  public:
    WizardProcessorGrid(AppContext& app, QWidget* parent);
    // Shows the grid in front with the focus, tall enough for its header and its rows whole as
    // far as the screen leaves room: its window grows for it and stays within the screen.
    void open();

  signals:
    void picked(int listRow); // 1-based

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A window grown for the open grid gives that room back when the grid closes, and goes back
    // to where it stood when the growth moved it.
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void showRowsWhole();
    // Shrinks a window grown for the grid back to its size before, unless it was resized since.
    void giveRoomBack();

    AppContext& app_;
    // The window's size before it grew for the open grid, and the size it grew to; empty when
    // it did not grow.
    QSize windowBefore_;
    QSize windowGrown_;
    // Where the window stood before it grew, and where the growth left it.
    QPoint placedBefore_;
    QPoint placedGrown_;
    // A pick by a click folds the grid; the rest of a double click is kept from the window, which
    // keeps its room until that double click is over.
    DoubleClickGuard* clickGuard_;
};

} // namespace quellsim
