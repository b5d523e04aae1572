// The CMF workload activity report extraction: the fixture report against its hand-written
// extracts, and small reports written for each case.
#include "extract/compatibility_extract_fixture.h"
#include "extract/readers/cmf_compatibility_extract.h"
#include "extract/report_blocks.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

std::string sh(int shift, std::string line) {
    return std::string(static_cast<std::size_t>(shift), ' ') + line;
}
std::vector<std::string> banner(int shift = 0) {
    return {at({{60, "WORKLOAD ACTIVITY"}}), sh(shift, "BOOLE & BABBAGE")};
}
std::string systemLine(const char* sysid, int shift = 0) {
    return sh(shift, at({{105, "SYSTEM ID"}, {116, sysid}}));
}
std::string actl(const char* time, int shift = 0) {
    return sh(shift, at({{1, "ACTL"}, {6, "15"}, {9, "MAR"}, {13, "04"}, {16, time}}));
}
// The five lines of one group; `third` stands between the velocity line and the MPL line.
std::vector<std::string> group(const char* g, const char* p, const char* cpu, int shift = 0,
                               std::string third = "  TRANSACTIONS") {
    return {sh(shift, at({{1, g}, {5, p}, {9, "  **"}})), sh(shift, at({{106, "  55.0"}})), sh(shift, third),
            sh(shift, at({{35, "    1.5"}, {77, "   2.25"}})), sh(shift, at({{120, cpu}}))};
}

// What follows the two header lines of a scratch text or an extract.
std::string rows(const std::string& text) {
    std::size_t at = text.find("\" \"\r\n");
    return at == std::string::npos ? text : text.substr(at + 5);
}

class CmfCompatibilityTest : public ::testing::Test {
  protected:
    CmfCompatibilityTest() : outputs(options) { options.generalCpuCount = 8; }
    ExtractionEnd run(const std::string& text, const std::string& ips = kIps) {
        outputs = CompatibilityOutputs(options);
        port.messages.clear();
        return extractCmfCompatibilityText(text, ips, kIcs, options, port, outputs);
    }
    ExtractionOptions options;
    ScriptedUserPort port;
    CompatibilityOutputs outputs;
};

const std::string kRow = "\"SYS1\",\"03/15/04\",\"08.00.00\",\" ONLINE \",5,1,58,30.1,3.7625,0,1.5,2.25,55";

} // namespace

TEST(CmfCompatibilityGolden, TheFixtureReportGivesItsExtracts) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir) << error;
    const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract/cmf";
    ExtractionOptions o;
    o.generalCpuCount = 8;
    o.inputFileName = (data / "cmf_workload_activity.txt").string();
    o.ipsFileName = (data / "cmf_ips.txt").string();
    o.icsFileName = (data / "cmf_ics.txt").string();
    o.output1FileName = dir->file("WKL.RPT").string();
    o.output2FileName = dir->file("RWKL.RPT").string();
    ScriptedUserPort port;
    ExtractCmfCompatibilityWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    EXPECT_EQ(port.messages[0].title, "");
    for (const char* name : {"WKL.RPT", "RWKL.RPT"}) {
        const std::string want = slurpFile(data / "expected" / "workload_activity" / name);
        const std::string got = slurpFile(dir->file(name));
        EXPECT_EQ(got, want) << name << ": " << firstDifference(got, want);
    }
    // The scratch files never reach a folder the user sees.
    EXPECT_FALSE(std::filesystem::exists(dir->file("WTEMP.TXT")));
    EXPECT_FALSE(std::filesystem::exists(data / "WTEMP.TXT"));
}

TEST_F(CmfCompatibilityTest, AGroupBecomesAWorkloadRowWithItsKey) {
    ASSERT_EQ(
        run(report({banner(), {systemLine("SYS1"), actl("08.00.00")}, group("   5", "   1", "  30.1")})),
        ExtractionEnd::Completed);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(rows(outputs.workloadScratch), kRow + "\r\n");
    EXPECT_EQ(rows(outputs.workload.content()), kRow + ",\"A198000051\"\r\n");
    // The CMF variant has neither the I/O start rate nor the response time.
    EXPECT_EQ(outputs.workload.content().find("SSCH"), std::string::npos);
}

TEST_F(CmfCompatibilityTest, TheBannersColumnShiftsEveryColumn) {
    const std::string title61 = at({{61, "WORKLOAD ACTIVITY"}});
    // "BMC" at column 1 under a title at 61: no shift.
    ASSERT_EQ(run(report({{title61, "BMC SOFTWARE", systemLine("SYS1"), actl("08.00.00")},
                          group("   5", "   1", "  30.1")})),
              ExtractionEnd::Completed);
    EXPECT_EQ(rows(outputs.workloadScratch), kRow + "\r\n");
    // "BOOLE" at column 2 under the same title: every column one place right, the marker too.
    ASSERT_EQ(run(report({{title61, " BOOLE", systemLine("SYS1", 1), actl("08.00.00", 1)},
                          group("   5", "   1", "  30.1", 1)})),
              ExtractionEnd::Completed);
    EXPECT_EQ(rows(outputs.workloadScratch), kRow + "\r\n");
    // Unshifted groups in a shifted report have no marker where it is looked for.
    EXPECT_EQ(run(report({{title61, " BOOLE", systemLine("SYS1", 1), actl("08.00.00", 1)},
                          group("   5", "   1", "  30.1")})),
              ExtractionEnd::Failed);
}

TEST_F(CmfCompatibilityTest, AGroupCutShortByTheNextMarkerIsNotWritten) {
    // A group that keeps only its first `kept` lines: the next group's marker follows at once.
    for (std::size_t kept = 1; kept <= 4; ++kept) {
        std::vector<std::string> cut = group("   6", "   1", "  10.0");
        cut.resize(kept);
        ASSERT_EQ(
            run(report(
                {banner(), {systemLine("SYS1"), actl("08.00.00")}, cut, group("   5", "   1", "  30.1")})),
            ExtractionEnd::Completed)
            << kept;
        EXPECT_EQ(rows(outputs.workloadScratch), kRow + "\r\n") << "a group of " << kept << " lines";
    }
}

TEST_F(CmfCompatibilityTest, MessagesOfTheWaysOut) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
        const char* title;
    } cases[] = {
        {"no title", report({group("   5", "   1", "  30.1")}), "Couldn't Find WORKLOAD ACTIVITY REPORT",
         "ERROR"},
        {"title without banner",
         report({{at({{60, "WORKLOAD ACTIVITY"}}), "CMF"}, group("   5", "   1", "  30.1")}),
         "Couldn't Find WORKLOAD ACTIVITY REPORT", "ERROR"},
        {"only report groups",
         report({banner(), {systemLine("SYS1"), actl("08.00.00")}, group(" 100", "   1", "4")}),
         "No records found that matched search criteria!", "Warning"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), ExtractionEnd::Failed) << c.name;
        ASSERT_EQ(port.messages.size(), 1u) << c.name;
        EXPECT_EQ(port.messages[0].text, c.message) << c.name;
        EXPECT_EQ(port.messages[0].title, c.title) << c.name;
    }
    // The report groups of a report without workload rows still went to the scratch text.
    EXPECT_NE(outputs.reportScratch.find("\" PROD \",100,1,4,0.5,1.5,2.25"), std::string::npos);
}

TEST_F(CmfCompatibilityTest, NamesPrioritiesAndKnownPeriods) {
    const std::string ips = "PGN=5,(DP=F3) /* ONLINE */\r\nPGN=100,(DP=F1) /* BOTH */\r\n"
                            "PGN=2,(DP=M5)\r\n(DP=F32) /* NIGHT */\r\n(DP=F94)\r\n";
    const std::string text =
        report({banner(),
                {systemLine("SYS1"), actl("08.00.00")},
                group(" 100", "   1", "  8"),   // known to both files: a workload row only
                group(" 101", "   1", "  8"),   // known to neither: a report group row without a name
                group("   5", "   3", "  8"),   // a period its entry does not define
                group("   2", "   2", "  8"),   // named by its own DP line's comment
                group("   2", "   3", "  8"),   // named by the generated name
                group("   5", "   3", " 16")}); // met twice in one interval
    ASSERT_EQ(run(text, ips), ExtractionEnd::Completed);
    const std::string w = rows(outputs.workloadScratch);
    EXPECT_NE(w.find("\" BOTH \",100,1,26,8,1,"), std::string::npos);
    EXPECT_NE(w.find("\"\",5,3,0,8,1,"), std::string::npos);
    EXPECT_NE(w.find("\"\",5,3,0,16,2,"), std::string::npos);
    EXPECT_NE(w.find("\" NIGHT \",2,2,61,"), std::string::npos);
    EXPECT_NE(w.find("\"PGN 2 PER 3\",2,3,159,"), std::string::npos);
    EXPECT_EQ(rows(outputs.reportScratch), "\"SYS1\",\"03/15/04\",\"08.00.00\",\"\",101,1,8,1,1.5,2.25\r\n");
    const std::string extract = outputs.workload.content();
    EXPECT_NE(extract.find(",\"A256000053\"\r\n"), std::string::npos);
    // Two rows for the period met twice, and no zero row for it: the known list holds it once.
    std::size_t count = 0;
    for (std::size_t at = extract.find("A256000053"); at != std::string::npos;
         at = extract.find("A256000053", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(CmfCompatibilityTest, FiltersAndIntervalsAsTheHeaderLinesSayThem) {
    // The time filter drops the 08.00 group and the four lines after it; the header line that
    // stands inside the 08.15 group gives its row the later interval.
    options.timeFilterOn = 1;
    options.startMinute = 8 * 60 + 10;
    options.stopMinute = 9 * 60;
    const std::string text = report({banner(),
                                     {systemLine("sys1"), actl("08.00.00")},
                                     group("   5", "   1", "  30.1"),
                                     {actl("08.15.00")},
                                     group("   6", "   1", "  16.0", 0, actl("08.30.00"))});
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    EXPECT_EQ(rows(outputs.workloadScratch),
              "\"SYS1\",\"03/15/04\",\"08.30.00\",\" BATCH \",6,1,85,16,2,0,1.5,2.25,55\r\n");

    // The system id read in lower case is compared in upper case with the filter value.
    options.timeFilterOn = 0;
    options.sysidFilterOn = 1;
    options.sysid = "SYS1";
    EXPECT_EQ(run(text), ExtractionEnd::Completed);
    options.sysid = "SYS2";
    EXPECT_EQ(run(text), ExtractionEnd::Failed);
}

TEST_F(CmfCompatibilityTest, AGroupCutByTheEndOfTheReportIsDropped) {
    std::vector<std::string> cut = group("   6", "   1", "  16.0");
    cut.pop_back(); // the report ends before the CPU line
    ASSERT_EQ(
        run(report({banner(), {systemLine("SYS1"), actl("08.00.00")}, group("   5", "   1", "  30.1"), cut})),
        ExtractionEnd::Completed);
    EXPECT_EQ(rows(outputs.workloadScratch), kRow + "\r\n");
    EXPECT_EQ(outputs.workload.content().find("BATCH"), std::string::npos);
    // A period beyond the parameter table gives no row of a known group and reads nothing out of it.
    ASSERT_EQ(run(report({banner(),
                          {systemLine("SYS1"), actl("08.00.00")},
                          group("   5", "9999", "  30.1"),
                          group("9999", "   1", "1")})),
              ExtractionEnd::Failed);
    EXPECT_EQ(rows(outputs.workloadScratch), "");
    EXPECT_NE(outputs.reportScratch.find("\"\",9999,1,"), std::string::npos);
}

TEST(CmfCompatibilityFiles, OldExtractsStayWhenNoWorkloadRowIsFound) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir);
    ExtractionOptions o = compatibilityFileOptions(*dir, "WA.TXT");
    spill(o.output1FileName, "old");
    spill(o.output2FileName, "old too");
    spill(o.inputFileName,
          report({banner(), {systemLine("SYS1"), actl("08.00.00")}, group(" 100", "   1", "4")}));
    ScriptedUserPort port;
    ExtractCmfCompatibilityWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "No records found that matched search criteria!");
    EXPECT_EQ(slurpFile(o.output1FileName), "old");
    EXPECT_EQ(slurpFile(o.output2FileName), "old too");
}
