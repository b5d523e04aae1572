// The KPX performance-group report extraction over small reports written for each case.
#include "extract/compatibility_extract_fixture.h"
#include "extract/readers/kpx_compatibility_extract.h"
#include "extract/report_blocks.h"
#include "extract/report_builder.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// Builds the title line with the title literal at column 47. The `shift` argument adds that many
// leading spaces, which moves every column right by the same amount; the shifted-title case uses a
// shift of 1.
std::string title(int shift = 0) {
    return std::string(shift, ' ') + at({{47, "REPORT BY PERFORMANCE GROUP"}});
}
// Builds the interval header with the system, START, the date and the given time at their columns.
// Each test passes the time so that it can tell its intervals apart.
std::string header(const char* time, int shift = 0) {
    return std::string(shift, ' ') + at({{48, "SYS1"}, {65, "START"}, {71, "09/09/2026"}, {82, time}});
}
// A layout A block: its first line and the four label lines.
std::vector<std::string> block(const char* group, const char* period, const char* cpu, const char* velocity,
                               bool withVelocity = true, const char* resp = nullptr) {
    // The first line carries the group, the period and the SSCHRT figure 12.3. The second line
    // carries MPL 1.5, and RESP as well when `resp` is given. The END/S line carries 2.25, and the
    // APPL line carries `cpu`. In kRow these come out as 5, 1, …, 30.1, …, 1.5, 2.25, 55, 12.3,
    // with 0 in the last place because no RESP is given.
    std::vector<std::string> lines{
        at({{1, group}, {6, period}, {23, "IOC"}, {56, "SSCHRT"}, {63, " 12.3"}}),
        resp ? at({{56, "RESP"}, {63, resp}, {101, "MPL"}, {107, "   1.5"}})
             : at({{101, "MPL"}, {107, "   1.5"}}),
        at({{99, "END/S"}, {107, "  2.25"}}),
        at({{44, "APPL"}, {52, cpu}}),
    };
    // Leaving out the EX V line lets a case build a block that is cut short before its velocity.
    if (withVelocity)
        lines.push_back(at({{41, "EX V"}, {52, velocity}}));
    return lines;
}

class KpxCompatibilityTest : public ::testing::Test {
  protected:
    // `outputs` is built from `options` before this body sets the CPU count. The count of 8 is the
    // divisor the expected rows bear out: 30.1 / 8 = 3.7625 in kRow, and 4 / 8 = 0.5 for group
    // 100.
    KpxCompatibilityTest() : outputs(options) { options.generalCpuCount = 8; }
    // Every run writes into the same `port` and `outputs` members. A test that runs more than once
    // must therefore clear `port.messages` itself or build a fresh CompatibilityOutputs.
    ExtractionEnd run(const std::string& text, const std::string& ips = kIps) {
        return extractKpxCompatibilityText(text, ips, kIcs, options, port, outputs);
    }
    // `options` must be declared before `outputs`, because members are initialised in declaration
    // order and `outputs(options)` reads it.
    ExtractionOptions options;
    ScriptedUserPort port;
    CompatibilityOutputs outputs;
};

const std::string kRow =
    "\"SYS1\",\"09/09/2026\",\"08.00.00\",\" ONLINE \",5,1,58,30.1,3.7625,0,1.5,2.25,55,12.3,0";

} // namespace

TEST_F(KpxCompatibilityTest, ABlockBecomesAWorkloadRowWithItsKey) {
    ASSERT_EQ(run(report({{title(), header("08.00.00")}, block("   5", "  1", "  30.1", "    55")})),
              ExtractionEnd::Completed);
    EXPECT_TRUE(port.messages.empty());
    // The scratch text ends its header with `" "` followed by CRLF, five characters in all.
    // Skipping past them leaves exactly one data row.
    EXPECT_EQ(outputs.workloadScratch.substr(outputs.workloadScratch.find("\" \"\r\n") + 5), kRow + "\r\n");
    // In the final workload extract the same row is followed by its key.
    EXPECT_NE(outputs.workload.content().find(kRow + ",\"A198000051\"\r\n"), std::string::npos);
}

TEST_F(KpxCompatibilityTest, ReportGroupsAllBlocksResponseTimesAndNeighbours) {
    const std::string text = report({{title(), header("08.00.00")},
                                     block("   5", "ALL", "  30.1", "    55"), // passed over
                                     block(" 100", "  1", "   4.0", "     0"), // report group, ICS name
                                     block(" 101", "  1", "   2.0", "     0"), // in neither file
                                     block("   6", "  1", "  10.0", "    40", false, "  250"), // no EX V line
                                     block("   5", "  1", "  30.1", "    55", true, " 0.08")});
    ASSERT_EQ(run(text), ExtractionEnd::Completed);
    const std::string& rg = outputs.reportScratch;
    // Group 100 is written to the report-group scratch with its name " PROD ", APPL 4.0 written as
    // 4, and 4 / 8 = 0.5.
    EXPECT_NE(rg.find("\"SYS1\",\"09/09/2026\",\"08.00.00\",\" PROD \",100,1,4,0.5,1.5,2.25\r\n"),
              std::string::npos);
    // Group 101 has no name, so the name field is written as an empty quoted string.
    EXPECT_NE(rg.find("\"SYS1\",\"09/09/2026\",\"08.00.00\",\"\",101,1,2,0.25,1.5,2.25\r\n"),
              std::string::npos);
    const std::string& w = outputs.workloadScratch;
    // The block without its velocity is not written (neither with the next block's nor with 0),
    // and the next block is still read.
    EXPECT_EQ(w.find("\" BATCH \""), std::string::npos);
    // This block's RESP of 0.08 replaces the trailing 0 that kRow has.
    EXPECT_NE(w.find("\" ONLINE \",5,1,58,30.1,3.7625,0,1.5,2.25,55,12.3,0.08\r\n"), std::string::npos);
    // The block with period ALL is skipped and leaves no trace in the workload scratch.
    EXPECT_EQ(w.find("ALL"), std::string::npos);
}

TEST_F(KpxCompatibilityTest, ABlockThatTheNextBlockFollowsBeforeOneOfItsLabelsIsNotWritten) {
    // The lines of block(): the first line, then MPL, END/S, APPL and EX V.
    for (std::size_t missing = 1; missing <= 4; ++missing) {
        std::vector<std::string> shortBlock = block("   6", "  1", "  10.0", "    40");
        // Erasing index 1 to 4 removes, in turn, the MPL, END/S, APPL and EX V line. Index 0, the
        // block's first line, is always kept.
        shortBlock.erase(shortBlock.begin() + static_cast<std::ptrdiff_t>(missing));
        // A fresh output object is built on each pass, so the rows of earlier passes cannot
        // satisfy the check.
        CompatibilityOutputs out(options);
        ASSERT_EQ(
            extractKpxCompatibilityText(
                report({{title(), header("08.00.00")}, shortBlock, block("   5", "  1", "  30.1", "    55")}),
                kIps, kIcs, options, port, out),
            ExtractionEnd::Completed)
            << missing;
        const std::string rows = out.workloadScratch.substr(out.workloadScratch.find("\" \"\r\n") + 5);
        // Only kRow may follow the header. The short block is neither written nor allowed to
        // swallow the full block after it.
        EXPECT_EQ(rows, kRow + "\r\n") << "without label line " << missing;
    }
}

TEST_F(KpxCompatibilityTest, MessagesAndTheShiftedTitle) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no title", "nothing\r\n", "Couldn't Find REPORT BY PERFORMANCE GROUP"},
        {"no header", title() + "\r\n", "Couldn't Find START or DATE"},
        {"no IOC", title() + "\r\n" + header("08.00.00") + "\r\n", "Couldn't Find IOC Field"},
        {"only report groups",
         report({{title(), header("08.00.00")}, block(" 100", "  1", "   4.0", "     0")}),
         "No records found that matched search criteria!"},
        {"cut inside the only block",
         report({{title(), header("08.00.00")}, block("   5", "  1", "  30.1", "    55", false)}),
         "No records found that matched search criteria!"},
    };
    for (const Case& c : cases) {
        // The port is shared by all cases, so its messages are cleared before each case to make
        // the count of 1 meaningful.
        port.messages.clear();
        EXPECT_EQ(run(c.text), ExtractionEnd::Failed) << c.name;
        ASSERT_EQ(port.messages.size(), 1u) << c.name;
        EXPECT_EQ(port.messages[0].text, c.message) << c.name;
    }
    // With a carriage-control character in front of every line every column moves one right.
    std::vector<std::string> shifted = block("   5", "  1", "  30.1", "    55");
    for (std::string& l : shifted)
        l.insert(0, " ");
    CompatibilityOutputs again(options);
    // A fresh output object keeps the rows of the failed cases out of this check.
    EXPECT_EQ(extractKpxCompatibilityText(report({{title(1), header("08.00.00", 1)}, shifted}), kIps, kIcs,
                                          options, port, again),
              ExtractionEnd::Completed);
    EXPECT_NE(again.workloadScratch.find(kRow), std::string::npos);
}

TEST(KpxCompatibilityFiles, OldExtractsStayWhenNothingIsFound) {
    std::string error;
    // `error` receives the reason when the folder cannot be made. The assertion only checks that a
    // folder was returned.
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir);
    ExtractionOptions o = compatibilityFileOptions(*dir, "PG.TXT");
    // Output 1 is seeded with "old" to show whether an extraction that finds nothing leaves it
    // untouched.
    spill(o.output1FileName, "old");
    // This report holds only group 100, which is not written as a workload row, so nothing is
    // found.
    spill(o.inputFileName, report({{title(), header("08.00.00")}, block(" 100", "  1", "   4.0", "     0")}));
    ScriptedUserPort port;
    ExtractKpxCompatibilityWorkloadReport(o, port);
    EXPECT_EQ(slurpFile(o.output1FileName), "old");
    EXPECT_FALSE(std::filesystem::exists(o.output2FileName));

    // The group 5 block completes the extraction, so output 1 is replaced and carries the key.
    spill(o.inputFileName, report({{title(), header("08.00.00")}, block("   5", "  1", "  30.1", "    55")}));
    port.messages.clear();
    ExtractKpxCompatibilityWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    EXPECT_NE(slurpFile(o.output1FileName).find("\"A198000051\""), std::string::npos);
    // No scratch file is left in any folder the user sees.
    EXPECT_FALSE(std::filesystem::exists(dir->file("WTEMP.TXT")));

    // Both extracts named alike (written another way): refused before anything is written.
    spill(o.output1FileName, "old");
    // The "." component names the file another way. The refusal must therefore come from comparing
    // the paths, not their spellings.
    o.output2FileName = (dir->path() / "." / "WKL.RPT").string();
    port.messages.clear();
    ExtractKpxCompatibilityWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR");
    EXPECT_EQ(port.messages[0].text, "Output File is also another Output File: " + o.output2FileName);
    // The refusal comes before any write, so the seeded "old" survives.
    EXPECT_EQ(slurpFile(o.output1FileName), "old");

    // Output 2 is given a distinct name again, so the missing ICS file is the only fault, and the
    // message names that file.
    std::filesystem::remove(o.icsFileName);
    o.output2FileName = dir->file("RWKL.RPT").string();
    port.messages.clear();
    ExtractKpxCompatibilityWorkloadReport(o, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error while Opening " + o.icsFileName + " - File not found");
}
