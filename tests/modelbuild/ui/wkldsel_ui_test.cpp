#include <QRadioButton>

#include "build_ui_fixture.h"
#include "shell/screen_fit.h"
#include "support/fit_checks.h"

namespace quellsim::test {
namespace {

class WkldselTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        prepare();
    }

    void prepare() {
        screen = screens().get<Wkldsel>();
        // "Sel", the name and the class or group columns; grid row 1 is the uncaptured time.
        QTableWidget* grid = screen->grid();
        grid->setColumnCount(3);
        grid->setHorizontalHeaderLabels({"Sel", "Workload", "PGN"});
        const char* names[] = {"Uncaptured Time", "PAYROLL_LONG", "ONLINE"};
        grid->setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(" "));
            grid->setItem(r, 1, new QTableWidgetItem(names[r]));
            grid->setItem(r, 2, new QTableWidgetItem(QString::number(r)));
        }
        WorkloadSelection& sel = app().build.selection;
        sel.rowCount = 3;
        sel.rows[1].workloadName = "PAYROLL_LONG";
        sel.rows[1].serviceClass = "BATCHCLS";
        sel.rows[2].workloadName = "ONLINE";
        sel.rows[2].serviceClass = "ONLINECL";
    }

    std::string cell(int row, int column) {
        return screen->grid()->item(row - 1, column)->text().toStdString();
    }

    // Marks grid row `row` and acts on the type dialog while it is up.
    void mark(int row, const std::function<void(QWidget*)>& inDialog) {
        whileModal([&] { screen->toggleMark(row); }, inDialog);
    }

    Wkldsel* screen = nullptr;
};

TEST_F(WkldselTest, MarkingAsksTypeAndNameByNamingMode) {
    struct Case {
        const char* mode;
        std::int16_t classNameMode;
        int nameColumn;
    };
    for (const Case& c : {Case{"group", 0, 1}, Case{"class", 1, 2}}) {
        SCOPED_TRACE(c.mode);
        prepare();
        app().build.selection.classNameMode = c.classNameMode;
        WorkloadSelectionRow& row = app().build.selection.rows[1];
        mark(2, [&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName().toStdString(), "seltype");
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Select Workload Type");
            EXPECT_EQ(cell(2, 0), "X");
            EXPECT_EQ(row.workloadType.str(), "M");
            EXPECT_TRUE(child<QRadioButton>(dialog, "Option1")->isChecked());
            // The first 8 characters of the row's name.
            EXPECT_EQ(text(child<QLineEdit>(dialog, "swklname")), c.classNameMode ? "BATCHCLS" : "PAYROLL_");
            child<QRadioButton>(dialog, "Option3")->click();
            child<QLineEdit>(dialog, "swklname")->setText("PAYROLL");
            click(dialog, "Command1");
        });
        EXPECT_EQ(cell(2, 0), "X B");
        EXPECT_TRUE(row.marked);
        EXPECT_EQ(row.workloadType.str(), "B");
        EXPECT_EQ(cell(2, c.nameColumn), "PAYROLL");
        if (c.classNameMode) {
            EXPECT_EQ(row.serviceClass.str(), "PAYROLL ");
            EXPECT_EQ(row.workloadName.str(), "PAYROLL_LONG    ");
            EXPECT_EQ(cell(2, 1), "PAYROLL_LONG");
        } else {
            EXPECT_EQ(row.workloadName.str(), "PAYROLL         ");
            EXPECT_EQ(cell(2, 2), "1");
        }
        // A marked row is unmarked at once, without the dialog.
        screen->toggleMark(2);
        EXPECT_EQ(cell(2, 0), " ");
        EXPECT_FALSE(row.marked);
        screens().unload<Wkldsel>();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WkldselTest, CancelUnmarksAndTheCloseBoxKeepsTheMark) {
    WorkloadSelectionRow& row = app().build.selection.rows[2];
    mark(3, [&](QWidget* dialog) {
        child<QRadioButton>(dialog, "Option2")->click();
        click(dialog, "Command2");
    });
    EXPECT_EQ(cell(3, 0), " ");
    EXPECT_FALSE(row.marked);
    EXPECT_EQ(row.workloadType.str(), "S");

    mark(3, [&](QWidget* dialog) {
        child<QRadioButton>(dialog, "Option2")->click();
        dialog->close();
    });
    EXPECT_EQ(cell(3, 0), "X");
    EXPECT_TRUE(row.marked);
    EXPECT_EQ(row.workloadType.str(), "S");
    EXPECT_EQ(row.workloadName.str(), "ONLINE          ");
}

TEST_F(WkldselTest, SpaceBarMarksLikeAClick) {
    screen->show();
    screen->grid()->setCurrentCell(2, 1);
    whileModal([&] { QTest::keyClick(screen->grid(), Qt::Key_Space); },
               [&](QWidget* dialog) { click(dialog, "Command1"); });
    EXPECT_EQ(cell(3, 0), "X M");
}

TEST_F(WkldselTest, SpaceBarMarksTheHighlightedRowOnly) {
    // Unmarked rows read " ": a search on the space would move to the next unmarked row.
    screen->show();
    screen->grid()->setCurrentCell(0, 0);
    whileModal([&] { spacePick(screen->grid(), 1, 0); }, [&](QWidget* dialog) { click(dialog, "Command1"); });
    EXPECT_EQ(cell(2, 0).substr(0, 1), "X");
    EXPECT_EQ(cell(3, 0), " ");
    EXPECT_TRUE(app().build.selection.rows[1].marked);
    EXPECT_FALSE(app().build.selection.rows[2].marked);
}

// The type dialog is small and its caption says what it asks: its title bar shows the caption
// whole.
TEST_F(WkldselTest, TheTypeDialogIsAsWideAsItsCaptionNeeds) {
    ShippedFont font;
    screen->show();
    int width = 0;
    mark(2, [&](QWidget* dialog) {
        width = dialog->width();
        click(dialog, "Command1");
    });
    EXPECT_GE(width, QFontMetrics(QApplication::font()).horizontalAdvance("Select Workload Type") +
                         kTitleBarAllowance);
}

// The type dialog is modal and asks for neither a minimise nor a maximise box; it keeps the size
// it opens at, so that no window manager offers to maximise it.
TEST_F(WkldselTest, TheTypeDialogIsModalWithoutMinimiseOrMaximise) {
    screen->show();
    mark(2, [&](QWidget* dialog) {
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(dialog->minimumSize(), dialog->size());
        EXPECT_EQ(dialog->maximumSize(), dialog->size());
        click(dialog, "Command1");
    });
}

} // namespace
} // namespace quellsim::test
