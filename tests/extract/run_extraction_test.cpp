#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "extract/kpx_lpar_fixture.h"
#include "extract/run_extraction.h"

namespace quellsim::test {
namespace {

constexpr ExtractReportType kTypes[] = {ExtractReportType::Lpar, ExtractReportType::CompatibilityWorkload,
                                        ExtractReportType::GoalModeWorkload};
constexpr MonitorFormat kFormats[] = {MonitorFormat::Kpx, MonitorFormat::Cmf};

TEST(ExtractionTable, HoldsEveryReportTypeAndFormatOnce) {
    std::vector<std::pair<ExtractReportType, MonitorFormat>> keys;
    for (const ExtractionEntry& e : Extractions()) {
        EXPECT_NE(e.extract, nullptr);
        keys.emplace_back(e.reportType, e.format);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key has two rows";
    for (ExtractReportType type : kTypes)
        for (MonitorFormat format : kFormats) {
            const ExtractionEntry* e =
                FindExtraction(static_cast<std::int16_t>(type), static_cast<std::int16_t>(format));
            ASSERT_NE(e, nullptr) << static_cast<int>(type) << "/" << static_cast<int>(format);
            EXPECT_EQ(e->reportType, type);
            EXPECT_EQ(e->format, format);
        }
    EXPECT_EQ(keys.size(), std::size(kTypes) * std::size(kFormats));
}

// Each extraction is known by the first thing it looks for in a report that holds nothing it
// knows: Run must reach the extraction of the report type and format in the options.
TEST_F(LparExtractionTest, RunCallsTheExtractionOfTheTypeAndFormat) {
    const struct {
        std::int16_t type, format;
        const char* message;
    } cases[] = {
        {0, 0, "Couldn't Find CPU REPORT"},
        {0, 1, "Couldn't Find CMF REPORT"},
        {1, 0, "Couldn't Find REPORT BY PERFORMANCE GROUP"},
        {1, 1, "Couldn't Find WORKLOAD ACTIVITY REPORT"},
        {2, 0, "Couldn't Find W O R K L O A D REPORT"},
        {2, 1, "Couldn't Find GOAL MODE REPORT"},
        // A format the screen does not offer reads as CMF; a report type it does not offer is
        // refused before any file is opened.
        {2, 7, "Couldn't Find GOAL MODE REPORT"},
        {3, 0, "This report type and format cannot be extracted yet."},
    };
    spill(options.inputFileName, "nothing a monitor prints\r\n");
    ExtractionRecords records;
    records.options = options;
    records.options.generalCpuCount = 8;
    records.options.ipsFileName = records.options.icsFileName = options.inputFileName;
    for (const auto& c : cases) {
        port.messages.clear();
        records.options.reportType = c.type;
        records.options.monitorFormat = c.format;
        RunExtraction(records, port, chooser);
        ASSERT_FALSE(port.messages.empty()) << c.type << "/" << c.format;
        EXPECT_EQ(port.messages[0].text, c.message) << c.type << "/" << c.format;
    }
}

} // namespace
} // namespace quellsim::test
