// Each goal-mode fixture report, one per block layout, against the two extracts written for it
// by hand, through the whole extraction (files in, files out).
#include "extract/goal_extract_fixture.h"
#include "extract/readers/kpx_goal_extract.h"

using namespace quellsim;
using namespace quellsim::test;

namespace {

class KpxGoalGolden : public ::testing::TestWithParam<GoalGoldenCase> {};

TEST_P(KpxGoalGolden, WritesTheExtractsOfTheReport) {
    expectGoldenGoalExtracts(ExtractKpxGoalModeWorkloadReport, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reports, KpxGoalGolden,
                         ::testing::Values(GoalGoldenCase{"kpx_goal_trans_dasd.txt", "goal_trans_dasd", 2, 1},
                                           GoalGoldenCase{"kpx_goal_trans.txt", "goal_trans", 2, 0},
                                           GoalGoldenCase{"kpx_goal_dash_tran.txt", "goal_dash_tran", 0, 0}),
                         goldenCaseName);

} // namespace
