// LPAR capacity shares and the dispatch priority order.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

// Without LPARs the overhead factor is 1, so the total is 4 × 250 = 1000 MIPS. The model LPAR then
// holds every CP at full speed.
TEST(CapacityShares, WithoutLparsTheModelLparHasTheWholeType) {
    Model m = makeModel(4, 250);
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1});
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    const ModelConfiguration& c = b.model.configuration;
    EXPECT_EQ(c.overheadFactor, 1.0);
    EXPECT_EQ(c.totalMips, 1000);
    EXPECT_EQ(c.otherLparsBusyFraction, 0);
    EXPECT_EQ(b.engine->capping[0].modelLparShare, 1);
    EXPECT_EQ(c.modelLparLogicalCpus, 4) << "no LPARs: the model LPAR has every CP";
    EXPECT_EQ(c.effectiveCpuSpeed, 250);
}

// The model LPAR's guaranteed fraction is its share times the CPs over its logical CPs: 1 × 4 / 2
// = 2.
TEST(CapacityShares, OneLparIsGuaranteedItsProcessorsPerLogicalCp) {
    Model m = makeModel(4, 100);
    addLpar(m, 0, 2, 10, 0);
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    const CappingState& cap = b.engine->capping[0];
    EXPECT_EQ(cap.otherLparsShare, 0);
    EXPECT_EQ(cap.modelLparShare, 1);
    EXPECT_EQ(cap.guaranteedFraction, 2);
    EXPECT_EQ(cap.targetFraction, 2);
    EXPECT_EQ(b.model.configuration.modelLparLogicalCpus, 2);
}

// Zero weights give zero weight shares instead of a division by a zero total. The model LPAR keeps
// the whole share.
TEST(CapacityShares, AllWeightsZeroLeaveTheModelLparEverything) {
    Model m = makeModel(4, 100);
    addLpar(m, 0, 2, 0, 0);
    addLpar(m, 0, 2, 0, 400);
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    EXPECT_EQ(b.model.lpars[1].weightShare, 0);
    EXPECT_EQ(b.model.lpars[2].weightShare, 0);
    EXPECT_EQ(b.engine->capping[0].modelLparShare, 1);
}

// 4 CPs of 100 MIPS, 10 % overhead: 90 MIPS per CP, 360 in all. LPAR 2 (weight 30) can use only
// one logical CP: 90 MIPS = 0.25 of the type, so 0.05 of its 0.3 goes, 0.01 at a time, to LPAR 3
// (weight 20, room for everything). LPAR 4 is capped at its weight share of 0.1 = 36 MIPS.
TEST(CapacityShares, UnusableShareMovesToLparsWithRoomAndCappedLparsStayAtTheirWeight) {
    // An overhead of 10 % gives a factor of 0.9, so each CP delivers 90 MIPS.
    Model m = makeModel(4, 100);
    m.configuration.lparOverhead = 10;
    addLpar(m, 0, 2, 40, 0);
    addLpar(m, 0, 1, 30, 1000);
    addLpar(m, 0, 4, 20, 1000);
    addLpar(m, 0, 4, 10, 1000, "Y");
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    const ModelConfiguration& c = b.model.configuration;
    const LparTable& l = b.model.lpars;
    EXPECT_DOUBLE_EQ(c.overheadFactor, 0.9);
    EXPECT_NEAR(c.totalMips, 360, 1e-9);
    EXPECT_NEAR(l[2].capacityMips, 90, 1e-9);
    EXPECT_NEAR(l[2].maxFraction, 0.25, 1e-9);
    EXPECT_NEAR(l[4].capacityMips, 36, 1e-6);
    EXPECT_NEAR(l[2].weightShare, 0.3, 1e-6) << "a donor keeps its own share";
    // The excess is taken in single precision: 0.05 leaves a hair above 0 after its third 0.01
    // is handed over, so LPAR 3 receives three steps and ends 0.03 above its weight share.
    EXPECT_NEAR(l[3].weightShare, 0.23, 1e-6);
    EXPECT_NEAR(l[4].weightShare, 0.1, 1e-6);
    const CappingState& cap = b.engine->capping[0];
    // The other LPARs use 0.58 of the type, leaving the model LPAR 0.42. Its guaranteed fraction
    // is then 0.42 × 4 / 2 = 0.84.
    const double others = 0.25 + 0.23 + 0.1 + 0.0;
    EXPECT_NEAR(cap.otherLparsShare, others, 1e-6);
    EXPECT_NEAR(cap.modelLparShare, 1 - others, 1e-6);
    EXPECT_NEAR(cap.modelWeightShare, 0.4, 1e-6);
    EXPECT_NEAR(cap.guaranteedFraction, (1 - others) * 4 / 2, 1e-6);
    // The other LPARs' capacity is summed over the total: (90 + 360 + 36) / 360 = 1.35. LPAR 3 is
    // counted at its full 360 MIPS.
    EXPECT_NEAR(c.otherLparsBusyFraction, (90 + 360 + 36) / 360.0, 1e-6);

    // Only "Y" caps: a lower-case y is limited by its logical CPs and MIPS alone.
    Model lower = makeModel(4, 100);
    addLpar(lower, 0, 2, 90, 0);
    addLpar(lower, 0, 4, 10, 1000, "y");
    Bench b2(std::move(lower));
    ASSERT_TRUE(b2.start());
    // This model sets no overhead, so an uncapped LPAR with four logical CPs of 100 MIPS reaches
    // 400.
    EXPECT_NEAR(b2.model.lpars[2].capacityMips, 400, 1e-9);
}

// In the first model the other LPAR's weight of 40 gives 0.4, and the model LPAR gets its weight
// share of 0.6. In the second model, the weight-90 LPAR can use one CP of two, so the model LPAR's
// weight of 10 is lifted to the 0.5 left over.
TEST(CapacityShares, TheModelLparGetsAtLeastItsWeightShare) {
    Model m = makeModel(2, 100);
    addLpar(m, 0, 1, 60, 0);
    addLpar(m, 0, 2, 40, 200);
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    EXPECT_NEAR(b.engine->capping[0].modelLparShare, 0.6, 1e-6);
    // A small weight is lifted to what the others leave.
    Model m2 = makeModel(2, 100);
    addLpar(m2, 0, 1, 10, 0);
    addLpar(m2, 0, 1, 90, 100); // can use one CP: half
    Bench b2(std::move(m2));
    ASSERT_TRUE(b2.start());
    EXPECT_NEAR(b2.engine->capping[0].modelLparShare, 0.5, 1e-6);
}

TEST(CapacityShares, WindowLengthIsRoundedForGeneralCpsOnly) {
    struct Case {
        double interval, general, specialty;
    };
    const Case cases[] = {{0.01, 1, 1},
                          {0.001, 10, 10},
                          {0.004, 2, 2.5},
                          {0.006, 2, 0.01 / 0.006},
                          {0.0035, 3, 0.01 / 0.0035},
                          {1e-7, 100000, 0.01 / 1e-7}}; // beyond 16 bits
    for (const Case& c : cases) {
        Model m = makeModel(2, 100, c.interval);
        addLpar(m, 0, 1, 1, 0);
        m.xeta.available = 1;
        m.xeta.cpuCount = 2;
        addLpar(m, 1, 1, 1, 0);
        Bench b(std::move(m));
        ASSERT_TRUE(b.start());
        EXPECT_EQ(b.engine->capping[0].stepsPerWindow, c.general) << c.interval;
        EXPECT_DOUBLE_EQ(b.engine->capping[1].stepsPerWindow, c.specialty) << c.interval;
    }
}

// The ratio is general MIPS in effect over specialty MIPS in effect. For XETA, which has no
// overhead, that is (100 × 0.9) / 400. For YOTA it is 90 / (200 × 0.5) = 0.9.
TEST(CapacityShares, StepRatioConvertsGeneralStepsIntoSpecialtySteps) {
    // Not available: 1, whatever the speeds.
    Model m = makeModel(2, 100);
    m.xeta.cpuSpeed = 400;
    Bench b(std::move(m));
    ASSERT_TRUE(b.start());
    EXPECT_EQ(b.model.xeta.stepRatio, 1);
    // Available without LPARs: general MIPS in effect over XETA MIPS in effect.
    Model m2 = makeModel(2, 100);
    m2.configuration.lparOverhead = 10;
    addLpar(m2, 0, 2, 1, 0);
    m2.xeta.available = 1;
    m2.xeta.cpuSpeed = 400;
    m2.yota.available = 1;
    m2.yota.cpuSpeed = 200;
    m2.yota.lparOverhead = 50;
    addLpar(m2, 2, 1, 1, 0);
    Bench b2(std::move(m2));
    ASSERT_TRUE(b2.start());
    EXPECT_NEAR(b2.model.xeta.stepRatio, 90.0 / 400, 1e-12);
    EXPECT_NEAR(b2.model.yota.stepRatio, 90.0 / 100, 1e-12);
    EXPECT_EQ(b2.model.yota.overheadFactor, 0.5);
}

// The set-up clears the stop flag, so the run simulates all 1 / 0.01 = 100 steps.
TEST(CapacityShares, AStoppedRunRestartsBecauseTheSetUpClearsTheStop) {
    Model m = makeModel(1, 100, 0.01, 1);
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10, .users = 10});
    Bench b(std::move(m));
    b.run.stopRequested = 1;
    b.simulate();
    EXPECT_EQ(b.run.stepsSimulated, 100);
    EXPECT_EQ(b.run.stopRequested, 0);
}

// ---------------------------------------------------------------------------------------------

Model orderModel(std::initializer_list<int> priorities) {
    // One single-task workload is added per priority, in list order, so workload i carries the
    // i-th priority.
    Model m = makeModel();
    for (int p : priorities)
        addWorkload(m, {.type = "S",
                        .pathLength = 1,
                        .arrivalRate = 1,
                        .users = 1,
                        .priority = static_cast<std::int16_t>(p)});
    return m;
}

// Positions in dispatch.order count from 1, and each holds a workload number.
std::vector<int> orderOf(const Engine& e, int n) {
    std::vector<int> order;
    for (int p = 1; p <= n; ++p)
        order.push_back(e.dispatch.order[p]);
    return order;
}

// The exchange sort is not stable. The two 5s in {5, 3, 5, 1} come out reversed as 4, 2, 3, 1.
// Each run of equal priorities counts as one group, here positions 3 and 4, while a single
// workload or all-distinct priorities form none.
TEST(DispatchOrder, FollowsTheExchangeSortOfThePreviousKeys) {
    struct Case {
        std::initializer_list<int> priorities;
        std::vector<int> order;
        int groups;
    };
    const Case cases[] = {
        {{7}, {1}, 0},
        {{5, 3, 5, 1}, {4, 2, 3, 1}, 1},           // an exchange reverses the two 5s
        {{0, 1, 105, 105, 2}, {1, 2, 5, 4, 3}, 1}, // the 105s end reversed behind the 2
        {{2, 2, 2}, {1, 2, 3}, 1},
        {{1, 2, 3}, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        Bench b(orderModel(c.priorities));
        ASSERT_TRUE(b.start());
        EXPECT_EQ(orderOf(*b.engine, static_cast<int>(c.order.size())), c.order);
        EXPECT_EQ(b.engine->dispatch.groupCount, c.groups);
    }
    Bench b(orderModel({5, 3, 5, 1}));
    ASSERT_TRUE(b.start());
    EXPECT_EQ(b.engine->dispatch.groupFirst[1], 3);
    EXPECT_EQ(b.engine->dispatch.groupLast[1], 4);
}

// A priority of 100 or more draws its key from a band: 100 and 110 draw from 100 to 110, 150 from
// 100 to 150, and 200 from 200 to 210. Priority 99 keeps its own value. The 2000 draws are there
// to reach both ends of each band.
TEST(DispatchOrder, PrioritiesFromOneHundredDrawKeysInTheirBand) {
    struct Case {
        int priority, low, high;
    };
    const Case cases[] = {{100, 100, 110}, {110, 100, 110}, {150, 100, 150}, {200, 200, 210}, {99, 99, 99}};
    for (const Case& c : cases) {
        Bench b(orderModel({c.priority}));
        ASSERT_TRUE(b.start());
        int low = 99999, high = -1;
        for (int i = 0; i < 2000; ++i) {
            b.engine->BuildDispatchOrder();
            low = std::min<int>(low, b.engine->dispatch.sortKey[1]);
            high = std::max<int>(high, b.engine->dispatch.sortKey[1]);
        }
        EXPECT_EQ(low, c.low) << c.priority;
        EXPECT_EQ(high, c.high) << c.priority;
    }
}

TEST(DispatchOrder, AdjacentEqualBandPrioritiesShareOneDrawAndFormAGroup) {
    Bench b(orderModel({105, 50, 105, 30}));
    ASSERT_TRUE(b.start());
    for (int i = 0; i < 200; ++i) {
        // Each rebuild draws fresh keys for the band priorities, so the shared-key and group
        // checks hold on every draw, not on one lucky draw.
        b.engine->BuildDispatchOrder();
        const auto& d = b.engine->dispatch;
        // 30 and 50 always sort first, so the two 105s stand together, share one key and form
        // the one group of positions 3 and 4.
        EXPECT_EQ(d.sortKey[1], d.sortKey[3]);
        EXPECT_GE(d.sortKey[1], 100);
        EXPECT_LE(d.sortKey[1], 105);
        ASSERT_EQ(d.groupCount, 1);
        EXPECT_EQ(d.groupFirst[1], 3);
        EXPECT_EQ(d.groupLast[1], 4);
    }
}

TEST(DispatchOrder, ShuffleKeysAreMultiplesOfThePopulation) {
    Model m = makeModel();
    addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1, .users = 1, .priority = 3});
    addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1, .users = 10, .priority = 3});
    addWorkload(m, {.type = "B", .pathLength = 1, .users = 3, .priority = 3});
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    // Workload 2's in-system count is raised to 5, the multiple its shuffle keys are expected to
    // follow.
    b.run.statistics.workloads[2].inSystemCount = 5;
    std::set<int> orders;
    for (int i = 0; i < 300; ++i) {
        b.engine->BuildDispatchOrder();
        ASSERT_EQ(b.engine->dispatch.groupCount, 1);
        b.engine->ShuffleEqualPriorityWorkloads(1);
        const auto& key = b.engine->dispatch.shuffleKey;
        const int multiples[] = {0, 2, 5, 3};
        for (int w = 1; w <= 3; ++w) {
            // Each key divided by its workload's expected multiple must be a whole number from 1
            // to 100.
            const float k = key[w] / multiples[w];
            EXPECT_EQ(k, static_cast<int>(k)) << w;
            EXPECT_GE(k, 1);
            EXPECT_LE(k, 100);
        }
        // Larger keys go first.
        const auto& o = b.engine->dispatch.order;
        EXPECT_GE(key[o[1]], key[o[2]]);
        EXPECT_GE(key[o[2]], key[o[3]]);
        orders.insert(o[1] * 100 + o[2] * 10 + o[3]);
    }
    // Over 300 shuffles, every one of the six orders of three workloads has to appear.
    EXPECT_EQ(orders.size(), 6u) << "every order of the three occurs";
}

TEST(DispatchOrder, TheFirstFiftyStepsKeepThePriorityOrderAndLaterStepsShuffle) {
    // With 0.49 s at 0.01 s steps the run stops after 49 steps, before step 50. The order
    // therefore still follows priority and workload number.
    Model m = makeModel(1, 100, 0.01, 0.49);
    for (int i = 0; i < 4; ++i)
        addWorkload(m, {.type = "S", .pathLength = 0.1, .arrivalRate = 1, .users = 1, .priority = 150});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_EQ(b.run.stepsSimulated, 49);
    EXPECT_EQ(orderOf(*b.engine, 4), (std::vector<int>{1, 2, 3, 4}));
    std::set<std::vector<int>> seen;
    for (int i = 0; i < 50; ++i) {
        b.engine->BuildDispatchOrder();
        // Once shuffling is applied, repeated rebuilds of the four equal-priority workloads give
        // more than five distinct orders.
        b.engine->ShuffleEqualPriorityWorkloads(b.engine->dispatch.groupCount);
        seen.insert(orderOf(*b.engine, 4));
    }
    EXPECT_GT(seen.size(), 5u);
}

} // namespace
} // namespace quellsim::test
