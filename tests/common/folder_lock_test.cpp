// The locks that keep two saves of the person's apart, and that tell a live writer from a gone
// one, are ones only the person's own programs can take: another user who locks the person's
// folders and every file of the program's there that they may open makes no save, extraction or
// read wait or fail, nor keeps a set cut short from completing. The locks lie in a folder of the
// person's alone; where none can be had, they are the files' own, and still keep the person's
// programs apart.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_replacement.h"
#include "common/file_set_replacement.h"
#include "common/replacement_folder.h"
#include "common/text_file.h"
#include "file_call_stops.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// A user of the machine other than the person: "nobody" on most systems.
constexpr uid_t kOtherUser = 65534;

std::string textOf(const fs::path& path) {
    return readWholeFile(path).bytes;
}

// Every wait for a folder the program begins.
struct RecordingWaitHost : replacement::LockWaitHost {
    std::vector<fs::path> folders;
    void waitBegins(const fs::path& folder) override { folders.push_back(folder); }
    void stillWaiting() override {}
    void waitEnds() override {}
};

// Another user who, for as long as this object lives, holds the lock of each of `folders` and of
// every file in them that they may open (`flock <folder> sleep 120`, and more). A process of root's
// becomes that user in a child process of its own.
class AnotherUsersLocks {
  public:
    explicit AnotherUsersLocks(const std::vector<fs::path>& folders) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            int partials = kNoUser;
            if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0)
                partials = holdAll(folders);
            (void)!::write(ready[1], &partials, sizeof partials);
            char c;
            (void)!::read(done[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        if (::read(ready[0], &partials_, sizeof partials_) != static_cast<ssize_t>(sizeof partials_))
            partials_ = kNoUser;
        ::close(ready[0]);
    }
    ~AnotherUsersLocks() {
        ::close(done_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    AnotherUsersLocks(const AnotherUsersLocks&) = delete;
    AnotherUsersLocks& operator=(const AnotherUsersLocks&) = delete;

    bool userHad() const { return partials_ != kNoUser; }
    bool foldersHeld() const { return partials_ >= 0; }
    // The program's temporary files among the files held.
    int temporariesHeld() const { return partials_; }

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
                const int file = ::open(e.path().c_str(), O_RDONLY | O_NONBLOCK);
                if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0 && e.path().extension() == ".partial")
                    ++partials;
            }
        }
        return partials;
    }

    pid_t pid_ = -1;
    int done_ = -1;
    int partials_ = kNoUser;
};

// The lock folder's places as the environment names them, set for one test and put back after.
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

    fs::path root;

  private:
    static constexpr const char* kPlaces[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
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
        save.string(), [&] { c = sharedFolder("c", {"m.sim"}); },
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

    EXPECT_TRUE(tidyBeforeReading(b / "z").empty()) << "the read was told the set is not complete";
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

// The person's locks lie in a folder of theirs that no one else may enter: in the runtime folder
// when that is the person's, else in the cache folder; a lock folder that is a link, that others
// may enter or that is another's is never used. Wherever the locks lie, and where no lock folder
// can be had at all (then they are the files' own), a second lock of the person's on a folder
// waits for the first, a live writer's temporary is kept and a killed writer's goes.
TEST_F(FolderLockTest, ThePersonsLocksKeepTheirSavesApartWhereverTheyLie) {
    const bool asRoot = ::geteuid() == 0;
    const struct {
        const char* what;
        std::function<void(const fs::path& run)> plant; // in the runtime folder `run`, made before
        bool runtimeUsable;                             // the runtime folder may be used at all
        bool rootOnly;                                  // needs a second user id
        const char* expected; // "run", "cache" or "" (no lock folder: the files' own locks)
    } cases[] = {
        {"the runtime folder, the person's", [](const fs::path&) {}, true, false, "run"},
        {"a runtime folder of another user's",
         [](const fs::path& run) { ASSERT_EQ(::chown(run.c_str(), kOtherUser, kOtherUser), 0); }, true, true,
         "cache"},
        {"a lock folder that others may enter",
         [](const fs::path& run) {
             fs::create_directory(run / "quellsim-locks");
             fs::permissions(run / "quellsim-locks", fs::perms::owner_all | fs::perms::others_exec);
         },
         true, false, "cache"},
        {"a lock folder that is a link to a folder of the person's",
         [](const fs::path& run) {
             fs::create_directory(run.parent_path() / "elsewhere");
             fs::permissions(run.parent_path() / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(run.parent_path() / "elsewhere", run / "quellsim-locks");
         },
         true, false, "cache"},
        {"a lock folder of another user's",
         [](const fs::path& run) {
             fs::create_directory(run / "quellsim-locks");
             fs::permissions(run / "quellsim-locks", fs::perms::owner_all);
             ASSERT_EQ(::chown((run / "quellsim-locks").c_str(), kOtherUser, kOtherUser), 0);
         },
         true, true, "cache"},
        {"no folder where a lock folder could be made", [](const fs::path&) {}, false, false, ""},
    };
    for (const auto& c : cases) {
        if (c.rootOnly && !asRoot)
            continue; // another user's folder cannot be made without a second user id
        SCOPED_TRACE(c.what);
        const fs::path place = root / "place", run = place / "run", cache = place / "cache",
                       file = place / "a file";
        fs::remove_all(place);
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        writeText(file, "not a folder");
        c.plant(run);
        ::setenv("XDG_RUNTIME_DIR", (c.runtimeUsable ? run : file).c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (c.runtimeUsable ? cache : file / "cache").c_str(), 1);
        const fs::path work = sharedFolder("work", {});

        replacement::FolderLock first(work, std::chrono::milliseconds{0});
        ASSERT_TRUE(first.held());
        EXPECT_EQ(replacement::FolderLock(work, std::chrono::milliseconds{0}).state(),
                  replacement::FolderLock::State::Busy)
            << "a second lock of the person's on the folder did not wait for the first";
        first.release();
        for (const char* where : {"run", "cache"}) {
            const fs::path locks = place / where / "quellsim-locks";
            std::error_code ec;
            const bool used = fs::is_directory(fs::symlink_status(locks, ec)) && !fs::is_empty(locks, ec) &&
                              (fs::status(locks).permissions() & fs::perms::mask) == fs::perms::owner_all;
            EXPECT_EQ(used, std::string(where) == c.expected) << locks;
        }

        FileReplacement live(work / "live.sim");
        ASSERT_EQ(live.begin(), std::nullopt);
        const fs::path killed = work / replacement::partialName("m.sim", replacement::newTag());
        writeText(killed, "left by a killed save");
        ASSERT_EQ(hiddenFiles(work).size(), 2u);
        EXPECT_EQ(writeFileAtomically(work / "m.sim", "saved"), std::nullopt);
        EXPECT_FALSE(fs::exists(killed)) << "a killed writer's temporary was kept";
        EXPECT_EQ(hiddenFiles(work).size(), 1u) << "a live writer's temporary was removed";
        live.write("live");
        EXPECT_EQ(live.commit(), std::nullopt);
        EXPECT_EQ(textOf(work / "live.sim"), "live");
    }
}

// A program that began without a runtime folder (started before the person logged in, say) takes
// its locks in the cache folder; once the runtime folder is there, where the person's programs
// started since take theirs, it takes them there too.
TEST_F(FolderLockTest, ARuntimeFolderThatComesLaterIsUsedFromThenOn) {
    const fs::path run = root / "run", cache = root / "cache";
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const fs::path work = sharedFolder("work", {});
    ASSERT_TRUE(replacement::FolderLock(work, std::chrono::milliseconds{0}).held());
    ASSERT_FALSE(fs::is_empty(cache / "quellsim-locks"));

    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // it is looked for every so often
    ASSERT_TRUE(replacement::FolderLock(work, std::chrono::milliseconds{0}).held());
    EXPECT_TRUE(fs::exists(run / "quellsim-locks")) << "the runtime folder that came was not used";
}

// The person's lock folder is there, but a lock file of it cannot be opened (here a folder stands
// under its name; too many open files or a full disk do the same): the person's other programs may
// hold the lock or mark there, so a save, and a set, is refused with the cause and leaves every
// file as it was, rather than going on without them.
TEST_F(FolderLockTest, ALockFileOutOfReachRefusesTheSaveAndLeavesTheFiles) {
    const struct {
        const char* what;
        std::function<std::string(const fs::path& work)> lockFile; // its name in the lock folder
        const char* says;
    } cases[] = {
        {"the folder's lock",
         [](const fs::path& work) {
             struct stat st {};
             EXPECT_EQ(::stat(work.c_str(), &st), 0);
             return "folders." + std::to_string(st.st_dev);
         },
         "cannot be had"},
        {"the writers' marks", [](const fs::path&) { return std::string("writers"); }, "cannot mark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path run = root / "run";
        fs::remove_all(run);
        fs::create_directories(run / "quellsim-locks");
        fs::permissions(run, fs::perms::owner_all);
        fs::permissions(run / "quellsim-locks", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        const fs::path a = sharedFolder("a", {"x", "m.sim"}), b = sharedFolder("b", {"z"});
        fs::create_directory(run / "quellsim-locks" / c.lockFile(a));
        fs::create_directory(run / "quellsim-locks" / c.lockFile(b));

        const auto refused = writeFileAtomically(a / "m.sim", "new");
        ASSERT_TRUE(refused.has_value()) << "saved without the person's lock";
        EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        const auto setRefused = replaceSet({a / "x", b / "z"}, "new");
        ASSERT_TRUE(setRefused.has_value()) << "a set written without the person's lock";
        EXPECT_NE(setRefused->text.find(c.says), std::string::npos) << setRefused->text;
        EXPECT_EQ(textOf(a / "m.sim"), "old m.sim");
        EXPECT_EQ(textOf(a / "x"), "old x");
        EXPECT_EQ(textOf(b / "z"), "old z");
        EXPECT_TRUE(hiddenFiles(a).empty());
        EXPECT_TRUE(hiddenFiles(b).empty());

        // Once the lock file can be opened again, the saves go on.
        fs::remove(run / "quellsim-locks" / c.lockFile(a));
        fs::remove(run / "quellsim-locks" / c.lockFile(b));
        EXPECT_EQ(writeFileAtomically(a / "m.sim", "new"), std::nullopt);
        EXPECT_EQ(replaceSet({a / "x", b / "z"}, "new"), std::nullopt);
        EXPECT_EQ(textOf(b / "z"), "new");
    }
}
