#pragma once
// Driving a pick grid from the keyboard as a person does: arrow keys to a cell, then the space
// bar pressed and released.

#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace quellsim::test {

// Moves the grid's current cell to (row, column), 0-based, with the arrow keys: across first,
// then down or up.
inline void arrowTo(QTableWidget* grid, int row, int column) {
    ASSERT_GE(grid->currentRow(), 0) << "the grid has no current cell to move from";
    for (int guard = 0; grid->currentColumn() != column && guard < 100; ++guard)
        QTest::keyClick(grid, grid->currentColumn() < column ? Qt::Key_Right : Qt::Key_Left);
    for (int guard = 0; grid->currentRow() != row && guard < 1000; ++guard)
        QTest::keyClick(grid, grid->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(grid->currentRow(), row);
    ASSERT_EQ(grid->currentColumn(), column);
}

inline void pressSpace(QWidget* w) {
    QTest::keyPress(w, Qt::Key_Space);
    QTest::keyRelease(w, Qt::Key_Space);
}

// Arrows to the cell and picks it with the space bar. The cell below should start with a blank,
// so that a type-ahead search on the space would land there instead.
inline void spacePick(QTableWidget* grid, int row, int column) {
    ASSERT_NO_FATAL_FAILURE(arrowTo(grid, row, column));
    if (QTableWidgetItem* below = grid->item(row + 1, column)) {
        ASSERT_TRUE(below->text().startsWith(' ')) << "the case would not catch a search on the space";
    }
    pressSpace(grid);
}

} // namespace quellsim::test
