#pragma once
// The processor grid as the run wizard's screens use it: the shared grid, hidden until an "S"
// button opens it, picking its current row on a click or the space bar, and closing when it
// loses the focus (a modal help window taking the focus for a moment excepted).
//
// Hidden, it keeps its room in its window's layout: opening and closing it moves nothing on the
// window, and the window neither grows nor moves for it. The room holds a few whole rows, as many
// as a share of the screen's height allows, and a share of the screen's width, past which the
// columns scroll sideways.

#include "shell/double_click_guard.h"
#include "shell/processor_grid.h"

namespace quellsim {

struct AppContext;

class WizardProcessorGrid : public ProcessorGrid {
    Q_OBJECT
  public:
    WizardProcessorGrid(AppContext& app, QWidget* parent);
    // Shows the grid in front with the focus.
    void open();
    // The whole rows the grid's room shows.
    int rowsInSight() const { return rowsInSight_; }

  signals:
    void picked(int listRow); // 1-based

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsLoaded() override;

  private:
    // Sizes the grid's room for the screen, the font and the rows it holds.
    void reserveRoom();

    AppContext& app_;
    int rowsInSight_ = 0;
    // A pick by a click folds the grid; the rest of a double click is kept from the window, where
    // it would land on whatever lies under the folded grid.
    DoubleClickGuard* clickGuard_;
};

} // namespace quellsim
