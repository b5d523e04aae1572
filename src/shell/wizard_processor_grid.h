#pragma once
// The processor grid as the run wizard's screens use it: the shared grid, hidden until an "S"
// button opens it, picking its current row on a click or the space bar, and closing when it
// loses the focus (a modal help window taking the focus for a moment excepted).

#include "shell/processor_grid.h"

namespace quellsim {

struct AppContext;

class WizardProcessorGrid : public ProcessorGrid {
    Q_OBJECT
  public:
    WizardProcessorGrid(AppContext& app, QWidget* parent);
    // Shows the grid in front with the focus.
    void open();

  signals:
    void picked(int listRow); // 1-based

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quellsim
