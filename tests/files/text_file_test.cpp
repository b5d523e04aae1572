#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "file_call_stops.h"
#include "files/file_set_replacement.h"
#include "files/text_file.h"
#include "support/file_size_limit.h"
#include "support/ordinary_user.h"
#include "support/peak_memory.h"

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

// The names in a folder but the person's lock file, which stays in every folder they save into.
std::size_t entriesOf(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().filename() != replacement::lockFileName();
    return n;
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

// A file that cannot be opened is "not found" only when the system says it is not there: a folder
// that may not be searched or a failing disk names its own cause, whichever way the file is read.
TEST_F(TextFileTest, AnOpenThatFailsSaysWhyAndOnlyAnAbsentFileIsNotFound) {
    std::ofstream(dir / "f.txt", std::ios::binary) << "one\r\n";
    const struct Case {
        int error;
        std::string text;
    } cases[] = {
        {ENOENT, "File not found"},
        {EACCES, "Permission denied"},
        {EIO, "Device I/O error"},
        {EMFILE,
         "Path/File access error: too many files are open. Close some windows or programs, then try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::FailedLooks failing(
            test::LookCall::Open, dir, [](const std::string& name) { return name == "f.txt"; }, c.error);
        EXPECT_EQ(readWholeFile(dir / "f.txt").error, c.text);
        EXPECT_EQ(readFileLines(dir / "f.txt", 10).error, c.text);
        EXPECT_EQ(FileLineReader(dir / "f.txt").error(), c.text);
        EXPECT_GT(failing.failed(), 0);
    }
}

// The same lines as splitLines gives, whatever the line ends and wherever the reader's chunks
// of the file end: the long filler puts a line end across a chunk boundary.
TEST_F(TextFileTest, AFileReadLineByLineGivesTheLinesOfTheWholeText) {
    // Lines of 100 characters, so that lines cross the chunk boundary as well as line ends.
    std::string filler;
    while (filler.size() < 300000)
        filler += std::string(99, 'x') + "\n";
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
        EXPECT_EQ(entriesOf(dir), 2u);
    }
    EXPECT_EQ(readWholeFile(target).bytes, "old");
    EXPECT_EQ(entriesOf(dir), 1u);

    FileReplacement file(target);
    ASSERT_FALSE(file.begin());
    file.write("new ");
    file.write("text");
    EXPECT_EQ(readWholeFile(target).bytes, "old");
    ASSERT_FALSE(file.commit());
    EXPECT_EQ(readWholeFile(target).bytes, "new text");
    EXPECT_EQ(entriesOf(dir), 1u);

    FileReplacement nowhere(dir / "no" / "e.rpt");
    EXPECT_EQ(nowhere.begin(), std::optional<std::string>("Path not found"));
    EXPECT_TRUE(nowhere.commit());
}

TEST_F(TextFileTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    const fs::path target = dir / "m.sim";
    std::ofstream(target) << "old";
    ASSERT_FALSE(writeFileAtomically(target, "new\r\n"));
    EXPECT_EQ(readWholeFile(target).bytes, "new\r\n");
    EXPECT_EQ(entriesOf(dir), 1u);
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
        EXPECT_EQ(writeFileAtomically(target, "x"),
                  std::optional<std::string>(
                      "The file is read-only: make it writable, or save it under another name"));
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
    EXPECT_EQ(entriesOf(dir / "real"), 1u);
    EXPECT_EQ(entriesOf(dir), 4u);
}

// Saved by root, another user's file stays that user's, in its group, with its mode (set-group bit
// included, which a change of owner clears). Saved by an ordinary user, who may not give a file
// away, it becomes the saver's and the save still succeeds. The saver's own file in another group
// (one the saver belongs to) stays in that group.
TEST_F(TextFileTest, ASaveKeepsTheOwnerAndGroupWhereTheSaverMaySetThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const uid_t owner = 4321;
    const gid_t group = 8765;
    const uid_t ordinary = test::OrdinaryUser::kUid;
    struct Case {
        const char* what;
        bool byOrdinaryUser;
        bool inTheGroup; // the ordinary user belongs to the file's group
        uid_t fileOwner;
        mode_t mode;
        uid_t savedOwner;
        gid_t savedGroup;
    } cases[] = {
        {"by root", false, false, owner, 0640, owner, group},
        {"by root, set-group bit", false, false, owner, 02640, owner, group},
        {"by an ordinary user", true, false, owner, 0666, ordinary, ordinary},
        {"by root, its own file", false, false, 0, 0640, 0, group},
        {"by an ordinary user, his own file", true, true, ordinary, 0640, ordinary, group},
        {"by an ordinary user, his own file, set-group bit", true, true, ordinary, 02640, ordinary, group},
    };
    const fs::path target = dir / "theirs.sim";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::trunc) << "old";
        ASSERT_EQ(::chown(target.c_str(), c.fileOwner, group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        if (c.byOrdinaryUser) {
            ASSERT_TRUE(test::OrdinaryUser::handOver(dir));
            test::OrdinaryUser user(c.inTheGroup ? std::vector<gid_t>{group} : std::vector<gid_t>{});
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
    // Nothing left but the folder's one lock file.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"theirs.sim", replacement::lockFileName()}));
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
    EXPECT_EQ(entriesOf(dir), 3u);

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

// A real save killed half-way: the killed process's lock goes with it, the model on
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

namespace {

// Fails the test process instead of letting a read that waits for ever hang the suite.
class Deadline {
  public:
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

} // namespace

// A FIFO, a device or a folder is never read as a text file nor replaced by one, also when named
// through a link: each is refused at once, before any reading or writing (a FIFO without a writer
// would keep an open for reading waiting, /dev/zero would never end), and stays what it was.
TEST_F(TextFileTest, NamesThatAreNotRegularFilesAreNeitherReadNorReplaced) {
    Deadline deadline(20);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // A device node of its own where the test may make one, so that a fault could replace nothing
    // outside the test's folder; otherwise /dev/null, which an ordinary user cannot replace.
    fs::path device = "/dev/null";
    if (::geteuid() == 0 && ::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        device = dir / "null";
    fs::create_symlink("fifo", dir / "link to fifo");
    const std::string notRegular(kNotARegularFile);
    const struct {
        fs::path name;
        std::string error;
    } cases[] = {
        {dir / "fifo", notRegular},
        {dir / "link to fifo", notRegular},
        {device, notRegular},
        {"/dev/zero", notRegular},
        {dir, "Path/File access error: it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readWholeFile(c.name).error, c.error);
        EXPECT_EQ(readFileLines(c.name, 10).error, c.error);
        FileLineReader reader(c.name);
        EXPECT_EQ(reader.error(), c.error);
        std::string line;
        EXPECT_FALSE(reader.next(line));
        if (c.name == "/dev/zero")
            continue; // a device of the system's: left to the device case
        EXPECT_EQ(writeFileAtomically(c.name, "text"), std::optional<std::string>(c.error));
        FileSetReplacement set;
        set.add(dir / "first.rpt");
        set.add(c.name);
        const auto refused = set.begin();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->index, 1u);
        EXPECT_EQ(refused->text, c.error);
        EXPECT_EQ(replacementProblem(c.name), std::optional<std::string>(c.error));
    }
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir / "link to fifo"));
    EXPECT_FALSE(fs::exists(dir / "first.rpt"));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        files += e.path().filename().string()[0] == '.' && e.path().filename() != replacement::lockFileName();
    EXPECT_EQ(files, 0u) << "a temporary file was left";
}

// A line is taken up to kMaxLineLength characters; a longer one ends the reading with an error
// that gives its line number, after the lines before it, and is never held whole: a file of
// megabytes without a line end costs a chunk and the bound.
TEST_F(TextFileTest, ALineLongerThanTheBoundEndsTheReadingWithItsNumber) {
    const std::string atBound(kMaxLineLength, 'x');
    const struct {
        const char* what;
        std::string text;
        std::size_t linesRead;
        std::size_t tooLong; // 0: none
    } cases[] = {
        {"a line at the bound", "a\r\n" + atBound + "\r\nb", 3, 0},
        {"a line at the bound, last", "a\n" + atBound, 2, 0},
        {"one character more", "a\r\nb\r\n" + atBound + "y\r\nc\r\n", 2, 3},
        {"no line end at all", std::string(4 << 20, '\0'), 0, 1},
        {"many chunks, then no line end", "first\n" + std::string(3 << 20, ' '), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "long.txt", std::ios::binary | std::ios::trunc) << c.text;
        FileLineReader reader(dir / "long.txt");
        ASSERT_TRUE(reader.ok());
        std::size_t lines = 0;
        for (std::string line; reader.next(line);) {
            ++lines;
            EXPECT_LE(line.size(), kMaxLineLength);
            EXPECT_EQ(reader.lineNumber(), lines);
        }
        EXPECT_EQ(lines, c.linesRead);
        const std::string error =
            c.tooLong ? "Line " + std::to_string(c.tooLong) + " is too long: more than 65536 characters" : "";
        EXPECT_EQ(reader.error(), error);
        if (c.tooLong) {
            EXPECT_EQ(reader.lineNumber(), c.tooLong);
            EXPECT_TRUE(reader.atEnd());
            reader.rewind(); // a reading that failed stays ended
            std::string line;
            EXPECT_FALSE(reader.next(line));
        }
        const FileLines all = readFileLines(dir / "long.txt", 100);
        EXPECT_EQ(all.error, error);
        EXPECT_EQ(all.lines.size(), c.linesRead);
    }

    if (!test::kPeaksMeasurable)
        return;
    std::ofstream(dir / "zeros.bin", std::ios::binary | std::ios::trunc) << std::string(32 << 20, '\0');
    const long growth = test::peakGrowthKiB([&] {
        FileLineReader reader(dir / "zeros.bin");
        std::string line;
        return !reader.next(line) && !reader.ok();
    });
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 4 * 1024) << "KiB for a file of 32 MiB without a line end";
}

// A file read whole is refused beyond the bound, found from its size before anything is read (a
// sparse file takes no room on the disk).
TEST_F(TextFileTest, AFileReadWholeIsRefusedBeyondTheBound) {
    const fs::path big = dir / "big.sim";
    std::ofstream(big) << "x";
    fs::resize_file(big, kMaxWholeFileBytes + 1);
    const FileContent content = readWholeFile(big);
    EXPECT_EQ(content.error, "Path/File access error: the file is larger than 1024 MiB");
    EXPECT_TRUE(content.bytes.empty());
}

namespace {

// The texts of the files of a folder, names beginning with a dot (temporary files, journals)
// included, but for the person's lock file.
std::map<std::string, std::string> folderTexts(const fs::path& folder) {
    std::map<std::string, std::string> texts;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != replacement::lockFileName())
            texts[e.path().filename().string()] = readWholeFile(e.path()).bytes;
    return texts;
}

constexpr std::size_t kNoRename = static_cast<std::size_t>(-1);
std::size_t renameToFail = kNoRename;
bool failTheChosenRename(std::size_t index) {
    return index != renameToFail;
}

} // namespace

// A set of files is replaced all or none: a refused target refuses the set before anything is
// made, a write that fails (a full disk, here a file size limit) or a rename that fails leaves
// every old file, and a target that did not exist stays absent.
TEST_F(TextFileTest, ASetOfFilesIsReplacedWhollyOrNotAtAll) {
    const std::map<std::string, std::string> old = {
        {"A.RPT", "old a"}, {"B.RPT", "old b"}, {"C.LPR", "old c"}};
    auto reset = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        for (const auto& [name, text] : old)
            std::ofstream(dir / name) << text;
    };
    const std::string big(1 << 16, 'n');
    auto replace = [&](std::size_t failRename, rlim_t sizeLimit) { // 0: no limit
        FileSetReplacement set;
        for (const char* name : {"A.RPT", "B.RPT", "NEW.RPT", "C.LPR"})
            set.add(dir / name);
        if (auto refused = set.begin())
            return std::optional<FileSetReplacement::Failure>(refused);
        renameToFail = failRename;
        FileSetReplacement::setRenameCheckForTesting(failTheChosenRename);
        std::optional<test::FileSizeLimit> limit;
        if (sizeLimit)
            limit.emplace(sizeLimit);
        set.write(0, "new a");
        set.write(1, big);
        set.write(2, "new file");
        set.write(3, "new c");
        auto failure = set.commit();
        limit.reset();
        FileSetReplacement::setRenameCheckForTesting(nullptr);
        return failure;
    };
    const rlim_t unlimited = 0;

    reset();
    ASSERT_FALSE(replace(kNoRename, unlimited));
    EXPECT_EQ(folderTexts(dir),
              (std::map<std::string, std::string>{
                  {"A.RPT", "new a"}, {"B.RPT", big}, {"NEW.RPT", "new file"}, {"C.LPR", "new c"}}));

    // A second hard link on the last target: nothing is made, nothing replaced.
    reset();
    fs::create_hard_link(dir / "C.LPR", dir / "other.lpr");
    auto refused = replace(kNoRename, unlimited);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->index, 3u);
    EXPECT_NE(refused->text.find("hard links"), std::string::npos) << refused->text;
    auto withLink = old;
    withLink["other.lpr"] = "old c";
    EXPECT_EQ(folderTexts(dir), withLink);

    // B's new text does not fit: every old file stays, though A's and C's new ones were complete.
    reset();
    auto full = replace(kNoRename, 4096);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->index, 1u);
    EXPECT_EQ(full->text, "Device I/O error: the file could not be written completely");
    EXPECT_EQ(folderTexts(dir), old);

    // The new file at a name nothing stood at (NEW.RPT) is put in place first. A rename that fails
    // before an old file is replaced (NEW.RPT's, or A.RPT's after it) leaves every old file, and the
    // new files go. One that fails after an old file was replaced cannot be undone (no old file is
    // kept): the failure says so, and the next read in the folder puts the rest of the set in place.
    const std::map<std::string, std::string> allNew = {
        {"A.RPT", "new a"}, {"B.RPT", big}, {"NEW.RPT", "new file"}, {"C.LPR", "new c"}};
    for (std::size_t failing : {0u, 2u, 3u}) {
        SCOPED_TRACE(failing);
        reset();
        auto failed = replace(failing, unlimited);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->index, failing);
        if (failing == 0 || failing == 2) {
            EXPECT_EQ(failed->text,
                      "The file could not be replaced: the disk answered with an I/O error (try again "
                      "once the folder can be reached, or save into another folder); the files were "
                      "left as they were");
            EXPECT_EQ(folderTexts(dir), old);
            continue;
        }
        EXPECT_EQ(
            failed->text.rfind("The file could not be replaced: the disk answered with an I/O error (try "
                               "again once the folder can be reached, or save into another folder); ",
                               0),
            0u)
            << failed->text;
        EXPECT_TRUE(tidyBeforeReading(dir / "A.RPT").mayRead());
        EXPECT_EQ(folderTexts(dir), allNew);
    }
}

// A set whose process is killed between two renames is completed by the next replacement in any of
// its folders, the check of a name there before one, or a reader's tidying of the folder before it
// reads the set: every file of the set is then new, and
// nothing of the set is left behind (the old files it kept under second names would make a check
// refuse the targets not yet replaced as files with other hard links).
TEST_F(TextFileTest, ASetKilledBetweenItsRenamesIsCompletedByTheNextSaveIntoItsFolder) {
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    const fs::path targets[] = {dir / "one" / "WKL.RPT", dir / "two" / "RWKL.RPT", dir / "one" / "X.RPT"};
    enum class Next { Save, Check, Read };
    const struct {
        Next next;
        fs::path where;
    } cases[] = {{Next::Save, dir / "one" / "model.sim"},
                 {Next::Save, dir / "two" / "model.sim"},
                 {Next::Check, {}},
                 {Next::Read, dir / "two"}};
    for (const auto& [next, where] : cases) {
        SCOPED_TRACE(where);
        for (const fs::path& t : targets)
            std::ofstream(t, std::ios::trunc) << "old";
        for (std::size_t killedAt : {1u, 2u}) {
            const pid_t child = ::fork();
            if (child == 0) {
                renameToFail = killedAt;
                FileSetReplacement::setRenameCheckForTesting([](std::size_t index) {
                    if (index == renameToFail)
                        ::kill(::getpid(), SIGKILL);
                    return true;
                });
                FileSetReplacement set;
                for (const fs::path& t : targets)
                    set.add(t);
                if (set.begin())
                    ::_exit(1);
                for (std::size_t i = 0; i < std::size(targets); ++i)
                    set.write(i, "new " + std::to_string(killedAt));
                set.commit();
                ::_exit(2);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the set was not killed between its renames";
            EXPECT_EQ(readWholeFile(targets[0]).bytes, "new " + std::to_string(killedAt));
            EXPECT_NE(readWholeFile(targets[killedAt]).bytes, "new " + std::to_string(killedAt));

            if (next == Next::Check)
                EXPECT_EQ(replacementProblem(targets[killedAt]), std::nullopt);
            else if (next == Next::Save)
                ASSERT_FALSE(writeFileAtomically(where, "model"));
            else
                tidyKilledReplacements(where);
            for (const fs::path& t : targets)
                EXPECT_EQ(readWholeFile(t).bytes, "new " + std::to_string(killedAt)) << t;
            for (const fs::path& folder : {dir / "one", dir / "two"})
                for (const auto& e : fs::directory_iterator(folder))
                    if (e.path().filename() != replacement::lockFileName()) {
                        EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " was left";
                    }
        }
    }
}
