/*
 * Tests the specialty-processor configuration rules: the defaults set while a XETA or YOTA type is
 * not available, the reading of typed screen texts into a SpecialtyConfiguration, the growing or
 * shrinking of the LPAR rows in use when the count box changes, the lowering of logical CPs to the
 * processor count, and the picking of a processor row from its count and MIPS cells. Counts read
 * from text are rounded half to even and saturate rather than wrap. numberedLpars derives every
 * field of row i from i, so a copied row can be traced back to its source.
 */
#include "model/specialty_config.h"

#include <gtest/gtest.h>

#include <string>

namespace quellsim {
namespace {

// Row i is named "Li" with i logical CPs, weight 10i, 100i MIPS and alternating capping, so a copy
// of row 3 reads "L3", 3, 300 wherever it lands.
LparTable numberedLpars() {
    LparTable t{};
    for (int i = 0; i <= kMaxLpars; ++i) {
        t[i].name = "L" + std::to_string(i);
        t[i].logicalCpus = static_cast<float>(i);
        t[i].weight = 10.0f * i;
        t[i].mips = 100.0 * i;
        t[i].capped = i % 2 ? "Y" : "N";
    }
    return t;
}

TEST(SpecialtyDefaults, EachTypeHasItsOwnProcessorWhileNotAvailable) {
    SpecialtyConfiguration x, y;
    // Both counts start at 7, so the expected 1 proves that the defaults reset the count.
    x.cpuCount = y.cpuCount = 7;
    x.lparRows = 4;
    applyUnavailableDefaults(x, kXetaType);
    applyUnavailableDefaults(y, kYotaType);
    // The description is padded with blanks to 20 characters.
    EXPECT_EQ(x.cpuDescription, "Q226-T10            ");
    EXPECT_EQ(x.cpuSpeed, 482.0);
    EXPECT_EQ(x.cpuCount, 1);
    EXPECT_EQ(x.lparRows, 4); // only the processor changes
    EXPECT_EQ(y.cpuDescription, "Q334-V20            ");
    EXPECT_EQ(y.cpuSpeed, 650.0);
    EXPECT_EQ(y.cpuCount, 1);
}

TEST(SpecialtyGathering, TakesTheScreenAsTyped) {
    SpecialtyConfigurationTexts texts;
    // This text is longer than the field, so the test shows the truncation: the first 18
    // characters are kept and then padded with blanks to 20.
    texts.cpuDescription = "A DESCRIPTION OF TWENTY FIVE";
    texts.cpuSpeed = "  220.50";
    texts.cpuCount = " 4";
    texts.lparCount = "0";
    texts.available = true;
    texts.crossover = true;
    texts.honorPriority = false;
    SpecialtyConfiguration x;
    // Set to 1 first, so the expected 0 shows that a false box clears it.
    x.honorPriority = 1;
    gatherSpecialtyConfiguration(x, texts, kXetaType);
    EXPECT_EQ(x.cpuDescription, "A DESCRIPTION OF T  ");
    EXPECT_EQ(x.cpuSpeed, 220.5);
    EXPECT_EQ(x.cpuCount, 4);
    // A count of 0 still leaves one row in use.
    EXPECT_EQ(x.lparCount, 0); // 0 stays 0: no LPAR modelling
    EXPECT_EQ(x.lparRows, 1);
    EXPECT_EQ(x.available, 1);
    EXPECT_EQ(x.crossover, 1);
    EXPECT_EQ(x.honorPriority, 0);

    // YOTA has no crossover or honour priority: whatever the texts say, they stay.
    SpecialtyConfiguration y;
    gatherSpecialtyConfiguration(y, texts, kYotaType);
    EXPECT_EQ(y.crossover, 0);
    EXPECT_EQ(y.available, 1);
}

// Traced cases: "2.5" gives 2 and "3.5" gives 4 (half to even); 70000 stops at 32767 and -70000 at
// -32768, the int16 limits; an LPAR count of 65537 stops at 60, and the rows in use follow the
// LPAR count but are never below 1.
TEST(SpecialtyGathering, CountsFarOutOfRangeEndAtTheirLimits) {
    struct Case {
        const char* cpus;
        const char* lpars;
        int cpuCount, lparCount, lparRows;
    } cases[] = {
        {"2.5", "3.5", 2, 4, 4},           // halves to even
        {"70000", "65537", 32767, 60, 60}, // saturate, never wrap round to a small count
        {"-70000", "-3", -32768, 0, 1},    {"abc", "", 0, 0, 1}, {"1E999", "1E999", 32767, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cpus) + " / " + c.lpars);
        SpecialtyConfigurationTexts texts;
        texts.cpuCount = c.cpus;
        texts.lparCount = c.lpars;
        SpecialtyConfiguration s;
        gatherSpecialtyConfiguration(s, texts, kYotaType);
        EXPECT_EQ(s.cpuCount, c.cpuCount);
        EXPECT_EQ(s.lparCount, c.lparCount);
        EXPECT_EQ(s.lparRows, c.lparRows);
    }
}

// Growing the count fills the new rows with copies of the last row in use. For example, going from
// 3 to 5 copies L3 into rows 4 and 5. changed is false when the result equals the old count (0
// counts as 1), and capped is true whenever the typed value is above 60, even if nothing changes.
TEST(SpecialtyLparCount, RowsFollowTheCountAndGrowByCopies) {
    struct Case {
        int old;
        const char* typed;
        bool changed, capped;
        int rows;
    } cases[] = {
        {3, "5", true, false, 5},
        {5, "3", true, false, 3},
        {3, "3", false, false, 3},
        {0, "1", false, false, 1}, // no rows in use counts as one
        {3, "0", true, false, 1},
        {3, "75", true, true, 60},
        {60, "75", false, true, 60},
        {3, "65537", true, true, 60}, // saturates first: 65537 must not wrap round to 1
        {3, "1E300", true, true, 60},
        {3, "-4", true, false, 1},
        {3, "4x", true, false, 4}, // the number the text begins with, as every count rule reads it
        {3, "abc", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old << " -> " << c.typed);
        LparTable t = numberedLpars();
        std::int16_t rows = static_cast<std::int16_t>(c.old);
        const LparCountChange change = applySpecialtyLparCount(t, rows, readLparCountBox(c.typed));
        EXPECT_EQ(change.changed, c.changed);
        EXPECT_EQ(change.capped, c.capped);
        EXPECT_EQ(rows, c.rows);
        // Zero rows in use behaves like one, so copies come from row 1 in that case.
        const int old = std::max(c.old, 1);
        for (int i = old + 1; i <= c.rows; ++i) {
            EXPECT_EQ(t[i].name, "L" + std::to_string(old)) << i;
            EXPECT_EQ(t[i].logicalCpus, static_cast<float>(old)) << i;
            EXPECT_EQ(t[i].mips, 100.0 * old) << i;
            EXPECT_EQ(t[i].capped, old % 2 ? "Y" : "N") << i;
        }
        // Rows beyond a lowered count keep their data.
        if (c.rows < old) {
            EXPECT_EQ(t[old].name, "L" + std::to_string(old));
        }
    }
}

// lowerLogicalCpus lowers each row from 1 to the given row count that is above the CP count, and
// returns whether any row changed. Repeating the call, or calling it with a count above every row,
// returns false.
TEST(SpecialtyLogicalCpus, LoweredToTheCountOnlyWithinTheRowsInUse) {
    LparTable t = numberedLpars();
    EXPECT_TRUE(lowerLogicalCpus(t, 6, 4.0f));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(t[i].logicalCpus, std::min(i, 4)) << i;
    EXPECT_EQ(t[7].logicalCpus, 7.0f); // beyond the rows in use
    EXPECT_FALSE(lowerLogicalCpus(t, 6, 4.0f));
    EXPECT_FALSE(lowerLogicalCpus(t, 6, 64.0f));
}

// The CP count is read from the right-hand two characters of the count cell, and the speed is MIPS
// divided by count: 880 / 4 = 220 and 1200 / 12 = 100. A count that rounds to 0 gives no pick.
TEST(ProcessorPicks, TheCountCellDecidesWhetherARowCanBePicked) {
    struct Case {
        const char* cpus;
        const char* mips;
        bool picked;
        const char* cpuText;
        int count;
        double speed;
    } cases[] = {
        {" 4", "   880.0", true, " 4", 4, 220.0},
        {"12", "  1200.0", true, "12", 12, 100.0},
        {"  ", "   880.0", false, "", 0, 0}, // blank: never a CP count of 0
        {" 0", "   880.0", false, "", 0, 0},
        {".4", "   880.0", false, "", 0, 0},  // rounds to no CP at all
        {"1.5", "     5.0", false, "", 0, 0}, // only the right-hand two characters count: ".5"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpus);
        const auto pick = pickProcessor("Q226-T10    ", c.cpus, c.mips);
        ASSERT_EQ(pick.has_value(), c.picked);
        if (!pick)
            continue;
        EXPECT_EQ(pick->cpuCountText, c.cpuText);
        EXPECT_EQ(pick->cpuCount, c.count);
        EXPECT_DOUBLE_EQ(pick->cpuSpeed, c.speed);
        EXPECT_EQ(pick->description, "Q226-T10    ");
    }
}

} // namespace
} // namespace quellsim
