// The goal-mode scratch rows and the second pass that turns them into WGL.RPT and RWGL.RPT.
#include <gtest/gtest.h>

#include <filesystem>

#include "extract/passes/scratch_copy.h"
#include "extract/writers/extract_files.h"
#include "extract/writers/goal_extracts.h"

using namespace quellsim;

namespace {

// Builds a scratch row with fixed figures apart from system, date, time, class, period, priority
// and CPU. Every optional field starts set, so a test can reset one to see how an empty value is
// written.
GoalWorkloadRow workloadRow(const char* sysid, const char* date, const char* time, const char* serviceClass,
                            int period, int priority, float cpu) {
    GoalWorkloadRow r;
    r.sysid = sysid;
    r.date = date;
    r.time = time;
    r.workload = "PRODWKL ";
    r.serviceClass = serviceClass;
    r.period = static_cast<std::int16_t>(period);
    r.priority = static_cast<std::int16_t>(priority);
    r.cpuPercent = cpu;
    // Total is a quarter of CPU, so 30.1 gives the 7.525 and 30 gives the 7.5 that the expected
    // rows carry.
    r.totalPercent = cpu / 4;
    r.xetaOnGeneral = 1.5;
    r.xetaPercent = 2;
    r.yotaOnGeneral = 0.5;
    r.yotaPercent = 0;
    r.mpl = 3.5f;
    r.transactionRate = 12.25f;
    r.velocity = 45.6f;
    r.performanceIndex = 0.9f;
    r.goal = 40;
    r.ioStartRate = 101.5f;
    r.responseTime = 0.25;
    return r;
}

// Leaves the YOTA pair unset, so a Kpx record of this row writes two empty items there, as in
// "8,2,0.25,1,,,2,0.5".
ReportClassRow reportRow(const char* sysid, const char* time, const char* name, float cpu) {
    ReportClassRow r;
    r.sysid = sysid;
    r.date = "08/08/2026";
    r.time = time;
    r.name = name;
    r.cpuPercent = cpu;
    r.totalPercent = cpu / 4;
    r.xetaOnGeneral = 0.25;
    r.xetaPercent = 1;
    r.mpl = 2;
    r.transactionRate = 0.5f;
    return r;
}

// Gives the first-pass text the extracts read: the two-line header, then one record per row in the
// given order.
std::string scratch(GoalVariant variant, const std::vector<GoalWorkloadRow>& rows) {
    std::string s = goalWorkloadScratchHeader(variant);
    for (const auto& r : rows)
        s += goalWorkloadScratchRecord(r, variant);
    return s;
}

// Does the same as scratch, but for the report-class scratch text.
std::string reportScratch(GoalVariant variant, const std::vector<ReportClassRow>& rows) {
    std::string s = reportClassScratchHeader(variant);
    for (const auto& r : rows)
        s += reportClassScratchRecord(r, variant);
    return s;
}

// Splits on CR LF and drops the terminators. An empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    // start reaches the end only when the last line ends in CR LF; otherwise trailing text would
    // be dropped silently, so the test fails instead.
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return out;
}

// Counts commas outside double quotes, plus one, so `"a,b",,1` has 3 items and an empty line has
// 1.
std::size_t itemCount(const std::string& line) {
    std::size_t n = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            ++n;
    }
    return n;
}

} // namespace

// goalKey builds "A", the priority zero-padded to three digits, the service class exactly as given
// (its trailing blanks kept, none added), then the period. For example, 5, "SYSSTC  ", 1 gives
// "A005SYSSTC  1", and "DISCR" stays five characters.
TEST(GoalExtracts, SortKeys) {
    struct Case {
        int priority;
        const char* serviceClass;
        int period;
        const char* key;
    } cases[] = {
        {205, "BATCH   ", 1, "A205BATCH   1"}, {160, "ONLINE  ", 2, "A160ONLINE  2"},
        {5, "SYSSTC  ", 1, "A005SYSSTC  1"},   {0, "SYSTEM  ", 1, "A000SYSTEM  1"},
        {699, "DISCR", 3, "A699DISCR3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(goalKey(c.priority, c.serviceClass, c.period), c.key);
}

// Kpx records carry both the XETA and YOTA pairs. Cmf records drop the YOTA pair outright. The 0
// before 3.5 is Cumulative, which workloadRow never sets.
TEST(GoalExtracts, ScratchRowsOfBothMonitors) {
    GoalWorkloadRow row = workloadRow("SYS1", "08/08/2026", "10.00.00", "ONLINE  ", 2, 5, 30.1f);
    EXPECT_EQ(
        goalWorkloadScratchRecord(row, GoalVariant::Kpx),
        "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"PRODWKL \",\"ONLINE  \",2,5,30.1,7.525,1.5,2,0.5,0,0,3.5,"
        "12.25,45.6,0.9,40,101.5,0.25\r\n");
    // With the YOTA pair reset, Kpx still writes both items, empty as ",,", so the row keeps its
    // width.
    row.yotaOnGeneral.reset();
    row.yotaPercent.reset();
    EXPECT_EQ(goalWorkloadScratchRecord(row, GoalVariant::Kpx),
              "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"PRODWKL \",\"ONLINE  \",2,5,30.1,7.525,1.5,2,,,0,3.5,"
              "12.25,45.6,0.9,40,101.5,0.25\r\n");
    // The same row as a Cmf record is two items shorter, not two empty ones.
    EXPECT_EQ(goalWorkloadScratchRecord(row, GoalVariant::Cmf),
              "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"PRODWKL \",\"ONLINE  \",2,5,30.1,7.525,1.5,2,0,3.5,"
              "12.25,45.6,0.9,40,101.5,0.25\r\n");
    // Each header is two lines: the names, then a line holding only a quoted space.
    EXPECT_EQ(goalWorkloadScratchHeader(GoalVariant::Kpx),
              "\"Sysid\",\"Date\",\"Time\",\"Workload\",\"Serv Class\",\"Period\",\"Priority\",\"CPU (%)\","
              "\"Total (%)\",\"XETCPU (%)\",\"XET (%)\",\"YOTCPU (%)\",\"YOT "
              "(%)\",\"Cumulative\",\"MPL\",\"Xrate\","
              "\"Velocity\",\"PI\",\"Goal\",\"SSCHRT\",\"Resp\"\r\n\" \"\r\n");
    EXPECT_EQ(goalWorkloadScratchHeader(GoalVariant::Cmf),
              "\"Sysid\",\"Date\",\"Time\",\"Workload\",\"Serv Class\",\"Period\",\"Priority\",\"CPU (%)\","
              "\"Total (%)\",\"QXECPU (%)\",\"QXE "
              "(%)\",\"Cumulative\",\"MPL\",\"Xrate\",\"Velocity\",\"PI\",\"Goal\","
              "\"SSCHRT\",\"Resp\"\r\n\" \"\r\n");
    EXPECT_EQ(
        reportClassScratchHeader(GoalVariant::Kpx),
        "\"Sysid\",\"Date\",\"Time\",\"Report Class\",\"CPU (%)\",\"Total (%)\",\"XETCPU (%)\",\"XET (%)\","
        "\"YOTCPU (%)\",\"YOT (%)\",\"MPL\",\"Xrate\"\r\n\" \"\r\n");
    EXPECT_EQ(
        reportClassScratchHeader(GoalVariant::Cmf),
        "\"Sysid\",\"Date\",\"Time\",\"Report Class\",\"CPU (%)\",\"Total (%)\",\"QXECPU (%)\",\"QXE (%)\","
        "\"MPL\",\"Xrate\"\r\n\" \"\r\n");
    EXPECT_EQ(reportClassScratchRecord(reportRow("SYS1", "10.00.00", "RPTHOT 2", 8), GoalVariant::Kpx),
              "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"RPTHOT 2\",8,2,0.25,1,,,2,0.5\r\n");
}

// Every column set of both monitors: header names, the width of data and zero rows, and which
// pair a data row keeps.
TEST(GoalExtracts, ColumnSetsDecideHeadersAndRowWidths) {
    // The item counts are for the extract's rows. Workload rows gain a trailing Key column (21
    // scratch items become 22 with both pairs), while report rows gain none. Each pair the column
    // set drops costs two items.
    struct Case {
        GoalVariant variant;
        GoalColumnSet set;
        std::size_t workloadItems, reportItems;
        const char* header10; // the workload header's field 10, which the model build tests
        const char* rowTail;  // a data row's items from CPU (%) on
        const char* zeroRow;
    } cases[] = {
        {GoalVariant::Kpx, GoalColumnSet::BothPairs, 22, 12, "\"XETCPU (%)\"",
         "30,7.5,1.5,2,0.5,0,0,3.5,12.25,45.6,0.9,40,101.5,0.25,\"A160BATCH   1\"",
         "\"SYS1\",\"08/08/2026\",\"10.15.00\",\" \",\"ONLINE  "
         "\",2,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"A005ONLINE  2\""},
        {GoalVariant::Kpx, GoalColumnSet::XetaPair, 20, 10, "\"XETCPU (%)\"",
         "30,7.5,1.5,2,0,3.5,12.25,45.6,0.9,40,101.5,0.25,\"A160BATCH   1\"",
         "\"SYS1\",\"08/08/2026\",\"10.15.00\",\" \",\"ONLINE  \",2,5,0,0,0,0,0,0,0,0,0,0,0,0,\"A005ONLINE  "
         "2\""},
        {GoalVariant::Kpx, GoalColumnSet::NoPairs, 18, 8, "\"Cumulative\"",
         "30,7.5,0,3.5,12.25,45.6,0.9,40,101.5,0.25,\"A160BATCH   1\"",
         "\"SYS1\",\"08/08/2026\",\"10.15.00\",\" \",\"ONLINE  \",2,5,0,0,0,0,0,0,0,0,0,0,\"A005ONLINE  2\""},
        {GoalVariant::Cmf, GoalColumnSet::XetaPair, 20, 10, "\"QXECPU (%)\"",
         "30,7.5,1.5,2,0,3.5,12.25,45.6,0.9,40,101.5,0.25,\"A160BATCH   1\"",
         "\"SYS1\",\"08/08/2026\",\"10.15.00\",\" \",\"ONLINE  \",2,5,0,0,0,0,0,0,0,0,0,0,0,0,\"A005ONLINE  "
         "2\""},
        {GoalVariant::Cmf, GoalColumnSet::NoPairs, 18, 8, "\"Cumulative\"",
         "30,7.5,0,3.5,12.25,45.6,0.9,40,101.5,0.25,\"A160BATCH   1\"",
         "\"SYS1\",\"08/08/2026\",\"10.15.00\",\" \",\"ONLINE  \",2,5,0,0,0,0,0,0,0,0,0,0,\"A005ONLINE  2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " set " << int(c.set));
        // Each known entry is a class, a period and a priority. A zero row takes its priority from
        // here, so ONLINE's zero row has 5 and key A005ONLINE  2.
        const std::vector<ExtractedServiceClass> known{{"BATCH   ", 1, 160}, {"ONLINE  ", 2, 5}};
        const std::string s =
            scratch(c.variant, {workloadRow("SYS1", "08/08/2026", "10.00.00", "ONLINE  ", 2, 5, 10),
                                workloadRow("SYS1", "08/08/2026", "10.15.00", "BATCH   ", 1, 160, 30)});
        // The extract has six lines: the two header lines, then for each interval its data row
        // followed by a zero row for the known period it lacks.
        const auto w = lines(goalWorkloadExtract(s, known, c.set, c.variant));
        ASSERT_EQ(w.size(), 6u);
        EXPECT_EQ(itemCount(w[0]), c.workloadItems);
        // The Key header is appended after Resp.
        EXPECT_EQ(w[0].substr(w[0].rfind(",\"Resp\"")), ",\"Resp\",\"Key\"");
        std::size_t pos = 0;
        // Header names hold no commas, so skipping nine commas lands on the tenth field. With both
        // pairs or XetaPair that field is XETCPU or QXECPU; with NoPairs it is Cumulative.
        for (int i = 0; i < 9; ++i)
            pos = w[0].find(',', pos) + 1;
        EXPECT_EQ(w[0].substr(pos, w[0].find(',', pos) - pos), c.header10);
        EXPECT_EQ(w[1], "\" \"");
        // Interval 10.00.00 holds ONLINE only: BATCH gets its zero row.
        EXPECT_EQ(itemCount(w[2]), c.workloadItems);
        EXPECT_EQ(itemCount(w[3]), c.workloadItems);
        // A data row keeps its scratch items through Priority. From CPU on, only the pairs the
        // column set keeps are written, followed by the key built from the row's own priority and
        // class.
        EXPECT_EQ(w[4], "\"SYS1\",\"08/08/2026\",\"10.15.00\",\"PRODWKL \",\"BATCH   \",1,160," +
                            std::string(c.rowTail));
        EXPECT_EQ(w[5], c.zeroRow);

        // Report classes are known by name alone. RPTCOLD is absent from 10.00.00, so it gets the
        // zero row in rg[3]. The extract header says "Rep Class", not the scratch's "Report
        // Class".
        const std::string r = reportScratch(c.variant, {reportRow("SYS1", "10.00.00", "RPTHOT 2", 8)});
        const auto rg = lines(reportingClassExtract(r, {"RPTHOT 2", "RPTCOLD "}, c.set, c.variant));
        ASSERT_EQ(rg.size(), 4u);
        EXPECT_EQ(itemCount(rg[0]), c.reportItems);
        EXPECT_EQ(rg[0].rfind("\"Sysid\",\"Date\",\"Time\",\"Rep Class\",\"CPU (%)\",\"Total (%)\",", 0), 0u);
        EXPECT_EQ(itemCount(rg[2]), c.reportItems);
        // A report zero row copies system, date, time and name, then writes 0 for every other
        // item. Twelve items give eight ",0".
        std::string zeros;
        for (std::size_t i = 4; i < c.reportItems; ++i)
            zeros += ",0";
        EXPECT_EQ(rg[3], "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"RPTCOLD \"" + zeros);
    }
}

// Interval boundaries: a change of time (same date), a return to an earlier time, a change of
// system at the same time; a period met only later gets zero rows with the earlier intervals'
// own system, date and time and the priority it was met with.
TEST(GoalExtracts, ZeroRowsFollowEveryIntervalThatLacksAKnownPeriod) {
    // The known order is ONLINE, then BATCH, which is the order the zero rows take. Each scratch
    // row below starts a new interval because its time or system differs from the row before it.
    const std::vector<ExtractedServiceClass> known{{"ONLINE  ", 2, 160}, {"BATCH   ", 1, 599}};
    const std::string s =
        scratch(GoalVariant::Kpx, {
                                      workloadRow("SYS1", "08/08/2026", "10.00.00", "ONLINE  ", 2, 160, 10),
                                      workloadRow("SYS1", "08/08/2026", "10.15.00", "ONLINE  ", 2, 160, 11),
                                      workloadRow("SYS1", "08/08/2026", "10.15.00", "BATCH   ", 1, 599, 12),
                                      workloadRow("SYS2", "08/08/2026", "10.15.00", "BATCH   ", 1, 599, 13),
                                      workloadRow("SYS1", "08/08/2026", "10.00.00", "BATCH   ", 1, 599, 14),
                                  });
    // BATCH is first met in the third scratch row, yet the first interval gets its zero row with
    // priority 599. The known list passed in is whole before any row is written.
    const auto w = lines(goalWorkloadExtract(s, known, GoalColumnSet::NoPairs, GoalVariant::Kpx));
    std::vector<std::string> summary; // system, time, class and CPU of every row
    // Starts past the two header lines. Items 0 to 7 are system, date, time, workload, class,
    // period, priority and CPU (NoPairs puts CPU at 7); date and period are left out of the
    // summary.
    for (std::size_t i = 2; i < w.size(); ++i) {
        std::vector<std::string> items;
        std::size_t start = 0;
        for (int k = 0; k < 8; ++k) {
            const std::size_t end = w[i].find(',', start);
            items.push_back(w[i].substr(start, end - start));
            start = end + 1;
        }
        summary.push_back(items[0] + " " + items[2] + " " + items[3] + " " + items[4] + " " + items[6] + " " +
                          items[7]);
    }
    const std::vector<std::string> want{
        "\"SYS1\" \"10.00.00\" \"PRODWKL \" \"ONLINE  \" 160 10",
        "\"SYS1\" \"10.00.00\" \" \" \"BATCH   \" 599 0",
        "\"SYS1\" \"10.15.00\" \"PRODWKL \" \"ONLINE  \" 160 11",
        "\"SYS1\" \"10.15.00\" \"PRODWKL \" \"BATCH   \" 599 12",
        "\"SYS2\" \"10.15.00\" \"PRODWKL \" \"BATCH   \" 599 13",
        "\"SYS2\" \"10.15.00\" \" \" \"ONLINE  \" 160 0",
        "\"SYS1\" \"10.00.00\" \"PRODWKL \" \"BATCH   \" 599 14",
        "\"SYS1\" \"10.00.00\" \" \" \"ONLINE  \" 160 0",
    };
    EXPECT_EQ(summary, want);
    // The last zero row's key uses the known priority 160.
    EXPECT_EQ(w.back().substr(w.back().rfind(',') + 1), "\"A160ONLINE  2\"");
}

// With no interval there is nowhere to put zero rows, so only the two header lines come back.
TEST(GoalExtracts, AnEmptyScratchGivesTheHeaderAlone) {
    const std::string w =
        goalWorkloadExtract(goalWorkloadScratchHeader(GoalVariant::Kpx), {{"ONLINE  ", 2, 160}},
                            GoalColumnSet::NoPairs, GoalVariant::Kpx);
    EXPECT_EQ(lines(w).size(), 2u);
    const std::string r = reportingClassExtract(reportClassScratchHeader(GoalVariant::Kpx), {"RPTHOT  "},
                                                GoalColumnSet::NoPairs, GoalVariant::Kpx);
    EXPECT_EQ(
        r,
        "\"Sysid\",\"Date\",\"Time\",\"Rep Class\",\"CPU (%)\",\"Total (%)\",\"MPL\",\"Xrate\"\r\n\" \"\r\n");
}

// Report classes are members by name alone; the empty YOTA pair of a layout without YOTA figures
// stays empty where the column set keeps it.
TEST(GoalExtracts, ReportClassIntervals) {
    // Data rows keep their empty YOTA items, but zero rows write 0 in every item. Within an
    // interval, zero rows follow the data rows in known-list order.
    const std::string r = reportScratch(GoalVariant::Kpx, {reportRow("SYS1", "10.00.00", "RPTHOT 2", 8),
                                                           reportRow("SYS1", "10.00.00", "RPTHOT 3", 4),
                                                           reportRow("SYS1", "10.15.00", "RPTCOLD ", 2)});
    const auto rg = lines(reportingClassExtract(r, {"RPTHOT 2", "RPTHOT 3", "RPTCOLD "},
                                                GoalColumnSet::BothPairs, GoalVariant::Kpx));
    const std::vector<std::string> want{
        "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"RPTHOT 2\",8,2,0.25,1,,,2,0.5",
        "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"RPTHOT 3\",4,1,0.25,1,,,2,0.5",
        "\"SYS1\",\"08/08/2026\",\"10.00.00\",\"RPTCOLD \",0,0,0,0,0,0,0,0",
        "\"SYS1\",\"08/08/2026\",\"10.15.00\",\"RPTCOLD \",2,0.5,0.25,1,,,2,0.5",
        "\"SYS1\",\"08/08/2026\",\"10.15.00\",\"RPTHOT 2\",0,0,0,0,0,0,0,0",
        "\"SYS1\",\"08/08/2026\",\"10.15.00\",\"RPTHOT 3\",0,0,0,0,0,0,0,0",
    };
    // Drops the two header lines.
    EXPECT_EQ(std::vector<std::string>(rg.begin() + 2, rg.end()), want);
}

// Entries are matched on class and period; a repeat keeps the first priority. Beyond
// kMaxKnownClasses, noteServiceClass and noteReportClass add nothing more.
TEST(GoalExtracts, KnownListsKeepTheFirstPriorityAndStopAtTheirLimit) {
    GoalKnownLists known;
    known.noteServiceClass("ONLINE  ", 2, 160);
    known.noteServiceClass("ONLINE  ", 2, 260); // met again: the first priority stays
    known.noteServiceClass("ONLINE  ", 1, 100); // another period is another entry
    ASSERT_EQ(known.serviceClasses.size(), 2u);
    EXPECT_EQ(known.serviceClasses[0].priority, 160);
    for (int i = 0; i < 1300; ++i) {
        known.noteServiceClass("C" + std::to_string(i), 1, 1);
        known.noteReportClass("R" + std::to_string(i));
    }
    // R5 is noted again with the list already full: it stays at index 5, which it took when the
    // list was empty, and the size stays at the limit.
    known.noteReportClass("R5");
    EXPECT_EQ(known.serviceClasses.size(), kMaxKnownClasses);
    EXPECT_EQ(known.reportClasses.size(), kMaxKnownClasses);
    EXPECT_EQ(known.reportClasses[5], "R5");
}

// Scratch rows sent on to a spill file come back in their order, the spilled ones first and then
// those still in memory, past the two header lines and without blank lines; the second pass over
// them writes what it writes over the same text held whole in memory.
TEST(ScratchRows, SpilledRowsComeBackInOrderAndMakeTheSameExtract) {
    const GoalVariant variant = GoalVariant::Kpx;
    const std::vector<ExtractedServiceClass> known{{"CICSHI  ", 1, 140}, {"BATCH   ", 2, 300}};
    std::string whole = goalWorkloadScratchHeader(variant);
    std::string text = whole;
    ScratchSpill spill;
    spill.open(std::filesystem::temp_directory_path());
    ASSERT_TRUE(spill.isOpen());
    for (int i = 0; i < 20000; ++i) {
        // Rows alternate interval every three: i 0 to 2 fall in 08.00.00, 3 to 5 in 08.15.00, and
        // so on. In each group, i%3 == 0 is BATCH period 2 and the other two rows are CICSHI
        // period 1.
        const std::string time = (i / 3 % 2 ? "08.15.00" : "08.00.00");
        const std::string row =
            goalWorkloadScratchRecord(workloadRow("SYS1", "10/10/2026", time.c_str(),
                                                  i % 3 ? "CICSHI  " : "BATCH   ", i % 3 ? 1 : 2, 140,
                                                  static_cast<float>(i)),
                                      variant) +
            (i % 1000 == 0 ? "\r\n" : "");
        whole += row;
        text += row;
        // keepSmall moves the bulk of text out to the spill file, leaving only a tail in memory,
        // which the size check below confirms.
        spill.keepSmall(text);
    }
    EXPECT_LT(text.size(), whole.size() / 4);

    // fromSpill reads the spilled rows first and then what text still holds; both readers pass
    // over the two header lines.
    ScratchRows fromMemory(whole), fromSpill(spill, text);
    std::size_t count = 0;
    for (std::string a, b; fromMemory.next(a);) {
        ASSERT_TRUE(fromSpill.next(b)) << "row " << count;
        ASSERT_EQ(a, b) << "row " << count;
        ASSERT_FALSE(a.empty());
        ++count;
    }
    EXPECT_EQ(count, 20000u);
    std::string after;
    EXPECT_FALSE(fromSpill.next(after));

    // A new ScratchRows over the same spill reads it again from the first row. The streaming
    // writer's output must match goalWorkloadExtract over the whole text.
    ScratchRows again(spill, text);
    ExtractOutput out("");
    writeGoalWorkloadExtract(again, known, GoalColumnSet::BothPairs, variant, out);
    EXPECT_EQ(out.content(), goalWorkloadExtract(whole, known, GoalColumnSet::BothPairs, variant));
}
