#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "extract/writers/extract_files.h"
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

// While it lives, the process may write no file beyond `bytes` (root too): a write past it fails as
// on a full disk, instead of stopping the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

  private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool ok_ = false;
};

std::size_t filesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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
        FileSizeLimit limit(4);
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
        EXPECT_FALSE(out.commit());
    }
    EXPECT_EQ(slurp(target), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir->path()), fs::directory_iterator()), 1);

    ExtractOutput a(file("A.RPT").string());
    ExtractOutput bad(file("missing/B.RPT").string());
    for (ExtractOutput* out : {&a, &bad}) {
        out->writeThrough();
        for (int i = 0; i < 5000; ++i)
            out->append(row);
    }
    EXPECT_FALSE(commitOutputs({&a, &bad}, port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Error while Writing " + bad.path() + " - Path not found");
    EXPECT_EQ(slurp(file("A.RPT")).size(), 5000 * row.size());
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

TEST_F(ExtractFilesTest, CommitReportsTheFirstFailure) {
    ExtractOutput a(file("A.RPT").string());
    a.append("a");
    ExtractOutput bad(file("missing/B.RPT").string());
    EXPECT_FALSE(commitOutputs({&a, &bad}, port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text.rfind("Error while Writing " + bad.path() + " - ", 0), 0u);
    EXPECT_EQ(slurp(file("A.RPT")), "a");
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
