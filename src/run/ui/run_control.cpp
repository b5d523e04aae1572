#include "run/ui/run_control.h"

#include <QApplication>
#include <chrono>

#include "run/calibration_settings.h"
#include "run/run_monitor.h"
#include "run/ui/calibrat.h"
#include "run/ui/qt_engine_host.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "shell/app_context.h"
#include "shell/fieldhlp.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

void connectMonitor(AppContext& app, Srunfrmm* m) {
    m->onRefresh = [&app] { RefreshRunMonitor(app); };
    m->onRestart = [&app] { restartRun(app); };
    m->onClosed = [&app] {
        unloadRunMonitor(app);
        if (app.screens) {
            QWidget* configuration = app.screens->get<Screen1s>();
            configuration->show();
            configuration->raise();
        }
    };
    m->onFieldHelp = [&app, m](const std::vector<std::string>& lines) { showRunFieldHelp(app, lines, m); };
    m->applyTabStops(app.view.expandedTab == 1);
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
    return m;
}

void unloadRunMonitor(AppContext& app) {
    if (app.screens)
        app.screens->unload<Srunfrmm>();
}

void ResetRunMonitor(AppContext& app, bool twoDigitNumbers) {
    Srunfrmm* m = runMonitor(app);
    ResetRunMonitor(m->view(), app.model, app.run, twoDigitNumbers);
    m->render();
}

void RefreshRunMonitor(AppContext& app) {
    Srunfrmm* m = runMonitor(app);
    RefreshRunMonitor(m->view(), app.model, app.run, app.calibration, runClockSeconds());
    m->render();
}

void PrepareRunMonitor(AppContext& app) {
    Srunfrmm* m = runMonitor(app);
    ResetRunMonitor(app);
    if (app.run.monitorMinimized == 0)
        m->show();
}

void StartSingleRun(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    RunInProgress busy(app.run);
    StoreAndValidateModel(app);
    if (app.run.statusCode > 0)
        return;
    ResetRunMonitor(app);
    app.run.stopRequested = 0;
    runEngine(app);
}

void restartRun(AppContext& app) {
    if (refuseWhileRunning(app))
        return;
    RunInProgress busy(app.run);
    app.run.runEnded = 0;
    if (app.run.calibrationRun == 1)
        clearTargetMet(app.calibration, app.model);
    ResetRunMonitor(app, true);
    runEngine(app);
}

static void showCalibrationScreen(AppContext& app) {
    Calibrat* screen = app.screens->get<Calibrat>();
    screen->onStartRun = [&app] {
        FillConfigurationScreen(app);
        StartSingleRun(app);
    };
    screen->onFieldHelp = [&app, screen](const std::vector<std::string>& lines) {
        showRunFieldHelp(app, lines, screen);
    };
    screen->open();
    screen->show();
    screen->raise();
}

void openCalibrationFromMenu(AppContext& app) {
    app.run.monitorMinimized = 0;
    prepareMenuCalibrationTargets(app.calibration, app.model);
    showCalibrationScreen(app);
}

void openCalibrationFromBuild(AppContext& app) {
    prepareBuildCalibrationTargets(app.calibration, app.model);
    showCalibrationScreen(app);
}

void closeRunGraphs(AppContext&) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if (name == QLatin1String("sgraphou") || name == QLatin1String("sgrapho2")) {
            w->hide();
            w->deleteLater();
        }
    }
}

void showRunFieldHelp(AppContext& app, const std::vector<std::string>& lines, QWidget* parent) {
    ShowFieldHelp(lines, parent, &app.scale);
}

} // namespace quellsim
