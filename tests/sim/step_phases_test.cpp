// Arrivals, page-fault and I/O waits, the batch job cycle and the step tail.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    // The new slot starts with a whole step of time left.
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
    // A countdown of 0.5 means an arrival is due, but the user limit of 1 holds it back.
    e.workloads[w].arrivalCountdown = 0.5;
    for (int i = 0; i < 5; ++i) {
        e.AccumulateStepStatistics();
        e.AdmitArrivals();
        EXPECT_EQ(b.stats(w).inSystemCount, 1) << "the limit of 1 holds";
    }
    // Each AdmitArrivals lowers the countdown by one step even when the arrival is held back, so
    // after five steps it reaches 0.5 - 5 = -4.5 and the backlog is kept.
    EXPECT_DOUBLE_EQ(e.workloads[w].arrivalCountdown, 0.5 - 5);
    // The transaction leaves; from the next step on arrivals come one per step until the
    // countdown is above 0 again.
    e.txSlots[w][1].state = kCompleted;
    // Freeing the completed slot lets the next AdmitArrivals admit one of the held-back arrivals
    // at once.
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
    // inSystemCount tells the wait phases how many slots to walk, so it is set to match the three
    // hand-made slots.
    b.run.statistics.workloads[mt].inSystemCount = 3;
    auto& slot = e.txSlots[mt];
    slot[1] = {.pageWait = 2.5, .stepTimeLeft = 1, .state = kPageWait};
    slot[2] = {.ioWait = 0.4, .stepTimeLeft = 1, .state = kIoWait};
    slot[3] = {.pageWait = 0.7, .stepTimeLeft = 0.7, .state = kPageWait};
    b.run.statistics.workloads[mt].pageFaultCount = 10; // far above the model's rate: waits release
    // Slot 1 needs 2.5 steps of wait against a full step each time, so neither step 1 nor step 2
    // can end it.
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
    // The single-task workload keeps its wait in the workload state rather than in a slot; state 2
    // with wait left is what RunPageFaultWaits resumes.
    e.workloads[w].singleTaskState = 2;
    e.workloads[w].pageWaitLeft = 0.5;
    e.workloads[w].stepTimeLeft = 1;
    e.RunPageFaultWaits();
    // 0.5 ends the wait; then faults of 0.2 steps each follow while the rate (faults / 0.01 s)
    // stays below 300: faults 1 and 2 fit (0.9 of the step), the third wait runs into step 2.
    EXPECT_EQ(b.stats(w).pageFaultCount, 3);
    EXPECT_EQ(e.workloads[w].singleTaskState, 2);
    // The third fault starts at 0.9 and takes only the last 0.1 of step 1, so 0.2 - 0.1 = 0.1
    // carries over and the whole step counts as used.
    EXPECT_NEAR(e.workloads[w].pageWaitLeft, 0.1, 1e-12);
    EXPECT_EQ(e.workloads[w].pageWaitUsed, 1.0);
}

// users splits into whole jobs and hundredths (2.3 gives 2 and 30); the extra job is active in the
// first hundredths steps of each 100-step cycle, so 200 steps give it twice busySteps.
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
        // Every job slot, the fractional one included, starts with a full step.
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
    // Slots 1, 3 and 5 complete; slots 2 and 4 move up to 1 and 2 in their old order, as their
    // generalDemand values show, and get a full step again.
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
    // The two transactions left in the system are added to both the queue-length and the
    // response-time sums, and one step is counted.
    e.AccumulateStepStatistics();
    EXPECT_EQ(b.stats(w).queueLengthSum, 2);
    EXPECT_EQ(b.stats(w).responseTimeSum, 2);
    EXPECT_EQ(b.run.stepsSimulated, 1);
}

// Besides freeing slots, the release leaves the next step what it needs to skip work: the slots
// whose waits end in it (longer waits counted down by one step), the end of the slots in a XETA
// or YOTA phase and the first running slot.
TEST(StepTail, TheReleaseNotesEndingWaitsThePhaseEndAndTheFirstRunningSlot) {
    Model m = makeModel(1);
    const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 20});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    Engine& e = *b.engine;
    auto& slot = e.txSlots[w];
    // Three slots complete (1, 5, 12), and every other slot moves up by the number of completed
    // slots before it: for example, the I/O wait in slot 3 goes to slot 2 and the page wait of
    // 0.25 in slot 11 goes to slot 9.
    const std::int16_t states[] = {kCompleted, kReady,     kIoWait, kRunning,   kCompleted, kRunning,
                                   kPageWait,  kXetaPhase, kIoWait, kYotaPhase, kPageWait,  kCompleted};
    const double waits[] = {0, 0, 0.5, 0, 0, 0, 3, 0, 2.5, 0, 0.25, 0};
    for (int s = 1; s <= 12; ++s) {
        slot[s] = {.generalDemand = double(s), .stepTimeLeft = 0.25, .state = states[s - 1]};
        (states[s - 1] == kIoWait ? slot[s].ioWait : slot[s].pageWait) = waits[s - 1];
    }
    b.run.statistics.workloads[w].inSystemCount = 12;
    e.ReleaseCompletedSlots();
    ASSERT_EQ(b.stats(w).inSystemCount, 9);
    for (int s = 1; s <= 9; ++s)
        EXPECT_EQ(slot[s].stepTimeLeft, 1) << s;
    // Only waits that end within the next step are listed (0.5 and 0.25), while the waits of 3 and
    // 2.5 are lowered by one step instead.
    ASSERT_EQ(e.waitingCount[w], 2);
    EXPECT_EQ(e.waitingSlots[w][0], 2) << "the I/O wait of 0.5, moved up from slot 3";
    EXPECT_EQ(e.waitingSlots[w][1], 9) << "the page wait of 0.25";
    EXPECT_EQ(slot[5].pageWait, 2) << "a wait of 3 steps runs on through the next step";
    EXPECT_EQ(slot[7].ioWait, 1.5);
    EXPECT_EQ(e.phaseSlotEnd[w], 9) << "the YOTA phase slot moved up to 8";
    // The XETA slot 8 moves to 6 and the YOTA slot 10 moves to 8, so the phase end is 9, one past
    // the last phase slot; the running slot 4 moves to 3.
    EXPECT_EQ(e.firstRunningSlot[w], 3);

    // No slot running, none in a phase: both point past the last slot.
    b.run.statistics.workloads[w].inSystemCount = 2;
    // Slots 1 and 2 are remade as one ready slot and one I/O wait of exactly one step, so the
    // second release sees no running slot and no slot in a phase.
    slot[1].state = kReady;
    slot[2].state = kIoWait;
    slot[2].ioWait = 1;
    e.ReleaseCompletedSlots();
    EXPECT_EQ(e.firstRunningSlot[w], 3);
    EXPECT_EQ(e.phaseSlotEnd[w], 1);
    ASSERT_EQ(e.waitingCount[w], 1) << "a wait of exactly one step ends in the next step";
    EXPECT_EQ(e.waitingSlots[w][0], 2);
}

// The step as it runs ends with one walk over each workload's slots (EndStep); it has to leave
// exactly what the page faults, the release and the statistics leave one after the other.
TEST(StepTail, TheOneWalkLeavesWhatTheThreePhasesLeave) {
    struct Slot {
        std::int16_t state;
        double wait = 0; // the I/O or page wait of a waiting slot
    };
    struct Case {
        const char* what;
        const char* type;
        double faultRate; // 0: no fault due; else the fault is due (no faults yet)
        double pageWaitSeconds;
        float users;
        int activeJobs; // batch only
        std::vector<Slot> slots;
    };
    const std::vector<Slot> mixed = {{kCompleted},   {kReady},     {kIoWait, 0.5},    {kRunning},
                                     {kCompleted},   {kRunning},   {kPageWait, 3},    {kXetaPhase},
                                     {kIoWait, 2.5}, {kYotaPhase}, {kPageWait, 0.25}, {kCompleted}};
    // The cases vary what the single walk must handle: whether a fault is due, a fault wait longer
    // or shorter than a step (0.025 s and 0.005 s on 0.01-s steps), the batch job counter, and the
    // single-task state.
    const Case cases[] = {
        {"fault due, long fault wait", "M", 50, 0.025, 20, 0, mixed},
        {"fault due, short fault wait", "M", 50, 0.005, 20, 0, mixed},
        {"no fault due", "M", 0, 0.025, 20, 0, mixed},
        {"fault due, no slot running", "M", 50, 0.025, 20, 0, {{kReady}, {kIoWait, 0.5}, {kCompleted}}},
        {"first running slot completes nothing",
         "M",
         50,
         0.005,
         20,
         0,
         {{kRunning}, {kRunning}, {kCompleted}}},
        {"batch, running job past the active ones",
         "B",
         50,
         0.025,
         3.5f,
         2,
         {{kIoWait, 0.5}, {kReady}, {kRunning}, {kPageWait, 0.5}}},
        {"batch, running job among the active ones",
         "B",
         50,
         0.005,
         3.5f,
         3,
         {{kIoWait, 3}, {kReady}, {kRunning}, {kRunning}}},
        {"single task, running", "S", 50, 0.025, 20, 0, {{kReady}, {kIoWait, 0.5}, {kCompleted}}},
    };
    for (const Case& c : cases) {
        // Each case is built twice from scratch, so both engines start from the same state with
        // their generators at the same fresh position.
        std::unique_ptr<Bench> benches[2];
        for (auto& b : benches) {
            Model m = makeModel(1, 100, 0.01);
            m.configuration.pagePackResponseTime = c.pageWaitSeconds;
            // A plain online workload 1 comes before the tested one, so the comparison also covers
            // a workload that the case leaves as set up.
            addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 20});
            const int w = addWorkload(m, {.type = c.type,
                                          .pathLength = 1,
                                          .arrivalRate = c.type[0] == 'B' ? 0.0 : 1.0,
                                          .users = c.users,
                                          .pageFaultRate = c.faultRate});
            b = std::make_unique<Bench>(std::move(m));
            ASSERT_TRUE(b->startPass());
            Engine& e = *b->engine;
            e.pass.stepNumber = 10;
            // Batch workloads track running jobs in activeJobs and leave inSystemCount alone;
            // online ones get the number of hand-made slots.
            if (c.type[0] == 'B')
                e.workloads[w].activeJobs = static_cast<std::int16_t>(c.activeJobs);
            else
                b->run.statistics.workloads[w].inSystemCount = static_cast<std::int16_t>(c.slots.size());
            if (c.type[0] == 'S')
                e.workloads[w].singleTaskState = 1;
            for (std::size_t i = 0; i < c.slots.size(); ++i) {
                TransactionSlot& slot = e.txSlots[w][i + 1];
                slot = {.generalDemand = double(i + 1), .stepTimeLeft = 0.25, .state = c.slots[i].state};
                (slot.state == kIoWait ? slot.ioWait : slot.pageWait) = c.slots[i].wait;
            }
        }
        // The separate phases run in the order the walk must reproduce: faults first, then the
        // release, then the statistics.
        Engine& phases = *benches[0]->engine;
        Engine& walk = *benches[1]->engine;
        phases.TakePageFaults();
        phases.ReleaseCompletedSlots();
        phases.AccumulateStepStatistics();
        walk.EndStep();
        SCOPED_TRACE(c.what);
        for (int w = 1; w <= 2; ++w) {
            const WorkloadStatistics& p = benches[0]->stats(w);
            const WorkloadStatistics& o = benches[1]->stats(w);
            ASSERT_EQ(o.inSystemCount, p.inSystemCount);
            EXPECT_EQ(o.pageFaultCount, p.pageFaultCount);
            EXPECT_EQ(o.queueLengthSum, p.queueLengthSum);
            EXPECT_EQ(o.responseTimeSum, p.responseTimeSum);
            EXPECT_EQ(walk.workloads[w].singleTaskState, phases.workloads[w].singleTaskState);
            EXPECT_EQ(walk.workloads[w].pageWaitLeft, phases.workloads[w].pageWaitLeft);
            EXPECT_EQ(walk.workloads[w].arrivalCountdown, phases.workloads[w].arrivalCountdown);
            for (std::size_t s = 1; s <= c.slots.size(); ++s) {
                const TransactionSlot& a = phases.txSlots[w][s];
                const TransactionSlot& b = walk.txSlots[w][s];
                EXPECT_EQ(b.state, a.state) << "slot " << s;
                EXPECT_EQ(b.generalDemand, a.generalDemand) << "slot " << s;
                EXPECT_EQ(b.ioWait, a.ioWait) << "slot " << s;
                EXPECT_EQ(b.pageWait, a.pageWait) << "slot " << s;
                EXPECT_EQ(b.stepTimeLeft, a.stepTimeLeft) << "slot " << s;
            }
            ASSERT_EQ(walk.waitingCount[w], phases.waitingCount[w]);
            for (int i = 0; i < phases.waitingCount[w]; ++i)
                EXPECT_EQ(walk.waitingSlots[w][i], phases.waitingSlots[w][i]) << i;
            EXPECT_EQ(walk.phaseSlotEnd[w], phases.phaseSlotEnd[w]);
            EXPECT_EQ(walk.firstRunningSlot[w], phases.firstRunningSlot[w]);
        }
        EXPECT_EQ(benches[1]->run.stepsSimulated, benches[0]->run.stepsSimulated);
    }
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
    // 500 per second is 5 faults per 0.01-s step, far beyond reach; the count is bounded between
    // 30% of the 1000 steps and the number of steps.
    EXPECT_LE(b.stats(1).pageFaultCount, b.run.stepsSimulated);
    EXPECT_GT(b.stats(1).pageFaultCount, 0.3 * b.run.stepsSimulated);
}

TEST(StepTail, DriftFactorsStartAtOneAndFollowThePassTotals) {
    // The two run times fall on either side of a correction: 9.99 s gives 999 steps and 10 s gives
    // 1000.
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
            // driftFactor is the model path of 0.5 over the mean drawn path, drawnPathLength /
            // drawCount; arrivalDriftFactor is the realised arrivals over the 10 s × 20 per second
            // = 200 expected.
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
    // More than 100 completed jobs in 500 steps show that the jobs keep cycling, yet batch jobs
    // never enter inSystemCount or the queue and response sums.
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
    // serviceSeconds is path / MIPS = 2 / 200 = 0.01 s; the e-storage wait of 0.002 s × 50 / 10
    // arrivals per second adds another 0.01 s, so serviceSteps is 2, split into ioRate + 1 = 4
    // bursts.
    EXPECT_DOUBLE_EQ(o.serviceSeconds, 2.0 / 200);
    EXPECT_DOUBLE_EQ(o.eStorWaitSeconds, 0.002 * 50 / 10);
    EXPECT_DOUBLE_EQ(o.serviceSteps, (0.01 + 0.01) / 0.01);
    EXPECT_DOUBLE_EQ(o.burstSteps, o.serviceSteps / 4);
    // diskWaitSteps is 0.005 s / 0.01 s = 0.5, and meanArrivalSteps is 1 / (10 per second × 0.01
    // s) = 10.
    EXPECT_DOUBLE_EQ(o.diskWaitSteps, 0.5);
    EXPECT_DOUBLE_EQ(o.meanArrivalSteps, 10);
    EXPECT_DOUBLE_EQ(e.workloads[zeroPath].serviceSeconds, 0.001 / 200) << "a path of 0 counts as 0.001";
    // For a batch workload the e-storage rate is spread over the jobs instead, 0.002 × 100 / 2.5 =
    // 0.08, and kept in the statistics; online workloads keep 0 there.
    EXPECT_DOUBLE_EQ(b.stats(batch).eStorWaitFraction, 0.002 * 100 / 2.5);
    EXPECT_EQ(b.stats(online).eStorWaitFraction, 0);
    // pageWaitSteps is 0.025 / 0.01 = 2.5, and totalSteps is makeModel's default 100 s / 0.01 s =
    // 10000, which also becomes the progress maximum.
    EXPECT_DOUBLE_EQ(e.pass.pageWaitSteps, 2.5);
    EXPECT_EQ(e.pass.pageFaultsModelled, 0);
    EXPECT_DOUBLE_EQ(e.pass.totalSteps, 10000);
    EXPECT_EQ(e.workloads[batch].drawCount, 0) << "the job slots' first draws are not counted";
    EXPECT_GT(e.txSlots[batch][3].generalDemand, 0) << "2.5 jobs: three slots get a first demand";
    // XETA is available in this model, so its monitor button is enabled; YOTA is not.
    EXPECT_TRUE(b.host.enabled(MonitorButton::Xeta));
    EXPECT_FALSE(b.host.enabled(MonitorButton::Yota));
    EXPECT_EQ(b.host.progressMaximum, 10000);
}

} // namespace
} // namespace quellsim::test
