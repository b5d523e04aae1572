// The dispatch of one time step: single-task, multitask and batch turns, the grant rule, the
// crossover walk and the processor-type choice. Each case sets the slots of a pass by hand and
// runs one dispatch.

#include <gtest/gtest.h>

#include <cmath>

#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

// A started pass whose slots the test fills before one dispatch.
struct Step {
    // Owns the model, run state, calibration settings and engine; every helper below writes
    // straight into this engine's tables.
    Bench b;
    explicit Step(Model m) : b(std::move(m)) {
        // The pass must be set up before any slot is filled, because the set-up itself writes the
        // slots and counts that the test then overwrites.
        EXPECT_TRUE(b.startPass());
        // The slots the pass set-up gave batch jobs are replaced by the test's own.
        for (int w = 1; w <= b.model.configuration.workloadCount; ++w)
            b.run.statistics.workloads[w].inSystemCount = 0;
    }
    Engine& e() { return *b.engine; }
    // Slots of a workload are numbered from 1; the helpers below fill them from slot 1 upwards.
    TransactionSlot& slot(int w, int s) { return b.engine->txSlots[w][s]; }
    // Transactions of an online workload: generalDemand per slot, state 0, a whole step each.
    void transactions(int w, std::initializer_list<double> demands) {
        // The pre-increment puts the first demand in slot 1 and leaves s equal to the number of
        // slots filled, so two demands fill slots 1 and 2 and give a count of 2.
        int s = 0;
        for (double d : demands) {
            TransactionSlot& t = slot(w, ++s);
            // Each slot is reset to its default first, so nothing the pass set-up left there, such
            // as an I/O wait, carries into the case.
            t = TransactionSlot{};
            t.generalDemand = d;
            t.stepTimeLeft = 1;
            // The burst starts at the workload's full burst length; the I/O burst case lowers it
            // by hand to 0.5 so that the burst ends inside the step.
            t.burstLeft = b.engine->workloads[w].burstSteps;
        }
        // The in-system count is the number of filled slots; with no demands it is 0, which is how
        // the all-CPs case clears the count before filling the slots itself.
        b.run.statistics.workloads[w].inSystemCount = static_cast<std::int16_t>(s);
    }
    // Batch jobs: the count goes to the workload's active jobs instead of the in-system count, and
    // the burst is left at its default.
    void jobs(int w, std::initializer_list<double> demands) {
        int s = 0;
        for (double d : demands) {
            TransactionSlot& t = slot(w, ++s);
            t = TransactionSlot{};
            t.generalDemand = d;
            t.stepTimeLeft = 1;
        }
        b.engine->workloads[w].activeJobs = static_cast<std::int16_t>(s);
    }
    // The frame's steps before the dispatch that matter here: CP capacities, the model LPAR's
    // capacity and the single-task step time.
    void dispatch() {
        Engine& en = e();
        en.SetStepCapacities();
        // Each type's LPAR capacity starts at the model LPAR's logical CP count for that type,
        // which is what holds the multitask case with 2 logical CPs to two grants on four CPs.
        en.cursor[0].lparCapacityLeft = b.model.configuration.modelLparLogicalCpus;
        en.cursor[1].lparCapacityLeft = b.model.xeta.modelLparLogicalCpus;
        en.cursor[2].lparCapacityLeft = b.model.yota.modelLparLogicalCpus;
        for (int w = 1; w <= b.model.configuration.workloadCount; ++w)
            en.workloads[w].stepTimeLeft = 1;
        // Only the dispatch runs here, not the whole frame, so the statistics afterwards hold
        // exactly one step's work.
        en.DispatchTimeStep();
    }
    const WorkloadStatistics& stats(int w) { return b.stats(w); }
};

TEST(SingleTaskDispatch, ItsTransactionsShareOneCpStepOldestFirst) {
    Model m = makeModel(2);
    const int w = addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10});
    Step st(std::move(m));
    // One CP step for both: the first uses 0.7 and completes, the second gets the 0.3 that is
    // left, and its demand falls from 0.7 to 0.4.
    st.transactions(w, {0.7, 0.7});
    st.dispatch();
    EXPECT_EQ(st.slot(w, 1).state, kCompleted);
    EXPECT_NEAR(st.slot(w, 2).generalDemand, 0.4, 1e-12) << "the second gets what the first left";
    EXPECT_NEAR(st.stats(w).busySteps, 1.0, 1e-12);
    EXPECT_EQ(st.stats(w).transactionCount, 1);
    EXPECT_NEAR(st.stats(w).responseTimeSum, 0.7, 1e-12);
    EXPECT_EQ(st.e().workloads[w].singleTaskState, 1);
    EXPECT_NEAR(st.b.model.configuration.cpBusySteps[1], 1.0, 1e-12);
    EXPECT_EQ(st.b.model.configuration.cpBusySteps[2], 0) << "0.7 and 0.3 both come from CP 1";
}

TEST(SingleTaskDispatch, TheTurnLimitShrinksWithWhatEarlierTurnsTook) {
    Model m = makeModel(4);
    const int multi =
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .priority = 0});
    const int single =
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10, .priority = 1});
    Step st(std::move(m));
    // The multitask workload has priority 0 and takes its turn first, using two whole CP steps for
    // its two 5-step demands.
    st.transactions(multi, {5, 5});
    st.transactions(single, {5});
    st.dispatch();
    EXPECT_NEAR(st.stats(multi).busySteps, 2.0, 1e-12);
    // On four CPs with two of them left idle, the single-task workload is still held to 0.9375 of
    // a step rather than 1.
    EXPECT_NEAR(st.stats(single).busySteps, 1 - 0.5 * 0.5 * 0.5 * 0.5, 1e-12)
        << "1 - 0.5^4 though two CPs are idle";
}

TEST(MultitaskDispatch, EachTransactionTakesUpToOneCpStepWithinTheLparCapacity) {
    struct Case {
        float logicalCpus;
        double granted[3];
    };
    // With 4 logical CPs each of the three slots gets one CP step; with 2, the third slot gets
    // nothing, stays ready, and the cursor is marked full.
    const Case cases[] = {{4, {1, 1, 1}}, {2, {1, 1, 0}}};
    for (const Case& c : cases) {
        Model m = makeModel(4);
        addLpar(m, 0, c.logicalCpus, 1, 0);
        const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10});
        Step st(std::move(m));
        st.transactions(w, {3, 3, 3});
        st.dispatch();
        for (int s = 1; s <= 3; ++s) {
            EXPECT_NEAR(3 - st.slot(w, s).generalDemand, c.granted[s - 1], 1e-12)
                << c.logicalCpus << " slot " << s;
            EXPECT_EQ(st.slot(w, s).state, c.granted[s - 1] > 0 ? kRunning : kReady);
        }
        // Granted steps count against the LPAR capacity: 3 when four logical CPs allow it, and 2
        // when two logical CPs cap it.
        EXPECT_NEAR(st.e().cursor[0].grantedSteps, c.logicalCpus == 4 ? 3 : 2, 1e-12);
        EXPECT_EQ(st.e().cursor[0].full, c.logicalCpus == 2);
    }
}

// The cursor of a type whose last processor is used up stands one past it, where nothing may be
// read or written: for a type of 64 processors that is past the end of the processor tables.
TEST(MultitaskDispatch, EveryCpIsUsedUpAndNothingPastTheLastIsTouched) {
    for (int cpus : {8, 64}) {
        Model m = makeModel(cpus);
        const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 100});
        Step st(std::move(m));
        // Called with no demands only to set the count to 0; the loop below fills the slots by
        // hand.
        st.transactions(w, {});
        // Six more transactions than CPs, each wanting 5 steps, so every CP is used up while work
        // is still waiting.
        for (int s = 1; s <= cpus + 6; ++s) {
            TransactionSlot& t = st.slot(w, s);
            t = TransactionSlot{};
            t.generalDemand = 5;
            t.stepTimeLeft = 1;
        }
        st.b.run.statistics.workloads[w].inSystemCount = static_cast<std::int16_t>(cpus + 6);
        st.e().capacityLeft[1][0] = 42; // the first double past the general processors' capacities
        st.dispatch();
        EXPECT_TRUE(st.e().cursor[0].full) << cpus;
        // After the last CP the cursor stands at cpus + 1: 9 for 8 CPs and 65 for 64.
        EXPECT_EQ(st.e().cursor[0].cpIndex, cpus + 1) << cpus;
        for (int cp = 1; cp <= cpus; ++cp) {
            EXPECT_EQ(st.b.model.configuration.cpBusySteps[cp], 1) << cpus << " CP " << cp;
            EXPECT_EQ(st.e().capacityLeft[0][cp], 0) << cpus << " CP " << cp;
        }
        // Only when the type is smaller than the table is there a real entry one past it to check
        // for zero.
        if (cpus < kMaxCpus) {
            EXPECT_EQ(st.b.model.configuration.cpBusySteps[cpus + 1], 0) << cpus;
            EXPECT_EQ(st.e().capacityLeft[0][cpus + 1], 0) << cpus;
        }
        EXPECT_EQ(st.e().capacityLeft[1][0], 42) << cpus;
        EXPECT_EQ(st.stats(w).busySteps, cpus) << cpus;
        // Slot cpus received one whole CP step, 5 - 1 = 4; slot cpus + 1 received none.
        EXPECT_EQ(st.slot(w, cpus).generalDemand, 4) << cpus;
        EXPECT_EQ(st.slot(w, cpus + 1).generalDemand, 5) << cpus << ": every CP is used up";
    }
}

TEST(MultitaskDispatch, ATransactionContinuesOnTheNextCpAndCompletesPartWay) {
    Model m = makeModel(4);
    const int first =
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 10, .priority = 0});
    const int multi =
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .priority = 1});
    Step st(std::move(m));
    // The single-task workload's 0.7 completes and its 5-step transaction takes the rest of CP 1.
    st.transactions(first, {0.7, 5}); // the single-task workload uses its whole step on CP 1
    // Multitask slot 1 (demand 2) runs out its whole step across CPs 1 and 2, while slot 2 (demand
    // 0.4) fits whole on CP 3 and completes.
    st.transactions(multi, {2, 0.4});
    st.dispatch();
    const auto& busy = st.b.model.configuration.cpBusySteps;
    EXPECT_NEAR(busy[1], 1.0, 1e-12);
    EXPECT_NEAR(busy[2], 1.0, 1e-12) << "0.7 of the multitask slot 1 after its 0.3 of CP 1";
    EXPECT_NEAR(st.slot(multi, 1).stepTimeLeft, 0, 1e-12);
    EXPECT_EQ(st.slot(multi, 2).state, kCompleted);
    EXPECT_NEAR(st.stats(multi).responseTimeSum, 0.4, 1e-12);
    EXPECT_NEAR(busy[3], 0.4, 1e-12);
}

TEST(MultitaskDispatch, AnIoBurstEndingInsideTheStepWaitsOrGoesOn) {
    struct Case {
        double diskSteps;
        double busy;
        std::int16_t state;
        double stepTimeLeft;
    };
    // The burst ends 0.5 into the step. A 0.2-step disk wait ends before the step does, so the
    // slot runs 0.5 + 0.3 = 0.8 and is still running. A 0.7-step wait outlasts the 0.5 left, so
    // the slot runs 0.5, waits on I/O with 0.5 of the step unused, and 0.7 - 0.5 = 0.2 of the wait
    // remains.
    const Case cases[] = {{0.2, 0.8, kRunning, 0}, {0.7, 0.5, kIoWait, 0.5}};
    for (const Case& c : cases) {
        Model m = makeModel(2, 100, 0.01);
        const int w = addWorkload(m, {.type = "M",
                                      .pathLength = 1,
                                      .arrivalRate = 1,
                                      .users = 10,
                                      .ioRate = 1,
                                      .diskResponseTime = c.diskSteps * 0.01});
        Step st(std::move(m));
        st.transactions(w, {5});
        st.slot(w, 1).burstLeft = 0.5;
        st.dispatch();
        EXPECT_NEAR(st.stats(w).busySteps, c.busy, 1e-9) << c.diskSteps;
        EXPECT_EQ(st.slot(w, 1).state, c.state) << c.diskSteps;
        EXPECT_NEAR(st.slot(w, 1).stepTimeLeft, c.stepTimeLeft, 1e-9) << c.diskSteps;
        if (c.state == kIoWait) {
            EXPECT_NEAR(st.slot(w, 1).ioWait, 0.2, 1e-9);
        }
    }
}

TEST(SpecialtyDispatch, WorkOfAnAbsentTypeRunsOnGeneralCps) {
    Model m = makeModel(1, 100, 0.01);
    const int w =
        addWorkload(m, {.type = "S", .pathLength = 0, .arrivalRate = 1, .users = 10, .xetaPathLength = 5});
    Step st(std::move(m));
    // The zero general demand sends the slot straight to its XETA work, and with no XETA
    // processors that work runs on the one general CP.
    st.transactions(w, {0});
    st.dispatch();
    EXPECT_GT(st.stats(w).busySteps, 0) << "a zero general demand goes straight to the XETA phase";
    EXPECT_EQ(st.stats(w).xetaBusySteps, 0);
    EXPECT_EQ(st.e().workloads[w].xetaDrawCount, 1);
    // The absent type has never had an overhead factor; its draw takes the general CP's MIPS per
    // step (100 MIPS x 0.01 s = 1 MI) instead of dividing by 0.
    const TransactionSlot& t = st.slot(w, 1);
    EXPECT_TRUE(std::isfinite(t.generalDemand));
    // If the transaction completed within the step, nothing remains; otherwise its general demand
    // holds the XETA work still left, counted in general steps.
    const double remaining = t.state == kXetaPhase ? t.generalDemand : 0;
    EXPECT_NEAR(remaining + st.stats(w).busySteps, st.e().workloads[w].drawnXetaPathLength / 1.0, 1e-9);
}

TEST(SpecialtyDispatch, CappedGeneralCpsStillServeXetaPhasesOnXeta) {
    Model m = makeModel(1, 100, 0.01);
    m.xeta.available = 1;
    m.xeta.cpuSpeed = 100;
    const int w =
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .xetaPathLength = 1});
    Step st(std::move(m));
    st.transactions(w, {3, 3});
    // Slot 1 is a ready general-phase transaction and slot 2 is in its XETA phase; only slot 2 may
    // run while the general CPs are capped.
    st.slot(w, 2).state = kXetaPhase;
    st.e().capping[0].cappedNow = 1;
    st.dispatch();
    EXPECT_EQ(st.stats(w).busySteps, 0) << "the ready slot waits";
    EXPECT_NEAR(st.stats(w).xetaBusySteps, 1.0, 1e-12);
    // Slot 2 gets one XETA step out of its 3, and at equal speeds of 100 MIPS its remaining demand
    // is 2.
    EXPECT_NEAR(st.slot(w, 2).generalDemand, 2.0, 1e-12) << "a step ratio of 1 keeps both demands equal";
}

TEST(SpecialtyDispatch, NothingIsGrantedWhenEveryTypeIsFull) {
    Model m = makeModel(1);
    const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10});
    Step st(std::move(m));
    st.transactions(w, {3});
    // With the only general CP capped and no specialty type available, the dispatch has nowhere to
    // grant time.
    st.e().capping[0].cappedNow = 1;
    st.dispatch();
    EXPECT_EQ(st.stats(w).busySteps, 0);
    EXPECT_EQ(st.slot(w, 1).state, kReady);
}

// XETA with one CP and crossover: in the first walk the second XETA-phase transaction waits for
// the full XETA CP; the crossover walk gives it the general capacity that is left.
TEST(SpecialtyDispatch, TheCrossoverWalkGivesWaitingXetaWorkTheGeneralCps) {
    for (const std::int16_t crossover : {0, 1}) {
        Model m = makeModel(1, 100, 0.01);
        m.xeta.available = 1;
        m.xeta.cpuSpeed = 100;
        // The case runs once without crossover and once with it; only the second run should put
        // XETA work on the general CP.
        m.xeta.crossover = crossover;
        const int w = addWorkload(
            m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .xetaPathLength = 1});
        Step st(std::move(m));
        st.transactions(w, {3, 3});
        st.slot(w, 1).state = kXetaPhase;
        st.slot(w, 2).state = kXetaPhase;
        // The first XETA-phase slot fills the one XETA CP. The second gets the general CP step
        // only when crossover is on, giving a general busy figure of 1 or 0.
        st.dispatch();
        EXPECT_NEAR(st.stats(w).xetaBusySteps, 1.0, 1e-12) << int(crossover);
        EXPECT_NEAR(st.stats(w).busySteps, crossover ? 1.0 : 0.0, 1e-12) << int(crossover);
    }
}

// A model with only one of the two specialty types: work with a path length on that type
// completes and keeps that type busy, whichever type it is (each type's full flag follows its
// own availability).
TEST(SpecialtyDispatch, TheOneAvailableSpecialtyTypeServesItsWork) {
    for (const int type : {1, 2}) {
        Model m = makeModel(1, 100, 0.01, 5);
        (type == 1 ? m.xeta : m.yota).available = 1;
        addWorkload(m, {.type = "M",
                        .pathLength = 0.1,
                        .arrivalRate = 20,
                        .users = 10,
                        .xetaPathLength = type == 1 ? 0.5 : 0.0,
                        .yotaPathLength = type == 2 ? 0.5 : 0.0});
        Bench b(std::move(m));
        // Run mode 1 ends the run quietly, without the end-of-processing message that the frame
        // tests expect from a single run.
        b.run.runMode = 1;
        b.simulate();
        const WorkloadStatistics& st = b.stats(1);
        const SpecialtyConfiguration& used = type == 1 ? b.model.xeta : b.model.yota;
        EXPECT_GT(st.transactionCount, 50) << "type " << type;
        EXPECT_GT(type == 1 ? st.xetaBusySteps : st.yotaBusySteps, 0) << "type " << type;
        EXPECT_EQ(type == 1 ? st.yotaBusySteps : st.xetaBusySteps, 0) << "type " << type;
        // The busy steps of processor 1 of the type in use prove that the work ran on that type
        // and not on the general CPs.
        EXPECT_GT(used.cpBusySteps[1], 0) << "type " << type;
    }
}

TEST(ProcessorChoice, OverflowSendsThreeOfEveryTenDecisionsToGeneralCps) {
    Model m = makeModel(1);
    m.xeta.available = 1;
    m.xeta.honorPriority = 1;
    m.yota.available = 1;
    Step st(std::move(m));
    Engine& e = st.e();
    // While XETA is not exhausted the work goes to XETA, and no overflow decision is counted.
    EXPECT_EQ(e.ChooseXetaProcessor(), 1);
    EXPECT_EQ(e.stepDispatch.xetaOverflowCount, 0) << "not exhausted: no overflow decision";
    e.cursor[1].exhausted = true;
    e.cursor[2].exhausted = true;
    // Once both specialty types are exhausted, decisions 8 to 10 go to the general CPs (0) and
    // decision 11 starts the next ten back on XETA (1).
    const int expected[] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(e.ChooseXetaProcessor(), expected[i]) << "decision " << i + 1;
    EXPECT_EQ(e.ChooseYotaProcessor(), 1) << "the YOTA counter runs on its own";
    // Walk 2 is the crossover walk, which sends XETA work to the general CPs at once; YOTA work
    // still stays on YOTA.
    e.stepDispatch.walkNumber = 2;
    EXPECT_EQ(e.ChooseXetaProcessor(), 0) << "the crossover walk sends XETA work to general CPs";
    EXPECT_EQ(e.ChooseYotaProcessor(), 1);
    e.cursor[2].exhausted = false;
    EXPECT_EQ(e.ChooseYotaProcessor(), 1);
    // An unavailable XETA type always sends the work to the general CPs, even on the first walk.
    st.b.model.xeta.available = 0;
    e.stepDispatch.walkNumber = 1;
    EXPECT_EQ(e.ChooseXetaProcessor(), 0);
    st.b.model.xeta.available = 1;
    st.b.model.xeta.honorPriority = 0;
    EXPECT_EQ(e.ChooseXetaProcessor(), 1) << "without honour priority the work waits for XETA";
}

TEST(ProcessorChoice, EveryRunStartsTheOverflowCountersAtZero) {
    Model m = makeModel(1);
    Bench b(std::move(m));
    // Values left over from an earlier run, which start() must clear to 0.
    b.engine->stepDispatch.xetaOverflowCount = 5;
    b.engine->stepDispatch.yotaOverflowCount = 9;
    ASSERT_TRUE(b.start());
    EXPECT_EQ(b.engine->stepDispatch.xetaOverflowCount, 0);
    EXPECT_EQ(b.engine->stepDispatch.yotaOverflowCount, 0);
    // A new pass of a calibration run keeps them.
    b.engine->stepDispatch.xetaOverflowCount = 4;
    // SetUpPass alone does not touch the counters, so a calibration run's later passes go on with
    // the sequence.
    b.engine->SetUpPass();
    EXPECT_EQ(b.engine->stepDispatch.xetaOverflowCount, 4);
}

TEST(BatchDispatch, AJobRunsShortTransactionsBackToBackWithinItsStep) {
    Model m = makeModel(2, 100, 0.01);
    // 0.01 MI at 100 MIPS is 0.01 steps on average; a disk wait of 0.05 steps.
    const int w = addWorkload(m, {.type = "B", .pathLength = 0.01, .users = 1, .diskResponseTime = 0.0005});
    Step st(std::move(m));
    st.jobs(w, {0.01});
    st.dispatch();
    EXPECT_GT(st.stats(w).transactionCount, 5);
    EXPECT_LE(st.stats(w).busySteps, 1.0 + 1e-12) << "never more than one CP-step per job and step";
    // The one job never moves to the second CP, because a job takes at most one CP step in each
    // step.
    EXPECT_EQ(st.b.model.configuration.cpBusySteps[2], 0);
}

TEST(BatchDispatch, JobsWaitOnTheirDiskAndOnAFullCp) {
    Model m = makeModel(1, 100, 0.01);
    const int w = addWorkload(m, {.type = "B", .pathLength = 10, .users = 3, .diskResponseTime = 0.05});
    Step st(std::move(m));
    // On the one CP, job 1 finishes its 0.25 and enters a disk wait of 5 steps (0.05 s at 0.01 s
    // per step); job 2 then takes the 0.75 that is left.
    st.jobs(w, {0.25, 4, 4});
    st.dispatch();
    EXPECT_EQ(st.stats(w).transactionCount, 1);
    EXPECT_EQ(st.slot(w, 1).state, kIoWait);
    EXPECT_NEAR(st.slot(w, 1).ioWait, 5 - 0.75, 1e-12)
        << "the unused part of the step counts towards the wait";
    EXPECT_NEAR(st.slot(w, 2).generalDemand, 4 - 0.75, 1e-12) << "the second job gets the rest of the CP";
    EXPECT_EQ(st.slot(w, 3).generalDemand, 4) << "the third waits: the only CP is used up";
}

} // namespace
} // namespace quellsim::test
