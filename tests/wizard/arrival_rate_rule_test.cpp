// The arrival-rate rule on small models: time interval 0.01 s (limit 85 per second) unless said.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "wizard/arrival_rate_rule.h"

namespace quellsim {
namespace {

struct Row {
    const char* name;
    const char* type;
    double rate;
};

// Builds a model with one numbered workload per row, counting from 1. Path lengths 1, 2 and 3 make
// each doubling easy to see, and a user count of ten times the row number marks where each row
// ended up.
Model modelOf(std::initializer_list<Row> rows, double interval = 0.01) {
    Model m;
    m.configuration.timeInterval = interval;
    for (const Row& r : rows) {
        const int w = ++m.configuration.workloadCount;
        Workload& wl = m.workloads[w];
        wl.name = r.name;
        wl.transactionType = r.type;
        wl.arrivalRate = r.rate;
        wl.pathLength = 1;
        wl.xetaPathLength = 2;
        wl.yotaPathLength = 3;
        wl.userCount = static_cast<float>(w * 10);
    }
    return m;
}

// A is single-task at 200 per second, over the limit of 85. Halving the interval once gives 170,
// still too low; halving again gives 340, which covers 200. Lowercase "s" is single-task too.
TEST(ArrivalRateRule, SingleTaskWorkloadHalvesTheIntervalForEveryLaterWorkload) {
    Model m = modelOf({{"A", "S", 200}, {"B", "3", 300}, {"C", "s", 20}});
    ApplyArrivalRateRule(m);
    // 200 needs L = 340 (0.0025 s); the digit type's 300 is then within it.
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.0025);
    EXPECT_EQ(m.configuration.workloadCount, 3);
    EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 200);
    EXPECT_DOUBLE_EQ(m.workloads[2].arrivalRate, 300);
}

// Names starting with "fill" in any case count. 200 is halved to 100, still over 85, then to 50.
// Path lengths double at each halving: 1, 2, 3 become 4, 8, 12. The interval stays as it is.
TEST(ArrivalRateRule, FillWorkloadHalvesItsRateAndDoublesItsPathLengths) {
    for (const char* name : {"FILLER", "fill", "FiLl01"}) {
        Model m = modelOf({{name, "M", 200}});
        ApplyArrivalRateRule(m);
        EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 50) << name;
        EXPECT_DOUBLE_EQ(m.workloads[1].pathLength, 4) << name;
        EXPECT_DOUBLE_EQ(m.workloads[1].xetaPathLength, 8) << name;
        EXPECT_DOUBLE_EQ(m.workloads[1].yotaPathLength, 12) << name;
        EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.01) << name;
        EXPECT_EQ(m.configuration.workloadCount, 1) << name;
    }
    // "FIL " is no fill workload: it is split instead.
    Model m = modelOf({{"FIL X", "M", 200}});
    ApplyArrivalRateRule(m);
    // For "FIL X", c = 1 and e = ceil(200 / 85 - 1) = 2, so one row becomes three.
    EXPECT_EQ(m.configuration.workloadCount, 3);
}

TEST(ArrivalRateRule, MultitaskWorkloadIsSplitIntoEquallyNamedRows) {
    Model m = modelOf({{"A", "S", 1}, {"B", "S", 1}, {"MT", "m", 200}, {"D", "B", 500}, {"E", "S", 2}});
    // A copy is taken before the rule runs, so each split row can be compared with the user count
    // it started with.
    const Workload original = m.workloads[3];
    ApplyArrivalRateRule(m);
    // c = 1, e = ceil(200 / 85 - 1) = 2: three rows at 66.67.
    EXPECT_EQ(m.configuration.workloadCount, 7);
    for (int w = 3; w <= 5; ++w) {
        EXPECT_EQ(m.workloads[w].name.trimmed(), "MT") << w;
        EXPECT_NEAR(m.workloads[w].arrivalRate, 200.0 / 3, 1e-12) << w;
        EXPECT_EQ(m.workloads[w].userCount, original.userCount) << w; // copies are not divided
    }
    // The later rows move down by the two added rows: D from row 4 to row 6, E from row 5 to row
    // 7.
    EXPECT_EQ(m.workloads[6].name.trimmed(), "D");
    EXPECT_DOUBLE_EQ(m.workloads[6].arrivalRate, 500); // batch: never touched
    EXPECT_EQ(m.workloads[7].name.trimmed(), "E");
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.01);
}

TEST(ArrivalRateRule, GroupOfEqualNamesSharesTheSplitRate) {
    Model m = modelOf({{"GRP", "M", 120}, {"GRP", "M", 30}, {"Z", "M", 10}});
    // A user count of 99 marks the old second member, so its new place can be checked.
    m.workloads[2].userCount = 99;
    ApplyArrivalRateRule(m);
    // c = 2, e = ceil((120 / 85 - 1) * 2) = 1: rows w, its copy, then the old second member.
    ASSERT_EQ(m.configuration.workloadCount, 4);
    for (int w = 1; w <= 3; ++w)
        EXPECT_DOUBLE_EQ(m.workloads[w].arrivalRate, 80) << w;
    EXPECT_EQ(m.workloads[2].userCount, m.workloads[1].userCount);
    EXPECT_EQ(m.workloads[3].userCount, 99);
    EXPECT_EQ(m.workloads[4].name.trimmed(), "Z");
}

TEST(ArrivalRateRule, FullOrNearlyFullTableHalvesTheIntervalInstead) {
    struct Case {
        int workloads;
        double rate;
        double interval;
    } cases[] = {
        {40, 200, 0.0025}, // full table
        {38, 300, 0.0025}, // e = 3 would make 41
        {37, 300, 0.01},   // e = 3 fits: split
    };
    for (const Case& c : cases) {
        Model m = modelOf({{"BIG", "M", c.rate}});
        // Rows 2 and up are single-task filler with no rate set, so only BIG can be split. The
        // workload count is set by hand because modelOf counted only BIG.
        for (int w = 2; w <= c.workloads; ++w) {
            m.workloads[w].name = "S" + std::to_string(w);
            m.workloads[w].transactionType = "S";
        }
        m.configuration.workloadCount = static_cast<std::int16_t>(c.workloads);
        ApplyArrivalRateRule(m);
        EXPECT_DOUBLE_EQ(m.configuration.timeInterval, c.interval) << c.workloads;
        EXPECT_LE(m.configuration.workloadCount, 40);
    }
}

TEST(ArrivalRateRule, SmallScreenLimitBoundsTheSplit) {
    Model m = modelOf({{"BIG", "M", 300}});
    // With c = 1 and e = ceil(300 / 85 - 1) = 3, 13 rows would become 16, over the limit of 15.
    // The interval is halved twice instead: 170 is below 300, and 340 is not.
    m.configuration.workloadCount = 13;
    m.workloadLimit = 15;
    ApplyArrivalRateRule(m);
    EXPECT_EQ(m.configuration.workloadCount, 13);
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.0025);
}

TEST(ArrivalRateRule, RatesWithinTheLimitAndOtherTypesStayUntouched) {
    // 85 equals the limit and is not over it. B and b are batch, and X is an unknown type.
    // Negative and zero rates are left as they are.
    Model m = modelOf({{"EQ", "S", 85},
                       {"EQM", "M", 85},
                       {"BAT", "B", 900},
                       {"BAT2", "b", 900},
                       {"ODD", "X", 900},
                       {"NEG", "M", -900},
                       {"ZERO", "S", 0}});
    // The whole model is copied, so every rate can be compared after the rule runs.
    const Model before = m;
    ApplyArrivalRateRule(m);
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.01);
    ASSERT_EQ(m.configuration.workloadCount, before.configuration.workloadCount);
    for (int w = 1; w <= m.configuration.workloadCount; ++w)
        EXPECT_DOUBLE_EQ(m.workloads[w].arrivalRate, before.workloads[w].arrivalRate) << w;
}

TEST(ArrivalRateRule, SingleTaskPassRunsFirstAndCanSpareASplit) {
    Model m = modelOf({{"MT", "M", 150}, {"ST", "S", 160}});
    ApplyArrivalRateRule(m);
    // ST's 160 alone makes the rule halve the interval once. The limit of 170 then covers MT's
    // 150, so MT is not split.
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.005); // L = 170 covers the multitask 150 too
    EXPECT_EQ(m.configuration.workloadCount, 2);
}

TEST(ArrivalRateRule, IntervalWithoutLimitOrInfiniteRatesNeverHang) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With no usable limit, the test only asks that the rule returns and leaves both rows as they
    // were.
    for (double interval : {0.0, -0.01, nan, inf}) {
        Model m = modelOf({{"A", "S", 200}, {"B", "M", 200}}, interval);
        ApplyArrivalRateRule(m);
        EXPECT_EQ(m.configuration.workloadCount, 2) << interval;
        EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 200) << interval;
    }
    Model m = modelOf({{"A", "S", inf}, {"FILL", "M", inf}, {"B", "M", inf}, {"C", "S", 170}});
    ApplyArrivalRateRule(m);
    EXPECT_DOUBLE_EQ(m.configuration.timeInterval, 0.005); // only the finite rate counts
    EXPECT_EQ(m.configuration.workloadCount, 4);
    // The infinite fill rate is left infinite. It is not halved without end.
    EXPECT_TRUE(std::isinf(m.workloads[2].arrivalRate));
    // The largest finite rate still ends with a positive interval.
    Model big = modelOf({{"A", "S", std::numeric_limits<double>::max()}});
    ApplyArrivalRateRule(big);
    EXPECT_GT(big.configuration.timeInterval, 0);
    Model bigFill = modelOf({{"FILLX", "M", std::numeric_limits<double>::max()}});
    ApplyArrivalRateRule(bigFill);
    // Halving from the largest double still reaches 85 or less.
    EXPECT_LE(bigFill.workloads[1].arrivalRate, 85);
}

} // namespace
} // namespace quellsim
