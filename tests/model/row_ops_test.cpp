#include "model/row_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellsim {
namespace {

// A table whose LPAR n is named "Ln" with n logical CPs and 10n MIPS.
LparTable numberedTable() {
    LparTable t{};
    for (int n = 0; n <= kMaxLpars; ++n) {
        t[n].name = "L" + std::to_string(n);
        t[n].logicalCpus = static_cast<float>(n);
        t[n].weight = static_cast<float>(n);
        t[n].mips = 10.0 * n;
        t[n].capped = n % 2 ? "Y" : "N";
        t[n].weightShare = 100 + n; // a run value: never copied
    }
    return t;
}

std::vector<std::string> names(const LparTable& t, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(t[i].name);
    return out;
}

TEST(LparRows, DeleteMovesLaterRowsUp) {
    LparTable t = numberedTable();
    std::int16_t rows = 5;
    ASSERT_TRUE(deleteLparRow(t, rows, 2));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(names(t, 1, 5), (std::vector<std::string>{"L1", "L3", "L4", "L5", "L5"}));
    EXPECT_EQ(t[2].mips, 30.0);
    EXPECT_EQ(t[2].capped.str(), "Y");
    EXPECT_EQ(t[2].weightShare, 102); // run values stay with the row number

    // LPAR 1 can be deleted; LPAR 2 becomes LPAR 1.
    ASSERT_TRUE(deleteLparRow(t, rows, 1));
    EXPECT_EQ(names(t, 1, 3), (std::vector<std::string>{"L3", "L4", "L5"}));
}

TEST(LparRows, RepeatPutsTheCopyRightAfter) {
    LparTable t = numberedTable();
    std::int16_t rows = 4;
    ASSERT_TRUE(repeatLparRow(t, rows, 2));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(names(t, 1, 5), (std::vector<std::string>{"L1", "L2", "L2", "L3", "L4"}));
    // Repeating the last row of a full 59-row table fills row 60.
    rows = 59;
    ASSERT_TRUE(repeatLparRow(t, rows, 59));
    EXPECT_EQ(rows, 60);
    EXPECT_EQ(t[60].name, "L59");
}

TEST(LparRows, RefusedOperationsChangeNothing) {
    struct Case {
        bool repeat;
        int rows, k;
    } cases[] = {
        {false, 1, 1}, // the only row
        {true, 60, 3}, // full table
        {false, 5, 0}, // not a row in use
        {false, 5, 6}, {true, 5, 9}, {true, 5, -1}, {false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.repeat ? "repeat" : "delete") << " rows " << c.rows << " k " << c.k);
        LparTable t = numberedTable();
        std::int16_t rows = static_cast<std::int16_t>(c.rows);
        const bool done = c.repeat ? repeatLparRow(t, rows, c.k) : deleteLparRow(t, rows, c.k);
        EXPECT_FALSE(done);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(names(t, 0, kMaxLpars), names(numberedTable(), 0, kMaxLpars));
    }
}

TEST(LparRows, EveryProcessorTypeHasItsOwnTableAndRowCount) {
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        Model m;
        for (int t : {kGeneralType, kXetaType, kYotaType}) {
            lparTable(m, t) = numberedTable();
            lparRowsInUse(m, t) = 4;
        }
        ASSERT_TRUE(repeatLparRow(m, type, 2));
        ASSERT_TRUE(deleteLparRow(m, type, 1));
        EXPECT_EQ(names(lparTable(m, type), 1, 4), (std::vector<std::string>{"L2", "L2", "L3", "L4"}));
        for (int other : {kGeneralType, kXetaType, kYotaType}) {
            if (other == type)
                continue;
            EXPECT_EQ(lparRowsInUse(m, other), 4);
            EXPECT_EQ(names(lparTable(m, other), 1, 5), names(numberedTable(), 1, 5));
        }
        EXPECT_EQ(lparRowsInUse(m, type), 4);
    }
}

// A model whose workload n is named "Wn" with distinct values in every field.
Model numberedWorkloads(int count, int limit = kMaxWorkloads) {
    Model m;
    m.workloadLimit = static_cast<std::int16_t>(limit);
    m.configuration.workloadCount = static_cast<std::int16_t>(count);
    for (int n = 0; n <= kMaxWorkloads; ++n) {
        Workload& w = m.workloads[n];
        w.name = "W" + std::to_string(n);
        w.pathLength = n;
        w.xetaPathLength = 100 + n;
        w.yotaPathLength = 200 + n;
        w.userCount = n + 0.5f;
        w.simulatedUserCount = -1; // stale: every moved row gets its users again
        w.transactionType = n % 2 ? "B" : "S";
    }
    return m;
}

std::vector<std::string> workloadNames(const Model& m, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(m.workloads[i].name.trimmed());
    return out;
}

TEST(WorkloadRows, DeleteMovesWholeRecordsUp) {
    Model m = numberedWorkloads(5);
    ASSERT_TRUE(deleteWorkloadRow(m, 2));
    EXPECT_EQ(m.configuration.workloadCount, 4);
    EXPECT_EQ(workloadNames(m, 1, 5), (std::vector<std::string>{"W1", "W3", "W4", "W5", "W5"}));
    const Workload& moved = m.workloads[2];
    EXPECT_EQ(moved.xetaPathLength, 103);
    EXPECT_EQ(moved.yotaPathLength, 203);
    EXPECT_EQ(moved.transactionType.str(), "B");
    EXPECT_FLOAT_EQ(moved.simulatedUserCount, 3.5f);
    EXPECT_FLOAT_EQ(m.workloads[1].simulatedUserCount, -1); // rows before the deleted one stay

    // The last workload: nothing moves, the count drops.
    ASSERT_TRUE(deleteWorkloadRow(m, 4));
    EXPECT_EQ(m.configuration.workloadCount, 3);
    EXPECT_EQ(workloadNames(m, 1, 4), (std::vector<std::string>{"W1", "W3", "W4", "W5"}));
}

TEST(WorkloadRows, RepeatPutsTheCopyRightAfter) {
    Model m = numberedWorkloads(4);
    ASSERT_TRUE(repeatWorkloadRow(m, 1));
    EXPECT_EQ(workloadNames(m, 1, 5), (std::vector<std::string>{"W1", "W1", "W2", "W3", "W4"}));
    EXPECT_FLOAT_EQ(m.workloads[2].userCount, 1.5f); // a batch workload's 1.5 jobs copied whole
    EXPECT_FLOAT_EQ(m.workloads[2].simulatedUserCount, 1.5f);
    ASSERT_TRUE(repeatWorkloadRow(m, 5)); // the last workload's copy goes to count + 1
    EXPECT_EQ(m.configuration.workloadCount, 6);
    EXPECT_EQ(m.workloads[6].name.trimmed(), "W4");
}

TEST(WorkloadRows, RefusedOperationsChangeNothing) {
    struct Case {
        const char* what;
        bool repeat;
        int count, limit, n;
    } cases[] = {
        {"delete the only workload", false, 1, 40, 1},
        {"repeat at the limit", true, 40, 40, 3},
        {"repeat at a small screen's limit", true, 15, 15, 3},
        {"a limit above the table's rows", true, 40, 99, 40},
        {"delete a workload not in use", false, 5, 40, 6},
        {"repeat a workload not in use", true, 5, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = numberedWorkloads(c.count, c.limit);
        const bool done = c.repeat ? repeatWorkloadRow(m, c.n) : deleteWorkloadRow(m, c.n);
        EXPECT_FALSE(done);
        EXPECT_EQ(m.configuration.workloadCount, c.count);
        EXPECT_EQ(workloadNames(m, 0, kMaxWorkloads),
                  workloadNames(numberedWorkloads(c.count), 0, kMaxWorkloads));
    }
    // One below the limit, Repeat works once.
    Model m = numberedWorkloads(14, 15);
    EXPECT_TRUE(repeatWorkloadRow(m, 14));
    EXPECT_FALSE(repeatWorkloadRow(m, 14));
}

TEST(Selection, ToggleAndStaleRows) {
    EXPECT_EQ(toggledSelection(-1, 3), 2);
    EXPECT_EQ(toggledSelection(2, 3), -1); // selecting the selected row again clears it
    EXPECT_EQ(toggledSelection(2, 5), 4);
    EXPECT_EQ(selectionInUse(4, 5), 4);
    EXPECT_EQ(selectionInUse(4, 4), -1); // the last LPAR was selected and deleted
    EXPECT_EQ(selectionInUse(-1, 4), -1);
    EXPECT_EQ(selectionInUse(-7, 4), -1);
}

TEST(Selection, FollowsItsRowWhenRowsMove) {
    struct Case {
        std::int16_t selection;
        bool insert;
        int row;
        std::int16_t after;
    } cases[] = {
        {4, false, 2, 3},  // LPAR 5 selected, LPAR 2 deleted: the same LPAR is now number 4
        {4, false, 5, -1}, // the selected one deleted
        {4, false, 6, 4},  // a later one deleted
        {4, true, 3, 5},   // a row put in before it
        {4, true, 5, 5},   // put in at its place: it moves down
        {4, true, 6, 4},   // put in right after it (a Repeat of the selected row)
        {-1, false, 1, -1}, {-1, true, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection << (c.insert ? " insert " : " delete ") << c.row);
        EXPECT_EQ(c.insert ? selectionAfterInsert(c.selection, c.row)
                           : selectionAfterDelete(c.selection, c.row),
                  c.after);
    }
}

} // namespace
} // namespace quellsim
