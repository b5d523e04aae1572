#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "common/text_file.h"
#include "support/ordinary_user.h"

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

// The same lines as splitLines gives, whatever the line ends and wherever the reader's chunks
// of the file end: the long filler puts a line end across a chunk boundary.
TEST_F(TextFileTest, AFileReadLineByLineGivesTheLinesOfTheWholeText) {
    const std::string filler(300000, 'x');
    const std::string texts[] = {
        "a\r\nb\r\n",
        "a\nb",
        "a\rb\r",
        "",
        "\r\n",
        "a\r\n\r\nb",
        "a\n\rb",
        "x\r\n\r\n",
        "no end",
        filler.substr(0, 262143) + "\r\nafter",
        filler.substr(0, 262143) + "\r\r\n",
        filler + "\nlast\r",
    };
    for (const std::string& text : texts) {
        std::ofstream(dir / "r.txt", std::ios::binary | std::ios::trunc) << text;
        FileLineReader reader(dir / "r.txt");
        ASSERT_TRUE(reader.ok());
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::string> lines;
            for (std::string line; !reader.atEnd() && reader.next(line);)
                lines.push_back(line);
            std::string after;
            EXPECT_FALSE(reader.next(after));
            EXPECT_EQ(lines, splitLines(text).lines) << text.size() << " bytes, pass " << pass;
            reader.rewind();
        }
    }
    EXPECT_EQ(FileLineReader(dir / "missing.txt").error(), "File not found");
    EXPECT_FALSE(FileLineReader(dir).ok());
}

// A file written piece by piece appears whole at commit and not before; one abandoned leaves the
// old file and nothing beside it.
TEST_F(TextFileTest, AFileReplacedPieceByPieceAppearsOnlyAtCommit) {
    const fs::path target = dir / "e.rpt";
    std::ofstream(target) << "old";
    {
        FileReplacement abandoned(target);
        ASSERT_FALSE(abandoned.begin());
        abandoned.write("never ");
        abandoned.write("seen");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
    EXPECT_EQ(readWholeFile(target).bytes, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    FileReplacement file(target);
    ASSERT_FALSE(file.begin());
    file.write("new ");
    file.write("text");
    EXPECT_EQ(readWholeFile(target).bytes, "old");
    ASSERT_FALSE(file.commit());
    EXPECT_EQ(readWholeFile(target).bytes, "new text");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    FileReplacement nowhere(dir / "no" / "e.rpt");
    EXPECT_EQ(nowhere.begin(), std::optional<std::string>("Path not found"));
    EXPECT_TRUE(nowhere.commit());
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
    // The user's own read-only file in the user's own folder: the folder would allow a rename.
    const fs::path target = dir / "ro.sim";
    std::ofstream(target) << "keep";
    fs::permissions(target, fs::perms::owner_read);
    ASSERT_TRUE(test::OrdinaryUser::handOver(dir) && test::OrdinaryUser::handOver(target));
    {
        test::OrdinaryUser user;
        ASSERT_TRUE(user.ok()) << "root's rights could not be given up";
        EXPECT_EQ(writeFileAtomically(target, "x"), std::optional<std::string>("Permission denied"));
    }
    EXPECT_EQ(readWholeFile(target).bytes, "keep");
}

// The mode bits of a file, as `ls -l` shows them.
static fs::perms modeOf(const fs::path& p) {
    return fs::status(p).permissions() & fs::perms::mask;
}

TEST_F(TextFileTest, SavingKeepsTheFilesIdentity) {
    using P = fs::perms;
    const P privateMode = P::owner_read | P::owner_write;
    const P groupMode = privateMode | P::group_read;
    struct Case {
        const char* what;
        fs::path link;   // the name saved to; empty saves the file itself
        fs::path target; // where the link points, as written in the link
        P mode;
    } cases[] = {
        {"the file itself, private", {}, {}, privateMode},
        {"the file itself, group-readable", {}, {}, groupMode},
        {"an absolute link", "abs.sim", dir / "real" / "m.sim", privateMode},
        {"a relative link", "rel.sim", "real/m.sim", privateMode},
        {"a link to a link", "chain.sim", "abs.sim", groupMode},
    };
    fs::create_directories(dir / "real");
    const fs::path real = dir / "real" / "m.sim";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.link.empty() && !fs::is_symlink(dir / c.link))
            fs::create_symlink(c.target, dir / c.link);
        std::ofstream(real, std::ios::trunc) << "old";
        fs::permissions(real, c.mode);
        const fs::path saved = c.link.empty() ? real : dir / c.link;
        ASSERT_FALSE(writeFileAtomically(saved, std::string("new for ") + c.what));
        EXPECT_EQ(readWholeFile(real).bytes, std::string("new for ") + c.what);
        EXPECT_EQ(modeOf(real), c.mode);
        if (!c.link.empty()) {
            EXPECT_TRUE(fs::is_symlink(dir / c.link));
            EXPECT_EQ(fs::read_symlink(dir / c.link), c.target);
        }
    }
    // Only the model and the links remain: no temporary file beside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

// Saved by root, another user's file stays that user's, in its group, with its mode (set-group bit
// included, which a change of owner clears). Saved by an ordinary user, who may not give a file
// away, it becomes the saver's and the save still succeeds.
TEST_F(TextFileTest, ASaveKeepsTheOwnerAndGroupWhereTheSaverMaySetThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const uid_t owner = 4321;
    const gid_t group = 8765;
    const uid_t ordinary = test::OrdinaryUser::kUid;
    struct Case {
        const char* what;
        bool byOrdinaryUser;
        mode_t mode;
        uid_t savedOwner;
        gid_t savedGroup;
    } cases[] = {
        {"by root", false, 0640, owner, group},
        {"by root, set-group bit", false, 02640, owner, group},
        {"by an ordinary user", true, 0666, ordinary, ordinary},
    };
    const fs::path target = dir / "theirs.sim";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::trunc) << "old";
        ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        if (c.byOrdinaryUser) {
            ASSERT_TRUE(test::OrdinaryUser::handOver(dir));
            test::OrdinaryUser user;
            ASSERT_TRUE(user.ok()) << "root's rights could not be given up";
            ASSERT_FALSE(writeFileAtomically(target, c.what));
        } else {
            ASSERT_FALSE(writeFileAtomically(target, c.what));
        }
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.savedOwner);
        EXPECT_EQ(st.st_gid, c.savedGroup);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(readWholeFile(target).bytes, c.what);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A save would give one name a new file while the other hard links kept the old one: the file is
// left whole under all its names and the save says why. With one name left it is saved again.
TEST_F(TextFileTest, AFileWithOtherHardLinksIsNotSplitByASave) {
    const fs::path target = dir / "m.sim";
    const fs::path other = dir / "other name.sim";
    std::ofstream(target) << "old";
    fs::create_hard_link(target, other);
    fs::create_symlink("m.sim", dir / "link.sim");
    for (const fs::path& saved : {target, other, dir / "link.sim"}) {
        SCOPED_TRACE(saved);
        const auto error = writeFileAtomically(saved, "new");
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("hard links"), std::string::npos) << *error;
        EXPECT_TRUE(fs::equivalent(target, other));
        EXPECT_EQ(fs::hard_link_count(target), 2u);
        EXPECT_EQ(readWholeFile(target).bytes, "old");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);

    fs::remove(other);
    ASSERT_FALSE(writeFileAtomically(target, "new"));
    EXPECT_EQ(readWholeFile(target).bytes, "new");
}

TEST_F(TextFileTest, ASaveThroughADanglingLinkCreatesTheFileItNamesAndALoopFails) {
    fs::create_symlink("made.sim", dir / "link.sim");
    ASSERT_FALSE(writeFileAtomically(dir / "link.sim", "text"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.sim"));
    EXPECT_EQ(readWholeFile(dir / "made.sim").bytes, "text");

    // Links that name each other lead to no file: the save fails and both stay links.
    fs::create_symlink("loop_b.sim", dir / "loop_a.sim");
    fs::create_symlink("loop_a.sim", dir / "loop_b.sim");
    EXPECT_TRUE(writeFileAtomically(dir / "loop_a.sim", "text"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop_a.sim"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop_b.sim"));
}

// A save that was killed leaves its temporary file; the next save of the same file removes it,
// but never the file of a save still running (it holds a lock), one just begun, or another file's.
TEST_F(TextFileTest, TheNextSaveRemovesTemporaryFilesOfSavesThatDied) {
    const fs::path target = dir / "m.sim";
    std::ofstream(target) << "old";
    auto partial = [&](const std::string& name, bool old) {
        const fs::path p = dir / name;
        std::ofstream(p) << "partial text";
        if (old)
            fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return p;
    };
    const fs::path dead1 = partial(".m.sim.4242-0.partial", true);
    const fs::path dead2 = partial(".m.sim.77-3.partial", true);
    const fs::path running = partial(".m.sim.4243-1.partial", true);
    const fs::path justBegun = partial(".m.sim.4244-0.partial", false);
    const fs::path otherFile = partial(".other.sim.4242-0.partial", true);
    const fs::path notOurs = partial(".m.sim.backup.partial", true);
    const int lock = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    ASSERT_FALSE(writeFileAtomically(target, "new"));
    EXPECT_EQ(readWholeFile(target).bytes, "new");
    EXPECT_FALSE(fs::exists(dead1));
    EXPECT_FALSE(fs::exists(dead2));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(justBegun));
    EXPECT_TRUE(fs::exists(otherFile));
    EXPECT_TRUE(fs::exists(notOurs));

    // Once the process holding it has gone (its lock with it), the next save takes that one too.
    ::close(lock);
    ASSERT_FALSE(writeFileAtomically(target, "newer"));
    EXPECT_FALSE(fs::exists(running));
}

// The same with a real save killed half-way: the killed process's lock goes with it, the model on
// disk is whole (old or new text, never a mix), and the next save clears what the kill left.
TEST_F(TextFileTest, ASaveKilledHalfWayLeavesTheModelWholeAndItsTemporaryFileIsClearedLater) {
    const fs::path target = dir / "m.sim";
    const std::string oldText(1 << 20, 'o');
    const std::string newText(1 << 20, 'n');
    ASSERT_FALSE(writeFileAtomically(target, oldText));
    auto partials = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".partial")
                found.push_back(e.path());
        return found;
    };
    // Kill a process that saves over and over until a kill lands while a temporary file exists.
    for (int attempt = 0; attempt < 20 && partials().empty(); ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                writeFileAtomically(target, newText);
        }
        for (int wait = 0; wait < 2000 && partials().empty(); ++wait)
            ::usleep(500);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    const auto left = partials();
    ASSERT_FALSE(left.empty()) << "no kill landed during a save";
    const std::string onDisk = readWholeFile(target).bytes;
    EXPECT_TRUE(onDisk == oldText || onDisk == newText);

    for (const auto& p : left)
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_FALSE(writeFileAtomically(target, "after"));
    EXPECT_TRUE(partials().empty());
    EXPECT_EQ(readWholeFile(target).bytes, "after");
}

// One answer for every caller that must not write over a file it reads: other spellings and
// links of an existing file, and the same spelling of a file that does not exist yet.
TEST_F(TextFileTest, SameFileSeesThroughSpellingsAndLinks) {
    std::ofstream(dir / "a.sim") << "x";
    std::ofstream(dir / "b.sim") << "x";
    fs::create_directories(dir / "sub");
    fs::create_symlink(dir / "a.sim", dir / "link.sim");
    struct Case {
        fs::path a, b;
        bool same;
    } cases[] = {
        {dir / "a.sim", dir / "sub" / ".." / "a.sim", true},
        {dir / "a.sim", dir / "." / "a.sim", true},
        {dir / "link.sim", dir / "a.sim", true},
        {dir / "new.sim", dir / "sub" / ".." / "new.sim", true},
        {dir / "a.sim", dir / "b.sim", false},
        {dir / "new.sim", dir / "a.sim", false},
        {"", dir / "a.sim", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    EXPECT_TRUE(sameFile("a.sim", dir / "a.sim"));
    fs::current_path(cwd);
}
