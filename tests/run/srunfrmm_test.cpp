/*
 * Checks the Srunfrmm run monitor window: that it creates every named control, that render copies
 * a RunMonitorView into those controls, and that its buttons, keys and window state write flags
 * into app.run and fire its callbacks. MonitorFixture fills a model with workloads numbered from
 * 1, builds the monitor, resets its view from the model and run state, renders it and shows it.
 * Tests then either edit the view and render again, or click and press keys and read the run
 * flags. The last test builds its own monitor to check focus policies and font size under both tab
 * modes.
 */
#include "run/ui/srunfrmm.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "support/qt_print.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::named;

struct MonitorFixture {
    AppContext app;
    std::unique_ptr<Srunfrmm> monitor;
    // The xeta flag decides whether the XETA button is enabled; workloads are filled from index 1
    // up to the count.
    explicit MonitorFixture(int workloads, bool xeta = false) {
        app.model.xeta.available = xeta;
        app.model.configuration.workloadCount = static_cast<std::int16_t>(workloads);
        for (int i = 1; i <= workloads; ++i) {
            app.model.workloads[i].name = "WKL" + std::to_string(i);
            app.model.workloads[i].transactionType = "S";
        }
        app.model.fileName = "/m/a.sim";
        monitor = std::make_unique<Srunfrmm>(app);
        // The view is reset from the model and run state, then drawn once and shown, so each test
        // starts with controls that already hold the fixture's model.
        resetMonitorView(monitor->view(), app.model, app.run);
        monitor->render();
        monitor->show();
    }
};

TEST(Srunfrmm, HasEveryNamedControl) {
    MonitorFixture f(3);
    QWidget* m = f.monitor.get();
    EXPECT_EQ(m->objectName(), "srunfRMM");
    for (const char* name :
         {"rcfname", "stime", "rtime", "pcpu", "mlcpu", "mpcpu", "callab", "numcals", "cdiff", "cmiss"})
        EXPECT_NE(named<QLineEdit>(m, name), nullptr) << name;
    for (const char* name :
         {"bstop", "bcontinue", "breturn", "bprint", "Bgraph1", "Bgraph2", "Gencp", "XETA", "YOTA", "sNext"})
        EXPECT_NE(named<QPushButton>(m, name), nullptr) << name;
    EXPECT_NE(named<QProgressBar>(m, "ProgressBar1"), nullptr);
    // The 14 column captions all share the name label1 and are told apart by index; index 12 holds
    // "AQLen".
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(named<QLineEdit>(m, "label1", i), nullptr) << i;
    for (const char* name :
         {"wklnum", "wklname", "xcount", "cpuperc", "pgpflts", "cpur", "nqlabel", "aqlen", "respc", "elong"})
        for (int r = 0; r < kMonitorRows; ++r)
            EXPECT_NE(named<QLineEdit>(m, name, r), nullptr) << name << r;
    EXPECT_EQ(named<QPushButton>(m, "bcontinue")->text(), "Restart");
    EXPECT_EQ(named<QLineEdit>(m, "label1", 12)->text(), "AQLen");
    // Building the monitor records a positive row height in the run state.
    EXPECT_GT(f.app.run.monitorRowHeight, 0);
}

// render copies each field's text, shows a row's colour as its text colour (target met is 255,0,0,
// the default on row 0 is blue), sets the caption as the window title and sets the progress range
// and value. With 3 workloads, rows 0 to 2 are visible and row 3 is hidden; callab is hidden and
// Restart is disabled.
TEST(Srunfrmm, DrawsTheViewIntoItsControls) {
    MonitorFixture f(3);
    RunMonitorView& v = f.monitor->view();
    v.stime.text = "123.45";
    v.rows[1].colour = kTargetMetRed;
    v.field(1, kXcount).text = "42";
    v.caption = "Simulator Running  -  XETA CP Display";
    v.progressMax = 500;
    v.progressValue = 250;
    f.monitor->render();
    QWidget* m = f.monitor.get();
    EXPECT_EQ(named<QLineEdit>(m, "stime")->text(), "123.45");
    EXPECT_EQ(named<QLineEdit>(m, "xcount", 1)->text(), "42");
    EXPECT_EQ(named<QLineEdit>(m, "xcount", 1)->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(named<QLineEdit>(m, "xcount", 0)->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(m->windowTitle(), "Simulator Running  -  XETA CP Display");
    EXPECT_TRUE(named<QLineEdit>(m, "wklname", 2)->isVisible());
    EXPECT_FALSE(named<QLineEdit>(m, "wklname", 3)->isVisible());
    EXPECT_FALSE(named<QLineEdit>(m, "callab")->isVisible());
    EXPECT_FALSE(named<QPushButton>(m, "bcontinue")->isEnabled());
    EXPECT_EQ(named<QProgressBar>(m, "ProgressBar1")->maximum(), 500);
    EXPECT_EQ(named<QProgressBar>(m, "ProgressBar1")->value(), 250);
}

// With 25 workloads and XETA available, XETA is enabled and YOTA is not. Stop in runMode 1 sets
// both stop flags, and XETA sets displayType 1, marks the switch and refreshes. sNext shows the
// second page, which starts at workload 21, so rows 0 to 4 hold workloads 21 to 25; the button
// then reads "Back" and refreshes again.
TEST(Srunfrmm, ButtonsSetTheRunFlags) {
    MonitorFixture f(25, true);
    EXPECT_TRUE(named<QPushButton>(f.monitor.get(), "XETA")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(f.monitor.get(), "YOTA")->isEnabled());
    int refreshes = 0;
    f.monitor->onRefresh = [&] { ++refreshes; };
    QWidget* m = f.monitor.get();

    f.app.run.runMode = 1;
    QTest::mouseClick(named<QPushButton>(m, "bstop"), Qt::LeftButton);
    EXPECT_EQ(f.app.run.stopRequested, 1);
    EXPECT_EQ(f.app.run.stopSequenceRequested, 1);

    QTest::mouseClick(named<QPushButton>(m, "XETA"), Qt::LeftButton);
    EXPECT_EQ(f.app.run.displayType, 1);
    EXPECT_EQ(f.app.run.displaySwitched, 1);
    EXPECT_EQ(refreshes, 1);

    QPushButton* next = named<QPushButton>(m, "sNext");
    ASSERT_TRUE(next->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(next->text(), "Back");
    EXPECT_EQ(named<QLineEdit>(m, "wklnum", 0)->text(), "21");
    EXPECT_TRUE(named<QLineEdit>(m, "wklname", 4)->isVisible());
    EXPECT_FALSE(named<QLineEdit>(m, "wklname", 5)->isVisible());
    // The button sits right under the last row of the page.
    EXPECT_GT(next->y(), named<QLineEdit>(m, "wklname", 4)->y());
    EXPECT_EQ(refreshes, 2);
}

// F1 in a row field gives three help lines; row index 3 is named as "Workload # 4".
TEST(Srunfrmm, F1InARowFieldListsItsHelp) {
    MonitorFixture f(5);
    std::vector<std::string> shown;
    f.monitor->onFieldHelp = [&](const std::vector<std::string>& lines) { shown = lines; };
    QTest::keyClick(named<QLineEdit>(f.monitor.get(), "cpur", 3), Qt::Key_F1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Field Name => CPUR - (Workload # 4)");
}

// Minimising sets monitorMinimized to 1 and restoring sets it back to 0. Closing calls onClosed
// and sets stopRequested but, unlike Stop in runMode 1, not stopSequenceRequested.
TEST(Srunfrmm, ClosingStopsTheRunAndMinimisingIsRecorded) {
    MonitorFixture f(2);
    bool closed = false;
    f.monitor->onClosed = [&] { closed = true; };
    f.monitor->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_EQ(f.app.run.monitorMinimized, 1);
    f.monitor->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(f.app.run.monitorMinimized, 0);
    f.monitor->close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(f.app.run.stopRequested, 1);
    EXPECT_EQ(f.app.run.stopSequenceRequested, 0);
}

} // namespace
} // namespace quellsim

namespace quellsim {
namespace {

// Text boxes take StrongFocus, and so are tab stops, only when expandedTab is set, and ClickFocus
// otherwise; buttons keep StrongFocus in both modes. Row boxes use app.scale.fontSize.
TEST(Srunfrmm, TextBoxesAreTabStopsOnlyInExpandedTabMode) {
    for (int expanded : {0, 1}) {
        AppContext app;
        app.view.expandedTab = static_cast<std::int16_t>(expanded);
        app.scale.fontSize = 11;
        Srunfrmm monitor(app);
        const Qt::FocusPolicy expected = expanded ? Qt::StrongFocus : Qt::ClickFocus;
        const struct {
            const char* name;
            int index;
        } boxes[] = {{"xcount", 0}, {"wklname", 7}, {"stime", -1}, {"label1", 3}};
        for (const auto& b : boxes)
            EXPECT_EQ(named<QLineEdit>(&monitor, b.name, b.index)->focusPolicy(), expected) << b.name;
        EXPECT_EQ(named<QPushButton>(&monitor, "bstop")->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(named<QLineEdit>(&monitor, "cpur", 3)->font().pointSizeF(), 11);
    }
}

} // namespace
} // namespace quellsim
