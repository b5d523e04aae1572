// The CMF partition report extraction: fixture reports against their hand-written extracts, and
// small reports written for each case.
#include "extract/kpx_lpar_fixture.h"
#include "extract/readers/cmf_lpar_extract.h"
#include "extract/report_builder.h"
#include "extract/run_extraction.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// One fixture run: the report file under the cmf test data, the directory under expected holding
// its LPAR.RPT, the chooser's scripted answers, and how many times the chooser must be shown.
struct GoldenCase {
    const char* report;
    const char* expected;
    std::vector<std::optional<int>> choices;
    std::size_t chooserShown;
};

// Joins the extraction fixture, which supplies options, port, chooser, result and the file
// helpers, to a GoldenCase parameter.
class CmfLparGolden : public LparExtractionTest, public ::testing::WithParamInterface<GoldenCase> {};

// Runs the whole extraction on a fixture report and compares the written LPAR.RPT byte for byte
// with the hand-written extract for that case; a successful run must leave exactly one message,
// "Processing Completed", with an empty title.
TEST_P(CmfLparGolden, WritesTheExtractOfTheReport) {
    const GoldenCase& c = GetParam();
    const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract/cmf";
    // An empty choices list goes with chooserShown 0, a report whose shared-pool figures need no
    // answer.
    chooser.answers.assign(c.choices.begin(), c.choices.end());
    spill(options.inputFileName, slurpFile(data / c.report));
    ExtractCmfLparReport(options, port, chooser, result);
    ASSERT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    EXPECT_EQ(port.messages[0].title, "");
    // Every time the chooser is shown must carry the general-CP title; the count pins whether the
    // report needed a choice.
    ASSERT_EQ(chooser.shown.size(), c.chooserShown);
    for (const auto& s : chooser.shown)
        EXPECT_EQ(s.title, "For General Purpose CPs");
    const std::string want = slurpFile(data / "expected" / c.expected / "LPAR.RPT");
    const std::string got = out("LPAR.RPT");
    // firstDifference is streamed on failure to point at where the two extracts part.
    EXPECT_EQ(got, want) << firstDifference(got, want);
    // The general-CP extract alone: no companion, no specialty extracts.
    for (const char* other : {"LPAR.LPR", "XETA.RPT", "YOTA.RPT"})
        EXPECT_FALSE(exists(other)) << other;
}

// The generated test name is the expected directory, so each case's expected must be unique; the
// dedicated report runs twice, with answers 2 and 1, each against its own extract.
INSTANTIATE_TEST_SUITE_P(
    Reports, CmfLparGolden,
    ::testing::Values(GoldenCase{"cmf_partition_shared.txt", "partition_shared", {}, 0},
                      GoldenCase{"cmf_partition_dedicated.txt", "partition_dedicated_shared_chosen", {2}, 1},
                      GoldenCase{"cmf_partition_dedicated.txt", "partition_dedicated_one_chosen", {1}, 1}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.expected); });

// Layout B rows and sections.
std::string row(const char* name, const char* status, const char* sharing, const char* busy,
                const char* dedicated = "  ", const char* type = "CP ") {
    // Places the Layout B fields at their columns; busy goes at 68, the same column as the
    // section's TOTAL figure, and the defaults make a shared general CP row with no dedicated
    // count.
    return at({{5, name}, {15, status}, {27, sharing}, {43, dedicated}, {47, type}, {68, busy}});
}

// One partition-data section as the reader meets it; the defaults give a valid section with no
// rows.
struct Section {
    // Printed at column 51 of the PHYSICAL line; the scaling cases vary it to set the factor.
    const char* physical = "10";
    const char* other = nullptr; // a value gives the first processor line form with "("
    std::vector<std::string> rows;
    // Printed at column 68 of the TOTAL line.
    const char* total = "  60.0";
    const char* time = "08.00.00";
    const char* sysid = "SYS1";
};

// Builds system line, ACTL line (15 MAR 04, which the extract prints as "03/15/04"), title,
// processor line(s), column heading, rows and total, in that order; MessagesOfTheWaysOut cuts this
// list after n lines to drop each part in turn.
std::vector<std::string> section(const Section& s) {
    std::vector<std::string> lines{at({{105, "SYSTEM ID"}, {116, s.sysid}}),
                                   at({{1, "ACTL"}, {6, "15"}, {9, "MAR"}, {13, "04"}, {16, s.time}}),
                                   at({{56, "PARTITION DATA"}})};
    // With other set, one PHYSICAL line carries both counts; otherwise the count line is followed
    // by a separate CP line.
    if (s.other) {
        lines.push_back(at({{25, "PHYSICAL"}, {51, s.physical}, {54, "("}, {62, s.other}}));
    } else {
        lines.push_back(at({{25, "PHYSICAL"}, {51, s.physical}}));
        lines.push_back(at({{25, "CP"}, {51, "99"}}));
    }
    lines.push_back(at({{5, "NAME"}, {15, "STATUS"}}));
    lines.insert(lines.end(), s.rows.begin(), s.rows.end());
    lines.push_back(at({{57, "TOTAL"}, {68, s.total}}));
    return lines;
}

// Every line, the last included, ends in CRLF.
std::string report(const std::vector<std::vector<std::string>>& parts) {
    std::string out;
    for (const auto& part : parts)
        for (const std::string& l : part)
            out += l + "\r\n";
    return out;
}

// The figures of the data rows, without the interval's three texts.
std::vector<std::string> figures(const std::string& extract) {
    std::vector<std::string> rows;
    // The second header line of an extract is a lone quoted blank, so the data rows start just
    // after its five characters.
    std::size_t start = extract.find("\" \"\r\n");
    if (start == std::string::npos)
        return rows;
    start += 5;
    // Takes each CRLF-ended line; text after the last CRLF is not returned.
    for (std::size_t end; (end = extract.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = extract.substr(start, end - start);
        // Finds the third quote-comma, which closes the time text; e.g.
        // "SYS1","03/15/04","08.00.00", 20 , 30 , 50  yields " 20 , 30 , 50 ".
        std::size_t third = 0;
        for (int i = 0; i < 3 && third != std::string::npos; ++i)
            third = line.find("\",", third + 1);
        // A line with fewer than three quoted texts is kept whole.
        rows.push_back(third == std::string::npos ? line : line.substr(third + 2));
    }
    return rows;
}

// Calls extractCmfLparText directly, so the extract is checked in the in-memory ExtractOutput
// rather than in a file.
class CmfLparTest : public ::testing::Test {
  protected:
    CmfLparTest() : busy("LPAR.RPT") {}
    // Resets the output and messages on each call so looped cases do not pile up; the chooser is
    // not reset here, so each test replaces it itself.
    ExtractionEnd run(const std::string& text) {
        busy = ExtractOutput("LPAR.RPT");
        port.messages.clear();
        return extractCmfLparText(text, options, port, chooser, result, busy);
    }
    ExtractionOptions options;
    ScriptedUserPort port;
    ScriptedChooser chooser;
    LparChooserResult result;
    ExtractOutput busy;
};

} // namespace

// The expected figures follow the shared-pool factor F = physical / (physical - other - dedicated)
// applied to every shared busy and to the total less the excluded rows; e.g. 10 physical, 2 other,
// CF 15 of 60: F = 1.25, A 20 becomes 25, total (60 - 15) x 1.25 = 56.25.
TEST_F(CmfLparTest, FiguresScaledToTheSharedPool) {
    struct Case {
        const char* name;
        Section section;
        std::optional<int> choice; // the chooser's answer when it is shown
        std::string figures;
    } cases[] = {
        {"no dedicated LPAR, no other processors: as read, never capped",
         {"10",
          nullptr,
          {row("A", "ACT", "SHR", " 20.00"), row("B", "ACT", "SHR", "150.00"),
           row("C", "ACT", "SHR", " 10.00")},
          "  60.0"},
         std::nullopt,
         " 20 , 150 , 10 , 60 "},
        {"other processors and a coupling facility: F = 1.25",
         {"10",
          " 2",
          {row("CF", "ACT", "SHR", " 15.00", "  ", "KLV"), row("A", "ACT", "SHR", " 20.00"),
           row("B", "ACT", "SHR", " 25.00")},
          "  60.0"},
         std::nullopt,
         " 0 , 25 , 31.25 , 56.25 "},
        {"a dedicated LPAR, shared chosen: F = 2",
         {"8", nullptr, {row("D", "ACT", "DED", " 40.00", " 4"), row("S", "ACT", "SHR", " 45.00")}, "  85.0"},
         2,
         " 0 , 90 , 90 "},
        {"the factor held in single precision",
         {"10",
          nullptr,
          {row("D", "ACT", "DED", "  0.00", " 4"), row("S", "ACT", "SHR", " 45.00")},
          "  45.0"},
         2,
         " 0 , 74.9999982118607 , 74.9999982118607 "},
        {"scaled figures above 100 are capped",
         {"10", " 2", {row("A", "ACT", "SHR", " 90.00")}, " 130.0"},
         std::nullopt,
         " 100 , 100 "},
        {"nothing left beside the excluded processors: F = 1, still capped",
         {"6", " 2", {row("D", "ACT", "DED", " 10.00", " 4"), row("S", "ACT", "SHR", "120.00")}, " 130.0"},
         2,
         " 0 , 100 , 100 "},
        {"more excluded than physical processors: F = 1, never negative",
         {"4", " 2", {row("D", "ACT", "DED", " 20.00", " 4"), row("S", "ACT", "SHR", " 30.00")}, "  50.0"},
         2,
         " 0 , 30 , 30 "},
        {"other processors printed negative: the factor is this report's own",
         {"9", "-9", {row("S", "ACT", "SHR", " 30.00")}, "  30.0"},
         std::nullopt,
         " 15 , 15 "},
        {"inactive LPARs keep their column; their busy is not read",
         {"10",
          nullptr,
          {row("A", "ACT", "SHR", " 20.00"), row("I", "INACT", "   ", " 99.00"),
           row("X", "OFF", "SHR", " 77.00")},
          "  20.0"},
         std::nullopt,
         " 20 , 0 , 20 "},
    };
    // Each case starts from a fresh chooser; an answer is scripted only for reports with a
    // dedicated LPAR, and the chooser must be shown exactly then.
    for (const Case& c : cases) {
        chooser = ScriptedChooser();
        if (c.choice)
            chooser.answers.push_back(c.choice);
        ASSERT_EQ(run(report({section(c.section)})), ExtractionEnd::Completed) << c.name;
        EXPECT_EQ(chooser.shown.size(), c.choice ? 1u : 0u) << c.name;
        EXPECT_EQ(figures(busy.content()), std::vector<std::string>{c.figures}) << c.name;
    }
}

TEST_F(CmfLparTest, ABlankBusyFieldTakesTheFigureFromOneOfTheNextTwoLines) {
    Section s;
    // A's blank busy is filled from the line two below it, past the empty line; B's from the line
    // right after it.
    s.rows = {row("A", "ACT", "SHR", "      "), "", at({{68, " 12.50"}}), row("B", "ACT", "SHR", "      "),
              at({{68, "  7.25"}})};
    s.total = " 19.75";
    ASSERT_EQ(run(report({section(s)})), ExtractionEnd::Completed);
    EXPECT_EQ(figures(busy.content()), std::vector<std::string>{" 12.5 , 7.25 , 19.75 "});
}

// Physical 8 with PRODA dedicated on 4; answer 1 is the dedicated choice, answer 2 the shared one.
TEST_F(CmfLparTest, TheChooserSeesTheListAndItsAnswerShapesTheExtract) {
    Section s;
    s.physical = "8";
    s.rows = {row("PRODA", "ACT", "DED", " 40.00", " 4"), row("TEST", "INACT", "   ", "      "),
              row("PRODB", "ACT", "SHR", " 45.00")};
    s.total = "  85.0";
    std::vector<std::string> lines = section(s);
    // After the total, a system CPU line; with the dedicated choice its 55.5 becomes the only
    // figure, under Total.
    lines.push_back(at({{27, "KRX  CPU"}, {62, "55.5"}}));
    const std::string text = report({lines});

    chooser.answers = {1};
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(chooser.shown[0].title, "For General Purpose CPs");
    std::vector<std::pair<std::string, std::string>> listed;
    for (const ExtractedLpar& l : chooser.shown[0].lpars)
        listed.emplace_back(l.name, l.sharing);
    // Names come padded to eight characters, and the inactive row's blank sharing field is listed
    // as empty.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"PRODA   ", "DED"}, {"TEST    ", ""}, {"PRODB   ", "SHR"}}));
    // The dedicated choice: the header without names, and the system's own CPU busy.
    EXPECT_EQ(busy.content(), "\"Sysid\",\"Date\",\"Time\",\"Total\"\r\n\" \"\r\n"
                              "\"SYS1\",\"03/15/04\",\"08.00.00\", 55.5 \r\n");

    // Cancelled: nothing written and nothing said.
    chooser = ScriptedChooser();
    EXPECT_EQ(run(text), ExtractionEnd::Cancelled);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(busy.content(), "");
}

TEST_F(CmfLparTest, MessagesOfTheWaysOut) {
    Section s;
    s.rows = {row("A", "ACT", "SHR", " 20.00")};
    const std::vector<std::string> whole = section(s);
    // The first n lines of the one-row section, e.g. firstLines(4) stops after the PHYSICAL line,
    // before the CP line.
    auto firstLines = [&](std::size_t n) {
        return report({std::vector<std::string>(whole.begin(), whole.begin() + static_cast<long>(n))});
    };
    struct Case {
        const char* name;
        std::string text;
        bool sysidFilter;
        bool timeFilter;
        const char* message;
        const char* title;
    } cases[] = {
        {"no system line", report({{at({{104, "SYSTEM ID"}})}}), false, false, "Couldn't Find CMF REPORT",
         "ERROR"},
        {"no section", firstLines(2), false, false, "Couldn't Find PARTITION REPORT", "ERROR"},
        {"no section of the chosen system", report({whole}), true, false, "Couldn't Find PARTITION REPORT",
         "ERROR"},
        {"no processor line", firstLines(3), false, false, "Couldn't Find PHYSICAL PROCESSOR  = LITERAL",
         "ERROR"},
        {"report ends before the CP count line", firstLines(4), false, false,
         "Couldn't Find PHYSICAL PROCESSOR  = LITERAL", "ERROR"},
        {"no column heading", firstLines(5), false, false, "Couldn't Find STATUS Literal", "ERROR"},
        {"no total line", firstLines(7), false, false, "Couldn't Find TOTAL Literal", "ERROR"},
        {"every interval outside the time window", report({whole}), false, true,
         "No records found that matched search criteria", "Error"},
    };
    // The filter values are set in every case but act only where the flags are on: SYS2 never
    // matches the section's SYS1, and 08.00.00 is minute 480, outside 600 to 700.
    for (const Case& c : cases) {
        options.sysidFilterOn = c.sysidFilter ? 1 : 0;
        options.sysid = "SYS2";
        options.timeFilterOn = c.timeFilter ? 1 : 0;
        options.startMinute = 600;
        options.stopMinute = 700;
        EXPECT_EQ(run(c.text), ExtractionEnd::Failed) << c.name;
        ASSERT_EQ(port.messages.size(), 1u) << c.name;
        EXPECT_EQ(port.messages[0].text, c.message) << c.name;
        // The time-window case expects the title "Error", unlike the "ERROR" of the others.
        EXPECT_EQ(port.messages[0].title, c.title) << c.name;
    }
}

// The SYS2 section, whose dedicated row would need the chooser, must be skipped by the filter;
// lower-case "sys1" still matches SYS1 and prints upper case.
TEST_F(CmfLparTest, TheChosenSystemsSectionsAndWholeRowsOnly) {
    Section other;
    other.sysid = "SYS2";
    other.physical = "4";
    other.rows = {row("OTHER", "ACT", "DED", " 50.00", " 2")}; // would ask the chooser
    Section mine;
    mine.sysid = "sys1";
    mine.rows = {row("A", "ACT", "SHR", " 20.00"), row("B", "ACT", "SHR", " 30.00")};
    mine.total = "  50.0";
    Section later = mine;
    later.time = "08.15.00";
    std::vector<std::string> cut = section(later);
    // The 08.15.00 section has no total, so it must give no row at all.
    cut.pop_back(); // the report ends before the total line
    options.sysidFilterOn = 1;
    options.sysid = "SYS1";
    ASSERT_EQ(run(report({section(other), section(mine), cut})), ExtractionEnd::Completed);
    EXPECT_TRUE(chooser.shown.empty());
    EXPECT_EQ(busy.content(), "\"Sysid\",\"Date\",\"Time\",\"A       \",\"B       \",\"Total\"\r\n\" \"\r\n"
                              "\"SYS1\",\"03/15/04\",\"08.00.00\", 20 , 30 , 50 \r\n");
}

// The first section fixes the columns A, CF, B, so its row is always " 25 , 0 , 31.25 , 56.25 "; a
// later section's busy goes under the matching name.
TEST_F(CmfLparTest, ALaterSectionsFiguresStandUnderTheirOwnLparsNames) {
    // The first section lists A, CF (a coupling facility) and B; the header holds them.
    Section first;
    first.other = " 2";
    first.rows = {row("A", "ACT", "SHR", " 20.00"), row("CF", "ACT", "SHR", " 15.00", "  ", "KLV"),
                  row("B", "ACT", "SHR", " 25.00")};
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* total;
        std::string figures;
    } cases[] = {
        {"an LPAR the first section did not list is left out, its busy stays in the total",
         {row("A", "ACT", "SHR", " 20.00"), row("CF", "ACT", "SHR", " 15.00", "  ", "KLV"),
          row("NEW", "ACT", "SHR", " 10.00"), row("B", "ACT", "SHR", " 25.00")},
         "  70.0",
         " 25 , 0 , 31.25 , 68.75 "},
        {"a missing LPAR gets 0, the next keeps its column",
         {row("A", "ACT", "SHR", " 20.00"), row("B", "ACT", "SHR", " 25.00")},
         "  45.0",
         " 25 , 0 , 31.25 , 56.25 "},
        {"rows in another order",
         {row("B", "ACT", "SHR", " 25.00"), row("A", "ACT", "SHR", " 20.00"),
          row("CF", "ACT", "SHR", " 15.00", "  ", "KLV")},
         "  60.0",
         " 25 , 0 , 31.25 , 56.25 "},
        {"an inactive LPAR in another's place",
         {row("A", "ACT", "SHR", " 20.00"), row("CF", "ACT", "SHR", " 15.00", "  ", "KLV"),
          row("B", "INACT", "", "      ")},
         "  35.0",
         " 25 , 0 , 0 , 25 "},
    };
    for (const Case& c : cases) {
        Section later = first;
        later.time = "08.15.00";
        later.rows = c.rows;
        later.total = c.total;
        ASSERT_EQ(run(report({section(first), section(later)})), ExtractionEnd::Completed) << c.name;
        EXPECT_EQ(figures(busy.content()), (std::vector<std::string>{" 25 , 0 , 31.25 , 56.25 ", c.figures}))
            << c.name;
    }
}

// An LPAR listed twice in a section has two columns; each of its rows fills the next of them, in
// the first section and in every later one.
TEST_F(CmfLparTest, AnLparListedTwiceFillsItsColumnsInTurn) {
    // A is listed twice, so the header has two A columns; in the later section the second A row
    // fills the second A column though B stands between them.
    Section first;
    first.rows = {row("A", "ACT", "SHR", " 20.00"), row("A", "ACT", "SHR", " 10.00"),
                  row("B", "ACT", "SHR", " 25.00")};
    first.total = "  55.0";
    Section later = first;
    later.time = "08.15.00";
    later.rows = {row("A", "ACT", "SHR", "  5.00"), row("B", "ACT", "SHR", " 25.00"),
                  row("A", "ACT", "SHR", " 15.00")};
    later.total = "  45.0";
    ASSERT_EQ(run(report({section(first), section(later)})), ExtractionEnd::Completed);
    EXPECT_EQ(busy.content().substr(0, busy.content().find("\r\n")),
              "\"Sysid\",\"Date\",\"Time\",\"A       \",\"A       \",\"B       \",\"Total\"");
    EXPECT_EQ(figures(busy.content()),
              (std::vector<std::string>{" 20 , 10 , 25 , 55 ", " 5 , 15 , 25 , 45 "}));
}

// 65 rows with L0 dedicated, so the chooser is shown; its list must stop at 60.
TEST_F(CmfLparTest, TheListHoldsSixtyLpars) {
    Section s;
    for (int i = 0; i < 65; ++i)
        s.rows.push_back(
            row(("L" + std::to_string(i)).c_str(), "ACT", i == 0 ? "DED" : "SHR", "  1.00", " 1"));
    chooser.answers = {2};
    ASSERT_EQ(run(report({section(s)})), ExtractionEnd::Completed);
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(chooser.shown[0].lpars.size(), 60u);
}

// A cancelled choice must leave the earlier output file as it was and say nothing.
TEST_F(LparExtractionTest, CmfOldExtractStaysWhenCancelledOrEmpty) {
    spill(options.output1FileName, "old");
    chooser.answers = {std::nullopt};
    spill(options.inputFileName, slurpFile(std::filesystem::path(QUELLSIM_TEST_DATA "/extract/cmf") /
                                           "cmf_partition_dedicated.txt"));
    ExtractCmfLparReport(options, port, chooser, result);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(out("LPAR.RPT"), "old");
    // With the output named as the input, one message must begin "Output File is also the Input
    // File: "; rfind at 0 tests for that prefix.
    options.output1FileName = options.inputFileName;
    ExtractCmfLparReport(options, port, chooser, result);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text.rfind("Output File is also the Input File: ", 0), 0u);
}

// Both report types read the same input without a system line, so each extraction's first search
// fails with its own message, in run order.
TEST_F(LparExtractionTest, RunSendsBothCmfReportTypesToTheirExtractions) {
    ExtractionRecords records;
    records.options = options;
    records.options.monitorFormat = MonitorFormat::Cmf;
    records.options.reportType = ExtractReportType::Lpar;
    spill(options.inputFileName, "no system line\r\n");
    RunExtraction(records, port, chooser);
    records.options.reportType = ExtractReportType::CompatibilityWorkload;
    // The compatibility workload run needs a general CP count and the ips and ics files named.
    records.options.generalCpuCount = 8;
    records.options.ipsFileName = records.options.icsFileName = options.inputFileName;
    RunExtraction(records, port, chooser);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Couldn't Find CMF REPORT",
                                                 "Couldn't Find WORKLOAD ACTIVITY REPORT"}));
}
