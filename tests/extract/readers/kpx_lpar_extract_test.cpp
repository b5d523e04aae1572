// The KPX LPAR extraction's messages, choices, filters, limits and broken reports.
#include "extract/kpx_lpar_fixture.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// Fixture reports and the expected extracts under its expected directory are read from here.
// QUELLSIM_TEST_DATA is joined to the suffix by string-literal concatenation, so it has to expand
// to a string literal.
const std::filesystem::path kData = QUELLSIM_TEST_DATA "/extract";

// Report pieces in the columns the extraction reads (no carriage-control character).
std::string cpuTitle() {
    // The title has to start at column 56: the same text at column 55 ends the extraction with
    // "Couldn't Find CPU REPORT".
    return at({{2, "KPX MONITOR"}, {56, "C P U  A C T I V I T Y"}});
}
// Without this heading after the title, the extraction stops with "Couldn't Find KRX BUSY
// LITERAL".
std::string krxHeading() {
    return at({{48, "KRX BUSY"}});
}
// An interval header of the START form, with the system id at column 48 and START at column 65.
// The date and time after it label every extracted row of the interval.
std::string start(const std::string& sysid, const std::string& time) {
    return at({{48, sysid}, {65, "START"}, {71, "07/07/2026"}, {82, time}});
}
// The LPAR extract falls back to the figure at column 47 when the partition data can't be used: "
// 50.00" is written as " 50 " in the CPU-only test. A line carrying only that figure is not taken,
// and a report made of one gives "No records found that matched search criteria".
std::string cpTotal(const std::string& krx, const std::string& other = " 60.00") {
    return at({{1, "CP   TOTAL/AVERAGE"}, {31, other}, {47, krx}, {62, "99.00"}});
}
// The partition part opens here and needs its own interval header next; without one the run stops
// with "Couldn't Find START or DATE".
std::string partTitle() {
    return at({{47, "P A R T I T I O N   D A T A"}});
}
// The complex's processor count, read from column 41. Tests set it to " 2" or " 0" to reach the
// small-complex and zero-count cases.
std::string physical(const std::string& n) {
    return at({{1, "NUMBER OF PHYSICAL PROCESSORS"}, {41, n}});
}
std::string cp1(const std::string& n) {
    return at({{20, "CP"}, {41, n}});
}
// Without this heading the run stops with "Couldn't Find LPAR REPORT".
std::string partitionData() {
    return at({{11, "PARTITION DATA"}});
}
// Without this heading the run stops with "Couldn't Find NUMBER or PROCESSOR literal".
std::string numberHeading() {
    return at({{39, "NUMBER"}});
}
// One partition row. The name is at column 1, then either the weight "   50" at column 14 or DED
// at column 16 when dedicated, the capping at 33, the logical processors at 43, the processor type
// at 51 and the busy figure at 60. Names appear blank-padded to eight characters in the extract
// headers, e.g. "L60     ".
std::string row(const std::string& name, const std::string& busy, bool dedicated = false,
                const std::string& cpus = "   2", const std::string& type = "CP ") {
    if (dedicated)
        return at({{1, name}, {11, " A"}, {16, "DED"}, {33, "NO "}, {43, cpus}, {51, type}, {60, busy}});
    return at({{1, name}, {11, " A"}, {14, "   50"}, {33, "NO "}, {43, cpus}, {51, type}, {60, busy}});
}
// The busy figure sits in column 60, the same as the rows'. Without this line the run stops with
// "Couldn't Find TOTAL Line".
std::string total(const std::string& busy) {
    return at({{3, "TOTAL"}, {60, busy}});
}

// One interval: the CPU activity part and the partition data with the given rows.
std::vector<std::string> interval(const std::string& time, const std::vector<std::string>& rows,
                                  const std::string& count = "10", const std::string& sysid = "SYS1") {
    // The CPU activity part comes first, then the partition part with its own header. That makes
    // index 5 the partition part's header, 6 the physical count line and 7 the CP count line,
    // which later tests overwrite by index. The count argument goes into both count lines.
    std::vector<std::string> lines{cpuTitle(),      krxHeading(),       start(sysid, time), cpTotal(" 50.00"),
                                   partTitle(),     start(sysid, time), physical(count),    cp1(count),
                                   partitionData(), numberHeading()};
    // No total line is added here; callers put one among the rows when the case needs it.
    lines.insert(lines.end(), rows.begin(), rows.end());
    return lines;
}

// Every line, the last one included, ends in CR LF.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// An extract starts with a column header and then a line holding only a quoted blank, so the data
// rows begin after the second CR LF. For example "H\r\n\" \"\r\nR\r\n" gives "R\r\n".
std::string rowsOf(const std::string& extract) {
    // The data rows: everything after line 2.
    const std::size_t first = extract.find("\r\n");
    // When the first line end is missing, npos is carried on, so a text with fewer than two line
    // ends gives "".
    const std::size_t second = first == std::string::npos ? first : extract.find("\r\n", first + 2);
    return second == std::string::npos ? "" : extract.substr(second + 2);
}

// This text is written into every extract before a run that must fail. Finding it unchanged
// afterwards shows the run wrote nothing.
const std::string kOld = "old extract\r\n";

} // namespace

// Adds seeding and checking of kOld over every name in kLparFiles, for cases that must leave all
// extracts as they were.
class KpxLparMessages : public LparExtractionTest {
  protected:
    void keepOldExtracts() {
        for (const char* name : kLparFiles)
            spill(dir->file(name), kOld);
    }
    void expectOldExtracts() {
        for (const char* name : kLparFiles)
            EXPECT_EQ(out(name), kOld) << name;
    }
};

// Each case ends the report just before one required part. It checks the exact message list, that
// every message title is "ERROR" or "Error", and that no extract was rewritten.
TEST_F(KpxLparMessages, AReportMissingAPartSaysWhatAndLeavesTheOldExtracts) {
    // head covers the CPU part up to its interval header. partHead carries on into the partition
    // part up to the physical count line, so each case only adds the pieces before its missing
    // part.
    const std::string head = cpuTitle() + "\r\n" + krxHeading() + "\r\n" + start("SYS1", "08.00.00") + "\r\n";
    const std::string partHead = head + cpTotal(" 50.00") + "\r\n" + partTitle() + "\r\n" +
                                 start("SYS1", "08.00.00") + "\r\n" + physical("10") + "\r\n";
    struct Case {
        const char* name;
        std::string report;
        std::vector<std::string> messages;
    } cases[] = {
        {"empty report", "", {"Couldn't Find CPU REPORT"}},
        {"no KRX heading", cpuTitle() + "\r\n", {"Couldn't Find KRX BUSY LITERAL"}},
        {"no interval header", cpuTitle() + "\r\n" + krxHeading() + "\r\n", {"Couldn't Find START or DATE"}},
        {"title at column 55",
         at({{55, "C P U  A C T"}}) + "\r\n" + krxHeading(),
         {"Couldn't Find CPU REPORT"}},
        {"no header after the partition title", head + partTitle() + "\r\n", {"Couldn't Find START or DATE"}},
        {"no partition data heading", partHead + cp1("10") + "\r\n", {"Couldn't Find LPAR REPORT"}},
        {"no column heading",
         partHead + cp1("10") + "\r\n" + partitionData() + "\r\n",
         {"Couldn't Find NUMBER or PROCESSOR literal"}},
        {"no total line",
         partHead + cp1("10") + "\r\n" + partitionData() + "\r\n" + numberHeading() + "\r\n" +
             row("PRODA", " 20.00") + "\r\n",
         {"Couldn't Find TOTAL Line"}},
        {"XET count without the YOT line",
         partHead.substr(0, partHead.rfind(physical("10"))) + at({{65, "NUMBER OF PHYSICAL"}, {105, "10"}}) +
             "\r\n" + at({{84, "CP "}, {105, "10"}}) + "\r\n" + at({{84, "XET"}, {105, " 2"}}) +
             "\r\nA\r\nB\r\n" + at({{84, "ZZZ"}}) + "\r\n",
         {"Could not find YOT Literal in column 85"}},
        {"CPU figures never usable",
         head + at({{1, "CP   TOTAL/AVERAGE"}, {47, " 50.00"}}) + "\r\n",
         {"No records found that matched search criteria"}},
        // The chooser (cancelled by the script's default) ends it, not a part missing: no word.
        {"general chooser cancelled", slurpFile(kData / "kpx_dedicated.txt"), {}},
    };
    // Messages are cleared and the old extracts rewritten for each case, so one case's output
    // can't satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.messages.clear();
        keepOldExtracts();
        extract(c.report);
        EXPECT_EQ(texts(), c.messages);
        for (const auto& m : port.messages)
            EXPECT_TRUE(m.title == "ERROR" || m.title == "Error") << m.title;
        expectOldExtracts();
    }
}

TEST_F(LparExtractionTest, WithoutAProcessorCountLineOfTheSystemTheCpuFiguresAreUsed) {
    std::vector<std::string> lines =
        interval("08.00.00", {row("PRODA", " 20.00"), total(" 20.00")}, "10", "SYS2");
    // The filter selects SYS2, and the partition part is headed by SYS9, so there is no count line
    // for SYS2. The run falls back to the CPU activity figures, reporting this in an ERROR-titled
    // message and still completing.
    options.sysidFilterOn = 1;
    options.sysid = "SYS2";
    // The partition data belongs to SYS2 but its count line to another system.
    lines[5] = start("SYS9", "08.00.00");
    extract(join(lines));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Couldn't Find NUMBER OF PHYSICAL Literal",
                                                 "Processing Continues Using CPU Activity Reports",
                                                 "Processing Completed"}));
    EXPECT_EQ(port.messages[1].title, "ERROR");
    // The extract then has only the Total column, filled from the KRX figure 50.00 as " 50 ". The
    // companion holds only its quoted-blank line, and XETA.RPT stays empty.
    EXPECT_EQ(out("LPAR.RPT"), "\"Sysid\",\"Date\",\"Time\",\"Total\"\r\n\" \"\r\n"
                               "\"SYS2\",\"07/07/2026\",\"08.00.00\", 50 \r\n");
    EXPECT_EQ(out("LPAR.LPR"), "\" \"\r\n");
    EXPECT_EQ(out("XETA.RPT"), "");
}

TEST_F(LparExtractionTest, FiltersPassOverIntervalsInEveryMode) {
    // Minutes since midnight: 8 * 60 + 15 = 495, which is 08.15. Equal start and stop let only
    // that one interval through.
    options.timeFilterOn = 1;
    options.startMinute = 8 * 60 + 15;
    options.stopMinute = 8 * 60 + 15;
    extract(slurpFile(kData / "kpx_partition_shared.txt"));
    EXPECT_EQ(rowsOf(out("LPAR.RPT")), "\"SYS1\",\"01/15/2026\",\"08.15.00\", 25 , 0 , 5 , 30 \r\n");

    // Options carry over from the step above; turning the time filter off leaves only the system
    // id to decide.
    options.timeFilterOn = 0;
    options.sysidFilterOn = 1;
    options.sysid = "SYSB"; // the report prints it in lower case
    extract(slurpFile(kData / "kpx_cpu_activity_shifted.txt"));
    EXPECT_EQ(out("LPAR.RPT"), slurpFile(kData / "expected/cpu_activity_shifted/LPAR.RPT"));

    // Only this run's messages are compared; the sysid filter is still on from the step above.
    port.messages.clear();
    options.sysid = "SYSX";
    extract(slurpFile(kData / "kpx_cpu_activity_shifted.txt"));
    EXPECT_EQ(texts(), std::vector<std::string>{"No records found that matched search criteria"});
}

// Cancel is the analyst's own choice: the extraction ends on it without a word.
TEST_F(LparExtractionTest, CancellingTheGeneralChooserWritesNothingAndSaysNothing) {
    for (const char* name : kLparFiles)
        spill(dir->file(name), kOld);
    // A nullopt answer is the chooser's cancel.
    chooser.answers = {std::nullopt};
    // These values stand for an earlier choice, so the test can see that cancelling keeps them.
    result.sharedChosen = 1;
    result.chosenLparName = "EARLIER ";
    extract(slurpFile(kData / "kpx_dedicated.txt"));
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(texts(), std::vector<std::string>{});
    for (const char* name : kLparFiles)
        EXPECT_EQ(out(name), kOld) << name;
    // Cancel leaves the earlier choice in the result.
    EXPECT_EQ(result.cancelled, 1);
    EXPECT_EQ(result.chosenLparName, "EARLIER ");
}

TEST_F(LparExtractionTest, TheChooserListsTheTypesLparsWithTheirMarks) {
    // Answer 1 takes SYSA, the first LPAR listed, which is dedicated, so sharedChosen is 0. The
    // chosen name keeps its blank padding to eight characters.
    chooser.answers = {1};
    extract(slurpFile(kData / "kpx_dedicated.txt"));
    ASSERT_EQ(chooser.shown.size(), 1u);
    const auto& lpars = chooser.shown[0].lpars;
    ASSERT_EQ(lpars.size(), 2u);
    EXPECT_EQ(lpars[0].name, "SYSA    ");
    EXPECT_EQ(lpars[0].sharing, "DED");
    EXPECT_EQ(lpars[1].sharing, "SHR");
    EXPECT_EQ(result.chosenLparName, "SYSA    ");
    EXPECT_EQ(result.sharedChosen, 0);
}

TEST_F(LparExtractionTest, CancellingASpecialtyChooserLeavesThatTypeEmptyWithOnlyTheClosingMessage) {
    // Only the xETA chooser is shown and cancelled. Its two extracts stay empty, while LPAR.RPT
    // and YOTA.RPT are written as in the expected files.
    chooser.answers = {std::nullopt};
    extract(slurpFile(kData / "kpx_specialty.txt"));
    ASSERT_EQ(chooser.shown.size(), 1u);
    EXPECT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    EXPECT_EQ(out("XETA.RPT"), "");
    EXPECT_EQ(out("XETA.LPR"), "");
    EXPECT_EQ(out("LPAR.RPT"), slurpFile(kData / "expected/specialty/LPAR.RPT"));
    EXPECT_EQ(out("YOTA.RPT"), slurpFile(kData / "expected/specialty/YOTA.RPT"));
}

TEST_F(LparExtractionTest, ADedicatedXetaChoiceTakesTheAverageLineOfFiftyCharactersOnly) {
    const std::string report = slurpFile(kData / "kpx_specialty.txt");
    // Answer 2 picks the dedicated XETA LPAR, whose figure comes from the "XET  AVERAGE" line. The
    // 4-character "12.5" at column 47 ends at column 50, so that line is 50 characters long and is
    // taken.
    chooser.answers = {2};
    extract(report);
    EXPECT_EQ(out("XETA.RPT"), "\"Sysid\",\"Date\",\"Time\",\"XDED    \",\"Total\"\r\n\" \"\r\n"
                               "\"SYS2\",\"04/04/2026\",\"11.00.00\", 12.5 , 12.5 \r\n");
    // The companion takes the logical processors of XETA LPAR 1, as a whole number.
    EXPECT_EQ(rowsOf(out("XETA.LPR")), "\"SYS2\",\"04/04/2026\",\"11.00.00\", 1 ,\"DED\",\"NO\"\r\n");

    std::string longer = report;
    const std::string line = at({{1, "XET  AVERAGE"}, {47, "12.5"}});
    // Only the first occurrence of that exact line gets the extra "#". The line becomes 51
    // characters and is no longer taken, so no data row is written.
    longer.replace(longer.find(line), line.size(), line + "#");
    chooser.answers = {2};
    extract(longer);
    EXPECT_EQ(rowsOf(out("XETA.RPT")), "");
}

TEST_F(LparExtractionTest, CompanionsOnlyBesideUpperCaseRptNames) {
    // A lower-case ".rpt" name gets no companion under either spelling. A name not ending in .RPT,
    // such as XETA.TXT, gets none either. YOTA keeps its default upper-case name, so its .LPR is
    // written.
    options.output1FileName = path("lpar.rpt");
    options.output2FileName = path("XETA.TXT");
    extract(slurpFile(kData / "kpx_partition_shared.txt"));
    EXPECT_EQ(out("lpar.rpt"), slurpFile(kData / "expected/partition_shared/LPAR.RPT"));
    EXPECT_FALSE(exists("lpar.lpr"));
    EXPECT_FALSE(exists("lpar.LPR"));
    EXPECT_FALSE(exists("XETA.LPR"));
    EXPECT_TRUE(exists("YOTA.LPR"));
}

TEST_F(LparExtractionTest, OpeningProblemsComeBeforeAnyFileIsTouched) {
    spill(dir->file("LPAR.RPT"), kOld);
    options.inputFileName = path("MISSING.TXT");
    // This is called directly rather than through extract(), so the named input really is missing.
    // The open error is reported before the old LPAR.RPT is touched or XETA.RPT is created.
    ExtractKpxLparReport(options, port, chooser, result);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Error while Opening " + options.inputFileName + " - File not found"});
    EXPECT_EQ(port.messages[0].title, "ERROR");
    EXPECT_EQ(out("LPAR.RPT"), kOld);
    EXPECT_FALSE(exists("XETA.RPT"));

    port.messages.clear();
    options.inputFileName = path("REPORT.TXT");
    // An output that names the input is refused with its own message. The input keeps the report
    // text and LPAR.RPT keeps its old text.
    options.output2FileName = options.inputFileName;
    extract(slurpFile(kData / "kpx_partition_shared.txt"));
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Output File is also the Input File: " + options.inputFileName});
    EXPECT_EQ(out("REPORT.TXT"), slurpFile(kData / "kpx_partition_shared.txt"));
    EXPECT_EQ(out("LPAR.RPT"), kOld);
}

TEST_F(LparExtractionTest, ARowCutShortByTheEndOfTheReportIsNotWritten) {
    const std::string full = slurpFile(kData / "kpx_partition_shared.txt");
    // Cut inside the second interval's rows: the first interval's row stays, the second goes.
    const std::string cut = full.substr(0, full.rfind("TESTC"));
    // rfind takes the last TESTC, which lies in the second interval's rows. The first interval's
    // row keeps its values 20, 30, 10 and 60.
    extract(cut);
    EXPECT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    EXPECT_EQ(rowsOf(out("LPAR.RPT")), "\"SYS1\",\"01/15/2026\",\"08.00.00\", 20 , 30 , 10 , 60 \r\n");
    EXPECT_EQ(rowsOf(out("LPAR.LPR")).find("08.15.00"), std::string::npos);

    // The same cut with only that interval passing the filter: nothing was extracted, and no
    // success is claimed.
    port.messages.clear();
    // LPAR.RPT is reseeded, so finding its old text afterwards proves nothing was written when no
    // interval yields a row.
    spill(dir->file("LPAR.RPT"), kOld);
    options.timeFilterOn = 1;
    options.startMinute = options.stopMinute = 8 * 60 + 15;
    extract(cut);
    EXPECT_EQ(texts(), std::vector<std::string>{"No records found that matched search criteria"});
    EXPECT_EQ(out("LPAR.RPT"), kOld);
}

TEST_F(LparExtractionTest, BrokenReportsEndWithAMessageNeverACrash) {
    std::string garbage;
    // A fixed pattern of 4000 bytes, the same on every run.
    for (int i = 0; i < 4000; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    const std::string full = slurpFile(kData / "kpx_specialty.txt");
    std::string shortLines;
    // Each line is cut to at most 30 characters and keeps its CR LF.
    for (std::size_t p = 0; p < full.size();) {
        std::size_t e = full.find("\r\n", p);
        shortLines += full.substr(p, std::min<std::size_t>(e - p, 30)) + "\r\n";
        p = e + 2;
    }
    // The inputs are garbage alone, the short lines, half the report, and garbage before the full
    // report. Each has to end with at least one message.
    for (const std::string& report : {garbage, shortLines, full.substr(0, full.size() / 2), garbage + full}) {
        port.messages.clear();
        // Three answers are queued, so each chooser a run shows gets one.
        chooser.answers = {1, 1, 1};
        extract(report);
        EXPECT_FALSE(port.messages.empty());
    }
}

TEST_F(LparExtractionTest, TablesStopAtSixtyLparsAndCountsNeverDivideByZero) {
    std::vector<std::string> rows;
    // 70 LPARs of 1.00 each: the header keeps L60 but not L61, so the table stops at 60 columns.
    for (int i = 1; i <= 70; ++i)
        rows.push_back(row("L" + std::to_string(i), "  1.00"));
    rows.push_back(total(" 70.00"));
    extract(join(interval("08.00.00", rows)));
    EXPECT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    const std::string header = out("LPAR.RPT").substr(0, out("LPAR.RPT").find("\r\n"));
    EXPECT_NE(header.find("\"L60     \""), std::string::npos);
    EXPECT_EQ(header.find("\"L61     \""), std::string::npos);

    // A dedicated LPAR with more processors than the complex: no negative factor, no division by 0.
    port.messages.clear();
    chooser.answers = {2};
    // BIG is dedicated with 12 logical processors on a complex whose counts are 2. With answer 2
    // the row still comes out as 0 followed by 30.00 twice.
    extract(join(interval(
        "08.00.00", {row("BIG", " 40.00", true, "  12"), row("PRODB", " 30.00"), total(" 70.00")}, " 2")));
    EXPECT_EQ(rowsOf(out("LPAR.RPT")), "\"SYS1\",\"07/07/2026\",\"08.00.00\", 0 ,30.00,30.00\r\n");
}

TEST_F(LparExtractionTest, TheListedTwiceLparWithoutAPhysicalCountIsZero) {
    // DUPL is dedicated on two rows, and both count lines below are set to 0. No chooser is shown,
    // and the row is written as 0, 30 and 35, with no figure taken from the TOTAL line's 56.
    std::vector<std::string> lines = interval(
        "08.00.00", {row("DUPL", " 10.00", true), row("DUPL", " 11.00", true), row("PRODB", " 30.00"),
                     at({{1, "*PHYSICAL*"}, {60, "  5.00"}}), total(" 56.00")});
    // Indexes 6 and 7 are the physical and CP count lines laid down by interval.
    lines[6] = physical(" 0");
    lines[7] = cp1(" 0");
    extract(join(lines));
    EXPECT_TRUE(chooser.shown.empty());
    EXPECT_EQ(rowsOf(out("LPAR.RPT")), "\"SYS1\",\"07/07/2026\",\"08.00.00\", 0 , 30 , 35 \r\n");
}

TEST_F(LparExtractionTest, AnLparOnConsecutiveRowsFillsItsOneColumnWithTheirSum) {
    // PRODB on two rows in the first interval (its one column in the header), once in the
    // second, on two rows again only in the third, missing from the fourth.
    std::vector<std::string> lines = interval("08.00.00", {row("PRODA", " 20.00"), row("PRODB", " 30.00"),
                                                           row("PRODB", " 15.00", false, "   3"),
                                                           row("TESTC", " 10.00"), total(" 75.00")});
    for (const auto& [time, rows] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"08.15.00",
              {row("PRODA", " 25.00"), row("PRODB", " 30.00"), row("TESTC", "  5.00"), total(" 60.00")}},
             {"08.30.00",
              {row("PRODA", " 25.00"), row("PRODB", " 30.00"), row("PRODB", "  7.00"), row("TESTC", "  5.00"),
               total(" 67.00")}},
             {"08.45.00", {row("PRODA", " 25.00"), row("TESTC", "  5.00"), total(" 30.00")}}}) {
        const std::vector<std::string> more = interval(time, rows);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    extract(join(lines));
    EXPECT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    const std::string busy = out("LPAR.RPT");
    // PRODB gets a single header column even though it sits on two rows in the first interval.
    EXPECT_EQ(busy.substr(0, busy.find("\r\n")),
              "\"Sysid\",\"Date\",\"Time\",\"PRODA   \",\"PRODB   \",\"TESTC   \",\"Total\"");
    // PRODB's rows add up: 30.00 + 15.00 = 45 in the first interval and 30.00 + 7.00 = 37 in the
    // third. The fourth interval has no PRODB row, so its column is 0.
    EXPECT_EQ(rowsOf(busy), "\"SYS1\",\"07/07/2026\",\"08.00.00\", 20 , 45 , 10 , 75 \r\n"
                            "\"SYS1\",\"07/07/2026\",\"08.15.00\", 25 , 30 , 5 , 60 \r\n"
                            "\"SYS1\",\"07/07/2026\",\"08.30.00\", 25 , 37 , 5 , 67 \r\n"
                            "\"SYS1\",\"07/07/2026\",\"08.45.00\", 25 , 0 , 5 , 30 \r\n");
    // The companion: the rows' logical processors add up, the weight and capping are the LPAR's.
    EXPECT_EQ(rowsOf(out("LPAR.LPR")),
              "\"SYS1\",\"07/07/2026\",\"08.00.00\", 2 , 50 ,NO , 5 , 50 ,NO , 2 , 50 ,NO ,\"X\"\r\n"
              "\"SYS1\",\"07/07/2026\",\"08.15.00\", 2 , 50 ,NO , 2 , 50 ,NO , 2 , 50 ,NO ,\"X\"\r\n"
              "\"SYS1\",\"07/07/2026\",\"08.30.00\", 2 , 50 ,NO , 4 , 50 ,NO , 2 , 50 ,NO ,\"X\"\r\n"
              "\"SYS1\",\"07/07/2026\",\"08.45.00\", 2 , 50 ,NO , 0 , 0 , 0 , 2 , 50 ,NO ,\"X\"\r\n");
}

TEST_F(LparExtractionTest, ACappingFieldNeverMovesTheCompanionsLaterItems) {
    // A double quote and a comma printed in the capping columns of the first LPAR.
    extract(join(interval("08.00.00", {at({{1, "PRODA"},
                                           {11, " A"},
                                           {14, "   50"},
                                           {33, "N\","},
                                           {43, "   2"},
                                           {51, "CP "},
                                           {60, " 20.00"}}),
                                       row("PRODB", " 30.00"), total(" 50.00")})));
    // The capping characters N, quote and comma come out as N, an apostrophe and a blank. No stray
    // quote or comma shifts the items after them.
    EXPECT_EQ(rowsOf(out("LPAR.LPR")),
              "\"SYS1\",\"07/07/2026\",\"08.00.00\", 2 , 50 ,N' , 2 , 50 ,NO ,\"X\"\r\n");
}

TEST_F(LparExtractionTest, ALineWithControlCodeThreeAtColumn28IsMovedRight) {
    // As printed, everything after the control code stands three columns to the left.
    std::string figure = at({{1, "CP   TOTAL/AVERAGE"}, {44, " 50.00"}, {59, "99.00"}});
    // Index 27 is column 28 of the line.
    figure[27] = '\x03';
    extract(join({cpuTitle(), krxHeading(), start("SYS1", "08.00.00"), figure}));
    EXPECT_EQ(rowsOf(out("LPAR.RPT")), "\"SYS1\",\"07/07/2026\",\"08.00.00\", 50 \r\n");
}
