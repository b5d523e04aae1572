// The KPX goal-mode workload report extraction over small reports written for each case.
#include "extract/goal_extract_fixture.h"
#include "extract/readers/kpx_goal_extract.h"
#include "extract/report_blocks.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// Report pieces, at the columns the report prints them (shift 0 unless a case adds one).
std::string heading() {
    // The heading literal stands at column 50 here. The interval-header case shifts only the lines
    // after it.
    return at({{2, "KPX MONITOR"}, {50, "W O R K L O A D   A C T I V I T Y"}});
}
// START stands at column 60, with the date at 66 and the time at 77.
std::string start(const char* time, const char* date = "09/09/2026") {
    return at({{2, "Z/QRX"}, {60, "START"}, {66, date}, {77, time}});
}
// Together with dasdLine, this line picks the layout. "--DASD I/O--" gives the Trans layout, with
// 18 or 20 columns.
std::string transLine() {
    return at({{3, "TRANSACTIONS"}, {22, "TRANS-TIME"}, {46, "--DASD I/O--"}, {60, "---SERVICE---"}});
}
// A plain "DASD I/O" at column 46 gives the TransDasd layout, whose header has 22 columns.
std::string dasdLine() {
    return at({{3, "TRANSACTIONS"}, {22, "TRANS-TIME"}, {46, "DASD I/O"}, {60, "---SERVICE---"}});
}
// The workload name, the service-class name, the period and the importance each sit at a fixed
// column. The rows pad the names to eight characters, for example "PRODWKL " and "ONLINE  ".
std::string serviceClass(const char* name, const char* period = "1", const char* importance = "2") {
    return at({{2, "REPORT BY: POLICY=PRIME"},
               {32, std::string("WORKLOAD=PRODWKL")},
               {52, std::string("SERVICE CLASS=") + name},
               {103, std::string("PERIOD=") + period},
               {112, std::string("IMPORTANCE=") + importance}});
}
std::string reportClass(const char* name) {
    return at({{2, "REPORT BY: POLICY=PRIME"}, {52, std::string("REPORT CLASS=") + name}});
}
// The velocity text goes at column 27 by default. A figure at column 30 is still read, as the
// 60.0% case shows.
std::string goal(const char* text = " 40.0%", int column = 27) {
    return at({{3, "GOAL: EXECUTION VELOCITY"}, {column, text}});
}
// The *ALL line is followed by the system's own line, which carries that system's name.
std::vector<std::string> system(const char* sysid) {
    return {at({{3, "*ALL"}, {25, "VEL"}}), at({{3, sysid}, {25, "45.6%"}, {30, "  0.9"}})};
}

// A Trans-layout service-class block; `cpu` on its APPL line, `qxe` the XETA figures when given.
std::vector<std::string> transBlock(const char* name, const char* cpu, const char* sysid = "SYS1",
                                    const char* resp = "  250", const char* qxecp = nullptr,
                                    const char* qxe = nullptr, const std::string& goalLine = goal()) {
    // The AVG, MPL and END/S figures come before the APPL line, which carries `cpu` at column 91.
    std::vector<std::string> b{serviceClass(name),
                               at({{3, "AVG"}, {10, "  3.00"}, {48, "SSCHRT"}, {54, "  12.5"}}),
                               at({{3, "MPL"}, {10, "  3.00"}, {48, "RESP"}, {55, resp}}),
                               at({{3, "END/S"}, {10, "  2.50"}}), at({{80, "APPL"}, {91, cpu}})};
    // When the XETA lines are present, the Trans layout has 20 columns instead of 18 and its tenth
    // header item becomes "XETCPU (%)".
    if (qxecp)
        b.push_back(at({{80, "APPL% QXECP"}, {91, qxecp}}));
    if (qxe)
        b.push_back(at({{80, "APPL% QXE  "}, {91, qxe}}));
    // The GOAL line follows the APPL lines and precedes the system lines.
    b.push_back(goalLine);
    for (auto& l : system(sysid))
        b.push_back(l);
    return b;
}

// A Trans-layout report-class block settled by its ACTUALS line.
std::vector<std::string> transReportClass(const char* name, const char* cpu, const char* sysid) {
    // A report class carries no GOAL line. Its row is settled by the ACTUALS line and the system
    // line after it.
    return {reportClass(name),
            at({{3, "TRANSACTIONS"}}),
            at({{3, "MPL"}, {10, "  1.00"}}),
            at({{3, "END/S"}, {10, "  0.50"}}),
            at({{80, "APPL"}, {91, cpu}}),
            at({{3, "ACTUALS"}}),
            at({{3, sysid}, {30, "50.0%"}, {36, "  1.0"}})};
}

// A TransDasd service-class block with the given figures on its XETA and YOTA lines.
std::vector<std::string> dasdBlock(const char* name, const char* xet, const char* yot,
                                   const char* resp = "  250") {
    // The XET and YOT figures go at column 94, the column the specialty-CP checks test.
    std::vector<std::string> b{serviceClass(name),
                               at({{3, "AVG"}, {44, "SSCHRT"}, {50, "  10.0"}, {57, "x"}, {94, "  20.00"}}),
                               at({{3, "MPL"}, {10, "  2.00"}, {51, resp}, {94, "   0.00"}}),
                               at({{3, "ENDED"}, {94, "   0.00"}}),
                               at({{3, "END/S"}, {10, "  1.00"}}),
                               at({{3, "XET"}, {94, xet}}),
                               at({{3, "YOT"}, {94, yot}}),
                               goal()};
    for (auto& l : system("SYS1"))
        b.push_back(l);
    return b;
}

// The fixture template supplies `run`, `options`, `port`, `outputs`, `workloadRows`, `reportRows`
// and `item`. It runs extractKpxGoalModeText.
class KpxGoalTest : public GoalExtractionTest<extractKpxGoalModeText> {
  protected:
    KpxGoalTest() {
        // With 2 XETA CPs an XET figure of 50.0 is written as 25.
        options.xetaCpuCount = 2;
        options.yotaCpuCount = 1;
    }
    // The header is the workload extract's first line, taken up to the first CRLF.
    std::string header() const {
        const std::string& w = outputs.workload.content();
        return w.substr(0, w.find("\r\n"));
    }
};

} // namespace

// A single digit from 0 to 6 is taken as the importance, and "D" gives 6 while "X" gives 0. The
// word forms run from SYSTEM (0) to LOWEST (5), with NONE and DISC both giving 6, and trailing
// spaces are allowed. Anything else, including 7, the empty string and a word with extra letters,
// gives no value.
TEST(KpxGoalRules, ImportanceAndPriority) {
    struct Case {
        const char* field;
        std::optional<std::int16_t> importance;
    } cases[] = {
        {"2", 2},
        {"D", 6},
        {"X", 0},
        {"SYSTEM  ", 0},
        {"HIGHEST ", 1},
        {"HIGH    ", 2},
        {"MEDIUM  ", 3},
        {"LOW     ", 4},
        {"LOWEST  ", 5},
        {"NONE    ", 6},
        {"DISC    ", 6},
        {"0       ", 0},
        {"6       ", 6},
        {"SYSTEM", 0},
        {"LOWEST", 5},
        {"DISC", 6},
        {"DISC  ", 6},
        {"HIGH", 2},
        {"7       ", std::nullopt},
        {"URGENT  ", std::nullopt},
        {"2 EXTRA ", std::nullopt},
        {"", std::nullopt},
        {"LOWESTXX", std::nullopt},
        {"HIGHER", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importanceNumber(c.field), c.importance) << '"' << c.field << '"';

    struct Priority {
        std::int16_t importance;
        double goal;
        std::int16_t priority;
    } priorities[] = {{2, 40.0, 260}, {5, 0, 599},    {0, 0, 0},      {6, 0, 699},
                      {4, 0, 400},    {1, 70.5, 130}, {1, 69.5, 130}, {3, 33.3, 367}};
    for (const Priority& p : priorities)
        EXPECT_EQ(goalPriority(p.importance, p.goal), p.priority) << p.importance << " " << p.goal;
}

TEST_F(KpxGoalTest, MissingKeyLiteralsEndTheExtraction) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {report({{"", start("08.00.00"), transLine()}}), "Couldn't Find W O R K L O A D REPORT"},
        {report({{heading(), transLine()}}), "Couldn't Find START or DATE"},
        {report({{heading(), start("08.00.00"), at({{3, "TRANS"}})}}), "Couldn't Find TRANS Literal"},
        {"", "Couldn't Find W O R K L O A D REPORT"},
    };
    for (const Case& c : cases) {
        // Each missing literal fails the run with a single ERROR message and leaves the workload
        // extract empty.
        EXPECT_EQ(run(c.text), ExtractionEnd::Failed) << c.message;
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "ERROR");
        EXPECT_EQ(port.messages[0].text, c.message);
        EXPECT_TRUE(outputs.workload.content().empty());
    }
}

// The heading may stand at 50 or 51; the interval header alone fixes the shift for the data.
TEST_F(KpxGoalTest, TheIntervalHeaderFixesTheFormAndTheShift) {
    // The lambda takes its vector by value, so it returns a shifted copy and leaves the caller's
    // lines alone.
    const auto shifted = [](std::vector<std::string> lines) {
        for (auto& l : lines)
            l.insert(0, " ");
        return lines;
    };
    // This header uses a DATE literal, with the date at 65, instead of START, and gives the time
    // on its own TIME line. Both lines are shifted by one, and the row's date and time come from
    // them.
    const std::string dateForm = " " + at({{2, "Z/QRX"}, {60, "DATE"}, {65, "10/10/2026"}});
    const std::string timeLine = " " + at({{2, "RPT"}, {60, "TIME"}, {65, "14.15.00"}});
    ASSERT_EQ(run(report({{heading(), dateForm, timeLine},
                          shifted({transLine()}),
                          shifted(transBlock("ONLINE", "  20.0"))})),
              ExtractionEnd::Completed);
    ASSERT_EQ(workloadRows().size(), 1u);
    const std::string row = workloadRows()[0];
    EXPECT_EQ(row.substr(0, 52), "\"SYS1\",\"10/10/2026\",\"14.15.00\",\"PRODWKL \",\"ONLINE  \"");
    // The APPL figure 20.0 is written as 20 in item 7.
    EXPECT_EQ(item(row, 7), "20");
}

TEST_F(KpxGoalTest, ColumnSetFollowsTheLayoutAndTheXetaLines) {
    struct Case {
        std::string text;
        const char* header10;
        std::size_t items;
    } cases[] = {
        {report({{heading(), start("08.00.00"), transLine()}, transBlock("ONLINE", "  20.0")}),
         "\"Cumulative\"", 18},
        {report({{heading(), start("08.00.00"), transLine()},
                 transBlock("ONLINE", "  20.0"),
                 transBlock("BATCH", "  10.0", "SYS1", "  250", "   2.0", "   1.0")}),
         "\"XETCPU (%)\"", 20},
        {report({{heading(), start("08.00.00"), dasdLine()}, dasdBlock("ONLINE", "   0.00", "   0.00")}),
         "\"XETCPU (%)\"", 22},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.text), ExtractionEnd::Completed);
        const std::string h = header();
        EXPECT_EQ(item(h, 9), c.header10);
        // The number of header items is the number of commas plus one.
        EXPECT_EQ(static_cast<std::size_t>(std::count(h.begin(), h.end(), ',') + 1), c.items);
    }
    // TransDasd: the YOTA columns hold 0, not nothing, when the report shows 0.
    EXPECT_EQ(item(workloadRows()[0], 11), "0");
    // The second YOTA column also holds 0.
    EXPECT_EQ(item(workloadRows()[0], 12), "0");
}

TEST_F(KpxGoalTest, GoalFromThePercentSignAndResponseTimes) {
    struct Case {
        std::string goalLine;
        const char* goal;
        const char* priority;
    } cases[] = {
        {goal(" 40.0%", 27), "40", "260"},
        {goal(" 60.0%", 30), "60", "240"},
        {goal(" 40.0 %", 27), "0", "200"},
        {at({{3, "GOAL: RESPONSE TIME 000.50 FOR 90%"}}), "0", "200"},
    };
    // A space between the figure and % makes the goal read as 0, as does a response-time goal.
    // Importance 2 then gives priority 200, while 40% gives 260 and 60% gives 240.
    for (const Case& c : cases) {
        ASSERT_EQ(
            run(report({{heading(), start("08.00.00"), transLine()},
                        transBlock("ONLINE", "  20.0", "SYS1", "  250", nullptr, nullptr, c.goalLine)})),
            ExtractionEnd::Completed);
        EXPECT_EQ(item(workloadRows()[0], 14), c.goal) << c.goalLine;
        EXPECT_EQ(item(workloadRows()[0], 6), c.priority) << c.goalLine;
    }
    // Trans: a response time above 0.1 is in milliseconds; TransDasd: every one is.
    struct Resp {
        bool dasd;
        const char* printed;
        const char* written;
    } resps[] = {{false, "  250", "0.25"},
                 {false, " 0.08", "0.08"},
                 {true, "  250", "0.25"},
                 {true, " 0.08", "0.00008"}};
    for (const Resp& r : resps) {
        const std::string text = r.dasd ? report({{heading(), start("08.00.00"), dasdLine()},
                                                  dasdBlock("ONLINE", "   0.00", "   0.00", r.printed)})
                                        : report({{heading(), start("08.00.00"), transLine()},
                                                  transBlock("ONLINE", "  20.0", "SYS1", r.printed)});
        ASSERT_EQ(run(text), ExtractionEnd::Completed);
        // The response time sits in item 20 in the TransDasd layout and in item 16 in the Trans
        // layout.
        EXPECT_EQ(item(workloadRows()[0], r.dasd ? 20 : 16), r.written) << r.printed;
    }
}

// Specialty figures on their own CPs while the analyst counted none of them stop the extraction;
// a figure of 0 passes.
TEST_F(KpxGoalTest, SpecialtyCpsCountedAsNoneStopTheExtraction) {
    struct Case {
        std::string text;
        std::int16_t xeta, yota;
        const char* message; // nullptr: completes
    } cases[] = {
        {report({{heading(), start("08.00.00"), dasdLine()}, dasdBlock("ONLINE", "   0.00", "   0.00")}), 0,
         0, nullptr},
        {report({{heading(), start("08.00.00"), dasdLine()}, dasdBlock("ONLINE", "   0.10", "   0.00")}), 0,
         1, "You specified 0 xETA CPUs but xETA CPs are present."},
        {report({{heading(), start("08.00.00"), dasdLine()}, dasdBlock("ONLINE", "   0.00", "   3.00")}), 2,
         0, "You specified 0 yOTA CPUs but yOTA CPs are present."},
        {report({{heading(), start("08.00.00"), transLine()},
                 transBlock("ONLINE", "  20.0", "SYS1", "  250", "   1.0", "   0.0")}),
         0, 0, nullptr},
        {report({{heading(), start("08.00.00"), transLine()},
                 transBlock("ONLINE", "  20.0", "SYS1", "  250", "   1.0", "   0.1")}),
         0, 0, "You specified 0 Special CPUs but xETA CPs are present."},
    };
    for (const Case& c : cases) {
        // The counts are set on the shared options before each run. A case with no message only
        // checks that the run completes.
        options.xetaCpuCount = c.xeta;
        options.yotaCpuCount = c.yota;
        const ExtractionEnd end = run(c.text);
        if (!c.message) {
            EXPECT_EQ(end, ExtractionEnd::Completed);
            continue;
        }
        EXPECT_EQ(end, ExtractionEnd::Failed) << c.message;
        ASSERT_EQ(port.messages.size(), 1u);
        // These stops carry the title "Error!", unlike the ERROR title of the missing-literal
        // cases.
        EXPECT_EQ(port.messages[0].title, "Error!");
        EXPECT_EQ(port.messages[0].text, c.message);
        EXPECT_TRUE(outputs.workload.content().empty());
    }
    // With 2 XETA CPs the figure 50.0 is written as 25.
    options.xetaCpuCount = 2;
    ASSERT_EQ(
        run(report({{heading(), start("08.00.00"), dasdLine()}, dasdBlock("ONLINE", "  50.00", "   0.00")})),
        ExtractionEnd::Completed);
    // The XET figure 50.0 divided by the 2 XETA CPs gives 25 in item 10.
    EXPECT_EQ(item(workloadRows()[0], 10), "25");
}

TEST_F(KpxGoalTest, ReportClassesAloneFindNoRecords) {
    ASSERT_EQ(
        run(report({{heading(), start("08.00.00"), transLine()}, transReportClass("RPT", "   5.0", "SYS1")})),
        ExtractionEnd::Failed);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Warning");
    EXPECT_EQ(port.messages[0].text, "No records found that matched search criteria!");
    // No report-class rows are written either, and the run ends with a Warning rather than an
    // ERROR.
    EXPECT_TRUE(outputs.reportClass.content().empty());
}

// The SYSID filter tests each service-class period with its own system line, and a report class
// with the system known when it is settled; the time filter drops whole intervals.
TEST_F(KpxGoalTest, FiltersTestEachBlockWithItsOwnSystemAndInterval) {
    options.sysidFilterOn = 1;
    options.sysid = "SYS1";
    options.timeFilterOn = 1;
    // Start and stop are both minute 480, so only the 08.00.00 interval passes and the 08.15.00
    // interval is dropped whole.
    options.startMinute = 8 * 60;
    options.stopMinute = 8 * 60;
    const std::string text = report({{heading(), start("08.00.00"), transLine()},
                                     transBlock("ONLINE", "  20.0", "SYS1"),
                                     transBlock("OTHER", "  10.0", "SYS2"),
                                     transReportClass("RPTA", "   5.0", "SYS2"), // settled as SYS2: dropped
                                     transBlock("BATCH", "  30.0", "sys1"),      // upper case: passes
                                     transReportClass("RPTB", "   4.0", "SYS1"),
                                     {start("08.15.00")},
                                     transBlock("LATE", "  40.0", "SYS1"),
                                     transReportClass("RPTC", "   3.0", "SYS1")});
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    std::vector<std::string> classes;
    for (const auto& r : workloadRows())
        classes.push_back(item(r, 4) + item(r, 0));
    // OTHER is on SYS2 and LATE is in the 08.15 interval, so only ONLINE and BATCH remain. BATCH's
    // lowercase "sys1" is written as "SYS1".
    EXPECT_EQ(classes, (std::vector<std::string>{"\"ONLINE  \"\"SYS1\"", "\"BATCH   \"\"SYS1\""}));
    ASSERT_EQ(reportRows().size(), 1u);
    // RPTA is settled as SYS2 and RPTC falls in the dropped interval, so only RPTB is written.
    EXPECT_EQ(item(reportRows()[0], 3), "\"RPTB\"");
}

// A block that lacks a label never reads its neighbour's lines: it is dropped and the neighbour
// is read as a block of its own, also after a report-class row the SYSID filter drops.
TEST_F(KpxGoalTest, ABlockNeverTakesItsNeighbour) {
    std::vector<std::string> noGoal = transBlock("NOGOAL", "  99.0");
    noGoal.resize(5); // up to its APPL line: no GOAL, no system
    // This keeps the header, AVG, MPL and END/S lines, so the block has no APPL line.
    std::vector<std::string> noAppl = transBlock("NOAPPL", "  98.0");
    noAppl.resize(4);
    const std::string text = report({{heading(), start("08.00.00"), transLine()},
                                     noGoal,
                                     transBlock("ONLINE", "  20.0"),
                                     noAppl,
                                     transReportClass("RPT", "   5.0", "SYS1"),
                                     transBlock("BATCH", "  30.0")});
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    std::vector<std::string> got;
    for (const auto& r : workloadRows())
        got.push_back(item(r, 4) + item(r, 7));
    // NOGOAL and NOAPPL are dropped, and the blocks after each of them keep their own APPL
    // figures, 20 and 30.
    EXPECT_EQ(got, (std::vector<std::string>{"\"ONLINE  \"20", "\"BATCH   \"30"}));
    ASSERT_EQ(reportRows().size(), 1u);

    // A pending report class whose system fails the filter still lets the next period be read.
    options.sysidFilterOn = 1;
    options.sysid = "SYS1";
    std::vector<std::string> pending = transReportClass("RPTX", "   5.0", "SYS1");
    pending.resize(5); // no ACTUALS: settled by the next header
    // OTHER leaves SYS2 as the system met last, so the pending RPTX is settled as SYS2 and
    // dropped. ONLINE, which follows it, is still written.
    ASSERT_EQ(run(report({{heading(), start("08.00.00"), transLine()},
                          transBlock("OTHER", "  10.0", "SYS2"),
                          pending,
                          transBlock("ONLINE", "  20.0")})),
              ExtractionEnd::Completed);
    ASSERT_EQ(workloadRows().size(), 1u);
    EXPECT_EQ(item(workloadRows()[0], 4), "\"ONLINE  \"");
    EXPECT_TRUE(reportRows().empty());
}

// The end of the report inside a block drops that block; a report-class row waiting to be settled
// is settled.
TEST_F(KpxGoalTest, TheEndOfTheReportInsideABlock) {
    std::vector<std::string> cut = transBlock("CUT", "  50.0");
    // Keeping six lines ends the block at its GOAL line, before any system line.
    cut.resize(6);
    std::vector<std::string> pending = transReportClass("RPT", "   5.0", "SYS1");
    pending.resize(5);
    ASSERT_EQ(
        run(report({{heading(), start("08.00.00"), transLine()}, transBlock("ONLINE", "  20.0"), pending})),
        ExtractionEnd::Completed);
    // The end of the report settles the pending RPT, so one report-class row is written.
    ASSERT_EQ(reportRows().size(), 1u);
    EXPECT_EQ(item(reportRows()[0], 3), "\"RPT\"");
    ASSERT_EQ(run(report({{heading(), start("08.00.00"), transLine()}, transBlock("ONLINE", "  20.0"), cut})),
              ExtractionEnd::Completed);
    ASSERT_EQ(workloadRows().size(), 1u);
    // The cut block is dropped without a trace, while ONLINE before it is still written.
    EXPECT_EQ(outputs.workloadScratch.find("CUT"), std::string::npos);
}

// Two systems measured at the same time are two intervals, each with its own zero rows.
TEST_F(KpxGoalTest, TwoSystemsInOneReportStayApart) {
    ASSERT_EQ(run(report({{heading(), start("08.00.00"), transLine()},
                          transBlock("ONLINE", "  20.0", "SYS1"),
                          transBlock("BATCH", "  10.0", "SYS2")})),
              ExtractionEnd::Completed);
    std::vector<std::string> got;
    for (const auto& r : workloadRows())
        got.push_back(item(r, 0) + item(r, 3) + item(r, 4));
    // Each system's interval gets its own real row first. It then gets a row for the other
    // system's class, with a blank workload name.
    EXPECT_EQ(got,
              (std::vector<std::string>{"\"SYS1\"\"PRODWKL \"\"ONLINE  \"", "\"SYS1\"\" \"\"BATCH   \"",
                                        "\"SYS2\"\"PRODWKL \"\"BATCH   \"", "\"SYS2\"\" \"\"ONLINE  \""}));
}

// A period digit that is not a digit reads as 0; an importance the table does not know keeps the
// one before; the ACTUALS line carrying its own figures keeps the system met last.
TEST_F(KpxGoalTest, OddHeaderFieldsAndActualsLines) {
    std::vector<std::string> odd = transBlock("ODD", "  10.0", "SYS7");
    // The period X and the importance URGENT are both values that the rules above do not accept.
    odd[0] = serviceClass("ODD", "X", "URGENT");
    std::vector<std::string> actuals = transBlock("ACT", "  10.0");
    // Dropping the last two lines removes the *ALL line and the system line. The ACTUALS line
    // added next carries the velocity and the figure after it.
    actuals.resize(actuals.size() - 2);
    actuals.push_back(at({{3, "ACTUALS"}, {30, " 33.0%"}, {36, "  2.5"}}));
    ASSERT_EQ(run(report({{heading(), start("08.00.00"), transLine()},
                          transBlock("ONLINE", "  20.0", "SYS7"), // importance 2
                          odd,
                          actuals})),
              ExtractionEnd::Completed);
    const auto r = workloadRows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(item(r[1], 5), "0");   // period
    // The previous block's importance of 2 with the 40% goal gives 200 + 60 = 260.
    EXPECT_EQ(item(r[1], 6), "260"); // importance 2 kept
    // The ACTUALS block has no system line, so it takes SYS7 from the block before it.
    EXPECT_EQ(item(r[2], 0), "\"SYS7\"");
    EXPECT_EQ(item(r[2], 12), "33"); // velocity
    EXPECT_EQ(item(r[2], 13), "2.5");
}

// Old extracts stay until an extraction completes: a stop, a report without service-class rows
// and a missing report leave them; the input named as an output is refused before any read.
TEST(KpxGoalFiles, OldExtractsStayUntilAnExtractionCompletes) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir);
    ExtractionOptions o = goalFileOptions(*dir);
    spill(o.output1FileName, "old");
    spill(o.output2FileName, "old too");
    ScriptedUserPort port;
    const auto extract = [&](const std::string& text) {
        spill(o.inputFileName, text);
        port.messages.clear();
        ExtractKpxGoalModeWorkloadReport(o, port);
        // The lambda returns the last message text, or an empty string when no message was shown.
        return port.messages.empty() ? std::string() : port.messages.back().text;
    };
    const std::string head = report({{heading(), start("08.00.00"), dasdLine()}});
    // The options count no xETA CPUs, as the message states, so an XET figure of 0.10 stops the
    // run.
    EXPECT_EQ(extract(head + report({dasdBlock("ONLINE", "   0.10", "   0.00")})),
              "You specified 0 xETA CPUs but xETA CPs are present.");
    // A report that holds only a report class finds no records.
    EXPECT_EQ(extract(head + report({{reportClass("RPT")}})),
              "No records found that matched search criteria!");
    EXPECT_EQ(slurpFile(o.output1FileName), "old");
    // After the stop and the empty report, both seeded extracts are unchanged.
    EXPECT_EQ(slurpFile(o.output2FileName), "old too");

    o.output2FileName = o.inputFileName;
    // Naming the input as output 2 is refused before the report is read.
    EXPECT_EQ(extract(head + report({dasdBlock("ONLINE", "   0.00", "   0.00")})),
              "Output File is also the Input File: " + o.inputFileName);
    o.output2FileName = dir->file("RWGL.RPT").string();
    EXPECT_EQ(extract(head + report({dasdBlock("ONLINE", "   0.00", "   0.00")})), "Processing Completed");
    // `rfind` at position 0 checks that each extract now begins with its "Sysid" header item,
    // proving it was replaced.
    EXPECT_EQ(slurpFile(o.output1FileName).rfind("\"Sysid\"", 0), 0u);
    EXPECT_EQ(slurpFile(o.output2FileName).rfind("\"Sysid\"", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir->file("WTEMP.TXT")));

    // With the input gone, the run ends with a single ERROR that names the file.
    std::filesystem::remove(o.inputFileName);
    port.messages.clear();
    ExtractKpxGoalModeWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR");
    EXPECT_EQ(port.messages[0].text, "Error while Opening " + o.inputFileName + " - File not found");
}
