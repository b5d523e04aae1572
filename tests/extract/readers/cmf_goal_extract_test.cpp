// The CMF workload manager report extraction: each fixture report (one per block layout) against
// the extracts written for it by hand, and small reports written for the cases between.
#include "extract/goal_extract_fixture.h"
#include "extract/readers/cmf_goal_extract.h"
#include "extract/report_blocks.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// The golden check is shared: expectGoldenGoalExtracts is given this monitor's file-level
// extraction function and the case.
class CmfGoalGolden : public ::testing::TestWithParam<GoalGoldenCase> {};

TEST_P(CmfGoalGolden, WritesTheExtractsOfTheReport) {
    expectGoldenGoalExtracts(ExtractCmfGoalModeWorkloadReport, GetParam());
}

// One fixture report for each of the two block layouts this monitor writes.
INSTANTIATE_TEST_SUITE_P(
    Reports, CmfGoalGolden,
    ::testing::Values(GoalGoldenCase{"cmf_goal_first_layout.txt", "cmf_goal_first_layout"},
                      GoalGoldenCase{"cmf_goal_second_layout.txt", "cmf_goal_second_layout"}),
    goldenCaseName);

} // namespace

namespace {

// A found report needs both lines: the title pair and the vendor line. The cases below with no
// vendor line, or with the title given column 48 instead of 47, are refused.
std::vector<std::string> banner() {
    return {at({{2, "CMF MONITOR II"}, {47, "WORKLOAD MANAGER"}}), at({{1, "BOOLE SOFTWARE"}})};
}
// The id given here becomes the Sysid of the rows after it until another SYSTEM ID line. In
// RepeatedPeriodsAndTwoSystems, PRD2 takes over midway.
std::string systemId(const char* sysid) {
    return at({{105, "SYSTEM ID"}, {116, sysid}});
}
// An interval header dated 15 MAR 04; a later ACTL line starts a new interval, as 10.45.00 does in
// RepeatedPeriodsAndTwoSystems.
std::string actl(const char* time) {
    return at({{1, "ACTL"}, {6, "15"}, {9, "MAR"}, {13, "04"}, {16, time}});
}
// Service-class header of workload PRODWKL with no resource group. The name comes back
// blank-padded to 8 as Serv Class, e.g. "ONLINE  ".
std::string serviceHeader(const char* name) {
    return at({{2, "WORKLOAD="}, {17, "PRODWKL"}, {67, "SERVICE CLASS"}, {82, name}, {92, "RG=NONE"}});
}

// A first-layout service-class block with its figures on one "APPL %" line.
std::vector<std::string> firstLayout(const char* name, const char* importance, const char* goal,
                                     const char* sysid, const char* cpu = "  20.0", bool withGoal = true) {
    // The importance after PERIOD and the goal on the GOAL line set Priority. For example,
    // importance 2 with goal 30.0 gives 270, and importance 3 with the same goal gives 370.
    std::vector<std::string> b{serviceHeader(name),
                               at({{1, "PERIOD"}, {9, "1"}, {25, importance}}),
                               at({{62, "SERVICE"}}),
                               at({{49, "    10.0"}}),
                               at({{9, "  2.00"}, {52, "  250"}}),
                               "",
                               at({{9, "  3.00"}}),
                               "",
                               "",
                               "",
                               at({{80, "APPL %"}, {91, cpu}})};
    // Without the GOAL, *ALL and system lines the block is incomplete;
    // ABlockNeverTakesItsNeighbour expects no row from it, and the next block still read.
    if (!withGoal)
        return b;
    b.push_back(at({{1, "GOAL"}, {29, goal}}));
    b.push_back(at({{1, "*ALL"}, {29, "50.0"}, {36, " 1.0"}}));
    // The system line names this class's own system; SystemLinesAndTheSysidFilter gives it in
    // lower case and expects it upper-cased.
    b.push_back(at({{1, std::string(" ") + sysid}, {29, "50.0"}, {36, " 1.0"}}));
    return b;
}

// A second-layout service-class block.
std::vector<std::string> secondLayout(const char* name, const char* cpu,
                                      const char* importance = "HIGH    ") {
    // Second layout: the importance word sits on the GOAL line and the CPU figure on its own line.
    // With goal 50.0, HIGH gives Priority 250 and LOW gives 450 in the tests.
    return {serviceHeader(name),
            at({{12, "PERIOD"}, {22, "1"}}),
            at({{54, "SERVICE"}}),
            "",
            at({{11, "  5.00"}}),
            "",
            at({{11, " 40.00"}}),
            "",
            at({{45, "   250"}}),
            "",
            at({{89, cpu}}),
            at({{10, "  0.70"}, {19, "GOAL"}, {53, importance}}),
            at({{1, "EXECUTION VEL"}, {17, " 50.0"}, {31, " 70.0"}})};
}

// Report-class rows go to the report-class extract, not the workload extract, and take the
// interval's system rather than a service class's system line.
std::vector<std::string> reportClass(const char* name, const char* cpu) {
    return {at({{67, "-REPORT CLASS"}, {82, name}}),
            "",
            at({{62, "SERVICE"}}),
            "",
            at({{9, "  1.00"}}),
            "",
            at({{9, "  0.50"}}),
            "",
            "",
            "",
            at({{80, "APPL %"}, {92, cpu}})};
}

// run, port, options, outputs and workloadRows come from GoalExtractionTest, which is given the
// in-memory text extraction so no files are touched.
class CmfGoalTest : public GoalExtractionTest<extractCmfGoalModeText> {
  protected:
    // Serv Class, Sysid and Priority of every workload row.
    std::vector<std::string> workloads() const {
        std::vector<std::string> out;
        // The quoted fields are joined as they stand, so expectations read like "\"ONLINE
        // \"\"PRD1\"270".
        for (const auto& r : workloadRows())
            out.push_back(item(r, 4) + item(r, 0) + item(r, 6));
        return out;
    }
};

// System PRD1 and interval 10.30.00, placed right after the banner in every small report here.
const std::vector<std::string> kHead = {systemId("PRD1"), actl("10.30.00")};

} // namespace

// Every word from SYSTEM to LOWEST has its own number, and NONE, blank and empty all give 6. A
// digit field is taken only up to 5. An unpadded word is accepted, while an unknown word or an
// out-of-range digit gives no importance.
TEST(CmfGoalRules, SecondLayoutImportance) {
    struct Case {
        const char* field;
        std::optional<std::int16_t> importance;
    } cases[] = {
        {"SYSTEM  ", 0},
        {"HIGHEST ", 1},
        {"HIGH    ", 2},
        {"MEDIUM  ", 3},
        {"LOW     ", 4},
        {"LOWEST  ", 5},
        {"NONE    ", 6},
        {"        ", 6},
        {"", 6},
        {"3       ", 3},
        {"HIGH", 2},
        {"DISC    ", std::nullopt},
        {"7       ", std::nullopt},
        {"HIGHER  ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmfImportanceNumber(c.field), c.importance) << '"' << c.field << '"';
}

// The ways the report is not taken: no vendor line, the title one column off, a service class
// whose period line fits neither layout, or PERIOD at two wrong columns. A report of report
// classes only is a warning instead.
TEST_F(CmfGoalTest, ReportNotFoundOrWithoutPeriodLines) {
    struct Case {
        std::string text;
        const char* message;
        const char* title;
    } cases[] = {
        {report({{at({{47, "WORKLOAD MANAGER"}}), "NO BANNER HERE"},
                 kHead,
                 firstLayout("ONLINE", "2", " 30.0", "PRD1")}),
         "Couldn't Find GOAL MODE REPORT", "ERROR"},
        {report({{at({{48, "WORKLOAD MANAGER"}})}}), "Couldn't Find GOAL MODE REPORT", "ERROR"},
        // The report is found and a class read, then a class has its period line in neither
        // layout: the extraction stops there, with the rows already read left unwritten.
        {report({banner(),
                 kHead,
                 firstLayout("ONLINE", "2", " 30.0", "PRD1"),
                 {serviceHeader("BAD"), "NO PERIOD LINE"}}),
         "Couldn't Find GOAL MODE REPORT", "ERROR"},
        {report({banner(), kHead, {serviceHeader("BAD"), at({{2, "PERIOD"}, {13, "PERIOD"}})}}),
         "Couldn't Find GOAL MODE REPORT", "ERROR"},
        {report({banner(), kHead, reportClass("RPT", "  5.0")}),
         "No records found that matched search criteria!", "Warning"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), ExtractionEnd::Failed) << c.message;
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, c.message);
        EXPECT_EQ(port.messages[0].title, c.title);
        // Even in the case where ONLINE was read before the bad class, nothing reaches the
        // workload extract.
        EXPECT_TRUE(outputs.workload.content().empty());
    }
}

// First-layout importance marks and goals, with the Priority rule of this monitor (no 99 added).
TEST_F(CmfGoalTest, FirstLayoutPriorities) {
    struct Case {
        const char* name;
        const char* importance;
        const char* goal;
        const char* priority;
    } cases[] = {
        {"SYSSTC", "-", "  0.0", "0"},   {"SYSTEM", "-", "  0.0", "0"},   {"BATCH", "-", "  0.0", "600"},
        {"ONLINE", "2", " 30.0", "270"}, {"TSO", "1", "  0.5", "200"},    {"DISC", "D", "  0.0", "600"},
        {"ODD", "X", " 40.0", "60"},     {"LOWEST", "5", "  0.0", "500"},
    };
    // Each case runs alone in its own report, so the single workload row is that case's class.
    // SYSSTC and SYSTEM with "-" give 0, while BATCH with "-" gives 600.
    for (const Case& c : cases) {
        ASSERT_EQ(run(report({banner(), kHead, firstLayout(c.name, c.importance, c.goal, "PRD1")})),
                  ExtractionEnd::Completed);
        ASSERT_EQ(workloads().size(), 1u);
        EXPECT_EQ(item(rows(outputs.workload.content())[0], 6), c.priority) << c.name;
    }
}

// A system line names its own service class's system, compared in upper case like the filter
// value; the report classes after it keep the interval's system.
TEST_F(CmfGoalTest, SystemLinesAndTheSysidFilter) {
    // PRD1 and PRD2 come lower case from the system lines. RPTX follows OTHER of PRD2 but still
    // takes PRD1, the system of the interval.
    const std::string text =
        report({banner(), kHead, firstLayout("ONLINE", "2", " 30.0", "prd1"),
                firstLayout("OTHER", "2", " 30.0", "prd2"), reportClass("RPTX", "  5.0"),
                firstLayout("BATCH", "3", " 30.0", "PRD1"), reportClass("RPTY", "  4.0")});
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    // Field 7 holds the CPU figure (20, 40, 50 in the two-system test), so 0 there marks a zero
    // row added for a known period rather than one measured.
    std::vector<std::string> measured; // the rows read from the report, not the zero rows
    for (const auto& r : rows(outputs.workload.content()))
        if (item(r, 7) != "0")
            measured.push_back(item(r, 4) + item(r, 0));
    EXPECT_EQ(measured, (std::vector<std::string>{"\"ONLINE  \"\"PRD1\"", "\"OTHER   \"\"PRD2\"",
                                                  "\"BATCH   \"\"PRD1\""}));
    auto r = rows(outputs.reportClass.content());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(item(r[0], 0) + item(r[0], 3), "\"PRD1\"\"RPTX\"");
    EXPECT_EQ(item(r[1], 0) + item(r[1], 3), "\"PRD1\"\"RPTY\"");

    options.sysidFilterOn = 1;
    options.sysid = "PRD1";
    // With the filter on PRD1, ONLINE and BATCH are kept, BATCH at 370 from importance 3. Both
    // report classes are kept because they carry the interval's PRD1.
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    EXPECT_EQ(workloads(), (std::vector<std::string>{"\"ONLINE  \"\"PRD1\"270", "\"BATCH   \"\"PRD1\"370"}));
    r = rows(outputs.reportClass.content());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(item(r[0], 3) + item(r[1], 3), "\"RPTX\"\"RPTY\"");
    // OTHER registered nothing: no zero row for it.
    EXPECT_EQ(outputs.workload.content().find("OTHER"), std::string::npos);

    options.sysid = "PRD2";
    // With PRD2 only OTHER is left, and no report class matches, since each took PRD1.
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    EXPECT_EQ(workloads(), (std::vector<std::string>{"\"OTHER   \"\"PRD2\"270"}));
    EXPECT_TRUE(rows(outputs.reportClass.content()).empty());
}

// A block that lacks a label never reads its neighbour's lines, and the neighbour is still read;
// the end of the report inside a block drops it.
TEST_F(CmfGoalTest, ABlockNeverTakesItsNeighbour) {
    // NOGOAL lacks its goal lines, SHORT is cut by the next header after its SERVICE line, and CUT
    // is cut by the end of the report. Each gives no row, while ONLINE and CICS between them are
    // read whole.
    ASSERT_EQ(run(report({banner(),
                          kHead,
                          firstLayout("NOGOAL", "2", "", "", "  99.0", false),
                          firstLayout("ONLINE", "2", " 30.0", "PRD1"),
                          {serviceHeader("SHORT"), at({{12, "PERIOD"}, {22, "1"}}), at({{54, "SERVICE"}})},
                          secondLayout("CICS", "  20.0"),
                          firstLayout("CUT", "2", " 30.0", "PRD1", "  10.0", false)})),
              ExtractionEnd::Completed);
    EXPECT_EQ(workloads(), (std::vector<std::string>{"\"ONLINE  \"\"PRD1\"270", "\"CICS    \"\"PRD1\"250"}));
}

// Second layout: a period met twice in one interval of one system is written once, but two
// systems measured at the same time each keep their own.
TEST_F(CmfGoalTest, RepeatedPeriodsAndTwoSystems) {
    // The 30.0 repeat of CICS in PRD1's 10.30.00 interval is dropped. PRD2 in the same interval
    // keeps 40.0, and the new 10.45.00 interval with LOW gives 50.0 at 450.
    ASSERT_EQ(run(report({banner(),
                          kHead,
                          secondLayout("CICS", "  20.0"),
                          secondLayout("CICS", "  30.0"),
                          {systemId("PRD2")},
                          secondLayout("CICS", "  40.0"),
                          {actl("10.45.00")},
                          secondLayout("CICS", "  50.0", "LOW     ")})),
              ExtractionEnd::Completed);
    std::vector<std::string> got;
    for (const auto& r : rows(outputs.workload.content()))
        got.push_back(item(r, 0) + item(r, 2) + item(r, 7) + " " + item(r, 6));
    EXPECT_EQ(got, (std::vector<std::string>{"\"PRD1\"\"10.30.00\"20 250", "\"PRD2\"\"10.30.00\"40 250",
                                             "\"PRD2\"\"10.45.00\"50 450"}));
}

// A period block cut short (by a missing label, by the next block) is not a period met: the
// complete repeat of it in the same interval is still written, and only once.
TEST_F(CmfGoalTest, ADroppedBlockLeavesItsRepeatToBeWritten) {
    // Cut where the SERVICE line should stand, so the block never gets past its period line.
    const std::vector<std::string> noService = {serviceHeader("CICS"), at({{12, "PERIOD"}, {22, "1"}}),
                                                "NOT THE SERVICE LINE"};
    // Complete up to its SERVICE line, then cut by the header of the next block.
    const std::vector<std::string> cutByNext = {serviceHeader("CICS"), at({{12, "PERIOD"}, {22, "1"}}),
                                                at({{54, "SERVICE"}})};
    for (const auto& dropped : {noService, cutByNext}) {
        ASSERT_EQ(run(report({banner(), kHead, dropped, secondLayout("CICS", "  20.0"),
                              secondLayout("CICS", "  30.0")})),
                  ExtractionEnd::Completed);
        std::vector<std::string> got;
        for (const auto& r : rows(outputs.workload.content()))
            got.push_back(item(r, 0) + item(r, 4) + item(r, 7));
        // The first complete block is written with its 20.0, and the 30.0 repeat is still treated
        // as a repeat.
        EXPECT_EQ(got, (std::vector<std::string>{"\"PRD1\"\"CICS    \"20"})) << dropped.back();
    }
}

// File-level run: goalFileOptions names the input and both extracts inside the scratch folder.
TEST(CmfGoalFiles, OldExtractsStayUntilAnExtractionCompletes) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir);
    const ExtractionOptions o = goalFileOptions(*dir);
    spill(o.output1FileName, "old");
    ScriptedUserPort port;
    spill(o.inputFileName, report({banner(),
                                   kHead,
                                   firstLayout("ONLINE", "2", " 30.0", "PRD1"),
                                   {serviceHeader("BAD"), "NO PERIOD LINE"}}));
    // This report fails on the class with no period line after ONLINE was read, so the failure
    // must leave the old first extract as it was and create no second one.
    ExtractCmfGoalModeWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Couldn't Find GOAL MODE REPORT");
    EXPECT_EQ(slurpFile(o.output1FileName), "old");
    EXPECT_FALSE(std::filesystem::exists(o.output2FileName));

    // The same report without the bad class completes, and both extracts are written.
    spill(o.inputFileName, report({banner(), kHead, firstLayout("ONLINE", "2", " 30.0", "PRD1")}));
    port.messages.clear();
    ExtractCmfGoalModeWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    // The first extract now holds ONLINE's key, with Priority 270, the padded class name and
    // period 1.
    EXPECT_NE(slurpFile(o.output1FileName).find("\"A270ONLINE  1\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(o.output2FileName));
}
