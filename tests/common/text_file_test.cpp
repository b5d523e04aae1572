#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text_file.h"

using namespace quellsim;
namespace fs = std::filesystem;

TEST(SplitLines, AcceptsCrLfCrAndLf) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"x\r\n\r\n", {"x", ""}},
        {"no end", {"no end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text).lines, c.lines) << '"' << c.text << '"';
    auto limited = splitLines("1\n2\n3\n", 2);
    EXPECT_TRUE(limited.truncated);
    EXPECT_EQ(limited.lines, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(splitLines("1\n2\n", 2).truncated);
}

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quellsim_text_file_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(TextFileTest, ReadsLinesAndStopsAfterTheLimit) {
    std::ofstream(dir / "f.txt", std::ios::binary) << "one\r\ntwo\rthree\nfour";
    auto all = readFileLines(dir / "f.txt", 10);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.lines, (std::vector<std::string>{"one", "two", "three", "four"}));
    auto some = readFileLines(dir / "f.txt", 2);
    EXPECT_TRUE(some.truncated);
    EXPECT_EQ(some.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(readFileLines(dir / "f.txt", 4).truncated);
    EXPECT_EQ(readFileLines(dir / "missing.txt", 10).error, "File not found");
    EXPECT_EQ(readWholeFile(dir / "missing.txt").error, "File not found");
    EXPECT_FALSE(readWholeFile(dir).ok());
}

TEST_F(TextFileTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    const fs::path target = dir / "m.sim";
    std::ofstream(target) << "old";
    ASSERT_FALSE(writeFileAtomically(target, "new\r\n"));
    EXPECT_EQ(readWholeFile(target).bytes, "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TextFileTest, FailedWritesKeepTheOldFileAndSayWhy) {
    EXPECT_EQ(writeFileAtomically(dir / "no" / "such" / "m.sim", "x"),
              std::optional<std::string>("Path not found"));
    EXPECT_TRUE(writeFileAtomically(dir, "x")); // a folder is not a file
    const fs::path target = dir / "ro.sim";
    std::ofstream(target) << "keep";
    fs::permissions(target, fs::perms::owner_read);
    if (std::ofstream(target, std::ios::app))
        GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_EQ(writeFileAtomically(target, "x"), std::optional<std::string>("Permission denied"));
    EXPECT_EQ(readWholeFile(target).bytes, "keep");
}
