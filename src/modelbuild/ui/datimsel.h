#pragma once
// The date/time selection screen `datimsel` (Step 6 of the model build): the general LPAR
// extract as a grid, one row per measurement interval and one column per LPAR. A pick of a busy
// cell records the interval and the LPAR to be modelled and the busy of every LPAR in that
// interval, writes them on the build screen and closes this screen.

#include <QWidget>

#include "modelbuild/interval_pick.h"

class QTableWidget;

namespace quellsim {

struct AppContext;

class Datimsel : public QWidget {
    Q_OBJECT
  public:
    Datimsel(AppContext& app, QWidget* parent = nullptr);

    // Fills the grid with the extract's intervals, as readLparExtractGrid read them.
    void load(LparExtractGrid grid);
    // Picks the cell at data row `row` (1 = first interval) and grid column `column`, as a click
    // on it does.
    void pick(int row, int column);

    QTableWidget* grid() const { return datim_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    AppContext& app_;
    QTableWidget* datim_ = nullptr;
    LparExtractGrid grid_;
};

} // namespace quellsim
