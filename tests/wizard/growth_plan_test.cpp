// The growth plan's page operations and the growth of one interval.

#include <gtest/gtest.h>

#include <limits>

#include "model/pages.h"
#include "wizard/growth_plan.h"
#include "wizard/scenario_generation.h"

namespace quellsim {
namespace {

// Builds a model with `general` rows in use in the general LPAR table and `xeta` in the XETA
// table. It names every slot from 1 to kMaxLpars, rows not in use included, as "G<n>" or "X<n>",
// so a page row's text shows which table and LPAR it came from.
Model withLpars(int general, int xeta) {
    Model m;
    m.configuration.lparRows = static_cast<std::int16_t>(general);
    m.xeta.lparRows = static_cast<std::int16_t>(xeta);
    for (int l = 1; l <= kMaxLpars; ++l) {
        m.lpars[l].name = "G" + std::to_string(l);
        m.xetaLpars[l].name = "X" + std::to_string(l);
    }
    return m;
}

// setScreenType keeps the general, XETA and YOTA tables as 1, 2 and 3 in screenLparKind, and
// screenType maps them back. A fresh plan starts on the general table.
TEST(GrowthPlan, TheGrowthScreenKeepsItsPageAsOneTwoOrThree) {
    const struct {
        ProcessorType type;
        std::int16_t kept;
    } cases[] = {{kGeneralType, 1}, {kXetaType, 2}, {kYotaType, 3}};
    GrowthPlan plan;
    EXPECT_EQ(plan.screenType(), kGeneralType);
    for (const auto& c : cases) {
        plan.setScreenType(c.type);
        EXPECT_EQ(plan.screenLparKind, c.kept) << c.type;
        plan.screenLparKind = c.kept;
        EXPECT_EQ(plan.screenType(), c.type) << c.kept;
    }
    // A value no page sets still names a table that exists.
    plan.screenLparKind = 0;
    EXPECT_EQ(plan.screenType(), kGeneralType);
    // A value above three falls to the last table, just as zero falls to the first, so screenType
    // clamps at both ends.
    plan.screenLparKind = 9;
    EXPECT_EQ(plan.screenType(), kYotaType);
}

// With rateCount 2, only the first two rate columns open. A page starting at LPAR 16 of 20 XETA
// LPARs shows LPARs 16 to 20 in rows 0 to 4, so rows[1] is LPAR 17.
TEST(GrowthPage, FillShowsTheKindsRowsAndOpensOnlyTheRatesInUse) {
    GrowthPlan plan;
    plan.rateCount = 2;
    // Tables are indexed [LPAR][rate], both from 1. Rate 1 of LPAR 17 shows as ".5" in percent[0].
    // Rate 5 still shows its "-7" in percent[4] although that column stays closed, so fill writes
    // every column and only enabling follows rateCount.
    plan.table(kXetaType)[17][1] = 0.5f;
    plan.table(kXetaType)[17][5] = -7;
    const Model m = withLpars(5, 20);
    GrowthPage page;
    FillGrowthPage(page, plan, m, kXetaType, 16);
    EXPECT_TRUE(page.pageButtonsShown);
    // The buttons sit under the last shown row: five rows shown, indexes 0 to 4, gives 4. With 15
    // rows shown the same rule gives 14.
    EXPECT_EQ(page.buttonsUnderRow, 4);
    for (int i = 0; i < GrowthPage::kRows; ++i)
        EXPECT_EQ(page.rows[i].shown, i < 5) << i;
    EXPECT_EQ(page.rows[1].number, "17");
    EXPECT_EQ(page.rows[1].name, "X17");
    EXPECT_EQ(page.rows[1].percent[0], ".5");
    EXPECT_EQ(page.rows[1].percent[4], "-7");
    EXPECT_EQ(page.columnEnabled, (std::array<bool, 5>{true, true, false, false, false}));

    // The same page object is refilled, first with XETA page 1, which writes "X6" into row 5, then
    // with the five general LPARs, which hides row 5 without clearing it.
    FillGrowthPage(page, plan, m, kXetaType, 1);
    FillGrowthPage(page, plan, m, kGeneralType, 1);
    // Five general LPARs fit on one page, so Back and Next go away again.
    EXPECT_FALSE(page.pageButtonsShown);
    EXPECT_EQ(page.rows[4].name, "G5");
    EXPECT_FALSE(page.rows[5].shown);
    EXPECT_EQ(page.rows[5].name, "X6"); // a hidden row keeps its text
    // Back and Next come with the sixteenth LPAR: 15 fit on one page.
    for (const auto& [count, shown] : {std::pair{15, false}, std::pair{16, true}}) {
        FillGrowthPage(page, plan, withLpars(count, 0), kGeneralType, 1);
        EXPECT_EQ(page.pageButtonsShown, shown) << count;
        EXPECT_EQ(page.buttonsUnderRow, 14) << count;
    }
    // 16 LPARs: Next from page 1 reaches 16 alone, Next there beeps.
    EXPECT_EQ(lparPageStep(1, 15, 16), 16);
    EXPECT_EQ(lparPageStep(16, 15, 16), 0);
    EXPECT_EQ(lparPageStep(1, -15, 16), 0);
}

// checkGrowthPage(page, rateCount) checks only the first rateCount columns, but it checks all
// rows, hidden ones too. It returns the first bad field as a 0-based column and row, or a result
// whose ok() is true.
TEST(GrowthPage, CheckCoversTheRatesInUseHiddenRowsIncluded) {
    GrowthPlan plan;
    const Model m = withLpars(3, 0);
    GrowthPage page;
    FillGrowthPage(page, plan, m, kGeneralType, 1);
    // With no rates in use, no column is checked at all.
    EXPECT_TRUE(checkGrowthPage(page, 0).ok());
    page.rows[14].percent[1] = "x"; // a hidden row of column 2
    EXPECT_TRUE(checkGrowthPage(page, 1).ok());
    const GrowthFieldRef bad = checkGrowthPage(page, 2);
    EXPECT_EQ(bad.column, 1);
    EXPECT_EQ(bad.row, 14);
    // Exponent notation with a sign is a valid number, so the next bad field found is the empty
    // one in row 2, a shown row of column 1.
    page.rows[14].percent[1] = "-2.5E1";
    page.rows[2].percent[0] = "";
    EXPECT_EQ(checkGrowthPage(page, 2).row, 2); // an empty field is no number
}

// A typed growth is never taken as another number that could pass the wizards' range check.
TEST(GrowthPage, StoreKeepsTheSizeAndSignOfNumbersBeyondSinglePrecision) {
    // Each typed text is stored into rate 1 of general LPAR 1 and read back. Magnitudes above the
    // largest single are clamped to it with their sign, and magnitudes too small for a single
    // become 0.
    constexpr float kMax = std::numeric_limits<float>::max();
    const struct {
        const char* typed;
        float stored;
    } cases[] = {
        {"3.4028234E38", kMax}, // the largest single
        {"3.4028236E38", kMax}, // rounds to the largest single
        {"3.5E38", kMax},       // the first that does not fit
        {"1E39", kMax},         {"-3.5E38", -kMax}, {"-1E39", -kMax},
        {"1D300", kMax},        {"1E-50", 0}, // below the smallest single: no growth, which the range allows
        {"-1E-50", 0},
    };
    // One general LPAR, so page row 0 is LPAR 1 and is shown.
    const Model m = withLpars(1, 0);
    for (const auto& c : cases) {
        // A fresh plan and page for each case, so no earlier stored value can mask a failed store.
        GrowthPlan plan;
        GrowthPage page;
        FillGrowthPage(page, plan, m, kGeneralType, 1);
        page.rows[0].percent[0] = c.typed;
        StoreGrowthPage(page, plan, kGeneralType);
        EXPECT_EQ(plan.percent(kGeneralType, 1, 1), c.stored) << c.typed;
    }
}

// Store writes all five columns of each shown row. Text with spaces around it still reads as a
// number, "1E39" is clamped to the largest single, and text that is no number stores 0.
TEST(GrowthPage, StoreWritesTheShownRowsOfAllFiveColumns) {
    GrowthPlan plan;
    // LPAR 3 lies beyond the two rows in use, so on the page it is hidden row 2, and its 99 must
    // survive the store.
    plan.table(kGeneralType)[3][1] = 99;
    const Model m = withLpars(2, 0);
    GrowthPage page;
    FillGrowthPage(page, plan, m, kGeneralType, 1);
    page.rows[0].percent = {"10", " 2.5 ", "-500", "1E39", "abc"};
    page.rows[2].percent[0] = "77"; // hidden: not stored
    StoreGrowthPage(page, plan, kGeneralType);
    // Table row 1 is LPAR 1, which is page row 0.
    const auto& row = plan.table(kGeneralType)[1];
    EXPECT_FLOAT_EQ(row[1], 10);
    EXPECT_FLOAT_EQ(row[2], 2.5f);
    EXPECT_FLOAT_EQ(row[3], -500);
    EXPECT_EQ(row[4], std::numeric_limits<float>::max()); // beyond single precision: kept huge
    EXPECT_FLOAT_EQ(row[5], 0);
    EXPECT_FLOAT_EQ(plan.table(kGeneralType)[3][1], 99);
    // Storing the general page leaves the XETA table untouched.
    EXPECT_FLOAT_EQ(plan.table(kXetaType)[1][1], 0);
    clearGrowthTables(plan);
    EXPECT_FLOAT_EQ(plan.table(kGeneralType)[3][1], 0);
}

// Each ApplyGrowthInterval call compounds one interval of the given rate. Every workload grows by
// general LPAR 1's rate, here 10%: 10 becomes 10 x 1.1 x 1.1 = 12.1 after two calls. Other general
// LPARs grow their MIPS by their own rate: 50 x 0.8 x 0.8 = 32. On the XETA table, LPAR 2 grows 20
// x 1.5 x 1.5 = 45.
TEST(GrowthInterval, WorkloadsFollowLparOneAndOtherLparsTheirOwnRate) {
    Model m;
    m.configuration.workloadCount = 3;
    m.workloads[1].transactionType = "S";
    m.workloads[1].arrivalRate = 10;
    m.workloads[2].transactionType = "b";
    m.workloads[2].userCount = m.workloads[2].simulatedUserCount = 3;
    m.workloads[3].transactionType = "M";
    m.workloads[3].arrivalRate = 4;
    m.configuration.lparRows = 2;
    m.lpars[1].mips = 100;
    m.lpars[2].mips = 50;
    m.xeta.lparRows = 2;
    m.xetaLpars[2].mips = 20;
    GrowthPlan plan;
    plan.table(kGeneralType)[1][1] = 10;
    plan.table(kGeneralType)[2][1] = -20;
    plan.table(kXetaType)[1][1] = 400; // LPAR 1 of a specialty table is never grown
    plan.table(kXetaType)[2][1] = 50;
    ApplyGrowthInterval(m, plan, 1);
    ApplyGrowthInterval(m, plan, 1);
    // The factor is built from the float 1.1f and widened, so the expected values carry the same
    // single-precision factor the growth applies.
    const double f = 1.1f;
    EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 10 * f * f);
    EXPECT_DOUBLE_EQ(m.workloads[3].arrivalRate, 4 * f * f);
    // The user count is rounded to float after each interval, so the expectation rounds twice the
    // same way.
    const float users = static_cast<float>(static_cast<float>(3 * f) * f);
    EXPECT_FLOAT_EQ(m.workloads[2].simulatedUserCount, users);
    EXPECT_EQ(m.workloads[2].userCount, m.workloads[2].simulatedUserCount);
    // General LPAR 1's rate drives the workloads, so its own MIPS is not grown.
    EXPECT_DOUBLE_EQ(m.lpars[1].mips, 100);
    EXPECT_DOUBLE_EQ(m.lpars[2].mips, 50 * static_cast<double>(0.8f) * static_cast<double>(0.8f));
    EXPECT_DOUBLE_EQ(m.xetaLpars[2].mips, 45);
}

// A rate of -100 gives a factor of 0, so the arrival rate becomes 10 x 0 = 0. A rate of -500 gives
// a factor of -4, so 50 MIPS becomes -200, with no floor at zero.
TEST(GrowthInterval, MinusHundredAndMinusFiveHundredAreAppliedAsComputed) {
    Model m;
    m.configuration.workloadCount = 1;
    m.workloads[1].transactionType = "S";
    m.workloads[1].arrivalRate = 10;
    m.configuration.lparRows = 2;
    m.lpars[2].mips = 50;
    GrowthPlan plan;
    plan.table(kGeneralType)[1][1] = -100;
    plan.table(kGeneralType)[2][1] = -500;
    ApplyGrowthInterval(m, plan, 1);
    EXPECT_DOUBLE_EQ(m.workloads[1].arrivalRate, 0);
    EXPECT_DOUBLE_EQ(m.lpars[2].mips, -200);
}

} // namespace
} // namespace quellsim
