#pragma once
// The processor grid as the run wizards and the build use it: the shared grid as a drop-down of
// its window, folded until an "S" button opens it under itself, picking its current row on a click
// or the space bar, and folding when it loses the focus (a modal help window taking the focus for
// a moment excepted), unless it is in its window's Tab order, where its window folds it.

#include "shell/processor_grid.h"

namespace quellsim {

struct AppContext;

class WizardProcessorGrid : public ProcessorGrid {
    Q_OBJECT
  public:
    WizardProcessorGrid(AppContext& app, QWidget* parent);
    // Opens the grid under `opener` (the control with the focus where none is given) with the
    // focus; called while the grid is open, it places it again.
    void open(QWidget* opener = nullptr);

  signals:
    void picked(int listRow); // 1-based

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void rowsLoaded() override;
};

} // namespace quellsim
