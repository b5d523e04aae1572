// The engine against what queueing theory and the share rules say, on runs long enough that the
// sampling error stays well inside the stated tolerances.

#include <gtest/gtest.h>

#include "sim/utilization.h"
#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

// Multitask work spreads over the CPs: utilisation = arrival rate x path length / MIPS, counted
// in CP-steps, up to the number of CPs.
TEST(Theory, MultitaskUtilisationOnSeveralCpsFollowsTheOfferedLoad) {
    struct Case {
        int cpus;
        double offeredCps; // arrival rate x service time
    };
    const Case cases[] = {{4, 1.0}, {4, 3.0}, {8, 6.0}};
    for (const Case& c : cases) {
        Model m = makeModel(c.cpus, 100, 0.001, 100);
        const int w =
            addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = c.offeredCps / 0.01, .users = 400});
        Bench b(std::move(m));
        b.simulate();
        // The multiprocessor factor speeds the CPs up below 90 % busy, so the busy comes out
        // somewhat under the offered load at the configured speed: 5 % allowed.
        EXPECT_NEAR(b.cpuPercent(w) / 100, c.offeredCps, c.offeredCps * 0.05)
            << c.cpus << " " << c.offeredCps;
        const double throughput = b.stats(w).transactionCount / b.seconds();
        EXPECT_NEAR(throughput, c.offeredCps / 0.01, c.offeredCps / 0.01 * 0.02);
    }
}

// A closed batch population without waits keeps min(jobs, CPs) processors busy; with a disk wait
// as long as its mean service each job is busy about half the time.
TEST(Theory, BatchJobsKeepTheirCpsBusy) {
    struct Case {
        int cpus;
        float jobs;
        double disk;
        double expectedCps;
    };
    const Case cases[] = {{4, 2.3f, 0, 2.3}, {2, 5, 0, 2}, {4, 1, 0.01, 0.5}, {8, 3, 0.01, 1.5}};
    for (const Case& c : cases) {
        Model m = makeModel(c.cpus, 100, 0.001, 100);
        const int w =
            addWorkload(m, {.type = "B", .pathLength = 1, .users = c.jobs, .diskResponseTime = c.disk});
        Bench b(std::move(m));
        b.simulate();
        // S / (S + D) holds for the means; the speed-up of lightly loaded CPs shortens S a little,
        // so 5 % is allowed.
        EXPECT_NEAR(b.cpuPercent(w) / 100, c.expectedCps, c.expectedCps * 0.05) << c.cpus << " " << c.jobs;
    }
}

TEST(Theory, ALowerPriorityStarvesBehindASaturatingHigherOne) {
    Model m = makeModel(1, 100, 0.001, 50);
    const int high =
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 120, .users = 400, .priority = 0});
    const int low =
        addWorkload(m, {.type = "S", .pathLength = 0.1, .arrivalRate = 10, .users = 400, .priority = 5});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_GT(b.cpuPercent(high), 99);
    EXPECT_LT(b.cpuPercent(low), 0.5);
    EXPECT_LT(b.stats(low).transactionCount, 0.01 * 10 * 50);
}

// Two LPARs on 4 CPs, both with more work than the complex can do: the model LPAR is held near
// its share of the physical CPs. The capping cycle decides in 10-ms windows over 0.1-s cycles and
// retargets every 50 steps, so the share is held within 3 points.
TEST(Theory, ASaturatedLparIsHeldToItsWeightShareAndACappedOneToItsCap) {
    struct Case {
        const char* capped;
        float modelWeight, otherWeight;
        double modelShare;
    };
    const Case cases[] = {{"N", 40, 60, 0.40}, {"N", 70, 30, 0.70}, {"Y", 25, 75, 0.25}};
    for (const Case& c : cases) {
        Model m = makeModel(4, 100, 0.001, 60);
        addLpar(m, 0, 4, c.modelWeight, 0, c.capped);
        addLpar(m, 0, 4, c.otherWeight, 400);
        addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 1000, .users = 400});
        Bench b(std::move(m));
        b.simulate();
        SummarizeUtilization(b.model, b.run);
        const auto& u = b.run.statistics.utilization.generalReport;
        EXPECT_NEAR(u.modelPcpuBusyPercent, c.modelShare * 100, 3) << c.capped << " " << c.modelWeight;
    }
}

// A capped model LPAR that is not busy above its weight share is not held.
TEST(Theory, AnLparBelowItsShareRunsFreely) {
    Model m = makeModel(4, 100, 0.001, 30);
    addLpar(m, 0, 4, 50, 0, "Y");
    addLpar(m, 0, 4, 50, 400);
    const int w = addWorkload(m, {.type = "M", .pathLength = 1, .arrivalRate = 100, .users = 400});
    Bench b(std::move(m));
    b.simulate();
    EXPECT_NEAR(b.cpuPercent(w), 100, 5) << "one CP's worth, below the half of 4 CPs it is entitled to";
}

TEST(Stream, TheFirstRunAfterAStartRepeatsAndLaterRunsContinueTheStream) {
    auto model = [] {
        Model m = makeModel(2, 100, 0.01, 20);
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 30, .users = 400, .priority = 100});
        addWorkload(m, {.type = "M", .pathLength = 2, .arrivalRate = 20, .users = 400, .priority = 100});
        addWorkload(m, {.type = "B", .pathLength = 5, .users = 1.5f, .diskResponseTime = 0.02});
        return m;
    };
    auto figures = [](const Bench& b) {
        std::vector<double> f;
        for (int w = 1; w <= 3; ++w) {
            f.push_back(b.stats(w).busySteps);
            f.push_back(b.stats(w).transactionCount);
            f.push_back(b.stats(w).responseTimeSum);
        }
        return f;
    };
    Bench first(model()), again(model());
    first.simulate();
    again.simulate();
    EXPECT_EQ(figures(first), figures(again)) << "two fresh engines give the same run";
    first.model = model();
    first.simulate();
    EXPECT_NE(figures(first), figures(again)) << "a second run continues the stream";
}

// A single-task workload left in a page-fault wait by one run must be served in the next run of
// a model without page faults (whose waits never run).
TEST(Stream, NoTaskStateCarriesOverFromAnEarlierRun) {
    Model faulting = makeModel(1, 100, 0.01, 10);
    faulting.configuration.pagePackResponseTime = 1;
    addWorkload(faulting,
                {.type = "S", .pathLength = 1, .arrivalRate = 20, .users = 400, .pageFaultRate = 50});
    Bench b(std::move(faulting));
    b.simulate();
    ASSERT_EQ(b.engine->workloads[1].singleTaskState, 2) << "the first run ends inside a page wait";
    Model plain = makeModel(1, 100, 0.01, 10);
    addWorkload(plain, {.type = "S", .pathLength = 1, .arrivalRate = 20, .users = 400});
    b.model = plain;
    b.simulate();
    EXPECT_NEAR(b.cpuPercent(1), 20, 3);
    EXPECT_EQ(b.stats(1).pageFaultCount, 0);
}

} // namespace
} // namespace quellsim::test
