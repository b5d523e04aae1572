// The lock that keeps the person's saves into a folder apart, and the marks that tell a live
// writer from a gone one, lie in the folder itself, in a file of the person's alone: every program
// of the person's meets them wherever it runs, no other user can take or hold them, a copy of a
// folder is never tidied, and where the lock cannot be had every program of the person's decides
// alike, a set being refused with the cause rather than made unlocked.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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
#include "files/text_file.h"
#include "held_in_child.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A user of the machine other than the person: "nobody" on most systems.
constexpr uid_t kOtherUser = 65534;

// Every wait for a folder the program begins.
struct RecordingWaitHost : replacement::LockWaitHost {
    std::vector<fs::path> folders;
    void waitBegins(const fs::path& folder) override { folders.push_back(folder); }
    void stillWaiting() override {}
    void waitEnds() override {}
};

// Another user who, for as long as this object lives, holds the lock of each of `folders` and of
// every file in them that they may open (`flock <folder> sleep 120`, and more): the whole file's
// flock() and byte locks. A process of root's becomes that user in a child process of its own.
class AnotherUsersLocks {
  public:
    explicit AnotherUsersLocks(const std::vector<fs::path>& folders)
        : child_(
              [&] {
                  if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0)
                      return holdAll(folders);
                  return kNoUser;
              },
              kNoUser) {}
    AnotherUsersLocks(const AnotherUsersLocks&) = delete;
    AnotherUsersLocks& operator=(const AnotherUsersLocks&) = delete;

    bool userHad() const { return child_.answer() != kNoUser; }
    bool foldersHeld() const { return child_.answer() >= 0; }
    // The program's temporary files among the files held.
    int temporariesHeld() const { return child_.answer(); }

  private:
    static constexpr int kNoUser = -1, kFolderNotHeld = -2;

    static int holdAll(const std::vector<fs::path>& folders) {
        int partials = 0;
        for (const fs::path& folder : folders) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                return kFolderNotHeld;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                int file = ::open(e.path().c_str(), O_RDWR | O_NONBLOCK);
                const bool writable = file >= 0;
                if (!writable)
                    file = ::open(e.path().c_str(), O_RDONLY | O_NONBLOCK);
                struct flock bytes {};
                bytes.l_type = writable ? F_WRLCK : F_RDLCK;
                bytes.l_whence = SEEK_SET; // from byte 0 to the end of any file
                if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
                    ::fcntl(file, F_OFD_SETLK, &bytes) == 0 && e.path().extension() == ".partial")
                    ++partials;
            }
        }
        return partials;
    }

    HeldInChild child_;
};

// The variables a program's environment names its runtime and cache folders by, set for one test
// and put back after: they have no say in where a lock is.
class FolderLockTest : public test::ReplacementFolderTest {
  protected:
    FolderLockTest() : ReplacementFolderTest("quellsim_folder_lock_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        for (const char* name : kPlaces)
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        root = fs::canonical(dir);
        // Others may enter the test's folders, as they may enter a shared one.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* name : kPlaces)
            ::setenv(name, (root / name).c_str(), 1);
    }
    void TearDown() override {
        replacement::setLockWaitHost(nullptr);
        for (const char* name : kPlaces)
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        ReplacementFolderTest::TearDown();
    }

    // A folder `name` of the test's that others may read, holding `files` as a person's old files.
    fs::path sharedFolder(const std::string& name, const std::vector<std::string>& files) {
        const fs::path folder = root / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        for (const std::string& file : files) {
            writeText(folder / file, "old " + file);
            fs::permissions(folder / file, fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
        }
        return folder;
    }

    // A temporary file of the program's in `folder`, under `tag`: a gone writer's, unless a live
    // writer marks the tag.
    static fs::path temporary(const fs::path& folder, const std::string& tag = replacement::newTag()) {
        const fs::path p = folder / replacement::partialName("m.sim", tag);
        writeText(p, "a save's new file");
        return p;
    }

    fs::path root;
    static constexpr const char* kPlaces[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Runs `work` in a child process killed just before the rename whose new name is `name`; false
// when the work ends without making it (each try begins from `prepare`).
bool killedBeforeRenamingTo(const std::string& name, const std::function<void()>& prepare,
                            const std::function<void()>& work) {
    for (int step = 0; step < 64; ++step) {
        prepare();
        const FileCallKill kill = killedAtFileCall(step, work);
        if (kill.ended != FileCallKill::Ended::Killed)
            return false;
        if (kill.call.ends_with(" -> " + name))
            return true;
    }
    return false;
}

} // namespace

// A set over a/x and b/z killed between its renames (a/x new, b/z old) and a save into c killed
// before its rename, then another user holding the folders and every file of the program's there
// that they may open: the temporaries of both. The person's read of b/z completes the set without
// a word, the person's save into c removes the killed save's temporary, and an extraction-like set
// over a/x and b/z is written: none of them waits for a folder, and none fails.
TEST_F(FolderLockTest, AnotherUsersLocksMakeNoSaveOrReadOfThePersonsWaitOrFail) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's lock needs a second user id: only root may act as user "
                     << kOtherUser;
    fs::path a, b, c;
    const auto prepare = [&] {
        a = sharedFolder("a", {"x"});
        b = sharedFolder("b", {"z"});
    };
    ASSERT_TRUE(killedBeforeRenamingTo("z", prepare, [&] {
        ::_exit(replaceSet({a / "x", b / "z"}, "new") ? 1 : 0);
    })) << "the set was never killed between its renames";
    ASSERT_EQ(textOf(a / "x"), "new");
    ASSERT_EQ(textOf(b / "z"), "old z");
    const fs::path save = root / "c" / "m.sim";
    ASSERT_TRUE(killedBeforeRenamingTo(
        "m.sim", [&] { c = sharedFolder("c", {"m.sim"}); },
        [&] { ::_exit(writeFileAtomically(save, "killed") ? 1 : 0); }));
    ASSERT_EQ(hiddenFiles(c).size(), 1u);

    const AnotherUsersLocks other({a, b, c});
    if (!other.userHad())
        GTEST_SKIP() << "user " << kOtherUser << " could not be had";
    if (!other.foldersHeld())
        GTEST_SKIP() << "user " << kOtherUser << " may not enter the test's folders under " << root;
    ASSERT_EQ(other.temporariesHeld(), 2) << "the other user does not hold both temporaries";
    RecordingWaitHost host;
    replacement::setLockWaitHost(&host);

    EXPECT_TRUE(tidyBeforeReading(b / "z").mayRead()) << "the read was told the set is not complete";
    EXPECT_EQ(textOf(b / "z"), "new");
    EXPECT_EQ(textOf(a / "x"), "new");
    for (const fs::path& folder : {a, b})
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";

    EXPECT_EQ(writeFileAtomically(save, "saved"), std::nullopt);
    EXPECT_EQ(textOf(save), "saved");
    EXPECT_TRUE(hiddenFiles(c).empty()) << "the killed save's temporary was kept for the other user's lock";

    const auto refused = replaceSet({a / "x", b / "z"}, "extracted");
    EXPECT_FALSE(refused) << refused->text;
    EXPECT_EQ(textOf(a / "x"), "extracted");
    EXPECT_EQ(textOf(b / "z"), "extracted");
    EXPECT_TRUE(host.folders.empty()) << "the program waited for " << host.folders.front();
}

// The person's lock lies in the folder it guards, whatever the environment names as the runtime and
// cache folders (nothing is made there): a regular file of the person's that no one else may open,
// whatever the umask (one that takes even the person's own write permission included), made by the
// first save there and never by a read. A second lock of the person's on the folder waits for the
// first; a live writer's temporary file is kept and a killed writer's goes.
TEST_F(FolderLockTest, TheLockIsAFileOfThePersonsAloneInTheFolderItGuards) {
    for (const mode_t umask : {mode_t{022}, mode_t{077}, mode_t{0277}}) {
        SCOPED_TRACE("umask " + std::to_string(umask));
        const fs::path work = sharedFolder("work", {"m.sim"});
        const fs::path lockFile = work / replacement::lockFileName();
        const mode_t before = ::umask(umask);
        const bool readMayRead = tidyBeforeReading(work / "m.sim").mayRead();
        const bool madeByTheRead = fs::exists(fs::symlink_status(lockFile));
        const auto saved = writeFileAtomically(work / "m.sim", "saved");
        ::umask(before);
        EXPECT_TRUE(readMayRead);
        EXPECT_FALSE(madeByTheRead) << "a read made the lock file";
        ASSERT_EQ(saved, std::nullopt);
        struct stat st {};
        ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0) << "the save made no lock file";
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u);

        replacement::FolderLock first(work, 0ms);
        ASSERT_TRUE(first.tidies());
        EXPECT_EQ(replacement::FolderLock(work, 0ms).state(), replacement::FolderLock::State::Busy)
            << "a second lock of the person's on the folder did not wait for the first";
        first.release();

        const fs::path live = temporary(work);
        const LiveWriter writer(live);
        ASSERT_TRUE(writer.holding());
        const fs::path killed = temporary(work);
        EXPECT_EQ(writeFileAtomically(work / "m.sim", "saved again"), std::nullopt);
        EXPECT_FALSE(fs::exists(killed)) << "a killed writer's temporary was kept";
        EXPECT_TRUE(fs::exists(live)) << "a live writer's temporary was removed";
        for (const char* place : kPlaces)
            EXPECT_FALSE(fs::exists(root / place)) << place << " was used";
    }
}

// What stands at the lock file's name, or what the system answers there, decides alike for every
// program. What the folder shows (a file of someone who may not save there, a link, anything but a
// regular file, a lock file that someone who may not save there may open, or the person may not, a
// file system that refuses locks) keeps every program from the lock: a set is refused at once,
// saying why and what to do, while a single save goes on. A lock file that cannot be opened now
// (too many open files, an I/O error, a full disk) may be another program's lock: the save is
// refused too. Either way nothing there is tidied, no refusal waits, and once the lock can be had
// again saves, sets and tidies go on.
TEST_F(FolderLockTest, ALockThatCannotBeHadIsDecidedAlikeAndNeverWaitedFor) {
    const bool asRoot = ::geteuid() == 0;
    const auto named = [](const std::string& wanted) {
        return [wanted](const std::string& name) { return name == wanted; };
    };
    const auto nothingKeeps = std::shared_ptr<void>();
    const std::string remove = ". Remove @ (the next save makes it again), or save into another folder";
    const struct {
        const char* what;
        bool rootOnly;
        bool asOrdinaryUser; // the program runs as an ordinary user, whom permissions bind
        bool sticky;         // folder a lets others add files but not replace the person's
        // Keeps the lock of folder a from the person (whose lock file is named `lock`) while what it
        // gives lives; b is a folder of the person's with a lock file of its own.
        std::function<std::shared_ptr<void>(const fs::path& a, const fs::path& b, const std::string& lock)>
            plant;
        std::string cause; // "@" stands for the lock file's name, "#" for the remedy of removing it
        bool singleGoesOn;
    } cases[] = {
        {"too many open files at its opening", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             return std::shared_ptr<void>(
                 std::make_shared<FailedLooks>(LookCall::Open, a, named(lock), EMFILE));
         },
         "too many files are open: ~. Close some windows or programs, then save again", false},
        {"an I/O error at its opening", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             return std::shared_ptr<void>(std::make_shared<FailedLooks>(LookCall::Open, a, named(lock), EIO));
         },
         "the disk answered with an I/O error: ~. Try again once the folder can be reached, or save into "
         "another folder",
         false},
        {"a full disk at its making", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             return std::shared_ptr<void>(
                 std::make_shared<FailedLooks>(LookCall::Open, a, named(lock), ENOSPC));
         },
         "the disk is full: ~. Free space on the disk, or save into another folder, then save again", false},
        {"a folder at its name", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             fs::create_directory(a / lock);
             return nothingKeeps;
         },
         "its file @ there is not a regular file: ~#", true},
        {"a FIFO at its name", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             EXPECT_EQ(::mkfifo((a / lock).c_str(), 0600), 0);
             return nothingKeeps;
         },
         "its file @ there is not a regular file: ~#", true},
        {"a link at its name to the lock file of another folder", false, false, false,
         [&](const fs::path& a, const fs::path& b, const std::string& lock) {
             fs::create_symlink(b / lock, a / lock);
             return nothingKeeps;
         },
         "its file @ there is a link: ~#", true},
        {"root's lock file, which others, who may not save there, may open", true, true, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, ""); // root's
             fs::permissions(a / lock, fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::others_read | fs::perms::others_write);
             return nothingKeeps;
         },
         "its file @ there may be opened by users who may not save into the folder: ~#", true},
        {"root's lock file, which the folder's group, who may not save there, may open", true, true, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, "");
             fs::permissions(a / lock, fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::group_write);
             struct stat folder {};
             EXPECT_EQ(::stat(a.c_str(), &folder), 0);
             EXPECT_EQ(::chown((a / lock).c_str(), 0, folder.st_gid), 0);
             return nothingKeeps;
         },
         "its file @ there may be opened by users who may not save into the folder: ~#", true},
        {"the person's lock file, which the person may not open", false, true, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, "");
             fs::permissions(a / lock, fs::perms::none);
             EXPECT_TRUE(OrdinaryUser::handOver(a / lock));
             return nothingKeeps;
         },
         "its file @ there is yours, but its permissions keep you from opening it: ~#", true},
        {"a file at its name that the program did not make", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, "a note of the person's");
             fs::permissions(a / lock, fs::perms::owner_read | fs::perms::owner_write);
             return nothingKeeps;
         },
         "its file @ there is not a lock file of the program's: ~. Rename @ (it may be a file of yours under "
         "a "
         "second name; the next save makes the lock file anew), or save into another folder",
         true},
        {"another user's file at its name, which the person may not open", true, true, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, ""); // root's, 0600
             fs::permissions(a / lock, fs::perms::owner_read | fs::perms::owner_write);
             return nothingKeeps;
         },
         "its file @ there is root's and you may not open it: ~#", true},
        {"another user's file at the person's name in a folder where others may add files", true, true, true,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             writeText(a / lock, ""); // root's
             return nothingKeeps;
         },
         "the file @ there is root's, and only they or the folder's owner may remove it: ~. Ask them to "
         "remove it, or save into another folder",
         true},
        {"another user's FIFO at the person's name in a folder where others may add files", true, true, true,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             EXPECT_EQ(::mkfifo((a / lock).c_str(), 0666), 0); // root's
             EXPECT_EQ(::chmod((a / lock).c_str(), 0666), 0);  // whatever the umask took away
             return nothingKeeps;
         },
         "its file @ there is not a regular file: ~. Ask root, whose file it is, or the folder's owner to "
         "remove it, or save into another folder",
         true},
        {"another user's link at the person's name in a folder where others may add files", true, true, true,
         [&](const fs::path& a, const fs::path& b, const std::string& lock) {
             fs::create_symlink(b / lock, a / lock); // root's
             return nothingKeeps;
         },
         "its file @ there is a link: ~. Ask root, whose file it is, or the folder's owner to remove it, "
         "or "
         "save into another folder",
         true},
        {"a file system that refuses locks", false, false, false,
         [&](const fs::path& a, const fs::path&, const std::string& lock) {
             return std::shared_ptr<void>(
                 std::make_shared<FailedLooks>(LookCall::Lock, a, named(lock), EINVAL));
         },
         "the file system refuses locks: ~. Save into a folder on another disk", true},
    };
    for (const auto& c : cases) {
        if (c.rootOnly && !asRoot)
            continue; // another user's file cannot be made without a second user id
        SCOPED_TRACE(c.what);
        const fs::path a = sharedFolder("a", {"x", "m.sim"}), b = sharedFolder("b", {"z"});
        if (c.sticky)
            fs::permissions(a, fs::perms::all | fs::perms::sticky_bit);
        const bool acting = c.asOrdinaryUser && asRoot;
        struct stat folder {};
        ASSERT_EQ(::stat(a.c_str(), &folder), 0);
        const std::string lock =
            c.sticky ? ".quellsim-lock." + std::to_string(acting ? OrdinaryUser::kUid : ::geteuid())
                     : ".quellsim-lock";
        const fs::path killed = temporary(a);
        for (const fs::path& p : {a, a / "x", a / "m.sim", b, b / "z", killed})
            ASSERT_TRUE(!acting || OrdinaryUser::handOver(p)) << p;
        if (c.sticky && acting) {
            ASSERT_EQ(::chown(a.c_str(), 0, 0), 0); // a shared folder of root's, as /tmp is
        }
        std::optional<OrdinaryUser> user;
        if (acting)
            user.emplace();
        ASSERT_EQ(replacement::lockFileName(folder), lock);
        ASSERT_EQ(writeFileAtomically(b / "m.sim", "b's lock file made"), std::nullopt);
        user.reset();
        std::shared_ptr<void> keeping = c.plant(a, b, lock);
        if (acting)
            user.emplace();

        std::string cause = c.cause;
        for (std::size_t at; (at = cause.find('#')) != std::string::npos;)
            cause.replace(at, 1, remove);
        for (std::size_t at; (at = cause.find('@')) != std::string::npos;)
            cause.replace(at, 1, lock);
        const std::string refused =
            "The lock that keeps saves into the folder " + a.string() + " apart cannot be had: " + cause;
        const auto leaving = [&](const std::string& what) {
            std::string text = refused;
            text.replace(text.find('~'), 1, what);
            return text;
        };
        const auto started = std::chrono::steady_clock::now();
        const auto single = writeFileAtomically(a / "m.sim", "saved");
        const auto set = replaceSet({a / "x", b / "z"}, "new");
        // A refusal that waited would wait the whole lock wait, however busy the machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, replacement::kLockWait) << "a refusal waited";
        if (c.singleGoesOn) {
            EXPECT_EQ(single, std::nullopt);
        } else {
            EXPECT_EQ(single, leaving("the file was left as it was"));
        }
        ASSERT_TRUE(set) << "a set was made without the lock";
        EXPECT_EQ(set->index, 0u);
        EXPECT_EQ(set->text, leaving("the files were left as they were"));
        EXPECT_EQ(textOf(a / "m.sim"), c.singleGoesOn ? "saved" : "old m.sim");
        EXPECT_EQ(textOf(a / "x"), "old x");
        EXPECT_EQ(textOf(b / "z"), "old z");
        EXPECT_TRUE(tidyBeforeReading(a / "x").mayRead());
        EXPECT_EQ(hiddenFiles(a), std::set<std::string>{killed.filename().string()})
            << "a killed writer's temporary was taken for gone where no lock could tell";
        EXPECT_TRUE(hiddenFiles(b).empty());

        // Once the lock can be had again.
        keeping.reset();
        user.reset();
        fs::remove_all(a / lock);
        if (acting)
            user.emplace();
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved again"), std::nullopt);
        EXPECT_FALSE(fs::exists(killed))
            << "the killed writer's temporary was kept once the lock could be had";
        EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt);
        EXPECT_EQ(textOf(a / "x"), "new");
        EXPECT_EQ(textOf(b / "z"), "new");
    }
}

// A read-only file system needs no lock: nothing of the person's can be replaced there, so a save
// goes on to meet its own cause rather than being refused for a lock; nothing is tidied.
TEST_F(FolderLockTest, AReadOnlyFileSystemNeedsNoLock) {
    const fs::path a = sharedFolder("a", {"m.sim"});
    const fs::path killed = temporary(a);
    const FailedLooks readOnly(
        LookCall::Open, a, [](const std::string& name) { return name == replacement::lockFileName(); },
        EROFS);
    replacement::FolderLock lock(a, 0ms);
    EXPECT_EQ(lock.state(), replacement::FolderLock::State::NotNeeded);
    EXPECT_EQ(lock.refusal(a, false), std::nullopt);
    lock.release();
    // Here only the lock file answers as on a read-only disk: the save itself goes through.
    EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
    EXPECT_EQ(textOf(a / "m.sim"), "saved");
    EXPECT_TRUE(fs::exists(killed)) << "a folder without a lock was tidied";
}

// A folder another save of the person's holds past the wait: the refusal says what was left, the
// one file of a save or the files of a set, and what the person can do.
TEST_F(FolderLockTest, AFolderHeldByAnotherSaveIsRefusedSayingWhatWasLeft) {
    const fs::path a = sharedFolder("a", {});
    const replacement::FolderLock other(a, 0ms);
    ASSERT_TRUE(other.held());
    const replacement::FolderLock mine(a, 0ms);
    ASSERT_EQ(mine.state(), replacement::FolderLock::State::Busy);
    const std::string head = "The folder " + a.string() + " is in use by another save that has not ended: ";
    const std::string tail =
        ". Wait for that save to end, then save again. If no save is running there, a program that stopped "
        "without ending holds the folder, or a program of another user who could once open its lock file "
        ".quellsim-lock: end that program, or remove .quellsim-lock (the next save makes it again), or save "
        "into another folder";
    EXPECT_EQ(mine.refusal(a, false), head + "the file was left as it was" + tail);
    EXPECT_EQ(mine.refusal(a, true), head + "the files were left as they were" + tail);
    // The way out it names: the lock file removed, the next save makes a new one, which whoever
    // holds the old one does not hold.
    fs::remove(a / replacement::lockFileName());
    EXPECT_TRUE(replacement::FolderLock(a, 0ms).tidies()) << "removing the lock file was no way out";
}

// A writer's liveness is its own file's: a write lock held on a temporary file keeps that file
// and no other, and a read lock, which anyone who may read the file can take, keeps nothing.
TEST_F(FolderLockTest, AWriterKeepsItsOwnFileAndAReadLockKeepsNothing) {
    const fs::path work = sharedFolder("work", {});
    ASSERT_EQ(writeFileAtomically(work / "m.sim", "the lock file made"), std::nullopt);
    const fs::path live = temporary(work), readLocked = temporary(work), other = temporary(work);
    const LiveWriter writer(live);
    ASSERT_TRUE(writer.holding());
    const HeldInChild reader([&] {
        const int fd = ::open(readLocked.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET; // the whole file
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 1 : 0;
    });
    ASSERT_EQ(reader.answer(), 1);
    EXPECT_EQ(writeFileAtomically(work / "m.sim", "saved"), std::nullopt);
    EXPECT_TRUE(fs::exists(live)) << "the live writer's temporary was removed";
    EXPECT_FALSE(fs::exists(readLocked)) << "a read lock kept a gone writer's temporary";
    EXPECT_FALSE(fs::exists(other)) << "a gone writer's temporary was kept for another's lock";
}

// A copy of a folder, hard-linked (cp -al, as snapshot tools make them) or copied file by file,
// holds a copy of the folder's lock file, which names the folder it was made for: a read in the
// copy changes nothing there, before the original is tidied and after. A save into a plain copy
// takes its lock file for its own from then on, and tidies it; a save into a hard-linked copy,
// whose lock file is a second name of the original's, goes on without tidying, and a set there is
// refused, saying why. The original goes on as before.
TEST_F(FolderLockTest, ACopyOfAFolderIsTidiedOnlyWhereItsLockFileIsItsOwn) {
    enum class Copy { HardLinked, Plain };
    for (const Copy copy : {Copy::HardLinked, Copy::Plain}) {
        const bool linked = copy == Copy::HardLinked;
        SCOPED_TRACE(linked ? "a hard-linked copy" : "a plain copy");
        const fs::path original = sharedFolder("original", {"x"}), copied = root / "copy",
                       other = sharedFolder("other", {"z"});
        ASSERT_EQ(writeFileAtomically(original / "m.sim", "saved"), std::nullopt);
        const fs::path killed = temporary(original);
        fs::remove_all(copied);
        fs::create_directory(copied);
        for (const auto& e : fs::directory_iterator(original))
            if (linked)
                fs::create_hard_link(e.path(), copied / e.path().filename());
            else
                fs::copy_file(e.path(), copied / e.path().filename());
        const auto files = [&] {
            std::map<std::string, std::string> found;
            for (const auto& e : fs::directory_iterator(copied))
                found[e.path().filename().string()] = textOf(e.path());
            return found;
        };
        const auto before = files();

        EXPECT_TRUE(tidyBeforeReading(copied / "x").mayRead());
        EXPECT_EQ(files(), before) << "a read changed the copy";
        ASSERT_EQ(writeFileAtomically(original / "n.sim", "saved after the copy"), std::nullopt);
        EXPECT_FALSE(fs::exists(killed)) << "the original was not tidied";
        EXPECT_TRUE(tidyBeforeReading(copied / "x").mayRead());
        EXPECT_EQ(files(), before) << "a read changed the copy once the original was tidied";

        const fs::path copiedKilled = copied / killed.filename();
        EXPECT_EQ(writeFileAtomically(copied / "c.sim", "saved in the copy"), std::nullopt);
        EXPECT_EQ(fs::exists(copiedKilled), linked)
            << "the copy was tidied only where its lock file is its own";
        // Over names new to both folders: a file of a hard-linked copy has a second name.
        const auto set = replaceSet({copied / "y", other / "w"}, "new");
        if (linked) {
            ASSERT_TRUE(set);
            EXPECT_EQ(set->text, "The lock that keeps saves into the folder " + copied.string() +
                                     " apart cannot be had: its file " + replacement::lockFileName() +
                                     " there is also another folder's lock file (one file under two names): "
                                     "the files were left as they were. Remove .quellsim-lock here (the next "
                                     "save makes one of this folder's own), or save into another folder");
            EXPECT_FALSE(fs::exists(copied / "y"));
        } else {
            EXPECT_EQ(set, std::nullopt);
            EXPECT_EQ(textOf(copied / "y"), "new");
        }
        // The original's lock file still names the original.
        const fs::path again = temporary(original);
        EXPECT_EQ(replaceSet({original / "y", other / "z"}, "newer"), std::nullopt);
        EXPECT_FALSE(fs::exists(again));
        EXPECT_EQ(textOf(original / "y"), "newer");
    }
}

// A folder that cannot be opened for now (too many open files, an I/O error) is not one the person
// may not enter: another program's save may be at work there. Its lock is out of reach, and a save
// or a set there is refused with the cause, never made unlocked; a folder that is not there needs
// no lock (a save there fails on its own).
TEST_F(FolderLockTest, AFolderThatCannotBeOpenedForNowIsOutOfReach) {
    const auto named = [](const std::string& wanted) {
        return [wanted](const std::string& name) { return name == wanted; };
    };
    for (const int error : {EMFILE, EIO}) {
        SCOPED_TRACE(error);
        const fs::path a = sharedFolder("a", {"x"}), b = sharedFolder("b", {"z"});
        std::optional<std::string> single, set;
        {
            FailedLooks failing(LookCall::Open, root, named("a"), error);
            replacement::FolderLock lock(a, 1s);
            EXPECT_EQ(lock.state(), replacement::FolderLock::State::OutOfReach);
            single = lock.refusal(a, false);
            set = replacement::FolderLocks({a, b}, 1s).busy()
                      ? std::optional<std::string>(std::strerror(error))
                      : std::nullopt;
        }
        EXPECT_TRUE(single.has_value()) << "a save would go on unlocked";
        EXPECT_EQ(set, std::optional<std::string>(std::strerror(error))) << "a set would go on unlocked";
    }
    replacement::FolderLock missing(root / "not there", 1s);
    EXPECT_EQ(missing.state(), replacement::FolderLock::State::NotNeeded);
}

// A folder that can be listed but not searched (mode 0644), holding a file saved whole and no set,
// is no set cut short: a read of the file there is let go on to fail with its own cause (the
// permission). Where a set's record is listed there, the reader is told that the files are not yet
// complete; and where the folder cannot be listed at all (mode 0311, or a listing the system
// refuses), that it cannot be listed, and why.
TEST_F(FolderLockTest, AFolderOutOfReachTellsTheReaderOnlyWhatItCanSee) {
    const fs::path work = sharedFolder("work", {"m.sim"});
    ASSERT_EQ(writeFileAtomically(work / "m.sim", "saved whole"), std::nullopt);
    for (const auto& e : fs::directory_iterator(work))
        ASSERT_TRUE(OrdinaryUser::handOver(e.path()));
    ASSERT_TRUE(OrdinaryUser::handOver(work));
    const std::string record = replacement::journalName(replacement::newTag());
    const struct {
        const char* what;
        fs::perms mode;
        bool recordListed;
        const char* told; // the start of the refusal; empty when the reader may read
        int listingError = 0;
    } cases[] = {
        {"listed but not searched", fs::perms::owner_read | fs::perms::owner_write, false, ""},
        {"listed but not searched, with a set's record", fs::perms::owner_read | fs::perms::owner_write, true,
         "These files are not yet complete"},
        {"searched but not listed", fs::perms::owner_write | fs::perms::owner_exec, false,
         "The file @ was not read: its folder cannot be listed: you have no permission for it. Ask the "
         "folder's "
         "owner to let you list it, then read again"},
        {"a listing the system refuses", fs::perms::owner_all, false,
         "The file @ was not read: its folder cannot be listed: the disk answered with an I/O error. Read "
         "again "
         "once the folder can be reached",
         EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.recordListed) {
            writeText(work / record, "quellsim file set 4\n");
            ASSERT_TRUE(OrdinaryUser::handOver(work / record));
        }
        fs::permissions(work, c.mode);
        replacement::BeforeReading told;
        FileContent read;
        {
            const OrdinaryUser user;
            ASSERT_TRUE(user.ok());
            std::optional<FailedLooks> listing;
            if (c.listingError)
                listing.emplace(
                    LookCall::List, work, [](const std::string& n) { return n == "."; }, c.listingError);
            told = tidyBeforeReading(work / "m.sim");
            read = readWholeFile(work / "m.sim");
        }
        fs::permissions(work, fs::perms::owner_all);
        fs::remove(work / record);
        std::string expected = c.told;
        if (const std::size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, (work / "m.sim").string());
        if (expected.empty()) {
            EXPECT_TRUE(told.mayRead()) << told.refusal();
            EXPECT_EQ(read.error, "Permission denied");
        } else {
            ASSERT_FALSE(told.mayRead());
            EXPECT_EQ(told.refusal().substr(0, expected.size()), expected);
        }
    }
}

// The lock file's permissions follow the folder's: readable and writable by exactly those who may
// replace files there (write and search permission on the folder, its access control list applied:
// the group class is the owning group's own entry, not the mask the mode shows, and a user the list
// lets write is named in the lock file's own), whatever the umask, so that everyone who may save
// there meets one lock and no one else can open it. In a
// folder where others may add files but not replace the person's (sticky), the lock is the
// person's own. A folder opened to a team later widens the lock file at the next save, and one
// closed again narrows it.
TEST_F(FolderLockTest, TheLockFilesPermissionsFollowTheFolders) {
    const std::string own = ".quellsim-lock." + std::to_string(::geteuid());
    // A list under which the mode shows the group rwx (the mask) while the owning group's own entry
    // may only read and search: only the user it names may write besides the owner.
    const std::vector<unsigned char> namedWriter =
        aclBytes(5, {{replacement::AclEntry::Kind::User, kOtherUser, 7}}, 7);
    const struct {
        mode_t folder;
        std::string name;
        mode_t lock;
        bool listed = false;
    } cases[] = {
        {0700, ".quellsim-lock", 0600},        {0755, ".quellsim-lock", 0600}, {0775, ".quellsim-lock", 0660},
        {02770, ".quellsim-lock", 0660},       {0777, ".quellsim-lock", 0666}, {0757, ".quellsim-lock", 0606},
        {0773, ".quellsim-lock", 0666},        {0765, ".quellsim-lock", 0600}, {01777, own, 0600},
        {02775, ".quellsim-lock", 0660, true},
    };
    const mode_t umask = ::umask(077);
    for (const auto& c : cases) {
        SCOPED_TRACE("folder mode " + std::to_string(c.folder) + (c.listed ? " with a list" : ""));
        const fs::path work = root / "work";
        fs::remove_all(work);
        fs::create_directory(work);
        ASSERT_EQ(::chmod(work.c_str(), c.folder), 0);
        if (c.listed && !setAcl(work, namedWriter))
            continue; // a file system that keeps no lists
        ASSERT_EQ(writeFileAtomically(work / "m.sim", "saved"), std::nullopt);
        struct stat folder {
        }, lock{};
        ASSERT_EQ(::stat(work.c_str(), &folder), 0);
        ASSERT_EQ(::lstat((work / c.name).c_str(), &lock), 0) << "no lock file " << c.name;
        EXPECT_EQ(lock.st_mode & 07777, c.lock);
        EXPECT_EQ(lock.st_gid, folder.st_gid);
        // The user the folder's list lets write may open it, and nobody else the list names.
        const int fd = ::open((work / c.name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto list = replacement::aclOf(fd);
        ::close(fd);
        ASSERT_TRUE(list);
        const std::vector<replacement::AclEntry> named{{replacement::AclEntry::Kind::User, kOtherUser, 6}};
        EXPECT_EQ(list->named, c.listed ? named : std::vector<replacement::AclEntry>{});
        EXPECT_EQ(replacement::lockFileName(folder), c.name);
    }
    ::umask(umask);

    const fs::path team = sharedFolder("team", {"x"}), other = sharedFolder("other", {"z"});
    const fs::path lock = team / replacement::lockFileName();
    const auto modeOf = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    ASSERT_EQ(::chmod(team.c_str(), 0755), 0);
    ASSERT_EQ(writeFileAtomically(team / "x", "saved"), std::nullopt);
    EXPECT_EQ(modeOf(lock), 0600u);
    ASSERT_EQ(::chmod(team.c_str(), 0775), 0);
    ASSERT_EQ(writeFileAtomically(team / "x", "saved by the team"), std::nullopt);
    EXPECT_EQ(modeOf(lock), 0660u) << "the lock file was not opened to the team";
    ASSERT_EQ(::chmod(team.c_str(), 0755), 0);
    EXPECT_EQ(replaceSet({team / "x", other / "z"}, "new"), std::nullopt);
    EXPECT_EQ(modeOf(lock), 0600u) << "the lock file was not narrowed to the folder";
}

// The person's own lock file that lets in more than the folder allows (a folder narrowed from a
// team's to the person's own, a lock file opened by hand), by its bits or by an access control
// list, is given the folder's bits by the next set, its list taken away, and the set goes on. One
// with another name (hard-linked elsewhere) is never changed: the set is refused, saying so.
TEST_F(FolderLockTest, ThePersonsOwnLockFileIsNarrowedToTheFolder) {
    const auto modeOf = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    const auto listOf = [](const fs::path& p) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        const auto acl = fd >= 0 ? replacement::aclOf(fd) : std::nullopt;
        if (fd >= 0)
            ::close(fd);
        return acl;
    };
    // Someone the list lets read and write it, who may not save into the folder; its owning group
    // and others let in no one.
    const std::vector<unsigned char> outsider =
        aclBytes(0, {{replacement::AclEntry::Kind::User, kOtherUser, 6}}, 6, 0);
    const struct {
        const char* what;
        mode_t mode;
        bool listed;     // with an entry for another user
        bool secondName; // hard-linked into another folder
    } cases[] = {
        {"the team's bits, in a folder no longer the team's", 0660, false, false},
        {"others may read it", 0604, false, false},
        {"others may write it", 0602, false, false},
        {"a list lets another user in", 0600, true, false},
        {"the team's bits, with a second name", 0660, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path a = sharedFolder("a", {"x"}), b = sharedFolder("b", {"z"});
        const fs::path lock = a / replacement::lockFileName();
        ASSERT_EQ(writeFileAtomically(a / "x", "the lock file made"), std::nullopt);
        ASSERT_EQ(::chmod(lock.c_str(), c.mode), 0);
        if (c.listed && !setAcl(lock, outsider))
            GTEST_SKIP() << "this file system keeps no access control lists";
        if (c.secondName)
            fs::create_hard_link(lock, b / "kept");
        const struct stat before = [&] {
            struct stat st {};
            ::lstat(lock.c_str(), &st);
            return st;
        }();

        const auto set = replaceSet({a / "x", b / "z"}, "new");
        if (c.secondName) {
            ASSERT_TRUE(set);
            EXPECT_EQ(set->text,
                      "The lock that keeps saves into the folder " + a.string() +
                          " apart cannot be had: its file .quellsim-lock there may be opened by users "
                          "who may not save into the folder: the files were left as they were. Remove "
                          ".quellsim-lock (the next save makes it again), or save into another folder");
            EXPECT_EQ(modeOf(lock), c.mode) << "a lock file with another name was changed";
            struct stat after {};
            ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
            EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec)
                << "a lock file with another name was changed";
            EXPECT_EQ(textOf(a / "x"), "the lock file made");
            continue;
        }
        EXPECT_EQ(set, std::nullopt) << set->text;
        EXPECT_EQ(textOf(a / "x"), "new");
        EXPECT_EQ(modeOf(lock), 0600u);
        const auto acl = listOf(lock);
        ASSERT_TRUE(acl);
        EXPECT_FALSE(acl->present) << "the lock file's list was kept";
    }
}

// A folder whose default access control list names someone who may not save there (`setfacl -m
// d:u:<user>:rw-`): the lock file the program makes there carries no entry of it from the moment it
// has its name, before anyone could open it, to the end, and its bits are the folder's.
TEST_F(FolderLockTest, ALockFileMadeUnderADefaultListNeverCarriesIt) {
    const fs::path a = sharedFolder("a", {"m.sim"});
    ASSERT_EQ(::chmod(a.c_str(), 0755), 0);
    if (!setAcl(a, aclBytes(5, {{replacement::AclEntry::Kind::User, kOtherUser, 6}}, 7), true))
        GTEST_SKIP() << "this file system keeps no access control lists";
    const fs::path lock = a / replacement::lockFileName();
    const auto listed = [&] { return ::getxattr(lock.c_str(), "system.posix_acl_access", nullptr, 0) >= 0; };
    int seen = 0, seenListed = 0;
    {
        // Every opening of the lock file by its name, once it has one, finds it without a list.
        const FailedLooks looking(
            LookCall::Open, a,
            [&](const std::string& name) {
                if (name == replacement::lockFileName() && fs::exists(fs::symlink_status(lock))) {
                    ++seen;
                    seenListed += listed() ? 1 : 0;
                }
                return false;
            },
            0);
        ASSERT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
    }
    EXPECT_GT(seen, 0) << "the lock file was never opened by its name";
    EXPECT_EQ(seenListed, 0) << "the lock file had the folder's default list when it was opened";
    EXPECT_FALSE(listed()) << "the lock file kept the folder's default list";
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A lock file that others may write but not read (0602, as `chmod o+w` leaves the program's 0600)
// in a folder only its owner writes (0755): someone who may not save there could open it for
// writing and hold its lock. Where the person may not narrow it (it has a second name: the folder
// and its hard-linked copy share it), no lock is had on it in either folder, saying why, and
// nothing of it is changed; an outsider holding it keeps no single save waiting.
TEST_F(FolderLockTest, ALockFileOthersMayWriteIsNeverHeldWhereItCannotBeNarrowed) {
    const fs::path original = sharedFolder("f1", {}), copy = sharedFolder("f2", {});
    for (const fs::path& f : {original, copy})
        ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
    ASSERT_EQ(writeFileAtomically(original / "m.sim", "saved"), std::nullopt);
    const fs::path lock = original / replacement::lockFileName();
    fs::create_hard_link(lock, copy / replacement::lockFileName());
    ASSERT_EQ(::chmod(lock.c_str(), 0602), 0);
    const auto changed = [&] {
        struct stat st {};
        return ::lstat(lock.c_str(), &st) == 0 ? st.st_ctim : timespec{};
    };
    const timespec before = changed();
    for (const fs::path& f : {original, copy}) {
        SCOPED_TRACE(f == original ? "the original" : "the hard-linked copy");
        const replacement::FolderLock taken(f, 0ms);
        EXPECT_EQ(taken.state(), replacement::FolderLock::State::Refused);
        EXPECT_EQ(taken.cause(),
                  "its file .quellsim-lock there may be opened by users who may not save into the folder");
    }
    if (::geteuid() == 0) {
        // The outsider opens it for writing alone, which is all a lock of the file takes.
        const HeldInChild outsider([&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
                return 0;
            const int fd = ::open(lock.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0 && replacement::tryWriteLock(fd) ? 1 : 0;
        });
        ASSERT_EQ(outsider.answer(), 1) << "the outsider could not hold the lock file";
        for (const fs::path& f : {original, copy}) {
            SCOPED_TRACE(f == original ? "the original" : "the hard-linked copy");
            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(writeFileAtomically(f / "w.sim", "saved beside the outsider"), std::nullopt);
            EXPECT_LT(std::chrono::steady_clock::now() - started, replacement::kLockWait)
                << "the save waited for the outsider";
        }
    }
    const timespec after = changed();
    EXPECT_TRUE(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec)
        << "the lock file was changed";
}

// A file of the person's standing at the lock file's name (hard-linked there from another folder,
// or put there under that name) is no lock file of the program's, whatever its text: no save, set or
// read writes, truncates or chmods it. A set is refused, saying why and what the person can do; a
// single save goes on without the lock. The same in a sticky folder, where another user (root here)
// hard-linked the person's file to the person's own lock file name.
TEST_F(FolderLockTest, AFileOfThePersonsAtTheLockFilesNameKeepsItsContent) {
    const std::string notTheProgramsFile =
        "is not a lock file of the program's: the files were left as they were. Rename @ (it may be a file "
        "of "
        "yours under a second name; the next save makes the lock file anew), or save into another folder";
    const std::string secondNames =
        "has other names (hard links) and would have to be changed, which the program does to no such file: "
        "the files were left as they were. Rename @ (it may be a file of yours under a second name; the next "
        "save makes the lock file anew), or save into another folder";
    const struct {
        const char* what;
        std::string content;
        bool linked; // a second name of the person's file elsewhere
        bool sticky; // a folder of root's where others may add files; the person an ordinary user
        std::string cause;
        // With the bits the folder gives its lock file (the team's read and write), which would need
        // no change of them; else the person's alone.
        bool lockBits = false;
    } cases[] = {
        {"a model hard-linked there", "the person's model", true, false, notTheProgramsFile},
        {"an empty file hard-linked there", "", true, false, secondNames},
        {"an empty file with a lock file's bits hard-linked there", "", true, false, secondNames, true},
        {"the beginning of a lock text hard-linked there", "Quellsim keeps saves into", true, false,
         secondNames},
        {"a model put there under its name", "the person's model", false, false, notTheProgramsFile},
        {"a file of zeros longer than any lock text, put there under its name", std::string(4096, '\0'),
         false, false, notTheProgramsFile},
        {"a model hard-linked there by another user in a sticky folder", "the person's model", true, true,
         notTheProgramsFile},
    };
    const bool asRoot = ::geteuid() == 0;
    for (const auto& c : cases) {
        if (c.sticky && !asRoot)
            continue; // another user's link needs a second user id
        SCOPED_TRACE(c.what);
        const fs::path a = sharedFolder("a", {"x"}), b = sharedFolder("b", {"z"});
        // A folder the team may write, where a lock file of the program's would be opened to it.
        fs::permissions(a, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                               fs::perms::others_exec);
        if (c.sticky) {
            for (const fs::path& p : {b, b / "z"})
                ASSERT_TRUE(OrdinaryUser::handOver(p));
            fs::permissions(a, fs::perms::all | fs::perms::sticky_bit);
        }
        const std::string lock =
            c.sticky ? ".quellsim-lock." + std::to_string(OrdinaryUser::kUid) : replacement::lockFileName();
        const fs::path model = b / "model.sim";
        writeText(model, c.content);
        fs::permissions(model, c.lockBits ? fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::group_write
                                          : fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(!c.sticky || OrdinaryUser::handOver(model));
        if (c.linked)
            fs::create_hard_link(model, a / lock);
        else
            fs::rename(model, a / lock);
        const fs::path kept = c.linked ? model : a / lock;
        struct stat before {};
        ASSERT_EQ(::lstat(kept.c_str(), &before), 0);

        std::optional<OrdinaryUser> user;
        if (c.sticky)
            user.emplace();
        const auto single = writeFileAtomically(a / "m.sim", "saved");
        const auto set = replaceSet({a / "x", b / "z"}, "new");
        const bool read = tidyBeforeReading(a / "x").mayRead();
        user.reset();

        EXPECT_EQ(textOf(kept), c.content) << "the person's file was written";
        struct stat after {};
        ASSERT_EQ(::lstat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the person's file was given other permissions";
        EXPECT_EQ(single, std::nullopt);
        EXPECT_EQ(textOf(a / "m.sim"), "saved");
        EXPECT_TRUE(read);
        ASSERT_TRUE(set) << "a set was made without the lock";
        std::string cause = c.cause;
        for (std::size_t at; (at = cause.find('@')) != std::string::npos;)
            cause.replace(at, 1, lock);
        EXPECT_EQ(set->text, "The lock that keeps saves into the folder " + a.string() +
                                 " apart cannot be had: its file " + lock + " there " + cause);
        EXPECT_EQ(textOf(a / "x"), "old x");
    }
}

// A set over a folder and its hard-linked copy (cp -al, as snapshot tools make them), whose lock
// files are one file, is refused at once, in whichever order the folders are named and whichever is
// locked first, saying what was seen of the copy's lock file; nothing is written. A set over the
// original alone goes on, its lock file, with its own text, used as it is.
TEST_F(FolderLockTest, ASetOverAFolderAndItsHardLinkedCopyIsRefusedAtOnce) {
    fs::path original = root / "f1", copy = root / "f2";
    fs::create_directory(original);
    fs::create_directory(copy);
    for (const bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst ? "the original's lock taken first" : "the copy's lock taken first");
        // The folders are locked in the order of their inode numbers.
        for (const fs::path& f : {original, copy}) {
            fs::remove_all(f);
            fs::create_directory(f);
        }
        if ((inodeOf(original) < inodeOf(copy)) != originalFirst)
            std::swap(original, copy);
        writeText(original / "x", "old x");
        ASSERT_EQ(writeFileAtomically(original / "m.sim", "saved"), std::nullopt);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(original))
            files.push_back(e.path());
        for (const fs::path& f : files)
            fs::create_hard_link(f, copy / f.filename());
        // Said of the copy, as what was seen: the lock file held for the original, or one whose text
        // names another folder.
        const std::string head = "The lock that keeps saves into the folder " + copy.string() +
                                 " apart cannot be had: its file .quellsim-lock there is also ";
        const std::string refusal =
            originalFirst
                ? head + "the lock file of the folder " + original.string() +
                      " (one file under two names): the files were left as they were. Remove .quellsim-lock "
                      "from one of the two folders (the next save there makes one of its own), or save into "
                      "another folder"
                : head +
                      "another folder's lock file (one file under two names): the files were left as they "
                      "were. Remove .quellsim-lock here (the next save makes one of this folder's own), or "
                      "save into another folder";
        for (const bool copyNamedFirst : {false, true}) {
            const std::vector<fs::path> targets = copyNamedFirst
                                                      ? std::vector<fs::path>{copy / "y", original / "x"}
                                                      : std::vector<fs::path>{original / "x", copy / "y"};
            const auto started = std::chrono::steady_clock::now();
            const auto refused = replaceSet(targets, "new");
            EXPECT_LT(std::chrono::steady_clock::now() - started, replacement::kLockWait)
                << "the set waited on its own lock";
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->text, refusal);
            EXPECT_EQ(textOf(original / "x"), "old x");
            EXPECT_FALSE(fs::exists(copy / "y"));
        }
        // Over names new to the original: its files have second names in the copy.
        const auto alone = replaceSet({original / "y", original / "w"}, "new");
        EXPECT_EQ(alone, std::nullopt) << alone->text;
        EXPECT_EQ(textOf(original / "y"), "new");
    }
}

// A lock file of the program's that lost its text or never got it (cut to nothing and lengthened
// again, as `truncate -s 0; truncate -s 97` or a crash under a full disk leaves it: zero bytes where
// the text was; or empty; or cut short) is settled by the next save like a new one: the save and a
// set go through, and the lock file holds its text again.
TEST_F(FolderLockTest, ALockFileThatLostItsTextIsSettledLikeANewOne) {
    const struct {
        const char* what;
        std::function<void(const fs::path& lock)> befall;
    } cases[] = {
        {"zero bytes as long as its text",
         [](const fs::path& lock) {
             const auto length = fs::file_size(lock);
             fs::resize_file(lock, 0);
             fs::resize_file(lock, length);
         }},
        {"a few zero bytes",
         [](const fs::path& lock) {
             fs::resize_file(lock, 5);
             writeText(lock, std::string(5, '\0'));
         }},
        {"nothing", [](const fs::path& lock) { fs::resize_file(lock, 0); }},
        {"its text cut short", [](const fs::path& lock) { fs::resize_file(lock, 40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path a = sharedFolder("a", {"x"}), b = sharedFolder("b", {"z"});
        ASSERT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
        const fs::path lock = a / replacement::lockFileName();
        const std::string text = textOf(lock);
        ASSERT_FALSE(text.empty());
        c.befall(lock);
        EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt) << "the set was refused";
        EXPECT_EQ(textOf(a / "x"), "new");
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved again"), std::nullopt);
        EXPECT_EQ(textOf(lock), text) << "the lock file did not get its text back";
    }
}

// A disk that keeps no permissions or owners (a FAT disk through FUSE, where every change of a
// file's mode, owner or list fails with ENOSYS), in a folder of the person's own and in a team's:
// a save of a file there, which would give its new file the old one's permissions, a set and a read
// all go through whole; what cannot be kept there was never kept. The lock works as the disk
// allows: a second program's lock waits for the first.
TEST_F(FolderLockTest, ADiskThatKeepsNoPermissionsSavesWhole) {
    for (const mode_t mode : {0700, 02775}) {
        SCOPED_TRACE("folder mode " + std::to_string(mode));
        const fs::path a = sharedFolder("a", {"x", "m.sim"}), b = sharedFolder("b", {"z"});
        ASSERT_EQ(::chmod(a.c_str(), mode), 0);
        int refused = 0;
        {
            const FailedLooks noModes(
                LookCall::Change, a,
                [&](const std::string&) {
                    ++refused;
                    return true;
                },
                ENOSYS);
            EXPECT_EQ(writeFileAtomically(a / "m.sim", "saved"), std::nullopt);
            EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt);
            EXPECT_TRUE(tidyBeforeReading(a / "x").mayRead());
            const replacement::FolderLock held(a, 0ms);
            EXPECT_TRUE(held.tidies());
            EXPECT_EQ(replacement::FolderLock(a, 0ms).state(), replacement::FolderLock::State::Busy);
        }
        EXPECT_GT(refused, 0) << "no change was asked of the disk";
        EXPECT_EQ(textOf(a / "m.sim"), "saved");
        EXPECT_EQ(textOf(a / "x"), "new");
        EXPECT_EQ(textOf(b / "z"), "new");
        EXPECT_TRUE(hiddenFiles(a).empty()) << *hiddenFiles(a).begin() << " was left";
    }
}

// The access control list of the folder, or of its lock file, that cannot be read now (an I/O
// error, too many open files) may let in anyone: it is never taken for no list. The folder's lock is
// out of reach: a save and a set are refused with the cause and what to do, and nothing is changed.
TEST_F(FolderLockTest, AnAccessListThatCannotBeReadIsNeverTakenForNone) {
    const struct {
        const char* what;
        std::string name; // whose list: "." the folder's
        int error;
        std::string cause;
    } cases[] = {
        {"the folder's list, an I/O error", ".", EIO,
         "its folder's permissions cannot be read: the disk answered with an I/O error"},
        {"the lock file's list, too many open files", replacement::lockFileName(), EMFILE,
         "its file .quellsim-lock there cannot be read: too many files are open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path a = sharedFolder("a", {"x", "m.sim"}), b = sharedFolder("b", {"z"});
        ASSERT_EQ(writeFileAtomically(a / "m.sim", "lock file made"), std::nullopt);
        std::optional<std::string> single;
        std::optional<FileSetReplacement::Failure> set;
        {
            const FailedLooks unreadable(
                LookCall::Acl, a, [&](const std::string& name) { return name == c.name; }, c.error);
            single = writeFileAtomically(a / "m.sim", "saved");
            set = replaceSet({a / "x", b / "z"}, "new");
            EXPECT_GT(unreadable.failed(), 0);
        }
        const std::string head = "The lock that keeps saves into the folder " + a.string() +
                                 " apart cannot be had: " + c.cause + ": ";
        EXPECT_EQ(single, head + "the file was left as it was. " + replacement::remedyFor(c.error));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->text, head + "the files were left as they were. " + replacement::remedyFor(c.error));
        EXPECT_EQ(textOf(a / "m.sim"), "lock file made");
        EXPECT_EQ(textOf(a / "x"), "old x");
    }
}
