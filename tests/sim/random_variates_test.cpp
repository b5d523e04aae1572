/*
 * Pins the engine's random building blocks: the exponential variate table (entry 0 is zero,
 * entries 1 to 100 rise and match fixed values and a fixed mean), the exponential CDF with its
 * literal base, and the uniform generator's range, repeatability, restart and even spread over the
 * table entries a sampler picks.
 */
#include <gtest/gtest.h>

#include <set>

#include "sim/engine.h"
#include "sim_fixtures.h"

namespace quellsim::test {
namespace {

TEST(ExponentialTable, HoldsTheRoundedPercentilesOfTheUnitExponential) {
    const ExponentialTable t = BuildExponentialTable();
    struct Case {
        int entry;
        double value;
    };
    const Case cases[] = {{1, 0.02},  {2, 0.02},  {3, 0.04},  {4, 0.04},  {10, 0.10}, {11, 0.12}, {50, 0.70},
                          {63, 1.00}, {80, 1.60}, {90, 2.26}, {95, 2.92}, {99, 4.20}, {100, 5.30}};
    for (const Case& c : cases)
        EXPECT_NEAR(t.variate[c.entry], c.value, 1e-9) << "entry " << c.entry;
    EXPECT_EQ(t.variate[0], 0);
    // The mean over entries 1 to 100 is checked as well, so a change to an entry that no
    // spot-check covers still shows up.
    double sum = 0;
    for (int k = 1; k <= 100; ++k) {
        sum += t.variate[k];
        if (k > 1) {
            EXPECT_GE(t.variate[k], t.variate[k - 1]);
        }
    }
    EXPECT_NEAR(sum / 100, 1.0072, 1e-9);
}

TEST(ExponentialTable, CdfUsesTheWrittenBase) {
    // Exact equality holds only for the literal 2.718282; the library's exp() gives a value that
    // differs by far more than the four ULPs EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(ComputeExponentialCdf(1, 1), 1 - 1 / 2.718282);
    EXPECT_DOUBLE_EQ(ComputeExponentialCdf(2, 2), 1 - 1 / 2.718282);
    EXPECT_EQ(ComputeExponentialCdf(0, 1), 0);
}

TEST(UniformGenerator, GivesSingleValuesInTheHalfOpenUnitIntervalFromAFixedStart) {
    UniformGenerator a, b;
    std::set<float> seen;
    double sum = 0;
    const int n = 1'000'000;
    for (int i = 0; i < n; ++i) {
        const float u = a.next();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        ASSERT_EQ(u, b.next()) << "two fresh generators must draw the same stream";
        sum += u;
        if (i < 1000)
            seen.insert(u);
    }
    EXPECT_NEAR(sum / n, 0.5, 0.001);
    EXPECT_GT(seen.size(), 990u);
    a.restart();
    UniformGenerator c;
    EXPECT_EQ(a.next(), c.next());
}

// The generator's values spread evenly over the 100 table entries a sampler picks.
TEST(UniformGenerator, PicksEveryTableEntryEvenly) {
    UniformGenerator g;
    int counts[101] = {};
    const int n = 1'000'000;
    for (int i = 0; i < n; ++i)
        ++counts[static_cast<int>(100.0 * g.next()) + 1];
    for (int k = 1; k <= 100; ++k)
        EXPECT_NEAR(counts[k], n / 100, 400) << "entry " << k;
}

} // namespace
} // namespace quellsim::test
