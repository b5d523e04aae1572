/*
 * Checks ComputeWorkloadResult, which turns one workload's model settings and run statistics into
 * the figures shown for that workload. The fixture sets an interval of 0.01, 1000 simulated steps,
 * CPU speed 100 and overhead 0.9, and its helpers reach the model and statistics entries of
 * workload 2. Each test changes a few of those inputs and reads one result.
 */
#include "run/workload_result.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

struct Fixture {
    Model model;
    RunState run;
    Fixture() {
        model.configuration.timeInterval = 0.01;
        model.configuration.workloadCount = 2;
        model.configuration.effectiveCpuSpeed = 100;
        model.configuration.overheadFactor = 0.9;
        run.stepsSimulated = 1000;
    }
    Workload& w() { return model.workloads[2]; }
    WorkloadStatistics& s() { return run.statistics.workloads[2]; }
    WorkloadResult result() { return ComputeWorkloadResult(model, run, 2); }
};

TEST(WorkloadResult, OnlineWorkloadFigures) {
    Fixture f;
    f.w().transactionType = "S";
    f.w().arrivalRate = 2;
    f.s().busySteps = 250;
    f.s().xetaBusySteps = 50;
    f.s().yotaBusySteps = 20;
    f.s().transactionCount = 9;
    f.s().pageFaultCount = 17;
    f.s().inSystemCount = 5;
    f.s().queueLengthSum = 3000;
    f.s().responseTimeSum = 700;
    WorkloadResult r = f.result();
    EXPECT_DOUBLE_EQ(r.xCount, 9);
    // CPU percentages are busy steps over simulated steps: 250 / 1000 * 100 = 25, and likewise 5
    // for XETA and 2 for YOTA.
    EXPECT_DOUBLE_EQ(r.cpuPercent, 25);
    EXPECT_DOUBLE_EQ(r.xetaCpuPercent, 5);
    EXPECT_DOUBLE_EQ(r.yotaCpuPercent, 2);
    EXPECT_DOUBLE_EQ(r.pageFaults, 17);
    EXPECT_DOUBLE_EQ(r.cpuPerTransaction, 0.25); // 0.01 * 250 / (9 + 1)
    EXPECT_DOUBLE_EQ(r.xetaCpuPerTransaction, 0.05);
    EXPECT_DOUBLE_EQ(r.yotaCpuPerTransaction, 0.02);
    // Five in the system minus the one in service leaves 4 queued.
    EXPECT_EQ(r.queuedTransactions, 4);
    // The queue-length sum is averaged over the steps: 3000 / 1000 = 3.
    EXPECT_DOUBLE_EQ(r.averageQueueLength, 3);
    EXPECT_DOUBLE_EQ(r.responseTime, 0.5); // 0.01 * 700 / (5 + 9)
    EXPECT_DOUBLE_EQ(r.elongation, 0);
}

// The queued count is the in-system count minus one, floored at 0 when nothing is in the system.
TEST(WorkloadResult, QueuedTransactionsLeaveOutTheOneInService) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}, {400, 399}};
    for (auto [inSystem, queued] : cases) {
        Fixture f;
        f.s().inSystemCount = static_cast<std::int16_t>(inSystem);
        EXPECT_EQ(f.result().queuedTransactions, queued) << inSystem;
    }
}

// With no transactions completed the divisor is 0 + 1: 0.01 * 1.23 / 1 = 0.0123.
TEST(WorkloadResult, NoCompletionDividesByOne) {
    Fixture f;
    f.s().busySteps = 1.23;
    EXPECT_DOUBLE_EQ(f.result().cpuPerTransaction, 0.0123);
}

// Response time is computed only when arrivalRate is non-zero, as interval * sum / (in system +
// completed): 0.01 * 100 / (0 + 4) = 0.25.
TEST(WorkloadResult, ResponseTimeOnlyForArrivingWork) {
    Fixture f;
    f.w().arrivalRate = 1;
    EXPECT_DOUBLE_EQ(f.result().responseTime, 0); // nothing in the system, nothing completed
    f.s().responseTimeSum = 100;
    f.s().transactionCount = 4;
    EXPECT_DOUBLE_EQ(f.result().responseTime, 0.25);
    // An online workload without arrivals never shows another workload's response time.
    f.w().arrivalRate = 0;
    EXPECT_DOUBLE_EQ(f.result().responseTime, 0);
}

TEST(WorkloadResult, BatchElongation) {
    struct Case {
        const char* what;
        double eStorWait;
        double xetaPath;
        std::int16_t xetaAvailable;
        double xetaBusy;
        double expected;
    };
    // E = 100, F = 0.9, U = 2 jobs, T = 1000, general busy 1000 steps.
    // S = 90 * (500 - 1000 * eStorWait) [+ 0.8 * 200 * xetaBusy / 2]
    const Case cases[] = {
        {"general only", 0, 0, 0, 0, 1000.0 * 100 / 45000},
        {"with E-storage wait", 0.1, 0, 0, 0, 1000.0 * 100 / 36000},
        {"with XETA work", 0, 3, 1, 100, 1000.0 * 100 / (45000 + 8000)},
        {"XETA not available", 0, 3, 0, 100, 1000.0 * 100 / 45000},
        {"no XETA path length", 0, 0, 1, 100, 1000.0 * 100 / 45000},
        {"no XETA busy", 0, 3, 1, 0, 1000.0 * 100 / 45000},
        {"weighted busy exactly zero", 0.5, 0, 0, 0, 0},
    };
    // Each case builds a two-user batch workload with XETA speed 200 and overhead 0.8; a batch
    // workload always has response time 0. In the last case the E-storage wait of 0.5 gives 500 -
    // 1000 * 0.5 = 0, so S is 0 and the elongation comes out as 0 instead of a division by zero.
    for (const Case& c : cases) {
        Fixture f;
        f.w().transactionType = "B";
        f.w().userCount = 2;
        f.w().xetaPathLength = c.xetaPath;
        f.model.xeta.available = c.xetaAvailable;
        f.model.xeta.effectiveCpuSpeed = 200;
        f.model.xeta.overheadFactor = 0.8;
        f.s().busySteps = 1000;
        f.s().xetaBusySteps = c.xetaBusy;
        f.s().eStorWaitFraction = c.eStorWait;
        EXPECT_DOUBLE_EQ(f.result().elongation, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(f.result().responseTime, 0) << c.what;
    }
}

TEST(WorkloadResult, BatchYotaTermNeedsYotaWork) {
    Fixture f;
    f.w().transactionType = "B";
    f.w().userCount = 1;
    f.w().yotaPathLength = 1;
    f.model.yota.available = 1;
    f.model.yota.effectiveCpuSpeed = 50;
    f.model.yota.overheadFactor = 1;
    f.s().busySteps = 100;
    f.s().yotaBusySteps = 10;
    // S = 90 * 100 + 50 * 10
    EXPECT_DOUBLE_EQ(f.result().elongation, 1000.0 * 100 / 9500);
}

// With no steps simulated, every figure that divides by the step count is 0, while CPU per
// transaction, which does not use it, stays 0.01 * 5 / 1 = 0.05.
TEST(WorkloadResult, NoStepSimulatedGivesZeroAverages) {
    Fixture f;
    f.run.stepsSimulated = 0;
    f.w().transactionType = "B";
    f.w().userCount = 1;
    f.w().arrivalRate = 1;
    f.s().busySteps = 5;
    f.s().xetaBusySteps = 5;
    f.s().yotaBusySteps = 5;
    f.s().queueLengthSum = 5;
    WorkloadResult r = f.result();
    for (double v : {r.cpuPercent, r.xetaCpuPercent, r.yotaCpuPercent, r.averageQueueLength, r.elongation})
        EXPECT_EQ(v, 0);
    EXPECT_DOUBLE_EQ(r.cpuPerTransaction, 0.05);
}

// Only numbers 1 to 40 index the table; 0, -1 and 41 all give zeros, and workload 0's busy steps
// are set only to show that they are ignored.
TEST(WorkloadResult, WorkloadNumberOutsideTheTableGivesZeros) {
    Fixture f;
    f.run.statistics.workloads[0].busySteps = 9;
    for (int i : {0, -1, 41}) {
        WorkloadResult r = ComputeWorkloadResult(f.model, f.run, i);
        EXPECT_EQ(r.cpuPercent, 0) << i;
        EXPECT_EQ(r.xCount, 0) << i;
    }
}

} // namespace
} // namespace quellsim
