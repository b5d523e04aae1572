/*
 * Drives the Calibrat widget with simulated typing and clicks, and checks three things: typed
 * entries land in the calibration settings, OK starts the run, and Cancel drops the edits. Each
 * test builds a CalibratFixture, which fills a model with the requested number of workloads,
 * prepares the menu calibration targets, then opens and shows the screen. The screen's onStartRun
 * hook only counts runs. Fields are found by object name and row through test::named. Message
 * boxes go to the scripted user port, and the tests read its recorded messages.
 */
#include "run/ui/calibrat.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "sim/calibration_settings.h"
#include "support/qt_print.h"
#include "support/scripted_user_port.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::named;

// Holds the screen through a QPointer so a test can see when the screen deletes itself. The
// destructor deletes whatever is still there, and deleting a null pointer does nothing.
struct CalibratFixture {
    AppContext app;
    test::ScriptedUserPort port;
    QPointer<Calibrat> screen;
    int runsStarted = 0;
    explicit CalibratFixture(int workloads) {
        app.port = &port;
        // The count is a 16-bit field, so the cast narrows; these tests use at most 25 workloads.
        app.model.configuration.workloadCount = static_cast<std::int16_t>(workloads);
        app.model.configuration.cpuCount = 2;
        app.model.xeta.available = 1;
        app.model.xeta.cpuCount = 1;
        for (int i = 1; i <= workloads; ++i) {
            app.model.workloads[i].name = "W" + std::to_string(i);
            app.model.workloads[i].pathLength = 1;
            app.model.workloads[i].xetaPathLength = 2;
        }
        // Targets are prepared before the screen is built, because opening it shows the prepared
        // values, such as the 20.00 checked in the first test.
        prepareMenuCalibrationTargets(app.calibration, app.model);
        screen = new Calibrat(app);
        // Replaces the run start with a counter, so tests can see how many runs OK started.
        screen->onStartRun = [this] { ++runsStarted; };
        screen->open();
        screen->show();
        // Makes the screen the active window so that focus changes and key clicks reach its
        // fields.
        QApplication::setActiveWindow(screen);
    }
    ~CalibratFixture() { delete screen.data(); }
    QLineEdit* field(const char* name, int row = -1) { return named<QLineEdit>(screen, name, row); }
    void click(const char* name) { QTest::mouseClick(named<QPushButton>(screen, name), Qt::LeftButton); }
    // Selecting all before typing makes the keystrokes replace the field's text rather than add to
    // it.
    void type(const char* name, int row, const QString& text) {
        QLineEdit* b = field(name, row);
        b->selectAll();
        QTest::keyClicks(b, text);
    }
};

// With 25 workloads page one holds 20 rows, so Next shows and page two starts at workload 21. Row
// 4 there is workload 25, which is why maxd row 4 reaches maxDifference[0][25]. Index 0 of target
// holds the general values and index 1 the XETA ones.
TEST(Calibrat, TypedValuesReachTheTablesOfTheirTypeAndOkStartsTheRun) {
    CalibratFixture f(25);
    EXPECT_EQ(f.screen->windowTitle(), "Calibration Screen for General Purpose CPs");
    EXPECT_EQ(f.field("ctarg", 0)->text(), "20.00");
    EXPECT_TRUE(named<QPushButton>(f.screen, "sNext")->isVisible());
    EXPECT_FALSE(named<QPushButton>(f.screen, "YOTA")->isEnabled());

    f.type("ctarg", 0, "30");
    f.click("sNext");
    EXPECT_EQ(f.field("wklnum", 0)->text(), " 21");
    EXPECT_FALSE(f.field("ctarg", 5)->isVisible());
    f.type("maxd", 4, "4");
    f.click("XETA");
    EXPECT_EQ(f.screen->windowTitle(), "Calibration Screen for XETA CPs");
    EXPECT_TRUE(f.field("ctarg", 0)->hasFocus());
    f.type("ctarg", 0, "15");
    // Sets a target-met flag before OK, which must clear it to 0.
    f.app.calibration.targetMet[2][3] = 1;
    // 150.5 becomes 150 seconds because halves round to the even neighbour.
    f.type("numint", -1, "150.5");
    f.click("Command2");

    const CalibrationSettings& cal = f.app.calibration;
    EXPECT_EQ(cal.target[0][1], 30.0);
    EXPECT_EQ(cal.maxDifference[0][25], 4.0);
    EXPECT_EQ(cal.target[1][21], 15.0);
    EXPECT_EQ(cal.checkIntervalSeconds, 150);
    EXPECT_EQ(cal.targetMet[2][3], 0);
    EXPECT_EQ(f.app.run.calibrationRun, 1);
    EXPECT_EQ(f.app.run.runMode, 0);
    EXPECT_EQ(f.runsStarted, 1);
    // The screen goes away through a deferred delete, so posted deletions are flushed before the
    // QPointer is checked.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.screen.isNull()); // unloaded
    EXPECT_TRUE(f.port.messages.empty());
}

// Each case builds a fresh three-workload fixture and enters one value that OK must refuse: zero
// or negative seconds per pass, a zero target, a negative maximum difference or a 500 % target.
// Each case must raise exactly one Value Error, leave the screen shown and start no run.
TEST(Calibrat, OkRefusesTargetsNoRunCanMeetAndStaysOpen) {
    const struct {
        const char* field;
        int row;
        const char* text;
    } cases[] = {{"numint", -1, "0"},
                 {"numint", -1, "-20"},
                 {"ctarg", 0, "0"},
                 {"maxd", 1, "-1"},
                 {"ctarg", 2, "500"}};
    for (const auto& c : cases) {
        CalibratFixture f(3);
        f.app.run.calibrationRun = 0;
        f.type(c.field, c.row, c.text);
        f.click("Command2");
        EXPECT_EQ(f.runsStarted, 0) << c.field << " " << c.text;
        ASSERT_EQ(f.port.messages.size(), 1u) << c.field << " " << c.text;
        EXPECT_EQ(f.port.messages[0].title, "Value Error");
        EXPECT_FALSE(f.screen.isNull());
        EXPECT_TRUE(f.screen->isVisible());
        EXPECT_EQ(f.app.run.calibrationRun, 0);
    }
}

// Cancel drops the typed 44 for workload 2, so its prepared 20 stays, and it resets calibrationRun
// to 0.
TEST(Calibrat, CancelDropsTheShownEditsAndEndsTheCalibration) {
    CalibratFixture f(3);
    f.app.run.calibrationRun = 1;
    f.type("ctarg", 1, "44");
    f.click("Cancel");
    EXPECT_EQ(f.app.calibration.target[0][2], 20.0);
    EXPECT_EQ(f.app.run.calibrationRun, 0);
    EXPECT_EQ(f.runsStarted, 0);
}

// The focused target field turns red while the field beside it stays blue. F1 passes the focused
// field's help lines to onFieldHelp, and row 1 names workload 2.
TEST(Calibrat, FocusColoursAndFieldHelp) {
    CalibratFixture f(3);
    std::vector<std::string> help;
    f.screen->onFieldHelp = [&](const std::vector<std::string>& lines) { help = lines; };
    QApplication::setActiveWindow(f.screen);
    QLineEdit* target = f.field("ctarg", 1);
    target->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(target->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(f.field("maxd", 1)->palette().color(QPalette::Text), QColor(0, 0, 255));
    QTest::keyClick(target, Qt::Key_F1);
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help[0], "Field Name => Single CPU % Busy Target - (Workload # 2)\"");
}

} // namespace
} // namespace quellsim
