#pragma once
// A processor selection grid (`cputable`): the columns "Processor", "# Of CPUs" and "Total MIPS"
// of one list of the processor table, under a header row. Data row n of the list is grid row
// n - 1; the screens number rows as the list does. Every screen shows it on demand, so Escape
// hides it without a pick and the focus goes back to the control that opened it, and Tab and
// Shift+Tab leave it (a row is picked whole: there is no cell to go on to). A screen may make it a
// drop-down of its window (shell/drop_down.h), which opens under the control that asks for it and
// keeps the drop-down's keyboard rules; one shown in its window folds as Tab leaves it, and the
// focus goes on from the control that opened it (Shift+Tab: back to that control), and as the keys
// go to another application.

#include <QPointer>

#include "shell/double_click_guard.h"
#include "shell/pick_grid.h"

namespace quellsim {

class ProcessorList;

class ProcessorGrid : public PickGrid {
    Q_OBJECT
  public:
    // The font is not bold, at `fontSize` points when that is set.
    ProcessorGrid(QWidget* parent, double fontSize);

    // Rows from the list, cells as stored (blanks included). The columns share the grid's width
    // in their designed proportions, each at least as wide as its heading and its widest cell,
    // and the grid is never narrower than those widths need.
    void load(const ProcessorList& list);
    // Puts list row `row` (1-based) at the top; with `makeCurrent` it also becomes the current
    // cell (column 0). A row the grid does not have is ignored. A hidden grid puts it at the top
    // when it is next shown.
    void putAtTop(int row, bool makeCurrent);
    // The cell texts of list row `row` (1-based): processor, CPU count, total MIPS.
    QString cell(int row, int column) const;
    // The current list row, 0 when none.
    int currentListRow() const { return currentRow() + 1; }
    // The most width the grid may ask of its window: past it the columns keep the width their
    // texts need and the grid scrolls sideways. A table of wide descriptions would otherwise make
    // the window wider than the screen.
    void limitWidth(int most);
    // The grid's height that shows its header and its first `rows` rows whole.
    int heightForRows(int rows) const;
    // Whether that limit leaves the columns wider than the grid, with a scroll bar under them.
    bool scrollsSideways() const { return scrollsSideways_; }

    // Makes the grid a folded drop-down of its window. A pick by a click folds a drop-down grid; the
    // rest of a double click is kept from the window, where it would land on whatever lies under
    // the folded grid.
    void makeDropDown();
    // Opens the drop-down grid under `opener` (the control with the focus where none is given) and
    // gives it the focus and the keys: as wide as its columns need, up to the screen's width, past
    // which they scroll sideways, and with ten whole rows in sight, fewer (three at the fewest)
    // where the screen has no room for them on either side of the control. In its window's Tab
    // order it stands right after that control. Called while the grid is open, it places it again.
    void openUnder(QWidget* opener = nullptr);
    // The whole rows the open drop-down grid shows.
    int rowsInSight() const { return rowsInSight_; }
    // The control the drop-down grid last opened under, null for none.
    QWidget* opener() const { return opener_; }

  protected:
    // After load(): a grid that sizes itself by its rows does so here.
    virtual void rowsLoaded() {}
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The viewport narrows and widens without the grid resizing, as the vertical scroll bar comes
    // and goes.
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab leave the grid for its window's controls.
    bool focusNextPrevChild(bool next) override;

  private:
    // Places the drop-down grid under the control it opens under, or places it again there.
    void place();
    // The size of the drop-down grid with `rows` whole rows in sight.
    QSize sizeForRows(int rows);
    // The width column c needs to show its heading and every cell whole.
    int neededColumnWidth(int column) const;
    void fitColumns();

    int widthLimit_ = QWIDGETSIZE_MAX;
    bool scrollsSideways_ = false;
    int rowsInSight_ = 0;
    // The list row a hidden grid is to show at its top once shown, 0 for none.
    int topWhenShown_ = 0;
    // The control the drop-down grid opens under.
    QPointer<QWidget> opener_;
    DoubleClickGuard* clickGuard_ = nullptr;
};

} // namespace quellsim
