// The date/time grid read from a general LPAR extract and the pick of one cell.

#include <gtest/gtest.h>

#include "build_fixtures.h"
#include "modelbuild/interval_pick.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

using test::LparRow;
using test::ScriptedUserPort;

// Header names PROD and TEST, the latter padded with blanks; each row gives date, time, one busy
// figure per LPAR and then the total, so the grid has Sysid, Date, Time, two LPAR columns and
// Total: six columns.
const std::string kTwoLpars =
    test::lparExtract({"PROD", "TEST  "}, {{"12/01/2026", "10.00.00", {40, 20, 65}},
                                           {"12/01/2026", "10.15.00", {41, 21, 66}},
                                           {"12/01/2026", "10.30.00", {42.5, 7.126, 55}}});

TEST(IntervalPick, PickingAnLparCellFillsTheIntervalAndEveryLparOfItsRow) {
    ScriptedUserPort port;
    const auto grid = readLparExtractGrid(kTwoLpars, port);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columnCount(), 6);
    ASSERT_EQ(grid->rows.size(), 3u); // the quoted blank of line 2 is no row
    // Grid cells are text with two decimals, so 42.5 becomes "42.50" and 7.126 becomes "7.13", and
    // the Sysid cell reads SYS1.
    EXPECT_EQ(grid->rows[2],
              (std::vector<std::string>{"SYS1", "12/01/2026", "10.30.00", "42.50", "7.13", "55.00"}));

    BuildState state;
    // Row 3 counts data rows from 1, so it is rows[2] at 10.30.00; column 4 counts from 0 past
    // Sysid, Date, Time and PROD, so it is TEST.
    ASSERT_TRUE(pickInterval(*grid, 3, 4, state));
    const IntervalSelection& s = state.interval;
    EXPECT_EQ(s.lparName, "TEST"); // the header's trailing blanks go
    EXPECT_EQ(s.lparCount, 2);
    EXPECT_EQ(s.gridRow, 3.0f);
    EXPECT_EQ(s.date.str(), "12/01/2026");
    EXPECT_EQ(s.time.str(), "10.30.00");
    EXPECT_DOUBLE_EQ(s.lparBusyPercent, 7.13); // the grid's two decimals, not the extract's three
    EXPECT_DOUBLE_EQ(s.totalBusyPercent, 55);
    // The pick fills every LPAR of the picked row, numbered from 1 in header order: PROD at 1,
    // TEST at 2.
    EXPECT_EQ(state.intervalLpars[kGeneralType][1].name, "PROD");
    EXPECT_EQ(state.intervalLpars[kGeneralType][2].name, "TEST");
    EXPECT_FLOAT_EQ(state.intervalLpars[kGeneralType][1].busyPercent, 42.5f);
    EXPECT_FLOAT_EQ(state.intervalLpars[kGeneralType][2].busyPercent, 7.13f);
    EXPECT_TRUE(port.messages.empty());
}

TEST(IntervalPick, OnlyLparColumnsCanBePickedAndARefusedPickChangesNothing) {
    ScriptedUserPort port;
    const auto grid = readLparExtractGrid(kTwoLpars, port);
    ASSERT_TRUE(grid);
    BuildState state;
    ASSERT_TRUE(pickInterval(*grid, 1, 3, state));
    // Copy taken after the valid pick of PROD at 10.00.00, to show that none of the refused picks
    // below touch the selection.
    const BuildState before = state;
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{2, 5}, {2, 2}, {2, 0}, {0, 3}, {4, 3}, {2, 6}}) {
        // Refused in turn: the Total column 5, the Time column 2 and Sysid column 0, row 0 before
        // the first, row 4 past the three rows, and column 6 past the last.
        EXPECT_FALSE(pickInterval(*grid, row, column, state)) << row << "," << column;
    }
    EXPECT_EQ(state.interval.time.str(), before.interval.time.str());
    EXPECT_EQ(state.interval.lparName, "PROD");
    EXPECT_EQ(state.interval.lparBusyPercent, before.interval.lparBusyPercent);
}

TEST(IntervalPick, TheTotalOfAFourColumnExtractIsItsOnlyBusyColumn) {
    ScriptedUserPort port;
    const auto grid =
        readLparExtractGrid(test::singleImageExtract({{"12/01/2026", "10.00.00", {72.25}}}), port);
    ASSERT_TRUE(grid);
    BuildState state;
    // With only Sysid, Date, Time and Total, column 3 is the total itself: the selection is named
    // Total, counts no LPARs, and its LPAR and total figures are equal.
    ASSERT_TRUE(pickInterval(*grid, 1, 3, state));
    EXPECT_EQ(state.interval.lparName, "Total");
    EXPECT_EQ(state.interval.lparCount, 0);
    EXPECT_DOUBLE_EQ(state.interval.lparBusyPercent, 72.25);
    EXPECT_DOUBLE_EQ(state.interval.totalBusyPercent, 72.25);
}

TEST(IntervalPick, FieldsAreSplitAtCommasOutsideQuotesAndDateAndTimeTakeTheirWidths) {
    ScriptedUserPort port;
    // The quoted A,B stays one field; the quoted blank second line, the short line ab and the
    // empty line make no row.
    const std::string text = "Sysid,Date,Time,\"A,B\",C,Total\r\n\" \"\r\n"
                             "\"S1\",\"12/01/2026XX\",\"10.00\",1,2,3\r\nab\r\n\r\n";
    const auto grid = readLparExtractGrid(text, port);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->header, (std::vector<std::string>{"Sysid", "Date", "Time", "A,B", "C", "Total"}));
    ASSERT_EQ(grid->rows.size(), 1u);
    BuildState state;
    ASSERT_TRUE(pickInterval(*grid, 1, 4, state));
    // The date is cut to its ten characters, dropping XX, while the five-character time is padded
    // with blanks to eight.
    EXPECT_EQ(state.interval.date.str(), "12/01/2026");
    EXPECT_EQ(state.interval.time.str(), "10.00   ");
    EXPECT_DOUBLE_EQ(state.interval.lparBusyPercent, 2);
}

TEST(IntervalPick, TheGridKeeps998RowsAndSaysSoAtThe999th) {
    // At 998 lines all fit and nothing is said; at 999 and 1200 the grid still stops at 998 rows
    // and the port gets a single message, not one per extra line.
    for (const int lines : {998, 999, 1200}) {
        std::vector<LparRow> rows;
        for (int i = 0; i < lines; ++i)
            rows.push_back({"12/01/2026", "10.00.00", {double(i), double(i)}});
        ScriptedUserPort port;
        const auto grid = readLparExtractGrid(test::lparExtract({"ONE"}, rows), port);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->rows.size(), 998u);
        if (lines == 998) {
            EXPECT_TRUE(port.messages.empty());
        } else {
            ASSERT_EQ(port.messages.size(), 1u);
            EXPECT_EQ(port.messages[0].title, "Row Count Too Large");
            EXPECT_EQ(port.messages[0].text, "Maximum # of Rows exceeds limit of 1000");
        }
    }
}

TEST(IntervalPick, ExtractsThatOfferNothingOrDoNotFitAreRefused) {
    std::vector<std::string> sixty, sixtyOne;
    // Each row needs one busy figure per LPAR plus one for the total: 61 figures for 60 LPARs, 62
    // for 61.
    std::vector<double> busy60(61, 1.0), busy61(62, 1.0);
    for (int i = 1; i <= 61; ++i)
        (i <= 60 ? sixty : sixtyOne).push_back("L" + std::to_string(i));
    // sixtyOne held only L61; putting L1 to L60 before it gives 61 names in order.
    sixtyOne.insert(sixtyOne.begin(), sixty.begin(), sixty.end());
    std::string longLine = "S,D,T";
    // Three fields plus 118 make 121; dropping the last ",1" below gives 120, which is accepted
    // while 121 is refused.
    for (int i = 0; i < 118; ++i)
        longLine += ",1";
    const struct {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"empty", "", false},
        {"three header fields", "Sysid,Date,Time\r\n\" \"\r\nS,D,T\r\n", false},
        {"no data line", "Sysid,Date,Time,Total\r\n\" \"\r\n", false},
        {"60 LPARs", test::lparExtract(sixty, {{"12/01/2026", "10.00.00", busy60}}), true},
        {"61 LPARs", test::lparExtract(sixtyOne, {{"12/01/2026", "10.00.00", busy61}}), false},
        {"121 fields in a line", "Sysid,Date,Time,Total\r\n" + longLine + "\r\n", false},
        {"120 fields in a line",
         "Sysid,Date,Time,Total\r\n" + longLine.substr(0, longLine.size() - 2) + "\r\n", true},
    };
    for (const auto& c : cases) {
        ScriptedUserPort port;
        // Each case gets a fresh port so one case's messages do not carry into the next; only
        // whether a grid comes back is checked.
        EXPECT_EQ(readLparExtractGrid(c.text, port).has_value(), c.accepted) << c.what;
    }
}

} // namespace
} // namespace quellsim
