// Each goal-mode fixture report, one per block layout, against the two extracts written for it
// by hand, through the whole extraction (files in, files out).
#include "extract/kpx_goal_extract.h"
#include "extract/kpx_lpar_fixture.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

// One golden case: the report under the test data's extract folder, the folder under expected that
// holds its two hand-written extracts, and the specialty CPU counts that go into the options.
struct GoldenCase {
    const char* report;
    const char* expected;
    std::int16_t xetaCpus, yotaCpus;
};

class KpxGoalGolden : public ::testing::TestWithParam<GoldenCase> {
  protected:
    // Each case gets a fresh scratch folder; if creation fails, ASSERT_TRUE stops the test with
    // the error text before dir is filled.
    void SetUp() override {
        std::string error;
        auto made = ScratchFolder::create(error);
        ASSERT_TRUE(made) << error;
        dir.emplace(std::move(*made));
    }
    // Empty until SetUp succeeds, because the folder only comes from ScratchFolder::create, which
    // can fail.
    std::optional<ScratchFolder> dir;
};

TEST_P(KpxGoalGolden, WritesTheExtractsOfTheReport) {
    const GoldenCase& c = GetParam();
    const std::filesystem::path data = QUELLSIM_TEST_DATA "/extract";
    ExtractionOptions options;
    options.inputFileName = (data / c.report).string();
    options.output1FileName = dir->file("WGL.RPT").string();
    options.output2FileName = dir->file("RWGL.RPT").string();
    // The general CPU count is 4 in every case; only the two specialty counts vary from report to
    // report.
    options.generalCpuCount = 4;
    options.xetaCpuCount = c.xetaCpus;
    options.yotaCpuCount = c.yotaCpus;
    ScriptedUserPort port;
    ExtractKpxGoalModeWorkloadReport(options, port);
    // A completed extraction leaves exactly one message, the untitled "Processing Completed"; any
    // warning or error would add to or replace it.
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    EXPECT_EQ(port.messages[0].title, "");
    for (const char* name : {"WGL.RPT", "RWGL.RPT"}) {
        const std::string want = slurpFile(data / "expected" / c.expected / name);
        const std::string got = slurpFile(dir->file(name));
        // On a mismatch, firstDifference names the first differing line, so the failure shows one
        // line pair and not two whole files.
        EXPECT_EQ(got, want) << name << ": " << firstDifference(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, KpxGoalGolden,
                         ::testing::Values(GoldenCase{"kpx_goal_trans_dasd.txt", "goal_trans_dasd", 2, 1},
                                           GoldenCase{"kpx_goal_trans.txt", "goal_trans", 2, 0},
                                           GoldenCase{"kpx_goal_dash_tran.txt", "goal_dash_tran", 0, 0}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             // Each instance is named by its expected folder (goal_trans_dasd,
                             // goal_trans, goal_dash_tran), which also keeps the three names
                             // distinct.
                             return std::string(info.param.expected);
                         });

} // namespace
