// The processor grids every screen opens on demand, driven by the keys: Escape closes an open
// grid without a pick, gives the focus back to the control that opened it, and goes no further,
// so the dialog around the grid stays open.

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "model/processor_table.h"
#include "shell/app_context.h"
#include "shell/processor_grid.h"
#include "shell/wizard_processor_grid.h"

namespace quellsim::test {
namespace {

TEST(ProcessorGridKeys, EscapeClosesTheOpenGridWithoutAPickAndLeavesItsDialogOpen) {
    ProcessorTable table;
    ASSERT_FALSE(loadProcessorTable({"Q118-K40           1     63.0", "Q900-A4            4    600.0",
                                     "Q226-T10           2   964.0"},
                                    table)
                     .has_value());
    AppContext app;
    struct Case {
        const char* what;
        bool wizard; // the run wizards' grid, else the grid of the definition screens and the build
    } cases[] = {{"processor grid", false}, {"wizard processor grid", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        auto* layout = new QHBoxLayout(&dialog);
        auto* opener = new QPushButton("S", &dialog);
        auto* other = new QPushButton("OK", &dialog);
        ProcessorGrid* grid =
            c.wizard ? new WizardProcessorGrid(app, &dialog) : new ProcessorGrid(&dialog, 0);
        layout->addWidget(opener);
        layout->addWidget(other);
        layout->addWidget(grid);
        grid->load(table.all);
        grid->putAtTop(1, true);
        grid->hide();
        int picks = 0;
        QObject::connect(grid, &QTableWidget::cellClicked, [&picks] { ++picks; });
        if (auto* wizardGrid = qobject_cast<WizardProcessorGrid*>(grid))
            QObject::connect(wizardGrid, &WizardProcessorGrid::picked, [&picks] { ++picks; });
        // As the screens open it: shown in front with the focus.
        QObject::connect(opener, &QPushButton::clicked, [grid] {
            if (auto* wizardGrid = qobject_cast<WizardProcessorGrid*>(grid)) {
                wizardGrid->open();
                return;
            }
            grid->show();
            grid->raise();
            grid->setFocus(Qt::OtherFocusReason);
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        ASSERT_TRUE(grid->isVisible());
        ASSERT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Down);
        const int current = grid->currentRow();

        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_FALSE(grid->isVisible());
        EXPECT_TRUE(dialog.isVisible()) << "Escape closed the dialog as well";
        EXPECT_EQ(QApplication::focusWidget(), opener);
        EXPECT_EQ(picks, 0);
        EXPECT_EQ(grid->currentRow(), current);

        // A closed grid leaves Escape to its dialog.
        QTest::keyClick(opener, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
} // namespace quellsim::test
