/*
 * Checks the workload and LPAR clipboards used by the edit commands and the refusals that guard
 * them. A selection is the row number less one; a successful cut or insert sets it to -1, and
 * insert places the clipboard record after the selected row. Copy and cut fill the clipboard, and
 * insert leaves it full so the same record can go in again. The refusal functions give a text, a
 * title and a beep flag, and each refused command returns false without touching the tables, the
 * selection or the clipboard.
 */
#include "model/edit_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellsim {
namespace {

// Rows from 0 to each table's maximum carry values built from their index, so a moved or copied
// row can be recognised. lparCount starts equal to lparRows.
Model sample(int workloads, int lparRows) {
    Model m;
    m.configuration.workloadCount = static_cast<std::int16_t>(workloads);
    m.configuration.lparRows = static_cast<std::int16_t>(lparRows);
    m.configuration.lparCount = static_cast<std::int16_t>(lparRows);
    for (int n = 0; n <= kMaxWorkloads; ++n) {
        Workload& w = m.workloads[n];
        w.name = "W" + std::to_string(n);
        w.priority = static_cast<std::int16_t>(n);
        w.pathLength = n;
        w.xetaPathLength = 100 + n;
        w.yotaPathLength = 200 + n;
        w.arrivalRate = 10 * n;
        w.userCount = static_cast<float>(n);
        w.transactionType = "S";
    }
    for (int n = 0; n <= kMaxLpars; ++n) {
        Lpar& l = m.lpars[n];
        l.name = "L" + std::to_string(n);
        l.logicalCpus = static_cast<float>(n);
        l.weight = 5.0f * n;
        l.mips = 100.0 * n;
        l.capped = "Y";
    }
    return m;
}

std::vector<std::string> workloadNames(const Model& m, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(m.workloads[i].name.trimmed());
    return out;
}

std::vector<std::string> lparNames(const Model& m, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(m.lpars[i].name);
    return out;
}

// Copy index 4 is workload 5, and selection 7 is workload 8. So the copy goes in as workload 9, W9
// and W10 move to rows 10 and 11, and the count goes from 10 to 11.
TEST(WorkloadClipboard, CopyFiveInsertAfterEightGivesWorkloadNine) {
    Model m = sample(10, 1);
    WorkloadClipboard clip;
    ASSERT_TRUE(copyWorkload(m, 4, clip));
    EXPECT_EQ(clip.full, 1);
    std::int16_t selection = 7;
    ASSERT_TRUE(insertWorkload(m, selection, clip));
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(m.configuration.workloadCount, 11);
    EXPECT_EQ(workloadNames(m, 7, 11), (std::vector<std::string>{"W7", "W8", "W5", "W9", "W10"}));
    // The inserted row carries all of workload 5's values, its specialty path lengths included.
    const Workload& w = m.workloads[9];
    EXPECT_EQ(w.priority, 5);
    EXPECT_EQ(w.arrivalRate, 50);
    EXPECT_EQ(w.xetaPathLength, 105);
    EXPECT_EQ(w.yotaPathLength, 205);
    // The moved workloads keep their own specialty path lengths.
    EXPECT_EQ(m.workloads[10].xetaPathLength, 109);
    EXPECT_EQ(m.workloads[10].yotaPathLength, 209);
    // The clipboard stays full: the same record goes in again.
    selection = 0;
    ASSERT_TRUE(insertWorkload(m, selection, clip));
    EXPECT_EQ(m.workloads[2].name.trimmed(), "W5");
}

// Selection 1 cuts workload 2. The rows after it move up one, so row 2 now holds W3 with its own
// path length 203, and the count drops from 4 to 3.
TEST(WorkloadClipboard, CutTakesTheWorkloadOut) {
    Model m = sample(4, 1);
    WorkloadClipboard clip;
    std::int16_t selection = 1;
    ASSERT_TRUE(cutWorkload(m, selection, clip));
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(m.configuration.workloadCount, 3);
    EXPECT_EQ(workloadNames(m, 1, 3), (std::vector<std::string>{"W1", "W3", "W4"}));
    EXPECT_EQ(clip.name.trimmed(), "W2");
    EXPECT_EQ(m.workloads[2].yotaPathLength, 203);
}

// Workload 1, of type B, is copied and inserted after workload 2, so it lands in row 3. Its user
// count comes back whole, rounded half to even and held to -32768..32767, and simulatedUserCount
// takes the same value.
TEST(WorkloadClipboard, UsersComeBackWholeHalvesToEvenAndSaturate) {
    struct Case {
        float users;
        float back;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {1e9f, 32767}, {-1e9f, -32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.users);
        Model m = sample(2, 1);
        m.workloads[1].userCount = c.users;
        m.workloads[1].transactionType = "B";
        WorkloadClipboard clip;
        ASSERT_TRUE(copyWorkload(m, 0, clip));
        std::int16_t selection = 1;
        ASSERT_TRUE(insertWorkload(m, selection, clip));
        EXPECT_FLOAT_EQ(m.workloads[3].userCount, c.back);
        EXPECT_FLOAT_EQ(m.workloads[3].simulatedUserCount, c.back);
    }
}

// Cutting LPAR 3 lowers the rows in use from 5 to 4 but leaves lparCount at 5.
TEST(LparClipboard, CopyCutAndInsertChangeTheRowsInUseOnly) {
    Model m = sample(1, 5);
    m.lpars[3].logicalCpus = 1.5f;
    m.lpars[3].mips = 1234.56789;
    LparClipboard clip;
    std::int16_t selection = 2;
    ASSERT_TRUE(cutLpar(m, selection, clip));
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(m.configuration.lparRows, 4);
    EXPECT_EQ(m.configuration.lparCount, 5);
    EXPECT_EQ(lparNames(m, 1, 4), (std::vector<std::string>{"L1", "L2", "L4", "L5"}));
    // LPAR 1 may be selected for Insert: the record becomes LPAR 2.
    selection = 0;
    ASSERT_TRUE(insertLpar(m, selection, clip));
    EXPECT_EQ(m.configuration.lparRows, 5);
    EXPECT_EQ(lparNames(m, 1, 5), (std::vector<std::string>{"L1", "L3", "L2", "L4", "L5"}));
    EXPECT_FLOAT_EQ(m.lpars[2].logicalCpus, 2.0f);                // 1.5 comes back whole, to even
    EXPECT_EQ(m.lpars[2].mips, static_cast<double>(1234.56789f)); // single precision
    EXPECT_EQ(m.lpars[2].capped.str(), "Y");
}

// Each case gives the command, the rows in use, the selection and whether the clipboard is full,
// with the expected refusal or nullptr when the command is allowed. Where two rules apply the
// first wins: full workloads with an empty clipboard gets the maximum message, not the clipboard
// one. A selection at or past the rows in use, as 5 with five workloads, counts as none selected.
// LPAR 1 can't be copied or cut, yet inserting after it is allowed.
TEST(EditRefusals, FirstApplicableRefusalInTableOrder) {
    struct Case {
        const char* what;
        bool lpar;
        EditCommand command;
        int count;     // workloads or LPAR rows in use
        int selection; // number - 1
        bool full;
        const char* text; // nullptr: allowed
        const char* title;
        bool beep;
    } cases[] = {
        {"no workload", false, EditCommand::Copy, 5, -1, true,
         "One Workload must be Selected to use Edit Function", "Invalid Function", false},
        {"stale workload", false, EditCommand::Insert, 5, 5, true,
         "One Workload must be Selected to use Edit Function", "Invalid Function", false},
        {"last workload", false, EditCommand::Cut, 1, 0, true, "Cannot Cut last remaining Workload",
         "Invalid", true},
        {"copy of the only workload", false, EditCommand::Copy, 1, 0, false, nullptr, nullptr, false},
        {"full workloads", false, EditCommand::Insert, 40, 0, false,
         "Workload count at maximum, cannot add another Workload", "Invalid", true},
        {"empty clipboard", false, EditCommand::Insert, 39, 0, false, "No Workloads copied to Clipboard",
         "Invalid", true},
        {"workload insert", false, EditCommand::Insert, 39, 38, true, nullptr, nullptr, false},
        {"no LPAR", true, EditCommand::Insert, 5, -1, false, "One LPAR must be Selected to use Edit Function",
         "Invalid Function", false},
        {"stale LPAR", true, EditCommand::Cut, 5, 7, true, "One LPAR must be Selected to use Edit Function",
         "Invalid Function", false},
        {"copy LPAR 1", true, EditCommand::Copy, 5, 0, true, "Cannot Cut/Copy LPAR # 1", "Invalid", false},
        {"cut LPAR 1", true, EditCommand::Cut, 5, 0, true, "Cannot Cut/Copy LPAR # 1", "Invalid", false},
        {"full LPARs", true, EditCommand::Insert, 60, 3, false,
         "LPAR count at maximum, cannot add another LPAR", "Invalid", true},
        {"59 LPARs", true, EditCommand::Insert, 59, 58, true, nullptr, nullptr, false},
        {"empty LPAR clipboard", true, EditCommand::Insert, 59, 3, false, "No LPARs copied to Clipboard",
         "Invalid", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table under test gets count rows and the other table gets 3.
        Model m = sample(c.lpar ? 3 : c.count, c.lpar ? c.count : 3);
        const auto sel = static_cast<std::int16_t>(c.selection);
        WorkloadClipboard wclip;
        LparClipboard lclip;
        // Both clipboards share the case's full flag, so their flags sum to 2 or 0 afterwards if
        // the refused command left them alone.
        wclip.full = lclip.full = c.full ? 1 : 0;
        const auto refusal = c.lpar ? lparEditRefusal(c.command, m, sel, lclip)
                                    : workloadEditRefusal(c.command, m, sel, wclip);
        if (!c.text) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->title, c.title);
        EXPECT_EQ(refusal->beep, c.beep);

        // A refused command changes neither the tables nor the selection nor the clipboard.
        const Model before = m;
        std::int16_t selection = sel;
        bool done = false;
        // Each command runs through its own edit function with the case's selection, so the
        // function's own checks are tested, not only the refusal function's.
        if (c.lpar) {
            done = c.command == EditCommand::Copy  ? copyLpar(m, selection, lclip)
                   : c.command == EditCommand::Cut ? cutLpar(m, selection, lclip)
                                                   : insertLpar(m, selection, lclip);
        } else {
            done = c.command == EditCommand::Copy  ? copyWorkload(m, selection, wclip)
                   : c.command == EditCommand::Cut ? cutWorkload(m, selection, wclip)
                                                   : insertWorkload(m, selection, wclip);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(selection, sel);
        EXPECT_EQ(wclip.full + lclip.full, c.full ? 2 : 0);
        EXPECT_EQ(m.configuration.workloadCount, before.configuration.workloadCount);
        EXPECT_EQ(m.configuration.lparRows, before.configuration.lparRows);
        EXPECT_EQ(workloadNames(m, 0, kMaxWorkloads), workloadNames(before, 0, kMaxWorkloads));
        EXPECT_EQ(lparNames(m, 0, kMaxLpars), lparNames(before, 0, kMaxLpars));
    }
    EXPECT_EQ(configurationScreenRefusal().text, "Edit Function only Valid for Workload and LPAR Screens");
    EXPECT_EQ(configurationScreenRefusal().title, "Invalid Function");
}

// The maximum follows the model's workloadLimit, here 15, not only the table's 40: fifteen
// workloads already refuse an insert.
TEST(EditRefusals, InsertAtASmallScreensLimit) {
    Model m = sample(15, 1);
    m.workloadLimit = 15;
    WorkloadClipboard clip;
    clip.full = 1;
    const auto refusal = workloadEditRefusal(EditCommand::Insert, m, 0, clip);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text, "Workload count at maximum, cannot add another Workload");
}

} // namespace
} // namespace quellsim
