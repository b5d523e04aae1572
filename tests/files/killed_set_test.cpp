// Sets over two folders killed at every rename and removal they make, then one of their folders
// made read-only, unmounted, replaced by a new folder, moved away or removed, and the person going
// on reading and saving. Whatever happens: a read that says nothing never sees a mixed set, a save
// reported done is never undone, and once every folder is back the set is wholly old or wholly new
// with nothing of the program's left. As root the tests mount (in a mount namespace of their own):
// a read-only folder is a read-only bind mount, an unmounted one the empty mount point left
// behind. Without mounts, root runs each case as an ordinary user (so that a folder without write
// permission is read-only to it), and a folder "unmounted" is moved away with a new one made at
// its path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/text_file.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// Mounts made by the tests stay in a mount namespace of their own, which ends with the process.
bool privateMounts() {
    static const bool can = [] {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        const fs::path probe =
            fs::temp_directory_path() / ("quellsim_mount_probe_" + std::to_string(::getpid()));
        fs::create_directories(probe);
        const bool mounted = ::mount(probe.c_str(), probe.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted)
            ::umount2(probe.c_str(), MNT_DETACH);
        fs::remove(probe);
        return mounted;
    }();
    return can;
}

enum class Happening { None, ReadOnly, Unmounted, Replaced, MovedAway, Removed };

const char* nameOf(Happening h) {
    switch (h) {
    case Happening::ReadOnly:
        return "made read-only";
    case Happening::Unmounted:
        return "unmounted";
    case Happening::Replaced:
        return "replaced by a new folder";
    case Happening::MovedAway:
        return "moved away";
    case Happening::Removed:
        return "removed";
    case Happening::None:
        break;
    }
    return "as it was";
}

// One folder of the set and what happens to it. Where it can, it is a bind mount of a store
// folder of its own, so that it can be unmounted and made read-only as a mount is.
class Folder {
  public:
    explicit Folder(fs::path path)
        : path_(std::move(path)), store_(path_.string() + ".store"), away_(path_.string() + ".away") {}
    ~Folder() { unmount(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return path_; }
    // Where its files really are now; empty when they are gone.
    fs::path real() const { return real_; }
    // The folder's path names the folder itself.
    bool inPlace() const { return real_ == path_; }

    void prepare(bool mount) {
        unmount();
        for (const fs::path& p : {path_, store_, away_}) {
            std::error_code ec;
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(p);
        }
        fs::create_directories(path_);
        mounted_ = mount && privateMounts();
        if (mounted_) {
            fs::create_directories(store_);
            mounted_ = bind();
        }
        real_ = path_;
        now_ = Happening::None;
    }

    void happen(Happening h) {
        now_ = h;
        switch (h) {
        case Happening::ReadOnly:
            if (mounted_)
                ASSERT_EQ(::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                          0);
            else
                fs::permissions(path_,
                                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove);
            break;
        case Happening::Unmounted:
            if (mounted_) {
                ASSERT_EQ(::umount2(path_.c_str(), 0), 0);
                real_ = store_;
                break;
            }
            [[fallthrough]]; // a new folder at its path, as an empty mount point would be
        case Happening::Replaced:
            fs::rename(path_, away_);
            fs::create_directory(path_);
            real_ = away_;
            break;
        case Happening::MovedAway:
            fs::rename(path_, away_);
            real_ = away_;
            break;
        case Happening::Removed:
            unmount();
            fs::remove_all(path_);
            fs::remove_all(store_);
            real_.clear();
            break;
        case Happening::None:
            break;
        }
    }

    // The folder back where it was; a folder made at its path meanwhile, which nothing of the
    // program's may have touched, goes.
    void comeBack() {
        switch (now_) {
        case Happening::ReadOnly:
            if (mounted_)
                ASSERT_EQ(::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr), 0);
            else
                fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
            break;
        case Happening::Unmounted:
            if (mounted_) {
                EXPECT_TRUE(fs::is_empty(path_)) << "something was written into the mount point";
                ASSERT_TRUE(bind());
                break;
            }
            [[fallthrough]];
        case Happening::Replaced:
            EXPECT_TRUE(fs::is_empty(path_)) << "something was written into the new folder at " << path_;
            [[fallthrough]];
        case Happening::MovedAway:
            fs::remove_all(path_);
            fs::rename(away_, path_);
            break;
        case Happening::Removed:
        case Happening::None:
            return;
        }
        real_ = path_;
        now_ = Happening::None;
    }

  private:
    bool bind() { return ::mount(store_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0; }
    void unmount() {
        if (mounted_ && now_ != Happening::Unmounted && now_ != Happening::Removed)
            ::umount2(path_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

    fs::path path_, store_, away_, real_;
    bool mounted_ = false;
    Happening now_ = Happening::None;
};

// A target of the set: its folder (0: a, 1: b) and name; a target new to the set did not exist.
struct Target {
    int folder;
    std::string name;
    bool newToTheSet = false;
};

std::string oldText(const Target& t) {
    return "old " + t.name;
}
std::string newText(const Target& t) {
    return "new " + t.name;
}

class KilledSetTest : public test::ReplacementFolderTest {
  protected:
    KilledSetTest() : ReplacementFolderTest("quellsim_killed_set_") {}

    void SetUp() override {
        ReplacementFolderTest::SetUp();
        // Root without mounts acts as an ordinary user, for whom a folder without write
        // permission is read-only.
        if (::geteuid() == 0 && !privateMounts()) {
            ASSERT_TRUE(test::OrdinaryUser::handOver(dir));
            user_.emplace();
            ASSERT_TRUE(user_->ok());
        }
        root = fs::canonical(dir);
        folders[0] = std::make_unique<Folder>(root / "a");
        folders[1] = std::make_unique<Folder>(root / "b");
    }
    void TearDown() override {
        folders[0].reset();
        folders[1].reset();
        user_.reset();
        ReplacementFolderTest::TearDown();
    }

    fs::path pathOf(const Target& t) const { return folders[t.folder]->path() / t.name; }

    // Permissions apply from here on: root gives its rights up, as it does from the start where it
    // cannot mount.
    void actAsOrdinaryUser() {
        if (user_)
            return;
        ASSERT_TRUE(test::OrdinaryUser::handOver(dir));
        user_.emplace();
        ASSERT_TRUE(user_->ok());
    }

    // The folders as they were, each holding the old files; `mounted` folder (if any) a mount.
    void prepare(const std::vector<Target>& set, int mounted = -1) {
        for (int f = 0; f < 2; ++f)
            folders[f]->prepare(f == mounted);
        for (const Target& t : set)
            if (!t.newToTheSet)
                writeText(pathOf(t), oldText(t));
        if (writing.prepared)
            writing.prepared();
    }

    // How the child writes the set, where a test asks for more than the plain set.
    struct Writing {
        std::vector<fs::path> paths;     // the targets as the set names them; empty: pathOf each
        bool firstRenameRefused = false; // as the system would refuse it
        bool lockFileRemoved = false;    // b's, as the commit record is made in a
        std::string refusal;             // a part of the text the set must end with; empty: none
        std::function<void()> prepared;  // called once the folders are prepared, before each kill
        int fewestCalls = 4;             // the renames and removals it makes at least
    };
    Writing writing;

    // The set replaced in a child process killed before its file call `step`, each target given
    // its newText. The child ends with success when the set ends as `writing` expects.
    FileCallKill killAt(const std::vector<Target>& set, int step) {
        std::vector<fs::path> paths = writing.paths;
        if (paths.empty())
            for (const Target& t : set)
                paths.push_back(pathOf(t));
        return killedAtFileCall(step, [&] {
            if (writing.firstRenameRefused)
                FileSetReplacement::setRenameCheckForTesting([](std::size_t index) { return index != 0; });
            std::optional<BeforeMaking> removing;
            if (writing.lockFileRemoved)
                removing.emplace(
                    folders[0]->path(),
                    [](const std::string& name) {
                        return name.starts_with("..quellsim-set.") &&
                               name.find(".commit") != std::string::npos;
                    },
                    [&] { fs::remove(folders[1]->path() / replacement::lockFileName()); });
            FileSetReplacement files;
            for (const fs::path& p : paths)
                files.add(p);
            auto refused = files.begin();
            if (!refused) {
                for (std::size_t i = 0; i < paths.size(); ++i)
                    files.write(i, "new " + paths[i].filename().string());
                refused = files.commit();
            }
            const bool asExpected = writing.refusal.empty()
                                        ? !refused
                                        : refused && refused->text.find(writing.refusal) != std::string::npos;
            ::_exit(asExpected ? 0 : 1);
        });
    }

    // What the set's files really hold: 'o' old (absent for a target new to the set), 'n' new,
    // '?' another content (a person's save) or gone with their folder.
    std::string generations(const std::vector<Target>& set) const {
        std::string g;
        for (const Target& t : set) {
            const fs::path real = folders[t.folder]->real();
            if (real.empty()) {
                g += '?';
                continue;
            }
            const FileContent c = readWholeFile(real / t.name);
            if (!c.ok())
                g += t.newToTheSet ? 'o' : '?';
            else
                g += c.bytes == oldText(t) ? 'o' : c.bytes == newText(t) ? 'n' : '?';
        }
        return g;
    }

    static bool mixed(const std::string& g) {
        return g.find('o') != std::string::npos && g.find('n') != std::string::npos;
    }

    // Reads every target of the set as the Build reads an extract: a read that says nothing, of a
    // file in its own folder, must not see a mixed set. Gives the reads that said nothing.
    int readAll(const std::vector<Target>& set, const std::vector<Target>& order) {
        int silent = 0;
        for (const Target& t : order) {
            const bool told = !tidyBeforeReading(pathOf(t)).mayRead();
            silent += told ? 0 : 1;
            if (!told && folders[t.folder]->inPlace()) {
                EXPECT_FALSE(mixed(generations(set)))
                    << pathOf(t) << " was read without a word while the set is " << generations(set);
            }
        }
        return silent;
    }

    // Once every folder is back: every read says nothing, the set is whole, nothing is left.
    void expectSettled(const std::vector<Target>& set) {
        for (const Target& t : set)
            EXPECT_TRUE(tidyBeforeReading(pathOf(t)).mayRead()) << pathOf(t) << " is still not complete";
        const std::string g = generations(set);
        EXPECT_FALSE(mixed(g)) << "the set ended " << g;
        for (const auto& f : folders)
            EXPECT_TRUE(hiddenFiles(f->path()).empty()) << *hiddenFiles(f->path()).begin() << " was left";
    }

    // Runs `check` after a kill at every file call the set makes, until one runs through.
    void atEveryStep(const std::vector<Target>& set, int mounted, const std::function<void()>& check) {
        int killed = 0;
        for (int step = 0; step < 64; ++step) {
            prepare(set, mounted);
            const FileCallKill kill = killAt(set, step);
            if (kill.ended == FileCallKill::Ended::Finished)
                break;
            ASSERT_EQ(kill.ended, FileCallKill::Ended::Killed) << "the set failed at step " << step;
            ++killed;
            SCOPED_TRACE("killed before " + kill.call);
            check();
            if (::testing::Test::HasFailure())
                break; // one step is enough to tell
        }
        EXPECT_GE(killed, writing.fewestCalls) << "the set made fewer renames and removals than it must";
    }

    fs::path root;
    std::unique_ptr<Folder> folders[2];

  private:
    std::optional<test::OrdinaryUser> user_;
};

const std::vector<Target> kTwoFolders = {{0, "x"}, {1, "z"}};

} // namespace

// A set killed at any point, then one of its folders read-only while the other is read and read
// again: no read that says nothing sees the set mixed, and once the folder can be written again
// the set ends whole, with nothing left.
TEST_F(KilledSetTest, AReadOnlyFolderNeverTurnsASetMixed) {
    for (const int which : {1, 0}) {
        SCOPED_TRACE(folders[which]->path());
        atEveryStep(kTwoFolders, which, [&] {
            folders[which]->happen(Happening::ReadOnly);
            readAll(kTwoFolders, {kTwoFolders[1 - which], kTwoFolders[which], kTwoFolders[1 - which]});
            folders[which]->comeBack();
            expectSettled(kTwoFolders);
        });
    }
}

// A set killed at any point, b moved away, and the person saving a/x again until the file system
// has handed the file's inode number back (ext4 does at once), then a new empty folder made at b's
// path: the person's last save is what a/x holds, at once and once b is back.
TEST_F(KilledSetTest, ASaveReportedDoneIsNeverUndone) {
    const Target& x = kTwoFolders[0];
    atEveryStep(kTwoFolders, -1, [&] {
        const auto inode = inodeOf(pathOf(x));
        folders[1]->happen(Happening::MovedAway);
        std::string last;
        for (int save = 0; save < 2 || (inodeOf(pathOf(x)) != inode && save < 40); ++save) {
            last = "the person's save " + std::to_string(save);
            ASSERT_FALSE(writeFileAtomically(pathOf(x), last));
        }
        fs::create_directory(folders[1]->path());
        tidyBeforeReading(pathOf(x));
        EXPECT_EQ(readWholeFile(pathOf(x)).bytes, last);
        folders[1]->comeBack();
        for (const Target& t : kTwoFolders)
            EXPECT_TRUE(tidyBeforeReading(pathOf(t)).mayRead()) << pathOf(t);
        EXPECT_EQ(readWholeFile(pathOf(x)).bytes, last);
        for (const auto& f : folders)
            EXPECT_TRUE(hiddenFiles(f->path()).empty()) << *hiddenFiles(f->path()).begin() << " was left";
    });
}

// A set killed at any point, then one of its folders unmounted (its mount point left empty) or
// replaced by a new empty folder at its path: neither is taken for a folder of the set where the
// set never began. No read that says nothing sees the set mixed, nothing is written into the
// folder at the path, and once the folder is back the set ends whole.
TEST_F(KilledSetTest, AnUnmountedOrReplacedFolderIsNeverTakenForASetThatNeverBegan) {
    for (const Happening happening : {Happening::Unmounted, Happening::Replaced})
        for (const int which : {1, 0}) {
            SCOPED_TRACE(std::string(nameOf(happening)) + ": " + folders[which]->path().string());
            atEveryStep(kTwoFolders, happening == Happening::Unmounted ? which : -1, [&] {
                folders[which]->happen(happening);
                readAll(kTwoFolders, {kTwoFolders[1 - which], kTwoFolders[which], kTwoFolders[1 - which]});
                folders[which]->comeBack();
                expectSettled(kTwoFolders);
            });
        }
}

// A set that also makes a/y, which did not exist before, killed at any point, then b read-only,
// replaced or moved away: a/y is never there beside an old a/x or an old b/z, whatever is read
// meanwhile, and once b is back it is there exactly when the set is new.
TEST_F(KilledSetTest, ATargetNewToTheSetNeverOutlivesItsUndoing) {
    const std::vector<Target> set = {{0, "x"}, {0, "y", true}, {1, "z"}};
    for (const Happening happening : {Happening::ReadOnly, Happening::Replaced, Happening::MovedAway}) {
        SCOPED_TRACE(nameOf(happening));
        atEveryStep(set, happening == Happening::ReadOnly ? 1 : -1, [&] {
            folders[1]->happen(happening);
            readAll(set, {set[1], set[0], set[2], set[1]});
            folders[1]->comeBack();
            expectSettled(set);
            EXPECT_EQ(fs::exists(pathOf(set[1])), generations(set) == "nnn");
        });
    }
}

// A set killed at any point, then one of its folders removed for good: the other folder's file may
// be told as not complete, but a new complete set over it (with a new folder in place of the one
// removed), and the person's own save of it, read without a word.
TEST_F(KilledSetTest, AFolderGoneForGoodHoldsNoFileOfAnotherFolder) {
    for (const int which : {1, 0}) {
        SCOPED_TRACE(folders[which]->path());
        const Target& kept = kTwoFolders[1 - which];
        atEveryStep(kTwoFolders, -1, [&] {
            folders[which]->happen(Happening::Removed);
            tidyBeforeReading(pathOf(kept));
            const fs::path replacement = folders[which]->path().string() + "2";
            fs::remove_all(replacement);
            fs::create_directory(replacement);
            const fs::path inReplacement = replacement / kTwoFolders[which].name;
            std::vector<fs::path> again = {pathOf(kept), inReplacement};
            if (which == 0)
                std::swap(again[0], again[1]);
            EXPECT_FALSE(replaceSet(again, "again"));
            EXPECT_TRUE(tidyBeforeReading(pathOf(kept)).mayRead()) << "after a new set over " << pathOf(kept);
            EXPECT_EQ(readWholeFile(pathOf(kept)).bytes, "again");
            EXPECT_FALSE(writeFileAtomically(pathOf(kept), "the person's save"));
            EXPECT_TRUE(tidyBeforeReading(pathOf(kept)).mayRead())
                << "after the person's save of " << pathOf(kept);
            EXPECT_EQ(readWholeFile(pathOf(kept)).bytes, "the person's save");
            EXPECT_TRUE(hiddenFiles(replacement).empty());
        });
    }
}

namespace {

// The names and contents of a folder's files, and which file each name is.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] =
            readWholeFile(e.path()).bytes + " @" + std::to_string(inodeOf(e.path()));
    return files;
}

bool isRecord(const std::string& name) {
    return name.starts_with(".quellsim-set.");
}

} // namespace

// A set killed at any point, then for a while one of its folders made unsearchable (mode 0644: it
// is listed, but nothing in it can be looked at, as an NFS or FUSE folder that answers a stat with
// an error) or unlistable (mode 0311), or its records unreadable (mode 000), while the set is read
// from its other folder first: no read that says nothing sees the set mixed, nothing of it is dropped or
// completed from the looks that failed, and once the folder is whole again the set ends whole with nothing
// left.
TEST_F(KilledSetTest, AFolderOrARecordOutOfReachForAWhileNeverTurnsASetMixed) {
    actAsOrdinaryUser();
    enum class TakenAway { Search, Listing, RecordReading };
    const struct {
        const char* what;
        int which;
        TakenAway away;
    } cases[] = {
        {"b cannot be searched", 1, TakenAway::Search},
        {"a cannot be searched", 0, TakenAway::Search},
        {"b cannot be listed", 1, TakenAway::Listing},
        {"b's journal cannot be read", 1, TakenAway::RecordReading},
        {"a's commit record cannot be read", 0, TakenAway::RecordReading},
    };
    const auto taken = [](TakenAway away) {
        return away == TakenAway::Search
                   ? fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec
                   : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = folders[c.which]->path();
        atEveryStep(kTwoFolders, -1, [&] {
            std::vector<fs::path> records;
            for (const auto& e : fs::directory_iterator(folder))
                if (isRecord(e.path().filename().string()))
                    records.push_back(e.path());
            if (c.away != TakenAway::RecordReading)
                fs::permissions(folder, taken(c.away), fs::perm_options::remove);
            for (const fs::path& r : records)
                if (c.away == TakenAway::RecordReading)
                    fs::permissions(r, fs::perms::none);
            readAll(kTwoFolders, {kTwoFolders[1 - c.which], kTwoFolders[c.which], kTwoFolders[1 - c.which]});
            if (c.away != TakenAway::RecordReading)
                fs::permissions(folder, taken(c.away), fs::perm_options::add);
            for (const fs::path& r : records)
                if (c.away == TakenAway::RecordReading)
                    fs::permissions(r, fs::perms::owner_read | fs::perms::owner_write);
            expectSettled(kTwoFolders);
        });
    }
}

// A set killed at any point, then one call by which a folder is looked at failing for a while, as
// on a disk or a network folder that answers with an error, while the set is read from one folder
// first: no read that says nothing sees the set mixed, nothing of it is dropped, removed or
// completed from the look that failed, and once the looks answer again the set ends whole with
// nothing left.
TEST_F(KilledSetTest, ALookThatFailsForAMomentNeverSettlesASet) {
    const auto journal = [](const std::string& name) { return name.ends_with(".journal"); };
    const auto commit = [](const std::string& name) { return name.ends_with(".commit"); };
    const auto named = [](const std::string& wanted) {
        return [wanted](const std::string& name) { return name == wanted; };
    };
    using Calls = std::vector<LookCall>;
    const struct {
        const char* what;
        Calls calls; // each failing at once
        int folder;  // where the look fails
        std::function<bool(const std::string&)> which;
        int error;
        int firstRead; // the folder whose target is read first
    } cases[] = {
        {"an I/O error on the stat of b's journal", Calls{LookCall::Stat}, 1, journal, EIO, 0},
        {"an I/O error on the stat of b/z", Calls{LookCall::Stat}, 1, named("z"), EIO, 0},
        {"an I/O error opening b's journal", Calls{LookCall::Open}, 1, journal, EIO, 0},
        {"an I/O error reading b's journal", Calls{LookCall::Read}, 1, journal, EIO, 0},
        {"an I/O error opening b's journal and on its stat", Calls{LookCall::Open, LookCall::Stat}, 1,
         journal, EIO, 0},
        {"an I/O error on the stat of a's commit record", Calls{LookCall::Stat}, 0, commit, EIO, 1},
        {"a's commit record refused to be opened", Calls{LookCall::Open}, 0, commit, EACCES, 1},
        {"an I/O error opening a's commit record and on its stat", Calls{LookCall::Open, LookCall::Stat}, 0,
         commit, EIO, 1},
        {"b's listing refused to be opened", Calls{LookCall::List}, 1, named("."), EIO, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int failed = 0;
        atEveryStep(kTwoFolders, -1, [&] {
            {
                std::vector<std::unique_ptr<FailedLooks>> looks;
                for (const LookCall call : c.calls)
                    looks.push_back(
                        std::make_unique<FailedLooks>(call, folders[c.folder]->path(), c.which, c.error));
                readAll(kTwoFolders,
                        {kTwoFolders[c.firstRead], kTwoFolders[1 - c.firstRead], kTwoFolders[c.firstRead]});
                for (const auto& l : looks)
                    failed += l->failed();
            }
            expectSettled(kTwoFolders);
        });
        EXPECT_GT(failed, 0) << "the look never failed";
    }
}

// A set killed at any point, then a snapshot of one of its folders made, hard-linked (cp -al, as
// snapshot backup tools do, which gives its records, new files and lock file a second name there)
// or copied file by file: the set is decided and told as if the snapshot were not there, and a read
// inside the snapshot, before the set is settled and after (when the snapshot's names of what the
// set left may be their only ones), changes nothing there.
TEST_F(KilledSetTest, ASnapshotOfAFolderChangesNothingOfItsSetAndAReadThereChangesNothing) {
    for (const bool hardLinked : {true, false})
        for (const int which : {1, 0}) {
            const fs::path folder = folders[which]->path(), snapshot = folder.string() + ".snapshot";
            SCOPED_TRACE(std::string(hardLinked ? "hard-linked " : "copied ") + snapshot.string());
            atEveryStep(kTwoFolders, -1, [&] {
                fs::remove_all(snapshot);
                fs::create_directory(snapshot);
                for (const auto& e : fs::directory_iterator(folder))
                    if (hardLinked)
                        fs::create_hard_link(e.path(), snapshot / e.path().filename());
                    else
                        fs::copy_file(e.path(), snapshot / e.path().filename());
                const auto taken = filesIn(snapshot);
                const auto readInTheSnapshot = [&] {
                    for (const Target& t : kTwoFolders)
                        tidyBeforeReading(snapshot / t.name);
                };
                readInTheSnapshot();
                EXPECT_EQ(filesIn(snapshot), taken) << "a read in the snapshot changed it";
                readAll(kTwoFolders, {kTwoFolders[1 - which], kTwoFolders[which], kTwoFolders[1 - which]});
                expectSettled(kTwoFolders);
                EXPECT_EQ(filesIn(snapshot), taken) << "the snapshot was changed";
                readInTheSnapshot();
                EXPECT_EQ(filesIn(snapshot), taken)
                    << "a read in the snapshot changed it once the set was settled";
                fs::remove_all(snapshot);
            });
        }
}

// A set that takes its commit back, because its first rename is refused or because the lock file
// of a folder of it was removed while it wrote its records, removes its commit record first and
// its journals after it: killed at any point of the set, the take-back included, it ends wholly old
// or wholly new with nothing left.
TEST_F(KilledSetTest, ACommitTakenBackEndsTheSetWholeWhereverItIsKilled) {
    for (const bool lockFileRemoved : {false, true}) {
        SCOPED_TRACE(lockFileRemoved ? "b's lock file removed" : "the first rename refused");
        writing.firstRenameRefused = !lockFileRemoved;
        writing.lockFileRemoved = lockFileRemoved;
        writing.refusal = "the files were left as they were";
        atEveryStep(kTwoFolders, -1, [&] {
            readAll(kTwoFolders, {kTwoFolders[0], kTwoFolders[1], kTwoFolders[0]});
            // A read makes no lock file where no set of the person's lies: what the take-back left
            // in b is tidied by the next save there.
            if (lockFileRemoved) {
                ASSERT_FALSE(writeFileAtomically(folders[1]->path() / "m.sim", "saved"));
            }
            expectSettled(kTwoFolders);
        });
    }
}

// A set that names a/x twice, through a second name of a (a bind mount of it, or a link to it),
// would write a record its reader refuses, which a kill would leave ignored beside the set's new
// files: the set is refused before any record is written, saying which file it names twice, and
// killed at any point it leaves every file old and nothing behind.
TEST_F(KilledSetTest, ASetWhoseRecordWouldNotReadBackIsRefusedBeforeAnyRename) {
    enum class Spelling { BindMount, Link };
    const fs::path second = root / "a2";
    bool mounted = false;
    const auto unspell = [&] {
        if (mounted)
            ::umount2(second.c_str(), MNT_DETACH);
        mounted = false;
        fs::remove_all(second);
    };
    for (const Spelling spelling : {Spelling::BindMount, Spelling::Link}) {
        if (spelling == Spelling::BindMount && !privateMounts())
            continue; // only root mounts; the link shows the same
        SCOPED_TRACE(spelling == Spelling::BindMount ? "a bind mount of a" : "a link to a");
        const fs::path x = pathOf(kTwoFolders[0]);
        writing.paths = {x, second / "x", pathOf(kTwoFolders[1])};
        writing.refusal = "The file could not be replaced: it is " + x.string() +
                          " again, under another name of its folder; the files were left as they were";
        writing.fewestCalls = 3; // the removals of its new files
        writing.prepared = [&] {
            unspell();
            if (spelling == Spelling::Link) {
                fs::create_directory_symlink(folders[0]->path(), second);
                return;
            }
            fs::create_directory(second);
            mounted = ::mount(folders[0]->path().c_str(), second.c_str(), nullptr, MS_BIND, nullptr) == 0;
            ASSERT_TRUE(mounted);
        };
        atEveryStep(kTwoFolders, -1, [&] {
            expectSettled(kTwoFolders);
            EXPECT_EQ(generations(kTwoFolders), "oo");
        });
        unspell();
    }
}
