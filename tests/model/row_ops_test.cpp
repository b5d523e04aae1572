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

TEST(Selection, ToggleAndStaleRows) {
    EXPECT_EQ(toggledSelection(-1, 3), 2);
    EXPECT_EQ(toggledSelection(2, 3), -1); // selecting the selected row again clears it
    EXPECT_EQ(toggledSelection(2, 5), 4);
    EXPECT_EQ(selectionInUse(4, 5), 4);
    EXPECT_EQ(selectionInUse(4, 4), -1); // the last LPAR was selected and deleted
    EXPECT_EQ(selectionInUse(-1, 4), -1);
}

} // namespace
} // namespace quellsim
