// Each fixture report, one per layout and mode, against the six extracts written for it by hand.
#include "extract/kpx_lpar_fixture.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// One expected run: the fixture report, its expected directory, the chooser answers, and the
// chooser titles that have to be shown, in order.
struct GoldenCase {
    const char* report;
    const char* expected;
    std::vector<std::optional<int>> choices; // chooser answers, in order
    std::vector<std::string> chooserTitles;
};

class KpxLparGolden : public LparExtractionTest, public ::testing::WithParamInterface<GoldenCase> {};

// Each run has to finish with only "Processing Completed" under an empty title and show exactly
// the listed choosers. Every extract file has to match its expected copy byte for byte, with
// firstDifference pointing at where a mismatch starts.
TEST_P(KpxLparGolden, WritesTheExtractsOfTheReport) {
    const GoldenCase& c = GetParam();
    const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract";
    chooser.answers.assign(c.choices.begin(), c.choices.end());
    extract(slurpFile(data / c.report));
    ASSERT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    EXPECT_EQ(port.messages[0].title, "");
    std::vector<std::string> titles;
    for (const auto& s : chooser.shown)
        titles.push_back(s.title);
    EXPECT_EQ(titles, c.chooserTitles);
    for (const char* name : kLparFiles) {
        const std::string want = slurpFile(data / "expected" / c.expected / name);
        ASSERT_TRUE(exists(name)) << name;
        const std::string got = out(name);
        EXPECT_EQ(got, want) << name << ": " << firstDifference(got, want);
    }
}

// kpx_dedicated.txt runs twice, answered 2 and 1, against two expected directories. Each instance
// is named after its expected directory.
INSTANTIATE_TEST_SUITE_P(
    Reports, KpxLparGolden,
    ::testing::Values(
        GoldenCase{"kpx_partition_shared.txt", "partition_shared", {}, {}},
        GoldenCase{"kpx_cpu_activity_shifted.txt", "cpu_activity_shifted", {}, {}},
        GoldenCase{"kpx_dedicated.txt", "dedicated_shared_chosen", {2}, {"For General Purpose CPs"}},
        GoldenCase{"kpx_dedicated.txt", "dedicated_one_chosen", {1}, {"For General Purpose CPs"}},
        GoldenCase{"kpx_specialty.txt", "specialty", {1}, {"For xETA CPs"}},
        GoldenCase{"kpx_duplicate.txt", "duplicate", {}, {}},
        GoldenCase{"kpx_layout_a.txt", "layout_a", {1}, {"For General Purpose CPs"}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.expected); });

} // namespace
