#include "run/ui/qt_engine_host.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>

#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/app_context.h"
#include "shell/program_commands.h"
#include "shell/screen_registry.h"
#include "sim/engine.h"

namespace quellsim {

namespace {

void showMaximized(QWidget* w) {
    if (!w)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        w->show();
        sub->showMaximized();
        sub->raise();
    } else {
        w->showMaximized();
        w->raise();
    }
}

} // namespace

// Whatever the user is shown or asked shows the monitor as it stands.
UserPort& QtEngineHost::userPort() {
    drawMonitor();
    return *app_.port;
}

double QtEngineHost::clockSeconds() {
    return runClockSeconds();
}

void QtEngineHost::processEvents() {
    const double wait = app_.runEventTurnSeconds;
    if (wait > 0) {
        // A clock reading costs a tenth of a fast step: the clock is read about eight times a
        // wait, every so many steps as the steps since the last reading took.
        if (--stepsToClock_ > 0)
            return;
        const double now = runClockSeconds();
        if (lastClock_ > 0) {
            const double perStep = (now - lastClock_) / clockStride_;
            clockStride_ = perStep > 0 ? static_cast<int>(std::clamp(wait / 8 / perStep, 1.0, 256.0)) : 256;
        }
        lastClock_ = now;
        stepsToClock_ = clockStride_;
        if (nextTurn_ == 0 || now < nextTurn_) {
            // The first step starts the wait: the monitor was just set up and shown, and a run
            // shorter than one wait is drawn once, at its end.
            if (nextTurn_ == 0)
                nextTurn_ = now + wait;
            return;
        }
    }
    drawMonitor();
    QCoreApplication::processEvents();
    if (wait > 0) {
        lastClock_ = runClockSeconds();
        nextTurn_ = lastClock_ + wait;
    }
}

void QtEngineHost::drawMonitor() {
    if (!monitorStale_)
        return;
    monitorStale_ = false;
    if (Srunfrmm* m = loadedRunMonitor(app_))
        m->render();
}

void QtEngineHost::setMonitorButtonEnabled(MonitorButton button, bool enabled) {
    static const MonitorCommand commands[] = {kXetaButton,   kYotaButton,    kStopButton,  kGraph1Button,
                                              kGraph2Button, kRestartButton, kPrintButton, kReturnButton};
    const int index = static_cast<int>(button);
    if (index < 0 || index >= 8)
        return;
    Srunfrmm* m = runMonitor(app_);
    m->view().enabled[commands[index]] = enabled;
    m->button(commands[index])->setEnabled(enabled);
}

void QtEngineHost::setProgressRange(float minimum, float maximum) {
    Srunfrmm* m = runMonitor(app_);
    m->view().progressMin = minimum;
    m->view().progressMax = maximum;
    m->view().progressValue = minimum;
    m->render();
    monitorStale_ = false;
}

// The engine follows every progress value with a monitor refresh, which draws both.
void QtEngineHost::setProgressValue(float value) {
    runMonitor(app_)->view().progressValue = value;
}

void QtEngineHost::resetRunMonitor() {
    ResetRunMonitor(app_);
    monitorStale_ = false;
}

void QtEngineHost::showMonitor() {
    Srunfrmm* m = runMonitor(app_);
    if (m->isMinimized())
        return;
    m->show();
    m->raise();
}

void QtEngineHost::hideMonitor() {
    if (Srunfrmm* m = loadedRunMonitor(app_))
        m->hide();
}

void QtEngineHost::maximizeMonitorAndFocusReturn() {
    drawMonitor();
    bringRunMonitorForward(app_, true);
    runMonitor(app_)->button(kReturnButton)->setFocus();
}

void QtEngineHost::refreshRunMonitor() {
    RefreshRunMonitor(app_, false);
    monitorStale_ = true;
}

void QtEngineHost::setMonitorText(MonitorText field, const std::string& text) {
    Srunfrmm* m = runMonitor(app_);
    (field == MonitorText::CalibrationPasses ? m->view().numcals : m->view().cmiss).text = text;
    m->render();
    monitorStale_ = false;
}

int QtEngineHost::monitorFirstWorkload() {
    return quellsim::monitorFirstWorkload(runMonitor(app_)->view());
}

void QtEngineHost::setMonitorRowColor(int row, int color) {
    if (row < 0 || row >= kMonitorRows)
        return;
    Srunfrmm* m = runMonitor(app_);
    m->view().rows[row].colour = color;
    m->render();
    monitorStale_ = false;
}

void QtEngineHost::closeGraphs() {
    closeRunGraphs(app_);
}

void QtEngineHost::showScreenMaximized(EngineScreen screen) {
    switch (screen) {
    case EngineScreen::Configuration:
        if (app_.commands)
            showMaximized(app_.commands->generalScreen(GeneralScreen::Configuration, true));
        break;
    case EngineScreen::Workloads:
        if (app_.commands)
            showMaximized(app_.commands->generalScreen(GeneralScreen::Workloads, true));
        break;
    case EngineScreen::XetaConfiguration:
        if (app_.commands)
            showMaximized(app_.commands->loadedSpecialtyScreen(kXetaType, false));
        break;
    case EngineScreen::YotaConfiguration:
        if (app_.commands)
            showMaximized(app_.commands->loadedSpecialtyScreen(kYotaType, false));
        break;
    case EngineScreen::Lpars:
        if (app_.commands)
            showMaximized(app_.commands->generalScreen(GeneralScreen::Lpars, true));
        break;
    case EngineScreen::XetaLpars:
        if (app_.commands)
            showMaximized(app_.commands->loadedSpecialtyScreen(kXetaType, true));
        break;
    case EngineScreen::YotaLpars:
        if (app_.commands)
            showMaximized(app_.commands->loadedSpecialtyScreen(kYotaType, true));
        break;
    }
}

int QtEngineHost::workloadScreenFirstWorkload(int type) {
    return app_.commands ? app_.commands->workloadScreenFirstShown(static_cast<ProcessorType>(type)) : 0;
}

// The engine gives the text in the field's own mask, like every fill: a path length passes
// through its four shown decimals when its page is next stored, as a typed one does.
void QtEngineHost::setWorkloadScreenPathLength(int type, int row, const std::string& text) {
    if (app_.commands)
        app_.commands->showWorkloadPathLength(static_cast<ProcessorType>(type), row, text);
}

void runEngine(AppContext& app) {
    QtEngineHost host(app);
    RunSimulation(app.model, app.run, app.calibration, host);
    host.drawMonitor();
}

} // namespace quellsim
