#include "model/merge_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "files/folder_lock.h"
#include "files/text_file.h"
#include "support/peak_memory.h"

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

// An input that cannot be read, met after lines of earlier inputs were merged (more of them than
// the merge holds before it writes, so that they went to disk), leaves the output byte for byte as
// it was and no other file in its folder; the input that failed is the one named.
TEST_F(MergeFiles, AnInputThatFailsAfterLinesWereMergedLeavesTheOutputAsItWas) {
    std::string large;
    while (large.size() < (std::size_t{3} << 20))
        large += "SYS1,12/01/2026,10.00.00,ONLINE,1,1,255,20.25\r\n";
    const std::string first = file("first.txt", large);
    const std::string second = file("second.txt", "two\r\n");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const std::string old = "old line 1\r\nold line 2";
    const std::string out = file("out.txt", old);
    const auto names = [this] {
        std::vector<std::string> in;
        // The folder's lock stays, as after every replacement made there.
        for (const auto& e : fs::directory_iterator(dir))
            if (!replacement::isLockFileName(e.path().filename().string()))
                in.push_back(e.path().filename().string());
        std::sort(in.begin(), in.end());
        return in;
    };
    const std::vector<std::string> before = names();
    const struct {
        const char* what;
        std::vector<std::string> inputs;
        int failed;
    } cases[] = {
        {"a missing second input", {first, (dir / "missing.txt").string()}, 1},
        {"a folder as the second input", {first, (dir / "folder").string()}, 1},
        {"a FIFO as the third input", {first, second, (dir / "fifo").string()}, 2},
        {"a missing last of four inputs", {first, second, first, (dir / "gone.txt").string()}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MergeOutcome r = mergeTextFiles(c.inputs, out);
        EXPECT_EQ(r.status, MergeOutcome::Status::InputFailed);
        EXPECT_EQ(r.input, c.failed);
        const std::string now = read(out);
        EXPECT_EQ(now.size(), old.size());
        EXPECT_TRUE(now == old) << "the output is not as it was before the merge";
        EXPECT_EQ(names(), before) << "the merge left a file beside its output";
    }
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

// The merge reads its inputs in pieces of its own size; a line end cut between two pieces is
// still one line end. The line ends stand across every power of two from 4 KiB to 1 MiB, so
// that they fall on the pieces' edges whatever size the pieces have.
TEST_F(MergeFiles, LineEndsAcrossTheReadingsPiecesAreWrittenAsInOnePiece) {
    const auto across = [](const std::string& end) {
        std::string text;
        for (std::size_t edge = std::size_t{1} << 12; edge <= (std::size_t{1} << 20); edge <<= 1) {
            text.resize(edge - 1, 'x');
            text += end;
        }
        return text + "last";
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"CR LF", across("\r\n")},
        {"a lone CR", across("\ry")},
        {"a lone LF", across("\ny")},
        {"an empty line", across("\r\r\n")},
        {"a CR at the very end", across("\r\n") + "\r"},
    };
    for (const auto& c : cases) {
        const std::string in = file("in.txt", c.text);
        const std::string out = (dir / "out.txt").string();
        ASSERT_EQ(mergeTextFiles({in}, out).status, MergeOutcome::Status::Done) << c.what;
        std::string expected;
        for (const std::string& line : mergeLines(c.text))
            expected += line + "\r\n";
        const std::string merged = read(out);
        EXPECT_EQ(merged.size(), expected.size()) << c.what;
        EXPECT_TRUE(merged == expected) << c.what << ": the output differs from the input's lines";
    }
}

// A merge's output may be larger than any file the program reads whole, and it can be merged
// again: an input beyond that bound is read (here a sparse file; its output would take a
// gigabyte, so the output's folder is missing and the output is what fails), and merging an input
// of 64 MiB holds a few MiB of it, not the input.
TEST_F(MergeFiles, AnInputOfAnyLengthIsReadPieceByPiece) {
    const fs::path big = dir / "big.txt";
    std::ofstream(big, std::ios::binary) << "first\r\n";
    fs::resize_file(big, kMaxWholeFileBytes + 1);
    const MergeOutcome beyond =
        mergeTextFiles({file("a.txt", "one\r\n"), big.string()}, (dir / "no" / "out.txt").string());
    EXPECT_EQ(beyond.status, MergeOutcome::Status::OutputFailed) << "input " << beyond.input << " failed";
    fs::remove(big);

    if (!test::kPeaksMeasurable)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const std::string line = "SYS1,12/01/2026,10.00.00,WORKLOAD,1,1,255,20.25\r\n";
    {
        std::ofstream out(dir / "large.txt", std::ios::binary);
        for (std::size_t written = 0; written < (std::size_t{64} << 20); written += line.size())
            out << line;
    }
    const std::string out = (dir / "out.txt").string();
    const long growth = test::peakGrowthKiB([&] {
        return mergeTextFiles({(dir / "large.txt").string()}, out).status == MergeOutcome::Status::Done;
    });
    ASSERT_GE(growth, 0) << "the merge failed";
    EXPECT_LT(growth, 8 * 1024) << "KiB to merge an input of 64 MiB";
    EXPECT_EQ(fs::file_size(out), fs::file_size(dir / "large.txt"));
}

} // namespace
} // namespace quellsim
