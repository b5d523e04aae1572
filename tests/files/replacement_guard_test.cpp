// The guards of the file replacement that only files found in a folder, or another writer at the
// same moment, put to the test: a journal acts only on its own folder's files, named by the rules
// and recorded by it; a file that merely looks like one of the program's is left with every name
// it has; writers in one folder wait for each other and never for ever; and a set's leftovers go in
// an order that a kill cannot turn into a kept file for good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "held_in_child.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::replacement;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The name is there, whatever it names (a link is not followed).
bool named(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A set's commit record as a writer killed during its commit leaves it, written by nobody who
// still holds it: one folder (as `folder` spells it, with `real`'s identity), one target `name`
// whose new file waits as `temp`.
void leaveCommitRecord(const fs::path& folder, const fs::path& real, const std::string& name,
                       const fs::path& temp, const std::string& tempTag) {
    SetRecord record;
    record.commitTag = newTag();
    record.folders.push_back({folder, *folderIdOf(real), ""});
    SetEntry e;
    e.name = name;
    e.tempTag = tempTag;
    e.temp = *stampOf(temp);
    if (const auto old = stampOf(real / name)) {
        e.hadOld = true;
        e.old = *old;
    }
    record.entries.push_back(e);
    writeText(real / commitName(record.commitTag), recordText(record));
}

// The name under which an earlier build kept a set's old file while it committed; this one keeps
// none, so every such name is a person's.
std::string keptByAnEarlierBuild(const std::string& target, const std::string& tag) {
    return "." + target + ".quellsim-" + tag + ".old";
}

class ReplacementGuardTest : public test::ReplacementFolderTest {
  protected:
    ReplacementGuardTest() : ReplacementFolderTest("quellsim_guard_") {}
};

} // namespace

// A record names one file of the folder it was written for, and that folder by its absolute
// path. An entry whose name reaches into another folder, with a new file of that name's shape
// waiting beside the record, would rename it over the file it points at; a record whose folder is
// relative is no record this program writes, and is not acted on even where the current folder
// makes it resolve to its own: neither over a file there, nor where no file of the target's name
// exists yet (a new file would appear from nowhere).
TEST_F(ReplacementGuardTest, AJournalEntryActsOnlyOnAFileOfItsOwnFolderNamedByAnAbsolutePath) {
    const fs::path reads = fs::canonical(dir) / "reads", precious = fs::canonical(dir) / "home";
    fs::create_directories(reads);
    fs::create_directories(precious);
    const struct {
        const char* what;
        fs::path folder; // as the record names it
        std::string name;
        fs::path victim; // what acting on the record would overwrite or make
    } cases[] = {
        {"a name with a folder in it", reads, "../home/precious.txt", precious / "precious.txt"},
        {"a relative folder", fs::relative(reads, dir), "LPAR.RPT", reads / "LPAR.RPT"},
        {"a relative folder, the target not there yet", fs::relative(reads, dir), "NEW.RPT",
         reads / "NEW.RPT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool existed = c.victim.filename() != "NEW.RPT";
        if (existed)
            writeText(c.victim, "keep me");
        // The waiting new file, named as the record's own rules name it, in the record's folder.
        const std::string tag = newTag();
        const fs::path planted = reads / partialName(c.name, tag);
        writeText(planted, "planted");
        leaveCommitRecord(c.folder, reads, c.name, planted, tag);
        fs::current_path(dir); // where the relative folder resolves to the record's own
        EXPECT_FALSE(writeFileAtomically(reads / "model.sim", "model"));
        tidyBeforeReading(reads / "LPAR.RPT");
        fs::current_path(home);
        if (existed) {
            EXPECT_EQ(textOf(c.victim), "keep me");
        } else {
            EXPECT_FALSE(named(c.victim)) << "a new file appeared from a record that is not the program's";
        }
        for (const auto& e : fs::directory_iterator(reads))
            fs::remove(e.path());
    }
}

// A set is completed only from the files and the records it wrote: a new file that is not the
// one recorded (another inode), a journal that differs from the commit record by one byte, or a
// waiting file that is a second name of a person's file is never put in place. The folder of the
// commit record still completes its own part, so the set is not whole: every read of it is told
// so, and a person's file keeps every name it has. The records as the program writes them show
// that the same folders are otherwise completed.
TEST_F(ReplacementGuardTest, ASetIsCompletedOnlyFromTheFilesAndTheJournalsItRecorded) {
    const fs::path one = fs::canonical(dir) / "one", two = fs::canonical(dir) / "two";
    const struct {
        const char* what;
        bool completed;
        // Changes the files a killed set left before the next save in folder `one`.
        std::function<void(const SetRecord& record)> change;
    } cases[] = {
        {"the records as written", true, [](const SetRecord&) {}},
        {"a new file that is not the one recorded", false,
         [&](const SetRecord& record) {
             // Made before the recorded one goes, so that it cannot be given its inode.
             writeText(two / "another", "new B, another file");
             fs::rename(two / "another", two / partialName("B.RPT", record.entries[1].tempTag));
         }},
        {"a journal that differs by one byte", false,
         [&](const SetRecord& record) {
             const fs::path journal = two / journalName(record.folders[1].journalTag);
             std::string text = textOf(journal);
             // The last digit of the last number: when the old B.RPT last changed.
             const std::size_t digit = text.size() - 2;
             text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
             fs::remove(journal);
             writeText(journal, text);
         }},
        {"a waiting file that is a second name of a person's file", false,
         [&](const SetRecord& record) {
             // The person's notes, given the recorded file's inode by a second name.
             const fs::path temp = two / partialName("B.RPT", record.entries[1].tempTag);
             fs::rename(temp, two / "notes.txt");
             fs::create_hard_link(two / "notes.txt", temp);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(one);
        fs::remove_all(two);
        fs::create_directories(one);
        fs::create_directories(two);
        const fs::path a = one / "A.RPT", b = two / "B.RPT";
        writeText(a, "old A");
        writeText(b, "old B");
        // What a set killed after writing its records and before its first rename leaves: each
        // new file waiting, the journal in `two`, the commit record in `one`.
        const SetRecord record = leaveKilledSet({a, b}, true);
        c.change(record);
        const fs::path notes = two / "notes.txt",
                       lookAlike = two / partialName("B.RPT", record.entries[1].tempTag);
        const bool personsFile = named(notes);

        EXPECT_FALSE(writeFileAtomically(one / "model.sim", "model"));
        EXPECT_FALSE(writeFileAtomically(two / "model.sim", "model"));
        EXPECT_EQ(textOf(a), "new A.RPT");
        EXPECT_EQ(textOf(b), c.completed ? "new B.RPT" : "old B");
        for (const fs::path& read : {a, b})
            EXPECT_EQ(tidyBeforeReading(read).mayRead(), c.completed) << read;
        if (personsFile) {
            EXPECT_TRUE(named(lookAlike)) << "a name of the person's file was taken";
            EXPECT_EQ(inodeOf(lookAlike), inodeOf(notes));
        }
    }
}

// Files named like the program's own that are not its own are left as they are: a temporary that
// is a second name of a person's file keeps that name, and a file named as an old file an earlier
// build kept may be the only copy of the old content, or a person's second name of a file. The
// program's own leftover of the same shape, a temporary nobody holds, goes.
TEST_F(ReplacementGuardTest, ALookAlikeFileIsKeptWithEveryNameItHas) {
    const auto secondNameOfTheNotes = [&](const std::string& tag) {
        const fs::path p = dir / partialName("notes.txt", tag);
        fs::create_hard_link(dir / "notes.txt", p);
        return p;
    };
    const struct {
        const char* what;
        // Plants the file under `name`, beside the person's notes.txt and the target WKL.RPT.
        std::function<fs::path(const std::string& tag)> plant;
        bool kept;
        const char* unseen = nullptr; // a name whose stat fails while the folder is tidied
    } cases[] = {
        {"a temporary that is a second name of a person's file", secondNameOfTheNotes, true},
        {"a temporary that is a second name of a person's file that cannot be looked at",
         secondNameOfTheNotes, true, "notes.txt"},
        {"a kept file that is no longer a second name of its target",
         [&](const std::string& tag) {
             const fs::path p = dir / keptByAnEarlierBuild("WKL.RPT", tag);
             writeText(p, "the only copy of the old content");
             return p;
         },
         true},
        {"a kept file whose target is gone",
         [&](const std::string& tag) {
             const fs::path p = dir / keptByAnEarlierBuild("GONE.RPT", tag);
             writeText(p, "the only copy of the old content");
             return p;
         },
         true},
        {"a temporary of the program's that nobody holds",
         [&](const std::string& tag) {
             const fs::path p = dir / partialName("WKL.RPT", tag);
             writeText(p, "left by a killed save");
             return p;
         },
         false},
        {"a kept file that is a second name of its target",
         [&](const std::string& tag) {
             const fs::path p = dir / keptByAnEarlierBuild("WKL.RPT", tag);
             fs::create_hard_link(dir / "WKL.RPT", p);
             return p;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove(e.path());
        writeText(dir / "notes.txt", "notes");
        writeText(dir / "WKL.RPT", "workloads");
        const fs::path planted = c.plant(newTag());
        const std::string text = textOf(planted);
        {
            std::optional<FailedLooks> unseen;
            if (c.unseen)
                unseen.emplace(
                    LookCall::Stat, fs::canonical(dir), [&](const std::string& n) { return n == c.unseen; },
                    EIO);
            EXPECT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
            if (unseen) {
                EXPECT_GT(unseen->failed(), 0) << "the second name was never looked at";
            }
        }
        EXPECT_EQ(named(planted), c.kept);
        if (c.kept) {
            EXPECT_EQ(textOf(planted), text);
        }
        EXPECT_EQ(textOf(dir / "notes.txt"), "notes");
        EXPECT_EQ(textOf(dir / "WKL.RPT"), "workloads");
    }
}

namespace {

// What is on the disk does not matter to who waits for whom: the writers skip their syncs.
int noSync(int) {
    return 0;
}

// A writer of a set over `targets` in a child process of its own: it begins the set and says so,
// commits when told to, and reports whether the commit was refused and how long it took.
class SetWriter {
  public:
    explicit SetWriter(const std::vector<fs::path>& targets) {
        int go[2], ready[2], result[2];
        if (::pipe(go) != 0 || ::pipe(ready) != 0 || ::pipe(result) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            replacement::setSyncForTesting(noSync);
            FileSetReplacement set;
            for (const fs::path& t : targets)
                set.add(t);
            const bool begun = !set.begin();
            for (std::size_t i = 0; i < targets.size(); ++i)
                set.write(i, "new");
            (void)!::write(ready[1], "x", 1);
            char c;
            (void)!::read(go[0], &c, 1);
            const auto started = std::chrono::steady_clock::now();
            const bool refused = !begun || set.commit().has_value();
            const long report[2] = {refused ? 1L : 0L,
                                    static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - started)
                                                          .count())};
            (void)!::write(result[1], report, sizeof report);
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(ready[1]);
        ::close(result[1]);
        go_ = go[1];
        char c;
        ready_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        result_ = result[0];
    }
    ~SetWriter() {
        ::close(go_);
        ::close(result_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return pid_ > 0 && ready_; }
    pid_t pid() const { return pid_; }
    void commit() { (void)!::write(go_, "x", 1); }
    // The commit's outcome: refused, and how long it took (ms); {-1, -1} when the writer died.
    std::pair<long, long> outcome() {
        long report[2] = {-1, -1};
        if (::read(result_, report, sizeof report) != static_cast<ssize_t>(sizeof report))
            return {-1, -1};
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return {report[0], report[1]};
    }

  private:
    pid_t pid_ = -1;
    int go_ = -1, result_ = -1;
    bool ready_ = false;
};

// True when someone holds the folder's lock (byte 0 of its lock file), seen without taking it: a
// look that took it, however briefly, would keep a writer from it meanwhile.
bool lockHeld(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    const int fd = ::open((folder / lockFileName(st)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Whether `done` comes true before `limit` has passed.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + limit; !done();) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

// Two writers commit sets over the same two folders at the same time, one naming them in the
// opposite order of the other. Neither ever holds the lock the other waits for while it waits
// for the other's: no commit is refused and none waits the whole lock wait. The moment where
// that could happen is made to happen: the first writer holds the folder it takes first (the one
// whose inode number is lower, whichever name the system gave it) and waits for the other, which
// another save holds, and stops there; the second commits, the other folder comes free; then the
// first goes on.
TEST_F(ReplacementGuardTest, WritersNamingTwoFoldersInOppositeOrdersNeverWaitOnEachOther) {
    const fs::path one = dir / "one", two = dir / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    // Another program may free an inode between the two folders' making: `two` may come first.
    const bool oneFirst = inodeOf(one) < inodeOf(two);
    const fs::path& takenFirst = oneFirst ? one : two;
    const fs::path& takenSecond = oneFirst ? two : one;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SetWriter first({one / "A1.RPT", two / "B1.RPT"});
        SetWriter second({two / "B2.RPT", one / "A2.RPT"});
        ASSERT_TRUE(first.ready() && second.ready());
        FolderLock save(takenSecond, kLockWait);
        ASSERT_TRUE(save.held());
        first.commit();
        // However long a busy machine takes to run it; a writer that waited for the held folder
        // first would never take the other before its whole wait was over.
        ASSERT_TRUE(within(2 * kLockWait, [&] { return lockHeld(takenFirst); }))
            << "the first writer never took " << takenFirst.filename();
        ::kill(first.pid(), SIGSTOP);
        ASSERT_TRUE(waitForState(first.pid(), true)) << "the first writer could not be stopped";
        second.commit();
        save.release();
        // A writer that took the folders in the order it names them would take the freed one now,
        // and wait for the first writer's: a while is given for that to show.
        EXPECT_FALSE(within(300ms, [&] { return lockHeld(takenSecond); }))
            << "the second writer took " << takenSecond.filename() << " before " << takenFirst.filename();
        ::kill(first.pid(), SIGCONT);
        const auto [firstRefused, firstMs] = first.outcome();
        const auto [secondRefused, secondMs] = second.outcome();
        EXPECT_EQ(firstRefused, 0);
        EXPECT_EQ(secondRefused, 0);
        EXPECT_LT(std::max(firstMs, secondMs), kLockWait.count()) << "a commit waited the whole lock wait";
        if (firstRefused || secondRefused)
            break; // a wait of the whole lock wait is enough to tell
    }
}

// A single save's commit waits while another replacement holds its folder (that one's kept old
// files and undoing must not meet a file renamed in the middle): the file stays old until the lock
// is released, then the save completes.
TEST_F(ReplacementGuardTest, ASavesCommitWaitsForTheFolderAnotherHolds) {
    const fs::path target = dir / "model.sim";
    writeText(target, "old");
    FileReplacement save(target);
    ASSERT_FALSE(save.begin());
    save.write("new");

    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const FolderLock lock(dir, kLockWait);
        (void)!::write(held[1], lock.held() ? "x" : "-", 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'x') << "the other save could not take the folder";
    auto committed = std::async(std::launch::async, [&] { return save.commit(); });
    EXPECT_EQ(committed.wait_for(500ms), std::future_status::timeout) << "the commit did not wait";
    EXPECT_EQ(textOf(target), "old");
    (void)!::write(release[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
    EXPECT_EQ(committed.get(), std::nullopt);
    EXPECT_EQ(textOf(target), "new");
}

// A set in one folder keeps no old file: once every target is renamed into place, the one thing
// it removes is its commit record. Killed right after that removal, the set is wholly new and the
// next save in the folder finds nothing of it. (A set that kept its old files would remove them
// first, and a kill between the two would leave files nobody removes.)
TEST_F(ReplacementGuardTest, ASetKilledWhileItRemovesItsLeftoversLeavesNoKeptFile) {
    const std::vector<fs::path> targets = {dir / "WKL.RPT", dir / "RWKL.RPT", dir / "LPAR.RPT"};
    for (const fs::path& t : targets)
        writeText(t, "old");
    // What every commit record's name begins and ends with, around its tag.
    const std::string probe = commitName("TAG");
    const std::string recordStart = probe.substr(0, probe.find("TAG")),
                      recordEnd = probe.substr(probe.find("TAG") + 3);

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_DELETE), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::_exit(replaceSet(targets, "new") ? 1 : 0);
    }
    // The first name the writer removes.
    std::string first;
    for (const auto until = std::chrono::steady_clock::now() + 20s;
         first.empty() && std::chrono::steady_clock::now() < until;) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        alignas(inotify_event) char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        if (n > 0)
            first = reinterpret_cast<const inotify_event*>(events)->name;
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(watch);
    ASSERT_FALSE(first.empty()) << "the writer removed nothing";
    EXPECT_TRUE(first.starts_with(recordStart) && first.ends_with(recordEnd))
        << "the set removed " << first << " before its commit record";
    for (const fs::path& t : targets)
        EXPECT_EQ(textOf(t), "new") << t << " was not in place when the commit record went";

    EXPECT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
    for (const fs::path& t : targets)
        EXPECT_EQ(textOf(t), "new") << t;
    EXPECT_TRUE(hiddenFiles(dir).empty()) << *hiddenFiles(dir).begin();
}

namespace {

// Another user of a shared folder who has made files under the names `names` and keeps them (a
// live program of theirs holding each one), until it goes.
class NamesTakenFirst {
  public:
    NamesTakenFirst(const fs::path& folder, const std::vector<std::string>& names)
        : child_([&] {
              std::size_t made = 0;
              for (const std::string& name : names) {
                  const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                  made += fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
              }
              return made == names.size() ? 1 : 0;
          }) {}
    bool taken() const { return child_.answer() == 1; }

  private:
    HeldInChild child_;
};

// Every name that follows `name` by a count: each run of decimal digits in it counted on by 1 to
// `ahead`, with `target` in place of `seenTarget` where the name carries one.
std::vector<std::string> namesFollowing(const std::string& name, const std::string& seenTarget,
                                        const std::string& target, int ahead) {
    std::vector<std::string> guesses;
    std::string base = name;
    if (const std::size_t at = base.find(seenTarget); at != std::string::npos)
        base.replace(at, seenTarget.size(), target);
    for (std::size_t start = 0; start < base.size();) {
        if (!std::isdigit(static_cast<unsigned char>(base[start]))) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < base.size() && std::isdigit(static_cast<unsigned char>(base[end])))
            ++end;
        const std::string digits = base.substr(start, std::min<std::size_t>(end - start, 18));
        for (int step = 1; step <= ahead; ++step)
            guesses.push_back(base.substr(0, start) + std::to_string(std::stoull(digits) + step) +
                              base.substr(end));
        start = end;
    }
    return guesses;
}

} // namespace

// A person who shares a folder with the program (a sticky folder, as /tmp is) and has seen one of
// its temporary names makes, first, every name that would follow it by a count, for the model and
// for an extraction's outputs, and keeps them: the program's saves and extractions there still
// succeed, since no name it draws can be told from names seen before.
TEST_F(ReplacementGuardTest, ANameSeenGivesAwayNoOtherName) {
    fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
    FileReplacement seen(dir / "model.sim");
    ASSERT_FALSE(seen.begin());
    std::string seenName; // the temporary file's
    for (const auto& e : fs::directory_iterator(dir))
        if (!isLockFileName(e.path().filename().string()))
            seenName = e.path().filename().string();
    ASSERT_FALSE(seenName.empty());
    std::vector<std::string> guesses;
    for (const std::string target : {"model.sim", "WKL.RPT", "RWKL.RPT"}) {
        const auto more = namesFollowing(seenName, "model.sim", target, 24);
        guesses.insert(guesses.end(), more.begin(), more.end());
    }
    const NamesTakenFirst person(dir, guesses);
    ASSERT_TRUE(person.taken());

    seen.write("seen");
    EXPECT_EQ(seen.commit(), std::nullopt);
    for (int save = 0; save < 3; ++save)
        EXPECT_EQ(writeFileAtomically(dir / "model.sim", "saved"), std::nullopt) << "save " << save;
    const auto refused = replaceSet({dir / "WKL.RPT", dir / "RWKL.RPT"}, "extracted");
    EXPECT_FALSE(refused) << refused->text;
    EXPECT_EQ(textOf(dir / "model.sim"), "saved");
}

// Only what the program itself could have written is ever removed: a person's second name of a
// file in the exact shape of the old file an earlier build kept (while the file has a third name),
// and temporary and record names whose tag the program never draws (a leading zero, a digit more
// or less, capitals, an earlier build's shapes) stay with what they hold, though nobody holds them.
// The program's own temporary of the same folder goes.
TEST_F(ReplacementGuardTest, OnlyWhatTheProgramCouldHaveWrittenIsRemoved) {
    writeText(dir / "notes.txt", "my notes");
    fs::create_hard_link(dir / "notes.txt", dir / "notes copy.txt");
    const std::string tag = newTag();
    const std::string secondNames[] = {
        keptByAnEarlierBuild("notes.txt", "12345-0-5eed5eed"),
        keptByAnEarlierBuild("notes.txt", tag),
    };
    for (const std::string& name : secondNames)
        fs::create_hard_link(dir / "notes.txt", dir / name);
    const std::string lookAlikes[] = {
        ".m.sim.quellsim-12345-0-05eed5ee.partial",  // an earlier build's shape, a leading zero
        ".m.sim.quellsim-12345-0-5eed5eed5.partial", // an earlier build's shape, a digit more
        ".m.sim.quellsim-12345-0-5eed5eed.partial",  // an earlier build's very shape
        ".m.sim.quellsim-0" + tag.substr(1) + ".partial",
        ".m.sim.quellsim-" + tag + "5.partial",
        ".m.sim.quellsim-" + tag.substr(1) + ".partial",
        ".m.sim.quellsim-" + std::string(16, 'A') + ".partial",
        ".quellsim-set.0" + tag.substr(1) + ".journal",
        ".quellsim-set." + tag + "5.commit",
        ".quellsim-set.12345-0-5eed5eed.journal",
    };
    for (const std::string& name : lookAlikes)
        writeText(dir / name, "a person's " + name);
    const fs::path own = dir / partialName("m.sim", newTag());
    writeText(own, "left by a killed save");

    ASSERT_FALSE(writeFileAtomically(dir / "m.sim", "model"));
    for (const std::string& name : secondNames)
        EXPECT_EQ(textOf(dir / name), "my notes") << name;
    EXPECT_EQ(fs::hard_link_count(dir / "notes.txt"), 4u);
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(textOf(dir / name), "a person's " + name);
    EXPECT_FALSE(named(own));
}

// The wait a tidy spends on the folder of a set's commit record, held by another, comes out of
// the one allowance of the operation it is part of: an operation of two reads with an allowance
// of 3 s, whose first waits for a held folder of a set (2 s) and whose second for a held folder of
// its own, ends after 3 s, not 5.
TEST_F(ReplacementGuardTest, TheWaitForASetsOtherFolderIsChargedToTheOneAllowance) {
    const fs::path first = fs::canonical(dir) / "first", second = fs::canonical(dir) / "second",
                   other = fs::canonical(dir) / "other";
    for (const fs::path& f : {first, second, other})
        fs::create_directories(f);
    writeText(first / "X.RPT", "old");
    writeText(second / "Y.RPT", "old");
    leaveKilledSet({other / "Z.LPR", first / "X.RPT"}, true);
    FolderLock heldOther(other, 0ms), heldSecond(second, 0ms);
    ASSERT_TRUE(heldOther.held() && heldSecond.held());

    WaitBudget budget(3s);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(tidyBeforeReading(first / "X.RPT", budget).mayRead());
    EXPECT_LE(budget.left(), 1100ms) << "the wait for the set's other folder was not charged";
    tidyBeforeReading(second / "Y.RPT", budget);
    const auto waited = std::chrono::steady_clock::now() - started;
    heldOther.release();
    heldSecond.release();
    EXPECT_GE(waited, 2900ms);
    // Not charged, the waits would take 2 s and 3 s, however quick the machine.
    EXPECT_LT(waited, 5s);
}

// A copy of a folder in the middle of a set, made with hard links (every file of it another name
// of the original's) and a plain copy of the journal, is not the folder the journal names: a save
// and a read there act neither in the copy nor in the set's folders. Once the copy is gone, the set
// is completed as if it had never been made.
TEST_F(ReplacementGuardTest, AHardLinkedCopyOfAFolderNeverSettlesTheOriginal) {
    const fs::path a = fs::canonical(dir) / "a", b = fs::canonical(dir) / "b",
                   copy = fs::canonical(dir) / "b copy";
    fs::create_directories(a);
    fs::create_directories(b);
    writeText(a / "X.RPT", "old X");
    writeText(b / "Z.LPR", "old Z");
    const SetRecord record = leaveKilledSet({a / "X.RPT", b / "Z.LPR"}, true);
    fs::create_directories(copy);
    const std::string journal = journalName(record.folders[1].journalTag);
    for (const auto& e : fs::directory_iterator(b))
        if (e.path().filename() == journal)
            fs::copy_file(e.path(), copy / journal);
        else
            fs::create_hard_link(e.path(), copy / e.path().filename());
    std::map<std::string, std::string> before;
    for (const fs::path& folder : {a, b, copy})
        for (const auto& e : fs::directory_iterator(folder))
            before[e.path().string()] = textOf(e.path());

    EXPECT_FALSE(writeFileAtomically(copy / "model.sim", "model"));
    tidyBeforeReading(copy / "Z.LPR");
    fs::remove(copy / "model.sim");
    std::map<std::string, std::string> after;
    for (const fs::path& folder : {a, b, copy})
        for (const auto& e : fs::directory_iterator(folder))
            after[e.path().string()] = textOf(e.path());
    EXPECT_EQ(after, before);

    fs::remove_all(copy);
    EXPECT_TRUE(tidyBeforeReading(b / "Z.LPR").mayRead());
    EXPECT_EQ(textOf(a / "X.RPT"), "new X.RPT");
    EXPECT_EQ(textOf(b / "Z.LPR"), "new Z.LPR");
    EXPECT_TRUE(hiddenFiles(a).empty());
    EXPECT_TRUE(hiddenFiles(b).empty());
}
