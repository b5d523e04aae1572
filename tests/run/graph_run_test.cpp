// The performance tracking graph during a real run: chosen from the monitor, drawn at every
// report interval, closed while the run goes on.

#include "mainwindow/ui/main_program_commands.h"
#include "sim/sim_fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "run/ui/graph_performance.h"
#include "run/ui/graph_selection.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

// Calls `act` at the k-th turn of the event loop from now (the engine gives one per step).
void atTurn(int k, std::function<void()> act) {
    // A zero-interval timer fires once per turn of the event loop, so the shared counter counts
    // turns. At turn k the timer stops, runs act once and then deletes itself.
    auto* timer = new QTimer;
    timer->setInterval(0);
    auto count = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, count, k, act] {
        if (++*count == k) {
            timer->stop();
            act();
            timer->deleteLater();
        }
    });
    timer->start();
}

// An image counts as drawn once any pixel is not fully transparent.
bool anythingDrawn(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return true;
    return false;
}

TEST(PerformanceGraphRun, ChosenDrawnAndClosedWhileTheRunGoesOn) {
    AppContext app;
    test::ScriptedUserPort port;
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    app.port = &port;
    app.screens = &registry;
    app.commands = &commands;
    app.runEventTurnSeconds = 0; // the test acts at given steps
    app.scale.pixelWidthRatio = 1;
    app.scale.pixelHeightRatio = 1;
    app.model = test::makeModel(1, 100, 0.01, 4.0);
    app.model.fileName = "/models/graph.sim";
    app.model.configuration.secondsPerReport = 1; // a refresh every 100 steps
    app.model.configuration.stepsPerReport = 100;
    test::addWorkload(app.model, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
    test::addWorkload(app.model, {.type = "B", .pathLength = 5.0, .users = 2, .priority = 5});

    bool chosen = false, drawing = false, monitorHidden = false;
    // At turn 20 the monitor's graph button is clicked, and the click does not return while the
    // selection screen is open. So ticking Check1_1 (workload 2) and pressing OK are queued before
    // the click.
    atTurn(20, [&] {
        Srunfrmm* monitor = loadedRunMonitor(app);
        ASSERT_NE(monitor, nullptr);
        QTimer::singleShot(0, [&] {
            auto* selection = registry.find<GraphSelectionScreen>();
            ASSERT_NE(selection, nullptr);
            selection->findChild<QCheckBox*>("Check1_1")->click();
            selection->findChild<QPushButton*>("Command2")->click();
            chosen = true;
        });
        QTest::mouseClick(monitor->findChild<QPushButton*>("Bgraph1"), Qt::LeftButton);
    });
    // By turn 200 the graph has been refreshed. It is checked for drawn curves and a response
    // label, then closed while the run is still going.
    atTurn(200, [&] {
        auto* g = registry.find<PerformanceGraphScreen>();
        ASSERT_NE(g, nullptr);
        drawing = app.run.openGraph == 1 && g->isVisible() && anythingDrawn(g->curves()) &&
                  !g->findChild<QLabel*>("gresp_0")->text().isEmpty();
        monitorHidden = !loadedRunMonitor(app)->isVisible();
        g->close(); // the close box, while the run goes on
    });
    // The scheduled actions run inside the event-loop turns that StartSingleRun gives during the
    // run.
    StartSingleRun(app);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(app.graphs.selection.workloads, (std::array<std::int16_t, 4>{2, 0, 0, 0}));
    EXPECT_TRUE(drawing);
    EXPECT_TRUE(monitorHidden);
    // Closing the graph does not stop the run: all 400 steps finish, openGraph returns to 0, the
    // graph is unloaded and the monitor is shown again.
    EXPECT_EQ(app.run.stepsSimulated, 400);
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_EQ(registry.find<PerformanceGraphScreen>(), nullptr);
    ASSERT_NE(loadedRunMonitor(app), nullptr);
    EXPECT_TRUE(loadedRunMonitor(app)->isVisible());
    // Unloads both screens and flushes deferred deletes so no screen outlives the test's
    // AppContext.
    unloadRunMonitor(app);
    registry.unload<GraphSelectionScreen>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace quellsim
