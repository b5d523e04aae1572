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
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/file_replacement.h"
#include "common/file_set_replacement.h"
#include "common/replacement_folder.h"
#include "common/text_file.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::replacement;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string textOf(const fs::path& path) {
    return readWholeFile(path).bytes;
}

// The name is there, whatever it names (a link is not followed).
bool named(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A set's journal as a writer killed during its commit leaves it: written by nobody who still
// holds it.
void leaveJournal(const fs::path& folder, const std::string& tag, const std::vector<JournalEntry>& entries) {
    writeText(folder / journalName(tag), journalText(entries));
}

class ReplacementGuardTest : public test::ReplacementFolderTest {
  protected:
    ReplacementGuardTest() : ReplacementFolderTest("quellsim_guard_") {}
};

} // namespace

// A journal entry names one file of the folder it was written for, that folder by its absolute
// path. An entry whose name reaches into another folder, with a new file of that name's shape
// waiting beside the journal, would rename it over the file it points at; an entry whose folder is
// relative would act wherever the current folder happens to make it resolve. Neither is acted on.
TEST_F(ReplacementGuardTest, AJournalEntryActsOnlyOnAFileOfItsOwnFolderNamedByAnAbsolutePath) {
    const fs::path reads = dir / "reads", precious = dir / "home";
    fs::create_directories(reads);
    fs::create_directories(precious);
    const std::string tag = newTag();
    const struct {
        const char* what;
        fs::path folder; // as the entry names it
        std::string name;
        fs::path victim; // what acting on the entry would overwrite
    } cases[] = {
        {"a name with a folder in it", reads, "../home/precious.txt", precious / "precious.txt"},
        {"a relative folder", fs::relative(reads, dir), "LPAR.RPT", reads / "LPAR.RPT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(c.victim, "keep me");
        // The waiting new file, named as the journal's own rules name it, in the journal's folder.
        const fs::path planted = reads / partialName(c.name, tag);
        writeText(planted, "planted");
        leaveJournal(reads, tag, {{c.folder, c.name, inodeOf(planted), 0}});
        fs::current_path(dir); // where the relative folder resolves to the journal's own
        EXPECT_FALSE(writeFileAtomically(reads / "model.sim", "model"));
        tidyBeforeReading(reads / "LPAR.RPT");
        fs::current_path(home);
        EXPECT_EQ(textOf(c.victim), "keep me");
        for (const auto& e : fs::directory_iterator(reads))
            fs::remove(e.path());
    }
}

// A set is completed only from the files its journal recorded, and only when every folder holds the
// same journal: a new file that is not the one recorded (another inode), a copy of the journal that
// differs by one byte, or a waiting file that is a second name of a person's file leave the old set
// as it was. A person's file keeps every name it has. The journal as the program writes it shows
// that the same folders are otherwise completed.
TEST_F(ReplacementGuardTest, ASetIsCompletedOnlyFromTheFilesAndTheJournalsItRecorded) {
    const fs::path one = dir / "one", two = dir / "two";
    const struct {
        const char* what;
        bool completed;
        // Changes the files a killed set left before the next save in folder `one`.
        std::function<void(const std::string& tag)> change;
    } cases[] = {
        {"the journal as written", true, [](const std::string&) {}},
        {"a new file that is not the one recorded", false,
         [&](const std::string& tag) {
             // Made before the recorded one goes, so that it cannot be given its inode.
             writeText(two / "another", "new B, another file");
             fs::rename(two / "another", two / partialName("B.RPT", tag));
         }},
        {"a journal copy that differs by one byte", false,
         [&](const std::string& tag) {
             std::string text = textOf(two / journalName(tag));
             // The last digit of the last inode number.
             const std::size_t digit = text.find_last_of("0123456789");
             text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
             fs::remove(two / journalName(tag));
             writeText(two / journalName(tag), text);
         }},
        {"a waiting file that is a second name of a person's file", false,
         [&](const std::string& tag) {
             // The person's notes, given the recorded file's inode by a second name.
             const fs::path temp = two / partialName("B.RPT", tag);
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
        // What a set killed after writing its journals and before its first rename leaves: each
        // new file waiting, each old file kept under a second name, the journal in both folders.
        const std::string tag = newTag();
        std::vector<JournalEntry> entries;
        for (const fs::path& t : {a, b}) {
            const fs::path temp = t.parent_path() / partialName(t, tag);
            writeText(temp, "new " + t.stem().string().substr(0, 1));
            fs::create_hard_link(t, t.parent_path() / keptName(t, tag));
            entries.push_back({t.parent_path(), t.filename().string(), inodeOf(temp), inodeOf(t)});
        }
        leaveJournal(one, tag, entries);
        leaveJournal(two, tag, entries);
        c.change(tag);
        const fs::path notes = two / "notes.txt", lookAlike = two / partialName("B.RPT", tag);
        const bool personsFile = named(notes);

        EXPECT_FALSE(writeFileAtomically(one / "model.sim", "model"));
        EXPECT_FALSE(writeFileAtomically(two / "model.sim", "model"));
        EXPECT_EQ(textOf(a), c.completed ? "new A" : "old A");
        EXPECT_EQ(textOf(b), c.completed ? "new B" : "old B");
        if (personsFile) {
            EXPECT_TRUE(named(lookAlike)) << "a name of the person's file was taken";
            EXPECT_EQ(inodeOf(lookAlike), inodeOf(notes));
        }
    }
}

// Files named like the program's own that are not its own are left as they are: a temporary that
// is a second name of a person's file keeps that name, and a kept old file that is no longer a
// second name of its target may be the only copy of the old content. The program's own leftovers
// of the same names, a temporary nobody holds and a kept file that is a second name of its target,
// go.
TEST_F(ReplacementGuardTest, ALookAlikeFileIsKeptWithEveryNameItHas) {
    const struct {
        const char* what;
        // Plants the file under `name`, beside the person's notes.txt and the target WKL.RPT.
        std::function<fs::path(const std::string& tag)> plant;
        bool kept;
    } cases[] = {
        {"a temporary that is a second name of a person's file",
         [&](const std::string& tag) {
             const fs::path p = dir / partialName("notes.txt", tag);
             fs::create_hard_link(dir / "notes.txt", p);
             return p;
         },
         true},
        {"a kept file that is no longer a second name of its target",
         [&](const std::string& tag) {
             const fs::path p = dir / keptName("WKL.RPT", tag);
             writeText(p, "the only copy of the old content");
             return p;
         },
         true},
        {"a kept file whose target is gone",
         [&](const std::string& tag) {
             const fs::path p = dir / keptName("GONE.RPT", tag);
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
             const fs::path p = dir / keptName("WKL.RPT", tag);
             fs::create_hard_link(dir / "WKL.RPT", p);
             return p;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove(e.path());
        writeText(dir / "notes.txt", "notes");
        writeText(dir / "WKL.RPT", "workloads");
        const fs::path planted = c.plant(newTag());
        const std::string text = textOf(planted);
        EXPECT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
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

// True when another holds the folder's lock.
bool lockedByAnother(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0)
        ::close(fd);
    return locked;
}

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
// that could happen is made to happen: the first writer holds folder `one` and waits for folder
// `two`, which another save holds, and stops there; the second commits, folder `two` comes free;
// then the first goes on.
TEST_F(ReplacementGuardTest, WritersNamingTwoFoldersInOppositeOrdersNeverWaitOnEachOther) {
    const fs::path one = dir / "one", two = dir / "two";
    fs::create_directories(one);
    fs::create_directories(two);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SetWriter first({one / "A1.RPT", two / "B1.RPT"});
        SetWriter second({two / "B2.RPT", one / "A2.RPT"});
        ASSERT_TRUE(first.ready() && second.ready());
        const int save = ::open(two.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(save, LOCK_EX), 0);
        first.commit();
        ASSERT_TRUE(within(5s, [&] { return lockedByAnother(one); })) << "the first writer never took one";
        ::kill(first.pid(), SIGSTOP);
        second.commit();
        std::this_thread::sleep_for(20ms);
        ::close(save);
        // A writer that takes `two` before `one` takes it now, and waits for `one`.
        within(300ms, [&] { return lockedByAnother(two); });
        ::kill(first.pid(), SIGCONT);
        const auto [firstRefused, firstMs] = first.outcome();
        const auto [secondRefused, secondMs] = second.outcome();
        EXPECT_EQ(firstRefused, 0);
        EXPECT_EQ(secondRefused, 0);
        EXPECT_LT(std::max(firstMs, secondMs), (kLockWait / 2).count());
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
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        (void)!::write(held[1], "x", 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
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

// A set's leftovers go kept old files first, journals last: killed between the two, the journal
// still speaks for the kept files, and the next save in the folder leaves none of them. (Were the
// journals removed first, the kept files left by such a kill would be nobody's: not a second name
// of their targets any more, they would stay for good.) The writer is killed at the first removal
// it makes.
TEST_F(ReplacementGuardTest, ASetKilledWhileItRemovesItsLeftoversLeavesNoKeptFile) {
    const std::vector<fs::path> targets = {dir / "WKL.RPT", dir / "RWKL.RPT", dir / "LPAR.RPT"};
    for (const fs::path& t : targets)
        writeText(t, "old");
    // What every journal's name begins and ends with, around its tag.
    const std::string probe = journalName("TAG");
    const std::string journalStart = probe.substr(0, probe.find("TAG")),
                      journalEnd = probe.substr(probe.find("TAG") + 3);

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
    EXPECT_FALSE(first.starts_with(journalStart) && first.ends_with(journalEnd))
        << "the journal went before the kept files";

    EXPECT_FALSE(writeFileAtomically(dir / "model.sim", "model"));
    for (const fs::path& t : targets)
        EXPECT_EQ(textOf(t), "new") << t;
    EXPECT_TRUE(hiddenFiles(dir).empty()) << *hiddenFiles(dir).begin();
}
