// Sets cut short in folders several people use, and what they stop: a set stops no one's save and
// no read of a file it does not name, whoever saved it (root, a sticky folder's owner, a member);
// where it may name the reader's file, the reader is told what is true and what ends it. A file
// named like a record that is none is told as what it is, with a remedy that works for its reader.
// A record is readable by those who may replace files in its folder and by the owners of its files,
// and names none of them whom its bits let in already.
// Whose set a record is its text says, so that a disk showing every file as one user's (FAT through
// FUSE, a network share mapping everyone to one) still completes the person's own sets. The people
// are user ids of their own, so most tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "files/set_record.h"
#include "files/text_file.h"
#include "held_in_child.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "test_disks.h"
#include "user_database.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Why a test of several people skips where it is not root. It skips from its own body: a skip in a
// function it calls ends only that function, and the test would go on without the people.
constexpr const char* kNeedsRoot = "other people need user ids of their own: only root may act as them";

constexpr gid_t kTeam = 65530;
const User kRoot{0, 0, {}};
// The person who reads and saves, a third person beside them, and the owner of a team's folder.
const User kPerson{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
const User kThird{65533, 65533, {kTeam}};
const User kOwner{65531, 65531, {kTeam}};

std::string contentOf(const fs::path& path) {
    return readWholeFile(path).bytes;
}

// `user`'s set writing "new" over `targets`, killed before its rename of the last of them: every
// other target is new, the last still old.
void cutShort(const User& user, const std::vector<fs::path>& targets) {
    const PausedWork killed(
        [&](const std::string& call) { return call.ends_with(" -> " + targets.back().filename().string()); },
        [&] { return actAs(user) ? (replaceSet(targets, "new") ? 1 : 0) : 121; });
    ASSERT_TRUE(killed.paused()) << "the set never reached its last rename";
}

// A file of `owner`'s holding `text`.
void makeFile(const fs::path& path, const User& owner, mode_t mode, const std::string& text = "old") {
    writeText(path, text);
    ASSERT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// A folder where the person, a third person and the folder's owner (or root) all may save: sticky,
// as /tmp (root's, 1777) or a team's folder (its owner's, 1770), on /tmp's disk or on one that keeps
// no access control lists.
struct StickyFolder {
    const char* what;
    const User* owner;
    mode_t mode;
    bool withoutLists;
};
const StickyFolder kStickyFolders[] = {
    {"root's folder of mode 1777", &kRoot, 01777, false},
    {"a team's folder of mode 1770, its owner's", &kOwner, 01770, false},
    {"root's folder of mode 1777 on a disk without access control lists", &kRoot, 01777, true},
};

// The refusal of root's or the folder owner's set over files of others in a sticky folder, each named
// with its owner ("FILE is NAME's").
std::string othersFilesRefused(const std::vector<std::pair<fs::path, const User*>>& theirs) {
    std::string named;
    for (const auto& [file, owner] : theirs)
        named +=
            (named.empty() ? "" : ", ") + file.string() + " is " + replacement::userName(owner->uid) + "'s";
    return "The files could not be replaced: in a folder with the sticky bit a set of files replaces only "
           "files of your own, and " +
           named +
           "; the files were left as they were. Save each of them by itself, or ask its owner to save it";
}

// `user`'s set over `files`: 0 where it is refused with `refusal` at once, without waiting for a lock
// another program holds; 1 where it is not refused so, 2 where it waited.
int refusedAtOnce(const User& user, const std::vector<fs::path>& files, const std::string& refusal) {
    return finishedAs(user, [&] {
        const auto started = std::chrono::steady_clock::now();
        const auto failure = replaceSet(files, "tried");
        if (!failure || failure->text != refusal) {
            std::fprintf(stderr, "%s\n", failure ? failure->text.c_str() : "done");
            return 1;
        }
        return std::chrono::steady_clock::now() - started < replacement::kLockWait / 2 ? 0 : 2;
    });
}

// A program of `user`'s, started beforehand, that makes `file` when asked (make()), from whichever
// process: another person's work at the very moment a test picks.
class MakesWhenAsked {
  public:
    MakesWhenAsked(const User& user, const fs::path& file) {
        if (::pipe(ask_) != 0 || ::pipe(done_) != 0)
            return;
        pid_ = startAs(user, [&] {
            ::close(ask_[1]); // so that the test's end, closing its own, ends the wait for good
            char c = 0;
            if (::read(ask_[0], &c, 1) != 1)
                return 1;
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool made = fd >= 0 && ::write(fd, "maker's", 7) == 7 && ::close(fd) == 0;
            return ::write(done_[1], "d", 1) == 1 && made ? 0 : 1;
        });
    }
    ~MakesWhenAsked() {
        for (const int fd : {ask_[0], ask_[1], done_[0], done_[1]})
            if (fd >= 0)
                ::close(fd);
        finish();
    }
    MakesWhenAsked(const MakesWhenAsked&) = delete;
    MakesWhenAsked& operator=(const MakesWhenAsked&) = delete;
    // Returns once the file is made.
    void make() const {
        char c = 'm';
        if (::write(ask_[1], &c, 1) == 1)
            (void)!::read(done_[0], &c, 1);
    }
    // Its exit status: 0 where it made the file.
    int finish() {
        const int status = finishProgram(pid_);
        pid_ = -1;
        return status;
    }

  private:
    int ask_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t pid_ = -1;
};

class SetsCutShortTest : public ReplacementFolderTest {
  protected:
    SetsCutShortTest() : ReplacementFolderTest("quellsim_sets_cut_short_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }
    void TearDown() override {
        disk_.reset();
        ReplacementFolderTest::TearDown();
    }

    // The folder `c` describes, made anew, on a disk of its kind where the machine has one.
    std::optional<fs::path> folder(const StickyFolder& c) {
        fs::path at = root;
        if (c.withoutLists) {
            disk_.reset();
            disk_ = std::make_unique<DiskWithoutLists>(root / "disk");
            if (!disk_->mounted())
                return std::nullopt;
            at = root / "disk";
        }
        const fs::path f = at / "shared";
        fs::remove_all(f);
        fs::create_directory(f);
        EXPECT_EQ(::chown(f.c_str(), c.owner->uid, kTeam), 0);
        EXPECT_EQ(::chmod(f.c_str(), c.mode), 0);
        return f;
    }

    // Runs `body` in each of kStickyFolders, made anew, with its owner, who saves the set there.
    void eachStickyFolder(const std::function<void(const fs::path& folder, const User& writer)>& body) {
        for (const StickyFolder& c : kStickyFolders) {
            SCOPED_TRACE(c.what);
            if (const auto f = folder(c))
                body(*f, *c.owner); // else no disk without lists can be had on this machine
        }
    }

    fs::path root;

  private:
    std::unique_ptr<DiskWithoutLists> disk_;
};

} // namespace

// Root's set in a /tmp-like folder, or the owner's in a sticky team's folder, over their own x and
// y, cut short between its renames: its record, which only its writer may read, names none of the
// person's files. The person's read of their own z is told nothing; a third person's first saves
// there (a file, a set) go through at once; a read of x, which it may name, says whose file stands
// in the way and what ends it. The writer's next read finishes the set.
TEST_F(SetsCutShortTest, ASetCutShortInAStickyFolderStopsNoOneItDoesNotName) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    eachStickyFolder([&](const fs::path& f, const User& writer) {
        makeFile(f / "x", writer, 0664);
        makeFile(f / "y", writer, 0664);
        makeFile(f / "z", kPerson, 0644);
        cutShort(writer, {f / "x", f / "y"});
        ASSERT_EQ(contentOf(f / "y"), "old");
        const std::set<std::string> records = recordNamesIn(f);
        ASSERT_EQ(records.size(), 1u);
        const std::string record = *records.begin();

        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 const auto own = tidyBeforeReading(f / "z");
                                 if (!own.mayRead())
                                     return 1;
                                 const auto named = tidyBeforeReading(f / "x");
                                 return named.refusal() == replacement::maybeNamedByUnreadableRecord(
                                                               f / "x", record, writer.uid)
                                            ? 0
                                            : 2;
                             }),
                  0)
            << "1: the read of the person's own file was refused, 2: the read of x was told otherwise";
        EXPECT_EQ(finishedAs(kThird,
                             [&] {
                                 if (writeFileAtomically(f / "m.sim", "third's"))
                                     return 1;
                                 return replaceSet({f / "n1", f / "n2"}, "third's") ? 2 : 0;
                             }),
                  0)
            << "1: the third person's save was refused, 2: their set was";
        EXPECT_EQ(contentOf(f / "n2"), "third's");

        EXPECT_EQ(finishedAs(writer, [&] { return tidyBeforeReading(f / "y").mayRead() ? 0 : 1; }), 0);
        EXPECT_EQ(contentOf(f / "y"), "new");
        EXPECT_TRUE(recordNamesIn(f).empty());
    });
}

// In a sticky folder a set replaces only its saver's files: root's or the folder owner's set over
// its own y, the person's x and a third person's w, every one of which the system would let it rename
// over, is refused before anything is made, naming x and w and whose they are: no new file, no
// record, not even a lock file of its own. What it says works: each saved by itself goes through. The
// person's own set over their z and a new file goes through as ever, and so does the writer's over y
// and a new file.
TEST_F(SetsCutShortTest, InAStickyFolderASetOverOthersFilesIsRefusedBeforeAnythingIsMade) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    eachStickyFolder([&](const fs::path& f, const User& writer) {
        makeFile(f / "x", kPerson, 0666);
        makeFile(f / "y", writer, 0664);
        makeFile(f / "w", kThird, 0666);
        makeFile(f / "z", kPerson, 0644);
        const std::string refusal = othersFilesRefused({{f / "x", &kPerson}, {f / "w", &kThird}});
        EXPECT_EQ(finishedAs(writer,
                             [&] {
                                 const auto set = replaceSet({f / "y", f / "x", f / "w"}, "writer's");
                                 if (!set || set->text != refusal || set->index != 1) {
                                     std::fprintf(stderr, "%s\n", set ? set->text.c_str() : "done");
                                     return 1;
                                 }
                                 for (const auto& e : fs::directory_iterator(f))
                                     if (e.path().filename().string().front() == '.')
                                         return 2;
                                 for (const char* file : {"x", "w"})
                                     if (writeFileAtomically(f / file, "writer's"))
                                         return 3;
                                 return replaceSet({f / "y", f / "new"}, "writer's set") ? 4 : 0;
                             }),
                  0)
            << "1: the set was not refused so, 2: it made a file, 3: a save of one of them was refused, "
               "4: the writer's set over its own file was refused";
        EXPECT_EQ(contentOf(f / "y"), "writer's set");
        EXPECT_EQ(contentOf(f / "w"), "writer's");
        EXPECT_EQ(finishedAs(kPerson, [&] { return replaceSet({f / "z", f / "n"}, "person's") ? 1 : 0; }), 0);
        EXPECT_EQ(contentOf(f / "z"), "person's");
    });
}

// In a sticky folder, the person's set over their a, b and c stopped between its renames (a new, b
// and c still old), while the folder's owner (root, or a team's owner) tries a set over the same
// files: that set is refused at once, without waiting for the person's, and the person's ends whole;
// so on a disk without access control lists.
TEST_F(SetsCutShortTest, InAStickyFolderTheFolderOwnersSetNeverComesBetweenThePersonsRenames) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    std::vector<StickyFolder> folders(std::begin(kStickyFolders), std::end(kStickyFolders));
    folders.push_back({"a team's folder of mode 1770, its owner's, on a disk without access control lists",
                       &kOwner, 01770, true});
    for (const StickyFolder& c : folders) {
        SCOPED_TRACE(c.what);
        const auto f = folder(c);
        if (!f)
            continue; // no disk without lists can be had on this machine
        const std::vector<fs::path> files = {*f / "a", *f / "b", *f / "c"};
        for (const fs::path& file : files)
            makeFile(file, kPerson, 0666); // the folder's owner may write them
        PausedWork person([](const std::string& call) { return call.ends_with(" -> b"); },
                          [&] { return actAs(kPerson) ? (replaceSet(files, "person's") ? 1 : 0) : 121; });
        ASSERT_TRUE(person.paused()) << "the person's set never reached its second rename";
        const std::string refusal =
            othersFilesRefused({{files[0], &kPerson}, {files[1], &kPerson}, {files[2], &kPerson}});
        EXPECT_EQ(refusedAtOnce(*c.owner, files, refusal), 0)
            << "1: the folder owner's set was not refused so, 2: it waited";
        EXPECT_EQ(person.goOn(), 0) << "the person's set was not done";
        for (const fs::path& file : files)
            EXPECT_EQ(contentOf(file), "person's") << file;
        EXPECT_TRUE(recordNamesIn(*f).empty()) << *recordNamesIn(*f).begin() << " was left";
    }
}

// In a /tmp-like folder, root's set over the person's a and b, stopped (and killed) after its first
// rename where it goes that far; then root's next read there, stopped before it puts root's b in
// place where it completes that set, while the person saves a set over a and b, reported done; then
// root's read goes on. Both files hold the person's set, for good: no completion of root's ever puts
// an earlier save over it. Root's set is refused before it begins, naming the files and whose they
// are.
TEST_F(SetsCutShortTest, InAStickyFolderNoCompletionOfRootsPutsAnEarlierSaveOverThePersonsSet) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const auto f = folder(kStickyFolders[0]);
    ASSERT_TRUE(f);
    const std::vector<fs::path> files = {*f / "a", *f / "b"};
    for (const fs::path& file : files)
        makeFile(file, kPerson, 0644);
    {
        PausedWork roots([](const std::string& call) { return call.ends_with(" -> b"); },
                         [&] {
                             const auto refused = replaceSet(files, "root's");
                             return refused && refused->text == othersFilesRefused({{files[0], &kPerson},
                                                                                    {files[1], &kPerson}})
                                        ? 0
                                        : 1;
                         });
        if (!roots.paused()) {
            EXPECT_EQ(roots.goOn(), 0) << "root's set was not refused so";
        }
    } // killed where it was stopped
    PausedWork completion([](const std::string& call) { return call.ends_with(" -> b"); },
                          [&] { return tidyBeforeReading(files[0]).mayRead() ? 0 : 1; });
    EXPECT_EQ(finishedAs(kPerson, [&] { return replaceSet(files, "person's") ? 1 : 0; }), 0)
        << "the person's set was refused";
    completion.goOn();
    for (const fs::path& file : files)
        EXPECT_EQ(contentOf(file), "person's") << file;
    EXPECT_TRUE(tidyBeforeReading(files[1]).mayRead());
    EXPECT_EQ(contentOf(files[1]), "person's");
}

// In a team's sticky folder (1770, its owner's), the owner's program at work on a set over its own o
// and a new n, stopped between its renames and so holding the owner's lock, and root's set over o and
// root's r; then the same the other way round, root's set over r and a new s stopped between its
// renames, and the owner's set over o and r. Neither set over the other's file waits for the lock the
// other holds (each holding its own, they would wait on each other): it is refused at once, naming
// the file and whose it is, never telling anyone to remove a lock file a live program holds; the
// stopped set then ends whole.
TEST_F(SetsCutShortTest, InAStickyFolderRootsSetsAndTheFolderOwnersNeverWaitForEachOther) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        const User* working; // whose set is stopped between its renames
        std::vector<std::string> itsFiles;
        const User* other; // whose set over both files is refused
        const char* othersFile;
    } cases[] = {
        {"the owner's set at work, root's tried", &kOwner, {"n", "o"}, &kRoot, "o"},
        {"root's set at work, the owner's tried", &kRoot, {"s", "r"}, &kOwner, "r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = folder(kStickyFolders[1]);
        ASSERT_TRUE(f);
        makeFile(*f / "o", kOwner, 0664);
        makeFile(*f / "r", kRoot, 0664);
        std::vector<fs::path> working;
        for (const std::string& name : c.itsFiles)
            working.push_back(*f / name);
        PausedWork work([&](const std::string& call) { return call.ends_with(" -> " + c.itsFiles.back()); },
                        [&] { return actAs(*c.working) ? (replaceSet(working, "at work") ? 1 : 0) : 121; });
        ASSERT_TRUE(work.paused()) << "the set at work never reached its second rename";
        const std::string refusal = othersFilesRefused({{*f / c.othersFile, c.working}});
        EXPECT_EQ(refusedAtOnce(*c.other, {*f / "o", *f / "r"}, refusal), 0)
            << "1: the set was not refused so, 2: it waited";
        EXPECT_EQ(work.goOn(), 0) << "the set at work was not done";
        for (const fs::path& file : working)
            EXPECT_EQ(contentOf(file), "at work") << file;
        EXPECT_TRUE(recordNamesIn(*f).empty()) << *recordNamesIn(*f).begin() << " was left";
    }
}

// In a team's sticky folder (1770, its owner's), the owner's set over a member's a, b and c, stopped
// after a where it goes that far; the member's later set over c and b, cut short after c; the owner's
// read there. The member's set is never stranded: the member's next read completes it, their save of
// b alone goes through, and every file holds the member's saves. The owner's set is refused before
// it begins.
TEST_F(SetsCutShortTest, InAStickyFolderTheFolderOwnersSetNeverStrandsAMembersSet) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const auto f = folder(kStickyFolders[1]);
    ASSERT_TRUE(f);
    const std::vector<fs::path> files = {*f / "a", *f / "b", *f / "c"};
    for (const fs::path& file : files)
        makeFile(file, kPerson, 0666);
    {
        PausedWork owners([](const std::string& call) { return call.ends_with(" -> b"); },
                          [&] {
                              if (!actAs(kOwner))
                                  return 121;
                              const auto refused = replaceSet(files, "owner's");
                              return refused && refused->text == othersFilesRefused({{files[0], &kPerson},
                                                                                     {files[1], &kPerson},
                                                                                     {files[2], &kPerson}})
                                         ? 0
                                         : 1;
                          });
        if (!owners.paused()) {
            EXPECT_EQ(owners.goOn(), 0) << "the owner's set was not refused so";
        }
    }
    cutShort(kPerson, {files[2], files[1]});
    ASSERT_EQ(contentOf(files[2]), "new");
    EXPECT_EQ(finishedAs(kOwner, [&] { return tidyBeforeReading(files[0]).mayRead() ? 0 : 1; }), 0);
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             if (!tidyBeforeReading(files[1]).mayRead())
                                 return 1;
                             return writeFileAtomically(files[1], "member's") ? 2 : 0;
                         }),
              0)
        << "1: the member's read was refused, 2: their save of b";
    EXPECT_EQ(contentOf(files[0]), "old");
    EXPECT_EQ(contentOf(files[1]), "member's");
    EXPECT_EQ(contentOf(files[2]), "new");
    EXPECT_TRUE(recordNamesIn(*f).empty()) << *recordNamesIn(*f).begin() << " was left";
}

// In a sticky folder where anyone may make a file, the person's set over their a and a b and c not
// yet there, cut short once b is in place (the new files at free names go first), its new c and a
// still waiting; then someone else makes c. A third person, who may replace none of the person's
// files there: that c is no save over the set's, nor one the set may replace. The person's read of a,
// b or c, and root's of a or b, is refused, saying who made c, who may not replace whose files (the
// person's "your files") and that it is to be removed; nothing is finished. Once the third person
// removes it, the person's next read completes the set. Root, who may replace the person's files
// there: that c is a save after the set's, and the person's next read completes the rest, telling
// nothing.
TEST_F(SetsCutShortTest, AFileMadeWhereASetsNewFileWaitsByOneWhoMayNotReplaceTheWritersIsNeverTheSets) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    eachStickyFolder([&](const fs::path& f, const User& folderOwner) {
        if (folderOwner.uid != 0)
            return; // only the team may make files in a team's folder
        for (const User* maker : {&kThird, &kRoot}) {
            SCOPED_TRACE(maker == &kRoot ? "root made c" : "a third person made c");
            for (const char* name : {"a", "b", "c"})
                fs::remove(f / name);
            makeFile(f / "a", kPerson, 0644);
            cutShort(kPerson, {f / "a", f / "b", f / "c"});
            ASSERT_EQ(contentOf(f / "a"), "old");
            ASSERT_EQ(contentOf(f / "b"), "new");
            ASSERT_FALSE(fs::exists(f / "c"));
            ASSERT_EQ(finishedAs(*maker, [&] { return writeFileAtomically(f / "c", "maker's") ? 1 : 0; }), 0);
            if (maker == &kRoot) {
                EXPECT_EQ(finishedAs(kPerson, [&] { return tidyBeforeReading(f / "a").mayRead() ? 0 : 1; }),
                          0)
                    << "the person's read was told";
                EXPECT_EQ(contentOf(f / "a"), "new");
                EXPECT_EQ(contentOf(f / "c"), "maker's");
                EXPECT_TRUE(recordNamesIn(f).empty()) << *recordNamesIn(f).begin() << " was left";
                continue;
            }
            // The person is told of all three files; root, for whom the person's set speaks only of the
            // person's own files, of a and b, and reads c as the third person's file it is.
            const auto told = [&](const std::optional<User>& reader, const std::vector<fs::path>& named,
                                  const std::string& whose) {
                return finishedAs(reader, [&] {
                    const std::string expected =
                        replacement::notCompleteMadeSince(named, {f / "c"}, kThird.uid, kPerson.uid);
                    for (const char* file : {"a", "b", "c"}) {
                        const auto seen = tidyBeforeReading(f / file);
                        const bool told = std::find(named.begin(), named.end(), f / file) != named.end();
                        if (told ? seen.refusal() != expected ||
                                       seen.refusal().find(", who may not replace " + whose + " files") ==
                                           std::string::npos
                                 : !seen.mayRead()) {
                            std::fprintf(stderr, "%s\n", seen.refusal().c_str());
                            return 1;
                        }
                    }
                    return 0;
                });
            };
            EXPECT_EQ(told(kPerson, {f / "a", f / "b", f / "c"}, "your"), 0)
                << "the person's read was not told so";
            EXPECT_EQ(told(std::nullopt, {f / "a", f / "b"}, replacement::userName(kPerson.uid) + "'s"), 0)
                << "root's read was not told so";
            EXPECT_EQ(contentOf(f / "c"), "maker's");
            EXPECT_EQ(recordNamesIn(f).size(), 1u);

            ASSERT_EQ(finishedAs(kThird, [&] { return ::unlink((f / "c").c_str()); }), 0);
            EXPECT_EQ(finishedAs(kPerson, [&] { return tidyBeforeReading(f / "c").mayRead() ? 0 : 1; }), 0);
            for (const char* file : {"a", "b", "c"})
                EXPECT_EQ(contentOf(f / file), "new") << file;
            EXPECT_TRUE(recordNamesIn(f).empty()) << *recordNamesIn(f).begin() << " was left";
        }
    });
}

// In a /tmp-like folder, the person's set (or root's) over their a and new m and n, and a third
// person who makes n while it is being written: before its records are written (as it makes its new
// file for n), or once they are (as its commit record is about to have its name), when m is put in
// place first. Either way nothing is replaced: a keeps its old content, m is not there, n stays the
// third person's, no record or new file of the set is left (none that would let the third person
// read it), and the refusal names who made n. Once they remove it, the same set goes through.
TEST_F(SetsCutShortTest, ANameSomeoneElseTakesWhileASetIsWrittenLeavesEveryFileAsItWas) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        std::function<bool(const std::string&)> at; // the name whose making n is made before
    } moments[] = {
        {"before its records", [](const std::string& name) { return name.starts_with(".n.quellsim-"); }},
        {"once its records are written",
         [](const std::string& name) {
             return name.starts_with("..quellsim-set.") && name.find(".commit.") != std::string::npos;
         }},
    };
    for (const User* writer : {&kPerson, &kRoot})
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string(writer == &kRoot ? "root's set, " : "the person's set, ") + m.what);
            const auto f = folder(kStickyFolders[0]);
            ASSERT_TRUE(f);
            makeFile(*f / "a", *writer, 0644);
            const std::vector<fs::path> files = {*f / "a", *f / "m", *f / "n"};
            MakesWhenAsked third(kThird, *f / "n");
            const std::string who = replacement::userName(kThird.uid);
            const std::string refusal =
                "The files could not be replaced: " + who + " made " + files[2].string() +
                " while they were being saved, and in a folder with the sticky bit a "
                "set of files replaces only files of your own; the files were left as "
                "they were. Ask " +
                who + " to remove it, or save it under another name";
            EXPECT_EQ(finishedAs(*writer,
                                 [&] {
                                     const BeforeMaking meanwhile(*f, m.at, [&] { third.make(); });
                                     const auto set = replaceSet(files, "set");
                                     if (!meanwhile.ran())
                                         return 1;
                                     if (!set || set->text != refusal || set->index != 2) {
                                         std::fprintf(stderr, "%s\n", set ? set->text.c_str() : "done");
                                         return 2;
                                     }
                                     return 0;
                                 }),
                      0)
                << "1: n was never made meanwhile, 2: the set was not refused so";
            EXPECT_EQ(third.finish(), 0) << "the third person could not make n";
            EXPECT_EQ(contentOf(files[0]), "old");
            EXPECT_FALSE(fs::exists(files[1]));
            EXPECT_EQ(contentOf(files[2]), "maker's");
            EXPECT_TRUE(hiddenFiles(*f).empty()) << *hiddenFiles(*f).begin() << " was left";

            ASSERT_EQ(finishedAs(kThird, [&] { return ::unlink(files[2].c_str()); }), 0);
            EXPECT_EQ(finishedAs(*writer, [&] { return replaceSet(files, "set") ? 1 : 0; }), 0);
            for (const fs::path& file : files)
                EXPECT_EQ(contentOf(file), "set") << file;
        }
}

// In a sticky folder, a new file of the person's that nobody holds, as one just made before its
// writer marks it as theirs, or as root's save of the person's file killed before its rename leaves
// it: root's reads and saves there, which meet no lock of the person's, leave it, and so does the
// person's read while they have no lock file there; the person's next save there, under their own
// lock, removes it as abandoned, and once they have saved there, so does their next read.
TEST_F(SetsCutShortTest, RootLeavesThePersonsNewFilesInAStickyFolderToThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    eachStickyFolder([&](const fs::path& f, const User&) {
        makeFile(f / "m.sim", kPerson, 0644);
        const auto abandoned = [&] {
            const fs::path made = f / replacement::partialName("m.sim", replacement::newTag());
            makeFile(made, kPerson, 0600, "being written");
            return made;
        };
        const fs::path made = abandoned();
        EXPECT_TRUE(tidyBeforeReading(f / "m.sim").mayRead());
        EXPECT_FALSE(writeFileAtomically(f / "root.sim", "root's"));
        EXPECT_TRUE(fs::exists(made)) << "root removed the person's new file";
        const auto read = [&] {
            return finishedAs(kPerson, [&] { return tidyBeforeReading(f / "m.sim").mayRead() ? 0 : 1; });
        };
        EXPECT_EQ(read(), 0);
        EXPECT_TRUE(fs::exists(made)) << "the person's read made a lock file of theirs to remove it";
        EXPECT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "person's") ? 1 : 0; }),
                  0);
        EXPECT_FALSE(fs::exists(made)) << "the person's save left their abandoned new file";
        const fs::path again = abandoned();
        EXPECT_EQ(read(), 0);
        EXPECT_FALSE(fs::exists(again)) << "the person's read, once they saved there, left it";
    });
}

// A third person's set over their own x and y in a sticky folder, cut short between its renames:
// only they may replace x and y there, and the pair is mixed. Neither is read mixed by the person:
// each read is told whose record, which the person may not read, may name it, and what ends it,
// not to save what the person may not. Nothing else stops them: neither their own file nor the
// folder owner's, which the record cannot name, is told of it; their saves and sets there go through
// at once, and the new files of a set of their own cut short before its commit go at their next
// read, as anywhere. The third person's next read finishes it.
TEST_F(SetsCutShortTest, AnotherPersonsSetCutShortInAStickyFolderIsNeverReadMixed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    eachStickyFolder([&](const fs::path& f, const User& folderOwner) {
        makeFile(f / "x", kThird, 0644);
        makeFile(f / "y", kThird, 0644);
        makeFile(f / "z", kPerson, 0644);
        makeFile(f / "o", folderOwner, 0644);
        cutShort(kThird, {f / "x", f / "y"});
        ASSERT_EQ(contentOf(f / "x"), "new");
        ASSERT_EQ(contentOf(f / "y"), "old");
        const std::set<std::string> records = recordNamesIn(f);
        ASSERT_EQ(records.size(), 1u);
        const std::string record = *records.begin();
        const std::set<std::string> thirds = hiddenFiles(f);
        {
            // The person's set stopped as its commit record is about to have its name, and killed.
            const PausedWork killed(
                [](const std::string& call) { return call.find(".quellsim-set.") != std::string::npos; },
                [&] {
                    return actAs(kPerson) ? (replaceSet({f / "z", f / "w"}, "person's") ? 1 : 0) : 121;
                });
            ASSERT_TRUE(killed.paused()) << "the person's set never made its commit record";
        }
        ASSERT_NE(hiddenFiles(f), thirds) << "the person's set left no new file";

        EXPECT_EQ(
            finishedAs(
                kPerson,
                [&] {
                    for (const char* file : {"x", "y"})
                        if (tidyBeforeReading(f / file).refusal() !=
                            replacement::maybeNamedByUnreadableRecord(f / file, record, kThird.uid))
                            return 1;
                    if (!tidyBeforeReading(f / "z").mayRead())
                        return 2;
                    if (!tidyBeforeReading(f / "o").mayRead())
                        return 3;
                    const auto started = std::chrono::steady_clock::now();
                    if (writeFileAtomically(f / "z", "saved") || replaceSet({f / "n1", f / "n2"}, "set"))
                        return 4;
                    return std::chrono::steady_clock::now() - started < replacement::kLockWait ? 0 : 5;
                }),
            0)
            << "1: a read of the third person's files was told otherwise, 2: the read of the person's own "
               "file was refused, 3: the read of the folder owner's file was refused, 4: a save or a set was "
               "refused, 5: it waited";
        EXPECT_EQ(contentOf(f / "n2"), "set");
        EXPECT_EQ(hiddenFiles(f), thirds) << "the person's new files were kept, or the third person's record "
                                             "or new file removed";

        EXPECT_EQ(finishedAs(kThird, [&] { return tidyBeforeReading(f / "y").mayRead() ? 0 : 1; }), 0);
        EXPECT_EQ(contentOf(f / "y"), "new");
    });
}

// In a sticky folder a third person may write the person's w (0666) but never replace it: their set
// over their x and w is refused before anything is made, as is a save of w alone, saying whose file
// it is. A record of theirs that names w all the same (one they wrote themselves, readable by all)
// speaks of their own x alone: the person's read of w goes on, and a read of x is told whose save
// it may be (and which program holds it, where one of the third person's does); and so where its
// text names the person as its writer (the record is theirs, whatever it says), and where w cannot be
// looked at (an I/O error), which may then be anyone's: the record is not taken to speak of it. The
// person never removes it.
TEST_F(SetsCutShortTest, InAStickyFolderAnotherPersonsSetNeverSpeaksForThePersonsFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        const User* writer; // whom its text names as its writer
        bool held;          // by a program of the third person's
        bool wUnseen;       // a look at w fails
    } records[] = {
        {"a record naming its writer", &kThird, false, false},
        {"a record naming the person as its writer", &kPerson, false, false},
        {"a record naming the person as its writer, held open", &kPerson, true, false},
        {"a record naming its writer, w out of reach of a look", &kThird, false, true},
    };
    eachStickyFolder([&](const fs::path& f, const User&) {
        makeFile(f / "x", kThird, 0644);
        makeFile(f / "w", kPerson, 0666);
        const std::string refusal =
            "The file is " + replacement::userName(kPerson.uid) +
            "'s, and in its folder, where only a file's owner may replace it, you may not: "
            "ask them to save it, or save it under another name";
        EXPECT_EQ(finishedAs(kThird,
                             [&] {
                                 const auto set = replaceSet({f / "x", f / "w"}, "third's");
                                 if (!set || set->text != refusal)
                                     return 1;
                                 return writeFileAtomically(f / "w", "third's") == refusal ? 0 : 2;
                             }),
                  0)
            << "1: the set was not refused so, 2: the save was not";
        EXPECT_EQ(contentOf(f / "x"), "old");
        EXPECT_EQ(contentOf(f / "w"), "old");
        EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left";

        for (const auto& r : records) {
            SCOPED_TRACE(r.what);
            // The third person's own record over x, and w besides, as if cut short after its commit.
            replacement::SetRecord record;
            record.commitTag = replacement::newTag();
            record.writer = r.writer->uid;
            record.folders = {{f, *replacement::folderIdOf(f), ""}};
            for (const char* name : {"x", "w"}) {
                replacement::SetEntry e;
                e.name = name;
                e.tempTag = replacement::newTag();
                e.temp = {1, 3, 1000000000, 0};
                e.hadOld = true;
                e.old = *replacement::stampOf(f / name);
                record.entries.push_back(e);
            }
            const std::string name = replacement::commitName(record.commitTag);
            ASSERT_EQ(finishedAs(kThird,
                                 [&] {
                                     writeText(f / name, replacement::recordText(record));
                                     return ::chmod((f / name).c_str(), 0644);
                                 }),
                      0);
            std::optional<HeldInChild> holder;
            if (r.held) {
                holder.emplace([&] {
                    if (!actAs(kThird))
                        return 0;
                    const int fd = ::open((f / name).c_str(), O_RDWR | O_CLOEXEC);
                    // Left to the child's end, which holds the lock until then.
                    const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
                    return lock && lock->held() ? 1 : 0;
                });
                ASSERT_EQ(holder->answer(), 1) << "the third person's program could not hold the record";
            }
            EXPECT_EQ(
                finishedAs(
                    kPerson,
                    [&] {
                        std::optional<FailedLooks> unseen;
                        if (r.wUnseen)
                            unseen.emplace(
                                LookCall::Stat, f, [](const std::string& n) { return n == "w"; }, EIO);
                        else if (!tidyBeforeReading(f / "w").mayRead())
                            return 1;
                        // Held, it keeps the third person's own reads and saves waiting too:
                        // who holds it is told, not that their next read completes it.
                        return tidyBeforeReading(f / "x").refusal() ==
                                       (r.held ? replacement::notCompleteHeldOpen({f / "x"}, name, kThird.uid)
                                               : replacement::notCompleteByAnotherUser({f / "x"}, kThird.uid))
                                   ? 0
                                   : 2;
                    }),
                0)
                << "1: the read of the person's w was refused, 2: the read of x was told otherwise";
            EXPECT_TRUE(fs::exists(f / name)) << "the person removed the third person's record";
            holder.reset();
            fs::remove(f / name);
        }
    });
}

// In a sticky folder of the person's own, where the system lets them remove anyone's file, a record
// of a third person's (one they wrote themselves, readable by all) over their x, saved again since:
// it speaks of nothing any more, but only of the third person's files, which only they may replace
// there, and it is theirs alone to remove: the person's reads and saves leave it, and the third
// person's next read removes it.
TEST_F(SetsCutShortTest, AnotherPersonsRecordInAStickyFolderOfThePersonsIsTheirsAloneToRemove) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = root / "own";
    fs::create_directory(f);
    ASSERT_EQ(::chown(f.c_str(), kPerson.uid, kPerson.gid), 0);
    ASSERT_EQ(::chmod(f.c_str(), 01777), 0);
    makeFile(f / "x", kThird, 0644);
    replacement::SetRecord record;
    record.commitTag = replacement::newTag();
    record.writer = kThird.uid;
    record.folders = {{f, *replacement::folderIdOf(f), ""}};
    replacement::SetEntry e;
    e.name = "x";
    e.tempTag = replacement::newTag();
    e.temp = {1, 3, 1000000000, 0};
    e.hadOld = true;
    e.old = *replacement::stampOf(f / "x");
    record.entries.push_back(e);
    const std::string name = replacement::commitName(record.commitTag);
    ASSERT_EQ(finishedAs(kThird,
                         [&] {
                             writeText(f / name, replacement::recordText(record));
                             if (::chmod((f / name).c_str(), 0644) != 0)
                                 return 1;
                             return writeFileAtomically(f / "x", "saved since") ? 2 : 0;
                         }),
              0)
        << "1: the record could not be made, 2: the third person's save of x was refused";
    ASSERT_EQ(contentOf(f / "x"), "saved since");

    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             if (!tidyBeforeReading(f / "x").mayRead())
                                 return 1;
                             return writeFileAtomically(f / "m.sim", "saved") ? 2 : 0;
                         }),
              0)
        << "1: the read of x was told, 2: the save was refused";
    EXPECT_TRUE(fs::exists(f / name)) << "the person removed the third person's record";

    EXPECT_EQ(finishedAs(kThird, [&] { return tidyBeforeReading(f / "x").mayRead() ? 0 : 1; }), 0);
    EXPECT_FALSE(fs::exists(f / name)) << "the third person's read left their record";
}

// The person's set over their y and another user's x (which the person may write) in the person's
// own folder, which the other may not save into, cut short between its renames: its record lets the
// other read it, who takes a read lock on it (as any reader of a file may), and holds it. That keeps
// no one from finishing the set: the person's next read completes it. Until then the other's read of
// x is told whose save was cut short and what ends it, not to save files the other may not.
TEST_F(SetsCutShortTest, AReaderOfARecordKeepsNoSetFromBeingCompleted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        int command; // the kind of lock the reader takes
    } locks[] = {{"a lock of the process", F_SETLK}, {"a lock of the open file", F_OFD_SETLK}};
    for (const auto& c : locks) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "own";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chown(f.c_str(), kPerson.uid, kPerson.gid), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
        makeFile(f / "x", kThird, 0666);
        makeFile(f / "y", kPerson, 0644);
        cutShort(kPerson, {f / "x", f / "y"});
        ASSERT_EQ(contentOf(f / "y"), "old");
        const std::set<std::string> records = recordNamesIn(f);
        ASSERT_EQ(records.size(), 1u);
        const fs::path record = f / *records.begin();
        const HeldInChild reader([&] {
            if (!actAs(kThird))
                return 0;
            const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC); // left open to the child's end
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            return fd >= 0 && ::fcntl(fd, c.command, &lock) == 0 ? 1 : 0;
        });
        ASSERT_EQ(reader.answer(), 1) << "the other could not read-lock the record";

        EXPECT_EQ(finishedAs(kThird,
                             [&] {
                                 return tidyBeforeReading(f / "x").refusal() ==
                                                replacement::notCompleteByAnotherUser({f / "x", f / "y"},
                                                                                      kPerson.uid)
                                            ? 0
                                            : 1;
                             }),
                  0)
            << "the other's read was told otherwise";
        EXPECT_EQ(finishedAs(kPerson, [&] { return tidyBeforeReading(f / "y").mayRead() ? 0 : 1; }), 0)
            << "the person's read did not complete the set";
        EXPECT_EQ(contentOf(f / "y"), "new");
        EXPECT_TRUE(recordNamesIn(f).empty()) << *recordNamesIn(f).begin() << " was left";
    }
}

// A set of the person's cut short whose record a program of theirs still holds (one that stopped
// without ending, as far as anyone can tell): the read is refused saying whose program holds which
// record, and what ends it; once it lets go, the read completes the set.
TEST_F(SetsCutShortTest, ARecordHeldOpenIsNamedWithWhoseItIs) {
    const fs::path f = root / "own";
    fs::create_directory(f);
    writeText(f / "x", "old");
    writeText(f / "y", "old");
    const replacement::SetRecord record = leaveKilledSet({f / "x", f / "y"}, /*committed=*/true);
    const std::string name = replacement::commitName(record.commitTag);
    {
        const LiveWriter holder(f / name);
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(tidyBeforeReading(f / "y").refusal(),
                  replacement::notCompleteHeldOpen({f / "x", f / "y"}, name, ::geteuid()));
    }
    EXPECT_TRUE(tidyBeforeReading(f / "y").mayRead());
    EXPECT_EQ(contentOf(f / "y"), "new y");
}

// Root's set over its y and the person's x in a folder of root's that only root may write, cut short
// before x was renamed, then the folder copied whole (cp -a): once root saves y again in the copy, the
// copy's record is written anew without y, and still lets x's owner read it, so that the person's read
// of x there is told that the copy's x is not complete.
TEST_F(SetsCutShortTest, ACopysRecordWrittenAnewStillLetsTheOwnersOfItsFilesReadIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const auto f = folder({"root's folder of mode 0755", &kRoot, 0755, false});
    ASSERT_TRUE(f);
    makeFile(*f / "x", kPerson, 0666);
    makeFile(*f / "y", kRoot, 0644);
    cutShort(kRoot, {*f / "y", *f / "x"});
    const fs::path copy = root / "shared copy";
    ASSERT_EQ(std::system(("cp -a '" + f->string() + "' '" + copy.string() + "'").c_str()), 0);
    ASSERT_EQ(writeFileAtomically(copy / "y", "saved in the copy"), std::nullopt);
    const std::set<std::string> records = recordNamesIn(copy);
    ASSERT_EQ(records.size(), 1u) << "the copy's record went with y saved";
    const auto again = replacement::readRecordText(contentOf(copy / *records.begin()));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->entries.size(), 1u) << "the copy's record still names y";

    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             return tidyBeforeReading(copy / "x").refusal() ==
                                            replacement::notCompleteInACopy({copy / "x"}, *f)
                                        ? 0
                                        : 1;
                         }),
              0)
        << "the person's read of x in the copy was not told";
}

// In a folder others may write (0777, or one whose access control list names them), another user
// removed the lock file and left a file named like a record that nobody else may read: it is no
// record of a save that meets the person's lock. The person's saves and sets go through each time,
// a read of their own file is told nothing, and a read of another's file is told what stands in the
// folder and to ask its owner to let them read it, never to remove it (were it a record, that would
// leave its set mixed for good): once they may, the read goes on.
TEST_F(SetsCutShortTest, AFileNamedLikeARecordThatTheOthersMayNotReadIsToldAsWhatItIs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    using Kind = replacement::AclEntry::Kind;
    const struct {
        const char* what;
        mode_t mode;
        bool listed; // the folder's list lets the person and the third person write
    } cases[] = {{"a folder of mode 0777", 0777, false}, {"a folder whose list names them", 0755, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "shared";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chmod(f.c_str(), c.mode), 0);
        if (c.listed &&
            !setAcl(f, aclBytes(5, {{Kind::User, kPerson.uid, 7}, {Kind::User, kThird.uid, 7}}, 7)))
            GTEST_SKIP() << "this file system keeps no access control lists";
        makeFile(f / "x", kPerson, 0644);
        makeFile(f / "b", kThird, 0644);
        ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "x", "saved") ? 1 : 0; }), 0);
        const std::string record = replacement::commitName(replacement::newTag());
        ASSERT_EQ(finishedAs(kThird,
                             [&] {
                                 fs::remove(f / replacement::lockFileName());
                                 writeText(f / record, "not a record");
                                 return ::chmod((f / record).c_str(), 0600) == 0 ? 0 : 1;
                             }),
                  0);

        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 for (int round = 0; round < 2; ++round)
                                     if (writeFileAtomically(f / "x", "saved again") ||
                                         replaceSet({f / "x", f / "w"}, "set"))
                                         return 1;
                                 if (!tidyBeforeReading(f / "x").mayRead())
                                     return 2;
                                 return tidyBeforeReading(f / "b").refusal() ==
                                                replacement::maybeNamedByUnreadableRecord(f / "b", record,
                                                                                          kThird.uid)
                                            ? 0
                                            : 3;
                             }),
                  0)
            << "1: a save or a set was refused, 2: the read of the person's own file was told, 3: the read "
               "of another's file was told otherwise";
        ASSERT_EQ(finishedAs(kThird, [&] { return ::chmod((f / record).c_str(), 0644); }), 0);
        EXPECT_EQ(finishedAs(kPerson, [&] { return tidyBeforeReading(f / "b").mayRead() ? 0 : 1; }), 0)
            << "the remedy did not end it";
        EXPECT_EQ(contentOf(f / "w"), "set");
    }
}

// The same file named like a record, readable and held open by a program of the third person's,
// under a lock file the person's save makes anew: it may be a save committing under the lock file
// that was removed, so the save waits for it, and when the wait runs out is refused naming the file
// and whose it is, and what ends it. Removing it, which the person may there, lets the next save go
// on at once.
TEST_F(SetsCutShortTest, AHeldFileNamedLikeARecordIsNamedWithWhoseItIs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = root / "shared";
    fs::create_directory(f);
    ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
    const std::string record = replacement::commitName(replacement::newTag());
    const HeldInChild held([&] {
        if (!actAs(kThird))
            return 0;
        const int fd = ::open((f / record).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Left to the child's end, which holds the lock until then.
        const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
        return lock && lock->held() ? 1 : 0;
    });
    ASSERT_EQ(held.answer(), 1);

    const std::string who = replacement::userName(kThird.uid);
    const std::string refusal =
        "The folder " + f.string() +
        " is in use by a save that began before its lock file .quellsim-lock was removed or replaced, and "
        "that has not ended: its record " +
        record + ", " + who +
        "'s, is held open: the file was left as it was. Wait for that save to end, then save again. If no "
        "save of " +
        who + "'s is running there, a program that stopped without ending holds " + record +
        ": end it, or ask " + who + " to; if " + record + " is no record of a save, remove it";
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             const replacement::FolderLock lock(f, 200ms);
                             if (lock.refusal(f, false) != refusal)
                                 return 1;
                             fs::remove(f / record);
                             const auto started = std::chrono::steady_clock::now();
                             if (writeFileAtomically(f / "m.sim", "saved"))
                                 return 2;
                             return std::chrono::steady_clock::now() - started < replacement::kLockWait ? 0
                                                                                                        : 3;
                         }),
              0)
        << "1: the save was refused otherwise, 2: the save after the remedy was refused, 3: it waited";
}

// A disk that shows every file as one user's (root's, as FAT through FUSE does): whose set a record
// is its text says. The person's own set cut short there is finished by their next read, and
// another person's is told naming them.
TEST_F(SetsCutShortTest, OnADiskShowingEveryFileAsOneUsersARecordSaysWhoseSetItIs) {
    const fs::path f = root / "fat";
    fs::create_directory(f);
    ASSERT_TRUE(OrdinaryUser::handOver(f));
    ASSERT_EQ(::chmod(f.c_str(), 0700), 0);
    {
        const OneOwner shown(f, 0);
        const OrdinaryUser person;
        ASSERT_TRUE(person.ok());
        writeText(f / "x", "old");
        writeText(f / "z", "old");
        struct stat st {};
        ASSERT_EQ(::lstat((f / "x").c_str(), &st), 0);
        ASSERT_NE(st.st_uid, ::geteuid()) << "the disk shows the person's own files as theirs";
        const PausedWork killed([](const std::string& call) { return call.ends_with(" -> z"); },
                                [&] {
                                    return replaceSet({f / "x", f / "z"}, "new") ? 1 : 0;
                                });
        ASSERT_TRUE(killed.paused()) << "the set never reached its second rename";
    }
    {
        const OneOwner shown(f, 0);
        const OrdinaryUser person;
        const auto told = tidyBeforeReading(f / "z");
        EXPECT_TRUE(told.mayRead()) << told.refusal();
        EXPECT_EQ(contentOf(f / "z"), "new");
        EXPECT_TRUE(recordNamesIn(f).empty()) << *recordNamesIn(f).begin() << " was left";
    }

    if (::geteuid() != 0)
        return; // another person needs a user id of their own
    const fs::path share = root / "share";
    fs::create_directory(share);
    ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
    makeFile(share / "x", kThird, 0666);
    makeFile(share / "z", kThird, 0666);
    const OneOwner shown(share, 0);
    cutShort(kThird, {share / "x", share / "z"});
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             return tidyBeforeReading(share / "z").refusal() ==
                                            replacement::notCompleteByAnotherUser({share / "x", share / "z"},
                                                                                  kThird.uid)
                                        ? 0
                                        : 1;
                         }),
              0)
        << "the read was not told whose set it is";
}

// A disk that shows every file as another user's and refuses every change of a file's owner, mode
// or list (bindfs --force-user, whose files the person may write but not change) and every second
// name: the person's and
// a third person's sets there go through, each as far as the disk lets its files be given their
// permissions, and a set of the person's cut short there is finished by their next read.
TEST_F(SetsCutShortTest, OnADiskShowingEveryFileAsAnothersThatRefusesChangesEveryonesSetsGoThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = root / "forced";
    fs::create_directory(f);
    ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
    const auto onTheDisk = [&](const User& user, const std::function<int()>& work) {
        return finishedAs(user, [&] {
            const OneOwner shown(f, kOwner.uid);
            const FailedLooks refused(
                LookCall::Change, f, [](const std::string&) { return true; }, EPERM);
            // Nor can a file made without a name be given one there: the records are made at a name of
            // their own and given their permissions after.
            const RefusedLinks noSecondNames(EPERM);
            return work();
        });
    };
    for (const User* user : {&kPerson, &kThird}) {
        const std::string who = replacement::userName(user->uid);
        EXPECT_EQ(onTheDisk(*user,
                            [&] {
                                const auto set = replaceSet({f / (who + ".x"), f / (who + ".z")}, who);
                                if (set)
                                    std::fprintf(stderr, "%s\n", set->text.c_str());
                                return set ? 1 : 0;
                            }),
                  0)
            << who << "'s set was refused";
        EXPECT_EQ(contentOf(f / (who + ".z")), who);
    }
    ASSERT_EQ(onTheDisk(kPerson,
                        [&] {
                            const PausedWork killed(
                                [](const std::string& call) { return call.ends_with(" -> z"); },
                                [&] {
                                    return replaceSet({f / "x", f / "z"}, "new") ? 1 : 0;
                                });
                            return killed.paused() ? 0 : 1;
                        }),
              0)
        << "the set never reached its second rename";
    ASSERT_EQ(recordNamesIn(f).size(), 1u);
    EXPECT_EQ(onTheDisk(kPerson, [&] { return tidyBeforeReading(f / "z").mayRead() ? 0 : 1; }), 0);
    EXPECT_EQ(contentOf(f / "z"), "new");
    EXPECT_TRUE(recordNamesIn(f).empty()) << *recordNamesIn(f).begin() << " was left";
}

// On a disk that shows every file as one user's, a real bindfs --force-user mount (the system judges
// everyone but that user by the group's and the others' bits there, a file's maker included, and lets
// none of them change its permissions), another person's set of three files cut short after its first
// rename: the read of a third person and that of the user the disk shows are each told the writer its
// record names, and only who completes it and how. Where the record is one the third person may not
// read (as the earlier build left it there: its writer's alone, which the disk shows as that user's),
// they are told to ask that user to let them read it, never to remove it; once they may, they are told
// the writer. Doing what they are told completes the set: the writer's next read there, or save.
// Until then no read is given any of its files, and nothing of it is put in place.
TEST_F(SetsCutShortTest, OnAOneOwnerDiskEveryReaderIsToldTheWriterWhoseReadOrSaveCompletesTheSet) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const UserDatabase people(root.parent_path() / (root.filename().string() + "_people"),
                              {{"shown", kOwner.uid, kOwner.gid},
                               {"writer", kThird.uid, kThird.gid},
                               {"reader", kPerson.uid, kPerson.gid}},
                              {{"team", kTeam, {"shown", "writer", "reader"}}});
    if (!people.made())
        GTEST_SKIP() << "no user database of the test's own can be had here";
    const struct {
        const char* what;
        bool save; // else the writer reads
    } completions[] = {{"the writer's read", false}, {"the writer's save of another file there", true}};
    const fs::path source = root / "source", m = root / "forced";
    for (const auto& c : completions) {
        SCOPED_TRACE(c.what);
        fs::remove_all(source);
        fs::create_directory(source);
        ASSERT_EQ(::chown(source.c_str(), kOwner.uid, kTeam), 0);
        ASSERT_EQ(::chmod(source.c_str(), 0777), 0);
        for (const char* name : {"x", "y", "z"})
            makeFile(source / name, kThird, 0666);
        const ForcedOwnerDisk disk(source, m, kOwner.uid);
        if (!disk.mounted())
            GTEST_SKIP() << "no bindfs mount can be made here";
        const std::vector<fs::path> files = {m / "x", m / "y", m / "z"};
        {
            const PausedWork killed([](const std::string& call) { return call.ends_with(" -> y"); },
                                    [&] { return actAs(kThird) ? (replaceSet(files, "new") ? 1 : 0) : 121; });
            ASSERT_TRUE(killed.paused()) << "the set never reached its second rename";
        }
        const auto asCutShort = [&] {
            return contentOf(m / "x") == "new" && contentOf(m / "y") == "old" && contentOf(m / "z") == "old";
        };
        ASSERT_TRUE(asCutShort());
        const std::set<std::string> records = recordNamesIn(m);
        ASSERT_EQ(records.size(), 1u);
        const std::string record = *records.begin();

        const std::string told =
            "These files are not yet complete: a save of them by writer was cut short: " + files[0].string() +
            ", " + files[1].string() + ", " + files[2].string() +
            ". Nothing was read from them; writer's next save or read in their folder "
            "completes them: ask them to save or read there, then read again";
        const auto readsTold = [&](const User& reader, const std::string& expected) {
            return finishedAs(reader, [&] {
                for (const fs::path& file : files)
                    if (const std::string refusal = tidyBeforeReading(file).refusal(); refusal != expected) {
                        std::fprintf(stderr, "%s\n", refusal.c_str());
                        return 1;
                    }
                return 0;
            });
        };
        EXPECT_EQ(readsTold(kPerson, told), 0) << "the third person's read was told otherwise";
        EXPECT_EQ(readsTold(kOwner, told), 0) << "the read of the user the disk shows was told otherwise";
        EXPECT_TRUE(asCutShort());

        ASSERT_EQ(finishedAs(kOwner, [&] { return ::chmod((m / record).c_str(), 0600); }), 0);
        const auto unreadable = [&](const fs::path& file) {
            return "The file " + file.string() + " was not read: " + record +
                   " in its folder, shown's, is named like the record of a save, and you may not read it: it "
                   "may be the record of a save that was cut short or is under way, naming this file, which "
                   "only the writer it names completes, by their next save or read in that folder. Ask shown "
                   "to let you read " +
                   record + ", then read again: if it is a record, the read names its writer";
        };
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 for (const fs::path& file : files)
                                     if (const std::string refusal = tidyBeforeReading(file).refusal();
                                         refusal != unreadable(file)) {
                                         std::fprintf(stderr, "%s\n", refusal.c_str());
                                         return 1;
                                     }
                                 return 0;
                             }),
                  0)
            << "the read of a record the third person may not read was told otherwise";
        EXPECT_TRUE(asCutShort());
        ASSERT_EQ(finishedAs(kOwner, [&] { return ::chmod((m / record).c_str(), 0644); }), 0);
        EXPECT_EQ(readsTold(kPerson, told), 0) << "once let read the record, the read was told otherwise";
        EXPECT_TRUE(asCutShort());

        EXPECT_EQ(finishedAs(kThird,
                             [&] {
                                 if (c.save)
                                     return writeFileAtomically(m / "m.sim", "writer's") ? 1 : 0;
                                 return tidyBeforeReading(m / "y").mayRead() ? 0 : 1;
                             }),
                  0);
        for (const fs::path& file : files)
            EXPECT_EQ(contentOf(file), "new") << file;
        EXPECT_TRUE(hiddenFiles(m).empty()) << *hiddenFiles(m).begin() << " was left";
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 for (const fs::path& file : files)
                                     if (!tidyBeforeReading(file).mayRead())
                                         return 1;
                                 return 0;
                             }),
                  0)
            << "the third person's read was still told once the set was complete";
    }
}

// A record held open by a program of its writer's, under a lock file the person's save makes anew, on
// a disk that shows every file as one user's (root's): the refusal names the writer the record names,
// not the user the disk shows, and what ends it; never its removal, which would leave its set mixed.
TEST_F(SetsCutShortTest, AHeldRecordOnADiskShowingEveryFileAsOneUsersIsToldByItsWriter) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = root / "shared";
    fs::create_directory(f);
    ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
    makeFile(f / "x", kThird, 0666);
    replacement::SetRecord record;
    record.commitTag = replacement::newTag();
    record.writer = kThird.uid;
    record.folders = {{f, *replacement::folderIdOf(f), ""}};
    replacement::SetEntry e;
    e.name = "x";
    e.tempTag = replacement::newTag();
    e.temp = {1, 3, 1000000000, 0};
    e.hadOld = true;
    e.old = *replacement::stampOf(f / "x");
    record.entries.push_back(e);
    const std::string name = replacement::commitName(record.commitTag);
    const HeldInChild held([&] {
        if (!actAs(kThird))
            return 0;
        const int fd = ::open((f / name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Left to the child's end, which holds the lock until then.
        const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
        return lock && lock->held() && replacement::writeAll(fd, replacement::recordText(record)) ? 1 : 0;
    });
    ASSERT_EQ(held.answer(), 1);

    const std::string who = replacement::userName(kThird.uid);
    const std::string refusal =
        "The folder " + f.string() +
        " is in use by a save that began before its lock file .quellsim-lock was removed or replaced, and "
        "that has not ended: its record " +
        name + ", " + who +
        "'s, is held open: the file was left as it was. Wait for that save to end, then save again. If no "
        "save of " +
        who + "'s is running there, a program that stopped without ending holds " + name +
        ": end it, or ask " + who + " to";
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             const OneOwner shown(f, 0);
                             const auto refused = replacement::FolderLock(f, 200ms).refusal(f, false);
                             if (refused != refusal)
                                 std::fprintf(stderr, "%s\n", refused ? refused->c_str() : "no refusal");
                             return refused == refusal ? 0 : 1;
                         }),
              0)
        << "the save was refused otherwise";
}

// In a sticky folder the folder's owner and root may rename over the person's files: a record of
// theirs held (a set committing, as far as anyone can tell) is waited for by the person's first
// save, which settles a new lock file there.
TEST_F(SetsCutShortTest, AHeldRecordOfTheStickyFoldersOwnerOrOfRootIsWaitedFor) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        const User* holder;
    } cases[] = {{"the folder's owner's", &kOwner}, {"root's", &kRoot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "shared";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chown(f.c_str(), kOwner.uid, kTeam), 0);
        ASSERT_EQ(::chmod(f.c_str(), 01777), 0);
        const fs::path record = f / replacement::commitName(replacement::newTag());
        const HeldInChild held([&] {
            if (!actAs(*c.holder))
                return 0;
            const int fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // Left to the child's end, which holds the lock until then.
            const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
            return lock && lock->held() ? 1 : 0;
        });
        ASSERT_EQ(held.answer(), 1);
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 return replacement::FolderLock(f, 200ms).state() ==
                                                replacement::FolderLock::State::Busy
                                            ? 0
                                            : 1;
                             }),
                  0)
            << "the held record was not waited for";
    }
}

// The same held record, and what the person can do about it when the wait runs out: the refusal
// names the record and whose it is, and tells them to remove it where they may (the sticky folder is
// theirs), else whom to ask: its owner or the folder's. Where told to remove it, doing so lets the
// next save go on.
TEST_F(SetsCutShortTest, AHeldRecordInAStickyFolderIsToldWithWhoMayRemoveIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        const User* folderOwner;
        const User* holder;
        bool mayRemove;
    } cases[] = {
        {"the folder's owner's, in their folder", &kOwner, &kOwner, false},
        {"root's, in the owner's folder", &kOwner, &kRoot, false},
        {"root's, in the person's own folder", &kPerson, &kRoot, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "shared";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chown(f.c_str(), c.folderOwner->uid, kTeam), 0);
        ASSERT_EQ(::chmod(f.c_str(), 01777), 0);
        const std::string record = replacement::commitName(replacement::newTag());
        const HeldInChild held([&] {
            if (!actAs(*c.holder))
                return 0;
            const int fd = ::open((f / record).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // Left to the child's end, which holds the lock until then.
            const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
            return lock && lock->held() ? 1 : 0;
        });
        ASSERT_EQ(held.answer(), 1);

        const std::string who = replacement::userName(c.holder->uid);
        const std::string refusal =
            "The folder " + f.string() +
            " is in use by a save that began before its lock file .quellsim-lock." +
            std::to_string(kPerson.uid) + " was removed or replaced, and that has not ended: its record " +
            record + ", " + who +
            "'s, is held open: the file was left as it was. Wait for that save to end, then save again. "
            "If no save of " +
            who + "'s is running there, a program that stopped without ending holds " + record +
            ": end it, or ask " + who + " to; if " + record + " is no record of a save, " +
            (c.mayRemove ? "remove it" : "ask " + who + " or the folder's owner to remove it");
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 const auto refused = replacement::FolderLock(f, 200ms).refusal(f, false);
                                 if (refused != refusal) {
                                     std::fprintf(stderr, "%s\n", refused ? refused->c_str() : "no refusal");
                                     return 1;
                                 }
                                 if (!c.mayRemove)
                                     return 0;
                                 if (::unlink((f / record).c_str()) != 0)
                                     return 2;
                                 return writeFileAtomically(f / "m.sim", "saved") ? 3 : 0;
                             }),
                  0)
            << "1: the save was refused otherwise, 2: the person could not remove the record, 3: the save "
               "after the remedy was refused";
    }
}

// A set of the person's over files of several owners, in a folder where everyone may replace files
// (0777, without the sticky bit), cut short: its record's bits let everyone read it, the owners of
// its files among them, so it carries no access control list beyond them, whether or not it is in
// the folder's group.
TEST_F(SetsCutShortTest, ARecordEveryoneMayReadNamesNoOwnerOfItsFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        gid_t group;
    } cases[] = {{"a team's folder", kTeam}, {"a folder of a group the person is not in", kRoot.gid}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "shared";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chown(f.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
        makeFile(f / "x", kPerson, 0666);
        makeFile(f / "y", kThird, 0666);
        makeFile(f / "z", kOwner, 0666);
        cutShort(kPerson, {f / "x", f / "y", f / "z"});
        const std::set<std::string> records = recordNamesIn(f);
        ASSERT_EQ(records.size(), 1u);
        const fs::path record = f / *records.begin();

        const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        const auto list = replacement::aclOf(fd);
        ::close(fd);
        ASSERT_TRUE(list);
        EXPECT_EQ(st.st_mode & 07, 04u) << "the others may not read the record";
        EXPECT_TRUE(list->named.empty())
            << list->named.size() << " entries named, the first for " << list->named.front().id;
        for (const User* owner : {&kThird, &kOwner})
            EXPECT_EQ(finishedAs(*owner,
                                 [&] {
                                     const int opened = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
                                     return opened >= 0 ? 0 : 1;
                                 }),
                      0)
                << "the owner " << owner->uid << " of a file it names may not read the record";
    }
}

// On a disk that keeps no birth times (ext4 with inodes of 128 bytes), a set over x and z cut short
// once x was renamed, z then touched, or saved twice (the second save's new file given the inode
// number the first one freed): whether z is the old file changed where it stands or a new file given
// its number cannot be told, so z is not taken for saved, nothing is finished over it, and a read is
// told both ways. Doing what the text says (z saved again), the next read finishes the rest.
TEST_F(SetsCutShortTest, OnADiskWithoutBirthTimesATouchedFileOfASetCutShortIsNotTakenForSaved) {
    const WholeSecondsDisk disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of the test's own can be mounted here";
    const fs::path a = root / "disk" / "a";
    for (const bool savedTwice : {false, true}) {
        SCOPED_TRACE(savedTwice ? "z saved twice" : "z touched");
        fs::remove_all(a);
        fs::create_directory(a);
        writeText(a / "x", "old x");
        writeText(a / "z", "old z");
        struct statx sx {};
        ASSERT_EQ(::statx(AT_FDCWD, (a / "z").c_str(), 0, STATX_BTIME, &sx), 0);
        if (sx.stx_mask & STATX_BTIME)
            GTEST_SKIP() << "this disk keeps birth times";
        const unsigned long long oldInode = inodeOf(a / "z");
        const replacement::SetRecord record = leaveKilledSet({a / "x", a / "z"}, /*committed=*/true);
        fs::rename(a / replacement::partialName("x", record.entries[0].tempTag), a / "x");
        if (savedTwice) {
            // Saved by a program that knows nothing of the set, as a script would: twice, by renames.
            for (const char* text : {"saved once", "saved twice"}) {
                writeText(a / "z.new", text);
                fs::rename(a / "z.new", a / "z");
            }
            if (inodeOf(a / "z") != oldInode)
                GTEST_SKIP() << "this disk gave the second save another inode number";
        } else {
            const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (a / "z").c_str(), times, 0), 0);
        }
        const std::string before = contentOf(a / "z");

        EXPECT_EQ(tidyBeforeReading(a / "z").refusal(),
                  replacement::notCompleteChangedSince({a / "x", a / "z"}, {a / "z"}, /*unsure=*/true));
        EXPECT_EQ(contentOf(a / "z"), before);
        EXPECT_EQ(recordNamesIn(a).size(), 1u);

        ASSERT_FALSE(writeFileAtomically(a / "z", "saved again"));
        EXPECT_TRUE(tidyBeforeReading(a / "z").mayRead());
        EXPECT_EQ(contentOf(a / "x"), "new x");
        EXPECT_EQ(contentOf(a / "z"), "saved again");
        EXPECT_TRUE(recordNamesIn(a).empty());
    }
}

// A set over x and z cut short after its commit, whose record names, for x, the new file of an
// earlier set that still waited for it then; that earlier set has put its file in place as x since,
// and x was then touched, or written into where it stands. x is still the earlier set's file, but
// changed: neither one this set is to replace nor one saved since. A read of z is told that x
// changed where it stands, nothing is finished over x, which keeps what was done to it, and the
// record stays. Doing what the text says (x saved again), the next read finishes the rest.
TEST_F(SetsCutShortTest, AnEarlierSetsFileChangedWhereItStandsIsNotTakenForSaved) {
    const fs::path a = root / "a";
    const struct {
        const char* what;
        std::function<bool(const fs::path&)> change;
        const char* changed; // what x holds then
    } changes[] = {
        {"x touched",
         [](const fs::path& x) {
             const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             return ::utimensat(AT_FDCWD, x.c_str(), times, 0) == 0;
         },
         "earlier x"},
        {"x written into",
         [](const fs::path& x) {
             std::ofstream out(x, std::ios::binary | std::ios::app);
             out << ", written into";
             out.close();
             return !out.fail();
         },
         "earlier x, written into"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        fs::remove_all(a);
        fs::create_directory(a);
        writeText(a / "x", "old x");
        writeText(a / "z", "old z");
        const fs::path earlier = a / replacement::partialName("x", replacement::newTag());
        writeText(earlier, "earlier x");
        // This set is recorded on a later tick of the disk's clock than the earlier set's file was made.
        std::this_thread::sleep_for(20ms);
        replacement::SetRecord record = leaveKilledSet({a / "x", a / "z"}, /*committed=*/true);
        record.writer = ::geteuid();
        record.entries[0].earlier = {*replacement::stampOf(earlier)};
        plantRecords(record, /*committed=*/true);
        fs::rename(earlier, a / "x");
        ASSERT_TRUE(c.change(a / "x"));
        const auto changed = replacement::stampOf(a / "x");
        // Where the disk keeps no birth times, x may as well be a new file given its number.
        struct statx sx {};
        ASSERT_EQ(::statx(AT_FDCWD, (a / "x").c_str(), 0, STATX_BTIME, &sx), 0);
        const bool unsure = !(sx.stx_mask & STATX_BTIME);

        const replacement::BeforeReading told = tidyBeforeReading(a / "z");
        ASSERT_FALSE(told.mayRead()) << "the set was finished over x: z " << contentOf(a / "z");
        EXPECT_EQ(told.refusal(),
                  replacement::notCompleteChangedSince({a / "x", a / "z"}, {a / "x"}, unsure));
        EXPECT_EQ(contentOf(a / "x"), c.changed);
        EXPECT_EQ(replacement::stampOf(a / "x"), changed) << "x was replaced or touched again";
        EXPECT_EQ(recordNamesIn(a).size(), 1u);

        ASSERT_FALSE(writeFileAtomically(a / "x", "saved again"));
        EXPECT_TRUE(tidyBeforeReading(a / "z").mayRead());
        EXPECT_EQ(contentOf(a / "x"), "saved again");
        EXPECT_EQ(contentOf(a / "z"), "new z");
        EXPECT_TRUE(recordNamesIn(a).empty());
    }
}

// A set over a and b cut short after its commit, b's target saved since by another program and a
// moved away (its outcome out of reach from b), b's lock file renamed over by a copy once the read
// in b has looked at it after listing the folder: another program may have taken the new lock file,
// so the read removes nothing, neither the record nor the new file it waited for. The next read,
// under a lock file still its own, removes both: nothing in b depends on the set any more.
TEST_F(SetsCutShortTest, ATidyWhoseLockFileIsReplacedRemovesNothingOfASetWhoseOutcomeIsOutOfReach) {
    const fs::path a = root / "a", b = root / "b";
    for (const fs::path& f : {a, b})
        fs::create_directory(f);
    writeText(a / "x", "old x");
    writeText(b / "z", "old z");
    const replacement::SetRecord record = leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
    const std::string journal = replacement::journalName(record.folders[1].journalTag);
    const fs::path waiting = b / replacement::partialName("z", record.entries[1].tempTag);
    writeText(b / "z.saved", "saved since");
    fs::rename(b / "z.saved", b / "z");
    fs::rename(a, root / "a.moved");

    int opened = 0;
    bool replaced = false;
    {
        // The journal is opened to be read, then to be held as the read's own: the lock file is
        // renamed over just before the second.
        const FailedLooks replacing(
            LookCall::Open, b,
            [&](const std::string& name) {
                if (name == journal && ++opened == 2) {
                    const fs::path lock = b / replacement::lockFileName();
                    fs::copy_file(lock, b / ".sync-copy");
                    fs::rename(b / ".sync-copy", lock);
                    replaced = true;
                }
                return false;
            },
            0);
        tidyBeforeReading(b / "z");
    }
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(fs::exists(b / journal)) << "the record went under a replaced lock file";
    EXPECT_TRUE(fs::exists(waiting)) << "the set's new file went under a replaced lock file";

    EXPECT_TRUE(tidyBeforeReading(b / "z").mayRead());
    EXPECT_FALSE(fs::exists(b / journal));
    EXPECT_FALSE(fs::exists(waiting));
    EXPECT_EQ(contentOf(b / "z"), "saved since");
}

// A record names who saved its set and is read back byte for byte; the earlier build's record,
// which names no one, too (its file's owner speaks for it). A record without the writer it should
// name is none.
TEST(SetRecordWriter, ARecordNamesItsWriterAndTheEarlierBuildsIsReadAsWritten) {
    replacement::SetRecord r;
    r.commitTag = replacement::newTag();
    r.folders = {{"/data/reports", {2049, 131}, ""}};
    replacement::SetEntry x;
    x.name = "WKL.RPT";
    x.tempTag = replacement::newTag();
    x.temp = {501, 70, 1700000000, 5};
    r.entries = {x};
    for (const std::optional<uid_t> writer : {std::optional<uid_t>(1003), std::optional<uid_t>()}) {
        SCOPED_TRACE(writer ? "a writer named" : "the earlier build's");
        r.writer = writer;
        const std::string text = replacement::recordText(r);
        const auto read = replacement::readRecordText(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->writer, writer);
        EXPECT_EQ(replacement::recordText(*read), text);
    }
    r.writer = 1003;
    std::string unnamed = replacement::recordText(r);
    unnamed.erase(unnamed.find('\n') + 1, std::string("1003").size() + 1);
    EXPECT_FALSE(replacement::readRecordText(unnamed));
}
