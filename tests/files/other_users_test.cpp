// Other users' files in a folder the person saves into, judged by who could rename over the
// person's files there: another person's set record in a sticky folder is never waited for, while
// anyone's in a folder without that bit is, and one the person cannot read is no save that meets
// their lock (every such save's records are readable by all who meet it); no one the folder does not let
// replace files can open the lock file, whatever a default access control list or a member's permissions say;
// the lock file's permissions follow the folder whoever makes it; and a person who may not write the folder
// is never told to remove its lock file. The people are user ids of their own, so the tests need root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "files/text_file.h"
#include "held_in_child.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr gid_t kTeam = 65530;
const User kPerson{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
// Someone the team's folder does not let write, nor a sticky folder replace the person's files.
const User kStranger{65532, 65532, {}};
// Someone who has left the team, while a program they started before still runs with the team's
// group.
const User kExMember{65531, 65531, {kTeam}};

// Every wait for a folder the program begins, counted.
struct CountingWaitHost : replacement::LockWaitHost {
    int waits = 0;
    void waitBegins(const fs::path&) override { ++waits; }
    void stillWaiting() override {}
    void waitEnds() override {}
};

class OtherUsersTest : public ReplacementFolderTest {
  protected:
    OtherUsersTest() : ReplacementFolderTest("quellsim_other_users_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "other users need user ids of their own: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }

    // A folder `name`, `mode`, of `owner` and group `group`, holding the team's old x and z.
    fs::path folder(const std::string& name, mode_t mode, uid_t owner = 0, gid_t group = kTeam) {
        return peoplesFolder(root / name, mode, owner, group, kPerson.uid, kTeam, 0664);
    }

    fs::path root;
};

// Whether `user` can open the file `path`, for reading or for writing (and so hold a lock on it).
bool opens(const User& user, const fs::path& path) {
    return finishedAs(user, [&] {
               for (const int mode : {O_RDWR, O_RDONLY, O_WRONLY})
                   if (::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC) >= 0)
                       return 1;
               return 0;
           }) != 0;
}

} // namespace

// A set record another user holds (a writer committing, as far as anyone can tell) in a folder
// where the person's first save settles a new lock file: it is waited for only where its owner could
// rename over the person's files there. A stranger's record, or one being written, in a sticky
// folder keeps no save waiting, however often the lock file is made anew; a member's in a team's
// folder is waited for, and so is an ex-member's (their program still runs with the team's group: who
// made a file there could replace the person's); and a member's record the person may not read is
// none of a save that meets the person's lock, whose records everyone who meets it may read: the
// save goes on at once.
TEST_F(OtherUsersTest, AnotherUsersRecordIsWaitedForWhereTheyCouldRenameOverThePersonsFiles) {
    enum class Then { SavesAtOnce, Waits };
    const std::string tag = replacement::newTag();
    const std::string commit = replacement::commitName(tag);
    const std::string beingWritten = replacement::partialName(commit, replacement::newTag());
    const struct {
        const char* what;
        bool sticky; // else a team's folder, 2775
        const User* owner;
        std::string name;
        mode_t mode;
        bool held;
        Then then;
    } cases[] = {
        {"a stranger's record, held, in a sticky folder", true, &kStranger, commit, 0644, true,
         Then::SavesAtOnce},
        {"a stranger's record being written, held, in a sticky folder", true, &kStranger, beingWritten, 0644,
         true, Then::SavesAtOnce},
        {"an ex-member's record, held, in a team's folder", false, &kExMember, commit, 0640, true,
         Then::Waits},
        {"a member's record, held, in a team's folder", false, &kMember, commit, 0640, true, Then::Waits},
        {"a member's record the person may not read, in a team's folder", false, &kMember, commit, 0600,
         false, Then::SavesAtOnce},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = c.sticky ? folder("shared", 01777) : folder("team", 02775);
        const fs::path record = f / c.name;
        const HeldInChild owner([&] {
            if (::setgroups(c.owner->groups.size(), c.owner->groups.data()) != 0 ||
                ::setgid(c.owner->gid) != 0 || ::setuid(c.owner->uid) != 0)
                return 0;
            ::umask(0);
            const int fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, c.mode);
            if (fd < 0 || !replacement::writeAll(fd, "a set's record"))
                return 0;
            // Left to the child's end, which holds the lock until then.
            const auto* held = c.held ? new replacement::HeldFile(fd) : nullptr;
            return !c.held || held->held() ? 1 : 0;
        });
        ASSERT_EQ(owner.answer(), 1) << "the other user's record could not be made";

        const std::string lockName =
            c.sticky ? ".quellsim-lock." + std::to_string(kPerson.uid) : replacement::lockFileName();
        const int outcome = finishedAs(kPerson, [&] {
            CountingWaitHost host;
            replacement::setLockWaitHost(&host);
            switch (c.then) {
            case Then::SavesAtOnce:
                // The first save makes the lock file; the lock file removed, the next makes it again.
                if (writeFileAtomically(f / "m.sim", "saved"))
                    return 1;
                fs::remove(f / lockName);
                if (writeFileAtomically(f / "m.sim", "saved again"))
                    return 1;
                return host.waits == 0 ? 0 : 2;
            case Then::Waits:
                return replacement::FolderLock(f, 300ms).state() == replacement::FolderLock::State::Busy ? 0
                                                                                                         : 3;
            }
            return 5;
        });
        EXPECT_EQ(outcome, 0) << "1: a save was refused, 2: it waited, 3: the record was not waited for";
        if (c.then == Then::SavesAtOnce) {
            EXPECT_EQ(readWholeFile(f / "m.sim").bytes, "saved again");
        }
    }
}

// The lock file of a team's folder where someone who may not write the folder could open it: by a
// default access control list of the folder naming them, by an entry given to the lock file, or by
// the others' bits. The person's own lock file is narrowed to the folder (its list taken away), and
// the outsider can open it no more; a member's, which the person may not change, refuses the set,
// saying why. Either way no outsider can hold the lock the team's sets meet.
TEST_F(OtherUsersTest, NoOneWhoMayNotWriteTheFolderCanOpenItsLockFile) {
    using Kind = replacement::AclEntry::Kind;
    // The owning group's and the others' entries as the folder gives them: only the named entry lets
    // the outsider in.
    const std::vector<unsigned char> outsiderMayWrite = aclBytes(6, {{Kind::User, kStranger.uid, 6}}, 6, 0);
    const auto chmodTo = [](mode_t mode) {
        return [mode](const fs::path& lock) { EXPECT_EQ(::chmod(lock.c_str(), mode), 0); };
    };
    const auto listed = [&](const fs::path& lock) { EXPECT_TRUE(setAcl(lock, outsiderMayWrite)); };
    const struct {
        const char* what;
        const User* maker;                                // whose save made the lock file
        bool defaultList;                                 // the folder's default list names the outsider
        std::function<void(const fs::path& lock)> opened; // what opens it afterwards, by root's hand
        bool refused;
    } cases[] = {
        {"made under a default list that names the outsider", &kPerson, true, nullptr, false},
        {"the person's own, given an entry for the outsider", &kPerson, false, listed, false},
        {"the person's own, which others may write", &kPerson, false, chmodTo(0662), false},
        {"a member's, given an entry for the outsider", &kMember, false, listed, true},
        {"a member's, which others may write", &kMember, false, chmodTo(0662), true},
        {"a member's, which others may read", &kMember, false, chmodTo(0664), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path team = folder("team", 02775);
        const fs::path lock = team / replacement::lockFileName();
        if (c.defaultList && !setAcl(team, aclBytes(7, {{Kind::User, kStranger.uid, 6}}, 7), true))
            GTEST_SKIP() << "this file system keeps no access control lists";
        ASSERT_EQ(finishedAs(*c.maker, [&] { return writeFileAtomically(team / "m.sim", "saved") ? 1 : 0; }),
                  0);
        if (c.opened)
            c.opened(lock);

        std::string refusal;
        ASSERT_EQ(
            finishedAs(kPerson,
                       [&] {
                           const auto set = replaceSet({team / "x", team / "z"}, "new");
                           return !set ? 0
                                  : set->text ==
                                          "The lock that keeps saves into the folder " + team.string() +
                                              " apart cannot be had: its file .quellsim-lock there may be "
                                              "opened by users who may not save into the folder: the files "
                                              "were left as they were. Remove .quellsim-lock (the next save "
                                              "makes it again), or save into another folder"
                                      ? 1
                                      : 2;
                       }),
            c.refused ? 1 : 0)
            << (c.refused ? "the set was not refused, or otherwise" : "the set was refused");
        EXPECT_EQ(readWholeFile(team / "x").bytes, c.refused ? "old" : "new");
        if (!c.refused) {
            EXPECT_FALSE(opens(kStranger, lock)) << "the outsider can open the lock file";
        }
    }
}

// Root saving into a person's team folder (set-group-ID, the team's group) leaves the lock file the
// folder owner's, with the bits the folder gives the team, whoever made it and whenever: made by
// root there, or made while the folder was still the person's own (by root or by the person) and
// kept when it was given to the team. A member's set there goes through at once, before the owner
// has saved there again.
TEST_F(OtherUsersTest, RootSavingIntoAPersonsTeamFolderGivesTheLockFileTheFoldersBits) {
    const struct {
        const char* what;
        const User*
            maker; // who made the lock file while the folder was the person's own; none: root, in the team's
        bool madePrivate;
    } cases[] = {
        {"made by root in the team's folder", nullptr, false},
        {"made by root while the folder was the person's own", nullptr, true},
        {"made by the person while the folder was their own", &kPerson, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path team = folder("team", c.madePrivate ? 0755 : 02775, kPerson.uid);
        if (c.maker) {
            ASSERT_EQ(
                finishedAs(*c.maker, [&] { return writeFileAtomically(team / "m.sim", "saved") ? 1 : 0; }),
                0);
        } else if (c.madePrivate) {
            ASSERT_EQ(writeFileAtomically(team / "m.sim", "saved by root"), std::nullopt);
        }
        ASSERT_EQ(::chmod(team.c_str(), 02775), 0);

        ASSERT_EQ(writeFileAtomically(team / "m.sim", "saved by root"), std::nullopt);
        struct stat lock {};
        ASSERT_EQ(::lstat((team / replacement::lockFileName()).c_str(), &lock), 0);
        EXPECT_EQ(lock.st_uid, kPerson.uid);
        EXPECT_EQ(lock.st_gid, kTeam);
        EXPECT_EQ(lock.st_mode & 07777, 0660u);
        EXPECT_EQ(finishedAs(kMember,
                             [&] {
                                 return replaceSet({team / "x", team / "z"}, "member's") ? 1 : 0;
                             }),
                  0)
            << "the member's set was refused";
        EXPECT_EQ(readWholeFile(team / "z").bytes, "member's");
    }
}

// Someone who may not write the team's folder, whose save or set there fails on its own cause,
// is never told to remove the team's lock file, which they may not remove: the folder needs no lock
// of theirs. They are told whose file or folder it is and what they can do.
TEST_F(OtherUsersTest, APersonWhoMayNotWriteTheFolderIsNotToldOfItsLockFile) {
    const fs::path team = folder("team", 02775);
    ASSERT_EQ(finishedAs(kMember, [&] { return writeFileAtomically(team / "m.sim", "saved") ? 1 : 0; }), 0);
    EXPECT_EQ(finishedAs(kStranger,
                         [&] {
                             if (replacement::FolderLock(team, 0ms).state() !=
                                 replacement::FolderLock::State::NotNeeded)
                                 return 1;
                             const auto set = replaceSet({team / "x", team / "z"}, "new");
                             if (!set || set->text != "The file is " + replacement::userName(kPerson.uid) +
                                                          "'s and you may not write it: ask them to let you "
                                                          "write it, or save it under another name")
                                 return 2;
                             const auto saved = writeFileAtomically(team / "new.sim", "new");
                             return saved && *saved == "You may not save into the folder " + team.string() +
                                                           ", which is root's: ask them to let you save "
                                                           "there, or save into another folder"
                                        ? 0
                                        : 3;
                         }),
              0)
        << "1: a lock was needed, 2: the set was refused otherwise, 3: so was the save of a new file";
}

// In a folder where others may add files but not replace the person's (sticky, as /tmp), another
// person's set over their own files there cut short: nobody but their owner, the folder's owner or
// root could rename over the person's files there, so its records are none of the person's: the
// person's saves there neither wait for them nor remove them. But its owner alone may replace its
// own files there, and they are still mixed: a read of either by the person is told whose record,
// which the person may not read, may name it, and what ends it.
TEST_F(OtherUsersTest, AnotherPersonsSetCutShortInAStickyFolderIsNoneOfThePersons) {
    const fs::path shared = folder("shared", 01777);
    for (const char* file : {"x", "z"})
        ASSERT_EQ(::chown((shared / file).c_str(), kStranger.uid, kStranger.gid), 0);
    {
        PausedWork killed([](const std::string& call) { return call.ends_with(" -> z"); },
                          [&] {
                              if (::setgroups(0, nullptr) != 0 || ::setgid(kStranger.gid) != 0 ||
                                  ::setuid(kStranger.uid) != 0)
                                  return 121;
                              return replaceSet({shared / "x", shared / "z"}, "stranger's") ? 1 : 0;
                          });
        ASSERT_TRUE(killed.paused()) << "the set never reached its second rename";
    }
    ASSERT_EQ(readWholeFile(shared / "x").bytes, "stranger's");
    ASSERT_EQ(readWholeFile(shared / "z").bytes, "old");
    const auto records = [&] {
        std::set<std::string> found;
        for (const std::string& name : hiddenFiles(shared))
            if (name.starts_with(".quellsim-set."))
                found.insert(name);
        return found;
    };
    const std::set<std::string> left = records();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(finishedAs(kPerson,
                         [&] {
                             CountingWaitHost host;
                             replacement::setLockWaitHost(&host);
                             for (const char* file : {"z", "x"})
                                 if (tidyBeforeReading(shared / file).refusal() !=
                                     replacement::maybeNamedByUnreadableRecord(shared / file, *left.begin(),
                                                                               kStranger.uid))
                                     return 1;
                             if (writeFileAtomically(shared / "m.sim", "saved"))
                                 return 2;
                             return host.waits == 0 ? 0 : 3;
                         }),
              0)
        << "1: a read was not told of the other person's set, 2: the save was refused, 3: it waited";
    EXPECT_EQ(records(), left) << "another person's record was removed";
}
