#pragma once
// A processor selection grid (`cputable`): the columns "Processor", "# Of CPUs" and "Total MIPS"
// of one list of the processor table, under a header row. Data row n of the list is grid row
// n - 1; the screens number rows as the list does.

#include "screens/general/pick_grid.h"

namespace quellsim {

class ProcessorList;

class ProcessorGrid : public PickGrid {
    Q_OBJECT
  public:
    // The font is not bold, at `fontSize` points when that is set.
    ProcessorGrid(QWidget* parent, double fontSize);

    // Rows from the list, cells as stored (blanks included); the column widths follow the
    // grid's width, so call it after the grid has its size.
    void load(const ProcessorList& list);
    // Puts list row `row` (1-based) at the top; with `makeCurrent` it also becomes the current
    // cell (column 0). A row the grid does not have is ignored.
    void putAtTop(int row, bool makeCurrent);
    // The cell texts of list row `row` (1-based): processor, CPU count, total MIPS.
    QString cell(int row, int column) const;
    // The current list row, 0 when none.
    int currentListRow() const { return currentRow() + 1; }
};

} // namespace quellsim
