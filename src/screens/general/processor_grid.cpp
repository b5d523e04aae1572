/*
 * A read-only table of processors with three columns (description, CPU count, total MIPS), in
 * which a single whole row can be selected. load sizes the columns from the grid's current width
 * and fills the rows from a 1-based ProcessorList. putAtTop and cell also take 1-based rows and
 * turn them into the table's 0-based items.
 */
#include "screens/general/processor_grid.h"

#include <QHeaderView>

#include "model/processor_table.h"

namespace quellsim {

ProcessorGrid::ProcessorGrid(QWidget* parent, double fontSize) : PickGrid(parent) {
    setObjectName("cputable");
    setColumnCount(3);
    setHorizontalHeaderLabels({"Processor", "# Of CPUs", "Total MIPS"});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QFont gridFont = font();
    gridFont.setBold(false);
    // A size of 0 or less keeps the widget's own font size.
    if (fontSize > 0)
        gridFont.setPointSizeF(fontSize);
    setFont(gridFont);
}

void ProcessorGrid::load(const ProcessorList& list) {
    // The designed widths are 7.2, 3.1 and 3.5 twips per pixel of the grid's width, at 15
    // twips to the pixel.
    const int gridWidth = width();
    // For a 500-pixel grid the widths are 240, 104 and 117, which leaves 39 pixels unassigned.
    // load should run after the grid has its final width.
    setColumnWidth(0, qRound(gridWidth * 0.48));
    setColumnWidth(1, qRound(gridWidth * 0.207));
    setColumnWidth(2, qRound(gridWidth * 0.233));
    setRowCount(list.rowCount());
    // List rows start at 1, and table row i - 1 holds list row i.
    for (int i = 1; i <= list.rowCount(); ++i) {
        const ProcessorRow& p = list.row(i);
        const QString cells[3] = {QString::fromStdString(p.description.str()),
                                  QString::fromStdString(p.cpuCount.str()),
                                  QString::fromStdString(p.totalMips.str())};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment((c == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
            setItem(i - 1, c, item);
        }
    }
}

void ProcessorGrid::putAtTop(int row, bool makeCurrent) {
    // Rows outside 1..rowCount, including 0, are ignored.
    if (row < 1 || row > rowCount())
        return;
    if (makeCurrent)
        setCurrentCell(row - 1, 0);
    scrollToItem(item(row - 1, 0), QAbstractItemView::PositionAtTop);
}

QString ProcessorGrid::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row - 1, column);
    // An empty string is returned where there is no item.
    return it ? it->text() : QString();
}

} // namespace quellsim
