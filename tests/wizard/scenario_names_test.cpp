// Names and titles of scenario files.

#include <gtest/gtest.h>

#include "wizard/growth_plan.h"
#include "wizard/scenario_names.h"

namespace quellsim {
namespace {

// wizardBaselinePath trims only the right end and adds ".SIM" when the typed name holds no "."
// anywhere, folders included. An empty or blank name gives the previous file.
TEST(ScenarioNames, BaselinePathFromTheTypedName) {
    struct Case {
        const char* typed;
        const char* path;
    } cases[] = {
        {"prod", "prod.SIM"},
        {"prod.dat  ", "prod.dat"},
        {"/plan/a.b/prod", "/plan/a.b/prod"}, // a "." in a folder name counts
        {"  /plan/prod   ", "  /plan/prod.SIM"},
        {"", "previous.SIM"},
        {"    ", "previous.SIM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wizardBaselinePath(c.typed, "previous.SIM"), c.path) << c.typed;
}

// scenarioStem trims both ends and drops a final ".SIM" in any letter case. Any other extension
// stays part of the stem.
TEST(ScenarioNames, StemDropsALastSimInAnyCase) {
    EXPECT_EQ(scenarioStem(" /plan/prod.SIM "), "/plan/prod");
    EXPECT_EQ(scenarioStem("/plan/prod.sIm"), "/plan/prod");
    EXPECT_EQ(scenarioStem("/plan/prod.dat"), "/plan/prod.dat");
    EXPECT_EQ(scenarioStem(".SIM"), "");
}

// growthPercentText drops the leading zero of values below 1 in magnitude, keeps the sign, and
// prints 1.1f as "1.1" with no single-precision digits.
TEST(ScenarioNames, GrowthPercentsAreWrittenWithoutALeadingZero) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{10, "10"}, {2.5f, "2.5"},  {0.5f, ".5"}, {-0.25f, "-.25"},
                 {0, "0"},   {-500, "-500"}, {1.1f, "1.1"}};
    for (const Case& c : cases)
        EXPECT_EQ(growthPercentText(c.value), c.text) << c.value;
}

// growthTag(type, interval, percent, rate) gives "<type><interval>@<percent>%-Growth #<rate>". In
// the file name the description is trimmed and "/" becomes "-". The base title keeps the "/" while
// the growth title replaces it.
TEST(ScenarioNames, NamesAndTitlesOfBaseAndGrowthScenarios) {
    EXPECT_EQ(scenarioFileName("/plan/prod", 2, " ABC/100 ", "Base"), "/plan/prod.CPU#2.ABC-100.Base.SIM");
    const std::string tag = growthTag("Yearly", 1, 10, 1);
    EXPECT_EQ(tag, "Yearly1@10%-Growth #1");
    EXPECT_EQ(scenarioFileName("/plan/prod", 2, "ABC/100", tag),
              "/plan/prod.CPU#2.ABC-100.Yearly1@10%-Growth #1.SIM");
    EXPECT_EQ(baseScenarioTitle(" ABC/100 "), "Wiz Created ABC/100-Base");
    EXPECT_EQ(growthScenarioTitle("ABC/100", tag), "Wiz Created ABC-100-Yearly1@10%-Growth #1");
    EXPECT_EQ(growthTag("3 Mons", 2, -0.25f, 3), "3 Mons2@-.25%-Growth #3");
}

TEST(ScenarioNames, UnsafeCharactersNeverLeaveTheBaselineFolder) {
    // Separators, reserved characters and control characters in the description and the
    // interval type all become "-", so the name has no folder part of its own.
    const std::string name =
        scenarioFileName("/plan/prod", 1, "..\\../x<y>:\"|?*\t", growthTag("../up/", 1, 5, 1));
    EXPECT_EQ(name, "/plan/prod.CPU#1...-..-x-y-------...-up-1@5%-Growth #1.SIM");
    // No "/" appears after the stem's own folder, so the file lands in /plan/.
    EXPECT_EQ(name.find('/', std::string("/plan/").size()), std::string::npos);
    // fileNamePart trims before replacing, so the outer spaces vanish rather than becoming "-".
    EXPECT_EQ(fileNamePart(" a/b\\c "), "a-b-c");
}

} // namespace
} // namespace quellsim
