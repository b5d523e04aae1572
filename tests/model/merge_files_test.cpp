#include "model/merge_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quellsim {
namespace {

namespace fs = std::filesystem;

TEST(MergeLines, LinesEndAtCrLfOrALoneCrOnly) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},   // lone CR ends a line; the last line needs no ending
        {"a\nb\r\n", {"a\nb"}}, // lone LF stays inside the line
        {"\r\n\r\n", {"", ""}}, // empty lines count
        {"a\r\r\nb", {"a", "", "b"}},
        {"tail", {"tail"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeLines(c.text), c.lines) << c.text;
}

TEST(MergeInputs, CountStopsAtTheFirstEmptyName) {
    EXPECT_EQ(mergeInputsInUse({"a", "b", "", "d"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(mergeInputsInUse({"", "b"}).empty());
    std::vector<std::string> all(25, "x");
    EXPECT_EQ(mergeInputsInUse(all).size(), 25u);
}

class MergeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("merge_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(MergeFiles, EveryLineOfEveryInputInOrderWithCrLf) {
    const std::string a = file("a.txt", "one\r\ntwo");
    const std::string b = file("b.txt", "");
    const std::string c = file("c.txt", "x\ny\rz\r\n");
    const std::string out = file("out.txt", "old contents that must go\r\n");
    const MergeOutcome r = mergeTextFiles({a, b, c}, out);
    EXPECT_EQ(r.status, MergeOutcome::Status::Done);
    EXPECT_EQ(read(out), "one\r\ntwo\r\nx\ny\r\nz\r\n");
}

TEST_F(MergeFiles, AMissingInputNamesItselfAndLeavesTheOldOutput) {
    const std::string a = file("a.txt", "one\r\n");
    const std::string out = file("out.txt", "old\r\n");
    const MergeOutcome r = mergeTextFiles({a, (dir / "missing.txt").string()}, out);
    EXPECT_EQ(r.status, MergeOutcome::Status::InputFailed);
    EXPECT_EQ(r.input, 1);
    EXPECT_EQ(read(out), "old\r\n");
}

TEST_F(MergeFiles, TheOutputMayNotBeOneOfTheInputs) {
    const std::string a = file("a.txt", "one\r\n");
    const std::string b = file("b.txt", "two\r\n");
    const std::string sameAsB = (dir / "." / "b.txt").string();
    const MergeOutcome r = mergeTextFiles({a, b}, sameAsB);
    EXPECT_EQ(r.status, MergeOutcome::Status::OutputIsInput);
    EXPECT_EQ(r.input, 1);
    EXPECT_EQ(read(b), "two\r\n");
}

TEST_F(MergeFiles, AnOutputInAMissingFolderFails) {
    const std::string a = file("a.txt", "one\r\n");
    const MergeOutcome r = mergeTextFiles({a}, (dir / "no" / "out.txt").string());
    EXPECT_EQ(r.status, MergeOutcome::Status::OutputFailed);
}

} // namespace
} // namespace quellsim
