// Arrivals, page-fault and I/O waits, the batch job cycle and the step tail.

#include <gtest/gtest.h>

#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

TEST(Arrivals, EveryOnlineWorkloadGetsOneTransactionInStepOneAndBatchNone) {
    Model m = makeModel(1);
    const int s = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 0.1, .users = 10});
    const int mt = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 0.1, .users = 10});
    const int none = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 0, .users = 10});
    const int batch = addWorkload(m, {.type = "B", .pathLength = 1, .users = 2});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    b.engine->AdmitArrivals();
    EXPECT_EQ(b.stats(s).inSystemCount, 1);
    EXPECT_EQ(b.stats(mt).inSystemCount, 1);
    EXPECT_EQ(b.stats(none).inSystemCount, 0);
    EXPECT_EQ(b.stats(batch).inSystemCount, 0);
    EXPECT_GT(b.engine->workloads[s].arrivalCountdown, 0);
    EXPECT_EQ(b.engine->txSlots[s][1].stepTimeLeft, 1.0);
}

TEST(Arrivals, HeldBackArrivalsComeInOnePerStepOnceSlotsFree) {
    Model m = makeModel(1);
    const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 50, .users = 1});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    Engine& e = *b.engine;
    e.AdmitArrivals();
    ASSERT_EQ(b.stats(w).inSystemCount, 1);
    e.workloads[w].arrivalCountdown = 0.5;
    for (int i = 0; i < 5; ++i) {
        e.AccumulateStepStatistics();
        e.AdmitArrivals();
        EXPECT_EQ(b.stats(w).inSystemCount, 1) << "the limit of 1 holds";
    }
    EXPECT_DOUBLE_EQ(e.workloads[w].arrivalCountdown, 0.5 - 5);
    // The transaction leaves; from the next step on arrivals come one per step until the
    // countdown is above 0 again.
    e.txSlots[w][1].state = kCompleted;
    e.ReleaseCompletedSlots();
    EXPECT_EQ(b.stats(w).inSystemCount, 0);
    e.AdmitArrivals();
    EXPECT_EQ(b.stats(w).inSystemCount, 1);
}

TEST(Waits, PageAndIoWaitsEndInsideTheStepAndLeaveTheRest) {
    Model m = makeModel(1, 100, 0.01);
    m.configuration.pagePackResponseTime = 0.025; // 2.5 steps
    const int mt = addWorkload(
        m,
        {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .ioRate = 2, .pageFaultRate = 0.001});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    Engine& e = *b.engine;
    b.run.statistics.workloads[mt].inSystemCount = 3;
    auto& slot = e.txSlots[mt];
    slot[1] = {.pageWait = 2.5, .stepTimeLeft = 1, .state = kPageWait};
    slot[2] = {.ioWait = 0.4, .stepTimeLeft = 1, .state = kIoWait};
    slot[3] = {.pageWait = 0.7, .stepTimeLeft = 0.7, .state = kPageWait};
    b.run.statistics.workloads[mt].pageFaultCount = 10; // far above the model's rate: waits release
    for (int step = 1; step <= 3; ++step) {
        if (step > 1)
            slot[1].stepTimeLeft = 1; // the step tail renews the slot
        e.pass.stepNumber = step;
        e.RunPageFaultWaits();
        e.RunIoWaits();
        if (step == 1) {
            EXPECT_EQ(slot[2].state, kReady);
            EXPECT_NEAR(slot[2].stepTimeLeft, 0.6, 1e-12) << "an I/O wait of 0.4 leaves 0.6 of the step";
            EXPECT_EQ(slot[3].state, kReady);
            EXPECT_NEAR(slot[3].stepTimeLeft, 0, 1e-12) << "a wait equal to the time left ends and leaves 0";
        }
        if (step < 3) {
            EXPECT_EQ(slot[1].state, kPageWait) << step;
        }
    }
    EXPECT_EQ(slot[1].state, kReady);
    EXPECT_NEAR(slot[1].stepTimeLeft, 0.5, 1e-12) << "2.5 steps end 0.5 into the third step";
}

TEST(Waits, AWaitBelowTheFaultRateTurnsIntoTheNextFault) {
    Model m = makeModel(1, 100, 0.01);
    m.configuration.pagePackResponseTime = 0.002; // 0.2 steps
    const int w =
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10, .pageFaultRate = 300});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    Engine& e = *b.engine;
    e.pass.stepNumber = 1;
    e.workloads[w].singleTaskState = 2;
    e.workloads[w].pageWaitLeft = 0.5;
    e.workloads[w].stepTimeLeft = 1;
    e.RunPageFaultWaits();
    // 0.5 ends the wait; then faults of 0.2 steps each follow while the rate (faults / 0.01 s)
    // stays below 300: faults 1 and 2 fit (0.9 of the step), the third wait runs into step 2.
    EXPECT_EQ(b.stats(w).pageFaultCount, 3);
    EXPECT_EQ(e.workloads[w].singleTaskState, 2);
    EXPECT_NEAR(e.workloads[w].pageWaitLeft, 0.1, 1e-12);
    EXPECT_EQ(e.workloads[w].pageWaitUsed, 1.0);
}

TEST(BatchCycle, FractionalJobsRunPartOfEveryHundredSteps) {
    struct Case {
        float users;
        int whole, hundredths, busySteps;
    };
    const Case cases[] = {{2.3f, 2, 30, 30}, {2.5f, 2, 50, 50}, {3, 3, 0, 0}, {0.5f, 0, 50, 50}};
    for (const Case& c : cases) {
        Model m = makeModel(1);
        const int w = addWorkload(m, {.type = "B", .pathLength = 1, .users = c.users});
        Bench b(std::move(m));
        ASSERT_TRUE(b.startPass());
        Engine& e = *b.engine;
        EXPECT_EQ(e.workloads[w].wholeJobs, c.whole) << c.users;
        EXPECT_EQ(e.workloads[w].jobHundredths, c.hundredths) << c.users;
        for (int s = 1; s <= c.whole + 1; ++s)
            EXPECT_EQ(e.txSlots[w][s].stepTimeLeft, 1) << "slot " << s;
        int extra = 0;
        for (int step = 1; step <= 200; ++step) {
            e.RunBatchJobCycle();
            const int active = e.workloads[w].activeJobs;
            EXPECT_TRUE(active == c.whole || active == c.whole + 1);
            if (active == c.whole + 1) {
                ++extra;
                EXPECT_LE((step - 1) % 100 + 1, c.hundredths) << "the extra job runs first in the cycle";
            }
        }
        EXPECT_EQ(extra, 2 * c.busySteps) << c.users;
    }
}

TEST(StepTail, CompletedTransactionsLeaveAndTheRestKeepTheirOrder) {
    Model m = makeModel(1);
    const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    Engine& e = *b.engine;
    auto& slot = e.txSlots[w];
    const std::int16_t states[] = {kCompleted, kRunning, kCompleted, kIoWait, kCompleted};
    for (int s = 1; s <= 5; ++s)
        slot[s] = {.generalDemand = double(s), .stepTimeLeft = 0.25, .state = states[s - 1]};
    b.run.statistics.workloads[w].inSystemCount = 5;
    e.ReleaseCompletedSlots();
    ASSERT_EQ(b.stats(w).inSystemCount, 2);
    EXPECT_EQ(slot[1].generalDemand, 2);
    EXPECT_EQ(slot[2].generalDemand, 4);
    EXPECT_EQ(slot[2].state, kIoWait);
    EXPECT_EQ(slot[1].stepTimeLeft, 1);
    EXPECT_EQ(slot[2].stepTimeLeft, 1);
    e.AccumulateStepStatistics();
    EXPECT_EQ(b.stats(w).queueLengthSum, 2);
    EXPECT_EQ(b.stats(w).responseTimeSum, 2);
    EXPECT_EQ(b.run.stepsSimulated, 1);
}

TEST(StepTail, PageFaultsFollowTheModelRateOneAtMostPerStep) {
    struct Case {
        const char* type;
        double rate;
        double expectedPerSecond;
    };
    // The realised rate follows the model's rate when it can be reached.
    const Case cases[] = {{"M", 50, 50}, {"B", 50, 50}, {"S", 20, 20}, {"M", 0, 0}};
    for (const Case& c : cases) {
        Model m = makeModel(2, 100, 0.001, 50);
        m.configuration.pagePackResponseTime = 0.002;
        addWorkload(
            m, {.type = c.type, .pathLength = 2, .arrivalRate = 40, .users = 2, .pageFaultRate = c.rate});
        Bench b(std::move(m));
        b.simulate();
        const double perSecond = b.stats(1).pageFaultCount / b.seconds();
        EXPECT_NEAR(perSecond, c.expectedPerSecond, 0.01 * c.expectedPerSecond + 0.05)
            << c.type << " " << c.rate;
    }
    // 500 faults/s on 0.01-s steps with waits of two steps: one fault per step is the most.
    Model m = makeModel(1, 100, 0.01, 10);
    m.configuration.pagePackResponseTime = 0.02;
    addWorkload(m, {.type = "B", .pathLength = 100, .users = 1, .pageFaultRate = 500});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_LE(b.stats(1).pageFaultCount, b.run.stepsSimulated);
    EXPECT_GT(b.stats(1).pageFaultCount, 0.3 * b.run.stepsSimulated);
}

TEST(StepTail, DriftFactorsStartAtOneAndFollowThePassTotals) {
    for (const double runTime : {9.99, 10.0}) {
        Model m = makeModel(1, 100, 0.01, runTime);
        const int w = addWorkload(m, {.type = "M", .pathLength = 0.5, .arrivalRate = 20, .users = 400});
        Bench b(std::move(m));
        b.simulate();
        const WorkloadRunState& ws = b.engine->workloads[w];
        if (runTime < 10) {
            EXPECT_EQ(ws.driftFactor, 1) << "999 steps: no correction";
            EXPECT_EQ(ws.arrivalDriftFactor, 1);
        } else {
            EXPECT_DOUBLE_EQ(ws.driftFactor, 0.5 / (ws.drawnPathLength / ws.drawCount));
            EXPECT_NE(ws.driftFactor, 1);
            EXPECT_DOUBLE_EQ(ws.arrivalDriftFactor, b.stats(w).transactionCount / (10.0 * 20));
        }
    }
}

TEST(StepTail, BatchJobsStayInTheirSlotsAndAddNoQueue) {
    Model m = makeModel(1, 100, 0.01, 5);
    addWorkload(m, {.type = "B", .pathLength = 1, .users = 2.5f, .diskResponseTime = 0.01});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_GT(b.stats(1).transactionCount, 100);
    EXPECT_EQ(b.stats(1).inSystemCount, 0);
    EXPECT_EQ(b.stats(1).queueLengthSum, 0);
    EXPECT_EQ(b.stats(1).responseTimeSum, 0);
}

TEST(PassSetUp, TurnsRatesAndTimesIntoSteps) {
    Model m = makeModel(1, 200, 0.01);
    m.configuration.eStorResponseTime = 0.002;
    m.configuration.pagePackResponseTime = 0.025;
    m.xeta.available = 1;
    m.xeta.cpuSpeed = 100;
    const int online = addWorkload(m, {.type = "M",
                                       .pathLength = 2,
                                       .arrivalRate = 10,
                                       .users = 10,
                                       .ioRate = 3,
                                       .diskResponseTime = 0.005,
                                       .eStorRate = 50});
    const int zeroPath =
        addWorkload(m, {.type = "S", .pathLength = 0, .arrivalRate = 10, .users = 10, .xetaPathLength = 1});
    const int batch = addWorkload(m, {.type = "B", .pathLength = 4, .users = 2.5f, .eStorRate = 100});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    const Engine& e = *b.engine;
    const WorkloadRunState& o = e.workloads[online];
    EXPECT_DOUBLE_EQ(o.serviceSeconds, 2.0 / 200);
    EXPECT_DOUBLE_EQ(o.eStorWaitSeconds, 0.002 * 50 / 10);
    EXPECT_DOUBLE_EQ(o.serviceSteps, (0.01 + 0.01) / 0.01);
    EXPECT_DOUBLE_EQ(o.burstSteps, o.serviceSteps / 4);
    EXPECT_DOUBLE_EQ(o.diskWaitSteps, 0.5);
    EXPECT_DOUBLE_EQ(o.meanArrivalSteps, 10);
    EXPECT_DOUBLE_EQ(e.workloads[zeroPath].serviceSeconds, 0.001 / 200) << "a path of 0 counts as 0.001";
    EXPECT_DOUBLE_EQ(b.stats(batch).eStorWaitFraction, 0.002 * 100 / 2.5);
    EXPECT_EQ(b.stats(online).eStorWaitFraction, 0);
    EXPECT_DOUBLE_EQ(e.pass.pageWaitSteps, 2.5);
    EXPECT_EQ(e.pass.pageFaultsModelled, 0);
    EXPECT_DOUBLE_EQ(e.pass.totalSteps, 10000);
    EXPECT_EQ(e.workloads[batch].drawCount, 0) << "the job slots' first draws are not counted";
    EXPECT_GT(e.txSlots[batch][3].generalDemand, 0) << "2.5 jobs: three slots get a first demand";
    EXPECT_TRUE(b.host.enabled(MonitorButton::Xeta));
    EXPECT_FALSE(b.host.enabled(MonitorButton::Yota));
    EXPECT_EQ(b.host.progressMaximum, 10000);
}

} // namespace
} // namespace quellsim::test
