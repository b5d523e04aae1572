// Run-start checks and corrections, and the refusal of values a model file can hold but a run
// cannot take.

#include <gtest/gtest.h>

#include <functional>

#include "sim_fixtures.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {
namespace {

// A model of 10 steps of 0.01 s on one 100-MIPS CP.
Model shortModel(int cpus = 1) {
    // 0.1 s of 0.01-s steps gives the 10 steps that the accepting tests expect in stepsSimulated.
    return makeModel(cpus, 100, 0.01, 0.1);
}

// Runs a model with the monitor showing; the port answers the messages.
std::unique_ptr<Bench> runShort(Model m, ScriptedUserPort& port) {
    auto b = std::make_unique<Bench>(std::move(m));
    // The host is built around the port, so every message box and beep is recorded there; showing
    // the monitor first lets the tests see whether a check hides it.
    b->host = HeadlessHost(port);
    b->host.showMonitor();
    b->simulate();
    return b;
}

// One refused workload: a label for failure output, the values given to workload 2 and the exact
// message text it must produce.
struct WorkloadFault {
    const char* what;
    WorkloadValues workload;
    const char* text;
};

TEST(RunStartChecks, WorkloadErrorsStopTheRunOverTheWorkloadScreen) {
    // Texts are compared character for character, padding and number widths included: the type
    // message writes '# 2' while the others write '#  2'.
    const WorkloadFault cases[] = {
        {"linked",
         {.type = "3", .pathLength = 1, .arrivalRate = 1, .users = 10},
         "Linked Workloads Are Not Supported In This Release Of Quellsim!"},
        {"no path",
         {.type = "S", .pathLength = 0, .arrivalRate = 1, .users = 10},
         "  Path Length cannot be 0!    "},
        {"jobs above 399",
         {.type = "B", .pathLength = 1, .users = 399.5f},
         "# of Concurrent Batch Jobs for Workload #  2 cannot exceed 399!"},
        {"no jobs",
         {.type = "B", .pathLength = 1, .users = 0},
         "# of Concurrent Batch Jobs for Workload #  2 must be greater than 0!"},
        {"terminals",
         {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 401},
         "# of Terminals cannot exceed 400!"},
        {"type",
         {.type = "X", .pathLength = 1, .arrivalRate = 1, .users = 10},
         "Trans Type 'X' for Workload # 2 Illegal!"},
        {"lower case s",
         {.type = "s", .pathLength = 1, .arrivalRate = 1, .users = 10},
         "Trans Type 's' for Workload # 2 Illegal!"},
        {"negative path",
         {.type = "S", .pathLength = -1, .arrivalRate = 1, .users = 10},
         "Path Length for Workload #  2 cannot be negative!"},
        {"negative XETA path",
         {.type = "B", .pathLength = 1, .users = 1, .xetaPathLength = -0.5},
         "Path Length for Workload #  2 cannot be negative!"},
        {"negative disk time",
         {.type = "B", .pathLength = 1, .users = 1, .diskResponseTime = -0.01},
         "Disk Response Time for Workload #  2 cannot be negative!"},
    };
    for (const WorkloadFault& c : cases) {
        Model m = shortModel();
        // A valid first workload makes the faulty one workload 2, the number each expected text
        // names.
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10});
        addWorkload(m, c.workload);
        ScriptedUserPort port;
        auto b = runShort(std::move(m), port);
        // Status 9 marks a refused run; a workload error also hides the monitor and maximizes the
        // workload screen before any pass begins.
        EXPECT_EQ(b->run.statusCode, 9) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, "SCREEN 2 ERROR") << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
        EXPECT_EQ(port.beeps, 1) << c.what;
        EXPECT_FALSE(b->host.monitorVisible) << c.what;
        ASSERT_EQ(b->host.screensMaximized.size(), 1u) << c.what;
        EXPECT_EQ(b->host.screensMaximized[0], EngineScreen::Workloads) << c.what;
        EXPECT_EQ(b->run.stepsSimulated, 0) << c.what;
        EXPECT_EQ(b->host.monitorResets, 0) << c.what << ": no pass may start";
    }
}

TEST(RunStartChecks, AcceptedValuesAtTheLimits) {
    // Each case sits just inside a limit that the previous test crosses: 399 and 0.5 batch jobs, a
    // path of 0 accepted when a XETA or YOTA path is given, 400 terminals, and an arrival rate of
    // 85 that draws no warning.
    const WorkloadValues cases[] = {
        {.type = "B", .pathLength = 1, .users = 399},
        {.type = "B", .pathLength = 1, .users = 0.5f},
        {.type = "S", .pathLength = 0, .arrivalRate = 1, .users = 10, .xetaPathLength = 1},
        {.type = "M", .pathLength = 0, .arrivalRate = 1, .users = 400, .yotaPathLength = 1},
        {.type = "S", .pathLength = 1, .arrivalRate = 85, .users = 10}, // exactly 0.85 / interval
    };
    for (const WorkloadValues& v : cases) {
        Model m = shortModel();
        addWorkload(m, v);
        ScriptedUserPort port;
        auto b = runShort(std::move(m), port);
        EXPECT_EQ(b->run.statusCode, 0) << v.type << " " << v.users;
        // A run that passes every check shows exactly one message, the closing one.
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "End Of Processing");
        EXPECT_EQ(b->run.stepsSimulated, 10);
    }
}

TEST(RunStartChecks, ArrivalRateWarningsComeInWorkloadOrderAndCancelStopsTheRun) {
    // Both answers to the second warning are tried: OK lets all ten steps run, while Cancel ends
    // the run at status 9 before any step.
    for (const bool cancelSecond : {false, true}) {
        Model m = shortModel();
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 90, .users = 10});
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 100, .users = 10});
        addWorkload(m, {.type = "B", .pathLength = 1, .arrivalRate = 500, .users = 2}); // batch: never warned
        ScriptedUserPort port;
        // The first answer confirms the warning for workload 1; the second decides the run.
        port.answers = {Answer::Ok, cancelSecond ? Answer::Cancel : Answer::Ok};
        auto b = runShort(std::move(m), port);
        ASSERT_GE(port.messages.size(), 2u);
        const char* expected[] = {"Arrival Rate for Workload #  1 is greater than 85% of Maximum Rate Model "
                                  "can Achieve! Press OK to "
                                  "Continue or Cancel to Quit this Run.",
                                  "Arrival Rate for Workload #  2 is greater than 85% of Maximum Rate Model "
                                  "can Achieve! Press OK to "
                                  "Continue or Cancel to Quit this Run."};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(port.messages[i].title, "Warning");
            EXPECT_EQ(port.messages[i].text, expected[i]);
            EXPECT_EQ(port.messages[i].buttons, MessageButtons::OkCancel);
        }
        // Each warning maximizes a screen, so two warnings leave two entries whether the run goes
        // on or not.
        EXPECT_EQ(b->host.screensMaximized.size(), 2u);
        if (cancelSecond) {
            EXPECT_EQ(b->run.statusCode, 9);
            EXPECT_EQ(port.messages.size(), 2u) << "a cancelled warning shows nothing more";
            EXPECT_EQ(port.beeps, 0);
            EXPECT_TRUE(b->host.monitorVisible) << "the warning leaves the monitor alone";
            EXPECT_EQ(b->run.stepsSimulated, 0);
        } else {
            EXPECT_EQ(b->run.statusCode, 0);
            EXPECT_EQ(b->run.stepsSimulated, 10);
        }
    }
}

TEST(RunStartChecks, RepairsStayInTheModel) {
    Model m = shortModel(2);
    const int batch = addWorkload(m, {.type = "B", .pathLength = 1, .arrivalRate = 7, .users = 2});
    const int online = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 0});
    const int negative = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = -3});
    addLpar(m, 0, 0, 50, 0);
    addLpar(m, 0, -2, 50, 1000);
    ScriptedUserPort port;
    auto b = runShort(std::move(m), port);
    // Repairs do not stop the run, and the corrected values are read back from the bench's model
    // after the run.
    EXPECT_EQ(b->run.statusCode, 0);
    // A batch workload's arrival rate is cleared to 0; online workloads with 0 or a negative
    // number of users run with 400 simulated users.
    EXPECT_EQ(b->model.workloads[batch].arrivalRate, 0);
    EXPECT_EQ(b->model.workloads[online].simulatedUserCount, 400);
    EXPECT_EQ(b->model.workloads[negative].simulatedUserCount, 400);
    // Zero and negative logical CP counts both become 1, even though the machine has 2 CPs.
    EXPECT_EQ(b->model.lpars[1].logicalCpus, 1);
    EXPECT_EQ(b->model.lpars[2].logicalCpus, 1);
}

TEST(RunStartChecks, SpecialtyProcessorCountsAreCheckedXetaFirst) {
    struct Case {
        int xetaCpus, yotaCpus;
        const char* title;
        const char* text;
        EngineScreen screen;
    };
    // In the first case both counts are 0 and only the XETA error appears, which is what shows
    // that XETA is checked first; 65 is one past the allowed 1-64.
    const Case cases[] = {
        {0, 0, "xETA CONFIG SCREEN ERROR", "Number Of xETA CPUs Must Be Between 1-64",
         EngineScreen::XetaConfiguration},
        {65, 2, "xETA CONFIG SCREEN ERROR", "Number Of xETA CPUs Must Be Between 1-64",
         EngineScreen::XetaConfiguration},
        {2, 65, "yOTA CONFIG SCREEN ERROR", "Number Of yOTA CPUs Must Be Between 1-64",
         EngineScreen::YotaConfiguration},
    };
    for (const Case& c : cases) {
        Model m = shortModel();
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10});
        m.xeta.available = 1;
        m.xeta.cpuCount = static_cast<std::int16_t>(c.xetaCpus);
        m.yota.available = 1;
        m.yota.cpuCount = static_cast<std::int16_t>(c.yotaCpus);
        ScriptedUserPort port;
        auto b = runShort(std::move(m), port);
        EXPECT_EQ(b->run.statusCode, 9);
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text, c.text);
        EXPECT_EQ(port.beeps, 1);
        EXPECT_TRUE(b->host.monitorVisible) << "a configuration error leaves the monitor";
        ASSERT_EQ(b->host.screensMaximized.size(), 1u);
        EXPECT_EQ(b->host.screensMaximized[0], c.screen);
    }
    // A type that is not available is not checked, and its processor table is never overrun.
    Model m = shortModel();
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10, .xetaPathLength = 1});
    // available is never set for XETA here, so a count of 500, far outside the range check, is
    // ignored and the run completes.
    m.xeta.cpuCount = 500;
    ScriptedUserPort port;
    auto b = runShort(std::move(m), port);
    EXPECT_EQ(b->run.statusCode, 0);
}

// Values the configuration screen refuses but a file (multiple runs read files without the screen
// checks) can hold: each would overrun a table, divide by zero or loop without end.
TEST(RunStartChecks, FileValuesARunCannotTakeAreRefusedWithAMessage) {
    // spoil breaks one field of an otherwise valid model; title and text are the message that this
    // field alone must produce.
    struct Case {
        const char* what;
        std::function<void(Model&)> spoil;
        const char* title;
        const char* text;
    };
    // Where a check concerns LPARs, the lambda first adds them with the comma operator; the
    // negative weight goes on the second LPAR, so the message names '#  2'.
    const Case cases[] = {
        {"interval 0", [](Model& m) { m.configuration.timeInterval = 0; }, "SCREEN 1 ERROR",
         "Simulation Time Interval must be a positive number"},
        {"interval 0.02", [](Model& m) { m.configuration.timeInterval = 0.02; }, "SCREEN 1 ERROR",
         "Simulation Time Interval Cannot Be Greater Than .01 Seconds"},
        {"run time 0", [](Model& m) { m.configuration.totalRunTime = 0; }, "SCREEN 1 ERROR",
         "Total Run Time must be a positive number"},
        {"report interval", [](Model& m) { m.configuration.secondsPerReport = -1; }, "SCREEN 1 ERROR",
         "Report Interval must be a positive number"},
        {"0 CPs", [](Model& m) { m.configuration.cpuCount = 0; }, "SCREEN 1 ERROR",
         "Number Of CPUs Must Be Between 1-64"},
        {"65 CPs", [](Model& m) { m.configuration.cpuCount = 65; }, "SCREEN 1 ERROR",
         "Number Of CPUs Must Be Between 1-64"},
        {"41 workloads", [](Model& m) { m.configuration.workloadCount = 41; }, "SCREEN 1 ERROR",
         "Number Of Workloads Must Be Between 0-40"},
        {"61 LPARs", [](Model& m) { m.configuration.lparCount = 61; }, "SCREEN 1 ERROR",
         "Number Of LPARs Must Be Between 0-60"},
        {"speed 0", [](Model& m) { m.configuration.cpuSpeed = 0; }, "SCREEN 1 ERROR",
         "CPU Speed must be a positive number"},
        {"overhead 100", [](Model& m) { addLpar(m, 0, 1, 1, 0), m.configuration.lparOverhead = 100; },
         "SCREEN 1 ERROR", "LPAR Overhead must be at least 0 and below 100 percent"},
        {"page pack time", [](Model& m) { m.configuration.pagePackResponseTime = -0.01; }, "SCREEN 1 ERROR",
         "Page Pack Response Time cannot be negative"},
        {"negative weight", [](Model& m) { addLpar(m, 0, 1, 10, 0), addLpar(m, 0, 1, -9, 100); },
         "SCREEN 3 ERROR", "Weight and MIPS of LPAR #  2 cannot be negative!"},
        {"XETA speed 0",
         [](Model& m) {
             // The specialty checks run only for an available type, as the last case of the test
             // above shows, so each spoil sets available first.
             m.xeta.available = 1;
             m.xeta.cpuSpeed = 0;
         },
         "xETA CONFIG SCREEN ERROR", "xETA CPU Speed must be a positive number"},
        {"YOTA LPARs 61",
         [](Model& m) {
             m.yota.available = 1;
             m.yota.lparCount = 61;
         },
         "yOTA CONFIG SCREEN ERROR", "Number Of yOTA LPARs Must Be Between 0-60"},
    };
    for (const Case& c : cases) {
        Model m = shortModel();
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10});
        // Each case changes one field after a valid set-up, so the message seen belongs to that
        // field.
        c.spoil(m);
        ScriptedUserPort port;
        auto b = runShort(std::move(m), port);
        EXPECT_EQ(b->run.statusCode, 9) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, c.title) << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
        EXPECT_EQ(b->run.stepsSimulated, 0) << c.what;
    }
    // A calibration run without a check interval could never measure anything.
    Model m = shortModel();
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10});
    ScriptedUserPort port;
    Bench b(std::move(m));
    b.host = HeadlessHost(port);
    // The calibration check is reached only with calibrationRun set; a check interval of 0 seconds
    // then stops the run before any pass.
    b.run.calibrationRun = 1;
    b.calibration.checkIntervalSeconds = 0;
    b.simulate();
    EXPECT_EQ(b.run.statusCode, 9);
    ASSERT_EQ(port.messages.size(), 1u);
    // The same words as the calibration screen's own check.
    EXPECT_EQ(port.messages[0].text,
              "The Number of Simulated Seconds per Calibration must be above 0..Press OK to Continue");
}

// A run may take up to 1E12 time steps, a calibration pass as many; one more is refused before
// the first step, naming the two fields that make the count. (0.0078125 s and 0.001953125 s are
// exact in binary, so the counts at the bound are exact.)
TEST(RunStartChecks, RunsOfMoreTimeStepsThanAnyMachineMakesAreRefused) {
    // 0.0078125 is 2^-7, so 7812500000 s gives exactly 7812500000 × 128 = 1E12 steps, and one
    // second more adds 128 steps; 999999 s at 0.0001 s is about 1E10 steps, well under the bound.
    const char* runText = "Total Run Time (sec) divided by Time Interval (sec) must not exceed "
                          "1,000,000,000,000 time steps";
    const char* passText = "Number of Simulated Seconds per Calibration divided by Time Interval (sec) must "
                           "not exceed 1,000,000,000,000 time steps";
    const struct {
        const char* what;
        double runTime;
        double interval;
        std::int32_t calibrationSeconds; // 0: a single run
        const char* refusal;             // nullptr: the run starts
    } cases[] = {
        {"1E12 steps", 7812500000, 0.0078125, 0, nullptr},
        {"1E12 + 128 steps", 7812500001, 0.0078125, 0, runText},
        {"run time 1E30", 1e30, 0.01, 0, runText},
        {"interval 1E-30", 200, 1e-30, 0, runText},
        {"the longest typed run", 999999, 0.0001, 0, nullptr},
        {"interval the smallest double", 200, 5e-324, 0, runText},
        {"a pass of 1E12 steps", 1e30, 0.001953125, 1953125000, nullptr}, // a pass ignores the run time
        {"a pass of 1E12 + 512 steps", 200, 0.001953125, 1953125001, passText},
        {"a pass of the longest seconds", 200, 0.00001, 2147483647, passText},
        {"a pass at interval 1E-30", 200, 1e-30, 100, passText},
    };
    for (const auto& c : cases) {
        Model m = shortModel();
        m.configuration.totalRunTime = c.runTime;
        // Tiny intervals push the quotient to 2E32 (200 / 1E-30) or overflow it to infinity (200 /
        // 5e-324), and both must still be refused.
        m.configuration.timeInterval = c.interval;
        ScriptedUserPort port;
        Bench b(std::move(m));
        b.host = HeadlessHost(port);
        // A non-zero calibrationSeconds makes a calibration pass, whose count comes from the
        // seconds and the interval: 1953125000 / 0.001953125 = 1953125000 × 512 = 1E12, and
        // 1953125001 gives 512 steps more.
        b.run.calibrationRun = c.calibrationSeconds != 0 ? 1 : 0;
        b.calibration.checkIntervalSeconds = c.calibrationSeconds;
        // Cases that must start only call start(), because simulating up to 1E12 steps would never
        // finish; refused cases go through simulate() so that the message and the maximized screen
        // can be checked.
        if (!c.refusal) {
            EXPECT_TRUE(b.start()) << c.what;
            EXPECT_TRUE(port.messages.empty()) << c.what;
            continue;
        }
        b.simulate();
        EXPECT_EQ(b.run.statusCode, 9) << c.what;
        EXPECT_EQ(b.run.stepsSimulated, 0) << c.what;
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, "SCREEN 1 ERROR") << c.what;
        EXPECT_EQ(port.messages[0].text, c.refusal) << c.what;
        ASSERT_EQ(b.host.screensMaximized.size(), 1u) << c.what;
        EXPECT_EQ(b.host.screensMaximized[0], EngineScreen::Configuration) << c.what;
    }
}

// With no workloads, the model still runs all ten steps and ends with status 0, because a workload
// count of 0 lies inside the allowed 0-40.
TEST(RunStartChecks, AModelWithoutWorkloadsRuns) {
    ScriptedUserPort port;
    auto b = runShort(shortModel(), port);
    EXPECT_EQ(b->run.statusCode, 0);
    EXPECT_EQ(b->run.stepsSimulated, 10);
}

} // namespace
} // namespace quellsim::test
