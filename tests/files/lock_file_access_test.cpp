// Who may open a folder's lock file, and what the program does with what it finds at its name: the
// permissions the lock file is made with where the disk refuses every later change, the list it
// carries (each user and group once, nothing its bits say already, and a group's entry wherever
// its members could otherwise fall to a group let do less), whose it is after root's save and which
// group a person may give it, its group class read under its list's mask, a file of zeros at its
// name, a second name given to it while it is being locked, another person's lock file opened to
// someone who may not save there, another person's file at the person's name in a sticky folder,
// and what a save is told when the lock file was removed or replaced under it. Most people here
// are user ids of their own, which only root may act as.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/folder_lock.h"
#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "test_disks.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = replacement::AclEntry::Kind;

namespace {

// Why a test of several people skips where it is not root. It skips from its own body: a skip in a
// function it calls ends only that function, and the test would go on without the people.
constexpr const char* kNeedsRoot = "other people need user ids of their own: only root may act as them";

constexpr gid_t kTeam = 65530;
const User kPerson{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
// Someone in no group of the test's folders.
const User kOther{65532, 65532, {}};
// The owner of a folder others save into.
const User kOwner{65531, 65531, {}};

struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The access control list of `path` as the system keeps it.
std::optional<replacement::Acl> listOf(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto acl = replacement::aclOf(fd);
    ::close(fd);
    return acl;
}

// Whether `user` can open `path` for reading and writing, as a lock of it takes.
bool opensForLocking(const User& user, const fs::path& path) {
    return finishedAs(user, [&] {
               const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
               return fd >= 0 ? 1 : 0;
           }) == 1;
}

// What a set over files of `folder` is told where the folder's lock cannot be had for `cause`, and
// `remedy` is what the person can do.
std::string lockRefused(const fs::path& folder, const std::string& cause, const std::string& remedy) {
    return "The lock that keeps saves into the folder " + folder.string() + " apart cannot be had: " + cause +
           ": the files were left as they were. " + remedy;
}

// The remedy for a file at the lock file's name that may be the person's under a second name.
const std::string kRenameIt =
    "Rename .quellsim-lock (it may be a file of yours under a second name; the next "
    "save makes the lock file anew), or save into another folder";
// The remedy for a file at the lock file's name that the person may remove.
const std::string kRemoveIt =
    "Remove .quellsim-lock (the next save makes it again), or save into another folder";

// Waits for the start of the next second of the clock file times are taken from.
void waitForANewSecond() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000L - now.tv_nsec) + 20ms);
}

class LockFileAccessTest : public ReplacementFolderTest {
  protected:
    LockFileAccessTest() : ReplacementFolderTest("quellsim_lock_access_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }

    // A folder `name`, `mode`, of `owner` and group `group`, holding x and z, which the person and
    // everyone else the test names may write.
    fs::path folder(const std::string& name, mode_t mode, uid_t owner, gid_t group) {
        return peoplesFolder(root / name, mode, owner, group, kPerson.uid, kTeam, 0666);
    }

    // A folder `name` of the test process's own holding x and z.
    fs::path ownFolder(const std::string& name, const fs::path& in = {}) {
        const fs::path f = (in.empty() ? root : in) / name;
        fs::remove_all(f);
        fs::create_directories(f);
        for (const char* file : {"x", "z"})
            writeText(f / file, "old");
        return f;
    }

    fs::path root;
};

} // namespace

// Zero bytes at the lock file's name no longer than the lock file's text are a lock file of the
// program's whose text was cut away and lengthened again: a set settles it and it gets its text
// back. A file of zeros any longer (up to what the program reads of a lock file) is not, and is no
// lock file of the program's: it keeps its content, and a set is refused, saying so.
TEST_F(LockFileAccessTest, OnlyZerosNoLongerThanTheLockTextAreALockFileThatLostItsText) {
    const fs::path a0 = ownFolder("a"), b0 = ownFolder("b");
    ASSERT_EQ(writeFileAtomically(a0 / "m.sim", "saved"), std::nullopt);
    const std::size_t textLength = textOf(a0 / replacement::lockFileName()).size();
    ASSERT_GT(textLength, 80u);
    for (const std::size_t zeros : {textLength, textLength + 1, std::size_t{120}, std::size_t{159}}) {
        const bool lostItsText = zeros <= textLength;
        SCOPED_TRACE(std::to_string(zeros) + " zero bytes, the text being " + std::to_string(textLength));
        const fs::path a = ownFolder("a"), b = ownFolder("b");
        const fs::path lock = a / replacement::lockFileName();
        ASSERT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
        const std::string text = textOf(lock);
        writeText(lock, std::string(zeros, '\0'));
        const auto set = replaceSet({a / "x", b / "z"}, "new");
        if (lostItsText) {
            EXPECT_EQ(set, std::nullopt) << set->text;
            EXPECT_EQ(textOf(lock), text) << "the lock file did not get its text back";
            continue;
        }
        ASSERT_TRUE(set) << "a set was made under a file that is no lock file of the program's";
        EXPECT_EQ(
            set->text,
            lockRefused(a, "its file .quellsim-lock there is not a lock file of the program's", kRenameIt));
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved again"), std::nullopt);
        EXPECT_EQ(textOf(lock), std::string(zeros, '\0')) << "the file at the lock file's name was written";
        EXPECT_EQ(textOf(a / "x"), "old");
    }
}

// A disk that refuses every change of a file's permissions or owner once it is made, and keeps no
// lists, in a team's folder and in one everyone may write: the lock file the first person makes is
// made with the folder's permissions, so the other person opens it and their sets go through; the
// files the first person saves keep their bits (0666), so the other may still save them; a set of
// the first person's cut short there is told to the other, who can read its record, and completed
// by the first person's next read. The lock file is so too where a file made without a name cannot
// be given one, and it is made at its name.
TEST_F(LockFileAccessTest, ADiskThatRefusesPermissionChangesGivesEachFileItsPermissionsAsItIsMade) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        mode_t mode;
        gid_t group;
        const User* second;
        mode_t lockMode;
        bool atItsName = false;
    } cases[] = {
        {"a team's folder", 02770, kTeam, &kMember, 0660},
        {"a folder of root's everyone may write", 0777, 0, &kOther, 0666},
        {"a team's folder, the lock file made at its name", 02770, kTeam, &kMember, 0660, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", c.mode, 0, c.group);
        // Each person's set over files of their own.
        const auto setBy = [&](const User& user, const std::vector<fs::path>& files) {
            return finishedAs(user, [&] {
                ::umask(022); // as most people's, which would take the group's writing away
                const RefusingDisk disk(f);
                std::optional<RefusedLinks> noSecondNames;
                if (c.atItsName)
                    noSecondNames.emplace(EPERM);
                const auto set = replaceSet(files, "saved");
                if (set)
                    std::fprintf(stderr, "%s\n", set->text.c_str());
                return set ? 1 : 0;
            });
        };
        EXPECT_EQ(setBy(kPerson, {f / "x", f / "z"}), 0) << "the first person's set was refused";
        EXPECT_EQ(statOf(f / replacement::lockFileName()).st_mode & 07777, c.lockMode);
        for (const char* saved : {"x", "z"})
            EXPECT_EQ(statOf(f / saved).st_mode & 07777, 0666u) << saved << " did not keep its bits";
        EXPECT_EQ(setBy(*c.second, {f / "y", f / "w"}), 0) << "the other person's set was refused";
        EXPECT_EQ(textOf(f / "w"), "saved");
        if (c.atItsName)
            continue; // a record made at its name, too, is its writer's alone on such a disk

        {
            PausedWork cut([](const std::string& call) { return call.ends_with(" -> z"); },
                           [&] {
                               if (::setgroups(kPerson.groups.size(), kPerson.groups.data()) != 0 ||
                                   ::setgid(kPerson.gid) != 0 || ::setuid(kPerson.uid) != 0)
                                   return 121;
                               ::umask(022);
                               const RefusingDisk disk(f);
                               return replaceSet({f / "x", f / "z"}, "cut short") ? 1 : 0;
                           });
            ASSERT_TRUE(cut.paused()) << "the set never reached its second rename";
        }
        const auto told = [&](const User& user) {
            return finishedAs(user, [&] {
                const RefusingDisk disk(f);
                const auto before = tidyBeforeReading(f / "z");
                if (before.mayRead())
                    return 0;
                // Its files kept their bits: the other may save them again.
                if (before.refusal() ==
                    replacement::notCompleteByAnotherUser({f / "x", f / "z"}, kPerson.uid))
                    return 1;
                std::fprintf(stderr, "%s\n", before.refusal().c_str());
                return 2;
            });
        };
        EXPECT_EQ(told(*c.second), 1) << "the set cut short was not told so to the other person";
        EXPECT_EQ(told(kPerson), 0) << "the first person's read did not complete the set";
        EXPECT_EQ(textOf(f / "z"), "cut short");
    }
}

// A team's folder whose default access control list lets someone who may not save there read and
// write every new file, on a file system where a file made without a name cannot be given one (so
// the lock file is made at its name): from the moment the lock file has its name to the end, that
// user is let do nothing with it.
TEST_F(LockFileAccessTest, ALockFileMadeAtItsNameUnderADefaultListNeverLetsItsEntriesIn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = folder("team", 02775, 0, kTeam);
    if (!setAcl(f, aclBytes(7, {{Kind::User, kOther.uid, 6}}, 7), true))
        GTEST_SKIP() << "this file system keeps no access control lists";
    const fs::path lock = f / replacement::lockFileName();
    // What the other user is let do with the lock file, its list's mask applied.
    const auto othersDue = [&] {
        const auto list = listOf(lock);
        unsigned due = 0;
        for (const replacement::AclEntry& e : list ? list->named : std::vector<replacement::AclEntry>{})
            if (e.kind == Kind::User && e.id == kOther.uid)
                due = e.perms;
        return due;
    };
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             int seen = 0, letIn = 0;
                             const RefusedLinks noSecondNames(EPERM);
                             // Every read of its list, from the first, just after it is made.
                             const FailedLooks looking(
                                 LookCall::Acl, f,
                                 [&](const std::string& name) {
                                     if (name == replacement::lockFileName() && fs::exists(lock)) {
                                         ++seen;
                                         letIn += othersDue() != 0 ? 1 : 0;
                                     }
                                     return false;
                                 },
                                 0);
                             if (writeFileAtomically(f / "m.sim", "saved"))
                                 return 1;
                             return seen == 0 ? 2 : letIn > 0 ? 3 : 0;
                         }),
              0)
        << "1: the save was refused, 2: the lock file's list was never read once it had its name, 3: the "
           "other user was let in";
    EXPECT_EQ(othersDue(), 0u);
    EXPECT_EQ(statOf(lock).st_mode & 07777, 0660u);
}

// The person's own lock file made while the folder was theirs alone, in their own group, and opened
// to others by hand since (0640), in a folder since given to a team: on a disk that refuses every
// change of a file's permissions or owner, nothing of it can be changed, and the person's saves and
// sets there go on as far as the disk allows.
TEST_F(LockFileAccessTest, ALockFileADiskWillNotLetBeChangedKeepsNoSaveOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = folder("f", 0755, kPerson.uid, kPerson.gid);
    ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0);
    const fs::path lock = f / replacement::lockFileName();
    ASSERT_EQ(::chmod(lock.c_str(), 0640), 0);
    ASSERT_EQ(::chown(f.c_str(), kPerson.uid, kTeam), 0);
    ASSERT_EQ(::chmod(f.c_str(), 02775), 0);
    const fs::path other = folder("other", 0755, kPerson.uid, kPerson.gid);
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             const RefusingDisk disk(f);
                             if (writeFileAtomically(f / "m.sim", "saved again"))
                                 return 1;
                             if (replaceSet({f / "x", other / "z"}, "new"))
                                 return 2;
                             return disk.tried() > 0 ? 0 : 3;
                         }),
              0)
        << "1: the save was refused, 2: the set was refused, 3: no change was asked of the disk";
    EXPECT_EQ(textOf(f / "x"), "new");
}

// The lock file's access control list names each user and group once, never root (whom no
// permission binds) nor the lock file's owner, and each only where it says what the bits do not: no
// group let do nothing where the others may do nothing, no user let do what they would be let
// whatever groups they are in. Someone let write a folder of root's or of another user's by its
// list (its group named there too, or not), a member saving into another user's folder, anyone
// where everyone may write (one user shut out by the folder's list, or not), root.
TEST_F(LockFileAccessTest, TheLockFilesListNamesEachOnceAndNothingItsBitsSay) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const std::vector<unsigned char> otherMayWrite = aclBytes(7, {{Kind::User, kOther.uid, 7}}, 7);
    const std::vector<unsigned char> otherAndTeam =
        aclBytes(7, {{Kind::User, kOther.uid, 7}, {Kind::Group, kTeam, 7}}, 7);
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        std::vector<unsigned char> list;
        std::optional<User> saver; // none: root
        std::vector<replacement::AclEntry> named;
        mode_t lockMode;
    } cases[] = {
        {"someone its list lets write, in a 0775 folder of root's",
         0775,
         0,
         otherMayWrite,
         kOther,
         {{Kind::Group, kTeam, 6}},
         0660},
        {"someone its list lets write, in a 0775 folder of root's whose list names its group",
         0775,
         0,
         otherAndTeam,
         kOther,
         {{Kind::Group, kTeam, 6}},
         0660},
        {"a member, in a 0775 folder of another user's",
         0775,
         kOwner.uid,
         {},
         kPerson,
         {{Kind::User, kOwner.uid, 6}},
         0660},
        {"anyone, in a 0777 folder of another user's", 0777, kOwner.uid, {}, kOther, {}, 0666},
        {"someone its list lets write, in a 0755 folder of another user's",
         0755,
         kOwner.uid,
         aclBytes(5, {{Kind::User, kOther.uid, 7}}, 7),
         kOther,
         {{Kind::User, kOwner.uid, 6}},
         0660},
        {"anyone, in a 0777 folder of another user's whose list keeps one user from writing",
         0777,
         kOwner.uid,
         aclBytes(7, {{Kind::User, kMember.uid, 5}}, 7, 7),
         kOther,
         {{Kind::User, kMember.uid, 0}},
         0666},
        {"root, in a 0775 folder of root's whose list lets someone write",
         0775,
         0,
         otherMayWrite,
         std::nullopt,
         {{Kind::User, kOther.uid, 6}},
         0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", c.mode, c.owner, kTeam);
        if (!c.list.empty() && !setAcl(f, c.list))
            GTEST_SKIP() << "this file system keeps no access control lists";
        ASSERT_EQ(finishedAs(c.saver, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0);
        const fs::path lock = f / replacement::lockFileName();
        const struct stat st = statOf(lock);
        const auto list = listOf(lock);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->named, c.named);
        EXPECT_EQ(st.st_mode & 07777, c.lockMode);
        std::set<std::pair<Kind, unsigned>> seen;
        for (const replacement::AclEntry& e : list->named) {
            EXPECT_TRUE(seen.insert({e.kind, e.id}).second) << "named twice: " << e.id;
            if (e.kind == Kind::User) {
                EXPECT_NE(e.id, 0u) << "root is named";
                EXPECT_NE(e.id, st.st_uid) << "the lock file's owner is named";
            } else {
                EXPECT_NE(e.id, st.st_gid) << "the lock file's group is named";
            }
        }
    }
}

// Root's saves leave the lock file whose the folder says: in a sticky folder of another user's, root's
// own lock file stays root's, with its text, and root's sets there go through; in a folder without
// that bit, the lock file is the folder owner's and in the folder's group, even where only its group
// differed (the folder given to a group since the person made it), and that group may not write.
TEST_F(LockFileAccessTest, RootsSavesLeaveTheLockFileWhoseTheFolderSays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t groupMadeIn; // the folder's group when the person made its lock file, if they did
        gid_t group;
        std::string lockName;
        uid_t lockOwner;
        gid_t lockGroup;
    } cases[] = {
        {"a sticky folder of another user's", 01777, kOwner.uid, 0, kOwner.gid, ".quellsim-lock.0", 0, 0},
        {"the person's folder, since given to a group that may not write it", 0755, kPerson.uid, kPerson.gid,
         kTeam, ".quellsim-lock", kPerson.uid, kTeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", c.mode, c.owner, c.groupMadeIn ? c.groupMadeIn : c.group);
        const fs::path other = ownFolder("other");
        if (c.groupMadeIn) {
            ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }),
                      0);
            ASSERT_EQ(::chown(f.c_str(), c.owner, c.group), 0);
        }
        EXPECT_EQ(writeFileAtomically(f / "m.sim", "root's"), std::nullopt);
        const auto set = replaceSet({f / "root.rpt", other / "z"}, "root's set");
        EXPECT_EQ(set, std::nullopt) << set->text;
        EXPECT_EQ(textOf(f / "root.rpt"), "root's set");
        const fs::path lock = f / c.lockName;
        const struct stat st = statOf(lock);
        EXPECT_EQ(st.st_uid, c.lockOwner);
        EXPECT_EQ(st.st_gid, c.lockGroup);
        EXPECT_TRUE(textOf(lock).starts_with("Quellsim keeps saves into this folder apart"))
            << "the lock file has no text";
    }
}

// A lock file whose list's mask was narrowed by hand (`setfacl -m m::r`), which shuts the team out
// of opening it for writing while its group's own entry still says read and write: the next save of
// the person's opens it to the team again, and a member's set goes through.
TEST_F(LockFileAccessTest, ALockFileWhoseMaskShutsTheTeamOutIsOpenedToItAgain) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = folder("team", 02775, 0, kTeam);
    ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0);
    const fs::path lock = f / replacement::lockFileName();
    ASSERT_TRUE(opensForLocking(kMember, lock));
    if (!setAcl(lock, aclBytes(6, {}, 4, 0)))
        GTEST_SKIP() << "this file system keeps no access control lists";
    ASSERT_FALSE(opensForLocking(kMember, lock)) << "the mask did not shut the team out";
    ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "saved again") ? 1 : 0; }),
              0);
    EXPECT_TRUE(opensForLocking(kMember, lock)) << "the lock file was not opened to the team again";
    EXPECT_EQ(finishedAs(kMember, [&] { return replaceSet({f / "x", f / "z"}, "member's") ? 1 : 0; }), 0);
}

// The person's lock file in a sticky folder as the earlier build left it, its list letting the
// folder's owner open it too: the person's next read there leaves it theirs alone, and their sets go
// on as before. The folder owner's set over the person's files there is refused, naming them, whether
// or not the person's lock file has been narrowed yet; their save of one of them goes on.
TEST_F(LockFileAccessTest, AnEarlierBuildsLockFileInAStickyFolderIsLeftThePersonsAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const fs::path f = folder("sticky", 01777, kOwner.uid, kOwner.gid);
    ASSERT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0);
    const fs::path lock = f / (".quellsim-lock." + std::to_string(kPerson.uid));
    using Kind = replacement::AclEntry::Kind;
    if (!setAcl(lock, aclBytes(0, {{Kind::User, kOwner.uid, 6}}, 6, 0)))
        GTEST_SKIP() << "this file system keeps no access control lists";
    ASSERT_TRUE(opensForLocking(kOwner, lock));
    EXPECT_EQ(finishedAs(kOwner,
                         [&] {
                             const auto refused = replaceSet({f / "x", f / "z"}, "owner's");
                             if (!refused || refused->text.find(" is " + replacement::userName(kPerson.uid) +
                                                                "'s") == std::string::npos)
                                 return 1;
                             return writeFileAtomically(f / "x", "owner's") ? 2 : 0;
                         }),
              0)
        << "1: the folder owner's set was not refused so, 2: their save of x was";
    EXPECT_EQ(finishedAs(kPerson, [&] { return tidyBeforeReading(f / "z").mayRead() ? 0 : 1; }), 0);
    EXPECT_FALSE(opensForLocking(kOwner, lock)) << "the folder's owner may still open the person's lock";
    EXPECT_EQ(namedIn(lock), std::vector<replacement::AclEntry>{});
    EXPECT_EQ(finishedAs(kPerson, [&] { return replaceSet({f / "z", f / "n"}, "person's") ? 1 : 0; }), 0);
    EXPECT_EQ(textOf(f / "z"), "person's");
    EXPECT_EQ(textOf(f / "x"), "owner's");
}

// Another user's file at the person's own lock file name in a sticky folder, whether the person may
// open it or not: only its owner, the folder's owner or root may remove it, so a set is refused
// saying whose it is, and what the person can do: ask them, or remove it where the folder is the
// person's. A single save goes on.
TEST_F(LockFileAccessTest, AnotherUsersFileAtThePersonsLockNameInAStickyFolderIsTheirsToRemove) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const std::string name = ".quellsim-lock." + std::to_string(kPerson.uid);
    const std::string theirs = "the file " + name + " there is " + replacement::userName(kOther.uid) +
                               "'s, and only they or the folder's owner may remove it";
    const struct {
        const char* what;
        uid_t folderOwner;
        mode_t mode; // the other user's file's
        std::string remedy;
    } cases[] = {
        {"a folder of root's, a file the person may open", 0, 0666,
         "Ask them to remove it, or save into another folder"},
        {"a folder of root's, a file the person may not open", 0, 0600,
         "Ask them to remove it, or save into another folder"},
        {"the person's folder, a file the person may open", kPerson.uid, 0666,
         "Remove " + name + " (the next save makes it again), or save into another folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("shared", 01777, c.folderOwner, 0);
        const fs::path other = folder("other", 0755, kPerson.uid, kPerson.gid);
        ASSERT_EQ(finishedAs(kOther,
                             [&] {
                                 const int fd =
                                     ::open((f / name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                 return fd >= 0 && ::fchmod(fd, c.mode) == 0 ? 0 : 1;
                             }),
                  0);
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 const auto set = replaceSet({f / "x", other / "z"}, "new");
                                 if (!set || set->text != lockRefused(f, theirs, c.remedy)) {
                                     std::fprintf(stderr, "%s\n", set ? set->text.c_str() : "no refusal");
                                     return 1;
                                 }
                                 return writeFileAtomically(f / "m.sim", "saved") ? 2 : 0;
                             }),
                  0)
            << "1: the set was not refused so, 2: the single save was refused";
        EXPECT_EQ(textOf(f / "x"), "old");
        EXPECT_EQ(statOf(f / name).st_uid, kOther.uid);
    }
}

// The lock file removed, or another file renamed over it, while a save or a set makes its new file
// under it: the refusal says which of the two was seen, and what to do.
TEST_F(LockFileAccessTest, TheRefusalSaysWhetherTheLockFileWasRemovedOrReplaced) {
    for (const bool replaced : {false, true})
        for (const bool set : {false, true}) {
            SCOPED_TRACE(std::string(replaced ? "replaced" : "removed") +
                         (set ? " under a set" : " under a save"));
            const fs::path a = ownFolder("a"), b = ownFolder("b");
            ASSERT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
            // As a person or a sync tool may: removed, or a copy renamed over it.
            const BeforeMaking befall(
                a, [](const std::string& name) { return name.starts_with(".x.quellsim-"); },
                [&] {
                    const fs::path lock = a / replacement::lockFileName(), copy = a / ".sync-copy";
                    if (replaced && fs::copy_file(lock, copy))
                        fs::rename(copy, lock);
                    else
                        fs::remove(lock);
                });
            std::optional<std::string> refused;
            if (!set) {
                refused = writeFileAtomically(a / "x", "saved");
            } else if (const auto failure = replaceSet({a / "x", b / "z"}, "new")) {
                refused = failure->text;
            }
            ASSERT_TRUE(befall.ran()) << "the lock file was never removed or replaced";
            EXPECT_EQ(refused,
                      "The lock file .quellsim-lock of the folder " + a.string() +
                          (replaced ? " was replaced by another file" : " was removed") + " while the " +
                          (set ? "files were" : "file was") + " being saved: " +
                          (set ? "the files were left as they were" : "the file was left as it was") +
                          ". Save again, and leave .quellsim-lock in place while saves are running");
            EXPECT_EQ(textOf(a / "x"), "old");
        }
}

// The person's lock file, cut to nothing (so that its text is to be written again), given a second
// name in another folder just as a set opens it and before the set's lock is taken: nothing is
// written into it under either name, and the set is refused, saying why. So on the test's disk and
// on one that keeps change times in whole seconds, where the second name within the same second
// leaves the lock file's change time as it was.
TEST_F(LockFileAccessTest, ALockFileGivenASecondNameBeforeItsLockIsNeverWritten) {
    std::optional<WholeSecondsDisk> disk;
    if (::geteuid() == 0)
        disk.emplace(root / "disk");
    for (const bool wholeSeconds : {false, true}) {
        if (wholeSeconds && !(disk && disk->mounted()))
            continue; // root, loop devices and mkfs.ext4 are needed
        SCOPED_TRACE(wholeSeconds ? "on a disk of whole seconds" : "on the test's disk");
        const fs::path base = wholeSeconds ? root / "disk" : root;
        const fs::path a = ownFolder("a", base), b = ownFolder("b", base);
        const fs::path lock = a / replacement::lockFileName(), kept = b / "kept";
        // b's lock file made beforehand: taking a new one would wait for the clock's next second.
        for (const fs::path& f : {a, b})
            ASSERT_EQ(writeFileAtomically(f / "m.sim", "saved"), std::nullopt);
        waitForANewSecond();
        fs::resize_file(lock, 0);
        bool linked = false;
        std::optional<FileSetReplacement::Failure> set;
        {
            const FailedLooks linking(
                LookCall::Lock, a,
                [&](const std::string& name) {
                    if (name == replacement::lockFileName() && !linked) {
                        linked = true;
                        fs::create_hard_link(lock, kept);
                    }
                    return false;
                },
                0);
            set = replaceSet({a / "x", b / "z"}, "new");
        }
        ASSERT_TRUE(linked) << "the lock file was never locked";
        EXPECT_EQ(fs::file_size(kept), 0u) << "the lock file was written under its second name";
        ASSERT_TRUE(set) << "a set was made under a lock file with a second name";
        EXPECT_EQ(set->text,
                  lockRefused(a,
                              "its file .quellsim-lock there has other names (hard links) and would "
                              "have to be changed, which the program does to no such file",
                              kRenameIt));
        EXPECT_EQ(textOf(a / "x"), "old");
    }
}

// A folder everyone may write whose access control list lets one group, the designers, only read
// and search it, while a group that may write is its own group or one its list names: someone in
// both groups may replace files there, as the system judges (one group entry that lets them is
// enough), and so opens the lock file someone in neither group made, and their set goes through.
// The lock file names the group that may write, though that group may do no more there than the
// others: without its entry the designers' entry alone would judge them, and shut them out. Someone
// only in the designers may neither write the folder nor open the lock file.
TEST_F(LockFileAccessTest, SomeoneInAGroupThatMayDoLessThanOthersAndInOneThatMayWriteOpensTheLockFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    constexpr gid_t kDesigners = 65528, kWriters = 65527;
    const User designerAlone{65529, 65529, {kDesigners}};
    const struct {
        const char* what;
        std::vector<replacement::AclEntry> folderGroups; // besides its own group's rwx
        User both;
    } cases[] = {
        {"the folder's own group may write",
         {{Kind::Group, kDesigners, 5}},
         {65526, 65526, {kTeam, kDesigners}}},
        {"a group the folder's list names may write",
         {{Kind::Group, kDesigners, 5}, {Kind::Group, kWriters, 7}},
         {65526, 65526, {kWriters, kDesigners}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", 0777, 0, kTeam);
        if (!setAcl(f, aclBytes(7, c.folderGroups, 7, 7)))
            GTEST_SKIP() << "this file system keeps no access control lists";
        ASSERT_EQ(finishedAs(kOther, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0)
            << "the lock file's maker could not save";
        const auto replaces = [&](const User& user) {
            return finishedAs(user, [&] { return ::access(f.c_str(), W_OK | X_OK) == 0 ? 1 : 0; }) == 1;
        };
        ASSERT_TRUE(replaces(c.both)) << "the system does not let the member of both groups write the folder";
        ASSERT_FALSE(replaces(designerAlone)) << "the system lets the designer write the folder";

        const fs::path lock = f / replacement::lockFileName();
        EXPECT_TRUE(opensForLocking(c.both, lock)) << "the member of both groups cannot open the lock file";
        EXPECT_FALSE(opensForLocking(designerAlone, lock)) << "the designer can open the lock file";
        EXPECT_EQ(finishedAs(c.both,
                             [&] {
                                 const auto set = replaceSet({f / "x", f / "z"}, "new");
                                 if (set)
                                     std::fprintf(stderr, "%s\n", set->text.c_str());
                                 return set ? 1 : 0;
                             }),
                  0)
            << "the member of both groups' set was refused";
        EXPECT_EQ(textOf(f / "z"), "new");
    }
}

// Another user's lock file given an entry by hand (`setfacl -m u:<user>:rw`) for someone the folder
// does not let replace files: a member of a group that may do less there than the others (its own
// group in a folder of mode 0757, or a group its list names in one of 0777). That user can open it
// and hold the lock every save there meets, so the person's set, which went through before, is
// refused, saying why.
TEST_F(LockFileAccessTest, AnotherUsersLockFileOpenedToSomeoneWhoMayNotSaveThereIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        mode_t mode;
        gid_t group;
        std::vector<replacement::AclEntry> folderGroups; // where the folder has a list
    } cases[] = {
        {"a folder whose own group may not write where others may", 0757, kTeam, {}},
        {"a folder whose list names a group that may not write where others may",
         0777,
         0,
         {{Kind::Group, kTeam, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", c.mode, 0, c.group);
        if (!c.folderGroups.empty() && !setAcl(f, aclBytes(7, c.folderGroups, 7, 7)))
            GTEST_SKIP() << "this file system keeps no access control lists";
        ASSERT_EQ(finishedAs(kOwner, [&] { return writeFileAtomically(f / "m.sim", "saved") ? 1 : 0; }), 0);
        ASSERT_EQ(finishedAs(kOther,
                             [&] {
                                 return replaceSet({f / "x", f / "z"}, "before") ? 1 : 0;
                             }),
                  0)
            << "the person's set was refused before the lock file was opened to anyone";
        ASSERT_EQ(finishedAs(kMember, [&] { return ::access(f.c_str(), W_OK | X_OK) == 0 ? 1 : 0; }), 0)
            << "the system lets the member write the folder";

        const fs::path lock = f / replacement::lockFileName();
        const struct stat st = statOf(lock);
        const auto list = listOf(lock);
        ASSERT_TRUE(list);
        std::vector<replacement::AclEntry> named = list->named;
        named.insert(named.begin(), {Kind::User, kMember.uid, 6});
        ASSERT_TRUE(setAcl(lock, aclBytes(list->present ? list->groupObj : (st.st_mode >> 3) & 7, named, 6,
                                          st.st_mode & 7)));
        ASSERT_TRUE(opensForLocking(kMember, lock));

        EXPECT_EQ(finishedAs(kOther,
                             [&] {
                                 const auto set = replaceSet({f / "x", f / "z"}, "new");
                                 if (set && set->text ==
                                                lockRefused(f,
                                                            "its file .quellsim-lock there may be opened by "
                                                            "users who may not save into the folder",
                                                            kRemoveIt))
                                     return 0;
                                 std::fprintf(stderr, "%s\n", set ? set->text.c_str() : "no refusal");
                                 return 1;
                             }),
                  0)
            << "the set was not refused, or otherwise";
        EXPECT_EQ(textOf(f / "x"), "before");
    }
}

// In a sticky folder of the person's own, another user's link or socket at the person's lock file
// name: the folder's owner may remove any file there, so the person's set is refused saying what
// stands there and to remove it, not to ask its owner; once removed, the person's next set goes
// through.
TEST_F(LockFileAccessTest, TheStickyFoldersOwnerIsToldToRemoveAnotherUsersFileAtTheirLockName) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const std::string name = ".quellsim-lock." + std::to_string(kPerson.uid);
    const struct {
        const char* what;
        std::function<bool()> make; // in the folder, as the other user
        std::string standing;
    } cases[] = {
        {"a link", [&] { return ::symlink("elsewhere", name.c_str()) == 0; }, "is a link"},
        {"a socket anyone may open",
         [&] {
             ::umask(0);
             return makeSocket(name);
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("shared", 01777, kPerson.uid, 0);
        const fs::path other = folder("other", 0755, kPerson.uid, kPerson.gid);
        ASSERT_EQ(finishedAs(kOther, [&] { return ::chdir(f.c_str()) == 0 && c.make() ? 0 : 1; }), 0);
        ASSERT_EQ(statOf(f / name).st_uid, kOther.uid);
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 const auto set = replaceSet({f / "x", other / "z"}, "new");
                                 if (!set ||
                                     set->text != lockRefused(f, "its file " + name + " there " + c.standing,
                                                              "Remove " + name +
                                                                  " (the next save makes it again), or "
                                                                  "save into another folder")) {
                                     std::fprintf(stderr, "%s\n", set ? set->text.c_str() : "no refusal");
                                     return 1;
                                 }
                                 if (::unlink((f / name).c_str()) != 0)
                                     return 2;
                                 return replaceSet({f / "x", other / "z"}, "new") ? 3 : 0;
                             }),
                  0)
            << "1: the set was not refused so, 2: the person could not remove it, 3: the next set was "
               "refused";
        EXPECT_EQ(textOf(f / "x"), "new");
    }
}

// The lock file and a set's records are given the folder's group where that group may replace files
// there, by someone the system lets give it (root, or a member of it): a member saving into a
// team's folder that does not hand its group down gives it; someone outside that group, where
// everyone may write, never asks the system for a change of group it would refuse them, and the
// lock file stays in their own group.
TEST_F(LockFileAccessTest, OnlyAGroupThePersonMayGiveIsAskedForTheirFiles) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const struct {
        const char* what;
        mode_t mode;
        User saver;
        bool regrouped;
        gid_t lockGroup;
    } cases[] = {
        {"a member, in a 0775 folder", 0775, kPerson, true, kTeam},
        {"someone outside the folder's group, in a 0777 folder", 0777, kOther, false, kOther.gid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder("f", c.mode, 0, kTeam);
        const int asked = finishedAs(c.saver, [&] {
            int changes = 0;
            const FailedLooks watching(
                LookCall::Owner, f,
                [&](const std::string&) {
                    ++changes;
                    return false;
                },
                0);
            if (writeFileAtomically(f / "m.sim", "saved"))
                return 100;
            if (replaceSet({f / "x", f / "z"}, "new"))
                return 101;
            return std::min(changes, 99);
        });
        ASSERT_LT(asked, 100) << "100: the save was refused, 101: the set was refused";
        EXPECT_EQ(asked > 0, c.regrouped) << asked << " changes of owner or group were asked";
        EXPECT_EQ(statOf(f / replacement::lockFileName()).st_gid, c.lockGroup);
        EXPECT_EQ(textOf(f / "z"), "new");
    }
}
