// The wizard's LPAR step pages and rules: fill, store, the logical-CP rescale and cap, a
// specialty type switched on, a processor grid pick, and the processor list's delete and repeat.

#include <gtest/gtest.h>

#include "wizard/processor_list.h"
#include "wizard/wizard_lpar_page.h"

namespace quellsim {
namespace {

// The XETA processor has 8 CPUs and 2.6 overhead. Every LPAR slot gets 1.5 logical CPs and weight
// 10, with odd LPARs capped "Y" and even ones "?".
Model withXetaLpars(int rows) {
    Model m;
    m.xeta.lparRows = static_cast<std::int16_t>(rows);
    m.xeta.cpuCount = 8;
    m.xeta.lparOverhead = 2.6;
    m.xeta.cpuDescription = "XETA-8";
    m.xeta.cpuSpeed = 482;
    m.xeta.crossover = 1;
    for (int l = 1; l <= kMaxLpars; ++l) {
        m.xetaLpars[l].name = "X" + std::to_string(l);
        m.xetaLpars[l].logicalCpus = 1.5f;
        m.xetaLpars[l].weight = 10;
        m.xetaLpars[l].capped = l % 2 ? "Y" : "?";
    }
    return m;
}

// Each case gives LPAR rows in use, the first LPAR on the page, rows shown, whether Back/Next are
// shown and enabled, and the row they sit under. Fifteen LPARs fit a page. Starting at 16 of 16
// shows one row with Back only. With 31 rows, Next from 16 leads on to 31.
TEST(WizardLparPage, FillShowsRowsButtonsAndTheXetaHeader) {
    struct Case {
        int rows, first, shown;
        bool buttons, back, next;
        int under;
    } cases[] = {
        {0, 1, 1, false, false, false, 0},   {15, 1, 15, false, false, false, 0},
        {16, 1, 15, true, false, true, 14},  {16, 16, 1, true, true, false, 0},
        {30, 16, 15, true, true, false, 14}, {31, 16, 15, true, true, true, 14},
    };
    for (const Case& c : cases) {
        Model m = withXetaLpars(c.rows);
        WizardLparPage page;
        FillWizardLparPage(page, m, kXetaType, c.first);
        int shown = 0;
        for (const auto& r : page.rows)
            shown += r.shown;
        EXPECT_EQ(shown, c.shown) << c.rows << "/" << c.first;
        EXPECT_EQ(page.buttons.shown, c.buttons) << c.rows << "/" << c.first;
        EXPECT_EQ(page.buttons.backEnabled, c.back) << c.rows << "/" << c.first;
        EXPECT_EQ(page.buttons.nextEnabled, c.next) << c.rows << "/" << c.first;
        if (c.buttons) {
            EXPECT_EQ(page.buttons.underRow, c.under);
        }
        EXPECT_GE(m.xeta.lparRows, 1); // 0 rows in use become 1, in the model
    }
    Model m = withXetaLpars(20);
    WizardLparPage page;
    FillWizardLparPage(page, m, kXetaType, 16);
    EXPECT_EQ(page.rows[0].number, "16");
    EXPECT_EQ(page.rows[0].name, "X16");
    // Logical CPs show two decimals and the weight one, while the 2.6 overhead shows rounded to
    // "3".
    EXPECT_EQ(page.rows[0].logicalCpus, "1.50");
    EXPECT_EQ(page.rows[0].weight, "10.0");
    EXPECT_FALSE(page.rows[0].capped); // "?" shows N
    EXPECT_TRUE(page.rows[1].capped);
    EXPECT_EQ(page.overhead, "3");
    EXPECT_TRUE(page.crossover);
    EXPECT_FALSE(page.honorPriority);
    // The header shows the speed with two decimals and the CPU count as a whole number.
    const SpecialtyProcessorText header = specialtyProcessorText(m, kXetaType);
    EXPECT_EQ(header.description, "XETA-8");
    EXPECT_EQ(header.speed, "482.00");
    EXPECT_EQ(header.cpus, "8");
}

// Store caps logical CPs at the table's 8 CPUs. A capped box is rewritten as " 8", while a value
// already at the cap keeps its text. Text that is no number stores 0.
TEST(WizardLparPage, StoreCapsLogicalCpusAndWritesOnlyThePageShown) {
    Model m = withXetaLpars(20);
    WizardLparPage page;
    FillWizardLparPage(page, m, kXetaType, 16);
    page.rows[0].logicalCpus = "9.5";
    page.rows[1].logicalCpus = "8";
    page.rows[2].logicalCpus = "2.50";
    page.rows[3].logicalCpus = "abc";
    page.rows[0].weight = "33.3";
    page.rows[0].capped = true;
    page.rows[1].capped = false;
    page.rows[0].name = "typed";
    page.crossover = false;
    page.honorPriority = true;
    StoreWizardLparPage(page, m, kXetaType);
    EXPECT_FLOAT_EQ(m.xetaLpars[16].logicalCpus, 8);
    EXPECT_EQ(page.rows[0].logicalCpus, " 8");
    EXPECT_FLOAT_EQ(m.xetaLpars[17].logicalCpus, 8);
    EXPECT_EQ(page.rows[1].logicalCpus, "8");
    EXPECT_FLOAT_EQ(m.xetaLpars[18].logicalCpus, 2.5f);
    EXPECT_FLOAT_EQ(m.xetaLpars[19].logicalCpus, 0);
    EXPECT_FLOAT_EQ(m.xetaLpars[16].weight, 33.3f);
    EXPECT_EQ(m.xetaLpars[16].capped, "Y");
    EXPECT_EQ(m.xetaLpars[17].capped, "N");
    EXPECT_EQ(m.xetaLpars[16].name, "X16"); // names are never stored
    // Only LPARs 16 to 20, the page shown, are written: 15 and 21 keep 1.5.
    EXPECT_FLOAT_EQ(m.xetaLpars[15].logicalCpus, 1.5f);
    EXPECT_FLOAT_EQ(m.xetaLpars[21].logicalCpus, 1.5f);
    EXPECT_EQ(m.xeta.crossover, 0);
    EXPECT_EQ(m.xeta.honorPriority, 1);
    EXPECT_DOUBLE_EQ(m.xeta.lparOverhead, 2.6); // the XETA step's OK stores it, not the page

    Model g;
    g.configuration.lparRows = 1;
    g.configuration.cpuCount = 4;
    // On the general page, the overhead is stored, and 5 logical CPs are capped at that
    // processor's 4 CPUs.
    FillWizardLparPage(page, g, kGeneralType, 1);
    page.overhead = "7";
    page.rows[0].logicalCpus = "5";
    StoreWizardLparPage(page, g, kGeneralType);
    EXPECT_DOUBLE_EQ(g.configuration.lparOverhead, 7);
    EXPECT_FLOAT_EQ(g.lpars[1].logicalCpus, 4);
}

TEST(WizardLparPage, SpecialtyProcessorNeedsNumbersForSpeedAndCpus) {
    Model m = withXetaLpars(1);
    // The CPU text "2.5" is stored as 2.
    EXPECT_TRUE(storeSpecialtyProcessor(m, kYotaType, "2.6", {"YOTA/1", "500", "2.5"}));
    EXPECT_DOUBLE_EQ(m.yota.lparOverhead, 2.6);
    EXPECT_EQ(m.yota.cpuDescription.trimmed(), "YOTA/1");
    EXPECT_DOUBLE_EQ(m.yota.cpuSpeed, 500);
    EXPECT_EQ(m.yota.cpuCount, 2);
    // An empty or non-numeric speed and an oversized CPU count are each refused, and nothing is
    // stored, not even the overhead.
    for (const SpecialtyProcessorText& bad :
         {SpecialtyProcessorText{"Z", "", "3"}, SpecialtyProcessorText{"Z", "5x", "3"},
          SpecialtyProcessorText{"Z", "5", "99999"}}) {
        EXPECT_FALSE(storeSpecialtyProcessor(m, kYotaType, "9", bad));
        EXPECT_EQ(m.yota.cpuDescription.trimmed(), "YOTA/1");
        EXPECT_DOUBLE_EQ(m.yota.lparOverhead, 2.6);
    }
}

// noteBaselineLcpuRatios keeps each LPAR's logical CPs divided by the baseline CPUs.
// rescaleLogicalCpus multiplies by the candidate's CPUs, rounds up and caps at that count. For
// example, 4 / 8 x 5 = 2.5 gives 3, and 5 / 2 x 4 = 10 gives 4.
TEST(WizardLparStep, LogicalCpusAreRescaledFromTheBaselineRatio) {
    struct Case {
        int baselineCpus;
        float lcpus;
        int candidateCpus;
        float expected;
    } cases[] = {
        {3, 1, 6, 2},                // a third in single precision times 6 is exactly 2
        {8, 4, 5, 3},                // 2.5 goes up
        {8, 4, 12, 6}, {2, 5, 4, 4}, // a ratio above 1 gives at most the candidate's CPs
        {4, 0, 6, 0},
    };
    for (const Case& c : cases) {
        Model m;
        m.configuration.cpuCount = static_cast<std::int16_t>(c.baselineCpus);
        m.configuration.lparCount = 0; // one row, LPAR 1
        m.configuration.lparRows = 1;
        m.lpars[1].logicalCpus = c.lcpus;
        WizardState w;
        noteBaselineLcpuRatios(m, w);
        m.configuration.cpuCount = static_cast<std::int16_t>(c.candidateCpus);
        rescaleLogicalCpus(m, w);
        EXPECT_EQ(m.configuration.lparRows, 1);
        EXPECT_FLOAT_EQ(m.lpars[1].logicalCpus, c.expected) << c.baselineCpus << " " << c.lcpus;
    }
}

// Switching on sets the default processor, one CPU and both flags off, and copies the general
// table's row count and weights. Each LPAR gets 1 logical CP, 50 MIPS and "N", while the LPAR
// count and names are kept.
TEST(WizardLparStep, SwitchingASpecialtyOnWritesItsDefaults) {
    Model m;
    m.configuration.lparRows = 3;
    for (int l = 1; l <= 3; ++l) {
        m.lpars[l].weight = static_cast<float>(10 * l);
        m.xetaLpars[l].name = "KEEP" + std::to_string(l);
    }
    m.xeta.crossover = 1;
    m.xeta.honorPriority = 1;
    m.xeta.lparCount = 7;
    switchSpecialtyOn(m, kXetaType);
    EXPECT_EQ(m.xeta.available, 1);
    EXPECT_EQ(m.xeta.cpuDescription.trimmed(), "Q334-V20");
    EXPECT_DOUBLE_EQ(m.xeta.cpuSpeed, 650);
    EXPECT_EQ(m.xeta.cpuCount, 1);
    EXPECT_EQ(m.xeta.lparRows, 3);
    EXPECT_EQ(m.xeta.lparCount, 7);
    EXPECT_EQ(m.xeta.crossover, 0);
    EXPECT_EQ(m.xeta.honorPriority, 0);
    for (int l = 1; l <= 3; ++l) {
        EXPECT_FLOAT_EQ(m.xetaLpars[l].logicalCpus, 1);
        EXPECT_FLOAT_EQ(m.xetaLpars[l].weight, static_cast<float>(10 * l));
        EXPECT_DOUBLE_EQ(m.xetaLpars[l].mips, 50);
        EXPECT_EQ(m.xetaLpars[l].capped, "N");
        EXPECT_EQ(m.xetaLpars[l].name, "KEEP" + std::to_string(l));
    }
    // Already on: nothing changes.
    m.xeta.cpuCount = 5;
    switchSpecialtyOn(m, kXetaType);
    EXPECT_EQ(m.xeta.cpuCount, 5);
    switchSpecialtyOn(m, kYotaType);
    EXPECT_EQ(m.yota.cpuDescription.trimmed(), "Q334-V20");
    EXPECT_EQ(m.yota.crossover, 0);
}

// cappedLogicalCpuText(logical, cpus) returns the box's new text only when the value exceeds the
// count. Empty CPU text counts as 0, so "3" becomes "0.00", while "-1" is within it.
TEST(WizardLparStep, LogicalCpuBoxIsCappedAtTheTypedCount) {
    EXPECT_EQ(cappedLogicalCpuText("8", "6"), "6.00");
    EXPECT_EQ(cappedLogicalCpuText("2.5", "2"), "2.00");
    EXPECT_EQ(cappedLogicalCpuText("2", "2"), std::nullopt);
    EXPECT_EQ(cappedLogicalCpuText("3", ""), "0.00");
    EXPECT_EQ(cappedLogicalCpuText("-1", ""), std::nullopt);
}

// The speed per CPU is the total divided by the CPU count: 1928 / 4 = 482. A blank, zero or
// non-numeric count gives no pick.
TEST(ProcessorGrid, PickDividesTheTotalByTheCpus) {
    ProcessorRow row{"BIG PROC 12X", " 4", "    1928"};
    const auto pick = pickProcessor(row);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->cpuCount, 4);
    EXPECT_EQ(pick->cpuCountText, " 4");
    EXPECT_EQ(pick->description, "BIG PROC 12X");
    EXPECT_DOUBLE_EQ(pick->cpuSpeed, 482);
    for (const char* cpus : {"  ", " 0", "ab"})
        EXPECT_FALSE(pickProcessor(ProcessorRow{"X", cpus, "100"}).has_value()) << cpus;

    ProcessorList list;
    list.add({"A", " 1", "1"});
    list.add({" B ", " 2", "2"});
    list.add({"B", " 3", "3"});
    // Descriptions match after trimming, and the last match, row 3 counting from 1, wins. With no
    // match the given fallback, here 7, is returned.
    EXPECT_EQ(lastMatchingProcessorRow(list, "B  ", 1), 3);
    EXPECT_EQ(lastMatchingProcessorRow(list, "none", 7), 7);
}

// Rows are 0-based. Delete closes the gap, and repeat puts a copy below the row and shifts the
// rest down, both updating the count.
TEST(ProcessorList, DeleteAndRepeatMoveTheRows) {
    auto rows3 = [] {
        ProcessorRows r{};
        r[0].description = "A";
        r[1].description = "B";
        r[2].description = "C";
        return r;
    };
    auto descriptions = [](const ProcessorRows& r, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += r[i].description;
        return s;
    };
    struct Case {
        bool repeat;
        int row;
        const char* result;
    } cases[] = {{false, 1, "AC"}, {false, 2, "AB"}, {true, 0, "AABC"}, {true, 2, "ABCC"}};
    for (const Case& c : cases) {
        ProcessorRows r = rows3();
        std::int16_t count = 3;
        EXPECT_TRUE(c.repeat ? repeatProcessorRow(r, count, c.row) : deleteProcessorRow(r, count, c.row));
        EXPECT_EQ(descriptions(r, count), c.result);
    }
    ProcessorRows r = rows3();
    std::int16_t one = 1;
    // Deleting the last row and repeating when 8 rows are in use are refused, and the count is
    // left as it was.
    EXPECT_FALSE(deleteProcessorRow(r, one, 0));
    EXPECT_EQ(one, 1);
    std::int16_t eight = 8;
    EXPECT_FALSE(repeatProcessorRow(r, eight, 0));
    EXPECT_EQ(eight, 8);
}

} // namespace
} // namespace quellsim
