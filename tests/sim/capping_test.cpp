// The capping cycle of the model LPAR: its target check and the windows in which it runs or is
// held off a processor type.

#include <gtest/gtest.h>

#include <algorithm>

#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

// 4 general CPs; LPAR 1 (the model LPAR) with 2 logical CPs, LPAR 2 as given.
Bench cappedBench(const char* modelCapped, float otherWeight, double otherMips, double interval = 0.01) {
    Model m = makeModel(4, 100, interval);
    addLpar(m, 0, 2, 25, 0, modelCapped);
    addLpar(m, 0, 4, otherWeight, otherMips);
    Bench b(std::move(m));
    EXPECT_TRUE(b.startPass());
    return b;
}

// Runs the target check once with the model LPAR busy `busyFraction` of the 4 CPs over 50 steps.
double targetAfterCheck(Bench& b, double busyFraction) {
    b.run.stepsSimulated = 50;
    b.model.configuration.cpBusySteps[1] = busyFraction * 4 * 50;
    CappingState& cap = b.engine->capping[0];
    cap.checkCounter = 50;
    b.engine->RunCappingCycle(0);
    EXPECT_EQ(cap.checkCounter, 1);
    return cap.targetFraction;
}

TEST(CappingCheck, TargetFollowsWhatBothSidesUsed) {
    {
        // Nothing used yet: q = 10, far above the guaranteed fraction, so the target is 1.
        Bench b = cappedBench("N", 75, 400);
        EXPECT_EQ(targetAfterCheck(b, 0), 1);
    }
    {
        // A capped model LPAR busier than its weight share (0.25) is held to it: w x N / L = 0.5.
        Bench b = cappedBench("Y", 75, 400);
        EXPECT_DOUBLE_EQ(targetAfterCheck(b, 0.3), 0.25 * 4 / 2);
    }
    {
        // The other LPAR can use nothing (0 MIPS): p = 1; the model LPAR at exactly its share
        // (S = 1) gets its guaranteed fraction.
        Bench b = cappedBench("N", 75, 0);
        const CappingState& cap = b.engine->capping[0];
        EXPECT_EQ(cap.otherLparsShare, 0);
        EXPECT_EQ(cap.modelLparShare, 1);
        EXPECT_DOUBLE_EQ(targetAfterCheck(b, 1.0), cap.guaranteedFraction > 1 ? 1 : cap.guaranteedFraction);
    }
    {
        // Uncapped, at its share while the other LPAR (share 0.75, busy fraction 1 at full
        // capacity, so 1 - u = 0.75 counted) used all of its own: q = 1, target = guaranteed.
        Bench b = cappedBench("N", 75, 400);
        const CappingState& cap = b.engine->capping[0];
        EXPECT_NEAR(cap.modelLparShare, 0.25, 1e-9);
        EXPECT_NEAR(targetAfterCheck(b, 0.25), cap.guaranteedFraction, 1e-9);
        // Below its share the target rises, above it falls.
        EXPECT_GT(targetAfterCheck(b, 0.2), cap.guaranteedFraction);
        EXPECT_LT(targetAfterCheck(b, 0.3), cap.guaranteedFraction);
    }
}

// The lengths of the runs of equal capped states that window decisions began and ended. A cycle
// start forces the capped state without restarting the window, so runs it cuts are left out.
std::vector<int> stateRuns(Bench& b, int type, int steps) {
    CappingState& cap = b.engine->capping[type];
    std::vector<int> runs;
    int length = 0;
    int last = -1;
    bool byWindow = false;
    for (int i = 0; i < steps; ++i) {
        cap.checkCounter = -1000000; // keep the target as set
        b.engine->RunCappingCycle(type);
        const bool cycleStart = cap.cycleStep == 1;
        if (!cycleStart && cap.cappedNow == last) {
            ++length;
            continue;
        }
        if (byWindow && !cycleStart)
            runs.push_back(length); // begun and ended by windows
        byWindow = !cycleStart && last != -1;
        last = cap.cappedNow;
        length = 1;
    }
    return runs;
}

TEST(CappingCycle, RunsTheTargetFractionOfACycleInWholeWindows) {
    Bench b = cappedBench("N", 75, 400);
    CappingState& cap = b.engine->capping[0];
    cap.targetFraction = 0.3;
    int uncapped = 0;
    for (int i = 0; i < 1000; ++i) {
        cap.checkCounter = -1000000;
        b.engine->RunCappingCycle(0);
        if (cap.cycleStep == 1 && i > 0) {
            EXPECT_EQ(cap.cappedNow, 1) << "every cycle after the first starts capped";
            EXPECT_EQ(cap.uncappedSteps, 1.0);
        }
        if (i >= 100 && cap.cappedNow == 0)
            ++uncapped;
    }
    EXPECT_NEAR(uncapped / 900.0, 0.3, 0.02);
}

TEST(CappingCycle, GeneralWindowsAreRoundedAndSpecialtyWindowsAreNot) {
    Model m = makeModel(4, 100, 0.0035);
    addLpar(m, 0, 2, 25, 0);
    addLpar(m, 0, 4, 75, 400);
    m.xeta.available = 1;
    m.xeta.cpuCount = 4;
    addLpar(m, 1, 2, 25, 0);
    addLpar(m, 1, 4, 75, 4000);
    Bench b(std::move(m));
    ASSERT_TRUE(b.startPass());
    for (int type : {0, 1}) {
        b.engine->capping[type].targetFraction = 0.5;
        const std::vector<int> runs = stateRuns(b, type, 3000);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), type == 0 ? 3 : 2) << "type " << type;
    }
}

TEST(CappingCycle, FewerThanTwoLparsNeverCap) {
    Model m = makeModel(2, 100, 0.01, 5);
    addLpar(m, 0, 1, 10, 0);
    const int w = addWorkload(m, {.type = "M", .pathLength = 5, .arrivalRate = 80, .users = 400});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_EQ(b.engine->capping[0].cycleStep, 0) << "the cycle never ran";
    EXPECT_NEAR(b.cpuPercent(w), 100, 2) << "one logical CP kept busy";
}

} // namespace
} // namespace quellsim::test
