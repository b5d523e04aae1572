// Filling and storing pages of the combined LPAR tables on the multi-image LPAR screens.

#include "multiimage/lpar_page.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

// A general table of `rows` rows (row r named "L<r>") on a target of 8 CPs, and an XETA table
// of the same rows on 2 XETA CPs.
struct Tables {
    // The table names and figures fill both the general and the XETA tables, while the model's
    // XETA record only describes the XETA target of 2 CPs at speed 300.
    MultiImageModel mi;
    Model model;
    explicit Tables(int rows) {
        mi.imageCount = 3;
        mi.targetCpuDescription = "TARGET";
        mi.targetCpuSpeed = 123.5f;
        mi.targetCpuCount = 8;
        mi.targetXeta = {1, "XT", "300", 2};
        model.xeta.cpuCount = 2;
        model.xeta.cpuSpeed = 300;
        model.xeta.cpuDescription = "XT";
        // Rows are numbered from 1, so the arrays' index 0 is never set, and row r of each type is
        // named "L<r>".
        for (int t : {kGeneralType, kXetaType}) {
            for (int r = 1; r <= rows; ++r) {
                mi.combined[t].name[r] = "L" + std::to_string(r);
                mi.combined[t].logicalCpus[r] = 1;
                mi.combined[t].weight[r] = 10.25f;
                mi.combined[t].mips[r] = 20.5f;
            }
        }
        // Both row counts must match `rows`, since these counts, not the name arrays, decide how
        // many rows the pages show.
        model.configuration.lparRows = static_cast<std::int16_t>(rows);
        model.xeta.lparRows = static_cast<std::int16_t>(rows);
    }
};

TEST(LparPage, PagingFollowsTheRowCount) {
    struct Case {
        int rows, first;
        int shown;
        bool paging, next, back;
    };
    // Pages hold 15 rows. For 31 rows starting at 16, rows 16 to 30 show, Next stays enabled for
    // row 31, and Back is enabled because the start is past 1. An empty table still shows one row.
    const Case cases[] = {
        {15, 1, 15, false, false, false}, {16, 1, 15, true, true, false},  {16, 16, 1, true, false, true},
        {30, 16, 15, true, false, true},  {31, 16, 15, true, true, true},  {31, 31, 1, true, false, true},
        {0, 1, 1, false, false, false},   {60, 46, 15, true, false, true},
    };
    for (const Case& c : cases) {
        Tables t(c.rows);
        const LparPage page = fillMultiImageLparPage(t.mi, t.model, kGeneralType, c.first);
        EXPECT_EQ(page.shownRows, c.shown) << c.rows << "/" << c.first;
        EXPECT_EQ(page.pagingVisible, c.paging) << c.rows << "/" << c.first;
        EXPECT_EQ(page.nextEnabled, c.next) << c.rows << "/" << c.first;
        EXPECT_EQ(page.backEnabled, c.back) << c.rows << "/" << c.first;
        for (int k = 0; k < kLparPageRows; ++k)
            EXPECT_EQ(page.rows[k].visible, k < c.shown);
        // The first row's number is the page's start, so the rows are not renumbered per page.
        EXPECT_EQ(page.rows[0].number, std::to_string(c.first));
    }
    Tables empty(0);
    fillMultiImageLparPage(empty.mi, empty.model, kGeneralType, 1);
    // Filling an empty table raises its row count to 1, so the one shown row is a real row of the
    // table.
    EXPECT_EQ(empty.model.configuration.lparRows, 1);
}

TEST(LparPage, FillShowsTheHeaderAndTheRowsInTheirMasks) {
    Tables t(3);
    t.mi.combined[kGeneralType].logicalCpus[2] = 10;
    t.mi.combined[kGeneralType].capped[1] = "Y";
    t.mi.combined[kGeneralType].capped[2] = "y";
    const LparPage page = fillMultiImageLparPage(t.mi, t.model, kGeneralType, 1);
    EXPECT_EQ(page.description, "TARGET");
    EXPECT_EQ(page.speed, "123.50");
    EXPECT_EQ(page.cpuCount, "8");
    EXPECT_EQ(page.overhead, "0");
    EXPECT_EQ(page.rows[1].name, "L2");
    // Logical CPs above the target's 8 are shown clipped to 8, while the table keeps its 10.
    EXPECT_EQ(page.rows[1].logicalCpus, "8.00"); // the table's 10, shown capped
    EXPECT_EQ(page.rows[0].logicalCpus, "1.00");
    // Weights show one decimal, so 10.25 appears as "10.3". MIPS and logical CPs show two.
    EXPECT_EQ(page.rows[0].weight, "10.3");
    EXPECT_EQ(page.rows[0].mips, "20.50");
    EXPECT_TRUE(page.rows[0].capped);
    // Only an upper-case "Y" counts as capped; the lower-case "y" of row 2 shows as not capped.
    EXPECT_FALSE(page.rows[1].capped);
    EXPECT_FALSE(page.rows[2].capped); // never stored
    EXPECT_EQ(t.mi.combined[kGeneralType].logicalCpus[2], 10);
}

TEST(LparPage, StoreTakesTheTypedValuesBack) {
    struct Case {
        int type;
        const char* typed;
        float stored;
        const char* shownAfter;
    };
    // General rows round halves to even (2.5 gives 2, 3.5 gives 4) and clip at 8, and a clipped
    // value is written back as " 8". XETA rows keep fractions up to their 2 CPs. Text that is not
    // a number stores 0 and stays on the page.
    const Case cases[] = {
        {kGeneralType, "2.5", 2, "2.5"}, {kGeneralType, "3.5", 4, "3.5"},  {kGeneralType, "12", 8, " 8"},
        {kGeneralType, "8", 8, "8"},     {kXetaType, "2.5", 2, " 2"},      {kXetaType, "1.5", 1.5f, "1.5"},
        {kGeneralType, "x", 0, "x"},     {kGeneralType, "99999", 8, " 8"},
    };
    for (const Case& c : cases) {
        Tables t(3);
        LparPage page = fillMultiImageLparPage(t.mi, t.model, c.type, 1);
        page.rows[1].logicalCpus = c.typed;
        storeMultiImageLparPage(t.mi, t.model, c.type, page);
        EXPECT_EQ(t.mi.combined[c.type].logicalCpus[2], c.stored) << c.type << " " << c.typed;
        EXPECT_EQ(page.rows[1].logicalCpus, c.shownAfter) << c.type << " " << c.typed;
    }
}

TEST(LparPage, GeneralScreenNeverStoresTheMipsOfLparOne) {
    for (int type : {kGeneralType, kXetaType}) {
        Tables t(20);
        LparPage page = fillMultiImageLparPage(t.mi, t.model, type, 1);
        page.rows[0].mips = "999";
        page.rows[1].mips = "55.5";
        page.rows[2].weight = "none";
        page.rows[2].capped = true;
        page.overhead = "5";
        storeMultiImageLparPage(t.mi, t.model, type, page);
        // On the general screen row 1's typed MIPS is dropped and the table's 20.5 stays. The XETA
        // screen stores it.
        EXPECT_EQ(t.mi.combined[type].mips[1], type == kGeneralType ? 20.5f : 999.0f) << type;
        EXPECT_EQ(t.mi.combined[type].mips[2], 55.5f);
        // A weight that is not a number stores 0. Storing writes every shown row's capped flag, so
        // row 4, left unticked, becomes "N".
        EXPECT_EQ(t.mi.combined[type].weight[3], 0);
        EXPECT_EQ(t.mi.combined[type].capped[3], "Y");
        EXPECT_EQ(t.mi.combined[type].capped[4], "N");
        // Next and Back: the overhead stays, row 1 shows the table's MIPS again.
        fillMultiImageLparPage(t.mi, t.model, type, 16);
        page = fillMultiImageLparPage(t.mi, t.model, type, 1);
        EXPECT_EQ(page.overhead, "5");
        EXPECT_EQ(page.rows[0].mips, type == kGeneralType ? "20.50" : "999.00");
        // The general overhead is kept in the multi-image model, and the XETA overhead in the
        // model's XETA record.
        EXPECT_EQ(type == kGeneralType ? t.mi.lparOverhead : t.model.xeta.lparOverhead, 5);
    }
}

TEST(LparPage, XetaFlagsBelongToTheImagesOwnRows) {
    Tables t(20);
    t.mi.combined[kXetaType].crossover[2] = 1;
    t.mi.combined[kXetaType].honorPriority[3] = 1;
    LparPage page = fillMultiImageLparPage(t.mi, t.model, kXetaType, 1);
    EXPECT_EQ(page.description, "XT                  ");
    EXPECT_EQ(page.speed, "300.00");
    EXPECT_EQ(page.cpuCount, "2");
    for (int k = 0; k < kLparPageRows; ++k)
        EXPECT_EQ(page.rows[k].flagsEnabled, k < 3) << k;
    EXPECT_TRUE(page.rows[1].crossover);
    EXPECT_FALSE(page.rows[1].honorPriority);
    EXPECT_TRUE(page.rows[2].honorPriority);
    page.rows[0].crossover = true;
    page.rows[1].crossover = false;
    storeMultiImageLparPage(t.mi, t.model, kXetaType, page);
    EXPECT_EQ(t.mi.combined[kXetaType].crossover[1], 1);
    EXPECT_EQ(t.mi.combined[kXetaType].crossover[2], 0);
    EXPECT_EQ(t.mi.combined[kXetaType].honorPriority[3], 1);

    // Rows above 15 show both flags N and never write them.
    const auto before = t.mi.combined[kXetaType].crossover;
    page = fillMultiImageLparPage(t.mi, t.model, kXetaType, 16);
    EXPECT_FALSE(page.rows[0].crossover);
    EXPECT_FALSE(page.rows[0].flagsEnabled);
    page.rows[0].crossover = true;
    storeMultiImageLparPage(t.mi, t.model, kXetaType, page);
    // Ticking crossover on row 16 changes nothing in the table.
    EXPECT_EQ(t.mi.combined[kXetaType].crossover, before);
}

} // namespace
} // namespace quellsim
