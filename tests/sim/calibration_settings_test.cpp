/*
 * Checks the calibration-settings helpers against a small three-workload model. It covers the
 * tolerance tiers of buildMaxDifference, the targets set by prepareMenuCalibrationTargets and
 * prepareBuildCalibrationTargets, and the clearing of targetMet. It also covers the problems
 * checkCalibrationTargets reports. Every table is indexed by processor type and then by workload,
 * and workloads count from 1 up to the model's workload count.
 */
#include "sim/calibration_settings.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

// Three workloads: 1 runs general work only, 2 has a XETA part, 3 a YOTA part.
Model threeWorkloads(bool xeta, bool yota) {
    // Workload 3 has no general path length, so it has general work only while YOTA is absent and
    // its YOTA part runs on general CPs. The two general CPs set the 200 % ceiling that the check
    // enforces.
    Model m;
    m.configuration.workloadCount = 3;
    m.configuration.cpuCount = 2;
    m.xeta.available = xeta;
    m.xeta.cpuCount = 1;
    m.yota.available = yota;
    m.yota.cpuCount = 1;
    m.workloads[1].name = "GEN";
    m.workloads[1].pathLength = 1.0;
    m.workloads[2].name = "XW";
    m.workloads[2].pathLength = 0.5;
    m.workloads[2].xetaPathLength = 0.7;
    m.workloads[3].name = "YW";
    m.workloads[3].yotaPathLength = 0.9;
    return m;
}

// Tolerance tiers: below 5 gives 1, 5 to 100 gives 2, above 100 up to 200 gives 5, and above 200
// gives 10. Each bound belongs to the lower tier, so 100 gives 2 and 100.01 gives 5.
TEST(BuildMaxDifference, TiersAtTheirBounds) {
    const struct {
        double target, expected;
    } cases[] = {{0, 1}, {4.99, 1}, {5, 2}, {100, 2}, {100.01, 5}, {200, 5}, {200.01, 10}, {1e6, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(buildMaxDifference(c.target), c.expected) << c.target;
}

TEST(MenuTargets, AvailableTypesGetTwentyWhereTheWorkloadHasWork) {
    Model m = threeWorkloads(true, false);
    CalibrationSettings cal;
    cal.target[kYotaType][3] = 7; // an absent type keeps what it had
    cal.targetMet[kGeneralType][1] = 1;
    cal.targetMet[kXetaType][2] = 1;
    cal.target[kGeneralType][4] = 99; // beyond the workload count: untouched
    // Every available type gets a target of 20 where the workload has work and 0 where it has
    // none. Each tolerance becomes buildMaxDifference(20) = 2, and targetMet is reset for
    // workloads 1 to 3.
    prepareMenuCalibrationTargets(cal, m);

    EXPECT_EQ(cal.target[kGeneralType][1], 20.0);
    EXPECT_EQ(cal.target[kGeneralType][2], 20.0);
    // Workload 3's YOTA part runs on general CPs while YOTA is absent, so it has general work.
    EXPECT_EQ(cal.target[kGeneralType][3], 20.0);
    EXPECT_EQ(cal.target[kXetaType][1], 0.0);
    EXPECT_EQ(cal.target[kXetaType][2], 20.0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(cal.maxDifference[kGeneralType][i], 2.0);
        EXPECT_EQ(cal.maxDifference[kXetaType][i], 2.0);
    }
    EXPECT_EQ(cal.target[kYotaType][3], 7.0);
    EXPECT_EQ(cal.target[kGeneralType][4], 99.0);
    EXPECT_EQ(cal.targetMet[kGeneralType][1], 0);
    EXPECT_EQ(cal.targetMet[kXetaType][2], 0);
    // The lambda changes the interval on a copy, so cal itself is untouched. Targets from the menu
    // preparation pass the check once the seconds per pass are above 0.
    EXPECT_FALSE(checkCalibrationTargets(
        [&] {
            auto c = cal;
            c.checkIntervalSeconds = 100;
            return c;
        }(),
        m));
}

// The measured busy becomes the target for each type, even with XETA and YOTA absent. Each
// tolerance comes from its tier: 4 gives 1, 150 gives 5 and 250 gives 10.
TEST(BuildTargets, EveryTypeTakesTheMeasuredBusy) {
    Model m = threeWorkloads(false, false);
    CalibrationSettings cal;
    cal.measuredBusy[kGeneralType][1] = 4.0;
    cal.measuredBusy[kXetaType][2] = 150.0;
    cal.measuredBusy[kYotaType][3] = 250.0;
    prepareBuildCalibrationTargets(cal, m);
    EXPECT_EQ(cal.target[kGeneralType][1], 4.0);
    EXPECT_EQ(cal.maxDifference[kGeneralType][1], 1.0);
    EXPECT_EQ(cal.target[kXetaType][2], 150.0);
    EXPECT_EQ(cal.maxDifference[kXetaType][2], 5.0);
    EXPECT_EQ(cal.target[kYotaType][3], 250.0);
    EXPECT_EQ(cal.maxDifference[kYotaType][3], 10.0);
}

// The flags are set to 1 up front, so index 4, beyond the three workloads, shows which entries the
// clearing leaves alone.
TEST(ClearTargetMet, AllTypesUpToTheWorkloadCount) {
    Model m = threeWorkloads(true, true);
    CalibrationSettings cal;
    for (auto& f : cal.targetMet)
        f.fill(1);
    clearTargetMet(cal, m);
    for (int t = 0; t < kProcessorTypes; ++t) {
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(cal.targetMet[t][i], 0);
        EXPECT_EQ(cal.targetMet[t][4], 1);
    }
}

TEST(CheckTargets, RefusesTargetsNoPassCanMeet) {
    struct Case {
        const char* what;
        int type, workload;
        double target, tolerance;
        int interval;
        bool refused;
        const char* fragment;
    };
    // Against the 200 % of two CPs, the target minus its tolerance is what counts: 202 − 2 = 200
    // passes, while 203 − 2 = 201 is refused. A target within its tolerance of 0, such as 2 ± 2,
    // passes on a type where the workload has no work.
    const Case cases[] = {
        {"meetable", kGeneralType, 1, 30, 2, 100, false, ""},
        {"no seconds per pass", kGeneralType, 1, 20, 2, 0, true, "must be above 0"},
        {"negative seconds per pass", kGeneralType, 1, 20, 2, -5, true, "must be above 0"},
        {"negative target", kGeneralType, 1, -3, 2, 100, true, "must not be negative"},
        {"negative tolerance", kGeneralType, 1, 20, -1, 100, true, "must not be negative"},
        {"zero target wipes a path length", kXetaType, 2, 0, 2, 100, true, "set its path length to 0"},
        {"target on a type without work", kXetaType, 1, 20, 2, 100, true, "can never be met"},
        {"target within tolerance of 0 without work", kXetaType, 1, 2, 2, 100, false, ""},
        {"more than two CPs can give", kGeneralType, 1, 203, 2, 100, true, "more than 2"},
        {"just within two CPs", kGeneralType, 1, 202, 2, 100, false, ""},
        {"YOTA target left at 0 while YOTA has work", kYotaType, 3, 0, 0, 100, true, "path length to 0"},
    };
    for (const auto& c : cases) {
        Model m = threeWorkloads(true, true);
        CalibrationSettings cal;
        // The test starts from the menu targets, so only the one edited cell can cause a refusal.
        prepareMenuCalibrationTargets(cal, m);
        cal.checkIntervalSeconds = c.interval;
        cal.target[c.type][c.workload] = c.target;
        cal.maxDifference[c.type][c.workload] = c.tolerance;
        auto problem = checkCalibrationTargets(cal, m);
        EXPECT_EQ(problem.has_value(), c.refused) << c.what;
        if (problem && c.refused) {
            EXPECT_NE(problem->text.find(c.fragment), std::string::npos) << c.what << ": " << problem->text;
            EXPECT_NE(problem->text.find("..Press OK to Continue"), std::string::npos);
            // For an interval refusal, the test does not compare the reported type and workload.
            if (c.interval > 0) {
                EXPECT_EQ(problem->type, c.type) << c.what;
                EXPECT_EQ(problem->workload, c.workload) << c.what;
            }
        }
    }
}

TEST(CheckTargets, IgnoresTypesThatAreNotAvailable) {
    Model m = threeWorkloads(false, false);
    CalibrationSettings cal;
    prepareMenuCalibrationTargets(cal, m);
    cal.checkIntervalSeconds = 100;
    // XETA is absent, so even 500, beyond the 200 % of two CPs, goes unreported.
    cal.target[kXetaType][1] = 500; // XETA absent: the engine never checks it
    EXPECT_FALSE(checkCalibrationTargets(cal, m));
}

} // namespace
} // namespace quellsim
