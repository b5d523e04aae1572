// A whole extraction holds what one interval of its report needs, not the report: the growth of
// the peak resident memory over an extraction of a report of tens of MiB stays a few MiB.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "extract/compatibility_extract_fixture.h"
#include "extract/readers/cmf_compatibility_extract.h"
#include "extract/readers/cmf_goal_extract.h"
#include "extract/readers/cmf_lpar_extract.h"
#include "extract/readers/kpx_compatibility_extract.h"
#include "extract/readers/kpx_goal_extract.h"
#include "extract/report_blocks.h"
#include "extract/report_builder.h"
#include "extract/scripted_chooser.h"
#include "support/peak_memory.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// `piece` written again and again until the file holds `bytes`.
void writeRepeated(const fs::path& path, const std::string& piece, std::size_t bytes) {
    // Binary mode, so the CR LF line ends of each piece reach the file unchanged.
    std::ofstream out(path, std::ios::binary);
    // Only whole pieces are written, so the file can pass `bytes` by up to one piece less a byte:
    // 40 MiB of a 1000-byte piece ends at 41944000 bytes.
    for (std::size_t written = 0; written < bytes; written += piece.size())
        out << piece;
}

// Two intervals of a KPX performance-group report, 08.00.00 and 08.15.00, each with rows for
// groups 5, 6 and 100. These are the groups that kIps and kIcs name, so the parameter files the
// fixture writes fit this text.
std::string kpxPerformanceGroupIntervals() {
    std::string text = at({{47, "REPORT BY PERFORMANCE GROUP"}}) + "\r\n";
    for (const char* time : {"08.00.00", "08.15.00"}) {
        text += at({{48, "SYS1"}, {65, "START"}, {71, "09/09/2026"}, {82, time}}) + "\r\n";
        for (const char* group : {"   5", "   6", " 100"})
            text += crlf({at({{1, group}, {6, "  1"}, {23, "IOC"}, {56, "SSCHRT"}, {63, " 12.3"}}),
                          at({{101, "MPL"}, {107, "   1.5"}}), at({{99, "END/S"}, {107, "  2.25"}}),
                          at({{44, "APPL"}, {52, "  30.1"}}), at({{41, "EX V"}, {52, "    55"}})});
    }
    return text;
}

// Fits the LPAR extraction, which also takes a chooser and a result, to the two-argument shape of
// MemoryCase::extract. The result is dropped.
void kpxLpar(const ExtractionOptions& options, UserPort& port) {
    ScriptedChooser chooser;
    LparChooserResult result;
    ExtractKpxLparReport(options, port, chooser, result);
}

void cmfLpar(const ExtractionOptions& options, UserPort& port) {
    ScriptedChooser chooser;
    LparChooserResult result;
    ExtractCmfLparReport(options, port, chooser, result);
}

// One extraction to measure: its entry point and the text its report repeats.
struct MemoryCase {
    const char* name;
    void (*extract)(const ExtractionOptions&, UserPort&);
    std::string piece;           // the report is this, over and over
    // Both null and an empty string keep the fixture's own IPS.TXT and ICS.TXT. A non-empty name
    // is a folder under the test data holding cmf_ips.txt and cmf_ics.txt.
    const char* parameterFolder; // the IPS and ICS files of a compatibility extraction, or null
};

} // namespace

TEST(ExtractionMemory, AWholeExtractionHoldsAFewMiBOfAReportOfTensOfMiB) {
    if (!kPeaksMeasurable)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const fs::path data = QUELLSIM_TEST_DATA "/extract";
    const MemoryCase cases[] = {
        {"KPX goal mode", ExtractKpxGoalModeWorkloadReport, slurpFile(data / "kpx_goal_trans.txt"), nullptr},
        {"CMF goal mode", ExtractCmfGoalModeWorkloadReport, slurpFile(data / "cmf_goal_first_layout.txt"),
         nullptr},
        {"KPX performance groups", ExtractKpxCompatibilityWorkloadReport, kpxPerformanceGroupIntervals(), ""},
        {"CMF workload activity", ExtractCmfCompatibilityWorkloadReport,
         slurpFile(data / "cmf" / "cmf_workload_activity.txt"), "cmf"},
        {"KPX partition data", kpxLpar, slurpFile(data / "kpx_partition_shared.txt"), nullptr},
        {"CMF partition data", cmfLpar, slurpFile(data / "cmf" / "cmf_partition_shared.txt"), nullptr},
    };
    // A 40 MiB report against a limit of 16 MiB of growth in peak resident memory.
    constexpr std::size_t kReportBytes = 40u << 20;
    constexpr long kMostKiB = 16 * 1024;
    for (const MemoryCase& c : cases) {
        std::string error;
        auto dir = ScratchFolder::create(error);
        ASSERT_TRUE(dir) << error;
        // The fixture writes the parameter files and sets eight general CPs. The next lines change
        // the count to four general, two xeta and two yota.
        ExtractionOptions o = compatibilityFileOptions(*dir, "REPORT.TXT");
        o.output3FileName = dir->file("YOTA.RPT").string();
        o.generalCpuCount = 4;
        o.xetaCpuCount = 2;
        o.yotaCpuCount = 2;
        if (c.parameterFolder && *c.parameterFolder) {
            o.ipsFileName = (data / c.parameterFolder / "cmf_ips.txt").string();
            o.icsFileName = (data / c.parameterFolder / "cmf_ics.txt").string();
        }
        // The report is written before measuring begins, so writing it adds nothing to the
        // measured growth.
        writeRepeated(o.inputFileName, c.piece, kReportBytes);
        // The test reads a negative growth as an extraction that did not complete.
        const long growth = peakGrowthKiB([&] {
            ScriptedUserPort port;
            c.extract(o, port);
            const bool completed =
                port.messages.size() == 1 && port.messages[0].text == "Processing Completed";
            // The messages are printed only when the run did not end with the single completion
            // message, to show what went wrong.
            for (const auto& m : port.messages)
                if (!completed)
                    std::fprintf(stderr, "%s: %s\n", c.name, m.text.c_str());
            return completed;
        });
        EXPECT_GE(growth, 0) << c.name << ": the extraction did not complete";
        EXPECT_LT(growth, kMostKiB) << c.name;
        // The error_code form keeps a missing extract from throwing out of the loop.
        std::error_code ec;
        // The first extract must be larger than one piece of the report, so a run that wrote
        // almost nothing cannot pass the memory check.
        EXPECT_GT(fs::file_size(o.output1FileName, ec), c.piece.size()) << c.name;
    }
}
