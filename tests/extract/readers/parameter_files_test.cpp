#include <gtest/gtest.h>

#include "extract/readers/parameter_files.h"

using namespace quellsim;

namespace {

struct Period {
    int group, period, priority;
    std::string name;
};

// Each group is looked up and its priority and name are compared at the given period index, with
// the file text named in any failure.
void expectPeriods(const std::vector<IpsEntry>& table, const std::vector<Period>& periods, const char* file) {
    for (const Period& p : periods) {
        const IpsEntry* e = FindIpsEntry(table, p.group);
        ASSERT_TRUE(e) << file << ": group " << p.group;
        EXPECT_EQ(e->priority[p.period], p.priority)
            << file << ": group " << p.group << " period " << p.period;
        EXPECT_EQ(e->name[p.period], p.name) << file << ": group " << p.group << " period " << p.period;
    }
}

} // namespace

// The cases pin these rules. A comment on a later line names that period and the ones after it,
// and an unclosed comment runs to the line end. A quote in a comment becomes a blank, and a
// commented-out PGN adds nothing. A DP value the reader can't take leaves priority 0. PGN=0 adds
// an entry, yet the lookup still finds the built-in group 0.
TEST(IpsParameterFile, EntriesPrioritiesAndNames) {
    struct Case {
        const char* file;
        std::vector<Period> periods;
        std::size_t entries;
    } cases[] = {
        {"PGN=1,(DMN=1,DP=F3) /* TSO */\r\n", {{1, 1, 58, " TSO "}}, 2},
        {"PGN=2,(DP=M5) /* BATCH */\r\n(DP=F32)\r\n(DP=F94)\r\n",
         {{2, 1, 85, " BATCH "}, {2, 2, 61, " BATCH "}, {2, 3, 159, " BATCH "}},
         2},
        {"PGN=2,(DP=M5)\r\n(DP=F32) /* NIGHT */\r\n(DP=F94)\r\n",
         {{2, 1, 85, "PGN 2 PER 1"}, {2, 2, 61, " NIGHT "}, {2, 3, 159, " NIGHT "}},
         2},
        {"PGN =7, DP=F2\n", {{7, 1, 42, "PGN 7 PER 1"}}, 2},
        {"/* PGN=9 */\r\n", {{0, 1, 255, "Highest Priority"}}, 1},
        {"DP=F3,\r\n", {{0, 1, 255, "Highest Priority"}, {0, 2, 58, "PGN 0 PER 2"}}, 1},
        {"PGN=0,(DP=F1) /* MINE */\r\n", {{0, 1, 255, "Highest Priority"}}, 2},
        {"PGN=4,(DP=F30),(DP=M52) /* ONLINE\r\n", {{4, 1, 59, " ONLINE"}}, 2},
        {"PGN=3,(DP=M52),\r\n", {{3, 1, 85, "PGN 3 PER 1"}}, 2},
        {"PGN=6,(DP=F35),\r\n(DP=F123),\r\n(DP=5),\r\n(DP=F;),\r\n(DP=F9)\r\n",
         {{6, 1, 0, "PGN 6 PER 1"},
          {6, 2, 0, "PGN 6 PER 2"},
          {6, 3, 0, "PGN 6 PER 3"},
          {6, 4, 0, "PGN 6 PER 4"},
          {6, 5, 154, "PGN 6 PER 5"}},
         2},
        {"PGN=8,(DP=F1) /* say \"hi\" */\r\n", {{8, 1, 26, " say  hi  "}}, 2},
        {"", {{0, 1, 255, "Highest Priority"}}, 1},
    };
    for (const Case& c : cases) {
        const auto table = ReadIpsParameterFile(c.file);
        EXPECT_EQ(table.size(), c.entries) << c.file;
        expectPeriods(table, c.periods, c.file);
    }
    // An empty text holds only group 0, so group 1 is not found.
    EXPECT_FALSE(FindIpsEntry(ReadIpsParameterFile(""), 1));
}

// In the LineComment naming, a DP line's comment names only its own period. The later periods take
// the PGN line's name, or the default when it has none.
TEST(IpsParameterFile, TheCmfNamingGivesADpLinesCommentToItsOwnPeriodOnly) {
    struct Case {
        const char* file;
        std::vector<Period> periods;
    } cases[] = {
        {"PGN=2,(DP=M5)\r\n(DP=F32) /* NIGHT */\r\n(DP=F94)\r\n",
         {{2, 1, 85, "PGN 2 PER 1"}, {2, 2, 61, " NIGHT "}, {2, 3, 159, "PGN 2 PER 3"}}},
        {"PGN=2,(DP=M5) /* BATCH */\r\n(DP=F32) /* NIGHT */\r\n(DP=F94)\r\n",
         {{2, 1, 85, " BATCH "}, {2, 2, 61, " NIGHT "}, {2, 3, 159, " BATCH "}}},
        // A new entry without a comment forgets the last entry's name.
        {"PGN=3,(DP=F1) /* A */\r\nPGN=4,(DP=F2)\r\n", {{3, 1, 26, " A "}, {4, 1, 42, "PGN 4 PER 1"}}},
    };
    for (const Case& c : cases)
        expectPeriods(ReadIpsParameterFile(c.file, IpsPeriodNaming::LineComment), c.periods, c.file);
}

// With 1300 groups the table holds kMaxParameterEntries entries: group 1199 is in and group 1200
// is not. Forty period lines leave period 30 holding its priority 42. A group number of 99999999
// is kept as 32767.
TEST(IpsParameterFile, TablesStayWithinTheirLimits) {
    std::string many;
    for (int g = 1; g <= 1300; ++g)
        many += "PGN=" + std::to_string(g) + ",(DP=F1)\r\n";
    std::string periods = "PGN=1,";
    for (int p = 0; p < 40; ++p)
        periods += "\r\n(DP=F2)";
    periods += "\r\n";
    const auto full = ReadIpsParameterFile(many);
    EXPECT_EQ(full.size(), kMaxParameterEntries);
    EXPECT_TRUE(FindIpsEntry(full, 1199));
    EXPECT_FALSE(FindIpsEntry(full, 1200));
    const auto longGroup = ReadIpsParameterFile(periods);
    EXPECT_EQ(longGroup[1].priority[30], 42);
    EXPECT_EQ(ReadIpsParameterFile("PGN=99999999,(DP=F1)\r\n")[1].performanceGroup, 32767);
}

// A number at the line's end with no comma still counts. Only the first of two comments names the
// group. XRPGN is read as a group, and a line without RPGN= adds nothing, leaving four entries.
TEST(IcsParameterFile, ReportGroupsAndTheirNames) {
    const auto table = ReadIcsParameterFile("RPGN=100 /* PROD ONLINE */\r\nRPGN=101,\r\nno group here\r\n"
                                            "RPGN=102\nXRPGN=103,/* A */ /* B */\r\n");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(FindIcsEntry(table, 100)->name, " PROD ONLINE ");
    EXPECT_EQ(FindIcsEntry(table, 101)->name, "");
    EXPECT_EQ(FindIcsEntry(table, 102)->name, ""); // a number at the line's end is taken
    EXPECT_EQ(FindIcsEntry(table, 103)->name, " A ");
    EXPECT_FALSE(FindIcsEntry(table, 104));
    std::string many;
    for (int g = 1; g <= 1300; ++g)
        many += "RPGN=" + std::to_string(g) + ",\r\n";
    EXPECT_EQ(ReadIcsParameterFile(many).size(), kMaxParameterEntries);
}
