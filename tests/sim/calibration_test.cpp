// The calibration check, the end of a calibration pass and the utilisation summary.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/number_format.h"
#include "sim/utilization.h"
#include "sim_fixtures.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {
namespace {

// A pass that has simulated 100 steps, with the busy steps of each workload set by the test;
// the check then runs on those figures.
struct Checked {
    Bench b;
    explicit Checked(Model m) : b(std::move(m)) {
        b.run.calibrationRun = 1;
        b.calibration.checkIntervalSeconds = 1;
        EXPECT_TRUE(b.startPass());
        b.run.stepsSimulated = 100;
        b.host.firstScreenWorkload = {1, 1, 1};
    }
    void busy(int w, double general, double xeta = 0, double yota = 0) {
        WorkloadStatistics& s = b.run.statistics.workloads[w];
        s.busySteps = general;
        s.xetaBusySteps = xeta;
        s.yotaBusySteps = yota;
    }
    void target(int type, int w, double target, double tolerance) {
        b.calibration.target[type][w] = target;
        b.calibration.maxDifference[type][w] = tolerance;
    }
    void check() { b.engine->CheckCalibrationTargets(); }
};

TEST(CalibrationCheck, AMissRescalesThePathLengthAndAHitMarksTheRow) {
    struct Case {
        double measured;
        bool met;
        double path;
        const char* field;
    };
    const Case cases[] = {{25, false, 0.8, ".8000"},
                          {22, true, 1.0, ""},
                          {18, true, 1.0, ""},
                          {17.5, false, 20.0 / 17.5, "1.1429"}};
    for (const Case& c : cases) {
        Model m = makeModel();
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1});
        Checked k(std::move(m));
        k.busy(1, c.measured);
        k.target(0, 1, 20, 2);
        k.check();
        EXPECT_NEAR(k.b.model.workloads[1].pathLength, c.path, 1e-12) << c.measured;
        EXPECT_EQ(k.b.calibration.targetMet[0][1], c.met ? 1 : 0) << c.measured;
        EXPECT_EQ(k.b.host.monitorRowColor[0], c.met ? 255 : 0) << c.measured;
        EXPECT_EQ(k.b.host.pathLengthFields[0][0], c.field) << c.measured;
        EXPECT_EQ(k.b.engine->check.generalMissed, !c.met);
        EXPECT_FLOAT_EQ(k.b.calibration.largestMiss[0], static_cast<float>(std::fabs(c.measured - 20)));
    }
}

TEST(CalibrationCheck, AfterAMissOnlyTheSamePriorityIsExamined) {
    Model m = makeModel();
    const int a = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1, .priority = 1});
    const int b = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1, .priority = 1});
    const int c = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1, .priority = 2});
    const int d = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1, .priority = 0});
    Checked k(std::move(m));
    k.busy(d, 10); // priority 0 comes first and hits: the stop rule acts only after a miss
    k.target(0, d, 10, 1);
    k.busy(a, 40);
    k.target(0, a, 20, 2);
    k.busy(b, 10);
    k.target(0, b, 10, 2);
    k.busy(c, 90);
    k.target(0, c, 10, 2);
    k.check();
    EXPECT_EQ(k.b.calibration.targetMet[0][d], 1);
    EXPECT_DOUBLE_EQ(k.b.model.workloads[a].pathLength, 0.5);
    EXPECT_EQ(k.b.calibration.targetMet[0][b], 1) << "same priority as the miss: still examined";
    EXPECT_EQ(k.b.model.workloads[c].pathLength, 1) << "lower priority: not examined";
    EXPECT_EQ(k.b.calibration.targetMet[0][c], 0);
    EXPECT_FLOAT_EQ(k.b.calibration.largestMiss[0], 20) << "the unexamined miss of 80 does not count";
}

TEST(CalibrationCheck, SpecialtyPathsFollowTheGeneralCorrectionOnlyWhileTheirTypeIsAbsent) {
    for (const std::int16_t xetaAvailable : {0, 1}) {
        Model m = makeModel();
        m.xeta.available = xetaAvailable;
        m.xeta.cpuSpeed = 100;
        addWorkload(m, {.type = "S",
                        .pathLength = 2,
                        .arrivalRate = 1,
                        .users = 1,
                        .xetaPathLength = 4,
                        .yotaPathLength = 8});
        Checked k(std::move(m));
        k.busy(1, 40, 10);
        k.target(0, 1, 20, 1);
        k.target(1, 1, 10, 1);
        k.check();
        const Workload& w = k.b.model.workloads[1];
        EXPECT_DOUBLE_EQ(w.pathLength, 1);
        EXPECT_DOUBLE_EQ(w.xetaPathLength, xetaAvailable ? 4 : 2);
        EXPECT_DOUBLE_EQ(w.yotaPathLength, 4) << "YOTA is absent in both";
        EXPECT_EQ(k.b.calibration.targetMet[1][1], xetaAvailable ? 1 : 0);
        EXPECT_EQ(k.b.host.pathLengthFields[1][0], xetaAvailable ? "4.0000" : "2.0000");
        EXPECT_EQ(k.b.host.pathLengthFields[2][0], "4.0000");
    }
}

TEST(CalibrationCheck, ScreensAndMonitorRowsAreWrittenOnlyForThePageTheyShow) {
    Model m = makeModel();
    for (int i = 0; i < 25; ++i)
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1});
    Checked k(std::move(m));
    k.b.host.firstScreenWorkload = {1, 21, 0}; // general page 1, XETA page 2, YOTA not loaded
    k.b.host.firstMonitorWorkload = 21;
    for (int w = 1; w <= 25; ++w) {
        k.busy(w, 10);
        k.target(0, w, w == 5 || w == 25 ? 50 : 10, 1);
    }
    k.check();
    EXPECT_EQ(k.b.host.pathLengthFields[0][4], "5.0000") << "workload 5 on the general screen's first page";
    // The XETA screen shows workloads 21 to 25: workload 25's miss writes its (absent-type) XETA
    // path there, workload 5's does not reach it, and workload 21, a hit, is not written.
    EXPECT_EQ(k.b.host.pathLengthFields[1][4], ".0000");
    EXPECT_EQ(k.b.host.pathLengthFields[1][0], "");
    EXPECT_EQ(k.b.host.pathLengthFields[0][0], "");
    for (int row = 0; row < 20; ++row) {
        const int w = 21 + row;
        const bool red = w >= 21 && w <= 24;
        EXPECT_EQ(k.b.host.monitorRowColor[row], red ? 255 : 0) << "row " << row;
    }
}

TEST(CalibrationCheck, ATargetOfZeroZeroesThePathAndNoBusyMeansNoCorrection) {
    Model m = makeModel();
    addWorkload(m, {.type = "S", .pathLength = 3, .arrivalRate = 1, .users = 1});
    addWorkload(m, {.type = "S", .pathLength = 3, .arrivalRate = 1, .users = 1});
    Checked k(std::move(m));
    k.busy(1, 5);
    k.target(0, 1, 0, 2);
    k.busy(2, 0);
    k.target(0, 2, 30, 2);
    k.check();
    EXPECT_EQ(k.b.model.workloads[1].pathLength, 0);
    EXPECT_EQ(k.b.model.workloads[2].pathLength, 3);
    EXPECT_TRUE(k.b.engine->check.generalMissed);
}

// A whole calibration run: 25 % measured against a target of 20 corrects the path length and
// the next pass meets the target.
TEST(CalibrationRun, CorrectsPassByPassUntilEveryTargetIsMet) {
    Model m = makeModel(1, 100, 0.001, 1);
    addWorkload(m, {.type = "S", .pathLength = 2.5, .arrivalRate = 10, .users = 400});
    ScriptedUserPort port;
    Bench b(std::move(m));
    b.host = HeadlessHost(port);
    b.host.firstScreenWorkload = {1, 0, 0};
    b.run.calibrationRun = 1;
    b.calibration.checkIntervalSeconds = 60;
    b.calibration.target[0][1] = 20;
    b.calibration.maxDifference[0][1] = 1;
    b.simulate();
    EXPECT_EQ(b.run.statusCode, 0);
    EXPECT_GE(b.calibration.passCount, 1);
    EXPECT_EQ(b.calibration.targetMet[0][1], 1);
    EXPECT_NEAR(b.model.workloads[1].pathLength, 2.0, 0.1);
    EXPECT_EQ(b.host.pathLengthFields[0][0], formatMask(b.model.workloads[1].pathLength, "#####.0000"));
    EXPECT_NEAR(b.cpuPercent(1), 20, 1) << "the last pass's statistics stay";
    EXPECT_EQ(b.run.stepsSimulated, 60000);
    EXPECT_EQ(b.host.monitorResets, b.calibration.passCount + 1) << "the monitor is set up at every pass";
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Calibration Ended");
    EXPECT_EQ(b.host.calibrationPassesText, " " + std::to_string(b.calibration.passCount));
}

// Targets no pass can meet: the run gives up by itself, says which workload and target, and
// puts the path lengths from before the run back in the model and the screen fields.
TEST(CalibrationRun, GivesUpOnTargetsNoPassCanMeetAndRestoresThePathLengths) {
    struct Case {
        const char* what;
        int cpus;
        std::vector<WorkloadValues> workloads;
        double target;
        const char* named;   // the start of the message
        const char* because; // what it says cannot be done
    };
    const Case cases[] = {
        {"a single-task workload pinned at one full CP of four",
         4,
         {{.type = "S", .pathLength = 2, .arrivalRate = 50, .users = 400}},
         150,
         "Workload # 1 (WKL1) cannot reach its General CP % Busy Target of 150.00",
         "would have to grow beyond 99999.9999"},
        {"six workloads asking 20 % each of one CP", 1,
         std::vector<WorkloadValues>(6, {.type = "M", .pathLength = 1, .arrivalRate = 50, .users = 400}), 20,
         "Workload # ", "would have to grow beyond 99999.9999"},
        {"an online workload without arrivals",
         1,
         {{.type = "S", .pathLength = 1, .arrivalRate = 0, .users = 1}},
         20,
         "Workload # 1 (WKL1) still misses its General CP % Busy Target of 20.00 after 100 passes",
         "(measured 0.00 % busy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = makeModel(c.cpus, 100, 0.01, 1);
        for (const WorkloadValues& v : c.workloads)
            addWorkload(m, v);
        ScriptedUserPort port;
        Bench b(std::move(m));
        b.host = HeadlessHost(port);
        b.host.firstScreenWorkload = {1, 0, 0};
        b.run.calibrationRun = 1;
        b.calibration.checkIntervalSeconds = 1;
        const int n = b.model.configuration.workloadCount;
        for (int w = 1; w <= n; ++w) {
            b.calibration.target[0][w] = c.target;
            b.calibration.maxDifference[0][w] = 2;
        }
        b.simulate();

        EXPECT_GE(b.calibration.passCount, 1);
        EXPECT_LE(b.calibration.passCount, kCalibrationPassLimit);
        EXPECT_EQ(b.host.calibrationPassesText, " " + std::to_string(b.calibration.passCount));
        ASSERT_EQ(port.messages.size(), 1u) << port.messages[0].title << ": " << port.messages[0].text;
        EXPECT_EQ(port.messages[0].title, "Calibration Stopped");
        EXPECT_EQ(port.messages[0].text.rfind(c.named, 0), 0u) << port.messages[0].text;
        EXPECT_NE(port.messages[0].text.find(c.because), std::string::npos) << port.messages[0].text;
        EXPECT_NE(port.messages[0].text.find("restored"), std::string::npos);
        for (int w = 1; w <= n; ++w) {
            EXPECT_EQ(b.model.workloads[w].pathLength, c.workloads[w - 1].pathLength) << "workload " << w;
            EXPECT_EQ(b.host.pathLengthFields[0][w - 1],
                      formatMask(c.workloads[w - 1].pathLength, "#####.0000"));
        }
        EXPECT_TRUE(b.host.enabled(MonitorButton::Restart));
        EXPECT_FALSE(b.host.enabled(MonitorButton::Stop));
        EXPECT_EQ(b.run.runEnded, 1);
    }
}

// The check falls due at the latest in a pass's last step, whatever the time step: where the
// seconds per pass are no whole number of steps (0.003, 0.006 or 0.0012 s) the steps reach them
// only beyond that step, and where they are the product may still fall short of them by
// rounding (30 s of 0.0012 s). Either way the run must calibrate as it does at 0.01 s, or give up
// as it does there, never end as an ordinary run with nothing corrected. The model is the default
// one with twice its transactions at half their length, so that a pass measures its busy closely:
// 31.7 % of the one CP to begin with, against the targets 20 (met) or 150 and 20 without arrivals
// (not met).
TEST(CalibrationRun, ChecksInEveryPassWhateverTheTimeStep) {
    struct Case {
        double interval;
        int seconds;
        double target;
        double arrivalRate;
        const char* title;
        const char* text; // the start of the message
    };
    const char* ended = "Calibration Ended";
    const char* stopped = "Calibration Stopped";
    const Case cases[] = {
        {0.01, 30, 20, 40, ended, "Press OK To Continue"},
        {0.01, 100, 20, 40, ended, "Press OK To Continue"},
        {0.0025, 30, 20, 40, ended, "Press OK To Continue"},
        {0.0025, 100, 20, 40, ended, "Press OK To Continue"},
        {0.003, 50, 20, 40, ended, "Press OK To Continue"},
        {0.003, 100, 20, 40, ended, "Press OK To Continue"},
        {0.006, 50, 20, 40, ended, "Press OK To Continue"},
        {0.006, 100, 20, 40, ended, "Press OK To Continue"},
        {0.0012, 30, 20, 40, ended, "Press OK To Continue"},
        {0.0012, 100, 20, 40, ended, "Press OK To Continue"},
        {0.003, 1, 150, 40, stopped,
         "Workload # 1 (WKL1) cannot reach its General CP % Busy Target of 150.00"},
        {0.006, 1, 20, 0, stopped,
         "Workload # 1 (WKL1) still misses its General CP % Busy Target of 20.00 after 100 passes"},
    };
    const double mips = 63;
    const double path = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " s steps, " << c.seconds << " s per pass, target "
                                        << c.target << ", arrivals " << c.arrivalRate);
        Model m = makeModel(1, mips, c.interval, 200);
        addWorkload(m, {.type = "M", .pathLength = path, .arrivalRate = c.arrivalRate, .users = 400});
        ScriptedUserPort port;
        Bench b(std::move(m));
        b.host = HeadlessHost(port);
        b.host.firstScreenWorkload = {1, 0, 0};
        b.run.calibrationRun = 1;
        b.calibration.checkIntervalSeconds = c.seconds;
        b.calibration.target[0][1] = c.target;
        b.calibration.maxDifference[0][1] = 2;
        b.simulate();

        ASSERT_EQ(port.messages.size(), 1u)
            << (port.messages.empty() ? "no message" : port.messages[0].title + ": " + port.messages[0].text);
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text.rfind(c.text, 0), 0u) << port.messages[0].text;
        // Every pass sets the monitor up once; all but a met last one ended with a miss, and the
        // monitor shows that count.
        const int passes = b.host.monitorResets;
        const int missed = c.title == ended ? passes - 1 : passes;
        EXPECT_GE(missed, 1) << "31.7 % misses every target here at first";
        EXPECT_LE(passes, kCalibrationPassLimit);
        EXPECT_EQ(b.calibration.passCount, missed);
        EXPECT_EQ(b.host.calibrationPassesText, " " + std::to_string(missed));
        // The last pass simulated its seconds, short of them by less than one step.
        EXPECT_LE(b.seconds(), c.seconds + 1e-9);
        EXPECT_GT(b.seconds(), c.seconds - c.interval);
        if (c.title != ended) {
            EXPECT_EQ(b.model.workloads[1].pathLength, path) << "restored";
            continue;
        }
        EXPECT_EQ(b.calibration.targetMet[0][1], 1);
        EXPECT_NEAR(b.cpuPercent(1), c.target, 2);
        // Busy = arrival rate x path length / effective speed, the speed raised by the
        // multiprocessor factor at the busy reached: 0.3188 here, and the path found lies within
        // 5 % of it, as at 0.01 s.
        const double theory = c.target / 100 * mips * MultiprocessorSpeedRatio(1, c.target) / c.arrivalRate;
        EXPECT_NEAR(b.model.workloads[1].pathLength, theory, theory * 0.05);
        EXPECT_EQ(b.host.pathLengthFields[0][0], formatMask(b.model.workloads[1].pathLength, "#####.0000"));
    }
}

// The first miss of a check is the one named, unless a later correction ran out of range.
TEST(CalibrationCheck, NamesTheFirstMissUnlessACorrectionRunsOutOfRange) {
    Model m = makeModel(1, 100, 0.01, 1);
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1});
    addWorkload(m, {.type = "S", .pathLength = 50000, .arrivalRate = 1, .users = 1});
    Checked k(std::move(m));
    k.busy(1, 30);
    k.busy(2, 10);
    k.target(0, 1, 20, 1);
    k.target(0, 2, 30, 1);
    k.check();
    EXPECT_EQ(k.b.engine->check.unmetWorkload, 2);
    EXPECT_TRUE(k.b.engine->check.outOfRange);
    EXPECT_EQ(k.b.model.workloads[2].pathLength, 50000) << "a correction out of range is not applied";
    EXPECT_NEAR(k.b.model.workloads[1].pathLength, 2.0 / 3, 1e-12);

    k.b.model.workloads[2].pathLength = 1;
    k.check();
    EXPECT_EQ(k.b.engine->check.unmetWorkload, 1);
    EXPECT_FALSE(k.b.engine->check.outOfRange);
}

// ---------------------------------------------------------------------------------------------

TEST(UtilizationSummary, GivesPhysicalAndModelBusyCappedAtOneHundred) {
    struct Case {
        double other;
        double physical, lcpu, pcpu;
    };
    const Case cases[] = {{0.3, 80, 200.0 / 3, 50}, {0.6, 100, 200.0 / 3, 50}};
    for (const Case& c : cases) {
        Model m = makeModel(4);
        m.configuration.cpBusySteps[1] = 12000;
        m.configuration.cpBusySteps[4] = 8000;
        m.configuration.otherLparsBusyFraction = c.other;
        m.configuration.modelLparLogicalCpus = 3;
        RunState run;
        run.stepsSimulated = 10000;
        SummarizeUtilization(m, run);
        const auto& r = run.statistics.utilization.generalReport;
        EXPECT_FLOAT_EQ(r.physicalBusyPercent, c.physical);
        EXPECT_FLOAT_EQ(r.modelLcpuBusyPercent, c.lcpu);
        EXPECT_FLOAT_EQ(r.modelPcpuBusyPercent, c.pcpu);
        EXPECT_DOUBLE_EQ(run.statistics.utilization.current.physicalBusyPercent, c.physical);
    }
}

TEST(UtilizationSummary, SkipsTypesNotAvailableAndRunsThatHaveNotStepped) {
    Model m = makeModel(2);
    m.configuration.cpBusySteps[1] = 50;
    m.configuration.modelLparLogicalCpus = 2;
    m.xeta.available = 1;
    m.xeta.cpuCount = 1;
    m.xeta.cpBusySteps[1] = 25;
    m.xeta.modelLparLogicalCpus = 1;
    RunState run;
    run.statistics.utilization.yotaReport.physicalBusyPercent = 42;
    SummarizeUtilization(m, run);
    EXPECT_EQ(run.statistics.utilization.generalReport.physicalBusyPercent, 0) << "T = 0 changes nothing";
    run.stepsSimulated = 100;
    SummarizeUtilization(m, run);
    EXPECT_FLOAT_EQ(run.statistics.utilization.generalReport.physicalBusyPercent, 25);
    EXPECT_FLOAT_EQ(run.statistics.utilization.xetaReport.modelLcpuBusyPercent, 25);
    EXPECT_EQ(run.statistics.utilization.yotaReport.physicalBusyPercent, 42);
    EXPECT_DOUBLE_EQ(run.statistics.utilization.current.modelLcpuBusyPercent, 25) << "current ends with XETA";
}

} // namespace
} // namespace quellsim::test
