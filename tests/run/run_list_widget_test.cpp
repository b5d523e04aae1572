// Run lists from the multiple-run screen and the Run menu, on the real engine and report files.

#include "mainwindow/ui/main_program_commands.h"
#include "sim/sim_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwindow/ui/main_window_states.h"
#include "mainwindow/ui/run_menu.h"
#include "model/model_file.h"
#include "run/ui/calibrat.h"
#include "run/ui/run_control.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "shell/app_context.h"
#include "shell/helpform.h"
#include "shell/screen_registry.h"
#include "support/file_size_limit.h"
#include "support/file_text.h"
#include "support/qt_print.h"
#include "support/scripted_user_port.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::fileContents;
using test::flushDeletes;
using test::named;
using test::occurrences;

using test::addWorkload;
using test::makeModel;

// ListFixture wires an AppContext to a scripted user port, a screen registry and the main program
// commands, then writes three model files into a temporary directory. The directory is declared
// first, so it is destroyed last, after the destructor body has closed the report files that tests
// create inside it.
struct ListFixture {
    QTemporaryDir dir;
    AppContext app;
    test::ScriptedUserPort port;
    // The registry and command set are built from app before the constructor body points app at
    // them, so neither may rely on app.screens or app.commands while it is being constructed.
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    std::vector<std::string> files;
    ListFixture() {
        app.port = &port;
        app.screens = &registry;
        app.commands = &commands;
        app.runEventTurnSeconds = 0; // the tests act at given steps
        // The loaded model's file name is never written to disk. Tests compare app.model.fileName
        // with it to tell whether a run list replaced the open model.
        app.model = makeModel(1, 100, 0.01, 1);
        app.model.fileName = path("open.sim");
        // Three models, one of them named without its extension in the list.
        for (const char* name : {"a.sim", "b.SIM", "c.sim"}) {
            Model m = makeModel(1, 100, 0.01, 1);
            // Each listed model reports every half second and has two S workloads, so each run
            // writes a report section that the tests can count.
            m.configuration.secondsPerReport = 0.5;
            addWorkload(m, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
            addWorkload(m, {.type = "S", .pathLength = 2.0, .arrivalRate = 5, .users = 400});
            // writeModelFile returns an optional error, so an empty result means the file was
            // written.
            EXPECT_FALSE(writeModelFile(m, path(name)).has_value());
            files.push_back(path(name));
        }
    }
    ~ListFixture() {
        // Report files are closed first, then the run monitor and the multiple-run screen are
        // unloaded, and deferred deletions are flushed last, after every unload has queued its
        // work.
        app.reportFiles.closeAll();
        unloadRunMonitor(app);
        registry.unload<Smultiru>();
        flushDeletes();
    }
    // Joins the temporary directory with a bare name. For example, path("b") gives "<dir>/b" with
    // no extension, which the first test uses as a list entry.
    std::string path(const char* name) const {
        return (std::filesystem::path(dir.path().toStdString()) / name).string();
    }
    // Answers the print option screen when it comes up: both report files, or Cancel.
    // textFile: where the text report goes instead of SIM.PRT.
    void answerPrintOptions(bool ok, std::string textFile = {}) {
        // The numeric report always goes to SIM.NUM in the temporary directory. Only the text
        // report's name can change.
        if (textFile.empty())
            textFile = path("SIM.PRT");
        // The print option screen is modal and blocks the caller, so the answer is queued as a
        // zero-delay timer that fires inside that screen's event loop. The ASSERT only returns
        // from the lambda, so a missing screen fails the test but does not stop the caller.
        QTimer::singleShot(0, [this, ok, textFile] {
            QWidget* screen = QApplication::activeModalWidget();
            ASSERT_TRUE(screen && screen->objectName() == "printquest");
            if (ok) {
                named<QRadioButton>(screen, "proption_3")->click();
                named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(textFile));
                named<QLineEdit>(screen, "fnnumeric")->setText(QString::fromStdString(path("SIM.NUM")));
            }
            // Command1 accepts the options and Command2 cancels them.
            QTest::mouseClick(named<QPushButton>(screen, ok ? "Command1" : "Command2"), Qt::LeftButton);
        });
    }
    // Fills the multiple-run screen when it comes up and presses Run.
    void fillAndRun(const std::vector<QString>& rows, bool printOk, std::string textFile = {}) {
        // Queued before multipleRunCommand is called, so the lambda runs once the multiple-run
        // screen is up. The print answer is armed before Run is clicked because that click opens
        // the modal print option screen.
        QTimer::singleShot(0, [this, rows, printOk, textFile] {
            Smultiru* screen = registry.find<Smultiru>();
            ASSERT_NE(screen, nullptr);
            for (std::size_t r = 0; r < rows.size(); ++r)
                screen->nameBox(static_cast<int>(r))->setText(rows[r]);
            answerPrintOptions(printOk, textFile);
            QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
        });
    }
};

// Five rows are given, but the list ends at the empty fourth row. The second entry has no
// extension and must resolve to the existing b.SIM.
TEST(MultipleRun, ThreeModelFilesWriteThreeReportSections) {
    ListFixture f;
    const QString bWithoutExtension = QString::fromStdString(f.path("b"));
    f.fillAndRun({QString::fromStdString(f.files[0]), bWithoutExtension, QString::fromStdString(f.files[2]),
                  "", "ignored after the empty row"},
                 true);
    multipleRunCommand(f.app, nullptr);

    EXPECT_EQ(f.app.runList.count, 3);
    EXPECT_EQ(f.app.runList.modelFile[1], f.path("b") + ".SIM");
    // After three runs the cursor rests one past the last entry: 3 + 1 = 4.
    EXPECT_EQ(f.app.runList.current, 4);
    EXPECT_EQ(f.app.run.runMode, 1);
    // Each entry is loaded in turn, so the model left open is the last one run, not open.sim.
    EXPECT_EQ(f.app.model.fileName, f.files[2]); // the last entry stays loaded
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().text, "Processing Completed, Press OK to Continue.");
    EXPECT_FALSE(f.app.reportFiles.text.isOpen()); // closed at the end, so complete
    const std::string text = fileContents(f.path("SIM.PRT"));
    const std::string numeric = fileContents(f.path("SIM.NUM"));
    // Each of the three runs adds one section to both the text file and the numeric file.
    EXPECT_EQ(occurrences(text, " ACTIVE CONFIGURATION: "), 3);
    EXPECT_EQ(occurrences(numeric, " ACTIVE CONFIGURATION: "), 3);
    for (const auto& file : f.files)
        EXPECT_EQ(occurrences(text, file), 1) << file;
    ASSERT_NE(loadedRunMonitor(f.app), nullptr);
    EXPECT_TRUE(loadedRunMonitor(f.app)->windowState() & Qt::WindowMaximized);
    // At the end of the list the monitor is maximised and its print button stays disabled.
    EXPECT_FALSE(named<QPushButton>(loadedRunMonitor(f.app), "bprint")->isEnabled());
}

// When the print options are cancelled, no entry is loaded, no message is shown and no monitor is
// created.
TEST(MultipleRun, CancelledPrintOptionsAbandonTheList) {
    ListFixture f;
    f.fillAndRun({QString::fromStdString(f.files[0])}, false);
    multipleRunCommand(f.app, nullptr);
    EXPECT_EQ(f.app.model.fileName, f.path("open.sim"));
    EXPECT_TRUE(f.port.messages.empty());
    EXPECT_EQ(loadedRunMonitor(f.app), nullptr);
}

TEST(MultipleRun, AReportOnAFullDiskIsReportedInsteadOfCompletion) {
    ListFixture f;
    const std::string text = f.path("FULL.PRT");
    f.fillAndRun({QString::fromStdString(f.files[0]), QString::fromStdString(f.files[1])}, true, text);
    {
        // FileSizeLimit is scoped to the command call, so the report writes inside the call fail.
        // The list must then end with an error titled with the text report's path instead of the
        // completion message.
        test::FileSizeLimit full(0);
        multipleRunCommand(f.app, nullptr);
    }
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().title, "ERROR WRITING " + text);
    for (const auto& m : f.port.messages)
        EXPECT_NE(m.text, "Processing Completed, Press OK to Continue.");
}

TEST(MultipleRun, StopEndsTheListAndKeepsTheFinishedRunsInTheOpenFiles) {
    ListFixture f;
    // Stop at the head of a step of the second run.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&f, timer] {
        if (f.app.runList.current == 2 && f.app.run.stepsSimulated > 10) {
            timer->stop();
            QTest::mouseClick(named<QPushButton>(loadedRunMonitor(f.app), "bstop"), Qt::LeftButton);
            timer->deleteLater();
        }
    });
    timer->start();
    f.fillAndRun({QString::fromStdString(f.files[0]), QString::fromStdString(f.files[1]),
                  QString::fromStdString(f.files[2])},
                 true);
    multipleRunCommand(f.app, nullptr);
    // The cursor stays on the stopped entry, and the list-wide stop flag is cleared again when the
    // list ends.
    EXPECT_EQ(f.app.runList.current, 2);
    EXPECT_EQ(f.app.run.stopSequenceRequested, 0);
    EXPECT_TRUE(f.port.messages.empty());
    // The report files stay open after a stop, so they are closed here to flush them before
    // reading. Only the finished first run has a section.
    ASSERT_TRUE(f.app.reportFiles.text.isOpen());
    f.app.reportFiles.closeAll();
    EXPECT_EQ(occurrences(fileContents(f.path("SIM.PRT")), " ACTIVE CONFIGURATION: "), 1);
}

TEST(MultipleRun, AMinimisedMonitorStaysMinimisedUntilTheListEnds) {
    ListFixture f;
    // Holds one flag per run: whether the monitor was minimised at that run's first step.
    std::vector<int> minimisedAtRunStart;
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&f, &minimisedAtRunStart, timer] {
        Srunfrmm* m = loadedRunMonitor(f.app);
        if (!m || f.app.run.stepsSimulated != 1)
            return;
        // Each run's step 1 can span several timer turns, so a run is recorded only once. While
        // the size is below the current entry, that run has not yet been recorded.
        if (static_cast<int>(minimisedAtRunStart.size()) >= f.app.runList.current)
            return;
        minimisedAtRunStart.push_back(m->isMinimized() ? 1 : 0);
        // The user's minimise happens during run 1, so runs 2 and 3 must start minimised. The
        // expected flags are {0, 1, 1}.
        if (f.app.runList.current == 1)
            m->setWindowState(Qt::WindowMinimized);
        if (f.app.runList.current == 3)
            timer->deleteLater();
    });
    timer->start();
    f.fillAndRun({QString::fromStdString(f.files[0]), QString::fromStdString(f.files[1]),
                  QString::fromStdString(f.files[2])},
                 true);
    multipleRunCommand(f.app, nullptr);
    EXPECT_EQ(minimisedAtRunStart, (std::vector<int>{0, 1, 1}));
    // When the list ends, the monitor's minimised flag is cleared and the window is maximised
    // again.
    EXPECT_EQ(f.app.run.monitorMinimized, 0);
    EXPECT_TRUE(loadedRunMonitor(f.app)->windowState() & Qt::WindowMaximized);
}

TEST(RunMenu, EnablesItsRunCommandsAndLocksThemDuringARun) {
    ListFixture f;
    // Replaces the open model with a one-workload model, so the single run has something to
    // simulate and the calibration screen shows one target row.
    f.app.model = makeModel(1, 100, 0.01, 1);
    addWorkload(f.app.model, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
    QWidget window;
    window.setObjectName("mdistart");
    QMenu* menu = new QMenu(&window);
    QAction* open = new QAction("&Open", &window);
    open->setObjectName("mnopen");
    window.addAction(open);
    // Open and all six run-menu actions are handed to MainWindowStates as the actions a run must
    // disable.
    std::vector<QAction*> lockedByRun{open};
    for (const char* name : {"mnsrun", "mnmrun", "mnucalib", "mnuwiz", "mnumi", "mnmiwiz"}) {
        QAction* a = menu->addAction(name);
        a->setObjectName(name);
        lockedByRun.push_back(a);
    }
    MainWindowStates states(f.app, window, lockedByRun, nullptr);
    f.app.commandStates = &states;
    connectRunMenu(*menu, f.app, &window);
    window.show();
    auto action = [&](const char* name) { return menu->findChild<QAction*>(name); };
    const struct {
        const char* name;
        bool enabled;
    } idle[] = {{"mnsrun", true}, {"mnmrun", true}, {"mnucalib", true},
                {"mnuwiz", true}, {"mnumi", true},  {"mnmiwiz", true}};
    for (const auto& c : idle)
        EXPECT_EQ(action(c.name)->isEnabled(), c.enabled) << c.name;

    std::vector<bool> during;
    bool closeRefused = false;
    // Runs inside the single run's event loop. It samples five run items and Open, leaving the
    // wizard item out, and tries to close the window, which must be refused while a run is active.
    QTimer::singleShot(0, [&] {
        for (const char* name : {"mnsrun", "mnmrun", "mnucalib", "mnumi", "mnmiwiz"})
            during.push_back(action(name)->isEnabled());
        during.push_back(open->isEnabled());
        closeRefused = !window.close();
    });
    action("mnsrun")->trigger();
    // Six false values: five menu items plus Open.
    EXPECT_EQ(during, (std::vector<bool>{false, false, false, false, false, false}));
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages[0].text, "Processing Completed, Press OK to Continue.");
    for (const auto& c : idle)
        EXPECT_EQ(action(c.name)->isEnabled(), c.enabled) << c.name;
    EXPECT_TRUE(open->isEnabled());

    action("mnucalib")->trigger();
    Calibrat* calibrat = f.registry.find<Calibrat>();
    ASSERT_NE(calibrat, nullptr);
    EXPECT_TRUE(calibrat->isVisible());
    // The calibration screen shows one target field for the single workload and hides the second.
    EXPECT_EQ(named<QLineEdit>(calibrat, "ctarg", 0)->text(), "20.00");
    EXPECT_FALSE(named<QLineEdit>(calibrat, "ctarg", 1)->isVisible());
    EXPECT_EQ(named<QLineEdit>(calibrat, "numint")->text(), "100");
    // Its Help shows help item 3000.
    ASSERT_FALSE(loadHelpText({"<item  3000", "Calibration", "Targets are single CPU busy."}, f.app.help));
    QTest::mouseClick(named<QPushButton>(calibrat, "help"), Qt::LeftButton);
    Helpform* viewer = openHelpform();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->helpbox()->findItems("Targets are single CPU busy.", Qt::MatchStartsWith).isEmpty());
    EXPECT_TRUE(f.port.messages.size() == 1u); // no "HELP not found" message
    viewer->close();
    calibrat->close();
}

} // namespace
} // namespace quellsim
