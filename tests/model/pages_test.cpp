#include "model/pages.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

struct WorkloadPageCase {
    int first, count;
    int shown;
    bool button, saysNext;
    int underRow;
};

TEST(WorkloadPage, RowsAndPageButton) {
    const WorkloadPageCase cases[] = {
        {1, 20, 20, false, true, 0}, // one page, no button
        {1, 21, 20, true, true, 19}, // Next under the twentieth row
        {21, 21, 1, true, false, 0}, // workload 21 alone, Back right under it
        {21, 40, 20, true, false, 19},  {1, 15, 15, false, true, 0},
        {21, 20, 0, false, true, 0}, // first row beyond the count: nothing shown, no button
        {41, 40, 0, false, true, 0},    {0, 5, 5, false, true, 0}, // never a row 0 or below
        {-7, 3, 3, false, true, 0},     {1, -4, 0, false, true, 0},
        {30000, 40, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
        const PageRows page = workloadPageRows(c.first, c.count);
        EXPECT_GE(page.first, 1);
        EXPECT_EQ(page.shown, c.shown);
        const WorkloadPageButton b = workloadPageButton(c.first, c.count);
        EXPECT_EQ(b.shown, c.button);
        if (c.button) {
            EXPECT_EQ(b.saysNext, c.saysNext);
            EXPECT_EQ(b.underRow, c.underRow);
        }
    }
    EXPECT_EQ(otherWorkloadPage(1), 21);
    EXPECT_EQ(otherWorkloadPage(21), 1);
}

struct LparPageCase {
    int first, rows;
    int start, shown;
    bool buttons, back, next;
    int underRow;
};

TEST(LparPage, RowsAndBackNext) {
    const LparPageCase cases[] = {
        {1, 15, 1, 15, false, false, false, 0},
        {1, 16, 1, 15, true, false, true, 14},
        {16, 16, 16, 1, true, true, false, 0},  // LPAR 16 alone, both under row 0
        {31, 46, 31, 15, true, true, true, 14}, // 46 > 45
        {31, 45, 31, 15, true, true, false, 14},
        {46, 60, 46, 15, true, true, false, 14},
        {1, 0, 1, 1, false, false, false, 0}, // no rows in use still shows LPAR 1
        // A page left behind by a shrinking table steps back to the last page with rows.
        {31, 20, 16, 5, true, true, false, 4},
        {46, 16, 16, 1, true, true, false, 0},
        {16, 10, 1, 10, false, false, false, 0},
        {32000, 60, 46, 15, true, true, false, 14},
        {-3, 4, 1, 4, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " rows " << c.rows);
        const PageRows page = lparPageRows(c.first, c.rows);
        EXPECT_EQ(page.first, c.start);
        EXPECT_EQ(page.shown, c.shown);
        const LparPageButtons b = lparPageButtons(c.first, c.rows);
        EXPECT_EQ(b.shown, c.buttons);
        if (c.buttons) {
            EXPECT_EQ(b.backEnabled, c.back);
            EXPECT_EQ(b.nextEnabled, c.next);
            EXPECT_EQ(b.underRow, c.underRow);
        }
    }
}

TEST(LparPage, StepsRefuseBeyondTheTable) {
    struct Case {
        int first, step, rows, to;
    } cases[] = {
        {1, -15, 30, 0}, {1, 15, 15, 0}, {1, 15, 16, 16}, {16, -15, 16, 1}, {31, 15, 45, 0}, {31, 15, 46, 46},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lparPageStep(c.first, c.step, c.rows), c.to) << c.first << c.step;
}

} // namespace
} // namespace quellsim
