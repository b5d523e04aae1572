// The time step frame: the multiprocessor speed update, stopping, the ends of a run, the report
// refreshes and when a calibration check falls.

#include <gtest/gtest.h>

#include "sim_fixtures.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {
namespace {

TEST(MultiprocessorFactor, ScalesTheSpeedByBusyAndProcessorCount) {
    struct Case {
        int cpus;
        double busy, ratio;
    };
    // Each case gives a CP count, a busy percentage and the ratio the function must return to
    // within 5e-7; at 90 % busy the ratio is 1 for both 4 and 16 CPs.
    const Case cases[] = {
        {4, 45, 1.031068}, {4, 90, 1.0}, {1, 0, 1.015582}, {64, 100, 1.050968}, {16, 90, 1.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(MultiprocessorSpeedRatio(c.cpus, c.busy), c.ratio, 5e-7) << c.cpus << " " << c.busy;
}

// A host whose user-interface turn acts like the monitor's buttons at chosen steps.
class ScriptedHost : public HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    // Must be set before the run whenever one of the turn fields below is not -1, because
    // processEvents writes through it when a turn matches.
    RunState* run = nullptr;
    // Turn numbers at which a monitor button is pressed; -1 is used here for a button that is
    // never pressed.
    long long stopAtTurn = -1;
    long long graphAtTurn = -1;
    long long switchAtTurn = -1;
    // The progress value at each monitor refresh, in order; the report-cadence test reads it.
    std::vector<float> progressAtRefresh;
    void processEvents() override {
        // The base turn runs first, and the flags are raised after it within the same turn; the
        // engine reads them on its next check.
        HeadlessHost::processEvents();
        if (eventTurns == stopAtTurn)
            run->stopRequested = 1;
        if (eventTurns == graphAtTurn)
            run->openGraph = 1;
        if (eventTurns == switchAtTurn)
            run->displaySwitched = 1;
    }
    void refreshRunMonitor() override {
        HeadlessHost::refreshRunMonitor();
        progressAtRefresh.push_back(progressValue);
    }
};

// What the end of a run showed: the message and beep counts, whether the monitor was maximised,
// and whether Print was enabled.
struct Ended {
    int messages, beeps;
    bool maximized, print;
};

Ended runToEnd(std::int16_t runMode, long long stopAt, double* stepsOut = nullptr) {
    // A run time of 1 s at 0.01 s per step gives the 100 steps expected when nothing stops the
    // run.
    Model m = makeModel(1, 100, 0.01, 1);
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10, .users = 10});
    ScriptedUserPort port;
    RunState run;
    run.runMode = runMode;
    CalibrationSettings cal;
    ScriptedHost host(port);
    host.run = &run;
    host.stopAtTurn = stopAt;
    auto engine = std::make_unique<Engine>();
    engine->RunSimulation(m, run, cal, host);
    EXPECT_EQ(run.runEnded, 1);
    // At every run end the Stop and Graph buttons are off and Restart and Return are on, whatever
    // the run mode.
    EXPECT_FALSE(host.enabled(MonitorButton::Stop));
    EXPECT_FALSE(host.enabled(MonitorButton::Graph1));
    EXPECT_TRUE(host.enabled(MonitorButton::Restart));
    EXPECT_TRUE(host.enabled(MonitorButton::Return));
    EXPECT_GE(run.realSecondsUsed, 0);
    if (stepsOut)
        *stepsOut = run.stepsSimulated;
    // When the end message appears it is always the end-of-processing text; only a single run that
    // reaches its end shows it.
    if (!port.messages.empty()) {
        EXPECT_EQ(port.messages[0].title, "End Of Processing");
        EXPECT_EQ(port.messages[0].text, "Processing Completed, Press OK to Continue.");
    }
    return {static_cast<int>(port.messages.size()), port.beeps, host.monitorMaximized,
            host.enabled(MonitorButton::Print)};
}

TEST(RunEnd, SingleRunsBeepAndReportMultipleRunsEndQuietly) {
    struct Case {
        const char* what;
        std::int16_t runMode;
        long long stopAt;
        int messages, beeps;
        bool maximized, print;
    };
    // A stop at turn 30 leaves 29 steps simulated, and the runs that are not stopped simulate all
    // 100.
    const Case cases[] = {
        {"single run to its end", 0, -1, 1, 1, true, true},
        {"single run stopped", 0, 30, 0, 1, false, true},
        {"multiple run", 1, -1, 0, 0, false, false},
        {"wizard run list stopped", 2, 30, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        double steps = 0;
        const Ended e = runToEnd(c.runMode, c.stopAt, &steps);
        EXPECT_EQ(e.messages, c.messages) << c.what;
        EXPECT_EQ(e.beeps, c.beeps) << c.what;
        EXPECT_EQ(e.maximized, c.maximized) << c.what;
        EXPECT_EQ(e.print, c.print) << c.what;
        // A stop is seen at the head of the step whose turn set it: that step is not simulated.
        EXPECT_EQ(steps, c.stopAt > 0 ? c.stopAt - 1 : 100) << c.what;
    }
}

TEST(RunEnd, AnOpenGraphIsClosedAndTheReportCadenceFollowsStepsPerReport) {
    // A run time of 0.3 s at 0.01 s per step gives the 30 steps checked below.
    Model m = makeModel(1, 100, 0.01, 0.3);
    m.configuration.stepsPerReport = 2.5;
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10, .users = 10});
    RunState run;
    CalibrationSettings cal;
    ScriptedHost host;
    host.run = &run;
    // The graph is opened in turn 5; the run closes it once and clears the flag, and the display
    // switch in turn 7 adds one refresh.
    host.graphAtTurn = 5;
    host.switchAtTurn = 7;
    auto engine = std::make_unique<Engine>();
    engine->RunSimulation(m, run, cal, host);
    EXPECT_EQ(run.stepsSimulated, 30);
    EXPECT_EQ(host.graphCloses, 1);
    EXPECT_EQ(run.openGraph, 0);
    EXPECT_EQ(run.displaySwitched, 0);
    // Every third step (2.5 rounds up), one extra after the display switch, one at the end.
    ASSERT_EQ(host.refreshes, 10 + 1 + 1);
    EXPECT_EQ(host.progressAtRefresh[0], 3);
    EXPECT_EQ(host.progressAtRefresh[1], 6);
    EXPECT_EQ(host.progressAtRefresh[2], 6) << "the switch in step 7's turn refreshes at the end of step 7";
    EXPECT_EQ(host.progressMaximum, 30);
    EXPECT_EQ(host.monitorResets, 1);
    EXPECT_EQ(host.monitorShows, 1);
}

TEST(RunEnd, AMinimisedMonitorIsNotShown) {
    // A run time of 0.1 s: the monitor is still reset once, but because it is minimised it is
    // never shown.
    Model m = makeModel(1, 100, 0.01, 0.1);
    Bench b(std::move(m));
    b.run.monitorMinimized = 1;
    b.run.runMode = 1;
    b.simulate();
    EXPECT_EQ(b.host.monitorShows, 0);
    EXPECT_EQ(b.host.monitorResets, 1);
}

TEST(FiftyStepUpdate, SpeedsChangeOnlyFromStepFiftyOnAndOnlyForAvailableTypes) {
    // At 0.01 s per step, 0.49 s gives 49 steps and 0.5 s gives 50, either side of the update at
    // step 50.
    for (const double runTime : {0.49, 0.5}) {
        Model m = makeModel(4, 100, 0.01, runTime);
        // XETA is left unavailable, so its speed of 300 must come through the update unchanged.
        m.xeta.cpuSpeed = 300;
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 50, .users = 400});
        Bench b(std::move(m));
        b.simulate();
        if (runTime < 0.5)
            EXPECT_EQ(b.model.configuration.effectiveCpuSpeed, 100) << "fewer than 50 steps: no update";
        else
            EXPECT_GT(b.model.configuration.effectiveCpuSpeed, 100)
                << "little busy on 4 CPs: faster than configured";
        EXPECT_EQ(b.model.xeta.effectiveCpuSpeed, 300);
    }
}

TEST(CalibrationFrame, TheCheckFallsAtTheStepAfterTheInterval) {
    // The run time of 1000 s far exceeds the 10 s check interval, so the calibration check ends
    // the run: 10 s at 0.001 s per step is 10000 steps.
    Model m = makeModel(1, 100, 0.001, 1000);
    ScriptedUserPort port;
    Bench b(std::move(m));
    b.host = HeadlessHost(port);
    b.run.calibrationRun = 1;
    b.calibration.checkIntervalSeconds = 10;
    b.simulate();
    EXPECT_EQ(b.run.stepsSimulated, 10000) << "steps 1..10000 in full, the check in step 10001";
    EXPECT_EQ(b.host.progressMaximum, 10000);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Calibration Ended");
    EXPECT_EQ(port.messages[0].text, "Press OK To Continue");
    // The calibration end shows its own message and does not beep.
    EXPECT_EQ(port.beeps, 0);
    EXPECT_EQ(b.host.calibrationPassesText, " 0");
    EXPECT_EQ(b.host.largestMissText, ".00");
    EXPECT_EQ(b.run.runEnded, 1) << "the monitor's real time stops at the calibration end";
    EXPECT_TRUE(b.host.enabled(MonitorButton::Print));
}

// Real time is read only through the host's monotonic clock: a run across midnight still takes
// the difference of two readings, never a negative time.
TEST(RunEnd, RealTimeIsTheDifferenceOfTwoClockReadings) {
    class ClockHost : public HeadlessHost {
      public:
        // The two readings straddle the 86400 s of one day, and their difference is 2.5 s.
        std::vector<double> readings{86399.5, 86402.0};
        std::size_t next = 0;
        // The index is clamped to the last reading, so any extra call would return 86402.0 again;
        // the count in next shows how many calls were made.
        double clockSeconds() override { return readings[std::min(next++, readings.size() - 1)]; }
    };
    // A single run of a list ends at its last step; a calibration at the check that meets every
    // target, after which the monitor must show the time taken, not a clock still running.
    for (const bool calibration : {false, true}) {
        SCOPED_TRACE(calibration ? "calibration run" : "single run");
        Model m = makeModel(1, 100, 0.01, 0.2);
        RunState run;
        run.runMode = 1;
        run.calibrationRun = calibration ? 1 : 0;
        CalibrationSettings cal;
        cal.checkIntervalSeconds = 1;
        ClockHost host;
        auto engine = std::make_unique<Engine>();
        engine->RunSimulation(m, run, cal, host);
        EXPECT_EQ(host.next, 2u) << "one reading at the pass start, one at the run end";
        EXPECT_EQ(run.runStartTime, 86399.5);
        EXPECT_FLOAT_EQ(run.realSecondsUsed, 2.5f);
        EXPECT_EQ(run.runEnded, 1);
        EXPECT_GE(host.refreshes, 1) << "the monitor shows the final time";
    }
}

} // namespace
} // namespace quellsim::test
