/*
 * Checks the rate guard and the multipliers of the model. exceedsRecommendedRate and
 * intervalForRate decide whether a workload's arrivals fit one time interval and how far to halve
 * it. multiplyWorkload scales one workload by its transaction type, and multiplyLparMips scales
 * one LPAR row of one table. multiplyAllWorkloads combines these, asking a callback about each
 * online workload whose rate is too high, and every case starts from the same threeWorkloads
 * model.
 */
#include "model/multiplier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quellsim {
namespace {

TEST(ArrivalRateGuard, RecommendedRateForAnInterval) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double rate, interval;
        bool exceeds;
        double adjusted;
    } cases[] = {
        {200, 0.01, true, 0.0025}, // 200 > 85: halved twice
        {170, 0.01, true, 0.005},
        {85, 0.01, false, 0.01},        // exactly the recommended rate fits
        {1e6, 0.01, true, 0.000078125}, // never below what four decimals show
        {std::numeric_limits<double>::max(), 0.01, true, 0.000078125},
        {200, 0, false, 0},         // no interval to measure against: no division by 0
        {200, -0.01, false, -0.01}, // a negative interval is not halved for ever
        {200, nan, false, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " at " << c.interval);
        EXPECT_EQ(exceedsRecommendedRate(c.rate, c.interval), c.exceeds);
        const double adjusted = intervalForRate(c.rate, c.interval);
        // NaN never equals itself, so that case is checked with isnan instead of EXPECT_DOUBLE_EQ.
        if (std::isnan(c.adjusted))
            EXPECT_TRUE(std::isnan(adjusted));
        else
            EXPECT_DOUBLE_EQ(adjusted, c.adjusted);
    }
}

// Type B in either case scales the user count and leaves the arrival rate, while S, 3 and M scale
// the arrival rate instead. A product beyond the type's range stops at its largest finite value,
// and the I/O rate is never touched.
TEST(Multiply, BatchWorkloadsScaleUsersOthersArrivalRateAndBothSaturate) {
    struct Case {
        const char* type;
        float users;
        double rate, factor;
        float usersAfter;
        double rateAfter;
    } cases[] = {
        {"B", 2.5f, 7, 2, 5.0f, 7},
        {"b", 4, 7, 0.5, 2.0f, 7},
        {"S", 4, 7, 3, 4.0f, 21},
        {"3", 4, 7, 3, 4.0f, 21},
        {"B", 3e38f, 0, 1e6, std::numeric_limits<float>::max(), 0},
        {"M", 0, 1e300, 1e100, 0, std::numeric_limits<double>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " x " << c.factor);
        Workload w;
        w.transactionType = c.type;
        w.userCount = c.users;
        w.arrivalRate = c.rate;
        w.ioRate = 9;
        multiplyWorkload(w, c.factor);
        EXPECT_FLOAT_EQ(w.userCount, c.usersAfter);
        EXPECT_DOUBLE_EQ(w.arrivalRate, c.rateAfter);
        EXPECT_EQ(w.ioRate, 9);
    }
}

// Table 1 is the XETA table, and its two rows in use limit which row numbers are accepted. Row 2
// of it becomes 20 x 1.5 = 30, while the same row of the other tables stays 20.
TEST(Multiply, LparMipsOfTheChosenTypeAndNumberOnly) {
    Model m;
    m.configuration.lparRows = 3;
    m.xeta.lparRows = 2;
    m.yota.lparRows = 1;
    for (int t : {0, 1, 2})
        for (int n = 1; n <= kMaxLpars; ++n)
            lparTable(m, t)[n].mips = 10.0 * n;
    ASSERT_TRUE(multiplyLparMips(m, 1, 2, 1.5));
    EXPECT_EQ(m.xetaLpars[2].mips, 30);
    EXPECT_EQ(m.lpars[2].mips, 20);
    EXPECT_EQ(m.yotaLpars[2].mips, 20);
    EXPECT_FALSE(multiplyLparMips(m, 1, 3, 1.5)); // not a row in use of the XETA table
    EXPECT_FALSE(multiplyLparMips(m, 2, 0, 1.5));
    EXPECT_EQ(m.xetaLpars[3].mips, 30);
    EXPECT_EQ(factorFromText("2.5x"), 2.5);
    EXPECT_EQ(factorFromText("abc"), 0);
}

// Workloads are numbered from 1, so types[0] is unused. Workload 2 is batch, so it scales by users
// and is never asked about its rate.
Model threeWorkloads() {
    Model m;
    m.configuration.workloadCount = 3;
    m.configuration.timeInterval = 0.01;
    const char* types[] = {"", "S", "B", "M"};
    for (int n = 1; n <= 3; ++n) {
        m.workloads[n].transactionType = types[n];
        m.workloads[n].arrivalRate = 100;
        m.workloads[n].userCount = 2;
    }
    return m;
}

TEST(MultiplyAll, AsksPerOnlineWorkloadAgainstTheIntervalEarlierAnswersLeft) {
    struct Case {
        const char* what;
        double factor;
        std::vector<bool> answers;
        std::vector<int> asked;
        double interval;
        bool changed;
    } cases[] = {
        // After Yes for workload 1 the interval 0.0025 holds 200 arrivals: workload 3 is not asked.
        {"yes", 2, {true}, {1}, 0.0025, true},
        // After No every online workload whose rate is too high is asked.
        {"no", 2, {false, false}, {1, 3}, 0.01, false},
        {"fits", 0.5, {}, {}, 0.01, false},
        // 5000 arrivals fit 0.00015625, which the field shows whole: the next workload with
        // 5000 arrivals fits it too and is not asked.
        {"an interval beyond four decimals", 50, {true}, {1}, 0.00015625, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = threeWorkloads();
        std::vector<int> asked;
        std::size_t next = 0;
        // The callback records each workload number it is asked about and hands out the scripted
        // answers in order, answering No once they run out.
        const bool changed = multiplyAllWorkloads(m, c.factor, 0.01, [&](int k) {
            asked.push_back(k);
            return next < c.answers.size() ? bool(c.answers[next++]) : false;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(changed, c.changed);
        EXPECT_DOUBLE_EQ(m.configuration.timeInterval, c.interval);
        EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 100 * c.factor);
        EXPECT_DOUBLE_EQ(m.workloads[2].arrivalRate, 100); // batch: users instead
        EXPECT_FLOAT_EQ(m.workloads[2].userCount, static_cast<float>(2 * c.factor));
        EXPECT_DOUBLE_EQ(m.workloads[3].arrivalRate, 100 * c.factor);
    }
}

// A zero or negative interval gives nothing to compare against, so no workload is asked, yet 100
// arrivals still become 100000.
TEST(MultiplyAll, NoIntervalToMeasureAgainstAsksNothing) {
    for (double interval : {0.0, -0.01}) {
        Model m = threeWorkloads();
        int asked = 0;
        multiplyAllWorkloads(m, 1000, interval, [&](int) {
            ++asked;
            return true;
        });
        EXPECT_EQ(asked, 0);
        EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 100000);
    }
}

} // namespace
} // namespace quellsim
