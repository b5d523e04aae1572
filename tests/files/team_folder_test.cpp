// A team's folder, which several people may write (group-writable, set-group-id as teams make
// them, or without that bit, where each member makes files in a group of their own; or shared
// through its access control list): everyone who may replace files there meets one lock, so two
// people's sets over the same files never interleave; someone who may only read the folder can
// neither open nor hold that lock nor fake a writer at work; a set of one person's cut short there
// is told to every member, keeps no one else's sets out, and is cleared by the others' saves; a
// member's link or socket at a record's name is no record and keeps no one's reads back. The people
// are user ids of their own, so the tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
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
#include "files/text_file.h"
#include "held_in_child.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "test_disks.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr gid_t kTeam = 65530;
const User kFirst{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
const User kSecond{65533, 65533, {kTeam}};
// Someone who may read the team's folder but not write it.
const User kReader{65532, 65532, {}};
// The owner of a folder the team saves into, who is not in the team.
const User kOwner{65531, 65531, {}};
// The modes a team's folder is made with: handing its group down to new files, or not.
const struct {
    mode_t mode;
    const char* what;
} kTeamModes[] = {{02775, "a folder of mode 2775"}, {0775, "a folder of mode 0775"}};

// Says when a program begins to wait for a lock, by a byte on `fd`.
class WaitTold : public replacement::LockWaitHost {
  public:
    explicit WaitTold(int fd) : fd_(fd) {}
    void waitBegins(const fs::path&) override { (void)!::write(fd_, "w", 1); }
    void stillWaiting() override {}
    void waitEnds() override {}

  private:
    int fd_;
};

class TeamFolderTest : public ReplacementFolderTest {
  protected:
    TeamFolderTest() : ReplacementFolderTest("quellsim_team_folder_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "several people need several user ids: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
        team = root / "team";
        makeTeamFolder(02775);
        logs = root / "logs";
        fs::create_directory(logs);
        fs::permissions(logs, fs::perms::all);
    }

    // The team's folder, made anew with `mode` and `owner`, holding x and z as one set's old files.
    void makeTeamFolder(mode_t mode, uid_t owner = 0) {
        fs::remove_all(team);
        fs::create_directory(team);
        ASSERT_EQ(::chown(team.c_str(), owner, kTeam), 0);
        ASSERT_EQ(::chmod(team.c_str(), mode), 0);
        for (const char* name : {"x", "z"}) {
            writeText(team / name, "old"); // one set's text: the pair is whole from the first
            ASSERT_EQ(::chown((team / name).c_str(), owner == 0 ? kFirst.uid : owner, kTeam), 0);
            ASSERT_EQ(::chmod((team / name).c_str(), 0664), 0);
        }
    }

    // Runs `work` as `user` and gives its exit status.
    static int as(const User& user, const std::function<int()>& work) {
        return finishProgram(startAs(user, work));
    }

    // `user`'s set over x and z, writing "first", paused before its rename of z: x is new, z still
    // old. Killed when `paused` goes.
    void pauseBetweenRenames(const User& user, std::optional<PausedWork>& paused) {
        paused.emplace([](const std::string& call) { return call.ends_with(" -> z"); },
                       [&] {
                           return actAs(user) ? (replaceSet({team / "x", team / "z"}, "first") ? 1 : 0) : 121;
                       });
        ASSERT_TRUE(paused->paused()) << "the set never reached its second rename";
        ASSERT_EQ(textOf(team / "x"), "first");
        ASSERT_EQ(textOf(team / "z"), "old");
    }

    // The same, killed there for good.
    void cutShort(const User& user) {
        std::optional<PausedWork> killed;
        pauseBetweenRenames(user, killed);
    }

    fs::path root, team, logs;
};

} // namespace

// Two people of the team save sets over the same two files, round after round, while someone who
// may only read the folder holds every lock they can take on every file there (the flock and byte
// locks of each file, written to where they may): every set of both goes through, stopped now and
// then neither the pair is ever found mixed by a read told of nothing, the pair ends wholly one set's, and
// the reader could open neither the lock file nor a set's record.
TEST_F(TeamFolderTest, TwoPeopleSavingTheSameFilesNeverMixTheirSets) {
    constexpr int kRounds = 100;
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t reader = startAs(kReader, [&] {
        ::close(stop[1]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        std::deque<int> held;
        std::set<std::string> opened; // the lock files and records the reader could open
        char c;
        while (::read(stop[0], &c, 1) < 0) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(team, ec)) {
                int fd = ::open(e.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                const bool writable = fd >= 0;
                if (!writable)
                    fd = ::open(e.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                const std::string name = e.path().filename().string();
                if (replacement::isLockFileName(name) || name.starts_with(".quellsim-set."))
                    opened.insert(name);
                struct flock lock {};
                lock.l_type = writable ? F_WRLCK : F_RDLCK;
                lock.l_whence = SEEK_SET;
                [[maybe_unused]] const bool flocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                [[maybe_unused]] const bool locked = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
                held.push_back(fd);
                if (held.size() > 200) {
                    ::close(held.front());
                    held.pop_front();
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return static_cast<int>(std::min<std::size_t>(opened.size(), 100));
    });
    ::close(stop[0]);
    const pid_t first = startAs(kFirst, [&] {
        return setsLogged({team / "x", team / "z"}, "first", kRounds, logs / "first");
    });
    const pid_t second = startAs(kSecond, [&] {
        return setsLogged({team / "z", team / "x"}, "second", kRounds, logs / "second");
    });
    ASSERT_TRUE(first > 0 && second > 0) << "a program could not be started";
    std::optional<StoppedReads> reads;
    reads.emplace(std::vector<pid_t>{first, second}, std::vector<fs::path>{team / "x", team / "z"});
    reads->endOfPrograms();
    EXPECT_EQ(finishProgram(first), 0);
    EXPECT_EQ(finishProgram(second), 0);
    ::close(stop[1]);
    EXPECT_EQ(finishProgram(reader), 0) << "the reader opened the lock file or a set's record";

    EXPECT_TRUE(reads->mixed().empty())
        << reads->mixed().size() << " reads found the pair mixed, first " << reads->mixed().front();
    std::vector<SetTried> sets = readLog(logs / "first"), more = readLog(logs / "second");
    sets.insert(sets.end(), more.begin(), more.end());
    ASSERT_EQ(sets.size(), 2u * kRounds);
    for (const SetTried& s : sets)
        EXPECT_TRUE(s.done) << s.text;
    const std::string x = textOf(team / "x");
    EXPECT_EQ(textOf(team / "z"), x) << "the pair ended mixed";
    const auto lost = lostAfter(sets, x);
    EXPECT_FALSE(lost) << *lost;
    EXPECT_TRUE(hiddenFiles(team).empty()) << *hiddenFiles(team).begin() << " was left";
    struct stat lock {};
    ASSERT_EQ(::lstat((team / ".quellsim-lock").c_str(), &lock), 0) << "the team has no one lock file";
    EXPECT_EQ(lock.st_mode & 07777, 0660u);
    EXPECT_EQ(lock.st_gid, kTeam);
}

// One person's set over the team's files killed between its renames, its writer gone for good: a
// read of the other person's is told of it, naming who saved it, whether or not the folder hands its
// group down (its members' own groups are others), and that person's sets and saves there go
// through at once. The first person's next read then finishes what is left of theirs, which the
// second person's set has overtaken.
TEST_F(TeamFolderTest, ASetOfOnePersonCutShortKeepsNoOneElseOut) {
    for (const auto& [mode, what] : kTeamModes) {
        SCOPED_TRACE(what);
        makeTeamFolder(mode);
        cutShort(kFirst);

        EXPECT_EQ(as(kSecond,
                     [&] {
                         const auto told = tidyBeforeReading(team / "z");
                         if (told.mayRead())
                             return 1;
                         if (told.refusal() !=
                             replacement::notCompleteByAnotherUser({team / "x", team / "z"}, kFirst.uid))
                             return 2;
                         const auto started = std::chrono::steady_clock::now();
                         if (replaceSet({team / "x", team / "z"}, "second") ||
                             writeFileAtomically(team / "m.sim", "saved"))
                             return 3;
                         if (std::chrono::steady_clock::now() - started >= replacement::kLockWait)
                             return 4;
                         return tidyBeforeReading(team / "x").mayRead() ? 0 : 5;
                     }),
                  0)
            << "1: the read was not told, 2: it was told otherwise, 3: a save was refused, 4: it waited, "
               "5: a read of the set that overtook it was told";
        EXPECT_EQ(textOf(team / "x"), "second");
        EXPECT_EQ(textOf(team / "z"), "second");
        EXPECT_EQ(as(kFirst, [&] { return tidyBeforeReading(team / "z").mayRead() ? 0 : 1; }), 0);
        EXPECT_TRUE(hiddenFiles(team).empty()) << *hiddenFiles(team).begin() << " was left";
        EXPECT_EQ(textOf(team / "z"), "second");
    }
}

// A member's read of a file of another's set cut short is told who completes it and how, and nothing
// else: never to save its files again, which would drop what that save left for them, whether the
// member may save every one of them (each seen and writable) or not (one out of reach of a look just
// then, an I/O error or too many open files, or one the member may not write).
TEST_F(TeamFolderTest, AReaderIsToldOnlyWhoCompletesAnothersSetWhetherOrNotTheyMaySaveItsFiles) {
    const struct {
        const char* what;
        int lookError; // what a look at x fails with; 0: none
        mode_t xMode;
    } cases[] = {
        {"every file of it seen and writable", 0, 0664},
        {"x out of reach of a look: an I/O error", EIO, 0664},
        {"x out of reach of a look: too many open files", EMFILE, 0664},
        {"x, which the member may not write", 0, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTeamFolder(02775);
        cutShort(kFirst);
        ASSERT_EQ(::chmod((team / "x").c_str(), c.xMode), 0);
        const std::string who = replacement::userName(kFirst.uid);
        const std::string expected = "These files are not yet complete: a save of them by " + who +
                                     " was cut short: " + (team / "x").string() + ", " +
                                     (team / "z").string() + ". Nothing was read from them; " + who +
                                     "'s next save or read in their folder completes them: ask them to save "
                                     "or read there, then read again";
        EXPECT_EQ(as(kSecond,
                     [&] {
                         std::optional<FailedLooks> unseen;
                         if (c.lookError != 0)
                             unseen.emplace(
                                 LookCall::Stat, team, [](const std::string& name) { return name == "x"; },
                                 c.lookError);
                         const std::string refusal = tidyBeforeReading(team / "z").refusal();
                         if (refusal != expected)
                             std::fprintf(stderr, "%s\n", refusal.c_str());
                         return refusal == expected ? 0 : 1;
                     }),
                  0)
            << "the read was told otherwise";
    }
}

// A record of one person's set cut short that the others may not read (as an earlier build left
// it: 0600, in its writer's own group) may name any file of the folder but the reader's own: a
// member's read of another's file there is told what stands in the folder and what ends it,
// whoever's the record is (whoever made a file in a folder without the sticky bit could rename over
// its files, even someone who may not save there now).
TEST_F(TeamFolderTest, ARecordTheOthersMayNotReadKeepsTheirReadsTold) {
    const struct {
        const char* what;
        User owner;
    } cases[] = {
        {"a member's record", kFirst},
        {"the record of someone who may not save there now", kReader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTeamFolder(0775);
        cutShort(kFirst);
        const std::set<std::string> records = recordNamesIn(team);
        ASSERT_EQ(records.size(), 1u);
        const fs::path record = team / *records.begin();
        ASSERT_EQ(::chown(record.c_str(), c.owner.uid, c.owner.gid), 0);
        ASSERT_EQ(::chmod(record.c_str(), 0600), 0);
        EXPECT_EQ(as(kSecond,
                     [&] {
                         const auto told = tidyBeforeReading(team / "z");
                         if (told.mayRead())
                             return 1;
                         return told.refusal() == replacement::maybeNamedByUnreadableRecord(
                                                      team / "z", record.filename().string(), c.owner.uid)
                                    ? 0
                                    : 2;
                     }),
                  0)
            << "1: the read was not told, 2: it was told otherwise";
    }
}

// Someone who may save in a folder without being in its group (its owner, an outsider where
// everyone may write, anyone in a folder of root's) saves a set there: the set goes through, as it
// did before records were shared, and its record, where the set is cut short, can be read by the
// members of the folder's group, who may replace files there too: a member's read is told of the
// set, never refused for a record it cannot read. A group that no longer exists needs no more.
TEST_F(TeamFolderTest, ASetOfSomeoneNotInTheFoldersGroupGoesThroughAndTheTeamCanReadItsRecord) {
    constexpr gid_t kGone = 5999; // a group the machine no longer has
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        User saver;
    } cases[] = {
        {"the owner of a team's folder, not in the team", 0775, kOwner.uid, kTeam, kOwner},
        {"an outsider, where everyone may write a team's folder", 0777, 0, kTeam, kOwner},
        {"anyone, in a folder of root's that everyone may write", 0777, 0, 0, kOwner},
        {"the owner of a folder whose group is gone", 0775, kOwner.uid, kGone, kOwner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTeamFolder(c.mode, c.owner);
        ASSERT_EQ(::chown(team.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(team.c_str(), c.mode), 0);
        for (const char* name : {"x", "z"})
            ASSERT_EQ(::chmod((team / name).c_str(), 0666), 0);
        // Cut short between its renames: the set went through up to there.
        cutShort(c.saver);
        if (c.group != kGone) {
            // A member of the folder's group reads the record, and is told of the set.
            const User member{kSecond.uid, kSecond.gid, {c.group}};
            EXPECT_EQ(as(member,
                         [&] {
                             const auto told = tidyBeforeReading(team / "z");
                             return told.refusal() == replacement::notCompleteByAnotherUser(
                                                          {team / "x", team / "z"}, c.saver.uid)
                                        ? 0
                                        : 1;
                         }),
                      0)
                << "a member could not read the record, or was told otherwise";
        }
        EXPECT_EQ(as(c.saver,
                     [&] {
                         return replaceSet({team / "x", team / "z"}, "saved") ? 1 : 0;
                     }),
                  0)
            << "the set was refused";
        EXPECT_EQ(textOf(team / "x"), "saved");
        EXPECT_EQ(textOf(team / "z"), "saved");
        EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
    }
}

// One person's set paused between its renames, and the folder's lock file removed meanwhile: the
// other person's set over the same files, under the lock file it makes anew, waits for the paused
// one, whose records it can read whatever the folder's group bits, rather than commit between its
// renames. Both then end done and the pair whole, or one is refused: never both done and mixed.
TEST_F(TeamFolderTest, ALockFileRemovedUnderAPausedSetNeverLetsAnotherMemberMixIt) {
    for (const auto& [mode, what] : kTeamModes) {
        SCOPED_TRACE(what);
        makeTeamFolder(mode);
        std::optional<PausedWork> first;
        pauseBetweenRenames(kFirst, first);
        ASSERT_TRUE(fs::remove(team / replacement::lockFileName()));
        int waits[2];
        ASSERT_EQ(::pipe(waits), 0);
        const pid_t second = startAs(kSecond, [&] {
            ::close(waits[0]);
            WaitTold told(waits[1]);
            replacement::setLockWaitHost(&told);
            return replaceSet({team / "z", team / "x"}, "second") ? 1 : 0;
        });
        ::close(waits[1]);
        // Until it waits, or has ended without waiting.
        char c;
        const bool waited = ::read(waits[0], &c, 1) == 1;
        ::close(waits[0]);
        const int firstEnded = first->goOn(), secondEnded = finishProgram(second);
        EXPECT_TRUE(waited) << "the second set did not wait for the first";
        EXPECT_FALSE(firstEnded == 0 && secondEnded == 0 && textOf(team / "x") != textOf(team / "z"))
            << "both sets were told done, and the pair is mixed: x " << textOf(team / "x") << ", z "
            << textOf(team / "z");
        EXPECT_EQ(textOf(team / "x"), textOf(team / "z"));
    }
}

// A set of another person's cut short in the team's folder (someone who has left the team since,
// or who has not: nobody can tell from the folder) is told to a member's read, naming only the
// files here still that set's; the member's saves of those files, a single save and a set, replace
// them; once every one was saved since, the next read is told nothing and the record is gone. The
// files are never completed by anyone else, and the new file of the person who cut it short stays
// theirs.
TEST_F(TeamFolderTest, AnotherPersonsSetCutShortIsClearedByTheMembersSaves) {
    for (const auto& [mode, what] : kTeamModes) {
        SCOPED_TRACE(what);
        makeTeamFolder(mode);
        cutShort(kFirst);
        const std::set<std::string> left = hiddenFiles(team);
        EXPECT_EQ(
            as(kSecond,
               [&] {
                   auto told = tidyBeforeReading(team / "z");
                   if (told.refusal() !=
                       replacement::notCompleteByAnotherUser({team / "x", team / "z"}, kFirst.uid))
                       return 1;
                   if (writeFileAtomically(team / "x", "second"))
                       return 2;
                   told = tidyBeforeReading(team / "z");
                   if (told.refusal() != replacement::notCompleteByAnotherUser({team / "z"}, kFirst.uid) ||
                       !tidyBeforeReading(team / "x").mayRead())
                       return 3;
                   if (replaceSet({team / "z", team / "w"}, "second"))
                       return 4;
                   return tidyBeforeReading(team / "z").mayRead() && tidyBeforeReading(team / "x").mayRead()
                              ? 0
                              : 5;
               }),
            0)
            << "1: the first read was not told so, 2: the save was refused, 3: the next reads were told "
               "otherwise, 4: the set was refused, 5: a read was told once both files were saved";
        EXPECT_EQ(textOf(team / "x"), "second");
        EXPECT_EQ(textOf(team / "z"), "second");
        EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
        for (const std::string& name : left)
            if (!name.starts_with(".quellsim-set.")) {
                EXPECT_TRUE(fs::exists(team / name))
                    << "the new file " << name << " of the person who cut the set short went";
            }
    }
}

// The owner of a team's folder who is not in the team, on a disk that keeps no access control lists
// (where the record could not name the team): the set is refused before anything is replaced,
// saying so and what to do, since the team could not tell it cut short; a single save goes on. The
// same set on a disk that keeps lists goes through (above).
TEST_F(TeamFolderTest, ASetWhoseRecordTheTeamCouldNotReadIsRefusedOnADiskWithoutLists) {
    const DiskWithoutLists disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "no disk without lists could be mounted (root and ramfs needed)";
    team = root / "disk" / "team";
    makeTeamFolder(0775, kOwner.uid);
    // Files in the owner's own group, which a save of theirs keeps: only the record is in question.
    for (const char* name : {"x", "z"})
        ASSERT_EQ(::chown((team / name).c_str(), kOwner.uid, kOwner.gid), 0);
    EXPECT_EQ(as(kOwner,
                 [&] {
                     const auto refused = replaceSet({team / "x", team / "z"}, "owner");
                     if (!refused || refused->text != replacement::recordNotShared(team, kTeam))
                         return 1;
                     return writeFileAtomically(team / "m.sim", "saved") ? 2 : 0;
                 }),
              0)
        << "1: the set was not refused so, 2: the single save was refused";
    EXPECT_EQ(textOf(team / "x"), "old");
    EXPECT_EQ(textOf(team / "z"), "old");
    EXPECT_EQ(textOf(team / "m.sim"), "saved");
    EXPECT_TRUE(hiddenFiles(team).empty()) << *hiddenFiles(team).begin() << " was left";
}

// A team sharing a folder of root's through its access control list (`setfacl -m g:team:rwx` and
// the same default, the folder 0755 and in root's group, the usual way to share a folder without
// changing its group): whoever saves first makes the one lock file, root included, and every member
// opens it and reads the others' records; someone who may only read the folder opens neither. Two
// members' sets go through one after the other in either order, before and after root's save, and a
// set of one member's cut short is told to the other, whose own set then clears it.
TEST_F(TeamFolderTest, ATeamSharingAFolderThroughItsListMeetsOneLockAndReadsItsRecords) {
    using Kind = replacement::AclEntry::Kind;
    makeTeamFolder(0755);
    ASSERT_EQ(::chown(team.c_str(), 0, 0), 0);
    const std::vector<unsigned char> teamMayWrite = aclBytes(5, {{Kind::Group, kTeam, 7}}, 7);
    if (!setAcl(team, teamMayWrite) || !setAcl(team, teamMayWrite, true))
        GTEST_SKIP() << "this file system keeps no access control lists";
    const auto setBy = [&](const User& user, const std::string& text) {
        return as(user, [&] { return replaceSet({team / "x", team / "z"}, text) ? 1 : 0; });
    };
    EXPECT_EQ(setBy(kFirst, "first"), 0) << "the first member's set was refused";
    EXPECT_EQ(setBy(kSecond, "second"), 0) << "the second member's set was refused";
    EXPECT_EQ(setBy(kFirst, "first"), 0) << "the first member's set was refused once the second had saved";
    EXPECT_EQ(writeFileAtomically(team / "m.sim", "root's"), std::nullopt);
    EXPECT_EQ(setBy(kSecond, "second"), 0) << "a member's set was refused after root's save";
    EXPECT_EQ(textOf(team / "z"), "second");
    for (const char* name : {"x", "z"})
        writeText(team / name, "old");
    const fs::path lock = team / replacement::lockFileName();
    EXPECT_EQ(as(kReader,
                 [&] {
                     for (const int mode : {O_RDWR, O_RDONLY, O_WRONLY})
                         if (::open(lock.c_str(), mode | O_NONBLOCK | O_CLOEXEC) >= 0)
                             return 1;
                     return 0;
                 }),
              0)
        << "someone who may only read the folder opened its lock file";

    cutShort(kFirst);
    EXPECT_EQ(as(kSecond,
                 [&] {
                     if (tidyBeforeReading(team / "z").refusal() !=
                         replacement::notCompleteByAnotherUser({team / "x", team / "z"}, kFirst.uid))
                         return 1;
                     if (replaceSet({team / "x", team / "z"}, "second"))
                         return 2;
                     return tidyBeforeReading(team / "z").mayRead() ? 0 : 3;
                 }),
              0)
        << "1: the set cut short was not told so, 2: the member's set was refused, 3: a read was told after "
           "it";
    EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
}

// A member's set stopped as a record of it has just been given its name in the team's folder
// (before its writer goes on to rename it into place), the folder's lock file removed meanwhile:
// the other member can read that record at once, and settling the lock file anew waits for the set
// rather than refusing for a record it may not read, whether or not the folder hands its group down.
TEST_F(TeamFolderTest, ARecordIsReadableByTheTeamFromTheMomentItHasAName) {
    for (const auto& [mode, what] : kTeamModes) {
        SCOPED_TRACE(what);
        makeTeamFolder(mode);
        const auto recordNamed = [&] {
            for (const auto& e : fs::directory_iterator(team))
                if (e.path().filename().string().starts_with("..quellsim-set."))
                    return true;
            return false;
        };
        const pid_t first = startAs(kFirst, [&] {
            bool stopped = false;
            // The writer looks at the lock file's name once its record has one: it stops there.
            const FailedLooks stopping(
                LookCall::Stat, team,
                [&](const std::string& name) {
                    if (!stopped && name == replacement::lockFileName() && recordNamed()) {
                        stopped = true;
                        ::raise(SIGSTOP);
                    }
                    return false;
                },
                0);
            replaceSet({team / "x", team / "z"}, "first");
            return stopped ? 0 : 1;
        });
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the set never gave its record a name";
        ASSERT_TRUE(fs::remove(team / replacement::lockFileName()));
        EXPECT_EQ(as(kSecond,
                     [&] {
                         for (const auto& e : fs::directory_iterator(team))
                             if (e.path().filename().string().starts_with("..quellsim-set.") &&
                                 ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC) < 0)
                                 return 1;
                         return replacement::FolderLock(team, 200ms).state() ==
                                        replacement::FolderLock::State::Busy
                                    ? 0
                                    : 2;
                     }),
                  0)
            << "1: the record could not be read, 2: settling the new lock file did not wait for the set";
        ::kill(first, SIGCONT);
        EXPECT_EQ(finishProgram(first), 0);
    }
}

// Another member's set cut short in the team's folder, every file of it there saved since by the
// other member: its record is removed by the next save or read only once nobody holds it (its
// owner's program may be completing it right then), and a commit record only once the journal of
// the set's other folder has gone (left alone, that journal would take the set for one never
// committed, and drop what it waits for there).
TEST_F(TeamFolderTest, AnotherPersonsRecordGoesOnlyOnceNobodyHoldsItAndItsJournalsHaveGone) {
    const fs::path team2 = root / "team2";
    fs::create_directory(team2);
    ASSERT_EQ(::chown(team2.c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod(team2.c_str(), 02775), 0);
    writeText(team2 / "y", "old");
    ASSERT_EQ(::chown((team2 / "y").c_str(), kFirst.uid, kTeam), 0);
    ASSERT_EQ(::chmod((team2 / "y").c_str(), 0664), 0);
    // The first person's set over team/x and team2/y, killed once x was renamed.
    {
        PausedWork killed(
            [](const std::string& call) { return call.ends_with(" -> y"); },
            [&] {
                return actAs(kFirst) ? (replaceSet({team / "x", team2 / "y"}, "first") ? 1 : 0) : 121;
            });
        ASSERT_TRUE(killed.paused()) << "the set never reached its second rename";
    }
    ASSERT_EQ(textOf(team / "x"), "first");
    const std::set<std::string> commit = recordNamesIn(team), journal = recordNamesIn(team2);
    ASSERT_EQ(commit.size(), 1u);
    ASSERT_EQ(journal.size(), 1u);

    // The second person saves x: team holds nothing more of the set, but team2's journal is there.
    EXPECT_EQ(as(kSecond, [&] { return writeFileAtomically(team / "x", "second") ? 1 : 0; }), 0);
    EXPECT_EQ(as(kSecond, [&] { return tidyBeforeReading(team / "x").mayRead() ? 0 : 1; }), 0);
    EXPECT_EQ(recordNamesIn(team), commit) << "the commit record went before the other folder's journal";

    // The second person saves y, while the first person's program holds the journal.
    const fs::path held = team2 / *journal.begin();
    {
        const HeldInChild holder([&] {
            if (!actAs(kFirst))
                return 0;
            const int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
            const auto* lock = fd >= 0 ? new replacement::HeldFile(fd) : nullptr;
            return lock && lock->held() ? 1 : 0;
        });
        ASSERT_EQ(holder.answer(), 1) << "the journal could not be held";
        EXPECT_EQ(as(kSecond, [&] { return writeFileAtomically(team2 / "y", "second") ? 1 : 0; }), 0);
        EXPECT_EQ(as(kSecond, [&] { return tidyBeforeReading(team2 / "y").mayRead() ? 0 : 1; }), 0);
        EXPECT_EQ(recordNamesIn(team2), journal) << "the journal went while its owner's program held it";
    }
    // Nobody holds it any more: it goes, and then the commit record.
    EXPECT_EQ(as(kSecond,
                 [&] {
                     return tidyBeforeReading(team2 / "y").mayRead() &&
                                    tidyBeforeReading(team / "x").mayRead()
                                ? 0
                                : 1;
                 }),
              0);
    EXPECT_TRUE(recordNamesIn(team2).empty()) << *recordNamesIn(team2).begin() << " was left";
    EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
    EXPECT_EQ(textOf(team / "x"), "second");
    EXPECT_EQ(textOf(team2 / "y"), "second");
}

// A team's lock file opened wider than its folder wants (chmod 0666, or a list naming someone who may
// not save there), by someone other than the member who saves next, who may not narrow it. Where only
// the team may search the folder (2770; or 2774, whose others may list it but reach nothing in it),
// nobody else can reach the lock file whatever it lets them: the member's set goes through. Where
// others may search it (2775; or 2771, whose others reach a file by its name without listing the
// folder), or the folder's group may only search it by its list (its own entry, or the mask over it,
// letting it read and search but not write, whatever the mode's bits show), they could open the lock
// file and hold the folder: the set is refused, saying why.
TEST_F(TeamFolderTest, ALockFileOpenToOutsidersKeepsNoSetOutWhereOnlyTheTeamReachesItsFolder) {
    using Kind = replacement::AclEntry::Kind;
    const struct {
        const char* what;
        mode_t folderMode;
        const User* folderOwner; // none: root
        // Given to the folder once the lock file is made; empty: none.
        std::vector<unsigned char> folderList;
        bool listed; // opened through its list, else its bits
        bool refused;
    } cases[] = {
        {"a folder only the team may search, the lock file 0666", 02770, nullptr, {}, false, false},
        {"a folder only the team may search, the lock file naming an outsider",
         02770,
         nullptr,
         {},
         true,
         false},
        {"a folder others may search, the lock file 0666", 02775, nullptr, {}, false, true},
        {"a folder others may search but not list, the lock file 0666", 02771, nullptr, {}, false, true},
        {"a folder others may list but not search, the lock file 0666", 02774, nullptr, {}, false, false},
        {"a folder whose list lets its group only read and search under a mask that would let it write, the "
         "members named",
         02770, nullptr, aclBytes(5, {{Kind::User, kFirst.uid, 7}, {Kind::User, kSecond.uid, 7}}, 7, 0),
         false, true},
        {"a folder of the second member's whose mask lets its group only read and search", 02770, &kSecond,
         aclBytes(7, {}, 5, 0), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTeamFolder(c.folderMode, c.folderOwner ? c.folderOwner->uid : 0);
        ASSERT_EQ(as(kFirst, [&] { return writeFileAtomically(team / "m.sim", "first") ? 1 : 0; }), 0);
        if (!c.folderList.empty() && !setAcl(team, c.folderList))
            GTEST_SKIP() << "this file system keeps no access control lists";
        const fs::path lock = team / replacement::lockFileName();
        if (c.listed)
            ASSERT_TRUE(setAcl(lock, aclBytes(6, {{Kind::User, kReader.uid, 6}}, 6, 0)));
        else
            ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
        const int status = as(kSecond, [&] {
            const auto set = replaceSet({team / "x", team / "z"}, "second");
            if (!set)
                return 0;
            return set->text.find("may be opened by users who may not save into the folder") !=
                           std::string::npos
                       ? 1
                       : 2;
        });
        EXPECT_EQ(status, c.refused ? 1 : 0)
            << "0: the set went through, 1: it was refused for the lock file";
        EXPECT_EQ(textOf(team / "z"), c.refused ? "old" : "second");
    }
}

// Another member's link or socket at the name of a set's record in the team's folder is no record of
// the program's, whoever's it is, and names nothing: the person's reads of their own files there go
// on, and so do their saves and sets; it stays as it is, the other member's.
TEST_F(TeamFolderTest, AnotherMembersLinkOrSocketAtARecordsNameHoldsNoReadBack) {
    const struct {
        const char* what;
        std::string name;
        std::function<bool(const std::string& name)> make; // in the team's folder
    } cases[] = {
        {"a link at a commit record's name", replacement::commitName(replacement::newTag()),
         [](const std::string& name) { return ::symlink("x", name.c_str()) == 0; }},
        {"a socket at a journal's name", replacement::journalName(replacement::newTag()), makeSocket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTeamFolder(02775);
        ASSERT_EQ(as(kSecond, [&] { return ::chdir(team.c_str()) == 0 && c.make(c.name) ? 0 : 1; }), 0);
        EXPECT_EQ(as(kFirst,
                     [&] {
                         const auto told = tidyBeforeReading(team / "z");
                         if (!told.mayRead()) {
                             std::fprintf(stderr, "%s\n", told.refusal().c_str());
                             return 1;
                         }
                         if (writeFileAtomically(team / "z", "saved"))
                             return 2;
                         if (replaceSet({team / "x", team / "z"}, "set"))
                             return 3;
                         return tidyBeforeReading(team / "x").mayRead() ? 0 : 4;
                     }),
                  0)
            << "1: the read was refused, 2: the save was refused, 3: the set was refused, 4: a read after "
               "them was refused";
        EXPECT_EQ(textOf(team / "z"), "set");
        struct stat st {};
        ASSERT_EQ(::lstat((team / c.name).c_str(), &st), 0) << "the other member's file went";
        EXPECT_EQ(st.st_uid, kSecond.uid);
    }
}

// Two people's sets over the same two files, each cut short once its record is written: the earlier
// once x is new, the later before anything of it is renamed, so that both records stand. Whichever
// writer's read (or save of another file of the folder) comes first, members or root, a read that
// is told nothing never finds the pair mixed, and once both writers have read there the pair is
// wholly the later set's, with no record left: the later set overtook the earlier one whole.
TEST_F(TeamFolderTest, TwoPeoplesSetsCutShortOverTheSameFilesEndWholeWhoeverCompletesFirst) {
    const std::optional<User> root;
    const struct {
        const char* what;
        std::optional<User> earlier, later;
    } writers[] = {
        {"a member, then root", kFirst, root},
        {"root, then a member", root, kFirst},
        {"a member, then another member", kFirst, kSecond},
    };
    for (const auto& w : writers)
        for (const bool laterFirst : {false, true})
            for (const bool bySave : {false, true}) {
                SCOPED_TRACE(std::string(w.what) + (laterFirst ? ", the later completing first" : "") +
                             (bySave ? ", by a save of another file" : ", by a read"));
                makeTeamFolder(02775);
                const auto cut = [&](const std::optional<User>& who, const char* text, const char* before) {
                    PausedWork killed([&](const std::string& call) { return call.ends_with(before); },
                                      [&] {
                                          if (who && !actAs(*who))
                                              return 121;
                                          return replaceSet({team / "x", team / "z"}, text) ? 1 : 0;
                                      });
                    ASSERT_TRUE(killed.paused()) << text << " never reached its rename";
                };
                cut(w.earlier, "earlier", " -> z");
                cut(w.later, "later", " -> x");
                ASSERT_EQ(recordNamesIn(team).size(), 2u);
                // Someone who only reads the folder: told, or the pair whole.
                const auto readWhole = [&] {
                    return finishedAs(kReader, [&] {
                        if (!tidyBeforeReading(team / "x").mayRead() ||
                            !tidyBeforeReading(team / "z").mayRead())
                            return 0;
                        return textOf(team / "x") == textOf(team / "z") ? 0 : 1;
                    });
                };
                // Each writer saves a file of their own, which the other may not write.
                const auto complete = [&](const std::optional<User>& who, const char* file) {
                    return finishedAs(who, [&] {
                        if (bySave)
                            return writeFileAtomically(team / file, "saved") ? 1 : 0;
                        tidyBeforeReading(team / "x");
                        return 0;
                    });
                };
                EXPECT_EQ(complete(laterFirst ? w.later : w.earlier, "m1.sim"), 0);
                EXPECT_EQ(readWhole(), 0) << "read mixed after one writer's " << (bySave ? "save" : "read")
                                          << ": x " << textOf(team / "x") << ", z " << textOf(team / "z");
                EXPECT_EQ(complete(laterFirst ? w.earlier : w.later, "m2.sim"), 0);
                EXPECT_EQ(readWhole(), 0)
                    << "read mixed after both: x " << textOf(team / "x") << ", z " << textOf(team / "z");
                EXPECT_EQ(textOf(team / "x"), "later");
                EXPECT_EQ(textOf(team / "z"), "later");
                EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
            }
}

// A member's set over x and z stopped between its renames, its program stopped without ending and
// holding its record: another member's read is told which program of whose holds which record and
// what ends it, not that the writer's next save or read completes it (theirs would wait too). Once the
// program goes on, the set ends whole and the read goes through.
TEST_F(TeamFolderTest, AReaderOfASetWhoseWritersProgramStoppedIsToldWhoHoldsIt) {
    std::optional<PausedWork> stopped;
    pauseBetweenRenames(kFirst, stopped);
    const std::set<std::string> records = recordNamesIn(team);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(as(kSecond,
                 [&] {
                     // The stopped program holds the folder's lock too: not waited for here.
                     replacement::WaitBudget noWait(std::chrono::milliseconds{0});
                     const std::string refusal = tidyBeforeReading(team / "z", noWait).refusal();
                     if (refusal == replacement::notCompleteHeldOpen({team / "x", team / "z"},
                                                                     *records.begin(), kFirst.uid))
                         return 0;
                     std::fprintf(stderr, "%s\n", refusal.c_str());
                     return 1;
                 }),
              0)
        << "the read was told otherwise";
    EXPECT_EQ(stopped->goOn(), 0);
    EXPECT_EQ(as(kSecond, [&] { return tidyBeforeReading(team / "z").mayRead() ? 0 : 1; }), 0);
    EXPECT_EQ(textOf(team / "z"), "first");
}

// A member's set over x and z cut short once x is in place, then another member's set over z and x cut
// short once its record is written: that member's read of x completes their own set, which came after
// the first, and goes on, the pair whole and theirs, however the folder happens to list the two
// records (tried a dozen times).
TEST_F(TeamFolderTest, AReadIsToldOfWhatStandsOnceEverySetItsFolderHoldsIsSettled) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeTeamFolder(02775);
        cutShort(kFirst);
        {
            PausedWork killed(
                [](const std::string& call) { return call.ends_with(" -> z"); },
                [&] {
                    return actAs(kSecond) ? (replaceSet({team / "z", team / "x"}, "second") ? 1 : 0) : 121;
                });
            ASSERT_TRUE(killed.paused()) << "the second set never reached its first rename";
        }
        ASSERT_EQ(recordNamesIn(team).size(), 2u);
        EXPECT_EQ(as(kSecond,
                     [&] {
                         const auto told = tidyBeforeReading(team / "x");
                         if (told.mayRead())
                             return 0;
                         std::fprintf(stderr, "%s\n", told.refusal().c_str());
                         return 1;
                     }),
                  0)
            << "the read of x was refused";
        EXPECT_EQ(textOf(team / "x"), "second");
        EXPECT_EQ(textOf(team / "z"), "second");
    }
}

// A set of the person's own cut short, its record then shut to them (mode 0): their set over the same
// files is refused and their read told, each saying that the record is theirs and how they may read it
// again, never that someone else is to be asked; doing that, the read completes the set.
TEST_F(TeamFolderTest, ARecordOfThePersonsOwnTheyMayNotReadIsToldAsTheirs) {
    cutShort(kFirst);
    const std::set<std::string> records = recordNamesIn(team);
    ASSERT_EQ(records.size(), 1u);
    const std::string record = *records.begin();
    ASSERT_EQ(::chmod((team / record).c_str(), 0), 0);
    EXPECT_EQ(as(kFirst,
                 [&] {
                     const auto refused = replaceSet({team / "x", team / "z"}, "again");
                     if (!refused || refused->text != replacement::recordUnseen(team, record, kFirst.uid))
                         return 1;
                     const std::string told = tidyBeforeReading(team / "x").refusal();
                     if (told != replacement::maybeNamedByUnreadableRecord(team / "x", record, kFirst.uid)) {
                         std::fprintf(stderr, "%s\n", told.c_str());
                         return 2;
                     }
                     // Both say how to read the record itself again.
                     const std::string remedy = "chmod u+r " + (team / record).string() + ")";
                     return told.find(remedy) != std::string::npos &&
                                    refused->text.find(remedy) != std::string::npos
                                ? 0
                                : 3;
                 }),
              0)
        << "1: the set was not refused so, 2: the read was told otherwise, 3: not how to read the record";
    ASSERT_EQ(::chmod((team / record).c_str(), 0440), 0); // what chmod u+r gives it back, and the group
    EXPECT_EQ(as(kFirst, [&] { return tidyBeforeReading(team / "x").mayRead() ? 0 : 1; }), 0);
    EXPECT_EQ(textOf(team / "x"), "first");
    EXPECT_EQ(textOf(team / "z"), "first");
}

// A member's set cut short once its record is written, before any rename, and then x touched: no
// read of the writer's can finish it over x. Each reader is told what ends it, the writer to save x
// again, anyone else to ask the writer to; the writer's read alone ends nothing, and doing what the
// text says ends the wait for that reader.
TEST_F(TeamFolderTest, ASetCutShortWithAFileTouchedSinceTellsEachReaderWhatEndsIt) {
    const struct {
        const char* what;
        std::optional<User> reader; // none: root
    } readers[] = {{"the writer", kFirst}, {"another member", kSecond}, {"root", std::nullopt}};
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        makeTeamFolder(02775);
        {
            PausedWork killed(
                [](const std::string& call) { return call.ends_with(" -> x"); },
                [&] {
                    return actAs(kFirst) ? (replaceSet({team / "x", team / "z"}, "first") ? 1 : 0) : 121;
                });
            ASSERT_TRUE(killed.paused()) << "the set never reached its first rename";
        }
        ASSERT_EQ(::utimes((team / "x").c_str(), nullptr), 0);
        const bool writer = r.reader && r.reader->uid == kFirst.uid;
        const std::string expected =
            writer ? replacement::notCompleteChangedSince({team / "x", team / "z"}, {team / "x"})
                   : replacement::notCompleteByAnotherUserChangedSince({team / "x", team / "z"}, {team / "x"},
                                                                       kFirst.uid);
        const auto told = [&] {
            return finishedAs(r.reader, [&] {
                const auto seen = tidyBeforeReading(team / "z");
                if (seen.mayRead())
                    return 0;
                const std::string refusal = seen.refusal();
                if (refusal != expected)
                    std::fprintf(stderr, "%s\n", refusal.c_str());
                return refusal == expected ? 1 : 2;
            });
        };
        EXPECT_EQ(told(), 1) << "0: the read went on, 2: it was told otherwise";
        // The writer's read finishes z, but not the set.
        EXPECT_EQ(finishedAs(kFirst, [&] { return tidyBeforeReading(team / "m.sim").mayRead() ? 0 : 1; }), 0);
        EXPECT_EQ(textOf(team / "z"), "first");
        EXPECT_EQ(told(), 1) << "0: the writer's read ended it, 2: it was then told otherwise";
        // What the text says: the writer saves x again, and their next save or read then completes it.
        EXPECT_EQ(finishedAs(kFirst, [&] { return writeFileAtomically(team / "x", "again") ? 1 : 0; }), 0);
        if (!writer) {
            EXPECT_EQ(finishedAs(kFirst, [&] { return tidyBeforeReading(team / "m.sim").mayRead() ? 0 : 1; }),
                      0);
        }
        EXPECT_EQ(told(), 0) << "doing what the text says did not end it";
        EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
    }
}

// Root's save of a member's file, and root's set over the member's files, killed before anything of
// them is in place: the new files they leave are the member's, as the saved files would have been.
// Root's next read or save in the folder removes them, as the member's would; another member's
// leaves them to those two.
TEST_F(TeamFolderTest, TheNewFilesOfRootsKilledSaveGoAtRootsNextReadOrSave) {
    const struct {
        const char* what;
        std::function<int()> save;
        const char* killedBefore; // a part of the call it is killed before
    } saves[] = {
        {"a save", [&] { return writeFileAtomically(team / "x", "root's") ? 1 : 0; }, " -> x"},
        {"a set, before its record",
         [&] {
             return replaceSet({team / "x", team / "z"}, "root's") ? 1 : 0;
         },
         "quellsim-set."},
    };
    for (const auto& s : saves)
        for (const bool bySave : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (bySave ? ", then root's save" : ", then root's read"));
            makeTeamFolder(02775);
            {
                PausedWork killed(
                    [&](const std::string& call) { return call.find(s.killedBefore) != std::string::npos; },
                    s.save);
                ASSERT_TRUE(killed.paused()) << "it never reached " << s.killedBefore;
            }
            const std::set<std::string> left = hiddenFiles(team);
            ASSERT_FALSE(left.empty());
            for (const std::string& name : left) {
                struct stat st {};
                ASSERT_EQ(::lstat((team / name).c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, kFirst.uid) << name;
            }
            EXPECT_EQ(as(kSecond, [&] { return tidyBeforeReading(team / "x").mayRead() ? 0 : 1; }), 0);
            EXPECT_EQ(hiddenFiles(team), left) << "another member removed them";
            EXPECT_EQ(finishedAs(std::nullopt,
                                 [&] {
                                     if (bySave)
                                         return writeFileAtomically(team / "m.sim", "root's") ? 1 : 0;
                                     return tidyBeforeReading(team / "x").mayRead() ? 0 : 1;
                                 }),
                      0);
            EXPECT_TRUE(hiddenFiles(team).empty()) << *hiddenFiles(team).begin() << " was left";
            EXPECT_EQ(textOf(team / "x"), "old");
        }
}

// A member's set cut short, whose record the others cannot read: an earlier build's (0600, in its
// writer's own group), or one a look fails at just then. Another member's set over the same files
// would be saved over it unseen, and is refused before anything is replaced, saying what stands in
// the way and what to do; doing that, the set goes through.
TEST_F(TeamFolderTest, ASetOverFilesARecordNoOneCanReadMayNameIsRefusedUntilItCanBeRead) {
    for (const bool lookFails : {false, true}) {
        SCOPED_TRACE(lookFails ? "a record a look fails at" : "a record the member may not read");
        makeTeamFolder(02775);
        cutShort(kFirst);
        const std::set<std::string> records = recordNamesIn(team);
        ASSERT_EQ(records.size(), 1u);
        const std::string record = *records.begin();
        if (!lookFails) {
            ASSERT_EQ(::chmod((team / record).c_str(), 0600), 0);
        }
        const std::string expected = replacement::recordUnseen(
            team, record, lookFails ? std::nullopt : std::optional<uid_t>(kFirst.uid));
        EXPECT_EQ(as(kSecond,
                     [&] {
                         std::optional<FailedLooks> unreadable;
                         if (lookFails)
                             unreadable.emplace(
                                 LookCall::Open, team,
                                 [&](const std::string& name) { return name == record; }, EIO);
                         const auto refused = replaceSet({team / "x", team / "z"}, "second");
                         if (!refused)
                             return 1;
                         if (refused->text != expected)
                             std::fprintf(stderr, "%s\n", refused->text.c_str());
                         return refused->text == expected ? 0 : 2;
                     }),
                  0)
            << "1: the set went through, 2: it was refused otherwise";
        EXPECT_EQ(textOf(team / "x"), "first");
        EXPECT_EQ(textOf(team / "z"), "old");
        // What the refusal says: the record's owner lets the member read it, or the look succeeds.
        ASSERT_EQ(::chmod((team / record).c_str(), 0660), 0);
        EXPECT_EQ(as(kSecond, [&] { return replaceSet({team / "x", team / "z"}, "second") ? 1 : 0; }), 0);
        EXPECT_EQ(textOf(team / "x"), "second");
        EXPECT_EQ(textOf(team / "z"), "second");
    }
}

// A member's set begun (its new files being written) while another member's set over the same files
// is committed and cut short once x is in place; the first set is then committed and cut short once
// its record is written. The writer cut short first reads first, then the other: the pair ends
// wholly the later set's, never read mixed: the later set learns of the earlier one as its commit
// reads the folder.
TEST_F(TeamFolderTest, ASetCommittedWhileAnotherWasBeingWrittenEndsBeforeIt) {
    makeTeamFolder(02775);
    int begun[2], goOn[2];
    ASSERT_EQ(::pipe(begun), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    const pid_t later = startAs(kSecond, [&] {
        FileSetReplacement set;
        set.add(team / "x");
        set.add(team / "z");
        if (set.begin())
            return 1;
        set.write(0, "later");
        set.write(1, "later");
        char c = 0;
        if (::write(begun[1], "b", 1) != 1 || ::read(goOn[0], &c, 1) != 1)
            return 2;
        const DyingAtFileCalls dying([](const std::string& call) { return call.ends_with(" -> x"); });
        set.commit();
        return 3;
    });
    char c = 0;
    ASSERT_EQ(::read(begun[0], &c, 1), 1) << "the later set did not begin";
    {
        PausedWork earlier(
            [](const std::string& call) { return call.ends_with(" -> z"); },
            [&] {
                return actAs(kFirst) ? (replaceSet({team / "x", team / "z"}, "earlier") ? 1 : 0) : 121;
            });
        ASSERT_TRUE(earlier.paused()) << "the earlier set never reached its second rename";
    }
    ASSERT_EQ(::write(goOn[1], "g", 1), 1);
    EXPECT_EQ(finishProgram(later), 128 + SIGKILL) << "the later set was not cut short once committed";
    for (const int fd : {begun[0], begun[1], goOn[0], goOn[1]})
        ::close(fd);
    ASSERT_EQ(recordNamesIn(team).size(), 2u);
    ASSERT_EQ(textOf(team / "x"), "earlier");
    ASSERT_EQ(textOf(team / "z"), "old");

    const auto readWhole = [&] {
        return as(kReader, [&] {
            if (!tidyBeforeReading(team / "x").mayRead() || !tidyBeforeReading(team / "z").mayRead())
                return 0;
            return textOf(team / "x") == textOf(team / "z") ? 0 : 1;
        });
    };
    for (const User& writer : {kFirst, kSecond}) {
        EXPECT_EQ(as(writer, [&] { return tidyBeforeReading(team / "m.sim").error; }), 0);
        EXPECT_EQ(readWhole(), 0) << "read mixed: x " << textOf(team / "x") << ", z " << textOf(team / "z");
    }
    EXPECT_EQ(textOf(team / "x"), "later");
    EXPECT_EQ(textOf(team / "z"), "later");
    EXPECT_TRUE(recordNamesIn(team).empty()) << *recordNamesIn(team).begin() << " was left";
}
