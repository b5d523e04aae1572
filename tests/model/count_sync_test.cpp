/*
 * Checks how count boxes are read and how a new workload or LPAR count changes the model. Each
 * read function turns typed text into a CountReading: the leading number, rounded half to even,
 * saturated at 16 bits and held to the box's range, with clamped set when the range cut it.
 * applyWorkloadCount takes that count, sets the model's workload count, fills any new rows and
 * reports in a WorkloadCountChange whether anything changed plus a firstPageOnly flag. For LPARs,
 * lparRowsForCount gives the rows in use and growLparTable fills new rows from the old last one.
 */
#include "model/count_sync.h"

#include <gtest/gtest.h>

#include <string>

namespace quellsim {
namespace {

// Every row from 0 to kMaxWorkloads gets values built from its index, so a copied row shows where
// it came from. simulatedUserCount 999 shows whether growth overwrote it. Only the count and the
// limit set which rows are in use.
Model modelWithWorkloads(int count, int limit = kMaxWorkloads) {
    Model m;
    m.workloadLimit = static_cast<std::int16_t>(limit);
    m.configuration.workloadCount = static_cast<std::int16_t>(count);
    for (int i = 0; i <= kMaxWorkloads; ++i) {
        auto& w = m.workloads[i];
        w.name = "W" + std::to_string(i);
        w.priority = static_cast<std::int16_t>(i);
        w.pathLength = i;
        w.xetaPathLength = 100 + i;
        w.yotaPathLength = 200 + i;
        w.userCount = static_cast<float>(i) + 0.5f;
        w.simulatedUserCount = 999;
        w.transactionType = "B";
    }
    return m;
}

// firstPage is checked only when the count changes; in these cases it is true for new counts up to
// 20 and false for 21 and 40. "3.4" rounds to the count in use, 3, so nothing changes. "1E300"
// saturates before the cap, just as 99999 does.
TEST(WorkloadCount, TypedCountsAreClampedAndSaturated) {
    struct Case {
        int old, limit;
        const char* typed;
        bool changed;
        int count;
        bool firstPage;
    } cases[] = {
        {3, 40, "5", true, 5, true},
        {3, 40, "3", false, 3, false}, // the count in use: nothing happens
        {3, 40, "3.4", false, 3, false},
        {10, 15, "25", true, 15, true}, // capped at the small-screen limit
        {10, 40, "0", true, 1, true},
        {10, 40, "-12", true, 1, true},
        {10, 40, "99999", true, 40, false}, // beyond 16 bits: saturates, then the cap
        {10, 40, "1E300", true, 40, false},
        {10, 40, "2.5", true, 2, true}, // half to even
        {10, 40, "3.5", true, 4, true},
        {30, 40, "21", true, 21, false},
        {30, 40, "20", true, 20, true},
        {10, 40, "4x", true, 4, true},
        {10, 40, "", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "old " << c.old << " typed " << c.typed);
        Model m = modelWithWorkloads(c.old, c.limit);
        // Reading and applying are chained, so clamping to the model's workloadLimit happens in
        // the read, before the count reaches the model.
        const WorkloadCountChange change =
            applyWorkloadCount(m, readWorkloadCountBox(c.typed, m.workloadLimit).count);
        EXPECT_EQ(change.changed, c.changed);
        EXPECT_EQ(change.count, c.count);
        EXPECT_EQ(m.configuration.workloadCount, c.count);
        if (c.changed) {
            EXPECT_EQ(change.firstPageOnly, c.firstPage);
        }
    }
}

// Each text is read by all three boxes: workloads run from 1 to the given limit, LPARs from 0 to
// 60 and CPUs from 1 to 64. So the same text can be clamped in one box and not another: "x" reads
// 0, which the LPAR box keeps and the other two raise to 1.
TEST(CountBoxes, OneReadingOfEachBoxWithItsLimits) {
    struct Case {
        const char* typed;
        int workloads; // limit 40
        bool workloadsClamped;
        int lpars;
        bool lparsClamped;
        int cpus;
        bool cpusClamped;
    } cases[] = {
        {"5", 5, false, 5, false, 5, false},
        {"4x", 4, false, 4, false, 4, false}, // the number the text begins with
        {" 7 ", 7, false, 7, false, 7, false},
        {"x", 1, true, 0, false, 1, true}, // no number reads 0
        {"", 1, true, 0, false, 1, true},
        {"0", 1, true, 0, false, 1, true},
        {"-3", 1, true, 0, true, 1, true},
        {"2.5", 2, false, 2, false, 2, false}, // half to even
        {"75", 40, true, 60, true, 64, true},
        {"99999", 40, true, 60, true, 64, true},
        {"1E999", 40, true, 60, true, 64, true},
    };
    for (const auto& c : cases) {
        const CountReading w = readWorkloadCountBox(c.typed, 40);
        const CountReading l = readLparCountBox(c.typed);
        const CountReading p = readCpuCountBox(c.typed);
        EXPECT_EQ(w.count, c.workloads) << '"' << c.typed << '"';
        EXPECT_EQ(w.clamped, c.workloadsClamped) << '"' << c.typed << '"';
        EXPECT_EQ(l.count, c.lpars) << '"' << c.typed << '"';
        EXPECT_EQ(l.clamped, c.lparsClamped) << '"' << c.typed << '"';
        EXPECT_EQ(p.count, c.cpus) << '"' << c.typed << '"';
        EXPECT_EQ(p.clamped, c.cpusClamped) << '"' << c.typed << '"';
    }
    EXPECT_EQ(readWorkloadCountBox("25", 15).count, 15); // the small-screen limit
    EXPECT_TRUE(readWorkloadCountBox("25", 15).clamped);
}

// Growing from 3 to 5 copies workload 3 into rows 4 and 5, and sets their simulated users to the
// copied user count, 3.5, in place of 999. Row 6, beyond the new count, keeps W6.
TEST(WorkloadCount, GrowthCopiesTheOldLastWorkload) {
    Model m = modelWithWorkloads(3);
    applyWorkloadCount(m, 5);
    for (int i : {4, 5}) {
        SCOPED_TRACE(i);
        const auto& w = m.workloads[i];
        EXPECT_EQ(w.name.trimmed(), "W3");
        EXPECT_EQ(w.priority, 3);
        EXPECT_EQ(w.xetaPathLength, 103);
        EXPECT_EQ(w.yotaPathLength, 203);
        EXPECT_EQ(w.userCount, 3.5f);
        EXPECT_EQ(w.simulatedUserCount, 3.5f);
    }
    EXPECT_EQ(m.workloads[6].name.trimmed(), "W6");
    // A shrink leaves the rows beyond the count as they are.
    applyWorkloadCount(m, 2);
    EXPECT_EQ(m.workloads[5].name.trimmed(), "W3");
}

// Rows in use are the count held between 1 and 60: 0 and -4 give 1, and 75 gives 60.
TEST(LparCount, RowsInUseFromTheCount) {
    struct Case {
        int count, rows;
    } cases[] = {{0, 1}, {1, 1}, {5, 5}, {60, 60}, {75, 60}, {-4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(lparRowsForCount(c.count), c.rows) << c.count;
}

// Growing from 5 to 8 rows copies row 5 over rows 6 to 8, replacing old8 as well.
TEST(LparCount, GrowthRepeatsTheOldLastRow) {
    LparTable t{};
    for (int i = 1; i <= 5; ++i) {
        t[i].name = "L" + std::to_string(i);
        t[i].logicalCpus = static_cast<float>(i);
        t[i].capped = "Y";
    }
    t[8].name = "old8";
    growLparTable(t, 5, 8);
    for (int i : {6, 7, 8}) {
        EXPECT_EQ(t[i].name, "L5") << i;
        EXPECT_EQ(t[i].logicalCpus, 5.0f) << i;
        EXPECT_EQ(t[i].capped.str(), "Y") << i;
    }
    // From 59 to 75 only row 60 is filled, taking row 59's values.
    growLparTable(t, 59, 75); // never beyond the table
    EXPECT_EQ(t[60].name, t[59].name);
}

} // namespace
} // namespace quellsim
