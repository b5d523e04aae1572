#include "model/model_names.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

struct NameCase {
    std::string name;
    std::string expected;
};

TEST(ModelNames, SaveAsLooksAtTheFourthCharacterFromTheEnd) {
    const std::string previous = "/models/previous.SIM";
    const NameCase cases[] = {
        {"/models/plan", "/models/plan.SIM"},
        {"/models/plan.dat", "/models/plan.dat"},
        {"/models/plan.sim", "/models/plan.sim"},
        {"/models/plan.db", "/models/plan.db.SIM"},   // "." is third from the end
        {"/models/plan.sim  ", "/models/plan.sim  "}, // kept exactly as given
        {"/models/plan  ", "/models/plan.SIM"},       // blanks go before ".SIM"
        {"/models.old/plan", "/models.old/plan.SIM"}, // a dot in a folder does not count
        {".ab", ".ab.SIM"},                           // too short for a fourth character
        {"x.abc", "x.abc"},
        {"   ", previous},
        {"", previous},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(completeSaveAsName(c.name, previous), c.expected) << '"' << c.name << '"';
}

TEST(ModelNames, OpenAddsTheExtensionOnlyWithoutAnyDot) {
    const std::string previous = "/models/previous.SIM";
    const NameCase cases[] = {
        {"/models/base", "/models/base.SIM"},
        {"/models.old/base", "/models.old/base"}, // the folder's dot counts here
        {"/models/base.db", "/models/base.db"},
        {"/models/base.sim   ", "/models/base.sim"},
        {"/models/base   ", "/models/base.SIM"},
        {"    ", previous},
        {"", previous},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(completeOpenName(c.name, previous), c.expected) << '"' << c.name << '"';
}

TEST(ModelNames, ReplaceQuestionNamesTheFileWithoutTrailingBlanks) {
    EXPECT_EQ(replaceFileQuestion("/m/a.sim  "), "File /m/a.sim already exists, replace it anyway?");
}

} // namespace
} // namespace quellsim
