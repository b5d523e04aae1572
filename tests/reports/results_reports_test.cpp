/*
 * Checks the three results reports built from the ReportFixture: the text report's lines, the
 * numeric report's lines and the workloads it keeps, and the printed report written to a
 * RecordingPageWriter. That writer's transcript records each line, with kNewPageMark for each page
 * break. Most tests change a few fixture fields and then look for exact lines with find, search
 * for substrings with contains, or compare the whole output with stored expected files.
 * ReportFileTest writes through a real ReportFile, to check the CR LF ends and that a run list
 * appends one section per run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/golden.h"
#include "reports/numeric_results_report.h"
#include "reports/printed_results_report.h"
#include "reports/recording_page_writer.h"
#include "reports/report_fixture.h"
#include "reports/text_results_report.h"

namespace quellsim {
namespace {

using test::ReportFixture;

// Index of the first line equal to `line` at or after `from`; -1 when there is none.
int find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    // A start index lets callers search in order, continuing after the previous match.
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == line)
            return i;
    return -1;
}

// Matches substrings, so a word can be ruled out anywhere in the report.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Adds both specialty types to the fixture: XETA with one LPAR and YOTA with two, one of them
// named with 21 characters.
void withSpecialtyTypes(ReportFixture& f) {
    Model& m = f.model;
    m.xeta.available = 1;
    m.xeta.cpuDescription = "X-ONE";
    m.xeta.cpuSpeed = 482;
    m.xeta.cpuCount = 2;
    m.xeta.crossover = 1;
    m.xeta.honorPriority = 0;
    m.xeta.lparCount = 1;
    ReportFixture::lpar(m.xetaLpars[1], "PROD", 2, 100, 0, "N");
    m.xeta.modelLparLogicalCpus = 2;
    m.xeta.cpBusySteps[1] = 10000; // 25 % of both XETA processors
    m.yota.available = 1;
    m.yota.cpuDescription = "Y-ONE";
    m.yota.cpuSpeed = 300.5;
    m.yota.cpuCount = 1;
    m.yota.lparCount = 2;
    m.yota.lparOverhead = 1.25;
    ReportFixture::lpar(m.yotaLpars[1], "A-VERY-LONG-LPAR-NAME", 1, 50, 0, "N");
    ReportFixture::lpar(m.yotaLpars[2], "B", 1, 50, 10, "Y");
    m.yota.modelLparLogicalCpus = 1;
    // 5000 busy steps out of 20000 on one YOTA processor is 25 %, matching the YOTA utilisation
    // line the text test expects.
    m.yota.cpBusySteps[1] = 5000;
}

// ----- text report -----------------------------------------------------------------------

TEST(TextResultsReport, MatchesGolden) {
    ReportFixture f;
    EXPECT_TRUE(test::matchesGolden(TextResultsReportLines(f.model, f.run, f.stamp, f.times),
                                    "text_two_workloads.txt"));
}

TEST(TextResultsReport, SpecialtyTypesAddTheirLinesInOrder) {
    ReportFixture f;
    withSpecialtyTypes(f);
    const auto lines = TextResultsReportLines(f.model, f.run, f.stamp, f.times);
    const std::vector<std::string> inOrder = {
        " XETA DESCRIPTION: X-ONE               ",
        " XETA SPEED (mips):482.00        # OF CPUs: 2 ",
        " QXECrossover=Y     QXEHonorPriority=N",
        " YOTA DESCRIPTION: Y-ONE               ",
        " YOTA SPEED (mips):300.50        # OF CPUs: 1 ",
        " PAGE PACK RESP. TIME (sec): .0200       E-STOR RESP. TIME (sec): .000100",
        "                         GENERAL CP LPAR DEFINITIONS",
        "                         XETA CP LPAR DEFINITIONS",
        "                         YOTA CP LPAR DEFINITIONS",
        // A name that reaches column 21 pushes the rest of its row to column 21 of a new line.
        " A-VERY-LONG-LPAR-NAME",
        "                      1.00     50.00                 N",
        " LPAR OVERHEAD (%)  1.25",
        " GENERAL CP PROCESSOR UTILIZATION",
        " XETA PROCESSOR UTILIZATION",
        " PHYSICAL CPU BUSY = 25.00  MODEL LCPU BUSY = 25.00  MODEL PCPU BUSY = 25.00",
        " ",
        " YOTA PROCESSOR UTILIZATION",
        " PHYSICAL CPU BUSY = 25.00  MODEL LCPU BUSY = 25.00  MODEL PCPU BUSY = 25.00",
        " ",
        "Workload    X Count   CPU (%)  Page Flts   CPUR  NQ  AQLEN     Resp",
    };
    // Each line must be found after the previous match, so a missing line and a line out of order
    // both fail at that line.
    int at = 0;
    for (const std::string& l : inOrder) {
        int found = find(lines, l, at);
        ASSERT_GE(found, 0) << "missing or out of order: [" << l << "]";
        at = found + 1;
    }
    // With both specialty types present, no line contains the word "None".
    EXPECT_FALSE(contains(lines, "None"));
}

// Even with no LPARs, the heading, both column-title lines and the blank line remain, and the
// overhead line follows directly.
TEST(TextResultsReport, ModelWithoutLparsKeepsTheBlockFrame) {
    ReportFixture f;
    f.model.configuration.lparCount = 0;
    const auto lines = TextResultsReportLines(f.model, f.run, f.stamp, f.times);
    int title = find(lines, "                         GENERAL CP LPAR DEFINITIONS");
    ASSERT_GE(title, 0);
    EXPECT_EQ(lines[title + 1], "                 # LCPUS     WEIGHT      TOTAL");
    EXPECT_EQ(lines[title + 2], "                             FACTOR      MIPS   CAPPED (Y/N)");
    EXPECT_EQ(lines[title + 3], " ");
    EXPECT_EQ(lines[title + 4], " LPAR OVERHEAD (%)  2.50");
    EXPECT_FALSE(contains(lines, " PROD"));
}

TEST(TextResultsReport, WideFiguresPushTheRestOfTheLine) {
    ReportFixture f;
    // A seven-digit count fills its whole field. The full line is matched, so any shift in the
    // figures after it would show.
    f.run.statistics.workloads[1].transactionCount = 1234567;
    const auto lines = TextResultsReportLines(f.model, f.run, f.stamp, f.times);
    EXPECT_GE(find(lines, "01 ONLINE   1234567    25.00       300    .0000   2   1.50     0.00"), 0);
}

TEST(TextResultsReport, ResultLineEndingFollowsTypeArrivalsAndBusy) {
    struct Case {
        const char* type;
        double arrival;
        double busy;
        const char* ending; // what follows the queued-transactions item
    };
    const Case cases[] = {
        {"B", 0, 8000, "   ELONGATION= 8.14"},
        {"B", 0, 0, ""},                 // no busy: no elongation, no arrivals: nothing
        {"B", 2, 0, "   0.00     0.00"}, // no busy but arrivals: queue and response
        {"S", 0, 8000, ""},
        {"M", 2, 8000, "   0.00     0.00"},
    };
    // Each case starts from a fresh fixture and changes only workload 2, so earlier cases leave
    // nothing behind.
    for (const Case& c : cases) {
        ReportFixture f;
        f.model.workloads[2].transactionType = c.type;
        f.model.workloads[2].arrivalRate = c.arrival;
        f.run.statistics.workloads[2].busySteps = c.busy;
        const auto lines = TextResultsReportLines(f.model, f.run, f.stamp, f.times);
        auto it = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("02 BATCH", 0) == 0; });
        ASSERT_NE(it, lines.end());
        ASSERT_GE(it->size(), 51u);
        EXPECT_EQ(it->substr(51), c.ending) << c.type << " " << c.arrival << " " << c.busy;
    }
}

// The utilisation figures of an earlier run are still in the statistics. With stepsSimulated at 0
// the report must print zeros rather than those figures.
TEST(TextResultsReport, ARunStoppedInItsFirstStepShowsZerosNotAnEarlierRun) {
    ReportFixture f;
    f.run.statistics.utilization.generalReport = {77, 66, 55}; // left by an earlier run
    f.run.stepsSimulated = 0;
    const auto lines = TextResultsReportLines(f.model, f.run, f.stamp, f.times);
    EXPECT_GE(find(lines, " PHYSICAL CPU BUSY = 0.00  MODEL LCPU BUSY = 0.00  MODEL PCPU BUSY = 0.00"), 0);
    EXPECT_GE(find(lines, "01 ONLINE     1999      0.00       300    .0250   2   0.00     0.02"), 0);
}

class ReportFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One file per test and process: tests run side by side, also from other build trees.
        path = (std::filesystem::temp_directory_path() /
                ("quellsim_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".prt"))
                   .string();
    }
    void TearDown() override { std::filesystem::remove(path); }
    static std::string content(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

// Three writes to one open file append three identical sections, each with CR LF line ends.
TEST_F(ReportFileTest, ARunListAddsOneSectionPerRunWithCrLfLineEnds) {
    ReportFixture f;
    ReportFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error));
    for (int run = 0; run < 3; ++run)
        ASSERT_TRUE(WriteTextResultsReport(file, f.model, f.run, f.stamp, f.times));
    ASSERT_TRUE(file.close());
    const std::string text = content(path);
    std::string oneSection;
    for (const auto& l : test::goldenLines("text_two_workloads.txt"))
        oneSection += l + "\r\n";
    EXPECT_EQ(text, oneSection + oneSection + oneSection);
}

// A ReportFile that was never opened makes both writers return false.
TEST_F(ReportFileTest, WritersRefuseAClosedFile) {
    ReportFixture f;
    ReportFile file;
    EXPECT_FALSE(WriteTextResultsReport(file, f.model, f.run, f.stamp, f.times));
    EXPECT_FALSE(WriteNumericResultsReport(file, f.model, f.run, f.stamp));
}

TEST_F(ReportFileTest, NumericLinesGoToTheFile) {
    ReportFixture f;
    ReportFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error));
    ASSERT_TRUE(WriteNumericResultsReport(file, f.model, f.run, f.stamp));
    ASSERT_TRUE(file.close());
    std::string expected;
    for (const auto& l : test::goldenLines("numeric_two_workloads.txt"))
        expected += l + "\r\n";
    EXPECT_EQ(content(path), expected);
}

// ----- numeric report --------------------------------------------------------------------

TEST(NumericResultsReport, MatchesGolden) {
    ReportFixture f;
    EXPECT_TRUE(
        test::matchesGolden(NumericResultsReportLines(f.model, f.run, f.stamp), "numeric_two_workloads.txt"));
}

// In these cases a workload is dropped when its name equals the previous workload's name ignoring
// case, or equals FILL in any case. For example, in A, FILL, A the FILL is dropped, and the second
// A is kept because its previous name is FILL.
TEST(NumericResultsReport, KeptWorkloads) {
    struct Case {
        std::vector<const char*> names;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {{"A", "a", "A"}, {1}},        {{"A", "FILL", "A"}, {1, 3}}, {{"Fill", "X", "fill", "fIlL"}, {2}},
        {{"", "X", "X", "Y"}, {2, 4}}, // a blank first name equals the blanks before it
        {{"FILLER", "B"}, {1, 2}},
    };
    for (const Case& c : cases) {
        Model m;
        int i = 0;
        // Workloads are numbered from 1, so ++i fills entries 1 to n and leaves i as the count.
        for (const char* n : c.names)
            m.workloads[++i].name = n;
        m.configuration.workloadCount = static_cast<std::int16_t>(i);
        EXPECT_EQ(numericReportWorkloads(m), c.kept) << c.names[0] << "," << c.names[1];
    }
}

TEST(NumericResultsReport, SpecialtyPairsComeXetaFirst) {
    ReportFixture f;
    withSpecialtyTypes(f);
    f.model.workloads[2].name = "online"; // same as workload 1 in upper case: no column
    const auto lines = NumericResultsReportLines(f.model, f.run, f.stamp);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "\"Run Title\",\"Total MIPS\",\"MIPS per CP\",\"Total CEC\",\"Model CEC\",\"Total "
                        "XETA\",\"Model XETA\","
                        "\"Total YOTA\",\"Model YOTA\",\"ONLINE  \",\"TSO     \",\" \"");
    EXPECT_EQ(
        lines[4],
        "\"Two workloads                                               \",126,63,42.75,32.75,25,25,25,25,"
        "0.01998001998002,0,\" \"");
}

TEST(NumericResultsReport, ARunStoppedInItsFirstStepWritesZeros) {
    ReportFixture f;
    f.run.statistics.utilization.generalReport = {77, 66, 55};
    f.run.stepsSimulated = 0;
    // Zero steps gives zero utilisation even though the statistics still hold 77, 66 and 55.
    const auto lines = NumericResultsReportLines(f.model, f.run, f.stamp);
    // The batch workload's elongation and the utilisation are 0; response times need no step.
    EXPECT_EQ(lines[4], "\"Two workloads                                               \",126,63,0,0,"
                        "0.01998001998002,0,0,\" \"");
}

// ----- printed report --------------------------------------------------------------------

TEST(PrintedResultsReport, MatchesGoldenAsOneDocument) {
    // With Courier New offered, the report uses it at 10 points and ends exactly one document.
    ReportFixture f;
    test::RecordingPageWriter printer;
    printer.fonts = {"Arial", "Courier New", "Courier New Bold"};
    EXPECT_TRUE(PrintResultsReport(printer, f.model, f.run, f.stamp, f.times));
    EXPECT_TRUE(test::matchesGolden(printer.transcript, "printed_two_workloads.txt"));
    EXPECT_EQ(printer.documentsEnded, 1);
    EXPECT_EQ(printer.fontNameSet, "Courier New");
    EXPECT_EQ(printer.fontSize, 10);
}

TEST(PrintedResultsReport, FontChoice) {
    struct Case {
        std::vector<std::string> fonts;
        std::vector<std::string> refused;
        std::vector<std::string> requests;
        std::string font; // the font the printer ends with
    };
    // In these cases the first offered name starting with "courier new" in any case is requested
    // as offered. Otherwise "courier" is requested, whatever the list holds. The size is set to 10
    // even when the name is refused.
    const Case cases[] = {
        {{"Arial", "courier new ce", "Courier New"}, {}, {"courier new ce"}, "courier new ce"},
        {{"Courier", "Liberation Mono"}, {}, {"courier"}, "courier"},
        {{}, {}, {"courier"}, "courier"},
        {{"Arial"}, {"courier"}, {"courier"}, ""}, // refused: the printer keeps its font
        {{"COURIER NE"}, {}, {"courier"}, "courier"},
    };
    for (const Case& c : cases) {
        test::RecordingPageWriter printer;
        printer.fonts = c.fonts;
        printer.refusedNames = c.refused;
        selectReportFont(printer);
        EXPECT_EQ(printer.fontRequests, c.requests);
        EXPECT_EQ(printer.fontNameSet, c.font);
        EXPECT_EQ(printer.fontSize, 10);
    }
}

TEST(PrintedResultsReport, PrinterFailureAtTheEndIsReported) {
    ReportFixture f;
    test::RecordingPageWriter printer;
    printer.failAtEnd = true;
    // A failure reported by endDocument makes the whole print call fail.
    EXPECT_FALSE(PrintResultsReport(printer, f.model, f.run, f.stamp, f.times));
}

TEST(PrintedResultsReport, SpecialtyTypesAndTheLongLparName) {
    ReportFixture f;
    withSpecialtyTypes(f);
    test::RecordingPageWriter printer;
    PrintResultsReport(printer, f.model, f.run, f.stamp, f.times);
    const auto& t = printer.transcript;
    // The printed report shows speeds without trailing zeros (482, 300.5), unlike the text
    // report's 482.00.
    EXPECT_GE(find(t, " XETA SPEED (mips): 482          # OF CPUs: 2 "), 0);
    EXPECT_GE(find(t, " YOTA SPEED (mips): 300.5        # OF CPUs: 1 "), 0);
    // In the printed report an LPAR name is preceded by its number, and a long name pushes the
    // rest of its row onto the next line.
    int name = find(t, " 1 A-VERY-LONG-LPAR-NAME");
    ASSERT_GE(name, 0);
    EXPECT_EQ(t[name + 1], "                      1.00      50.00                N");
    EXPECT_FALSE(contains(t, "QXECrossover"));
    // The workload table has no YOTA path-length column.
    EXPECT_GE(
        find(t, "                 PATH LEN   XETA       ARRIV  I/O   PF    DISK  ESTOR # OF  TRANS TYPE"), 0);
}

// The page checks compare a running line count with a budget of 50 lines. Each case lists,
// for every page break, the first line printed after it.
TEST(PrintedResultsReport, PageChecks) {
    struct Case {
        const char* what;
        int workloads, lpars;
        std::int16_t xeta, xetaLpars, yota;
        std::vector<std::string> afterBreak;
    };
    const std::string general = "                         GENERAL CP LPAR DEFINITIONS";
    const std::string results = "                         ******** RESULTS ********";
    const std::string yotaBlock = ""; // the YOTA block opens with an empty line
    const Case cases[] = {
        {"small model", 3, 2, 0, 0, 0, {}},
        // Check A: 12 + 20 workloads, + 10 + 8 LPARs = 50 keeps the page (check B, counting
        // the workloads again, then breaks it and check C keeps the next)...
        {"check A at exactly 50", 20, 8, 0, 0, 0, {" "}},
        // ...one more LPAR, or one XETA LPAR even without XETA processors, makes 51.
        {"check A at 51", 20, 9, 0, 0, 0, {""}},
        {"check A counts XETA LPARs", 20, 8, 0, 1, 0, {""}},
        // Check B: 12 + 11 + 5 + 1 LPAR + 10 + 11 = 50; with YOTA (2 more heading lines) and
        // 10 workloads and 2 LPARs it is 51 and the YOTA table starts a page.
        {"check B at exactly 50", 11, 1, 0, 0, 0, {}},
        {"check B at 51", 10, 2, 0, 0, 1, {yotaBlock}},
        // 40 workloads: check A breaks, then B and C both ask for a new page with nothing
        // printed between the two requests.
        {"checks B and C back to back", 40, 1, 0, 0, 0, {"", test::kNewPageMark, results}},
        {"XETA and 37 workloads", 37, 1, 1, 1, 0, {"", test::kNewPageMark, results}},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        Model& m = f.model;
        m.configuration.workloadCount = static_cast<std::int16_t>(c.workloads);
        // Extra workloads from index 4 and extra LPARs from index 3 only fill the lines that the
        // page checks count.
        for (int i = 4; i <= c.workloads; ++i)
            f.workload(i, "MORE", 1, 1, 1, 1, 0, 0.01, 0, 10, "S");
        m.configuration.lparCount = static_cast<std::int16_t>(c.lpars);
        for (int n = 3; n <= c.lpars; ++n)
            ReportFixture::lpar(m.lpars[n], "OTHER", 1, 10, 50, "N");
        m.xeta.available = c.xeta;
        m.xeta.lparCount = c.xetaLpars;
        // Processor and logical CPU counts are 1 for both specialty types in every case, so only
        // the available flags and the LPAR counts vary between cases.
        m.xeta.cpuCount = 1;
        m.xeta.modelLparLogicalCpus = 1;
        m.yota.available = c.yota;
        m.yota.cpuCount = 1;
        m.yota.modelLparLogicalCpus = 1;
        test::RecordingPageWriter printer;
        PrintResultsReport(printer, m, f.run, f.stamp, f.times);
        const auto& t = printer.transcript;
        std::vector<std::string> after;
        // Collects the line that follows each page break. A break at the very end has no following
        // line and is not collected.
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == test::kNewPageMark)
                after.push_back(t[i + 1]);
        EXPECT_EQ(after, c.afterBreak) << c.what;
        // Where check A broke the page, the general LPAR table follows its empty first line.
        if (!c.afterBreak.empty() && c.afterBreak[0].empty() && c.yota == 0) {
            int brk = find(t, test::kNewPageMark);
            EXPECT_EQ(t[brk + 2], general) << c.what;
        }
    }
}

} // namespace
} // namespace quellsim
