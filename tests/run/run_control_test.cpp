// Runs of the real engine driven through the run control and the monitor window.

#include "mainwindow/ui/main_program_commands.h"
#include "sim/sim_fixtures.h"

#include "run/ui/run_control.h"
#include "screens/general/general_screens.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "common/number_format.h"
#include "common/numbers.h"
#include "run/ui/calibrat.h"
#include "run/ui/srunfrmm.h"
#include "run/workload_result.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "support/qt_print.h"
#include "support/scripted_user_port.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::flushDeletes;
using test::named;

using test::addWorkload;
using test::makeModel;

// Two online workloads and a batch workload on one 100-MIPS CP, 200 steps of 0.01 s.
Model smallModel(int extraWorkloads = 0, double runTime = 2.0) {
    // With the default runTime of 2.0 s and steps of 0.01 s the run has 200 steps, the count the
    // tests expect at its end; a runTime of 20000.0 gives 2000000 steps.
    Model m = makeModel(1, 100, 0.01, runTime);
    m.fileName = "/models/small.sim";
    // The tests number workloads from 1 and show workload i in row i - 1, so this is workload 1 in
    // row 0, the next is workload 2 and the batch workload is workload 3.
    addWorkload(m, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
    addWorkload(m, {.type = "S", .pathLength = 2.0, .arrivalRate = 10, .users = 400, .priority = 1});
    addWorkload(m, {.type = "B", .pathLength = 5.0, .users = 1, .priority = 5});
    // Extra workloads come after the three above, so smallModel(22) gives workloads 1 to 25, with
    // 4 to 25 all alike.
    for (int i = 0; i < extraWorkloads; ++i)
        addWorkload(m, {.type = "S", .pathLength = 0.1, .arrivalRate = 5, .users = 400, .priority = 3});
    return m;
}

// The member order matters: registry and commands are built from app, so app must be declared and
// constructed before them.
struct RunFixture {
    AppContext app;
    test::ScriptedUserPort port;
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    // The model is moved in, and app is pointed at the fixture's own port, registry and commands,
    // so every run in a test reports to the scripted port and loads its screens into this
    // registry.
    explicit RunFixture(Model m) {
        app.model = std::move(m);
        app.port = &port;
        app.screens = &registry;
        app.commands = &commands;
        app.runEventTurnSeconds = 0; // the tests act at given steps
    }
    // Unloads the monitor and each screen a run or the calibration may have loaded, then flushes
    // deferred deletes so those widgets are destroyed while app and registry still exist.
    ~RunFixture() {
        unloadRunMonitor(app);
        registry.unload<Calibrat>();
        registry.unload<Screen1s>();
        registry.unload<Screen2s>();
        registry.unload<Screen3s>();
        flushDeletes();
    }
    // This is null when no monitor is loaded, as after a failed model check.
    Srunfrmm* monitor() { return loadedRunMonitor(app); }
    // A row of -1 looks the field up without a row index. A field that is not found reads as
    // "<missing>", so the expectation fails with a readable value instead of dereferencing null.
    QString text(const char* name, int row = -1) {
        auto* box = named<QLineEdit>(monitor(), name, row);
        return box ? box->text() : QString("<missing>");
    }
    // Unlike text, enabled and click dereference the lookup directly, so a wrong button name
    // crashes the test instead of failing an expectation.
    bool enabled(const char* name) { return named<QPushButton>(monitor(), name)->isEnabled(); }
    void click(const char* name) { QTest::mouseClick(named<QPushButton>(monitor(), name), Qt::LeftButton); }
    // Calls `act` at the head of time step k of the next run (k = 1 is the first step).
    QTimer* atStep(int k, std::function<void()> act) {
        // An interval of 0 makes the timer fire at every turn of the event loop. With
        // runEventTurnSeconds at 0 the run gives events one turn per step, so the k-th timeout
        // falls at the head of step k.
        auto* timer = new QTimer;
        timer->setInterval(0);
        // The count lives behind a shared pointer because the lambda is not mutable, and it must
        // count across timeouts.
        auto count = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, count, k, act] {
            // For k = 40 the first 39 timeouts only count. Stopping before act keeps later turns,
            // including those of any event loop act opens, from calling the handler again, and
            // deleteLater frees the timer only after this handler has returned.
            if (++*count == k) {
                timer->stop();
                act();
                timer->deleteLater();
            }
        });
        timer->start();
        return timer;
    }
    // The row's figures as the monitor must show them for workload i.
    void expectRowShows(int row, int i, int type = 0) {
        // The expected figures come from the same ComputeWorkloadResult over the current model and
        // run state, so this checks that the monitor puts workload i in the given row and formats
        // each figure with its mask.
        const WorkloadResult r = ComputeWorkloadResult(app.model, app.run, i);
        // type picks the CPU share shown: 0 the general CP, 1 XETA and 2 YOTA, as indexed into
        // this array.
        const double cpu[3] = {r.cpuPercent, r.xetaCpuPercent, r.yotaCpuPercent};
        EXPECT_EQ(text("wklnum", row), QString::number(i));
        EXPECT_EQ(text("xcount", row).toStdString(), formatMask(r.xCount, "#####0")) << "workload " << i;
        EXPECT_EQ(text("cpuperc", row).toStdString(), formatMask(cpu[type], "##0.00")) << "workload " << i;
        EXPECT_EQ(text("pgpflts", row).toStdString(), formatMask(r.pageFaults, "#####0"));
    }
};

TEST(SingleRun, RunsToTheEndAndLeavesTheFinalFiguresOnTheMonitor) {
    // StartSingleRun returns only when the run is over, so every check below sees the monitor as
    // the finished run left it.
    RunFixture f(smallModel());
    StartSingleRun(f.app);
    EXPECT_EQ(f.app.run.statusCode, 0);
    EXPECT_EQ(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.app.run.runsInProgress, 0);
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].title, "End Of Processing");
    EXPECT_EQ(f.port.messages[0].text, "Processing Completed, Press OK to Continue.");
    EXPECT_EQ(f.port.beeps, 1);

    ASSERT_NE(f.monitor(), nullptr);
    EXPECT_TRUE(f.monitor()->isVisible());
    EXPECT_TRUE(f.monitor()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f.text("rcfname"), "/models/small.sim");
    EXPECT_EQ(f.text("stime"), "2.00");
    for (int i = 1; i <= 3; ++i)
        f.expectRowShows(i - 1, i);
    EXPECT_GT(f.app.run.statistics.workloads[1].transactionCount, 0);
    // Row 2 holds workload 3, the batch workload, whose box is checked for the elongation label.
    EXPECT_TRUE(f.text("elong", 2).startsWith("Elongation="));
    // After a completed run Stop has nothing to stop, while Continue, Return and Print all act.
    EXPECT_FALSE(f.enabled("bstop"));
    EXPECT_TRUE(f.enabled("bcontinue"));
    EXPECT_TRUE(f.enabled("breturn"));
    EXPECT_TRUE(f.enabled("bprint"));
    EXPECT_EQ(f.monitor()->windowTitle(), "Simulator Running  -  General Purpose CP Display");
}

// The message that ends a run is shown on the monitor as it will stand: already active, and
// already at its maximised size, which the window system gives it in its own time (a message box
// is placed on its window's size when it comes up).
TEST(SingleRun, TheEndMessageComesUpOnTheMaximisedActiveMonitor) {
    RunFixture f(smallModel());
    // WatchingPort snapshots the monitor at the moment the end message is asked for, then hands on
    // to the scripted port so the message is still recorded and answered.
    struct WatchingPort : test::ScriptedUserPort {
        std::function<void()> onMessage;
        Answer message(const std::string& title, const std::string& text, MessageButtons buttons,
                       MessageIcon icon) override {
            if (onMessage)
                onMessage();
            return ScriptedUserPort::message(title, text, buttons, icon);
        }
    } port;
    // From here the run talks to this port, so the checks read port.messages, not f.port.messages.
    f.app.port = &port;
    QSize duringRun, atMessage;
    bool activeAtMessage = false;
    // The size at step 5 is taken before the maximising has landed, so it must differ from the
    // size seen when the message comes up.
    f.atStep(5, [&] { duringRun = f.monitor()->size(); });
    port.onMessage = [&] {
        atMessage = f.monitor()->size();
        activeAtMessage = QApplication::activeWindow() == f.monitor();
    };
    StartSingleRun(f.app);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "End Of Processing");
    EXPECT_TRUE(activeAtMessage);
    EXPECT_TRUE(f.monitor()->isMaximized());
    ASSERT_TRUE(duringRun.isValid());
    EXPECT_NE(atMessage, duringRun);
    // Nothing of the maximising was still to come when the message came up.
    QTest::qWait(50);
    EXPECT_EQ(atMessage, f.monitor()->size());
}

TEST(SingleRun, PrintWritesTheReportsWithTheMonitorsTimes) {
    QTemporaryDir dir;
    RunFixture f(smallModel());
    StartSingleRun(f.app);
    ASSERT_TRUE(f.enabled("bprint"));
    const QString text = dir.filePath("SIM.PRT");
    // The queued call runs inside the event loop of the modal print question that the click below
    // opens. It picks the option at index 1, types the report path and confirms with Command1. An
    // ASSERT in it returns only from the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* screen = QApplication::activeModalWidget();
        ASSERT_TRUE(screen && screen->objectName() == "printquest");
        named<QRadioButton>(screen, "proption", 1)->click();
        named<QLineEdit>(screen, "fntext")->setText(text);
        QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
    });
    f.click("bprint");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(report.contains(" ACTIVE CONFIGURATION: /models/small.sim"));
    // The report must carry the simulation time exactly as the monitor's stime box shows it.
    EXPECT_TRUE(report.contains("SIMULATION TIME USED (sec): " + f.text("stime"))) << report.toStdString();
    EXPECT_FALSE(f.app.reportFiles.text.isOpen()); // a single run's report is complete at once
}

TEST(SingleRun, F1InAMonitorFieldShowsTheFieldHelpWindow) {
    RunFixture f(smallModel());
    StartSingleRun(f.app);
    QStringList lines;
    // This runs inside the modal help window's event loop, opened by the F1 below. It copies the
    // help lines out before quitting, because the window is gone once keyClick returns.
    QTimer::singleShot(0, [&] {
        QWidget* help = QApplication::activeModalWidget();
        ASSERT_TRUE(help && help->objectName() == "fieldhlp");
        auto* box = help->findChild<QListWidget*>("helpbox");
        for (int i = 0; i < box->count(); ++i)
            lines << box->item(i)->text();
        QTest::mouseClick(help->findChild<QPushButton*>("helpquit"), Qt::LeftButton);
    });
    // Row 1 of respc is workload 2, which the first help line names.
    QTest::keyClick(named<QLineEdit>(f.monitor(), "respc", 1), Qt::Key_F1);
    EXPECT_EQ(lines, (QStringList{"Field Name => Resp - (Workload # 2)", " ",
                                  "Description => Average total transaction response time (sec)"}));
}

TEST(SingleRun, AFailedModelCheckRunsNothing) {
    Model m = smallModel();
    m.configuration.timeInterval = 0.02; // above the largest step the check allows
    RunFixture f(std::move(m));
    // The check fails before any step is run: status 9, no monitor is loaded and the error title
    // names the screen the check is about.
    StartSingleRun(f.app);
    EXPECT_EQ(f.app.run.statusCode, 9);
    EXPECT_EQ(f.app.run.stepsSimulated, 0);
    EXPECT_EQ(loadedRunMonitor(f.app), nullptr);
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].title, "SCREEN 1 ERROR");
    EXPECT_EQ(f.app.run.runsInProgress, 0);
}

TEST(SingleRun, StopInTheFirstStepShowsZeroFiguresNotThePreviousRuns) {
    RunFixture f(smallModel());
    StartSingleRun(f.app);
    // The first run leaves nonzero figures, so zeros after the stopped second run show that the
    // monitor was cleared, not just left as it was.
    ASSERT_NE(f.text("xcount", 0), "0");
    // The records are cleared so the expectations below count only the second run's message and
    // beep.
    f.port.messages.clear();
    f.port.beeps = 0;
    f.atStep(1, [&] { f.click("bstop"); });
    StartSingleRun(f.app);
    EXPECT_EQ(f.app.run.stepsSimulated, 0);
    EXPECT_EQ(f.text("stime"), "0.00");
    EXPECT_EQ(f.text("pcpu"), "0.00");
    EXPECT_EQ(f.text("mlcpu"), "0.00");
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(f.text("xcount", r), "0");
        EXPECT_EQ(f.text("cpuperc", r), "0.00");
        // A CPU rate of zero is shown in its mask as ".0000", with no leading digit.
        EXPECT_EQ(f.text("cpur", r), ".0000");
    }
    EXPECT_EQ(f.text("respc", 0), "0.00");
    EXPECT_EQ(f.text("elong", 2), "Elongation=0.00");
    EXPECT_TRUE(f.port.messages.empty()); // a stopped run ends without the message
    EXPECT_EQ(f.port.beeps, 1);
    EXPECT_TRUE(f.enabled("bprint"));
}

TEST(SingleRun, StopAfterSomeStepsThenRestartRunsTheWholeModelAgain) {
    RunFixture f(smallModel());
    // Stop is clicked at the head of step 40, so the run ends with fewer than 200 steps simulated.
    f.atStep(40, [&] { f.click("bstop"); });
    StartSingleRun(f.app);
    EXPECT_GT(f.app.run.stepsSimulated, 0);
    EXPECT_LT(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.app.run.stopRequested, 1);
    EXPECT_TRUE(f.port.messages.empty());
    const double stoppedAt = f.app.run.stepsSimulated;
    // The shown time is the steps done times the 0.01 s step; 39 steps, for example, give 0.39 in
    // the "####0.00" mask.
    EXPECT_EQ(f.text("stime").toStdString(), formatMask(stoppedAt * 0.01, "####0.00"));
    for (int i = 1; i <= 3; ++i)
        f.expectRowShows(i - 1, i);

    ASSERT_TRUE(f.enabled("bcontinue"));
    // Continue runs the whole model from the start: the step count ends at 200, not at 200 plus
    // the steps of the stopped run.
    f.click("bcontinue");
    EXPECT_EQ(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.app.run.runEnded, 1);
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].title, "End Of Processing");
    EXPECT_EQ(f.text("wklnum", 0), "1");
    for (int i = 1; i <= 3; ++i)
        f.expectRowShows(i - 1, i);
}

// Cancel on the arrival-rate warning runs nothing; the monitor set up for the run must not
// be left with a Stop that has nothing to stop and no way back.
TEST(SingleRun, ACancelledArrivalRateWarningLeavesOnlyButtonsThatAct) {
    // Both ways of starting a run are tried. For a restart, a full run goes first so that the
    // monitor and its Continue button exist.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "Restart" : "Single Run");
        RunFixture f(smallModel());
        if (restart) {
            StartSingleRun(f.app);
            f.port.messages.clear();
        }
        // 85 % of 1 / 0.01 s is 85 arrivals a second, so 90 brings up the warning; the scripted
        // Cancel answers it.
        f.app.model.workloads[1].arrivalRate = 90; // above 85 % of 1 / 0.01 s
        f.port.answers = {Answer::Cancel};
        if (restart)
            f.click("bcontinue");
        else
            StartSingleRun(f.app);
        ASSERT_EQ(f.port.messages.size(), 1u);
        EXPECT_EQ(f.port.messages[0].title, "Warning");
        EXPECT_EQ(f.app.run.runsInProgress, 0);
        for (const char* name : {"bstop", "Bgraph1", "Bgraph2"})
            EXPECT_FALSE(f.enabled(name)) << name;
        EXPECT_TRUE(f.enabled("bcontinue"));
        EXPECT_TRUE(f.enabled("breturn"));
    }
}

// At the program's own pace the run lets events through only every few milliseconds of wall
// time, yet Stop at a turn ends it at once, and the monitor ends on the figures of the step the run
// stopped at, not on those of the last report interval.
TEST(SingleRun, PacedEventTurnsStillAnswerStopAndEndOnTheLastFigures) {
    // A run time of 20000.0 s at 0.01 s steps gives 2000000 steps, so only the Stop can end this
    // run within the test.
    RunFixture f(smallModel(0, 20000.0)); // 2000000 steps: far more than a few turns take
    // The run now gives events a turn at most every 5 ms of wall time, not at every step.
    f.app.runEventTurnSeconds = 0.005;
    int turns = 0;
    QTimer counter;
    counter.setInterval(0);
    // With an interval of 0 this timer fires once per turn the run allows; at the third turn it
    // clicks Stop.
    QObject::connect(&counter, &QTimer::timeout, [&] {
        if (++turns == 3)
            f.click("bstop");
    });
    counter.start();
    const auto start = std::chrono::steady_clock::now();
    StartSingleRun(f.app);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    counter.stop();
    // The counter is stopped as soon as the run returns, with no event loop in between, so a count
    // of exactly 3 shows that Stop ended the run before it gave another turn.
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(f.app.run.stopRequested, 1);
    EXPECT_LT(f.app.run.stepsSimulated, 2000000);
    EXPECT_GT(f.app.run.stepsSimulated, 30) << "a turn every few steps at most";
    // At least 0.009 s for two waits of 0.005 s leaves a little slack for timer rounding.
    EXPECT_GE(seconds, 0.009) << "two waits between the first and the third turn";
    EXPECT_EQ(f.text("stime").toStdString(), formatMask(f.app.run.stepsSimulated * 0.01, "####0.00"));
    for (int i = 1; i <= 3; ++i)
        f.expectRowShows(i - 1, i);
}

// A new progress value is painted with the rest of the window at Qt's next turn: painting it on the
// spot at every report interval cost a run more than its steps.
TEST(SingleRun, TheProgressBarIsPaintedAtTheNextTurnNotOnTheSpot) {
    RunFixture f(smallModel());
    StartSingleRun(f.app);
    QProgressBar* bar = f.monitor()->progressBar();
    ASSERT_TRUE(bar->isVisible());
    // Paints already pending from the run are flushed first, so the filter counts only what the
    // next render causes.
    QApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        // Returning false lets every event through to the bar; the filter only counts paints.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);
    f.monitor()->view().progressValue = 100;
    // render applies the view's values to the widgets at once, so the bar's value reads 100 at
    // once, but no paint has happened until the event loop runs.
    f.monitor()->render();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(counter.paints, 0);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    bar->removeEventFilter(&counter);
}

TEST(SingleRun, PagingAndTypeSwitchDuringTheRunShowTheirFigures) {
    // Workloads 21 and 22 are extras with a XETA path length; with 25 workloads the second page
    // holds workloads 21 to 25.
    Model m = smallModel(22); // 25 workloads
    m.xeta.available = 1;
    m.workloads[21].xetaPathLength = 0.5;
    m.workloads[22].xetaPathLength = 0.5;
    RunFixture f(std::move(m));
    // At step 50 the monitor is paged on and switched to the XETA display; the run then goes on to
    // its end under that page and type.
    f.atStep(50, [&] {
        f.click("sNext");
        f.click("XETA");
    });
    StartSingleRun(f.app);
    ASSERT_EQ(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.app.run.displayType, 1);
    EXPECT_EQ(f.monitor()->windowTitle(), "Simulator Running  -  XETA CP Display");
    EXPECT_EQ(named<QPushButton>(f.monitor(), "sNext")->text(), "Back");
    // The second page uses rows 0 to 4 for workloads 21 to 25, and the row 5 boxes are hidden.
    EXPECT_FALSE(named<QLineEdit>(f.monitor(), "wklname", 5)->isVisible());
    for (int i = 21; i <= 25; ++i)
        f.expectRowShows(i - 21, i, 1);
    EXPECT_GT(f.app.run.statistics.workloads[21].xetaBusySteps, 0);

    // Gencp switches back to the general CP figures on the same page; sNext, now labelled Back,
    // returns to the first page of 20 rows.
    f.click("Gencp");
    for (int i = 21; i <= 25; ++i)
        f.expectRowShows(i - 21, i, 0);
    f.click("sNext");
    EXPECT_EQ(named<QPushButton>(f.monitor(), "sNext")->text(), "Next");
    for (int i = 1; i <= 20; ++i)
        f.expectRowShows(i - 1, i, 0);
}

TEST(SingleRun, MonitorClosedDuringTheRunStopsItAndIsNeverDrawnIntoAgain) {
    RunFixture f(smallModel());
    QPointer<Srunfrmm> first;
    f.atStep(30, [&] {
        // The QPointer is taken before the close, so it turns null once the closed monitor is
        // destroyed.
        first = f.monitor();
        first->close();
    });
    StartSingleRun(f.app);
    EXPECT_LT(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.app.run.stopRequested, 1);
    // The closed monitor is deleted only when deferred deletes run, so the QPointer is checked
    // after the flush.
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    // The end of the run wrote into a monitor loaded afresh, which stays hidden.
    ASSERT_NE(f.monitor(), nullptr);
    EXPECT_FALSE(f.monitor()->isVisible());
    // The fresh monitor still holds the stopped run's time: steps done times 0.01 s.
    EXPECT_EQ(f.text("stime").toStdString(), formatMask(f.app.run.stepsSimulated * 0.01, "####0.00"));
}

TEST(SingleRun, AnotherRunIsRefusedWhileOneIsInProgress) {
    RunFixture f(smallModel());
    int inProgress = -1;
    // The second StartSingleRun runs inside the first run, at step 20, with runsInProgress at 1.
    // It must be refused, so the model's new file name starts nothing.
    f.atStep(20, [&] {
        inProgress = f.app.run.runsInProgress;
        f.app.model.fileName = "/models/other.sim";
        StartSingleRun(f.app);
    });
    StartSingleRun(f.app);
    EXPECT_EQ(inProgress, 1);
    EXPECT_EQ(f.app.run.stepsSimulated, 200);
    EXPECT_EQ(f.port.messages.size(), 1u); // one run, one completion message
    // The refusal beeps but shows no message; the single completion message and its beep belong to
    // the first run.
    EXPECT_EQ(f.port.beeps, 2);            // the refusal and the end of the run
    EXPECT_EQ(f.app.run.runsInProgress, 0);
}

TEST(SingleRun, Graph2TakesTheMonitorsPlaceUntilTheRunEnds) {
    RunFixture f(smallModel());
    int openGraph = -1;
    bool monitorHidden = false, graphShown = false;
    // Graph 2 is opened at step 20, and at step 60 the test records which graph is open and which
    // window is showing.
    f.atStep(20, [&] { f.click("Bgraph2"); });
    f.atStep(60, [&] {
        openGraph = f.app.run.openGraph;
        monitorHidden = !f.monitor()->isVisible();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "sgrapho2" && w->isVisible())
                graphShown = true;
    });
    StartSingleRun(f.app);
    EXPECT_EQ(openGraph, 2);
    EXPECT_TRUE(monitorHidden);
    EXPECT_TRUE(graphShown);
    EXPECT_EQ(f.app.run.stepsSimulated, 200);
    // When the run ends the graph is closed and the monitor is shown again; after the flush no
    // window named sgrapho2 is left.
    EXPECT_EQ(f.app.run.openGraph, 0);
    EXPECT_TRUE(f.monitor()->isVisible());
    flushDeletes();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "sgrapho2");
}

TEST(CalibrationRun, ConvergesToItsTargetsAndShowsTheCorrectedPathLengthsInTheFieldsMask) {
    // Two CPs of 100 MIPS, steps of 0.01 s and a run time of 100 s give 10000 steps.
    Model m = makeModel(2, 100, 0.01, 100);
    m.fileName = "/models/cal.sim";
    // 10 % and 20 % of one CP to begin with; the targets ask for 25 % and 12 %.
    addWorkload(m, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
    addWorkload(m, {.type = "S", .pathLength = 2.0, .arrivalRate = 10, .users = 400});
    RunFixture f(std::move(m));

    openCalibrationFromMenu(f.app);
    Calibrat* screen = f.registry.find<Calibrat>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    // Selecting all first makes the typed keys replace the box's text, as a user typing over it
    // would.
    auto type = [&](const char* name, int row, const char* text) {
        QLineEdit* b = named<QLineEdit>(screen, name, row);
        b->selectAll();
        QTest::keyClicks(b, text);
    };
    type("ctarg", 0, "25");
    type("ctarg", 1, "12");
    type("numint", -1, "60");
    // Command2 starts the calibration, which runs to its end before the click returns.
    QTest::mouseClick(named<QPushButton>(screen, "Command2"), Qt::LeftButton);

    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().title, "Calibration Ended");
    EXPECT_EQ(f.port.messages.back().text, "Press OK To Continue");
    EXPECT_EQ(f.app.run.calibrationRun, 1);
    EXPECT_GE(f.app.calibration.passCount, 1);
    // Index 0 is unused so that targets[w] lines up with workload w.
    const double targets[3] = {0, 25, 12};
    for (int w = 1; w <= 2; ++w) {
        // The share of steps that kept workload w busy, in percent; it must end within 2 points of
        // its target.
        const double busy = f.app.run.statistics.workloads[w].busySteps * 100 / f.app.run.stepsSimulated;
        EXPECT_LE(std::fabs(busy - targets[w]), 2.0) << "workload " << w;
        // targetMet is indexed as [t][w], with t from 0 to 2 as the restart check below reads it;
        // index 0 here is the flag checked for this run.
        EXPECT_EQ(f.app.calibration.targetMet[0][w], 1);
        // The xcount box of a row whose target was met is drawn in red.
        EXPECT_EQ(named<QLineEdit>(f.monitor(), "xcount", w - 1)->palette().color(QPalette::Text),
                  QColor(255, 0, 0));
        // The corrected path length moved, and the screen shows it in the field's mask, whole in
        // its narrow box (an exact form has up to 17 digits).
        const double path = f.app.model.workloads[w].pathLength;
        EXPECT_NE(path, w == 1 ? 1.0 : 2.0);
        // This guards the check below: since the mask rounds the corrected path, an exact form in
        // the box would not match the masked text.
        ASSERT_NE(LeadingNumber(formatMask(path, "#####.0000")), path); // the mask rounds it
        const QString shown =
            f.registry.get<Screen2s>()->findChild<QLineEdit*>(QString("plnth_%1").arg(w - 1))->text();
        EXPECT_EQ(shown.toStdString(), formatMask(path, "#####.0000"));
    }
    EXPECT_TRUE(f.enabled("bprint"));
    EXPECT_TRUE(f.enabled("bcontinue"));
    EXPECT_EQ(f.text("callab"), "# of Calibrations");
    EXPECT_EQ(f.app.run.runsInProgress, 0);

    // Restart runs the calibration again from cleared met-target flags, with the corrected paths.
    const double corrected = f.app.model.workloads[1].pathLength;
    std::vector<int> flagsAtStart;
    // The flags are read at the head of step 1 of the restarted calibration: all six must be 0.
    f.atStep(1, [&] {
        for (int t = 0; t < 3; ++t)
            for (int w = 1; w <= 2; ++w)
                flagsAtStart.push_back(f.app.calibration.targetMet[t][w]);
    });
    f.port.messages.clear();
    f.click("bcontinue");
    EXPECT_EQ(flagsAtStart, std::vector<int>(6, 0));
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().title, "Calibration Ended");
    EXPECT_EQ(f.app.run.calibrationRun, 1);
    // A second calibration from the corrected paths moves workload 1's path length by less than 20
    // %.
    EXPECT_NEAR(f.app.model.workloads[1].pathLength, corrected, corrected * 0.2);

    // An ordinary run that follows starts without the calibration's red rows.
    bool redAtStep1 = true;
    f.atStep(1, [&] {
        redAtStep1 =
            named<QLineEdit>(f.monitor(), "xcount", 0)->palette().color(QPalette::Text) == QColor(255, 0, 0);
    });
    f.port.messages.clear();
    // singleRunCommand starts an ordinary run: it must end with the usual completion message and
    // with no red rows.
    singleRunCommand(f.app);
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().title, "End Of Processing");
    EXPECT_FALSE(redAtStep1);
    for (int row = 0; row < 2; ++row)
        EXPECT_NE(named<QLineEdit>(f.monitor(), "xcount", row)->palette().color(QPalette::Text),
                  QColor(255, 0, 0));
}

} // namespace
} // namespace quellsim
