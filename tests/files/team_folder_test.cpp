// A team's folder, which several people may write (group-writable, set-group-id as teams make
// them): everyone who may replace files there meets one lock, so two people's sets over the same
// files never interleave; someone who may only read the folder can neither open nor hold that lock
// nor fake a writer at work; and a set of one person's cut short there keeps no one else's sets out.
// The people are user ids of their own, so the tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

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

std::string textOf(const fs::path& path) {
    return readWholeFile(path).bytes;
}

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
        fs::create_directory(team);
        ASSERT_EQ(::chown(team.c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
        for (const char* name : {"x", "z"}) {
            writeText(team / name, "old"); // one set's text: the pair is whole from the first
            ASSERT_EQ(::chown((team / name).c_str(), kFirst.uid, kTeam), 0);
            ASSERT_EQ(::chmod((team / name).c_str(), 0664), 0);
        }
        logs = root / "logs";
        fs::create_directory(logs);
        fs::permissions(logs, fs::perms::all);
    }

    // Runs `work` as `user` and gives its exit status.
    static int as(const User& user, const std::function<int()>& work) {
        return finishProgram(startAs(user, work));
    }

    fs::path root, team, logs;
    // The team's people as the machine's accounts know them.
    Accounts accounts{{kFirst, kSecond, kReader}};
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
    std::optional<StoppedReads> reads;
    reads.emplace(std::vector<pid_t>{first, second}, std::vector<fs::path>{team / "x", team / "z"});
    EXPECT_EQ(finishProgram(first), 0);
    EXPECT_EQ(finishProgram(second), 0);
    reads->stop();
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
// read of the other person's is told of it, naming who saved it, and that person's sets and saves
// there go through at once. The first person's next read then finishes what is left of theirs,
// which the second person's set has overtaken.
TEST_F(TeamFolderTest, ASetOfOnePersonCutShortKeepsNoOneElseOut) {
    std::optional<PausedWork> killed;
    killed.emplace([](const std::string& call) { return call.ends_with(" -> z"); },
                   [&] {
                       if (::setgroups(1, &kTeam) != 0 || ::setgid(kFirst.gid) != 0 ||
                           ::setuid(kFirst.uid) != 0)
                           return 121;
                       return replaceSet({team / "x", team / "z"}, "first") ? 1 : 0;
                   });
    ASSERT_TRUE(killed->paused()) << "the set never reached its second rename";
    killed.reset(); // killed there
    ASSERT_EQ(textOf(team / "x"), "first");
    ASSERT_EQ(textOf(team / "z"), "old");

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
                     if (std::chrono::steady_clock::now() - started > 2s)
                         return 4;
                     return tidyBeforeReading(team / "x").mayRead() ? 0 : 5;
                 }),
              0)
        << "1: the read was not told, 2: it was told otherwise, 3: a save was refused, 4: it waited, 5: a "
           "read "
           "of the set that overtook it was told";
    EXPECT_EQ(textOf(team / "x"), "second");
    EXPECT_EQ(textOf(team / "z"), "second");
    EXPECT_EQ(as(kFirst, [&] { return tidyBeforeReading(team / "z").mayRead() ? 0 : 1; }), 0);
    EXPECT_TRUE(hiddenFiles(team).empty()) << *hiddenFiles(team).begin() << " was left";
    EXPECT_EQ(textOf(team / "z"), "second");
}
