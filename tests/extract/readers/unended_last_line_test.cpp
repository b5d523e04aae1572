// A report whose last line has no line end (a file cut by hand, or written by a tool that leaves
// the last end out) is read as the same report with the line end: every extraction, KPX and CMF,
// writes the same extracts and says the same.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "extract/kpx_lpar_fixture.h"
#include "extract/run_extraction.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// The report up to its last line that holds more than blanks, that line's end cut off (the
// blank lines after it would only carry the missing end).
struct Cut {
    std::string head; // every line before the last, with its line end
    std::string last; // the last line, without its line end
    std::string end;  // the report's own line end: CR LF or LF
};

Cut cutLastLine(const std::string& report) {
    const std::string end = report.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < report.size();) {
        std::size_t stop = report.find(end, start);
        if (stop == std::string::npos)
            stop = report.size();
        lines.push_back(report.substr(start, stop - start));
        start = stop + end.size();
    }
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    Cut cut{"", lines.empty() ? "" : lines.back(), end};
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        cut.head += lines[i] + end;
    return cut;
}

struct Case {
    const char* report; // under the extraction fixtures' folder
    ExtractReportType type;
    MonitorFormat format;
    std::vector<std::optional<int>> choices;
    std::int16_t xetaCpus = 0, yotaCpus = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.report;
}

class UnendedLastLine : public LparExtractionTest, public ::testing::WithParamInterface<Case> {
  protected:
    // What one extraction of `report` says and writes.
    struct Outcome {
        std::vector<std::string> messages;
        std::vector<std::string> extracts;
        bool operator==(const Outcome&) const = default;
    };
    Outcome extractReport(const std::string& report) {
        const Case& c = GetParam();
        const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract";
        for (const char* name : kLparFiles)
            std::filesystem::remove(dir->file(name));
        spill(options.inputFileName, report);
        ExtractionRecords records;
        records.options = options;
        records.options.reportType = c.type;
        records.options.monitorFormat = c.format;
        records.options.generalCpuCount = 4;
        records.options.xetaCpuCount = c.xetaCpus;
        records.options.yotaCpuCount = c.yotaCpus;
        records.options.ipsFileName = (data / "cmf" / "cmf_ips.txt").string();
        records.options.icsFileName = (data / "cmf" / "cmf_ics.txt").string();
        port.messages.clear();
        chooser = ScriptedChooser();
        chooser.answers.assign(c.choices.begin(), c.choices.end());
        RunExtraction(records, port, chooser);
        Outcome o{texts(), {}};
        for (const char* name : kLparFiles)
            o.extracts.push_back(exists(name) ? out(name) : "<none>");
        return o;
    }
};

TEST_P(UnendedLastLine, ReadsAsTheSameReportWithTheLineEnd) {
    const std::string whole =
        slurpFile(std::filesystem::path(QUELLSIM_TEST_DATA "/extract") / GetParam().report);
    const Cut cut = cutLastLine(whole);
    ASSERT_FALSE(cut.last.empty());
    const Outcome ended = extractReport(cut.head + cut.last + cut.end);
    ASSERT_EQ(ended.messages, std::vector<std::string>{"Processing Completed"});
    EXPECT_EQ(extractReport(cut.head + cut.last), ended);
    // The last line counts: without it the extracts differ, so the case shows that it was read.
    EXPECT_NE(extractReport(cut.head).extracts, ended.extracts);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, UnendedLastLine,
    ::testing::Values(
        // The total line ends the interval's row.
        Case{"kpx_partition_shared.txt", ExtractReportType::Lpar, MonitorFormat::Kpx, {}},
        Case{"kpx_dedicated.txt", ExtractReportType::Lpar, MonitorFormat::Kpx, {2}},
        // Lines ended by LF alone; the CPU activity figure line gives the row.
        Case{"kpx_cpu_activity_shifted.txt", ExtractReportType::Lpar, MonitorFormat::Kpx, {}},
        Case{"kpx_goal_dash_tran.txt", ExtractReportType::GoalModeWorkload, MonitorFormat::Kpx, {}},
        Case{"kpx_goal_trans_dasd.txt", ExtractReportType::GoalModeWorkload, MonitorFormat::Kpx, {}, 2, 1},
        Case{"cmf/cmf_partition_shared.txt", ExtractReportType::Lpar, MonitorFormat::Cmf, {}},
        Case{"cmf/cmf_partition_dedicated.txt", ExtractReportType::Lpar, MonitorFormat::Cmf, {2}},
        Case{"cmf/cmf_workload_activity.txt",
             ExtractReportType::CompatibilityWorkload,
             MonitorFormat::Cmf,
             {}},
        Case{"cmf_goal_first_layout.txt", ExtractReportType::GoalModeWorkload, MonitorFormat::Cmf, {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.report;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
