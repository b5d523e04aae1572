// Two programs of the person's that save into the same folders, each started in an environment of
// its own: on two machines (each with its own runtime and cache folders), or on one machine but
// started another way (by su without -, without a runtime folder, with one that cannot be written,
// is full, refuses locks or is removed under it). Wherever each runs, they meet the same locks: every
// set of either succeeds, neither takes the other's files for a gone writer's, and each pair of
// files ends wholly one set's. As root, the programs run as an ordinary user, for whom a folder's
// permissions count.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The person: root's tests act as the ordinary user, whose folders these are.
bool becomeThePerson() {
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(OrdinaryUser::kUid) == 0 &&
           ::setuid(OrdinaryUser::kUid) == 0;
}

void giveToThePerson(const fs::path& p) {
    ASSERT_TRUE(OrdinaryUser::handOver(p)) << p;
}

// Where a program of the person's is started: what it finds in its environment.
struct Environment {
    const char* what;
    bool rootOnly; // needs a second user or a mount of its own
    // Made before the program starts, in the folder `place` that is this environment's alone.
    std::function<void(const fs::path& place)> make;
    // In the program's process, before it gives root's rights up: its variables, and anything that
    // needs root's rights.
    std::function<void(const fs::path& place)> enter;
    // Done to the environment while the program works; none when empty.
    std::function<void(const fs::path& place)> meanwhile;
};

void madeForThePerson(const fs::path& folder, fs::perms perms = fs::perms::owner_all) {
    fs::create_directories(folder);
    fs::permissions(folder, perms);
    giveToThePerson(folder);
}

void runtimeAndCache(const fs::path& run, const fs::path& cache) {
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
}

// Another machine: a runtime and a cache folder of its own.
const Environment kAnotherMachine = {
    "its own runtime and cache folders",
    false,
    [](const fs::path& place) {
        madeForThePerson(place / "run");
        madeForThePerson(place / "cache");
    },
    [](const fs::path& place) { runtimeAndCache(place / "run", place / "cache"); },
    {}};

const std::vector<Environment>& environments() {
    static const std::vector<Environment> list = {
        kAnotherMachine,
        {"another user's runtime folder, as su without - leaves it",
         true,
         [](const fs::path& place) {
             fs::create_directories(place / "run");
             fs::permissions(place / "run", fs::perms::owner_all); // root's, the other user's
             madeForThePerson(place / "cache");
         },
         [](const fs::path& place) { runtimeAndCache(place / "run", place / "cache"); },
         {}},
        {"no runtime folder named",
         false,
         [](const fs::path& place) { madeForThePerson(place / "cache"); },
         [](const fs::path& place) {
             ::unsetenv("XDG_RUNTIME_DIR");
             ::setenv("XDG_CACHE_HOME", (place / "cache").c_str(), 1);
         },
         {}},
        {"a runtime folder that is not there",
         false,
         [](const fs::path& place) { madeForThePerson(place / "cache"); },
         [](const fs::path& place) { runtimeAndCache(place / "missing", place / "cache"); },
         {}},
        {"a runtime and a cache folder that cannot be written",
         false,
         [](const fs::path& place) {
             madeForThePerson(place / "run", fs::perms::owner_read | fs::perms::owner_exec);
             madeForThePerson(place / "cache", fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path& place) { runtimeAndCache(place / "run", place / "cache"); },
         {}},
        {"a full runtime folder",
         true,
         [](const fs::path& place) { madeForThePerson(place / "run"); },
         [](const fs::path& place) {
             // A file system of one page of its own, filled up.
             const fs::path run = place / "run";
             const std::string options = "size=4k,mode=0700,uid=" + std::to_string(OrdinaryUser::kUid);
             if (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("tmpfs", run.c_str(), "tmpfs", 0, options.c_str()) != 0)
                 ::_exit(120);
             const int fd = ::open((run / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
             const std::string page(4096, 'f');
             while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
             }
             ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
             ::setenv("XDG_CACHE_HOME", (place / "run" / "cache").c_str(), 1);
         },
         {}},
        {"a runtime folder on a file system that refuses locks",
         false,
         [](const fs::path& place) {
             madeForThePerson(place / "run");
             madeForThePerson(place / "cache");
         },
         [](const fs::path& place) {
             runtimeAndCache(place / "run", place / "cache");
             // Held for the rest of the process.
             new FailedLooks(
                 LookCall::Lock, place / "run" / "quellsim-locks", [](const std::string&) { return true; },
                 ENOLCK);
         },
         {}},
        {"a runtime folder removed while it works (a logout)", false,
         [](const fs::path& place) {
             madeForThePerson(place / "run");
             madeForThePerson(place / "cache");
         },
         [](const fs::path& place) { runtimeAndCache(place / "run", place / "cache"); },
         [](const fs::path& place) { fs::remove_all(place / "run"); }},
    };
    return list;
}

class ProgramsApartTest : public test::ReplacementFolderTest {
  protected:
    ProgramsApartTest() : ReplacementFolderTest("quellsim_programs_apart_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        root = fs::canonical(dir);
        a = root / "a";
        b = root / "b";
    }

    // The folders a and b, each with the person's old file, and an environment's place.
    void prepare() {
        for (const fs::path& p : {a, b, root / "one", root / "two"}) {
            fs::remove_all(p);
            madeForThePerson(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        }
        writeText(a / "x", "old");
        writeText(b / "z", "old");
        for (const fs::path& p : {a / "x", b / "z"})
            giveToThePerson(p);
    }

    // Runs `work` as a program of the person's started in `env` (its place `place`): a child
    // process that gives its exit status.
    pid_t start(const Environment& env, const fs::path& place, const std::function<int()>& work) {
        const pid_t child = ::fork();
        if (child == 0) {
            env.enter(place);
            if (!becomeThePerson())
                ::_exit(121);
            ::_exit(work());
        }
        return child;
    }

    static int finish(pid_t child) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Nothing of the program's is left in the folders but the lock file.
    void expectNothingLeft() {
        const std::string lockFile = replacement::lockFileName();
        for (const fs::path& f : {a, b}) {
            EXPECT_TRUE(fs::exists(f / lockFile)) << "no lock file in " << f;
            const std::set<std::string> left = hiddenFiles(f);
            EXPECT_TRUE(left.empty()) << *left.begin() << " was left";
        }
    }

    fs::path root, a, b;
};

// `rounds` sets over a/x and b/z, each named by `who` and its round, each followed by a read of
// both files: the number of sets refused.
int setsAndReads(const fs::path& x, const fs::path& z, const std::string& who, int rounds) {
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        if (replaceSet({x, z}, who + " " + std::to_string(round)))
            ++refused;
        tidyBeforeReading(z);
        tidyBeforeReading(x);
    }
    return refused;
}

} // namespace

// One program in each environment and one on another machine, saving sets over a/x and b/z at the
// same time, round after round (with the environment changed under the first while it works):
// every set of both succeeds, and the pair ends wholly one set's with nothing left.
TEST_F(ProgramsApartTest, TwoProgramsInTwoEnvironmentsSavingSetsIntoOneFolderNeverMeetEachOthersFiles) {
    constexpr int kRounds = 40;
    for (const Environment& env : environments()) {
        if (env.rootOnly && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(env.what);
        prepare();
        env.make(root / "one");
        kAnotherMachine.make(root / "two");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const auto waitingForGo = [&](const std::string& who) {
            return [&, who] {
                char c;
                ::close(go[1]);
                if (::read(go[0], &c, 1) != 1)
                    return 122;
                return setsAndReads(a / "x", b / "z", who, kRounds);
            };
        };
        const pid_t first = start(env, root / "one", waitingForGo("first"));
        const pid_t second = start(kAnotherMachine, root / "two", waitingForGo("second"));
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "xx", 2), 2);
        ::close(go[1]);
        if (env.meanwhile) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            env.meanwhile(root / "one");
        }
        EXPECT_EQ(finish(first), 0) << "sets of the first program were refused";
        EXPECT_EQ(finish(second), 0) << "sets of the second program were refused";
        const std::string x = textOf(a / "x");
        EXPECT_EQ(textOf(b / "z"), x) << "the pair ended mixed";
        EXPECT_NE(x, "old");
        expectNothingLeft();
        if (::testing::Test::HasFailure())
            break; // one environment is enough to tell
    }
}

// A program part way through a set, in one environment, and another program of the person's, in
// another, reading and saving in the set's folders meanwhile: stopped with its new files made and
// marked, the other's reads and saves succeed and leave its files; stopped before its commit record
// is in place, the other's reads are told of the set rather than settle it. Either way the set then
// succeeds whole, and nothing is left.
TEST_F(ProgramsApartTest, AProgramPartWayThroughASetKeepsItsFilesFromTheOthersReadsAndSaves) {
    for (const Environment& env : environments()) {
        if (env.rootOnly && ::geteuid() != 0)
            continue;
        for (const bool writerInEnv : {true, false}) {
            const Environment& writerEnv = writerInEnv ? env : kAnotherMachine;
            const Environment& otherEnv = writerInEnv ? kAnotherMachine : env;
            SCOPED_TRACE(std::string(writerInEnv ? "the writer in " : "the reader in ") + env.what);
            // Between the set's beginning and its commit, then before its commit record.
            for (const bool beforeTheRecord : {false, true}) {
                SCOPED_TRACE(beforeTheRecord ? "stopped before its commit record"
                                             : "stopped before its commit");
                prepare();
                writerEnv.make(root / "one");
                otherEnv.make(root / "two");
                int stopped[2], goOn[2];
                ASSERT_EQ(::pipe(stopped), 0);
                ASSERT_EQ(::pipe(goOn), 0);
                const auto atCommitRecord = [](const std::string& call) { return call.ends_with(".commit"); };
                std::optional<PausedWork> writer;
                pid_t writerPid = -1;
                const auto work = [&] {
                    if (beforeTheRecord)
                        return replaceSet({a / "x", b / "z"}, "new") ? 1 : 0;
                    FileSetReplacement set;
                    set.add(a / "x");
                    set.add(b / "z");
                    if (set.begin())
                        return 2;
                    set.write(0, "new");
                    set.write(1, "new");
                    (void)!::write(stopped[1], "x", 1);
                    char c;
                    if (::read(goOn[0], &c, 1) != 1)
                        return 3;
                    return set.commit() ? 1 : 0;
                };
                if (beforeTheRecord) {
                    writer.emplace(atCommitRecord, [&] {
                        writerEnv.enter(root / "one");
                        return becomeThePerson() ? work() : 121;
                    });
                    ASSERT_TRUE(writer->paused()) << "the set never wrote its commit record";
                } else {
                    writerPid = start(writerEnv, root / "one", work);
                    char c;
                    ASSERT_EQ(::read(stopped[0], &c, 1), 1) << "the set was not begun";
                }
                if (writerEnv.meanwhile)
                    writerEnv.meanwhile(root / "one");

                const pid_t other = start(otherEnv, root / "two", [&] {
                    replacement::WaitBudget budget(std::chrono::milliseconds(300));
                    int wrong = 0;
                    for (const fs::path& read : {b / "z", a / "x"}) {
                        const bool told = !tidyBeforeReading(read, budget).mayRead();
                        // Read without a word, the file is still the old one: the set is not in place.
                        if (!told && textOf(read) != "old")
                            wrong |= 1;
                    }
                    // The other's saves go on beside the set, which holds no folder before it commits.
                    if (!beforeTheRecord)
                        for (const fs::path& folder : {b, a})
                            if (writeFileAtomically(folder / "m.sim", "saved"))
                                wrong |= 2;
                    return wrong;
                });
                EXPECT_EQ(finish(other), 0) << "the other program read a mixed pair or could not save";
                if (!beforeTheRecord)
                    (void)!::write(goOn[1], "x", 1);
                const int set = beforeTheRecord ? writer->goOn() : finish(writerPid);
                for (int fd : {stopped[0], stopped[1], goOn[0], goOn[1]})
                    ::close(fd);
                EXPECT_EQ(set, 0) << "the set was refused";
                EXPECT_EQ(textOf(a / "x"), "new");
                EXPECT_EQ(textOf(b / "z"), "new");
                expectNothingLeft();
                if (::testing::Test::HasFailure())
                    return; // one case is enough to tell
            }
        }
    }
}

namespace {

// What a program of the person's may be told when its lock file is removed or replaced under it;
// never the system's own words for a file that went.
bool namesItsCause(const std::string& refusal) {
    const bool known =
        refusal.starts_with("The lock file .quellsim-lock of the folder ") ||
        refusal.find(" is in use by a save that began before its lock file ") != std::string::npos ||
        refusal.find(" is in use by another save that has not ended") != std::string::npos ||
        refusal.find("is removed or replaced again and again") != std::string::npos;
    return known && refusal.find("No such file") == std::string::npos &&
           refusal.find("Stale file handle") == std::string::npos;
}

} // namespace

// Two programs of the person's saving sets over a/x and b/z in opposite orders, round after round,
// while a third removes the folders' lock files or renames copies over them (as rm, git clean or a
// sync tool would) every few milliseconds. Stopped now and then, a read that is told of nothing
// never finds the pair mixed; the pair ends wholly one set's, that of a set no later set overtook;
// every set refused says why; and once the lock files are left alone, sets go on with nothing left.
TEST_F(ProgramsApartTest, LockFilesRemovedAndReplacedUnderTwoProgramsNeverMixASet) {
    // Each program tries until this many of its sets went through (or, bounded generously, until a
    // machine too busy to let sets end between two replacements has had a long while).
    constexpr int kRounds = 3000, kDone = 40, kSeconds = 300;
    prepare();
    const std::optional<User> person = User{OrdinaryUser::kUid, OrdinaryUser::kUid, {}};
    const fs::path logs[] = {root / "one" / "log", root / "two" / "log"};
    SetsGoneThrough* const goneThrough = SetsGoneThrough::shared();
    ASSERT_TRUE(goneThrough);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto waitingForGo = [&](std::function<int()> work) {
        return [&, work] {
            char c;
            ::close(go[1]);
            return ::read(go[0], &c, 1) == 1 ? work() : 122;
        };
    };
    const pid_t first = startAs(
        person, waitingForGo([&] {
            return setsLogged({a / "x", b / "z"}, "first", kRounds, logs[0], kDone, kSeconds, goneThrough);
        }));
    const pid_t second = startAs(
        person, waitingForGo([&] {
            return setsLogged({b / "z", a / "x"}, "second", kRounds, logs[1], kDone, kSeconds, goneThrough);
        }));
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t replacer = startAs(person, [&] {
        ::close(stop[1]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        unsigned turn = 0;
        char c;
        while (::read(stop[0], &c, 1) < 0) {
            const fs::path folder = (turn & 1) ? b : a;
            const fs::path lock = folder / replacement::lockFileName(), copy = folder / ".sync-copy";
            std::error_code ec;
            if ((turn >> 1) % 3 == 0) {
                fs::remove(lock, ec);
            } else if (fs::copy_file(lock, copy, fs::copy_options::overwrite_existing, ec)) {
                fs::rename(copy, lock, ec);
            }
            ++turn;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            // After every few, a pause until a set or two went through, however slow the sets are
            // on this machine (bounded generously), or until the programs have ended.
            const int seen = goneThrough->count.load();
            for (int wait = 0; turn % 8 == 0 && wait < 30000 && goneThrough->count.load() < seen + 2 &&
                               ::read(stop[0], &c, 1) < 0;
                 ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    });
    ::close(go[0]);
    ::close(stop[0]);
    if (first <= 0 || second <= 0 || replacer <= 0) {
        ::close(go[1]);
        ::close(stop[1]);
        for (const pid_t p : {first, second, replacer})
            finishProgram(p);
        FAIL() << "a program could not be started";
    }
    std::optional<StoppedReads> reads;
    reads.emplace(std::vector<pid_t>{first, second}, std::vector<fs::path>{a / "x", b / "z"});
    ASSERT_EQ(::write(go[1], "xx", 2), 2);
    ::close(go[1]);
    reads->endOfPrograms();
    EXPECT_EQ(finishProgram(first), 0);
    EXPECT_EQ(finishProgram(second), 0);
    ::close(stop[1]);
    EXPECT_EQ(finishProgram(replacer), 0);

    EXPECT_GT(reads->reads(), 10) << "the programs were hardly ever read while they stood";
    EXPECT_TRUE(reads->mixed().empty())
        << reads->mixed().size() << " reads found the pair mixed, first " << reads->mixed().front();
    std::vector<SetTried> sets = readLog(logs[0]), second_ = readLog(logs[1]);
    sets.insert(sets.end(), second_.begin(), second_.end());
    int done = 0;
    for (const SetTried& s : sets) {
        done += s.done;
        EXPECT_TRUE(s.done || namesItsCause(s.text)) << s.text;
    }
    EXPECT_GE(done, kDone / 4) << "hardly any set went through in " << sets.size();

    const std::string x = textOf(a / "x");
    EXPECT_EQ(textOf(b / "z"), x) << "the pair ended mixed";
    const auto lost = lostAfter(sets, x);
    EXPECT_FALSE(lost) << *lost;
    const pid_t last = startAs(person, [&] { return replaceSet({a / "x", b / "z"}, "last") ? 1 : 0; });
    EXPECT_EQ(finishProgram(last), 0);
    EXPECT_EQ(textOf(a / "x"), "last");
    expectNothingLeft();
}

// One folder reached by two paths (a bind mount of a elsewhere, named after b): two programs of the
// person's save sets naming it by each path, one over a/x and b/z, the other over b/z and c/x. The
// folders are locked in the order of what they are, so neither ever waits on the other for long,
// and every set goes through.
TEST_F(ProgramsApartTest, AFolderReachedByTwoPathsNeverMakesTwoSetsWaitOnEachOther) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second path of a folder needs a mount of its own: only root may make one";
    constexpr int kRounds = 100;
    prepare();
    const fs::path c = root / "c";
    fs::create_directory(c);
    const std::optional<User> person = User{OrdinaryUser::kUid, OrdinaryUser::kUid, {}};
    const fs::path logs[] = {root / "one" / "log", root / "two" / "log"};
    // The mount lives in a namespace of its own, where both programs run.
    const pid_t mounts = ::fork();
    if (mounts == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(a.c_str(), c.c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        const pid_t first = startAs(person, [&] {
            return setsLogged({a / "x", b / "z"}, "first", kRounds, logs[0]);
        });
        const pid_t second = startAs(person, [&] {
            return setsLogged({b / "z", c / "x"}, "second", kRounds, logs[1]);
        });
        ::_exit(finishProgram(first) == 0 && finishProgram(second) == 0 ? 0 : 1);
    }
    const int status = finishProgram(mounts);
    if (status == 77)
        GTEST_SKIP() << "the system does not let the test mount";
    EXPECT_EQ(status, 0);
    std::vector<SetTried> sets = readLog(logs[0]), more = readLog(logs[1]);
    sets.insert(sets.end(), more.begin(), more.end());
    ASSERT_EQ(sets.size(), 2u * kRounds);
    long long longest = 0;
    for (const SetTried& s : sets) {
        EXPECT_TRUE(s.done) << s.text;
        longest = std::max(longest, s.end - s.start);
    }
    // A set that waited on its own lock would wait the whole lock wait, however busy the machine.
    EXPECT_LT(longest, std::chrono::nanoseconds(replacement::kLockWait).count())
        << "a set waited " << longest / 1'000'000 << " ms";
    EXPECT_EQ(textOf(b / "z"), textOf(a / "x"));
    expectNothingLeft();
}
