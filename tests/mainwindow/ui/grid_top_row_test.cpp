// The processor grids of the build, the run wizard and the multi-image windows, opened by their S
// buttons in the program's own windows: a grid opens with the processor it is positioned on as
// its top row, and after a pick with the row picked at the top, however far down the list the row
// lies.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>

#include "shell/processor_grid.h"
#include "shell_fixture.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// The shown window or screen of that name.
QWidget* shownNamed(const QString& name) {
    if (QWidget* w = shownWindow(name))
        return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class GridTopRowTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped table: the rows the grids open on lie below the first rows in sight.
        useShippedProcessorTable();
        startMaximised();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }
};

// The grid's list row in sight at its top (1-based).
int topRow(const ProcessorGrid* grid) {
    return grid->rowAt(0) + 1;
}

TEST_F(GridTopRowTest, AGridOpensWithItsProcessorAtTheTopAndAfterAPickWithTheRowPicked) {
    // Rows of the shipped table: the model's processor Q118-K40 is row 7 of the whole list; the
    // run wizards' specialty processor Q334-V20 is row 9 of the XETA-capable list and row 1 of the
    // YOTA-capable one.
    const struct {
        const char* what;
        const char* menu;
        const char* window;     // what the menu shows
        const char* stepButton; // a button of it that shows the grid's window modal, or null
        const char* step;       // that window
        const char* yes;        // the Y that lets the grid's line be used, or null
        int yesIndex;
        const char* typed; // a description typed before S, which S searches for, or null
        const char* sel;
        int selIndex;
        const char* grid;
        int top;     // list row at the top when it opens
        int current; // its current row then
    } cases[] = {
        {"build", "mnbuild", "build2", nullptr, nullptr, nullptr, -1, nullptr, "sel", -1, "cputable", 7, 7},
        // S puts the first row with the typed description at the top and moves no current row.
        {"build's XETA step", "mnbuild", "build2", "xreport", "xetaopt", "Option1", -1, "Q334-V22", "sel", -1,
         "cputable", 11, 1},
        {"build's YOTA step", "mnbuild", "build2", "yreport", "yotaopt", "Option1", -1, "Q334-V24", "sel", -1,
         "cputable", 5, 1},
        {"run wizard", "mnuwiz", "runwizard", nullptr, nullptr, nullptr, -1, nullptr, "sel", 0, "cputable", 7,
         7},
        {"multi-image wizard's CPU Selection Form", "mnmiwiz", "mirunwiz1", "procdspl", "cputablwiz", nullptr,
         -1, nullptr, "sel", 0, "cputable", 7, 7},
        {"multi-image wizard's XETA CPU Selection Form", "mnmiwiz", "mirunwiz1", "xprocdspl", "xcputablwiz",
         "Option1", 0, nullptr, "sel", 0, "xcputable", 9, 9},
        {"multi-image wizard's YOTA CPU Selection Form", "mnmiwiz", "mirunwiz1", "yprocdspl", "ycputablwiz",
         "Option1", 0, nullptr, "sel", 0, "ycputable", 1, 1},
        {"multi-image screen", "mnumi", "multiim", nullptr, nullptr, nullptr, -1, nullptr, "sel", -1,
         "cputable", 7, 7},
        {"multi-image screen's XETA line", "mnumi", "multiim", nullptr, nullptr, "Option1", -1, nullptr,
         "xsel", -1, "xcputable", 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto inside = [&](QWidget* w) {
            QApplication::setActiveWindow(w->window());
            if (c.yes)
                named<QRadioButton>(w, c.yes, c.yesIndex)->click();
            if (c.typed)
                named<QLineEdit>(w, "cpudescr")->setText(c.typed);
            auto* grid = named<ProcessorGrid>(w, c.grid);
            auto* sel = named<QPushButton>(w, c.sel, c.selIndex);
            ASSERT_TRUE(grid && sel);
            QTest::mouseClick(sel, Qt::LeftButton);
            ASSERT_TRUE(grid->isVisible());
            EXPECT_EQ(topRow(grid), c.top);
            EXPECT_EQ(grid->currentListRow(), c.current);

            // A pick two rows further down, then S again.
            const int picked = c.top + 2;
            const QRect cell = grid->visualItemRect(grid->item(picked - 1, 1));
            ASSERT_TRUE(grid->viewport()->rect().contains(cell.center()));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            ASSERT_FALSE(grid->isVisible()) << "the pick did not fold the grid";
            QTest::mouseClick(sel, Qt::LeftButton);
            ASSERT_TRUE(grid->isVisible());
            EXPECT_EQ(topRow(grid), picked) << "after the pick";
            EXPECT_EQ(grid->currentListRow(), picked) << "after the pick";
            QTest::keyClick(grid, Qt::Key_Escape);
        };
        action(c.menu)->trigger();
        QWidget* w = shownNamed(c.window);
        ASSERT_NE(w, nullptr) << c.window << " is not shown";
        if (c.stepButton) {
            whileModal([&] { named<QPushButton>(w, c.stepButton)->click(); }, c.step,
                       [&](QWidget* modal) {
                           inside(modal);
                           closeModal(modal);
                       });
        } else {
            inside(w);
        }
        w->window()->hide();
    }
}

} // namespace
} // namespace quellsim::test
