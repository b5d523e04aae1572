/*
 * Tests the Step 6 date/time selection screen. Each test starts the program and opens the build
 * screen. It then writes an LPAR extract, names it in the build screen's LPAR box and presses Step
 * 6. A picked cell should record an interval in `app().build`, fill the build screen's LPAR, date
 * and time boxes and close the screen. A refused cell should beep, and a refused extract should
 * give a message. `SetUp` has to run before `step6`, which needs `build`.
 */
#include <functional>

#include "build_ui_fixture.h"

namespace quellsim::test {
namespace {

class DatimselTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        app().model.changed = 0;
        build = openBuild();
        ASSERT_NE(build, nullptr);
    }

    // Step 6 on an extract of these lines; the date/time screen it opened, or null.
    Datimsel* step6(const std::string& extract) {
        // Every call rewrites the same LPAR.RPT under `root`, so a second call in one test reads
        // the new lines. The result is null when the extract was refused and no screen stayed up.
        const auto path = root / "LPAR.RPT";
        writeFile(path, extract);
        build->cputext()->setText(QString::fromStdString(path.string()));
        click(build, "seldatim");
        return screens().find<Datimsel>();
    }
    // `row` counts from 1 and `column` from 0. Posted deletions are sent so that a screen closed
    // by the pick is gone before `find` looks for it.
    void clickCell(Datimsel* d, int row, int column) {
        QTableWidget* grid = d->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row - 1, column)).center());
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Build2* build = nullptr;
};

// Columns are Sysid, Date, Time, PROD, TEST and Total. The grid rows are the 10.00, 10.15 and
// 10.30 intervals. The third row's date has trailing characters and its time has no seconds.
const std::string kTwoLpars = "\"Sysid\",\"Date\",\"Time\",\"PROD   \",\"TEST\",\"Total\"\r\n"
                              "\" \"\r\n"
                              "\"SYSA\",\"2026-03-01\",\"10.00.00\",40.5,7.126,47.626\r\n"
                              "\r\n"
                              "\"SYSA\",\"2026-03-01\",\"10.15.00\",41,8,49\r\n"
                              "\"SYSA\",\"2026-03-01xx\",\"10.30\",42.25,9.5,51.75\r\n";

TEST_F(DatimselTest, PickingAnLparCellRecordsTheInterval) {
    Datimsel* d = step6(kTwoLpars);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle().toStdString(), "Date/Time Selection Screen");
    QTableWidget* grid = d->grid();
    ASSERT_EQ(grid->columnCount(), 6);
    // The quoted blank and the empty line are no intervals; busy figures show two decimals.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 4)->text().toStdString(), "7.13");
    // The cell that starts current is the first interval's first LPAR column.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 3);

    // Picks the third interval's TEST cell. The date keeps its first ten characters and the time
    // is padded to eight, as the expectations show.
    clickCell(d, 3, 4);
    const IntervalSelection& s = app().build.interval;
    EXPECT_EQ(s.lparName, "TEST");
    EXPECT_EQ(s.lparCount, 2);
    EXPECT_EQ(s.gridRow, 3.0f);
    EXPECT_EQ(s.date.str(), "2026-03-01");
    EXPECT_EQ(s.time.str(), "10.30   ");
    EXPECT_DOUBLE_EQ(s.lparBusyPercent, 9.5);
    EXPECT_DOUBLE_EQ(s.totalBusyPercent, 51.75);
    // The interval's LPAR table counts from 1, and PROD's header blanks are trimmed.
    const IntervalLparTable& lpars = app().build.intervalLpars[kGeneralType];
    EXPECT_EQ(lpars[1].name, "PROD");
    EXPECT_EQ(lpars[2].name, "TEST");
    EXPECT_EQ(lpars[1].busyPercent, 42.25f);
    EXPECT_EQ(lpars[2].busyPercent, 9.5f);
    EXPECT_EQ(screens().find<Datimsel>(), nullptr);
    EXPECT_EQ(text(child<QLineEdit>(build, "lpnlab")), "TEST");
    EXPECT_EQ(text(child<QLineEdit>(build, "datlab")), "2026-03-01");
    EXPECT_EQ(text(child<QLineEdit>(build, "timlab")), "10.30   ");
}

TEST_F(DatimselTest, OnlyLparColumnsCanBePicked) {
    Datimsel* d = step6(kTwoLpars);
    ASSERT_NE(d, nullptr);
    // Sysid, Date, Time (0 to 2) and Total (5) are not LPAR columns, so each click should beep
    // once and leave the screen open with nothing recorded.
    for (int column : {0, 1, 2, 5}) {
        SCOPED_TRACE(column);
        // Reset per column so that each click's beep is counted alone.
        port.beeps = 0;
        clickCell(d, 1, column);
        EXPECT_EQ(port.beeps, 1);
        EXPECT_EQ(screens().find<Datimsel>(), d);
        EXPECT_TRUE(app().build.interval.lparName.empty());
    }
}

TEST_F(DatimselTest, SpaceBarPicksRounded) {
    Datimsel* d = step6(kTwoLpars);
    ASSERT_NE(d, nullptr);
    // Row 0, column 4 holds TEST's 7.126, so the recorded busy is the shown 7.13, not the
    // extract's figure.
    d->grid()->setCurrentCell(0, 4);
    QTest::keyClick(d->grid(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(app().build.interval.lparName, "TEST");
    EXPECT_DOUBLE_EQ(app().build.interval.lparBusyPercent, 7.13);
}

// A pick brings the build screen back with the focus on Step 7, the step that goes on from the
// interval, whether the cell was clicked or picked with the space bar.
TEST_F(DatimselTest, APickGoesOnToStepSeven) {
    const struct {
        const char* how;
        std::function<void(Datimsel*)> pick;
    } cases[] = {
        {"a click", [&](Datimsel* d) { clickCell(d, 2, 3); }},
        {"the space bar",
         [&](Datimsel* d) {
             d->grid()->setFocus(Qt::OtherFocusReason);
             d->grid()->setCurrentCell(1, 3);
             QTest::keyClick(d->grid(), Qt::Key_Space);
             QApplication::processEvents();
             QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Step 6 pressed from the keyboard: its button has the focus.
        child(build, "seldatim")->setFocus(Qt::OtherFocusReason);
        Datimsel* d = step6(kTwoLpars);
        ASSERT_NE(d, nullptr);
        c.pick(d);
        ASSERT_EQ(screens().find<Datimsel>(), nullptr);
        // Grid row 2 is the 10.15.00 interval.
        EXPECT_EQ(text(child<QLineEdit>(build, "timlab")), "10.15.00");
        // `selwkl` is the Step 7 button.
        EXPECT_EQ(build->focusWidget(), child(build, "selwkl"));
    }
}

// With Total as the only figure column, column 3 is Total itself. The pick records it with an LPAR
// count of 0 and the same busy for the LPAR and the total.
TEST_F(DatimselTest, SingleImageExtractPicksItsTotal) {
    Datimsel* d = step6("\"Sysid\",\"Date\",\"Time\",\"Total\"\r\n\" \"\r\n"
                        "\"SYSA\",\"2026-03-01\",\"10.00.00\",55.5\r\n");
    ASSERT_NE(d, nullptr);
    clickCell(d, 1, 3);
    EXPECT_EQ(app().build.interval.lparName, "Total");
    EXPECT_EQ(app().build.interval.lparCount, 0);
    EXPECT_DOUBLE_EQ(app().build.interval.lparBusyPercent, 55.5);
    EXPECT_DOUBLE_EQ(app().build.interval.totalBusyPercent, 55.5);
}

TEST_F(DatimselTest, CancelKeepsTheEarlierPick) {
    Datimsel* d = step6(kTwoLpars);
    ASSERT_NE(d, nullptr);
    clickCell(d, 1, 3);
    // The second call writes the same lines again, so the PROD pick from row 1 is what Cancel
    // should leave in place.
    d = step6(kTwoLpars);
    ASSERT_NE(d, nullptr);
    // `Command2` is the screen's cancel button.
    click(d, "Command2");
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens().find<Datimsel>(), nullptr);
    EXPECT_EQ(app().build.interval.lparName, "PROD");
    EXPECT_EQ(text(child<QLineEdit>(build, "lpnlab")), "PROD");
}

TEST_F(DatimselTest, The999thIntervalIsRefusedWithAMessage) {
    std::string extract = "\"Sysid\",\"Date\",\"Time\",\"Total\"\r\n\" \"\r\n";
    // Of these 999 interval lines the grid keeps 998, and a single message reports the limit.
    for (int i = 0; i < 999; ++i)
        extract += "\"SYSA\",\"2026-03-01\",\"10.00.00\"," + std::to_string(i) + "\r\n";
    port.messages.clear();
    Datimsel* d = step6(extract);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->grid()->rowCount(), 998);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Row Count Too Large");
    EXPECT_EQ(port.messages[0].text, "Maximum # of Rows exceeds limit of 1000");
}

TEST_F(DatimselTest, MoreLparsThanTheTablesHoldIsRefused) {
    std::string header = "\"Sysid\",\"Date\",\"Time\"";
    std::string line = "\"SYSA\",\"2026-03-01\",\"10.00.00\"";
    // 61 LPAR columns plus Total. `step6` should return null and show one File Error message.
    for (int i = 0; i < 61; ++i) {
        header += ",\"L" + std::to_string(i) + "\"";
        line += ",1";
    }
    port.messages.clear();
    EXPECT_EQ(step6(header + ",\"Total\"\r\n\" \"\r\n" + line + ",61\r\n"), nullptr);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Error");
}

} // namespace
} // namespace quellsim::test
