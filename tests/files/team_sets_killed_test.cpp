// A team's programs, root's among them, saving the same four files of the team's folder as one set,
// again and again, killed at moments of chance, while the files' group, access control list, tags
// and times are changed beside them. Whatever is cut short, by whom, and in whatever order the sets
// left are completed, a read told nothing finds every file from one save, and each reader may read
// every file as before. The people are user ids of their own, so the tests need root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

constexpr gid_t kTeam = 65530, kOtherTeam = 65529;
const User kFirst{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam, kOtherTeam}};
const User kSecond{65533, 65533, {kTeam, kOtherTeam}};
const User kThird{65531, 65531, {kTeam, kOtherTeam}};
// Someone who may read the team's files but not write them.
const User kReader{65532, 65532, {}};
// The writers (none: root), and everyone who reads.
const std::vector<std::optional<User>> kWriters = {kFirst, kSecond, kThird, std::nullopt};
const std::vector<std::optional<User>> kReaders = {kFirst, kSecond, kThird, std::nullopt, kReader};

// What a read of every file found: told (not yet complete, or held), whole, mixed, or a file the
// reader could not read, though nothing done beside the saves keeps anyone from reading any file.
enum Read { kWhole = 0, kMixed = 1, kTold = 2, kUnreadable = 3 };

class TeamSetsKilledTest : public ReplacementFolderTest {
  protected:
    TeamSetsKilledTest() : ReplacementFolderTest("quellsim_team_sets_killed_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "several people need several user ids: only root may act as them";
        fs::permissions(dir, fs::perms::all);
        team = fs::canonical(dir) / "team";
        fs::create_directory(team);
        ASSERT_EQ(::chown(team.c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
        for (const char* name : {"a.sim", "b.sim", "c.sim", "d.sim"}) {
            files.push_back(team / name);
            writeText(files.back(), "old");
            ASSERT_EQ(::chown(files.back().c_str(), kFirst.uid, kTeam), 0);
            ASSERT_EQ(::chmod(files.back().c_str(), 0664), 0);
        }
        const unsigned seed = std::random_device{}();
        trace_.emplace(__FILE__, __LINE__, "seed " + std::to_string(seed));
        random_.seed(seed);
    }
    void TearDown() override {
        trace_.reset();
        ReplacementFolderTest::TearDown();
    }

    // A number of chance below `n`.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    unsigned seedOfChance() { return static_cast<unsigned>(random_()); }

    // Reads every file as `reader`, as a reader of a set does: each told nothing, or the read is told.
    Read read(const std::optional<User>& reader) {
        const Read r = static_cast<Read>(finishedAs(reader, [&] {
            std::vector<std::string> texts;
            for (const fs::path& f : files) {
                replacement::WaitBudget budget(std::chrono::milliseconds(30));
                if (!tidyBeforeReading(f, budget).mayRead())
                    return static_cast<int>(kTold);
                const FileContent content = readWholeFile(f);
                if (!content.ok()) {
                    std::fprintf(stderr, "%s as %u: %s\n", f.c_str(), ::geteuid(), content.error.c_str());
                    return static_cast<int>(kUnreadable);
                }
                texts.push_back(content.bytes);
            }
            for (const std::string& t : texts)
                if (t != texts.front()) {
                    std::fprintf(stderr, "read mixed: \"%s\" and \"%s\"\n", texts.front().c_str(), t.c_str());
                    return static_cast<int>(kMixed);
                }
            return static_cast<int>(kWhole);
        }));
        whole += r == kWhole;
        mixed += r == kMixed;
        unreadable += r == kUnreadable;
        return r;
    }

    // A change of one file beside the saves, as its people and their tools make them: its group,
    // its list (naming the reader, or none: everyone may read it either way), a tag, or its times.
    void change() {
        using Kind = replacement::AclEntry::Kind;
        const fs::path& f = files[below(files.size())];
        [[maybe_unused]] int done = 0;
        switch (below(4)) {
        case 0:
            done = ::chown(f.c_str(), static_cast<uid_t>(-1), below(2) ? kTeam : kOtherTeam);
            break;
        case 1:
            done = below(2) ? setAcl(f, aclBytes(6, {{Kind::User, kReader.uid, 4}}, 6, 4))
                            : ::removexattr(f.c_str(), "system.posix_acl_access");
            break;
        case 2: {
            const std::string tag = std::to_string(below(1000));
            done = ::setxattr(f.c_str(), "user.tag", tag.data(), tag.size(), 0);
            break;
        }
        default:
            done = ::utimes(f.c_str(), nullptr);
            break;
        }
    }

    // Every writer reads there once more, in an order of chance, completing what they left; then
    // the files are whole, or the last read is told why not. Every read must have found them whole
    // or been told, and could read every file.
    void endWithEveryWritersRead() {
        std::vector<std::size_t> order(kWriters.size());
        for (std::size_t w = 0; w < order.size(); ++w)
            order[w] = w;
        std::shuffle(order.begin(), order.end(), random_);
        for (const std::size_t w : order)
            read(kWriters[w]);
        const Read last = read(kReader);
        EXPECT_EQ(mixed, 0) << "reads found the files mixed";
        EXPECT_EQ(unreadable, 0) << "reads could not read a file";
        EXPECT_GT(whole, 0) << "no read was told nothing";
        std::printf("%d reads found the files whole, the last read %s\n", whole,
                    last == kWhole ? "whole" : "told");
    }

    fs::path team;
    std::vector<fs::path> files;
    int whole = 0, mixed = 0, unreadable = 0;

  private:
    std::mt19937 random_;
    std::optional<::testing::ScopedTrace> trace_;
};

std::string whoIs(std::size_t writer) {
    return kWriters[writer] ? std::to_string(kWriters[writer]->uid) : "root";
}

// A writer's program: sets over every file, each with a text of its own and written a while, until it
// is killed, by the test wherever it stands, or by itself, now and then, just before one of its
// renames or removals (most often once a set's record is written, before a file of it is put in
// place), where a kill at a moment of chance seldom falls.
pid_t startWriter(std::size_t writer, const std::vector<fs::path>& files, int generation, unsigned seed,
                  SetsGoneThrough* goneThrough) {
    const std::string who = whoIs(writer) + " " + std::to_string(generation) + ".";
    return startAs(kWriters[writer], [=] {
        std::minstd_rand chance(seed);
        const DyingAtFileCalls dying([&](const std::string& call) {
            const bool putInPlace = call.starts_with("rename ") && call.ends_with(".sim");
            return chance() % (putInPlace ? 3 : 40) == 0;
        });
        for (int round = 0;; ++round) {
            FileSetReplacement set;
            for (const fs::path& f : files)
                set.add(f);
            if (set.begin())
                continue;
            for (std::size_t i = 0; i < files.size(); ++i)
                set.write(i, who + std::to_string(round));
            // Written a while, as an extraction's outputs are, while the others' sets go on.
            std::this_thread::sleep_for(std::chrono::microseconds(chance() % 4000));
            if (!set.commit())
                goneThrough->count.fetch_add(1);
        }
        return 0;
    });
}

} // namespace

// Four people's programs stand stopped, and are let run by turns of chance, a few milliseconds at a
// time, alone or several together; between turns a program is killed wherever it stands, one killed
// is started again, a file is changed, or someone reads the files (a writer whose set was cut short
// completes it so).
TEST_F(TeamSetsKilledTest, ProgramsKilledAtRandomWithChangesBesideThemNeverLeaveASetReadMixed) {
    SetsGoneThrough* const goneThrough = SetsGoneThrough::shared();
    ASSERT_NE(goneThrough, nullptr);
    // A turn lasts a few milliseconds, about as long as a set takes in the program as it ships: a build
    // that takes longer over one (the sanitizers') has its turns as much longer. Measured on the
    // second of two sets of one program's, the first making the lock file.
    const int oneSet = finishedAs(kWriters.front(), [&] {
        if (replaceSet(files, "first") || replaceSet(files, "second"))
            return 255;
        const auto set = std::chrono::steady_clock::now();
        if (replaceSet(files, "measured"))
            return 255;
        const auto took = std::chrono::steady_clock::now() - set;
        return static_cast<int>(
            std::min<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 200));
    });
    ASSERT_LT(oneSet, 255) << "a set of the writer's alone did not go through";
    const long long slower = std::clamp<long long>(oneSet / 4, 1, 8);
    // Each writer's program, stopped; -1 where none is.
    std::vector<pid_t> programs(kWriters.size(), -1);
    std::vector<int> generations(kWriters.size(), 0);
    const auto start = [&](std::size_t w) {
        programs[w] = startWriter(w, files, generations[w]++, seedOfChance(), goneThrough);
        ::kill(programs[w], SIGSTOP);
        waitForState(programs[w], true);
    };
    for (std::size_t w = 0; w < kWriters.size(); ++w)
        start(w);
    int kills = 0, turns = 0;
    // Eight seconds of chance, and on a slow build (the sanitizers' on a busy machine) as many more
    // as it takes a set to go through at all, within a bound.
    const auto begun = std::chrono::steady_clock::now();
    const auto until = begun + std::chrono::seconds(8), atTheLatest = begun + std::chrono::seconds(45);
    for (auto now = begun; now < until || (goneThrough->count.load() == 0 && now < atTheLatest);
         now = std::chrono::steady_clock::now()) {
        const std::size_t what = below(12), w = below(kWriters.size());
        if (what < 5) {
            // A turn: some programs run a while, then stand stopped wherever they are.
            std::vector<pid_t> running;
            for (std::size_t p = 0; p < programs.size(); ++p)
                if (programs[p] > 0 && (p == w || below(3) == 0))
                    running.push_back(programs[p]);
            for (const pid_t p : running)
                ::kill(p, SIGCONT);
            std::this_thread::sleep_for(std::chrono::microseconds(slower * (200 + below(15000))));
            for (const pid_t p : running)
                ::kill(p, SIGSTOP);
            for (const pid_t p : running)
                waitForState(p, true);
            ++turns;
            for (pid_t& p : programs)
                if (p > 0 && ::waitpid(p, nullptr, WNOHANG) == p) {
                    p = -1; // it killed itself
                    ++kills;
                }
        } else if (what == 5 && programs[w] > 0) {
            ::kill(programs[w], SIGKILL);
            finishProgram(programs[w]);
            programs[w] = -1;
            ++kills;
        } else if (what == 6 && programs[w] < 0) {
            start(w);
        } else if (what < 9) {
            change();
        } else {
            read(kReaders[below(kReaders.size())]);
        }
    }
    for (const pid_t p : programs)
        if (p > 0) {
            ::kill(p, SIGKILL);
            finishProgram(p);
        }
    EXPECT_GT(goneThrough->count.load(), 0) << "no set went through";
    std::printf(
        "%d turns of up to %lld ms (a set alone took %d ms), %d programs killed, %d sets went through\n",
        turns, slower * 15, oneSet, kills, goneThrough->count.load());
    endWithEveryWritersRead();
}

// The same people, one program at a time: each set cut short just before a file call of chance (most
// often a rename of a new file over one of the files; else any rename, link or removal: of its
// records, or of what it completes of the writer's sets before it), or let run to its end; changes
// and reads between.
TEST_F(TeamSetsKilledTest, SetsCutShortAnywhereAndCompletedInAnyOrderAreNeverReadMixed) {
    int sets = 0, cut = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step) {
        const std::size_t what = below(10), w = below(kWriters.size());
        if (what < 4) {
            const bool renames = below(4) != 0;
            const std::size_t at = below(renames ? 5 : 12);
            const std::string text = whoIs(w) + " " + std::to_string(step);
            PausedWork work(
                [at, renames, count = std::size_t{0}](const std::string& call) mutable {
                    return (!renames || (call.starts_with("rename ") && call.ends_with(".sim"))) &&
                           count++ == at;
                },
                [&] {
                    if (kWriters[w] && !actAs(*kWriters[w]))
                        return 121;
                    return replaceSet(files, text) ? 1 : 0;
                });
            ++sets;
            if (work.paused() && below(4) != 0)
                ++cut; // killed where it stands, as `work` goes
            else if (work.paused())
                work.goOn();
        } else if (what < 5) {
            change();
        } else {
            read(kReaders[below(kReaders.size())]);
        }
    }
    std::printf("%d sets, %d cut short\n", sets, cut);
    endWithEveryWritersRead();
}
