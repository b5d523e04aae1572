#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "extract/writers/extract_files.h"
#include "files/folder_lock.h"
#include "support/file_size_limit.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExtractFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto made = ScratchFolder::create(error);
        ASSERT_TRUE(made) << error;
        dir.emplace(std::move(*made));
    }
    fs::path file(const char* name) const { return dir->file(name); }
    std::optional<ScratchFolder> dir;
    test::ScriptedUserPort port;
};

} // namespace

TEST(ExtractRecord, TheCommaSeparatedForm) {
    ExtractRecord r;
    r.text("A198000051").single(45.6f).integer(0).empty().integer(-3).number(1.0 / 3).single(12.0f);
    EXPECT_EQ(r.line(), "\"A198000051\",45.6,0,,-3,0.333333333333333,12\r\n");
    EXPECT_EQ(ExtractRecord().text("x").empty().line(), "\"x\",\r\n");
}

TEST(ExtractRecord, HeaderLinesAreColumnNamesThenTheQuotedBlank) {
    EXPECT_EQ(extractHeader({"Sysid", "Date"}), "\"Sysid\",\"Date\"\r\n\" \"\r\n");
    EXPECT_EQ(extractHeader(std::vector<std::string>{"Key"}), "\"Key\"\r\n\" \"\r\n");
}

namespace {

// The files in `folder` but the person's lock file, which stays in every folder they save into.
std::size_t filesIn(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename() != replacement::lockFileName();
    return n;
}

} // namespace

TEST_F(ExtractFilesTest, ARowCutShortIsDroppedAndTheOldFileStaysUntilCommit) {
    const fs::path target = file("LPAR.RPT");
    std::ofstream(target, std::ios::binary) << "old extract";
    ExtractOutput out(target.string());
    out.append("head\r\n");
    out.beginRow();
    out.append("row 1");
    out.endRow();
    out.beginRow();
    out.append("row 2 without its end");
    out.discardRow();
    out.append("tail\r\n");
    EXPECT_EQ(out.content(), "head\r\nrow 1\r\ntail\r\n");
    EXPECT_EQ(slurp(target), "old extract");

    // A commit that cannot write the whole extract (the disk full, here a file size limit) fails
    // and leaves the old extract whole, with nothing beside it.
    std::optional<std::string> failed;
    {
        test::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.ok());
        failed = out.commit();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(slurp(target), "old extract");
    EXPECT_EQ(filesIn(dir->path()), 1u);

    // The new extract replaces the old one as a new file: a reader that has the old one open goes
    // on reading the old extract to its end, and no temporary file is left behind.
    std::ifstream reader(target, std::ios::binary);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(slurp(target), "head\r\nrow 1\r\ntail\r\n");
    std::stringstream held;
    held << reader.rdbuf();
    EXPECT_EQ(held.str(), "old extract");
    EXPECT_EQ(filesIn(dir->path()), 1u);
}

// An extract written through holds a chunk of itself in memory, however long it gets; the old
// file stays until commit, and an extraction abandoned half way leaves it and nothing beside it.
TEST_F(ExtractFilesTest, AnExtractWrittenThroughHoldsLittleAndReplacesTheOldOneOnlyAtCommit) {
    const fs::path target = file("WKL.RPT");
    const std::string row(99, 'r');
    std::string expected;
    for (int pass = 0; pass < 2; ++pass) {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "old extract";
        ExtractOutput out(target.string());
        ExtractOutputSet set({&out});
        ASSERT_TRUE(set.begin(port));
        out.writeThrough();
        out.append("head\r\n");
        expected = "head\r\n";
        for (int i = 0; i < 40000; ++i) {
            out.beginRow();
            out.append(row);
            if (i % 1000 == 999) {
                out.discardRow(); // cut short: never written
                continue;
            }
            out.endRow();
            expected += row + "\r\n";
            EXPECT_LT(out.content().size(), 1u << 20);
        }
        EXPECT_EQ(slurp(target), "old extract");
        if (pass == 0)
            continue; // abandoned
        EXPECT_TRUE(set.commit(port));
    }
    EXPECT_EQ(slurp(target), expected);
    EXPECT_EQ(filesIn(dir->path()), 1u);
    EXPECT_TRUE(port.messages.empty());

    // An output that cannot be written refuses the set before anything is written: its name in the
    // open-error message, and no file made for any output.
    ExtractOutput a(file("A.RPT").string());
    ExtractOutput bad(file("missing/B.RPT").string());
    ExtractOutputSet set({&a, &bad});
    EXPECT_FALSE(set.begin(port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error while Opening " + bad.path() + " - Path not found");
    EXPECT_FALSE(fs::exists(file("A.RPT")));
}

// The outputs of a set are written completely before any is put in place: when one does not fit
// on the disk (here a file size limit), every old extract stays, those written in full included,
// and the message names the one that failed.
TEST_F(ExtractFilesTest, AnOutputThatCannotBeWrittenLeavesEveryOldExtract) {
    const char* names[] = {"LPAR.RPT", "XETA.RPT", "LPAR.LPR"};
    for (const char* name : names)
        std::ofstream(file(name), std::ios::binary) << "old " << name;
    std::vector<ExtractOutput> outputs;
    for (const char* name : names)
        outputs.emplace_back(file(name).string());
    std::vector<ExtractOutput*> set{&outputs[0], &outputs[1], &outputs[2]};
    ExtractOutputSet files(set);
    ASSERT_TRUE(files.begin(port));
    for (ExtractOutput& out : outputs)
        out.writeThrough();
    bool committed = true;
    {
        test::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        outputs[0].append(std::string(100, 'a'));
        outputs[1].append(std::string(100, 'x'));
        outputs[2].append(std::string(600000, 'c')); // past a chunk: written through
        committed = files.commit(port);
    }
    EXPECT_FALSE(committed);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR");
    EXPECT_EQ(port.messages[0].text, "Error while Writing " + outputs[2].path() +
                                         " - Device I/O error: the file could not be written completely");
    for (const char* name : names)
        EXPECT_EQ(slurp(file(name)), std::string("old ") + name);
    EXPECT_EQ(filesIn(dir->path()), 3u);
}

TEST_F(ExtractFilesTest, OutputsNamingTheInputOrUnwritableAreRefusedBeforeAnyRead) {
    const fs::path input = file("REPORT.TXT");
    std::ofstream(input, std::ios::binary) << "report";
    ExtractOutput good(file("LPAR.RPT").string());
    ExtractOutput sameAsInput((dir->path() / "." / "REPORT.TXT").string());
    ExtractOutput noFolder(file("missing/LPAR.RPT").string());
    ExtractOutput folder(dir->path().string());

    EXPECT_TRUE(checkOutputs(input.string(), {&good}, port));
    EXPECT_TRUE(port.messages.empty());

    EXPECT_FALSE(checkOutputs(input.string(), {&good, &sameAsInput}, port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR");
    EXPECT_EQ(port.messages[0].text, "Output File is also the Input File: " + sameAsInput.path());
    EXPECT_EQ(slurp(input), "report");

    EXPECT_FALSE(checkOutputs(input.string(), {&noFolder}, port));
    EXPECT_EQ(port.messages.back().text, "Error while Opening " + noFolder.path() + " - Path not found");
    EXPECT_FALSE(checkOutputs(input.string(), {&folder}, port));
    EXPECT_EQ(port.messages.back().title, "ERROR");
    EXPECT_FALSE(fs::exists(file("LPAR.RPT"))); // checking creates nothing
}

TEST_F(ExtractFilesTest, TwoOutputsNamingOneFileAreRefusedBeforeAnyRead) {
    const fs::path input = file("REPORT.TXT");
    std::ofstream(file("WKL.RPT"), std::ios::binary) << "old";
    fs::create_symlink(file("WKL.RPT"), file("LINK.RPT"));
    const struct {
        const char* what;
        std::string first, second;
        bool refused;
    } cases[] = {
        {"the same name", file("WKL.RPT").string(), file("WKL.RPT").string(), true},
        {"written another way", file("WKL.RPT").string(), (dir->path() / "." / "WKL.RPT").string(), true},
        {"a file not there yet", file("NEW.RPT").string(), (dir->path() / "x" / ".." / "NEW.RPT").string(),
         true},
        {"a link to the other", file("WKL.RPT").string(), file("LINK.RPT").string(), true},
        {"names differing in case", file("WKL.RPT").string(), file("wkl.rpt").string(), false},
    };
    for (const auto& c : cases) {
        port.messages.clear();
        ExtractOutput a(c.first), b(c.second), other(file("OTHER.RPT").string());
        EXPECT_EQ(checkOutputs(input.string(), {&a, &other, &b}, port), !c.refused) << c.what;
        if (c.refused) {
            ASSERT_EQ(port.messages.size(), 1u) << c.what;
            EXPECT_EQ(port.messages[0].title, "ERROR") << c.what;
            EXPECT_EQ(port.messages[0].text, "Output File is also another Output File: " + c.second)
                << c.what;
        } else {
            EXPECT_TRUE(port.messages.empty()) << c.what;
        }
    }
    EXPECT_EQ(slurp(file("WKL.RPT")), "old");
    EXPECT_FALSE(fs::exists(file("NEW.RPT")));
}

// Extracts built in memory are replaced as a set too: a failure leaves every old one.
TEST_F(ExtractFilesTest, CommitReportsTheFirstFailureAndReplacesNothing) {
    std::ofstream(file("A.RPT"), std::ios::binary) << "old a";
    ExtractOutput a(file("A.RPT").string());
    a.append("a");
    ExtractOutput bad(file("missing/B.RPT").string());
    EXPECT_FALSE(commitOutputs({&a, &bad}, port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error while Writing " + bad.path() + " - Path not found");
    EXPECT_EQ(slurp(file("A.RPT")), "old a");

    ExtractOutput b(file("B.RPT").string());
    b.append("b");
    EXPECT_TRUE(commitOutputs({&a, &b}, port));
    EXPECT_EQ(slurp(file("A.RPT")), "a");
    EXPECT_EQ(slurp(file("B.RPT")), "b");
    EXPECT_EQ(filesIn(dir->path()), 2u);
}

TEST(ScratchFolder, PrivateAndRemovedWithItsFiles) {
    fs::path where;
    {
        std::string error;
        auto scratch = ScratchFolder::create(error);
        ASSERT_TRUE(scratch) << error;
        where = scratch->path();
        struct stat st {};
        ASSERT_EQ(::stat(where.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ofstream(scratch->file("WTEMP.TXT")) << "scratch";
        EXPECT_TRUE(fs::exists(where / "WTEMP.TXT"));
    }
    EXPECT_FALSE(fs::exists(where));
}
