#pragma once
// The lock that keeps saves into a folder apart, and how a writer's files are told from a gone
// writer's. The lock lives in the folder itself, so that every program that reaches the folder
// meets it, whatever its environment and on whatever machine it runs (a network file system
// carries byte locks between machines); nothing of anyone's environment decides where a lock is.
//
// The lock file. Everyone who may replace files in a folder meets one lock there:
// ".quellsim-lock" in a folder whose permissions let others replace the person's files (a team's
// folder, group-writable or shared through its access control list), readable and writable by
// exactly those who may replace files there: the folder's own judgement of who may write and search
// it, copied onto the lock file as bits or a list (replacersAccess), so that the system lets no one
// else open or hold it. In a folder where others may add files but not replace the person's (the
// sticky bit, as /tmp has), the person's own lock is enough: ".quellsim-lock.<uid>", 0600, theirs
// alone, since only their own sets replace their files there (FileSetReplacement). Whoever makes it,
// it gets these permissions, whatever the umask or a folder's default list would give
// it: root saving into a person's folder makes it the folder owner's. It is made with the bits
// from the first, so that a disk which refuses every later change of them still lets the others
// who may replace files there open it. The lock file is opened
// relative to the folder, never through a link, and used only while it is a regular file that lets
// no one in whom its owner's lock file would not (within()).
// The program never removes it. Only the beginning of a save or a set makes it (and a read that
// finds a set of the person's to complete there); a commit makes it again only in the very folder
// its files were begun in.
//
// Its text names the folder it belongs to by the folder's inode number (the device number differs
// between the machines that mount one network folder) and the lock file's own inode number. A lock
// file whose text names another folder is a copy's (a copy of a folder, a hard-linked snapshot),
// and that folder is never tidied: nothing of it is removed or changed. A save into a copy whose
// lock file has no other name takes it for its own folder's from then on; one whose lock file is a
// second name of another folder's cannot, and a set is refused there, as is a set over two folders
// whose lock files are one file (refused at once, never waiting on its own lock).
//
// The program writes, truncates or changes the permissions only of a lock file of its own: a file
// with no other name whose text is the program's (empty, as just made, or zero bytes no longer than
// its text where a truncation met the writing of it, or the whole or the beginning of a lock text
// of this build's or of the earlier one's, whatever numbers it names), and only what is not already
// as the folder wants it.
// Anything else at the lock file's name (a file of the person's hard-linked there, any other text)
// is no lock file of the program's and is refused as any other file that is not the folder's lock.
// A lock file with other names whose text is already its own (the original folder of a `cp -al`
// snapshot) is used as it is, for its lock alone. The person's own lock file (or, for root, any)
// whose permissions let in more than the folder allows (a folder narrowed from a team's to the
// person's own) or fewer (a folder opened to a team) is given the folder's before it is used;
// anyone else's that lets in someone the folder does not let replace files is refused, where the
// folder lets them reach it (a team's folder that only its members may search shuts everyone else
// out of its files, whatever the lock file's permissions say). A lock file
// made in a folder without the sticky bit was made by someone who could replace files there,
// whoever it belongs to now.
//
// Removed or replaced lock files. Anyone may remove or replace the lock file while a program holds
// it (the person's rm, git clean, a sync tool renaming a copy over it, or moving it away and back);
// the holder then holds a lock on a file that no longer has the name, or had it not all along,
// while another program may have taken a new one meanwhile. So:
//   - a writer's liveness never stands on the lock file: a writer holds a write lock on byte 0 of
//     every file it makes (its temporary files and its set's records), from before anything is
//     written to it until it is renamed or removed; the kernel lets it go however the process
//     ends. Only someone who may write the file can take such a lock, and a set's records and
//     temporary files are writable by their writer alone. A file is a gone writer's only when no
//     write lock is held on it, as the system says (seenFree());
//   - the holder of a folder's lock checks that the lock file at the name is still the one it holds,
//     unchanged since it was taken (stillAtName()): the same file, with the same change time. A
//     file leaving its name and coming back (a rename) gets a new change time, as does a file
//     given another name or other permissions; so a lock file moved away and back counts as
//     replaced, whatever happened meanwhile, and so, at worst, does one someone merely chmods.
//     Change times come from a clock that moves in ticks (whole seconds on some file systems): a
//     lock is not counted as taken until the clock has moved past the lock file's change time,
//     so that any later change gives a later one. A lock file changed between its opening and its
//     lock (replaced, moved away and back, or settled by the program that held it before) is
//     opened again. A writer whose check fails refuses its save, saying so; a tidy whose check
//     fails acts on nothing;
//   - a lock file whose text is not the one written for it (a lock file made anew, or put there by
//     an earlier build, or cut short by a full disk) is settled by its first holder: before
//     anything is done under it, that holder waits until no set record in the folder is held by a
//     writer, or by a tidy completing it (a save begun under the lock file the new one replaced
//     may be committing), then writes the text. Only the records of those who could rename over
//     the person's files there count (another person's file in a sticky folder is never waited
//     for; in a folder without that bit, anyone's is), and only those the person may open: a save
//     that meets this lock gives its records to everyone who meets it from the moment they have a
//     name. A set's writer, for its part, checks its lock files after writing its records and takes
//     its commit back when one was replaced meanwhile.
// The worst a removed or replaced lock file costs is a save refused with that cause.
//
// Byte 0 of the lock file is the folder's lock, of the open file description (F_OFD_SETLK): held
// while a replacement tidies the folder and makes its files, and while a save or a set commits. A
// second holder waits for it, in this process as in any other, for at most kLockWait over a whole
// operation (WaitBudget).
//
// Where the lock cannot be had, every program decides alike from what the folder shows:
//   - the person may not replace files in the folder (a folder they may not write or search, a
//     read-only file system): nothing of theirs can be replaced or removed there either, so no
//     lock is needed, whatever stands at the lock file's name. A save fails when it makes its
//     temporary file, with its own cause; a read tidies nothing but is still told of sets
//     (State::NotNeeded);
//   - a file that is not the folder's lock stands at its name: a link, anything but a regular file,
//     another person's in a sticky folder, one that someone who may not replace files there may
//     open, one the person may not open, no lock file of the program's, or one with other names
//     that would have to be changed; or the file system refuses locks. No program can take that lock
//     there, so none tidies there. A set is refused at once, saying why and what to do (asking
//     the file's owner or the folder's, where only they may remove it), never made unlocked; a
//     single save goes on without the lock (its rename replaces the file whole, and nothing tidies
//     there to take its temporary file for a gone writer's); a read tidies nothing
//     (State::Refused);
//   - the lock file or the folder's permissions cannot be read now (too many open files, an I/O
//     error, a full disk), or a record cannot be looked at: another program may hold the lock, or
//     be committing, so a save and a set are both refused with the cause, and a read tidies nothing
//     (State::OutOfReach);
//   - another program holds it past the wait, or a save begun under a replaced lock file is still
//     committing: a save and a set are refused, the latter naming the record held and whose it is
//     (State::Busy).

#include "files/replacers.h"
#include "files/set_record.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quellsim::replacement {

namespace fs = std::filesystem;

// The lock file's name in a folder whose permissions let others replace the person's files, or
// where no one else may write: the name every saver there meets.
std::string lockFileName();
// The lock file's name in the folder `folder` describes: the person's own in a sticky folder.
std::string lockFileName(const struct stat& folder);
// Whether `name` is a lock file's name, anyone's.
bool isLockFileName(std::string_view name);
// Whether the folder `folder` has no lock file of the person's yet, as the system says (ENOENT):
// their next save there makes one. False where that cannot be told. The folder as it was looked at
// goes to `looked`, where given and seen.
bool lockFileMissing(const fs::path& folder, struct stat* looked = nullptr);

// The listing of the folder open as `folderFd`, from its first name; nullptr, with errno set, when
// it cannot be read. Through a second descriptor of the folder rather than a lookup of ".", which
// would need the search permission that a listing does not.
DIR* listingOf(int folderFd);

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

// A write lock held on byte 0 of a file the program made, through a descriptor of its own: while
// it is held, the file is a live writer's (see above). Kept after the file's own descriptor is
// closed, and let go when the file is renamed into place or removed.
class HeldFile {
  public:
    HeldFile() = default;
    // Holds the file open as `fd` (open for writing); error() says why not.
    explicit HeldFile(int fd);
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { release(); }
    bool held() const { return fd_ >= 0; }
    // Why the lock could not be taken (an errno value), else 0.
    int error() const { return error_; }
    void release();

  private:
    int fd_ = -1;
    int error_ = 0;
};

// Whether the system says that no one holds a write lock on byte 0 of the file open as `fd` (in
// any mode): its writer is gone, and no tidy is completing it. Read locks, which anyone who may
// read a file can take, count for nothing. False when someone holds one, and when the system
// cannot tell: a writer that cannot be told gone lives.
bool seenFree(int fd);
// Takes the write lock on byte 0 of the file open as `fd` for reading and writing, for as long as
// that description stays open: false when another holds any lock there, or the system refuses.
bool tryWriteLock(int fd);

// A folder's lock, waited for at most `wait` (or what is left of `budget`), held by this object
// alone: a second FolderLock of the same folder waits for it, in this process as in any other.
class FolderLock {
  public:
    // Save: the lock file is made where it is not there yet, and taken for the folder's own where
    // it names another folder and has no other name. Look: neither (a read, a tidy reaching a
    // set's other folder, or the commit of a replacement whose beginning made it, changes nothing
    // of the lock file but its text and, where the program may, its group and permissions).
    enum class Use { Save, Look };
    enum class State { Held, Busy, NotNeeded, Refused, OutOfReach };
    FolderLock() = default;
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait, Use use = Use::Save);
    FolderLock(const fs::path& folder, WaitBudget& budget, Use use = Use::Save);
    // The lock of a folder already open as `fd`, which it takes over (-1, with errno set, for one
    // that could not be opened).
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
    // Not held because no lock file is there (only looked for).
    bool lockFileAbsent() const { return absent_; }
    // The refusal of a save (`set` false) or of a set that cannot go on with this lock, else none.
    std::optional<std::string> refusal(const fs::path& folder, bool set) const;
    // Why the lock is not held, or why a held one's folder is not tidied: the program's words.
    const std::string& cause() const { return cause_; }
    // What the person can do about it, where the program can tell.
    const std::string& remedy() const { return remedy_; }
    // The folder's descriptor while it is open (held, refused or not needed); else -1.
    int fd() const { return fd_; }
    // The folder as it was opened (valid while fd() is).
    const struct stat& folder() const { return folder_; }
    // The folder's access control list, read as the lock was taken (valid while fd() is).
    const Acl& folderAcl() const { return folderAcl_; }
    // The lock file's name in this folder.
    const std::string& name() const { return name_; }
    // What stands at the folder's lock name now, against the lock file this lock is held on: the
    // very file, unchanged since it was taken (never moved away and back meanwhile); nothing; another
    // file; the same file changed (its permissions, times or names), or its content cut short or
    // lengthened, neither of which can be told from one moved away and back; or nothing could be seen
    // (the name cannot be looked at, or no lock is held).
    enum class AtName { Same, Gone, Replaced, Changed, Rewritten, Unseen };
    AtName atName() const;
    bool stillAtName() const { return atName() == AtName::Same; }
    void release();

  private:
    friend class FolderLocks;
    // A lock file by what it is (device and inode).
    using LockFileId = std::pair<dev_t, ino_t>;
    // The lock file held for another folder of the same set.
    struct HeldLockFile {
        LockFileId id;
        fs::path folder;
    };
    enum class Why {
        None,
        InUse,         // another holds the lock past the wait
        EarlierSave,   // a save begun under a lock file since replaced is still committing
        LockFileCause, // cause_ says what stands at the lock file's name, remedy_ what to do
    };
    // The lock of a folder of a set whose other folders' locks are held on `heldForOthers`.
    FolderLock(int fd, const fs::path& folder, WaitBudget& budget, Use use,
               const std::vector<HeldLockFile>& heldForOthers);
    void take(const fs::path& folder, WaitBudget& budget, Use use,
              const std::vector<HeldLockFile>& heldForOthers);
    bool openLockFile(Use use, const std::vector<HeldLockFile>& heldForOthers);
    bool makeLockFile();
    bool rootReowns(const struct stat& lock) const;
    bool shareLockFile(int fd);
    bool acceptable(const std::vector<HeldLockFile>& heldForOthers);
    bool waitForLock(std::chrono::steady_clock::time_point until, const fs::path& folder);
    void settle(Use use, std::chrono::steady_clock::time_point until, const fs::path& folder,
                const struct stat& lock);
    bool waitForEarlierSaves(std::chrono::steady_clock::time_point until, const fs::path& folder);
    void markTaken(const struct stat& lock);
    void pause(const fs::path& folder);
    void refuse(State state, std::string cause, std::string remedy);
    void refuseStanding(const std::string& cause);
    void refuseOthersInSticky(const struct stat& file);
    std::string removal(const struct stat& file, bool mayBeThePersons) const;
    void dropLockFile();
    int fd_ = -1;
    int lockFd_ = -1; // the lock file while it is open
    struct stat folder_ {};
    Acl folderAcl_;
    struct stat opened_ {};   // the lock file as it was opened
    struct stat lockFile_ {}; // and as it was when the lock was taken: what stillAtName() compares
    bool change_ = false;     // a lock file of the person's to be given the folder's group and permissions
    std::string name_;
    State state_ = State::NotNeeded;
    Why why_ = Why::None;
    bool ownFolder_ = false; // the lock file names this folder
    bool absent_ = false;
    std::string cause_;            // why the lock cannot be had, when it cannot
    std::string remedy_;           // what the person can do about it
    LockWaitHost* host_ = nullptr; // told of this lock's wait while take() waits
};

// The locks of several folders, taken in one fixed order (what the folders are: device and inode,
// never how they are named) so that two sets spanning the same folders never wait on each other;
// two paths of one folder (a bind mount, say) take its lock once. A folder whose lock a set cannot
// go on with makes the whole refused, holding none.
class FolderLocks {
  public:
    FolderLocks() = default;
    FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait,
                FolderLock::Use use = FolderLock::Use::Save);
    // `expected`, when given, holds what each of `folders` was when the set began: a folder that is
    // another now (moved, replaced) is not locked, and lost() says so.
    FolderLocks(std::vector<fs::path> folders, WaitBudget& budget,
                FolderLock::Use use = FolderLock::Use::Save, const std::vector<FolderId>& expected = {});
    // A folder's lock could not be had for a set: none is held.
    bool busy() const { return busy_; }
    // The folder that could not be had, when busy().
    const fs::path& busyFolder() const { return busyFolder_; }
    // Why, when busy(): the refusal of a set of replacements. Empty when the folder was lost.
    const std::string& refusal() const { return refusal_; }
    // The busy folder is no longer the one expected.
    bool lost() const { return lost_; }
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
    void take(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use,
              const std::vector<FolderId>& expected);
    std::vector<FolderLock> locks_;
    std::vector<std::pair<fs::path, std::size_t>> folders_; // each path and its lock
    bool busy_ = false;
    bool lost_ = false;
    fs::path busyFolder_;
    std::string refusal_;
};

// The refusal of a replacement whose folder another one holds longer than kLockWait, and what the
// person can do.
std::string folderInUse(const fs::path& folder, const std::string& lockFile, bool set);
// The refusal of a replacement whose folder's lock cannot be had, for `cause`, and what the person
// can do (`remedy`).
std::string folderLockOutOfReach(const fs::path& folder, const std::string& cause, const std::string& remedy,
                                 bool set);
// The refusal of a replacement whose folder's lock file was removed, replaced or changed while it
// held it (`seen`).
std::string lockFileReplaced(const fs::path& folder, const std::string& lockFile, bool set,
                             FolderLock::AtName seen);
// What a person can do about a system error met while saving: freeing space, closing files...
std::string remedyFor(int error);
// The words for a system error met at a folder's lock file, in the program's words where it knows
// the cause.
std::string lockErrorText(int error);

} // namespace quellsim::replacement
