#include "model/model_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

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

TEST(ModelNames, AnExtensionInAnotherCaseFindsTheOneFileThatHasIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("model_names_case_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "plan.SIM.d");
    for (const char* file :
         {"analyst.sim", "exact.SIM", "exact.sim", "twice.Sim", "twice.sim", "plan.sim.bak", "noext"})
        std::ofstream(dir / file) << "x";
    fs::create_directories(dir / "folder.sim");
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const NameCase cases[] = {
        {at("analyst.SIM"), at("analyst.sim")}, // only the other case exists
        {at("exact.SIM"), at("exact.SIM")},     // the name itself exists
        {at("exact.sim"), at("exact.sim")},
        {at("twice.SIM"), at("twice.SIM")},     // two candidates: the name stays
        {at("nothing.SIM"), at("nothing.SIM")}, // no file at all
        {at("plan.SIM"), at("plan.SIM")},       // "plan.sim.bak" and "plan.SIM.d" are other names
        {at("folder.SIM"), at("folder.SIM")},   // a folder is no model file
        {at("NOEXT"), at("NOEXT")},             // no extension to match
        {(dir / "missing" / "analyst.SIM").string(), (dir / "missing" / "analyst.SIM").string()},
        {"", ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(matchExtensionCase(c.name), c.expected) << c.name;
    fs::remove_all(dir);
}

} // namespace
} // namespace quellsim
