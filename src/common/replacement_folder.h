#pragma once
// What a file replacement leaves in a folder while it works, and the rules by which anything found
// there later is judged. Everything the program finds in a folder is outside input: a file
// named like a journal or a temporary file may have been put there by anyone, so
//   - only files named by this program's own rules are ever touched:
//     ".<target>.quellsim-<tag>.partial" (a new file being written), ".quellsim-set.<tag>.journal"
//     and ".quellsim-set.<tag>.commit" (a set's records, set_record.h), all in the target's own
//     folder, where the tag has exactly the shape newTag() gives it: another program's
//     ".backup.2024-06-01.partial" is not one of ours, nor is an older build's name;
//   - such a file is touched only when it is a regular file of this user with no name in its
//     folder but the one the program gave it, and a set's new file only when it is the very file
//     its record stamped;
//   - a writer counts as gone only when the locks it holds while it works are free: the folder's
//     lock (held while temporary files are made and while a set commits) and its mark on each of
//     its temporary files and records (WriterLock). The kernel releases them when the process
//     ends, however it ends.
//
// A set over several folders commits by one durable event. Before it, each folder but the first
// holds its new files and a journal; the first holds its new files only. The set commits when the
// commit record is in the first folder (written whole, synced, renamed into place, the folder
// synced). Only then are the new files renamed over their targets; then the journals go, each
// folder synced, and the commit record last. Whoever finds these later decides from the records
// alone, never from what the targets look like:
//   - a commit record: the set is new. Every folder of it that can be reached (found at its path
//     with its recorded identity, and locked) gets its remaining new files in place: a set is only
//     ever completed, so no old file is kept;
//   - a journal: its set is new when the commit record is in the first folder, and was never
//     committed when that folder is reached and holds none (the record goes only after every
//     journal): the new files are then dropped. When the first folder cannot be reached (moved,
//     not mounted, replaced by another folder at its path, removed, held), the journal waits;
//   - a target that is neither the old file the record stamped nor the set's new file was saved
//     since: that save stays, and the set's new file for it is dropped;
//   - a record speaks only for the folder whose identity it names: a copy of a folder (however
//     its files were copied) never acts, neither there nor on the folders it names; a reader there
//     is told of the set all the same.
// Every one of these decisions is made only from what was seen. A name is absent only when the
// system says it does not exist (ENOENT); any other failure to look (no permission, an I/O error,
// too many open files, a record that cannot be opened or read) leaves it out of reach for now: the
// set waits, nothing of it is removed or dropped, and a reader of its files is told. A record of
// the program's name that cannot be read may be any set's: every temporary file of its folder
// stays, and a reader of any file there is told, until it can be read; a record read whole whose
// text is refused is no record of the program's. Names are counted in a file's own folder: the
// second names a hard-linked snapshot of the folder gives a record or a new file change nothing,
// and the snapshot is left as it is; a temporary file with a second name beside it is a person's.
//
// A reader is told of a set that is not yet whole, for as long as the file it reads is still the
// set's (not saved again since).
//
// The locks are the person's own: nothing is added to the folder, and no other user can take
// them, so no one else can make a save, an extraction or a read wait or fail, nor keep a set from
// completing. They lie in a lock folder of the user's ("quellsim-locks", owned by the user, with no
// permission for anyone else, never a link): in the runtime folder ($XDG_RUNTIME_DIR, else
// /run/user/<uid>) when that is the user's, else in the home folder's cache ($XDG_CACHE_HOME, else
// ~/.cache). A folder's lock is one byte of "folders.<device>", at its inode number; a writer's
// mark on the files it names with a tag is one byte of "writers", at the tag's value: a file for
// each device and one for the writers, whatever number of folders and saves, and nothing of them
// to remove. Another user's save beside the person's takes its own locks and touches only its own
// files.
//
// Where no lock folder can be had (no runtime folder, and a home folder that cannot be written),
// the locks are taken on the files themselves, as anyone who may open them could: flock() on the
// folder, and on each temporary file and record. The person's programs, which all find no lock
// folder, still never interleave and a killed writer is still seen as gone; only, another user may
// then hold them, as before. A lock folder found is kept open while it stays the one every
// program of the person's would find (still there; and, in the cache, no runtime folder come
// since), and one is looked for again at every lock while there is none, so that one made later
// is used from then on.
//
// Where a folder's file system cannot lock (the lock is refused, not busy), or the lock folder
// cannot give its lock, replacements go on without the lock and no tidying is done there: nothing
// left in such a folder is ever judged abandoned.

#include "common/set_record.h"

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

// A tag drawn for one name from the system's random source: 16 lowercase hex digits, the first
// not 0 (64 bits less the few that keep the length fixed). No one who has seen other names can
// tell the next one, so no other user of a shared folder can take a name before the program does.
std::string newTag();
// True when `tag` has exactly the shape newTag() gives.
bool isTag(std::string_view tag);

std::string partialName(const fs::path& target, std::string_view tag);
std::string journalName(std::string_view tag);
std::string commitName(std::string_view tag);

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

// What one replacement or read may still wait for locks others hold, in all: however many folders
// it spans, it waits at most kLockWait. Within an OperationAllowance, it is also charged to that.
class WaitBudget {
  public:
    explicit WaitBudget(std::chrono::milliseconds total = kLockWait) : left_(total) {}
    std::chrono::milliseconds left() const;
    void spend(std::chrono::steady_clock::duration waited);

  private:
    std::chrono::milliseconds left_;
};

// One operation of the person's that may wait in several places (an extraction: its output
// checks, its set's beginning and its commit): while it lives, every wait for a folder on this
// thread draws on its one kLockWait as well as on its own budget.
class OperationAllowance {
  public:
    OperationAllowance();
    ~OperationAllowance();
    OperationAllowance(const OperationAllowance&) = delete;
    OperationAllowance& operator=(const OperationAllowance&) = delete;

  private:
    friend class WaitBudget;
    std::chrono::milliseconds left_ = kLockWait;
    OperationAllowance* outer_;
};

// An exclusive lock on a folder, waited for at most `wait` (or what is left of `budget`). It is
// the lock of the open folder's identity, held by this object alone: a second FolderLock of the
// same folder waits for it, in this process as in any other of the person's.
class FolderLock {
  public:
    // OutOfReach: the person's lock folder is there, but the lock file of the folder's device
    // cannot be opened (too many open files, a full disk, ...): the lock is neither had nor known
    // to be unneeded, so nothing goes on in the folder.
    enum class State { Held, Busy, Unsupported, OutOfReach };
    FolderLock() = default;
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait);
    FolderLock(const fs::path& folder, WaitBudget& budget);
    // The lock of a folder already open as `fd`, which it takes over.
    FolderLock(int fd, const fs::path& folder, WaitBudget& budget);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Why the lock is out of reach (an errno value), when it is.
    int error() const { return error_; }
    // The refusal of a replacement that cannot go on with this lock (Busy or OutOfReach), else
    // none.
    std::optional<std::string> refusal(const fs::path& folder, bool set) const;
    // The folder's descriptor while held, or while open on a file system that refuses locks;
    // else -1.
    int fd() const { return fd_; }
    void release();

  private:
    void take(const fs::path& folder, WaitBudget& budget);
    void dropLockFile();
    int fd_ = -1;
    int lockFd_ = -1; // the person's lock file that holds the lock; -1 when it is the folder's own
    State state_ = State::Unsupported;
    int error_ = 0;
};

// The locks of several folders, taken in one fixed order (their paths sorted) so that two sets
// spanning the same folders never wait on each other; two paths of one folder (a bind mount, say)
// take its lock once. Any folder Busy makes the whole Busy and holds none.
class FolderLocks {
  public:
    FolderLocks() = default;
    FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait);
    FolderLocks(std::vector<fs::path> folders, WaitBudget& budget);
    // A folder's lock was busy or out of reach: none is held.
    bool busy() const { return busy_; }
    // The folder that could not be had, when busy().
    const fs::path& busyFolder() const { return busyFolder_; }
    // Why, when busy(): the refusal of a set of replacements.
    const std::string& refusal() const { return refusal_; }
    // The descriptor of `folder` when it is open (held, or on a file system that refuses locks),
    // else -1.
    int fdOf(const fs::path& folder) const;
    // The same only when its lock is held: a folder that may be tidied.
    int lockedFdOf(const fs::path& folder) const;
    // The descriptors of every lock held.
    std::vector<int> heldFds() const;
    void release() {
        locks_.clear();
        folders_.clear();
    }

  private:
    void take(std::vector<fs::path> folders, WaitBudget& budget);
    std::vector<FolderLock> locks_;
    std::vector<std::pair<fs::path, std::size_t>> folders_; // each path and its lock
    bool busy_ = false;
    fs::path busyFolder_;
    std::string refusal_;
};

// The text of a temporary file that could not be written whole (a full disk, a failed sync).
inline constexpr std::string_view kNotWrittenCompletely =
    "Device I/O error: the file could not be written completely";

// Writes all of `content` to `fd`; false on a write error.
bool writeAll(int fd, std::string_view content);

// A writer's mark on the files it names with its tags (temporary files and records): while it is
// held, no file of a marked tag is ever judged abandoned. A tag is marked before its file is made,
// so that no tidy finds the file unmarked, and let go once the file is renamed or removed.
class WriterLock {
  public:
    WriterLock() = default;
    explicit WriterLock(std::string_view tag) { mark(tag); }
    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() { release(); }
    void mark(std::string_view tag);
    // Why the person's writers file could not be opened (an errno value), else 0: a mark that
    // cannot be taken while others can read that file would let their tidy take the file made
    // under it for a gone writer's, so nothing is made under it.
    int error() const { return error_; }
    // A tag whose file is gone, while others stay marked.
    void unmark(std::string_view tag);
    // The file made under a marked tag, open as `fd`. Where the person has no lock folder, the
    // mark is the file's own lock instead (taken once, through a descriptor of this object's).
    void holdFile(int fd);
    void release();

  private:
    int fd_ = -1;          // the person's "writers" file, or a second descriptor of the file marked
    bool decided_ = false; // where the mark lies has been chosen
    bool ownFile_ = false; // on the file itself: the person has no lock folder
    int error_ = 0;
};

// Writes `text` as the file `name` in the folder open as `folderFd`, whole or not at all: written
// under a temporary name, synced, renamed into place and the folder synced. Gives the writer's
// mark on it, held until it is let go; none, with `error` set, on failure, when nothing of it is
// left.
std::optional<WriterLock> writeRecord(int folderFd, const std::string& name, std::string_view text,
                                      std::string& error);

// Tidies a folder whose lock the caller holds (`folder` given by its real path): settles the sets
// whose records lie there and whose writers are gone (see above), then removes the temporary files
// of writers that are gone and of no set still waiting. Never touches a file of a live writer, nor
// any file but the ones named by the rules above. The locks of a set's other folders are waited for
// out of `budget`, except those the caller holds already (`held`); a set given up for a folder held
// by another is not waited for again in this run of the program, only tried.
void tidyLockedFolder(const fs::path& folder, int folderFd);
void tidyLockedFolder(const fs::path& folder, int folderFd, WaitBudget& budget, const std::vector<int>& held);

// Takes the folder's lock (waiting at most `wait`) and tidies it; nothing when it cannot be had.
void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait = kLockWait);
// The same within what is left of `budget`, which an operation of several reads shares.
void tidyFolder(const fs::path& folder, WaitBudget& budget);

// Tidies `folder` (its real path) as tidyFolder does, before the file `name` there is read: the
// files of a set that names it and is not yet whole (a folder of it out of reach, held or
// read-only), while that file is still the set's; empty when the file can be read. A folder whose
// lock cannot be had is not tidied, and every set whose record there names the file is given.
std::vector<fs::path> tidyForReading(const fs::path& folder, const std::string& name, WaitBudget& budget);

// The refusal of a replacement whose folder another one holds longer than kLockWait. It says
// what the person can do: only the person's own programs hold that lock.
std::string folderInUse(const fs::path& folder, bool set);
// The refusal of a replacement whose folder's lock is out of reach for `error` (an errno value).
std::string folderLockOutOfReach(const fs::path& folder, int error, bool set);
// The refusal of a reader whose file belongs to a set that could not be completed.
std::string notYetComplete(const std::vector<fs::path>& files);
// A rename refused by the system.
std::string notReplaced(int error);

// For tests: a file system call that syncs a file to the disk, so that a test can see which
// files were synced before the first rename of a set.
using SyncFunction = int (*)(int fd);
void setSyncForTesting(SyncFunction sync);
int syncFile(int fd);

} // namespace quellsim::replacement
