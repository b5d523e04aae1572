// File names, scenario growth and the baseline-processor test of the multi-image run wizard.

#include "miwizard/mi_wizard_steps.h"

#include <cmath>

#include <gtest/gtest.h>

#include "miwizard/mi_wizard_run.h"
#include "multiimage/multi_image_steps.h"
#include "sim/sim_fixtures.h"

namespace quellsim {
namespace {

// Checks the multi-image wizard's non-screen steps against fixed inputs. It covers how an image
// path becomes a stem, and how the stem becomes base, baseline-run and scenario model names and
// titles. It also covers how processor descriptions become distinct texts that are safe in a file
// name, and how one scenario's growth reaches a model's workloads and LPAR rows. The remaining
// tests check which changes make a model count as another processor than the baseline, and how the
// combined LPAR tables take their Other row. Each test builds its own models from the sim
// fixtures, so no test depends on another.
TEST(MiWizardNames, StemsKeepTheFolderAndNeverLoseItToAShortName) {
    // The cases show the rule: the last four characters go only when the name after the last
    // folder separator is longer than four, and a dot inside a folder name, as in "/a.b/ab", is
    // never touched.
    const struct {
        const char* input;
        const char* stem;
    } cases[] = {
        {"/m/PROD.SIM", "/m/PROD"}, {"/a/IMG.sim", "/a/IMG"},
        {"/a/img.sim4", "/a/img."}, // a longer extension loses only its last four characters
        {"/a/x.s", "/a/x-s"},       // too short to lose four: the whole name, "." made "-"
        {"/a/y.s", "/a/y-s"},       {"/a.b/ab", "/a.b/ab"},
        {"rel.SIM", "rel"},
    };
    // Streaming the input makes a failing case name itself while the other cases still run.
    for (const auto& c : cases)
        EXPECT_EQ(imageStem(c.input), c.stem) << c.input;
}

TEST(MiWizardNames, GeneratedNamesAndTitles) {
    // The second argument becomes the number after ".BASE", and the processor text is placed
    // unchanged between the stem and ".SIM".
    EXPECT_EQ(baseModelName("/m/PROD", 2, "Q118-K40"), "/m/PROD.BASE2.Q118-K40.SIM");
    EXPECT_EQ(baselineRunName("/m/PROD"), "/m/PROD.BaseRun.SIM");
    // An interval count of 0 gives "Base" whatever the interval type, growth or rate number.
    EXPECT_EQ(scenarioTag("Yearly", 0, 10.0f, 1), "Base");
    // The tag is interval type, interval count, "@", the percent written without a leading zero
    // (0.5 gives ".5"), "%-Growth #" and the rate number.
    EXPECT_EQ(scenarioTag("3 Mons", 2, 0.5f, 1), "3 Mons2@.5%-Growth #1");
    EXPECT_EQ(scenarioTag("Yearly", 1, -5.0f, 3), "Yearly1@-5%-Growth #3");
    EXPECT_EQ(scenarioModelName("/m/PROD", 2, "AB-12", "Yearly1@10%-Growth #1"),
              "/m/PROD.Image #2.AB-12.Yearly1@10%-Growth #1.SIM");
    // An interval type typed with a separator never names another folder.
    EXPECT_EQ(scenarioModelName("/m/PROD", 1, "P", "a/b1@10%-Growth #1"),
              "/m/PROD.Image #1.P.a-b1@10%-Growth #1.SIM");
    // The processor text is trimmed, and both slashes and backslashes become "-", so " AB/CD\E "
    // gives "AB-CD-E".
    EXPECT_EQ(scenarioTitle(2, " AB/CD\\E ", "Base"), "Wiz Created for Image #2 on AB-CD-E-Base");
    Model m;
    // The full title runs past 60 characters, and the model's title keeps only the first 60: 28
    // for "Wiz Created for Image #1 on ", 26 for the processor name, and 6 for "-6 Mon".
    m.configuration.title = scenarioTitle(1, "A VERY LONG PROCESSOR NAME", "6 Mons4@12.5%-Growth #5");
    EXPECT_EQ(m.configuration.title.str(), "Wiz Created for Image #1 on A VERY LONG PROCESSOR NAME-6 Mon");
}

TEST(MiWizardNames, ProcessorTextsAreSafeAndNeverShared) {
    MiWizardInputs in;
    in.processors[0].description = " AB/12 ";
    in.processors[1].description = "Q118";
    in.processors[2].description = "AB\\12";
    in.processors[3].description = "Q118";
    // The result is indexed from 1 to the processor count, so its size is count + 1 and entry 0 is
    // unused.
    const auto texts = processorNameTexts(in, 4);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1], "AB-12");
    EXPECT_EQ(texts[2], "Q118");
    // "AB\12" cleans to "AB-12", which is already taken by processor 1, so it gets "#" and its own
    // processor number; the exact repeat "Q118" on 4 does the same.
    EXPECT_EQ(texts[3], "AB-12#3");
    EXPECT_EQ(texts[4], "Q118#4");
}

// Two images; image 1's base model: general rows SYS1, SYS2, PICKED, Other; XETA rows 1..2.
Model baseModel() {
    // Four general rows, each given 10 × row MIPS (10, 20, 30, 40), so the tests below can tell
    // grown rows from untouched ones by their value.
    Model m = test::makeModel(4, 100);
    for (int r = 1; r <= 4; ++r)
        test::addLpar(m, kGeneralType, 1, 25, 10.0 * r);
    m.xeta.available = 1;
    m.xeta.lparRows = 2;
    test::addLpar(m, kXetaType, 1, 50, 8);
    test::addLpar(m, kXetaType, 1, 50, 4);
    m.xeta.lparRows = 2;
    // Two workloads carry an arrival rate and one a user count, so growth is checked on both kinds
    // of load.
    test::addWorkload(m, {.type = "S", .arrivalRate = 10});
    test::addWorkload(m, {.type = "b", .users = 4});
    test::addWorkload(m, {.type = "3", .arrivalRate = 2});
    return m;
}

// The plan's tables are indexed [row][rate]; the last two arguments of applyScenarioGrowth pick
// the rate column and the number of intervals, as the three calls below show.
TEST(MiWizardGrowth, ImageRowGrowsWorkloadsOtherRowsGrowTheirMips) {
    GrowthPlan plan;
    plan.table(kGeneralType)[1][1] = 10; // image 1's own row
    plan.table(kGeneralType)[2][1] = 50; // image 2's row: its MIPS are measured, never grown
    plan.table(kGeneralType)[3][1] = 20; // a picked LPAR
    plan.table(kXetaType)[1][1] = -100;  // XETA row 1 is grown like any other
    plan.table(kGeneralType)[1][2] = -100;

    Model m = baseModel();
    applyScenarioGrowth(m, plan, 1, 2, 1, 2);
    // Growth compounds once per interval from the float percent: 10% over two intervals gives
    // 1.1f², about 1.21, so the arrival rate of 10 becomes about 12.1.
    const double f = std::pow(static_cast<double>(1.1f), 2);
    EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 10 * f);
    EXPECT_FLOAT_EQ(m.workloads[2].userCount, static_cast<float>(4 * f));
    // The simulated user count follows the grown user count exactly.
    EXPECT_EQ(m.workloads[2].userCount, m.workloads[2].simulatedUserCount);
    EXPECT_DOUBLE_EQ(m.workloads[3].arrivalRate, 2 * f);
    // Row 1 is the image's own row: its 10% reaches the workloads, and its MIPS stay at 10.
    EXPECT_EQ(m.lpars[1].mips, 10);
    EXPECT_EQ(m.lpars[2].mips, 20);
    // Row 3 grows 20% twice: 30 × 1.44 = 43.2.
    EXPECT_DOUBLE_EQ(m.lpars[3].mips, 30 * std::pow(static_cast<double>(1.2f), 2));
    EXPECT_EQ(m.lpars[4].mips, 40); // no growth entered for "Other"
    // -100% growth brings a row to 0 MIPS, and it does not go negative.
    EXPECT_EQ(m.xetaLpars[1].mips, 0);
    EXPECT_EQ(m.xetaLpars[2].mips, 4);

    Model gone = baseModel();
    // Rate 2 holds -100% for image 1, so one interval is enough to take every workload to 0.
    applyScenarioGrowth(gone, plan, 1, 2, 2, 1);
    EXPECT_EQ(gone.workloads[1].arrivalRate, 0);
    EXPECT_EQ(gone.workloads[2].userCount, 0);

    // The "Base" scenario (no interval) is the base model unchanged, whatever the growth.
    Model base = baseModel();
    // An interval count of 0 is the "Base" scenario, which leaves even a -100% row unchanged.
    applyScenarioGrowth(base, plan, 1, 2, 2, 0);
    EXPECT_EQ(base.workloads[1].arrivalRate, 10);
    EXPECT_EQ(base.xetaLpars[1].mips, 8);
}

// Each case copies the reference, changes one thing, and expects the stated answer from
// differsFromBaselineProcessor.
TEST(MiWizardBaselineSkip, WhatCountsAsAnotherProcessor) {
    Model reference = test::makeModel(4, 100);
    reference.configuration.cpuDescription = "Q118";
    test::addLpar(reference, kGeneralType, 2, 50, 0);
    test::addLpar(reference, kGeneralType, 2, 50, 30);
    reference.xeta.cpuDescription = "XA";

    const struct {
        const char* what;
        void (*change)(Model&);
        bool differs;
    } cases[] = {
        {"the same model", [](Model&) {}, false},
        {"another description", [](Model& m) { m.configuration.cpuDescription = "q118"; }, true},
        {"another speed", [](Model& m) { m.configuration.cpuSpeed = 100.5; }, true},
        {"one CP more", [](Model& m) { ++m.configuration.cpuCount; }, true},
        {"an Other row of 0 MIPS", [](Model& m) { test::addLpar(m, kGeneralType, 1, 0, 0); }, false},
        {"a last row with MIPS", [](Model& m) { test::addLpar(m, kGeneralType, 1, 0, 5); }, true},
        {"two more rows",
         [](Model& m) {
             test::addLpar(m, kGeneralType, 1, 0, 0);
             test::addLpar(m, kGeneralType, 1, 0, 0);
         },
         true},
        {"XETA switched on", [](Model& m) { m.xeta.available = 1; }, true},
        {"another XETA description while the reference has none",
         [](Model& m) { m.xeta.cpuDescription = "XB"; }, false},
        {"YOTA switched on", [](Model& m) { m.yota.available = 1; }, true},
    };
    for (const auto& c : cases) {
        Model m = reference;
        c.change(m);
        // The descriptions compare case-sensitively ("q118" differs). A single extra general row
        // with 0 MIPS is ignored, but one with MIPS, or two extra rows, count. The XETA
        // description counts only when the reference has XETA.
        EXPECT_EQ(differsFromBaselineProcessor(reference, m), c.differs) << c.what;
    }

    Model withXeta = reference;
    withXeta.xeta.available = 1;
    Model moreXeta = withXeta;
    ++moreXeta.xeta.cpuCount;
    // Once both models have XETA, the XETA CPU count is compared too.
    EXPECT_TRUE(differsFromBaselineProcessor(withXeta, moreXeta));
}

TEST(MiWizardCombinedTables, TheOtherRowNeverGoesPastSixtyRows) {
    MultiImageModel mi;
    mi.imageCount = 2;
    // For counts 57, 59 and 60, the row count grows by one and stops at kMaxLpars, so 60 stays 60.
    for (int count : {57, 59, 60}) {
        mi.combinedLparCount[kXetaType] = count;
        addOtherRow(mi, kXetaType);
        EXPECT_EQ(mi.combinedLparCount[kXetaType], std::min(count + 1, kMaxLpars)) << count;
        if (count < kMaxLpars) {
            // The new Other row takes the slot just past the old count, and only when there was
            // room.
            EXPECT_EQ(mi.included[kXetaType].name[count + 1], "Other");
        }
    }
    // No MIPS at all: every XETA weight is 0, never a division by zero.
    mi.combinedLparCount[kXetaType] = 3;
    // With no MIPS in any row, the weights come out 0 instead of dividing by a zero total.
    fillCombinedRows(mi, kXetaType);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(mi.combined[kXetaType].weight[r], 0) << r;
}

} // namespace
} // namespace quellsim
