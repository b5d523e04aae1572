// The lock file removed or replaced while programs work (the person's rm, git clean, a sync tool
// that renames a copy over it), a lock file whose text is not the one written for it, and folders
// whose listing is cut short: a live writer's files are never taken for a gone writer's, a save
// made under a lock file that was replaced meanwhile is refused saying so, a set is taken back
// before anything is renamed, and a set cut short is completed as soon as a read or save can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
#include "held_in_child.h"
#include "replacement_fixture.h"
#include "test_disks.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What can become of a lock file under a program that holds it: gone or replaced, or the same file
// changed (given the permissions it has, touched, given a second name by a backup tool, or cut to
// nothing), which cannot be told from one moved away and back.
enum class Fate { Removed, RenamedOver, MovedAwayAndBack, Chmodded, Touched, HardLinked, Truncated };
constexpr Fate kFates[] = {Fate::Removed, Fate::RenamedOver, Fate::MovedAwayAndBack, Fate::Chmodded,
                           Fate::Touched, Fate::HardLinked,  Fate::Truncated};

const char* nameOf(Fate f) {
    switch (f) {
    case Fate::Removed:
        return "removed";
    case Fate::RenamedOver:
        return "renamed over by a copy";
    case Fate::MovedAwayAndBack:
        return "moved away and back";
    case Fate::Chmodded:
        return "given the permissions it has";
    case Fate::Touched:
        return "touched";
    case Fate::HardLinked:
        return "hard-linked by a backup tool";
    case Fate::Truncated:
        return "cut to nothing";
    }
    return "";
}

// Does to the lock file of `folder` what a person or a sync tool would: removes it, copies it
// (text, mode and all) and renames the copy over it, or moves it away and back (where another
// program may have taken a lock file made meanwhile).
void befall(const fs::path& folder, Fate fate) {
    const fs::path lock = folder / replacement::lockFileName();
    if (fate == Fate::Removed) {
        fs::remove(lock);
        return;
    }
    if (fate == Fate::MovedAwayAndBack) {
        fs::rename(lock, folder / ".moved-away");
        fs::rename(folder / ".moved-away", lock);
        return;
    }
    if (fate == Fate::Chmodded) {
        fs::permissions(lock, fs::status(lock).permissions());
        return;
    }
    if (fate == Fate::Touched) {
        EXPECT_EQ(::utimensat(AT_FDCWD, lock.c_str(), nullptr, 0), 0);
        return;
    }
    if (fate == Fate::Truncated) {
        fs::resize_file(lock, 0);
        return;
    }
    if (fate == Fate::HardLinked) {
        const fs::path backup = folder.parent_path() / (folder.filename().string() + ".backup-of-lock");
        fs::remove(backup);
        fs::create_hard_link(lock, backup);
        return;
    }
    const fs::path copy = folder / ".sync-copy";
    fs::copy_file(lock, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::status(lock).permissions());
    fs::rename(copy, lock);
}

// What a save or a set under the lock file of `folder` is told once the lock file met `fate`: what
// was seen at its name, written out here rather than asked of the program, so that a text told for
// the wrong fate shows.
std::string replacedText(const fs::path& folder, bool set, Fate fate) {
    const std::string head = "The lock file .quellsim-lock of the folder " + folder.string() + " ";
    const std::string during = set ? " while the files were being saved" : " while the file was being saved";
    const std::string left = set ? "the files were left as they were" : "the file was left as it was";
    const std::string sameFile = during + ", which cannot be told from its removal and return: " + left +
                                 ". Save again, and leave .quellsim-lock as it is while saves are running";
    switch (fate) {
    case Fate::Removed:
        return head + "was removed" + during + ": " + left +
               ". Save again, and leave .quellsim-lock in place while saves are running";
    case Fate::RenamedOver:
        return head + "was replaced by another file" + during + ": " + left +
               ". Save again, and leave .quellsim-lock in place while saves are running";
    case Fate::Truncated:
        return head + "was cut short or written into (its content changed)" + sameFile;
    case Fate::MovedAwayAndBack:
    case Fate::Chmodded:
    case Fate::Touched:
    case Fate::HardLinked:
        break;
    }
    return head + "was changed (its permissions, its times or its names: a chmod, a touch or a hard link)" +
           sameFile;
}

// Waits for the start of the next second of the clock file times are taken from: what follows
// within the second finds the change times it gives unchanged on a disk that keeps whole seconds.
void waitForANewSecond() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000L - now.tv_nsec) + 20ms);
}

// Takes the lock of `a` while a copy is renamed over its lock file just before the first lock is
// taken on the file just opened: the lock held must be the file at the name, the only one there is.
void lockWithACopyRenamedOverBeforeItsLock(const fs::path& a) {
    bool replaced = false;
    std::optional<replacement::FolderLock> first;
    {
        // The first lock taken on the lock file is the one just opened: just before it, a copy is
        // renamed over it.
        const FailedLooks replacing(
            LookCall::Lock, a,
            [&](const std::string& name) {
                if (name == replacement::lockFileName() && !replaced) {
                    replaced = true;
                    befall(a, Fate::RenamedOver);
                }
                return false;
            },
            0);
        first.emplace(a, 0ms);
    }
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(first->tidies());
    EXPECT_TRUE(first->stillAtName());
    EXPECT_EQ(replacement::FolderLock(a, 0ms).state(), replacement::FolderLock::State::Busy)
        << "a second program holds the folder beside the first";
}

class LockFileReplacedTest : public ReplacementFolderTest {
  protected:
    LockFileReplacedTest() : ReplacementFolderTest("quellsim_lock_replaced_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        root = fs::canonical(dir);
    }

    // A folder `name` holding `files` as old files, saved into once (its lock file made).
    fs::path folder(const std::string& name, const std::vector<std::string>& files) {
        const fs::path f = root / name;
        fs::remove_all(f);
        fs::create_directories(f);
        for (const std::string& file : files)
            writeText(f / file, "old " + file);
        EXPECT_EQ(writeFileAtomically(f / "lock.made", "saved"), std::nullopt);
        return f;
    }

    fs::path root;
};

} // namespace

// The lock file removed, renamed over or moved away and back just as a save or a set makes its new
// file (after the folder's lock was taken, before the file is held): a program that took a new lock
// file meanwhile may have taken that file for a gone writer's, so the save is refused, saying so, and
// leaves every file as it was. The next save goes on.
TEST_F(LockFileReplacedTest, ALockFileReplacedWhileASaveMakesItsFileRefusesTheSave) {
    for (const Fate fate : kFates)
        for (const int at : {-1, 0, 1}) { // a single save into a, or a set's file in a or in b
            SCOPED_TRACE(std::string(nameOf(fate)) + (at < 0 ? " under a save" : " under a set's file ") +
                         (at < 0 ? "" : std::to_string(at)));
            const fs::path a = folder("a", {"x", "m.sim"}), b = folder("b", {"z"});
            const fs::path where = at == 1 ? b : a;
            const std::string target = at < 0 ? "m.sim" : at == 0 ? "x" : "z";
            const BeforeMaking replacing(
                where, [&](const std::string& name) { return name.starts_with("." + target + ".quellsim-"); },
                [&] { befall(where, fate); });
            std::optional<std::string> refused;
            if (at < 0) {
                refused = writeFileAtomically(a / "m.sim", "saved");
            } else if (auto failure = replaceSet({a / "x", b / "z"}, "new")) {
                EXPECT_EQ(failure->index, static_cast<std::size_t>(at));
                refused = failure->text;
            }
            ASSERT_TRUE(replacing.ran()) << "the lock file was never replaced";
            EXPECT_EQ(refused, replacedText(where, at >= 0, fate));
            EXPECT_EQ(textOf(a / "m.sim"), "old m.sim");
            EXPECT_EQ(textOf(a / "x"), "old x");
            EXPECT_EQ(textOf(b / "z"), "old z");
            EXPECT_TRUE(hiddenFiles(a).empty() && hiddenFiles(b).empty()) << "a temporary file was left";
            EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt) << "the next set was refused";
            EXPECT_EQ(textOf(b / "z"), "new");
        }
}

// The lock file of one of a set's folders removed, renamed over or moved away and back while the set
// writes its records: another program may be committing there under a new lock file, so the set takes its
// commit back before it renames anything, and says so. Every file stays old, no record is left, and
// the next set goes on.
TEST_F(LockFileReplacedTest, ALockFileReplacedWhileASetWritesItsRecordsTakesTheCommitBack) {
    const auto recordBeingMade = [](const char* kind) {
        return [kind](const std::string& name) {
            return name.starts_with("..quellsim-set.") && name.find(kind) != std::string::npos;
        };
    };
    const struct {
        const char* what;
        int makingIn;     // the folder whose record is about to be made: 0 is a, 1 is b
        const char* kind; // which record
        int replacedIn;   // the folder whose lock file befalls
    } cases[] = {
        {"b's lock file, as the commit record is made in a", 0, ".commit", 1},
        {"a's lock file, as the commit record is made there", 0, ".commit", 0},
        {"a's lock file, as the journal is made in b", 1, ".journal", 0},
        {"b's lock file, as the journal is made there", 1, ".journal", 1},
    };
    for (const Fate fate : kFates)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + nameOf(fate));
            const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
            const fs::path folders[] = {a, b};
            const BeforeMaking replacing(folders[c.makingIn], recordBeingMade(c.kind),
                                         [&] { befall(folders[c.replacedIn], fate); });
            const auto refused = replaceSet({a / "x", b / "z"}, "new");
            ASSERT_TRUE(replacing.ran()) << "the record was never made";
            ASSERT_TRUE(refused) << "the set was committed under a replaced lock file";
            EXPECT_EQ(refused->index, static_cast<std::size_t>(c.replacedIn));
            EXPECT_EQ(refused->text, replacedText(folders[c.replacedIn], true, fate));
            EXPECT_EQ(textOf(a / "x"), "old x");
            EXPECT_EQ(textOf(b / "z"), "old z");
            EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
            EXPECT_TRUE(hiddenFiles(b).empty()) << *hiddenFiles(b).begin() << " was left";
            EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt) << "the next set was refused";
            EXPECT_EQ(textOf(a / "x"), "new");
        }
}

// A set killed between its renames, then the lock files of both its folders removed (rm, git
// clean): the next read of one of its files completes the set there and then, making the lock files
// again in the very folders the set was saved into, rather than refusing every read as if the
// folders were out of reach.
TEST_F(LockFileReplacedTest, AReadAfterTheLockFilesWereRemovedCompletesASetCutShort) {
    const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
    const replacement::SetRecord record = leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
    // Killed after its first rename: a/x is new, b/z still old.
    fs::rename(a / replacement::partialName("x", record.entries[0].tempTag), a / "x");
    for (const fs::path& f : {a, b})
        fs::remove(f / replacement::lockFileName());

    const auto told = tidyBeforeReading(b / "z");
    EXPECT_TRUE(told.mayRead()) << told.refusal();
    EXPECT_EQ(textOf(a / "x"), "new x");
    EXPECT_EQ(textOf(b / "z"), "new z");
    for (const fs::path& f : {a, b}) {
        EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left in " << f;
        EXPECT_TRUE(fs::exists(f / replacement::lockFileName())) << "no lock file was made again in " << f;
    }
    // A read in a folder that holds no set of the person's never makes one.
    const fs::path other = root / "other";
    fs::create_directory(other);
    writeText(other / "m.sim", "model");
    EXPECT_TRUE(tidyBeforeReading(other / "m.sim").mayRead());
    EXPECT_FALSE(fs::exists(other / replacement::lockFileName()));
}

// A lock file whose text is not the one written into that very file (made anew after a removal,
// cut short by a full disk, renamed over by a copy, written by an earlier build) may have replaced
// one that a save still commits under: whoever takes it first waits until no set record in the
// folder is held, then writes the text, and from then on it is waited on no more. Its own text is
// never waited on. A text with more after the folder's is no text the program writes: that file is
// never written, and no lock is had on it.
TEST_F(LockFileReplacedTest, ALockFileWhoseTextIsNotItsOwnWaitsForTheSetsCommittingUnderAnother) {
    const auto own = [](const fs::path& f) { return textOf(f / replacement::lockFileName()); };
    enum class Taken { AtOnce, AfterTheSets, Never };
    const struct {
        const char* what;
        std::function<std::string(const std::string& own)> text;
        Taken taken;
    } cases[] = {
        {"its own text", [](const std::string& own) { return own; }, Taken::AtOnce},
        {"empty, as a full disk leaves it", [](const std::string&) { return std::string(); },
         Taken::AfterTheSets},
        {"its own text and one byte more", [](const std::string& own) { return own + "\n"; }, Taken::Never},
        {"its own text cut short", [](const std::string& own) { return own.substr(0, own.size() - 1); },
         Taken::AfterTheSets},
        {"an earlier build's text",
         [](const std::string&) {
             return std::string("Quellsim keeps one user's saves into this folder apart by locks on this "
                                "file.\nfolder 1\n");
         },
         Taken::AfterTheSets},
        {"an earlier build's text cut short",
         [](const std::string&) {
             return std::string("Quellsim keeps one user's saves into this folder apart");
         },
         Taken::AfterTheSets},
        {"an earlier build's text, longer than this one's (its folder's number of twenty digits)",
         [](const std::string&) {
             return std::string("Quellsim keeps one user's saves into this folder apart by locks on this "
                                "file.\nfolder 18446744073709551615\n");
         },
         Taken::AfterTheSets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path a = folder("a", {"m.sim"});
        const std::string settled = own(a);
        writeText(a / replacement::lockFileName(), c.text(settled));
        // A set that began under the lock file this one replaced, committing still.
        const fs::path record = a / replacement::commitName(replacement::newTag());
        writeText(record, "a set's record");
        std::optional<LiveWriter> committing;
        committing.emplace(record);
        ASSERT_TRUE(committing->holding());

        replacement::FolderLock waiting(a, 200ms);
        switch (c.taken) {
        case Taken::AfterTheSets: {
            EXPECT_EQ(waiting.state(), replacement::FolderLock::State::Busy);
            const std::string name = record.filename().string(), me = replacement::userName(::geteuid());
            EXPECT_EQ(
                waiting.refusal(a, false),
                "The folder " + a.string() +
                    " is in use by a save that began before its lock file .quellsim-lock was removed or "
                    "replaced, and that has not ended: its record " +
                    name + ", " + me +
                    "'s, is held open: the file was left as it was. Wait for that save to end, then "
                    "save again. If no save of " +
                    me + "'s is running there, a program that stopped without ending holds " + name +
                    ": end it, or ask " + me + " to; if " + name + " is no record of a save, remove it");
            break;
        }
        case Taken::AtOnce:
            EXPECT_TRUE(waiting.tidies()) << "a lock file with its own text was waited on";
            break;
        case Taken::Never:
            EXPECT_EQ(waiting.state(), replacement::FolderLock::State::Refused);
            EXPECT_EQ(waiting.cause(), "its file .quellsim-lock there is not a lock file of the program's");
            break;
        }
        waiting.release();
        committing.reset();
        fs::remove(record);
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
        if (c.taken == Taken::Never) {
            EXPECT_EQ(own(a), c.text(settled)) << "a file that is not the program's was written";
            continue;
        }
        EXPECT_EQ(own(a), settled) << "the lock file was not given its text";
        // Settled, it is waited on no more, whatever record is held in the folder.
        writeText(record, "a set's record");
        committing.emplace(record);
        EXPECT_TRUE(replacement::FolderLock(a, 0ms).tidies());
        committing.reset();
    }
}

// The folders of a set are locked in the order of what they are (device and inode), not of how
// they are named: a folder reached through a second path waits in its own place, so that two sets
// naming it by different paths never lock two folders in opposite orders.
TEST_F(LockFileReplacedTest, FoldersAreLockedInTheOrderOfWhatTheyAre) {
    fs::path low = root / "f1", high = root / "f2";
    fs::create_directory(low);
    fs::create_directory(high);
    if (inodeOf(high) < inodeOf(low))
        std::swap(low, high);
    // Another path of the lower folder, named after the higher one.
    const fs::path second = root / "z-second-path";
    fs::create_directory_symlink(low, second);
    const HeldInChild holder([&] {
        auto* one = new replacement::FolderLock(low, 1s);
        auto* two = new replacement::FolderLock(high, 1s);
        return one->held() && two->held() ? 1 : 0;
    });
    ASSERT_EQ(holder.answer(), 1);
    struct Host : replacement::LockWaitHost {
        std::vector<fs::path> folders;
        void waitBegins(const fs::path& folder) override { folders.push_back(folder); }
        void stillWaiting() override {}
        void waitEnds() override {}
    } host;
    replacement::setLockWaitHost(&host);
    const replacement::FolderLocks locks({high, second}, 50ms);
    replacement::setLockWaitHost(nullptr);
    EXPECT_TRUE(locks.busy());
    ASSERT_FALSE(host.folders.empty());
    EXPECT_EQ(host.folders.front(), second) << "the folders were locked in the order of their names";
}

// A listing of a folder cut short by an error (a network folder, say) may have hidden the record of
// a set whose new files it did list: no temporary file listed is removed, nor is anything else;
// once the listing reads to its end, the set is completed and a gone writer's file goes.
TEST_F(LockFileReplacedTest, AListingCutShortRemovesNoTemporaryFile) {
    const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
    leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
    const fs::path gone = a / replacement::partialName("m.sim", replacement::newTag());
    writeText(gone, "a gone writer's");
    const auto before = hiddenFiles(a);
    {
        const FailedLooks cut(
            LookCall::ListCut, a, [](const std::string& name) { return name.starts_with(".quellsim-set."); },
            EIO);
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
        EXPECT_GT(cut.failed(), 0) << "the listing was never cut short";
    }
    EXPECT_EQ(hiddenFiles(a), before) << "a file was removed from a listing cut short";
    EXPECT_EQ(textOf(a / "x"), "old x");
    EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved again"), std::nullopt);
    EXPECT_EQ(textOf(a / "x"), "new x");
    EXPECT_EQ(textOf(b / "z"), "new z");
    EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
}

// A read of a file whose folder is not there fails with the reader's own cause: there is no folder
// to list, and nothing to be told of.
TEST_F(LockFileReplacedTest, AReadInAFolderThatIsNotThereFailsWithItsOwnCause) {
    const fs::path file = root / "not there" / "m.sim";
    const auto told = tidyBeforeReading(file);
    EXPECT_TRUE(told.mayRead()) << told.refusal();
    EXPECT_EQ(readWholeFile(file).error, "Path not found");
}

// The lock file removed, renamed over or moved away and back after a save took the folder's lock
// and before it tidies the folder: a writer under a new lock file may be between making its file and holding
// it, so the tidy removes nothing, not even a gone writer's file; the next save tidies it.
TEST_F(LockFileReplacedTest, ATidyUnderALockFileReplacedSinceItWasTakenRemovesNothing) {
    for (const Fate fate : kFates) {
        SCOPED_TRACE(nameOf(fate));
        const fs::path a = folder("a", {"m.sim"});
        const fs::path gone = a / replacement::partialName("m.sim", replacement::newTag());
        writeText(gone, "a gone writer's");
        int looks = 0;
        {
            // The third look at the lock file's name is the tidy's: the first asks whether the
            // person has one there yet, the second is the lock's own, once it is held.
            const FailedLooks replacing(
                LookCall::Stat, a,
                [&](const std::string& name) {
                    if (name == replacement::lockFileName() && ++looks == 3)
                        befall(a, fate);
                    return false;
                },
                0);
            EXPECT_EQ(writeFileAtomically(a / "n.sim", "saved"), replacedText(a, false, fate));
        }
        ASSERT_GE(looks, 3);
        EXPECT_TRUE(fs::exists(gone)) << "a file was removed under a lock file replaced meanwhile";
        EXPECT_EQ(writeFileAtomically(a / "n.sim", "saved"), std::nullopt);
        EXPECT_FALSE(fs::exists(gone)) << "the next save did not tidy the folder";
    }
}

// A read completing a set cut short, stopped between the set's renames, and the lock files of both
// folders then replaced: another program's set over the same files takes the new lock files, finds
// the set's records held by the read, and waits for it to end rather than commit between its
// renames; the files end wholly the later set's.
TEST_F(LockFileReplacedTest, ASetCompletedByATidyIsWaitedForUnderANewLockFile) {
    for (const Fate fate : {Fate::Removed, Fate::RenamedOver}) {
        SCOPED_TRACE(nameOf(fate));
        const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
        leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
        PausedWork completing([](const std::string& call) { return call.ends_with(" -> z"); },
                              [&] { return tidyBeforeReading(b / "z").mayRead() ? 0 : 1; });
        ASSERT_TRUE(completing.paused()) << "the read never completed the set";
        ASSERT_EQ(textOf(a / "x"), "new x");
        befall(a, fate);
        befall(b, fate);
        std::thread goOn([&] {
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(completing.goOn(), 0);
        });
        const auto refused = replaceSet({a / "x", b / "z"}, "later");
        goOn.join();
        EXPECT_FALSE(refused) << refused->text;
        EXPECT_EQ(textOf(a / "x"), "later");
        EXPECT_EQ(textOf(b / "z"), "later") << "the set cut short was completed over the later one";
        EXPECT_TRUE(hiddenFiles(a).empty() && hiddenFiles(b).empty());
    }
}

// A plain copy (cp -a, file by file) of both folders of a set cut short between its renames,
// lock files and records with them: a read in the copy is told of the set, naming the folder it was
// copied from, and changes nothing there; a save into the copy takes its lock file for the copy's
// own but never acts on the set, neither in the copy nor in the original folders the record names.
// A read in the original completes the set there.
TEST_F(LockFileReplacedTest, APlainCopyOfASetCutShortIsToldAndNeverSettlesTheOriginal) {
    const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
    const replacement::SetRecord record = leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
    fs::rename(a / replacement::partialName("x", record.entries[0].tempTag), a / "x");
    const fs::path a2 = root / "a copy", b2 = root / "b copy";
    fs::copy(a, a2);
    fs::copy(b, b2);
    const auto filesIn = [](const fs::path& f) {
        std::map<std::string, std::string> found;
        for (const auto& e : fs::directory_iterator(f))
            found[e.path().filename().string()] = textOf(e.path());
        return found;
    };
    const auto a2Before = filesIn(a2), b2Before = filesIn(b2), bBefore = filesIn(b);

    const auto inB2 = tidyBeforeReading(b2 / "z");
    ASSERT_FALSE(inB2.mayRead()) << "a read in the copy was not told of the set";
    EXPECT_EQ(inB2.refusal(), replacement::notCompleteInACopy({b2 / "z"}, b));
    const auto inA2 = tidyBeforeReading(a2 / "x");
    ASSERT_FALSE(inA2.mayRead());
    EXPECT_EQ(inA2.refusal(), replacement::notCompleteInACopy({a2 / "x"}, a));
    EXPECT_EQ(filesIn(a2), a2Before);
    EXPECT_EQ(filesIn(b2), b2Before);

    EXPECT_EQ(writeFileAtomically(a2 / "m.sim", "saved in the copy"), std::nullopt);
    EXPECT_EQ(filesIn(b), bBefore) << "a save into the copy settled the original's set";
    auto a2After = filesIn(a2);
    a2After.erase("m.sim");
    a2After[replacement::lockFileName()] = a2Before.at(replacement::lockFileName());
    EXPECT_EQ(a2After, a2Before) << "a save into the copy acted on the set there";

    EXPECT_TRUE(tidyBeforeReading(b / "z").mayRead());
    EXPECT_EQ(textOf(b / "z"), "new z");
    EXPECT_TRUE(hiddenFiles(a).empty() && hiddenFiles(b).empty());
}

namespace {

int diskFull(int) {
    errno = ENOSPC;
    return -1;
}

} // namespace

// A full disk, met while a save writes its new file, says so and what to do, for a single save and
// for a set alike; and a file removed or replaced under a save by another program is told in the
// program's words, never as the system's "Stale file handle".
TEST_F(LockFileReplacedTest, AFullDiskAndAFileReplacedMeanwhileSaySo) {
    const fs::path a = folder("a", {"x", "m.sim"}), b = folder("b", {"z"});
    replacement::setSyncForTesting(diskFull);
    const auto single = writeFileAtomically(a / "m.sim", "saved");
    const auto set = replaceSet({a / "x", b / "z"}, "new");
    replacement::setSyncForTesting(nullptr);
    const std::string full =
        "Disk full: the file could not be written completely. Free space on the disk, or "
        "save into another folder, then save again";
    EXPECT_EQ(single, full);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->text, full);
    EXPECT_EQ(textOf(a / "m.sim"), "old m.sim");
    EXPECT_TRUE(hiddenFiles(a).empty() && hiddenFiles(b).empty());
    for (const std::string& text : {whatFailed(ESTALE), replacement::notReplaced(ESTALE)})
        EXPECT_EQ(text.find("Stale file handle"), std::string::npos) << text;
}

// Where the system cannot say whether a file is held (a lock test that fails, as on a network folder
// that answers with an error), its writer is not taken for gone: a temporary file stays, and a
// lock file settled anew waits for a record it cannot tell free, and for one it cannot open.
TEST_F(LockFileReplacedTest, AWriterThatCannotBeToldGoneLives) {
    const fs::path a = folder("a", {"m.sim"});
    const fs::path temp = a / replacement::partialName("m.sim", replacement::newTag());
    writeText(temp, "a writer's, perhaps");
    const auto isTemp = [&](const std::string& name) { return name == temp.filename().string(); };
    {
        const FailedLooks untold(LookCall::Lock, a, isTemp, EIO);
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
        EXPECT_GT(untold.failed(), 0) << "the temporary file's lock was never tested";
    }
    EXPECT_TRUE(fs::exists(temp)) << "a file whose writer could not be told gone was removed";
    EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved again"), std::nullopt);
    EXPECT_FALSE(fs::exists(temp)) << "once it could be told, the gone writer's file stayed";

    const fs::path record = a / replacement::commitName(replacement::newTag());
    writeText(record, "a set's record");
    for (const LookCall call : {LookCall::Lock, LookCall::Open}) {
        SCOPED_TRACE(call == LookCall::Lock ? "its lock cannot be tested" : "it cannot be opened");
        writeText(a / replacement::lockFileName(), ""); // made anew
        const FailedLooks untold(
            call, a, [&](const std::string& name) { return name == record.filename().string(); }, EIO);
        EXPECT_FALSE(replacement::FolderLock(a, 100ms).held())
            << "a record that could not be told was not waited for";
    }
    fs::remove(record);
    EXPECT_TRUE(replacement::FolderLock(a, 0ms).tidies());
}

// A lock file moved away and back while a lock is held on it is no longer the one held, however
// soon after it was made (its change time is the clock's tick of its making): the holder's check
// fails, while a second lock of the folder still waits for the first.
TEST_F(LockFileReplacedTest, ALockFileMovedAwayAndBackIsNoLongerTheOneHeld) {
    for (const bool justMade : {true, false}) {
        SCOPED_TRACE(justMade ? "a lock file just made" : "a lock file settled before");
        const fs::path a = folder("a", {"m.sim"});
        if (justMade)
            fs::remove(a / replacement::lockFileName());
        const replacement::FolderLock held(a, 0ms);
        ASSERT_TRUE(held.tidies());
        ASSERT_TRUE(held.stillAtName());
        befall(a, Fate::MovedAwayAndBack);
        EXPECT_FALSE(held.stillAtName()) << "a lock file moved away and back was taken for the one held";
        EXPECT_EQ(replacement::FolderLock(a, 0ms).state(), replacement::FolderLock::State::Busy);
    }
}

// A lock file renamed over between its opening and its lock (a sync tool's copy): the lock taken
// on the file opened, which no longer has the name, is let go and the file at the name is taken,
// so that no second program can hold the folder beside it.
TEST_F(LockFileReplacedTest, ALockFileReplacedBetweenItsOpeningAndItsLockIsNotTheOneHeld) {
    const fs::path a = folder("a", {"m.sim"});
    lockWithACopyRenamedOverBeforeItsLock(a);
}

// A lock file given other permissions between its opening and its lock (opened to others, who may
// not save into the folder): it is judged again as it is when the lock is had, not as it was
// opened. One with a second name, which the program may not change, is then not held.
TEST_F(LockFileReplacedTest, ALockFileChangedBetweenItsOpeningAndItsLockIsJudgedAgain) {
    const fs::path a = folder("a", {"m.sim"});
    ASSERT_EQ(::chmod(a.c_str(), 0755), 0);
    const fs::path lock = a / replacement::lockFileName();
    fs::create_hard_link(lock, root / "kept"); // as a snapshot of the folder would keep it
    bool opened = false;
    std::optional<replacement::FolderLock> taken;
    {
        const FailedLooks opening(
            LookCall::Lock, a,
            [&](const std::string& name) {
                if (name == replacement::lockFileName() && !opened) {
                    opened = true;
                    EXPECT_EQ(::chmod(lock.c_str(), 0606), 0);
                }
                return false;
            },
            0);
        taken.emplace(a, 0ms);
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(taken->state(), replacement::FolderLock::State::Refused);
    EXPECT_EQ(taken->cause(),
              "its file .quellsim-lock there may be opened by users who may not save into the folder");
}

// A set's writer stopped as it is about to write its records, holding the lock files of both its
// folders; the lock files moved away; another program's set takes new ones, and stands between its
// renames when the first lock files are moved back. The first set, going on, finds its lock files
// changed and takes its commit back, rather than writing over the second between its renames: the
// pair ends wholly the second set's, and a read is told nothing and finds it whole.
TEST_F(LockFileReplacedTest, ALockFileMovedAwayAndBackUnderAStoppedHolderNeverMixesASet) {
    const fs::path a = folder("a", {"x"}), b = folder("b", {"z"});
    const pid_t first = ::fork();
    if (first == 0) {
        // The journal in b is its first record.
        const BeforeMaking stopping(
            b, [](const std::string& name) { return name.starts_with("..quellsim-set."); },
            [] { ::raise(SIGSTOP); });
        const auto refused = replaceSet({a / "x", b / "z"}, "first");
        ::_exit(!refused ? 0 : refused->text == replacedText(b, true, Fate::MovedAwayAndBack) ? 2 : 1);
    }
    ASSERT_GT(first, 0);
    // Ended however the test ends, while it has not ended by itself.
    bool reaped = false;
    const std::shared_ptr<void> ending(nullptr, [&](void*) {
        if (!reaped && ::kill(first, SIGKILL) == 0)
            ::waitpid(first, nullptr, 0);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first set never reached its records";
    for (const fs::path& f : {a, b})
        fs::rename(f / replacement::lockFileName(), f / ".moved-away");

    PausedWork second([](const std::string& call) { return call.ends_with(" -> z"); },
                      [&] {
                          return replaceSet({a / "x", b / "z"}, "second") ? 1 : 0;
                      });
    ASSERT_TRUE(second.paused()) << "the second set never reached its second rename";
    ASSERT_EQ(textOf(a / "x"), "second");
    for (const fs::path& f : {a, b})
        fs::rename(f / ".moved-away", f / replacement::lockFileName());

    ::kill(first, SIGCONT);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    reaped = true;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "1: refused otherwise; 0: the first set was committed";
    EXPECT_EQ(second.goOn(), 0);
    EXPECT_EQ(textOf(a / "x"), "second");
    EXPECT_EQ(textOf(b / "z"), "second") << "the pair ended mixed";
    const auto told = tidyBeforeReading(b / "z");
    EXPECT_TRUE(told.mayRead()) << told.refusal();
    EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
    EXPECT_TRUE(hiddenFiles(b).empty()) << *hiddenFiles(b).begin() << " was left";
}

// On a disk that keeps change times in whole seconds, where a lock file changed twice within a
// second shows one change time: a lock file moved away and back at once after its lock was taken
// (just made, or settled before) is still seen as no longer the one held, and one renamed over
// between its opening and its lock, within the second its text was written, is not held.
TEST_F(LockFileReplacedTest, OnADiskOfWholeSecondsALockFileMovedAwayAndBackOrRenamedOverIsSeen) {
    const WholeSecondsDisk disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "no disk of whole seconds could be mounted (root, loop devices and mkfs.ext4 needed)";
    const fs::path a = root / "disk" / "a";
    fs::create_directory(a);
    writeText(a / "m.sim", "old m.sim");
    ASSERT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
    const fs::path lock = a / replacement::lockFileName();
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    if (st.st_ctim.tv_nsec != 0)
        GTEST_SKIP() << "the disk keeps change times finer than whole seconds";

    for (const bool justMade : {true, false}) {
        SCOPED_TRACE(justMade ? "a lock file just made" : "a lock file settled before");
        waitForANewSecond();
        if (justMade)
            fs::remove(lock);
        else
            fs::permissions(lock, fs::status(lock).permissions()); // changed in this second
        const replacement::FolderLock held(a, 0ms);
        ASSERT_TRUE(held.tidies());
        befall(a, Fate::MovedAwayAndBack);
        EXPECT_FALSE(held.stillAtName()) << "a lock file moved away and back was taken for the one held";
    }

    waitForANewSecond();
    fs::permissions(lock, fs::status(lock).permissions());
    lockWithACopyRenamedOverBeforeItsLock(a);
}

// A set cut short between its renames, and the folder's lock file renamed over by a copy once the
// read that completes it has looked at the lock file after listing the folder (as it took the set's
// record for its own): another program may have taken the new lock file since, so the read renames
// nothing and is told of the set; the next read completes it.
TEST_F(LockFileReplacedTest, ATidyWhoseLockFileIsReplacedAfterItsFirstLookCompletesNothing) {
    const fs::path a = folder("a", {"x", "z"});
    const replacement::SetRecord record = leaveKilledSet({a / "x", a / "z"}, /*committed=*/true);
    fs::rename(a / replacement::partialName("x", record.entries[0].tempTag), a / "x");
    const std::string commit = replacement::commitName(record.commitTag);
    int opened = 0;
    bool replaced = false;
    {
        // The record is opened to be read, then to be held as the read's own: the lock file is
        // replaced just before the second.
        const FailedLooks replacing(
            LookCall::Open, a,
            [&](const std::string& name) {
                if (name == commit && ++opened == 2) {
                    befall(a, Fate::RenamedOver);
                    replaced = true;
                }
                return false;
            },
            0);
        EXPECT_FALSE(tidyBeforeReading(a / "z").mayRead()) << "the read was not told of the set";
    }
    ASSERT_TRUE(replaced);
    EXPECT_EQ(textOf(a / "z"), "old z") << "the read completed the set under a replaced lock file";
    EXPECT_TRUE(tidyBeforeReading(a / "z").mayRead());
    EXPECT_EQ(textOf(a / "z"), "new z");
    EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
}
