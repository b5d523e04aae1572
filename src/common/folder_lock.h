#pragma once
// The lock that keeps the person's saves into a folder apart, and the marks by which a writer's
// files are told from a gone writer's. Both live in the folder itself, so that every program of the
// person's that reaches the folder meets them, whatever its environment and on whatever machine it
// runs (a network file system carries byte locks between machines); nothing of the person's
// environment decides where a lock is.
//
// The lock file: ".quellsim-lock.<uid>" in each folder the person saves into, one for each user, so
// that two people sharing a folder never refuse each other's saves (each one's saves touch only
// that one's files). It is opened relative to the folder, never through a link, made with mode
// 0600, and used only while it is a regular file of the person's that no one else may open: no
// other user can take or hold its locks. The program never removes it (a lock removed while another
// program holds it is a lock no longer). Only the beginning of a save or a set makes it (and a tidy
// asked for as one): a read, a tidy reaching a set's other folder and a commit never do, so a
// folder without it has had no save of the person's in it, and a folder put at a save's path
// meanwhile gets none; a set whose lock file is gone by its commit is refused. Its text names the
// folder it belongs to by its inode number (the device number differs between the machines that
// mount one network folder); a folder whose lock file names another (a copy of a folder, a
// hard-linked snapshot) is never tidied: nothing of it is removed or changed. A save into a copy whose
// lock file has no other name takes it for its own folder's from then on; one whose lock file is a
// second name of another folder's cannot, and a set is refused there.
//
// Byte locks on it, of the open file description (F_OFD_SETLK), which the kernel releases however
// the process ends:
//   - byte 0 is the folder's lock (FolderLock): held while a replacement tidies the folder and
//     makes its temporary files, and while a save or a set commits. A second holder waits for it, in
//     this process as in any other, for at most kLockWait over a whole operation (WaitBudget);
//   - one byte for each tag a writer names its files with (its temporaries and a set's records):
//     the tag's 16 hex digits read as a number, past byte 0 (WriterLock). A writer marks its tag in
//     the lock file of every folder where it makes a file under that tag, while it holds that
//     folder's lock and before it makes the file, and lets it go once the file is renamed or
//     removed. A tidy holds the folder's lock too, so it never finds such a file unmarked.
// A writer is gone only when the folder's lock, held and the folder's own, shows its tag's byte
// free. Anything that cannot tell (a lock file that cannot be had, or names another folder) leaves
// every writer there alive.
//
// Where the lock cannot be had, every program of the person's decides alike from what the folder
// shows:
//   - the person may not make the lock file (a folder they may not write or search, a read-only
//     file system): nothing of theirs can be replaced or removed there either, so no lock is
//     needed. A save fails when it makes its temporary file, with its own cause; a read tidies
//     nothing but is still told of sets (State::NotNeeded);
//   - another user's file, a link or anything but a regular file stands at its name, it may be
//     opened by others or may not be opened by the person, or the file system refuses the locks: no
//     program of the person's can take the lock there, so none tidies there. A set is refused at once with
//     that cause, never made unlocked; a single save goes on without the lock (its rename replaces the file
//     whole, and nothing tidies there to take its temporary for a gone writer's); a read tidies nothing
//     (State::Refused);
//   - the lock file cannot be opened now (too many open files, an I/O error, a full disk): another
//     program of the person's may hold the lock, so a save and a set are both refused with the
//     cause, and a read tidies nothing (State::OutOfReach);
//   - another program of the person's holds it past the wait: a save and a set are refused
//     (State::Busy).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim::replacement {

namespace fs = std::filesystem;

// The person's lock file in each folder they save into.
std::string lockFileName();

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

// A folder's lock, waited for at most `wait` (or what is left of `budget`), held by this object
// alone: a second FolderLock of the same folder waits for it, in this process as in any other of
// the person's.
class FolderLock {
  public:
    // Save: the lock file is made where it is not there yet, and taken for the folder's own where
    // it names another folder and has no other name. Look: neither (a read, a tidy reaching a
    // set's other folder, or the commit of a replacement whose beginning made it, changes nothing
    // of the lock file).
    enum class Use { Save, Look };
    enum class State { Held, Busy, NotNeeded, Refused, OutOfReach };
    FolderLock() = default;
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait, Use use = Use::Save);
    FolderLock(const fs::path& folder, WaitBudget& budget, Use use = Use::Save);
    // The lock of a folder already open as `fd`, which it takes over.
    FolderLock(int fd, const fs::path& folder, WaitBudget& budget, Use use = Use::Save);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Held, with the folder's own lock file: what is left in the folder may be judged and tidied.
    bool tidies() const { return held() && ownFolder_; }
    // The refusal of a save (`set` false) or of a set that cannot go on with this lock, else none.
    std::optional<std::string> refusal(const fs::path& folder, bool set) const;
    // Why the lock is not held, when it is not: the system's words, or what stands at the lock
    // file's name.
    const std::string& cause() const { return cause_; }
    // The folder's descriptor while it is open (held, refused or not needed); else -1.
    int fd() const { return fd_; }
    // Whether the writer that marked `tag` in this folder is gone: only when the lock tidies() and
    // the tag's byte is free.
    bool writerGone(std::string_view tag) const;
    void release();

  private:
    friend class WriterLock;
    void take(const fs::path& folder, WaitBudget& budget, Use use);
    bool openLockFile(Use use, unsigned long long folderIno);
    void refuse(State state, std::string cause);
    void dropLockFile();
    int fd_ = -1;
    int lockFd_ = -1; // the lock file while it is open
    State state_ = State::NotNeeded;
    bool ownFolder_ = false; // the lock file names this folder
    std::string cause_;      // why the lock cannot be had, when it cannot
};

// The locks of several folders, taken in one fixed order (their paths sorted) so that two sets
// spanning the same folders never wait on each other; two paths of one folder (a bind mount, say)
// take its lock once. A folder whose lock a set cannot go on with makes the whole refused, holding
// none.
class FolderLocks {
  public:
    FolderLocks() = default;
    FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait,
                FolderLock::Use use = FolderLock::Use::Save);
    FolderLocks(std::vector<fs::path> folders, WaitBudget& budget,
                FolderLock::Use use = FolderLock::Use::Save);
    // A folder's lock could not be had for a set: none is held.
    bool busy() const { return busy_; }
    // The folder that could not be had, when busy().
    const fs::path& busyFolder() const { return busyFolder_; }
    // Why, when busy(): the refusal of a set of replacements.
    const std::string& refusal() const { return refusal_; }
    // The lock of `folder`, whatever its state; nullptr for a folder not among them.
    const FolderLock* lockOf(const fs::path& folder) const;
    // The descriptor of `folder` when it is open, else -1.
    int fdOf(const fs::path& folder) const;
    // Every lock held.
    std::vector<const FolderLock*> heldLocks() const;
    void release() {
        locks_.clear();
        folders_.clear();
    }

  private:
    void take(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use);
    std::vector<FolderLock> locks_;
    std::vector<std::pair<fs::path, std::size_t>> folders_; // each path and its lock
    bool busy_ = false;
    fs::path busyFolder_;
    std::string refusal_;
};

// A writer's marks on the files it names with its tags in one folder (its temporary files and
// records), in that folder's lock file: while one is held, no file of its tag is ever judged
// abandoned. Made while the folder's lock is held, before any file of a marked tag is made, and
// kept after the folder's lock is let go, through a descriptor of its own. Where the folder's lock
// is not held (not needed there, or refused by what the folder shows), nothing is marked: nothing is
// judged there either.
class WriterLock {
  public:
    WriterLock() = default;
    explicit WriterLock(const FolderLock& folder);
    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock() { release(); }
    // False, with error() set, when the mark cannot be taken: nothing may be made under the tag.
    bool mark(std::string_view tag);
    // Why the lock file could not be opened again or a mark taken (an errno value), else 0.
    int error() const { return error_; }
    // A tag whose file is gone, while others stay marked.
    void unmark(std::string_view tag);
    void release();

  private:
    int fd_ = -1; // the folder's lock file, opened for the marks alone
    int error_ = 0;
};

// The refusal of a replacement whose folder another one holds longer than kLockWait. It says
// what the person can do: only the person's own programs hold that lock.
std::string folderInUse(const fs::path& folder, bool set);
// The refusal of a replacement whose folder's lock cannot be had, for `cause`.
std::string folderLockOutOfReach(const fs::path& folder, const std::string& cause, bool set);

} // namespace quellsim::replacement
