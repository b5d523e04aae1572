#pragma once
// What a file replacement leaves in a folder while it works, and the rules by which anything found
// there later is judged. Everything the program finds in a folder is outside input: a file
// named like a journal or a temporary file may have been put there by anyone, so
//   - only files named by this program's own rules are ever touched:
//     ".<target>.quellsim-<tag>.partial" (a new file being written), ".<target>.quellsim-<tag>.old"
//     (an old file kept while a set is replaced) and ".quellsim-set.<tag>.journal", all in the
//     target's own folder, where the tag has exactly the shape newTag() gives it: another
//     program's ".backup.2024-06-01.partial" is not one of ours;
//   - such a file is touched only when it is a regular file of this user with the names the
//     program gave it (one; a kept file also the target's while the target is still old), and a
//     journal's temporary and kept files only when they are the very files the journal recorded
//     (their inode numbers);
//   - a journal speaks for the folder it lies in, whatever that folder is called now, and is
//     removed only once every folder it names has been settled: a folder out of reach (moved,
//     not mounted, no permission for now) or held by another leaves the whole set for later;
//   - a writer counts as gone only when the locks it holds while it works can be taken: the
//     folder's lock (held while temporary files are made and while a set's renames run) and the
//     lock on each of its temporary files and journals. The kernel releases them when the process
//     ends, however it ends; a process id in a name is never taken as proof either way.
//
// The lock on a folder is flock() on the folder itself, so nothing is added to the folder. Where a
// file system cannot lock (the lock is refused, not busy), replacements go on without it and no
// tidying is done there: nothing left in such a folder is ever judged abandoned.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim::replacement {

namespace fs = std::filesystem;

// A name's file as the replacement sees it: absolute, in a folder named by its real path, every
// symbolic link to the file followed. The current folder is read once here and never again.
// A chain of links that never ends gives the last link; the caller refuses to replace a link.
fs::path realTarget(const fs::path& path);

// A tag unique among this process's replacements: "<process id>-<count>-<8 hex digits drawn once
// per process>". Two processes on machines sharing a folder may draw one tag; the files are made
// with O_EXCL, so the second draws another.
std::string newTag();
// True when `tag` has exactly the shape newTag() gives.
bool isTag(std::string_view tag);

std::string partialName(const fs::path& target, std::string_view tag);
std::string keptName(const fs::path& target, std::string_view tag);
std::string journalName(std::string_view tag);

// What the program shows while it waits for a folder another save holds: the user interface
// installs one (a busy cursor and a line saying which folder), tests fake it. Called on the
// thread that waits.
class LockWaitHost {
  public:
    virtual ~LockWaitHost() = default;
    // The wait for `folder` begins.
    virtual void waitBegins(const fs::path& folder) = 0;
    // Called every few milliseconds while it lasts, so that the window can be drawn again.
    virtual void stillWaiting() = 0;
    virtual void waitEnds() = 0;
};
// The host every wait goes through from now on; nullptr waits without showing anything. Gives the
// host installed before, for its owner to put back.
LockWaitHost* setLockWaitHost(LockWaitHost* host);

// How long a replacement waits for another one's commit in the same folder: commits are a few
// renames, so a longer wait means a writer that stopped without ending.
inline constexpr std::chrono::milliseconds kLockWait{10000};

// What one operation (a save, a set from its beginning to its commit, a reader's tidy) may still
// wait for locks others hold, in all: however many folders it spans, it waits at most kLockWait.
class WaitBudget {
  public:
    explicit WaitBudget(std::chrono::milliseconds total = kLockWait) : left_(total) {}
    std::chrono::milliseconds left() const { return left_; }
    void spend(std::chrono::steady_clock::duration waited);

  private:
    std::chrono::milliseconds left_;
};

// An exclusive lock on a folder, waited for at most `wait` (or what is left of `budget`).
class FolderLock {
  public:
    enum class State { Held, Busy, Unsupported };
    FolderLock() = default;
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait);
    FolderLock(const fs::path& folder, WaitBudget& budget);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Busy, or refused by the file system.
    int fd() const { return fd_; }
    void release();

  private:
    int fd_ = -1;
    State state_ = State::Unsupported;
};

// The locks of several folders, taken in one fixed order (their paths sorted) so that two sets
// spanning the same folders never wait on each other. Any folder Busy makes the whole Busy and
// holds none.
class FolderLocks {
  public:
    FolderLocks() = default;
    FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait);
    FolderLocks(std::vector<fs::path> folders, WaitBudget& budget);
    bool busy() const { return busy_; }
    // The folder that could not be had, when busy().
    const fs::path& busyFolder() const { return busyFolder_; }
    // The descriptor of `folder` when its lock is held, else -1.
    int fdOf(const fs::path& folder) const;
    // The descriptors of every lock held.
    std::vector<int> heldFds() const;
    void release() {
        locks_.clear();
        folders_.clear();
    }

  private:
    void take(std::vector<fs::path> folders, WaitBudget& budget);
    std::vector<FolderLock> locks_;
    std::vector<fs::path> folders_;
    bool busy_ = false;
    fs::path busyFolder_;
};

// The text of a temporary file that could not be written whole (a full disk, a failed sync).
inline constexpr std::string_view kNotWrittenCompletely =
    "Device I/O error: the file could not be written completely";

// Writes all of `content` to `fd`; false on a write error.
bool writeAll(int fd, std::string_view content);

// Takes the writer's lock on a file it made, for as long as `fd` stays open: while it is held the
// file is never judged abandoned. False where the file system cannot lock.
bool holdAsWriter(int fd);

// A set's journal. Written in every folder of the set, under every folder's lock, once every new
// file is complete; removed when the set's renames are done or undone. Each entry names a target
// by its folder (absolute, real) and its file name; the temporary and kept files' names are
// derived from those and the journal's own tag, never read from the journal.
struct JournalEntry {
    fs::path folder;
    std::string name;
    unsigned long long tempInode = 0;
    unsigned long long keptInode = 0; // 0: no kept old file (the target was new)
};

// The most entries and bytes a journal may hold: a set is an extraction's few outputs.
inline constexpr std::size_t kMaxJournalEntries = 64;
inline constexpr std::size_t kMaxJournalBytes = 16 * 1024;

std::string journalText(const std::vector<JournalEntry>& entries);
// No value when the text is not a journal as journalText writes it.
std::optional<std::vector<JournalEntry>> readJournalText(std::string_view text);

// The folders of a set, each once, in the order of the entries.
std::vector<fs::path> foldersOf(const std::vector<JournalEntry>& entries);

// Writes the journal named `name` into `folder` whole or not at all and keeps it locked by this
// process through the returned descriptor; -1 with `error` set on failure.
int writeJournal(const fs::path& folder, const std::string& name, std::string_view text, std::string& error);

// Tidies a folder whose lock the caller holds (`folder` given by its real path): completes the
// sets whose writers are gone (a set whose renames had begun gets every remaining new file in
// place), drops the journals of sets whose renames never began, then removes the temporary and
// kept files of writers that are gone. Never touches a file of a live writer, nor any file but
// the ones named by the rules above. The locks of a set's other folders are waited for out of
// `budget`, except those the caller holds already (`held`); a journal given up for a folder held
// by another is not waited for again in this run of the program, only tried.
void tidyLockedFolder(const fs::path& folder, int folderFd);
void tidyLockedFolder(const fs::path& folder, int folderFd, WaitBudget& budget, const std::vector<int>& held);

// Takes the folder's lock (waiting at most `wait`) and tidies it; nothing when it cannot be had.
void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait = kLockWait);
// The same within what is left of `budget`, which an operation of several reads shares.
void tidyFolder(const fs::path& folder, WaitBudget& budget);

// The targets of the sets whose journals lie in `folder` (its real path) and name the file
// `name` there: files a kill left not yet complete, when a tidy could not settle them.
std::vector<fs::path> unsettledSetOf(const fs::path& folder, const std::string& name);

// How many names of the file `target` (a real path) are kept old files of the program's sets
// beside it: a set that could not be settled yet leaves them, and they are no person's names.
unsigned keptNamesOf(const fs::path& target);

// The refusal of a replacement whose folder another one holds longer than kLockWait. It says
// what the person can do, since anyone who may read a folder can hold its lock.
std::string folderInUse(const fs::path& folder, bool set);
// The refusal of a reader whose file belongs to a set that could not be completed.
std::string notYetComplete(const std::vector<fs::path>& files);
// A rename refused by the system.
std::string notReplaced(int error);

// For tests: a file system call that syncs a file to the disk, so that a test can see which
// files were synced before the first rename of a set.
using SyncFunction = int (*)(int fd);
void setSyncForTesting(SyncFunction sync);
int syncFile(int fd);
void syncFolder(const fs::path& folder);

} // namespace quellsim::replacement
