// Pages of the build's LPAR review screens.

#include <gtest/gtest.h>

#include "modelbuild/build_lpar_page.h"

namespace quellsim {
namespace {

// Twenty XETA rows give more than one page. The MIPS are 10.125 times the row number, which shows
// the rounding to two decimals. Only row 1 has a weight (0.5) and only row 2 is capped. The XETA
// overhead of 2 differs from the configuration's 5, so the check shows which one the page uses.
Model twentyXetaLpars() {
    Model model;
    model.xeta.lparRows = 20;
    model.xeta.cpuCount = 4;
    model.xeta.lparOverhead = 2;
    model.configuration.lparOverhead = 5;
    for (int i = 1; i <= 20; ++i) {
        Lpar& l = model.xetaLpars[i];
        l.name = "X" + std::to_string(i);
        l.logicalCpus = 2;
        l.weight = i == 1 ? 0.5f : 0;
        l.mips = 10.125 * i;
        l.capped = i == 2 ? "Y" : "N";
    }
    return model;
}

TEST(BuildLparPage, PagesOfFifteenWithBackAndNextOnlyBeyondFifteen) {
    Model model = twentyXetaLpars();
    // Starting at row 1, the page shows rows 1 to 15; Next is on because rows remain after them.
    const LparPage first = fillBuildLparPage(model, kXetaType, 1);
    EXPECT_EQ(first.overhead, "2");
    EXPECT_EQ(first.shownRows, 15);
    EXPECT_TRUE(first.pagingVisible);
    EXPECT_TRUE(first.nextEnabled);
    EXPECT_FALSE(first.backEnabled);
    EXPECT_EQ(first.rows[0].number, "1");
    EXPECT_EQ(first.rows[0].weight, ".5");
    EXPECT_EQ(first.rows[1].weight, ".0");
    EXPECT_EQ(first.rows[0].logicalCpus, "2.00");
    // Row 3 has 10.125 × 3 = 30.375 MIPS, which is shown as "30.38".
    EXPECT_EQ(first.rows[2].mips, "30.38");
    EXPECT_TRUE(first.rows[1].capped);
    EXPECT_FALSE(first.rows[0].capped);

    const LparPage second = fillBuildLparPage(model, kXetaType, 16);
    EXPECT_EQ(second.shownRows, 5);
    EXPECT_EQ(second.rows[0].number, "16");
    // Only rows 16 to 20 remain, so the sixth slot is hidden.
    EXPECT_FALSE(second.rows[5].visible);
    EXPECT_TRUE(second.backEnabled);
    EXPECT_FALSE(second.nextEnabled);

    model.yota.lparRows = 0;
    const LparPage yota = fillBuildLparPage(model, kYotaType, 1);
    // Filling the page raises the model's own row count from 0 to 1.
    EXPECT_EQ(model.yota.lparRows, 1);
    EXPECT_EQ(yota.shownRows, 1);
    EXPECT_FALSE(yota.pagingVisible);

    model.lpars[1].weight = 0.5f;
    model.configuration.lparRows = 1;
    // The general type shows a weight with its leading zero, where XETA shows ".5".
    EXPECT_EQ(fillBuildLparPage(model, kGeneralType, 1).rows[0].weight, "0.5");
}

TEST(BuildLparPage, TheStoreCapsLogicalCpusAndTouchesOnlyItsOwnType) {
    Model model = twentyXetaLpars();
    model.yotaLpars[1].name = "Y1";
    model.changed = 0;
    LparPage page = fillBuildLparPage(model, kXetaType, 1);
    const Model before = model;
    // The XETA CP count is 4, so the 6 typed here is stored as 4 and the cell is rewritten as "
    // 4".
    page.rows[3].logicalCpus = "6";
    page.rows[4].name = "RENAMED";
    page.rows[4].capped = true;
    // Text that is not a number is stored as a weight of 0.
    page.rows[5].weight = "abc";
    storeBuildLparPage(model, kXetaType, page);
    EXPECT_EQ(model.xetaLpars[4].logicalCpus, 4.0f);
    EXPECT_EQ(page.rows[3].logicalCpus, " 4");
    EXPECT_EQ(model.xetaLpars[5].name, "RENAMED");
    EXPECT_EQ(model.xetaLpars[5].capped.str(), "Y");
    EXPECT_EQ(model.xetaLpars[6].weight, 0.0f);
    EXPECT_EQ(model.xetaLpars[1].weight, 0.5f); // ".5" reads back
    // The stored MIPS is the two-decimal text on the page, not the original 10.125.
    EXPECT_DOUBLE_EQ(model.xetaLpars[1].mips, 10.13);
    EXPECT_EQ(model.xeta.lparOverhead, 2);
    EXPECT_EQ(model.configuration.lparOverhead, 5);
    EXPECT_EQ(model.yotaLpars[1].name, "Y1");
    EXPECT_EQ(model.lpars[1].name, before.lpars[1].name);
    // Storing the page leaves the overheads, the other types' tables and the changed flag as they
    // were.
    EXPECT_EQ(model.changed, 0);
    EXPECT_EQ(model.xetaLpars[16].name, "X16"); // beyond the page

    // A page number typed past the table stores nothing.
    page.rows[0].number = "70";
    storeBuildLparPage(model, kXetaType, page);
    EXPECT_EQ(model.xetaLpars[1].name, "X1");
}

} // namespace
} // namespace quellsim
