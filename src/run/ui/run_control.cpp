#include "run/ui/run_control.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <optional>

#include "model/model_file.h"
#include "reports/results_report_input.h"
#include "run/run_list.h"
#include "run/run_monitor.h"
#include "run/ui/calibrat.h"
#include "run/ui/graphs.h"
#include "run/ui/qt_engine_host.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "shell/app_context.h"
#include "shell/command_states.h"
#include "shell/fieldhlp.h"
#include "shell/helpform.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "sim/calibration_settings.h"

namespace quellsim {

namespace {

// The times the monitor shows, which the reports print.
MonitorTimes monitorTimes(AppContext& app) {
    if (Srunfrmm* m = loadedRunMonitor(app))
        return {m->view().stime.text, m->view().rtime.text};
    return monitorTimesOf(app.model, app.run);
}

void connectMonitor(AppContext& app, Srunfrmm* m) {
    m->onRefresh = [&app] { RefreshRunMonitor(app); };
    m->onRestart = [&app] { restartRun(app); };
    m->onPrint = [&app, m] { app.commands->showResultsPrintOptions(monitorTimes(app), m); };
    m->onGraph1 = [&app, m] { openPerformanceGraph(app, m); };
    // The monitor is brought up to date before the graph opens, which draws it once; the other
    // way round the refresh would draw the new graph a second time.
    m->onGraph2 = [&app, m] {
        RefreshRunMonitor(app);
        openUtilizationGraph(app, m);
    };
    app.graphs.refreshRunMonitor = [&app] { RefreshRunMonitor(app); };
    m->onClosed = [&app] {
        unloadRunMonitor(app);
        if (app.commands)
            showDefinitionScreen(app.commands->generalScreen(GeneralScreen::Configuration, true), false);
    };
    m->onFieldHelp = [&app, m](const std::vector<std::string>& lines) { showRunFieldHelp(app, lines, m); };
    m->applyTabStops(app.view.expandedTab == 1);
}

// While a run or a run list is in progress the main window locks the commands that would act
// inside it (CommandStates::lockForRun).
class RunCommandLock {
  public:
    // markRun: the lock also marks a run as in progress (the run list's driver marks its own).
    explicit RunCommandLock(AppContext& app, bool markRun = true) : states_(app.commandStates) {
        if (markRun)
            busy_.emplace(app.run);
        if (states_)
            states_->lockForRun();
    }
    ~RunCommandLock() {
        if (states_)
            states_->unlockAfterRun();
    }
    RunCommandLock(const RunCommandLock&) = delete;
    RunCommandLock& operator=(const RunCommandLock&) = delete;

  private:
    CommandStates* states_;
    std::optional<RunInProgress> busy_;
};

// Time the end of a run gives the window system to carry out the monitor's maximising and
// activation.
constexpr int kWindowSystemWaitMilliseconds = 500;

// Shows the window in front and active, maximised when asked. The window system does both in
// its own time (an X window manager answers the requests later): until it has, the program's
// active window is still the one the user last clicked, and a message box shown now would belong
// to that, centred on the window's size from before. So this waits for the activation and the new
// size, a moment at most. The user's clicks and keys wait meanwhile, so that they cannot move the
// activation elsewhere before the message comes up.
void bringWindowForward(QWidget* window, bool maximized) {
    bool resizeDue = maximized && !window->isMaximized();
    if (maximized)
        window->showMaximized();
    else if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();

    const QPointer<QWidget> shown = window;
    const auto ready = [&resizeDue, shown] {
        return !shown || (QApplication::activeWindow() == shown && !resizeDue);
    };
    if (ready())
        return;
    QEventLoop wait;
    QTimer::singleShot(kWindowSystemWaitMilliseconds, &wait, &QEventLoop::quit);
    const auto check = [&wait, &ready] {
        if (ready())
            wait.quit();
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &wait, check);
    if (QWindow* handle = window->windowHandle()) {
        const auto resized = [&resizeDue, &check] {
            resizeDue = false;
            check();
        };
        QObject::connect(handle, &QWindow::widthChanged, &wait, resized);
        QObject::connect(handle, &QWindow::heightChanged, &wait, resized);
    }
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

bool refuseWhileRunning(AppContext& app) {
    if (app.run.runsInProgress == 0)
        return false;
    if (app.port)
        app.port->beep();
    return true;
}

} // namespace

double runClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Srunfrmm* loadedRunMonitor(AppContext& app) {
    return app.screens ? app.screens->find<Srunfrmm>() : nullptr;
}

Srunfrmm* runMonitor(AppContext& app) {
    if (Srunfrmm* m = loadedRunMonitor(app))
        return m;
    Srunfrmm* m = app.screens->get<Srunfrmm>();
    connectMonitor(app, m);
    // In front of the main window while a run goes on, and placed by the program within the
    // usable area below the menu bar: a window manager left to place it may put its lower part
    // beyond the screen's edge.
    makeToolWindow(m, app, true);
    // In front of the window the run was started from, which may stay open beside it.
    keepInFrontOf(m, runStartWindow(app));
    placeBelowMenuBar(m);
    return m;
}

void unloadRunMonitor(AppContext& app) {
    // The window goes from the screen now: it is deleted only when the program is back in its
    // main event loop, and a run list or the multi-image wizard goes on meanwhile with a new
    // monitor, which must be the only one in sight.
    if (Srunfrmm* m = loadedRunMonitor(app))
        m->hide();
    if (app.screens)
        app.screens->unload<Srunfrmm>();
}

void ResetRunMonitor(AppContext& app, bool twoDigitNumbers) {
    Srunfrmm* m = runMonitor(app);
    // A monitor left open by an earlier run belongs to the window this run was started from.
    keepInFrontOf(m, runStartWindow(app));
    resetMonitorView(m->view(), app.model, app.run, twoDigitNumbers);
    m->render();
}

void RefreshRunMonitor(AppContext& app, bool draw) {
    Srunfrmm* m = runMonitor(app);
    refreshMonitorView(m->view(), app.model, app.run, app.calibration, runClockSeconds());
    if (draw)
        m->render();
    refreshOpenGraph(app);
}

void PrepareRunMonitor(AppContext& app) {
    Srunfrmm* m = runMonitor(app);
    ResetRunMonitor(app);
    if (app.run.monitorMinimized == 0)
        m->show();
}

void bringRunMonitorForward(AppContext& app, bool maximized) {
    bringWindowForward(runMonitor(app), maximized);
}

void StartSingleRun(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    RunCommandLock lock(app);
    app.commands->storeAndValidateModel();
    if (app.run.statusCode > 0)
        return;
    ResetRunMonitor(app);
    app.run.stopRequested = 0;
    runEngine(app);
}

void restartRun(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    RunCommandLock lock(app);
    // Restarted from its monitor, the run goes on from the window the run before it was started
    // from, which the monitor stays in front of.
    const RunsStartedFrom from(app, keptInFrontOf(runMonitor(app)));
    app.run.runEnded = 0;
    if (app.run.calibrationRun == 1)
        clearTargetMet(app.calibration, app.model);
    ResetRunMonitor(app, true);
    runEngine(app);
}

namespace {

// What the multiple-run driver asks of the program's windows and report files.
class QtRunListHost : public RunListHost {
  public:
    explicit QtRunListHost(AppContext& app) : app_(app) {}
    void readModelFile() override { app_.commands->readModelIntoScreens(); }
    void prepareRunMonitor() override { PrepareRunMonitor(app_); }
    void runSimulation() override { runEngine(app_); }
    bool printResultsReport() override { return app_.commands->printRunResults(monitorTimes(app_)); }
    bool writeTextResultsReport() override {
        return written(app_.commands->writeTextRunResults(monitorTimes(app_)));
    }
    bool writeNumericResultsReport() override { return written(app_.commands->writeNumericRunResults()); }
    bool closeAllFiles() override { return written(app_.reportFiles.closeAll()); }
    void showRunMonitor() override { bringRunMonitorForward(app_, false); }
    void maximizeRunMonitor() override { bringRunMonitorForward(app_, true); }
    void unloadRunMonitor() override { quellsim::unloadRunMonitor(app_); }
    bool deleteFile(const std::string& path) override { return deleteFileIfPresent(path); }

  private:
    bool written(bool ok) {
        if (!ok)
            app_.commands->showReportFileError();
        return ok;
    }

    AppContext& app_;
};

} // namespace

void RunModelList(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    QtRunListHost host(app);
    RunCommandLock lock(app, false);
    RunModelList(app.runList, app.model, app.run, *app.port, host);
}

void singleRunCommand(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    app.commands->syncModelCounts();
    app.run.monitorMinimized = 0;
    app.run.calibrationRun = 0;
    app.run.runMode = 0;
    app.reportFiles.closeAll();
    StartSingleRun(app);
}

void multipleRunCommand(AppContext& app, QWidget* parent) {
    if (refuseWhileRunning(app))
        return;
    app.commands->syncModelCounts();
    app.run.calibrationRun = 0;
    app.run.monitorMinimized = 0;
    app.reportFiles.closeAll();
    const bool loaded = app.screens->find<Smultiru>() != nullptr;
    Smultiru* screen = app.screens->get<Smultiru>();
    if (!loaded) {
        if (parent)
            screen->setParent(parent, screen->windowFlags());
        screen->onChooseDestination = [&app, screen] {
            return app.commands->showResultsPrintOptions(monitorTimesOf(app.model, app.run), screen);
        };
        screen->onRunList = [&app] { RunModelList(app); };
        screen->onSaveModelAs = [&app] { return app.commands->saveModelAs(); };
        screen->onFieldHelp = [&app, screen](const std::vector<std::string>& lines) {
            showRunFieldHelp(app, lines, screen);
        };
    } else {
        screen->applyTabMode();
    }
    // Placed by the program, below the main window's menu bar where the screen has the room,
    // rather than centred over the main window, which puts its title bar over the menu bar.
    if (!screen->isVisible())
        centreOnScreen(screen);
    screen->exec();
}

void calibrationRunCommand(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    app.commands->syncModelCounts();
    app.reportFiles.closeAll();
    app.commands->storeAndValidateModel();
    if (app.run.statusCode > 0)
        return;
    openCalibrationFromMenu(app);
}

// `runsFrom`: the window the calibration run is started from, while it is shown; the main window
// where it is null or gone.
static void showCalibrationScreen(AppContext& app, QWidget* runsFrom) {
    Calibrat* screen = app.screens->get<Calibrat>();
    screen->onStartRun = [&app, runsFrom = QPointer<QWidget>(runsFrom)] {
        // The configuration screens show the model the calibration screen was opened for before
        // the run gathers the definition screens; what the person typed on the workload and LPAR
        // screens meanwhile is theirs, and the run takes it.
        app.commands->showModelOnDefinitionScreens({.configuration = true, .xeta = true});
        // The calibration screen goes as its run starts: the run belongs to the window the person
        // came to it from (the Build's, at a Build's end), which its monitor stays in front of and
        // gives the keys back to.
        const RunsStartedFrom from(app, runsFrom);
        StartSingleRun(app);
    };
    screen->onFieldHelp = [&app, screen](const std::vector<std::string>& lines) {
        showRunFieldHelp(app, lines, screen);
    };
    screen->onHelp = [&app, screen] { showHelpItem(app, 3000, screen); };
    screen->open();
    // A window of the main window, whichever window was active when it opened: left without an
    // owner, it took the Build screen that opens it at a Build's end as its owner and went behind
    // the main window at the first click there once the Build screen had gone. Kept in front of the
    // window it was opened from: at a Build's end the Build screen, whose last step it is, so that the
    // Build brought forward (clicked, or minimised and brought back) never covers it; the main window
    // again once the Build screen has gone.
    makeToolWindow(screen, app);
    keepInFrontOf(screen, runsFrom ? runsFrom : screen->parentWidget());
    showToolWindow(screen, app);
}

void openCalibrationFromMenu(AppContext& app) {
    app.run.monitorMinimized = 0;
    prepareMenuCalibrationTargets(app.calibration, app.model);
    showCalibrationScreen(app, nullptr);
}

void openCalibrationFromBuild(AppContext& app, QWidget* buildWindow) {
    prepareBuildCalibrationTargets(app.calibration, app.model);
    showCalibrationScreen(app, buildWindow);
}

void closeRunGraphs(AppContext& app) {
    closeGraphs(app);
}

void showRunFieldHelp(AppContext& app, const std::vector<std::string>& lines, QWidget* parent) {
    ShowFieldHelp(lines, parent, &app.scale);
}

} // namespace quellsim
