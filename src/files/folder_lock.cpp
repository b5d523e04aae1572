// The folder's lock file (finding, making, checking and settling it) and the byte locks on it and
// on a writer's own files, by which saves into a folder are kept apart and a gone writer is told
// from a live one.

#include "files/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace quellsim::replacement {

namespace {

std::atomic<LockWaitHost*> waitHost{nullptr};
thread_local OperationAllowance* operation = nullptr;

constexpr std::string_view kSharedName = ".quellsim-lock";
// Every name of a set's records, and of a record being written, begins with one of these.
constexpr std::string_view kRecordStart = ".quellsim-set.";
constexpr std::string_view kRecordBeingWritten = "..quellsim-set.";

// Opened again and again by every program, never through a link, never waiting on a FIFO and
// never becoming a terminal of the process.
constexpr int kLockFileFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// How often a lock file replaced between its opening and its lock is opened again before the
// folder is taken for out of reach: each round needs someone replacing it again meanwhile.
constexpr int kReplacedRounds = 16;

bool sticky(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0;
}

// The read and write bits, besides the owner's, of the classes that may replace files in the
// folder: its group (where the file's group is the folder's) and others, each with write and
// search permission there. None in a sticky folder, where no one else may replace the person's
// files.
mode_t replacersBits(const struct stat& folder, gid_t fileGroup) {
    if (sticky(folder))
        return 0;
    mode_t bits = 0;
    if ((folder.st_mode & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP) && fileGroup == folder.st_gid)
        bits |= S_IRGRP | S_IWGRP;
    if ((folder.st_mode & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH))
        bits |= S_IROTH | S_IWOTH;
    return bits;
}

// Whether the owner of `file` may replace files in the folder: the person, root, or someone the
// folder's permissions let write there. (A group member cannot be told from the file alone: a file
// of the folder's group, where that group may write, counts as a member's.)
bool ownerMayReplace(const struct stat& file, const struct stat& folder) {
    const auto wx = [&](mode_t w, mode_t x) { return (folder.st_mode & (w | x)) == (w | x); };
    return file.st_uid == ::geteuid() || file.st_uid == 0 ||
           (file.st_uid == folder.st_uid && wx(S_IWUSR, S_IXUSR)) ||
           (file.st_gid == folder.st_gid && wx(S_IWGRP, S_IXGRP)) || wx(S_IWOTH, S_IXOTH);
}

// A lock of the open file description (not of the process): two descriptors opened apart exclude
// each other even in one process, and the lock goes when the last descriptor of it is closed.
bool setLock(int fd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock file's text for the folder whose inode number is `folder`, in the lock file whose inode
// number is `lock`: what a person who opens it reads, the folder it belongs to, and the file it
// was written into (a copy of it, or a file renamed over it, names another).
std::string lockText(unsigned long long folder, unsigned long long lock) {
    return "Quellsim keeps saves into this folder apart by locks on this file.\nfolder " +
           std::to_string(folder) + "\nlock " + std::to_string(lock) + "\n";
}

// The folder a text of lockText()'s shape names; none for any other text.
std::optional<unsigned long long> folderNamed(std::string_view text) {
    const std::string model = lockText(0, 0);
    const std::string_view head = std::string_view(model).substr(0, model.find("\nfolder ") + 8);
    constexpr std::string_view kLock = "\nlock ";
    if (!text.starts_with(head))
        return std::nullopt;
    const char* const end = text.data() + text.size();
    unsigned long long folder = 0, lock = 0;
    const auto first = std::from_chars(text.data() + head.size(), end, folder);
    if (first.ec != std::errc() ||
        !std::string_view(first.ptr, static_cast<std::size_t>(end - first.ptr)).starts_with(kLock))
        return std::nullopt;
    if (std::from_chars(first.ptr + kLock.size(), end, lock).ec != std::errc() ||
        text != lockText(folder, lock))
        return std::nullopt;
    return folder;
}

// At most `limit` bytes of the file open as `fd`, from its start: enough to tell any text the
// program writes from any other.
std::string readStart(int fd, std::size_t limit) {
    std::string found(limit, '\0');
    std::size_t got = 0;
    while (got < found.size()) {
        const ssize_t n = ::pread(fd, found.data() + got, found.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    found.resize(got);
    return found;
}

bool writeLockText(int fd, const std::string& text) {
    ssize_t n = -1;
    do
        n = ::pwrite(fd, text.data(), text.size(), 0);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(text.size()) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

std::string itsFile(const std::string& name, const std::string& what) {
    return "its file " + name + " there " + what;
}

std::string removeIt(const std::string& name) {
    return "Remove " + name + " (the next save makes it again), or save into another folder";
}

std::string what(bool set) {
    return set ? "the files were left as they were" : "the file was left as it was";
}

} // namespace

std::string lockFileName() {
    return std::string(kSharedName);
}

std::string lockFileName(const struct stat& folder) {
    return sticky(folder) ? std::string(kSharedName) + "." + std::to_string(::geteuid()) : lockFileName();
}

bool isLockFileName(std::string_view name) {
    return name == kSharedName || (name.starts_with(kSharedName) && name.size() > kSharedName.size() &&
                                   name[kSharedName.size()] == '.');
}

mode_t sharedReadBits(const struct stat& folder, gid_t fileGroup) {
    return replacersBits(folder, fileGroup) & (S_IRGRP | S_IROTH);
}

DIR* listingOf(int folderFd) {
    const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* const listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return nullptr;
    }
    ::rewinddir(listing); // the descriptor shares its place in the listing with the folder's
    return listing;
}

LockWaitHost* setLockWaitHost(LockWaitHost* host) {
    return waitHost.exchange(host);
}

std::chrono::milliseconds WaitBudget::left() const {
    return operation ? std::min(left_, operation->left_) : left_;
}

void WaitBudget::spend(std::chrono::steady_clock::duration waited) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(waited);
    const auto charge = [ms](std::chrono::milliseconds& left) {
        left = ms >= left ? std::chrono::milliseconds{0} : left - ms;
    };
    charge(left_);
    for (OperationAllowance* o = operation; o; o = o->outer_)
        charge(o->left_);
}

OperationAllowance::OperationAllowance() : outer_(operation) {
    if (outer_)
        left_ = outer_->left_;
    operation = this;
}

OperationAllowance::~OperationAllowance() {
    operation = outer_;
}

HeldFile::HeldFile(int fd) {
    // A description shared with `fd`, which the lock belongs to: it stays when `fd` is closed.
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0 || !setLock(fd_, F_WRLCK, 0)) {
        error_ = errno;
        release();
    }
}

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    other.fd_ = -1;
    other.error_ = 0;
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(fd_, other.fd_);
        std::swap(error_, other.error_);
    }
    return *this;
}

void HeldFile::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool seenFree(int fd) {
    // Whether a read lock could be placed: only a write lock stands in its way.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

bool tryWriteLock(int fd) {
    return setLock(fd, F_WRLCK, 0);
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait, Use use) {
    WaitBudget budget(wait);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    take(folder, budget, use);
}

FolderLock::FolderLock(const fs::path& folder, WaitBudget& budget, Use use) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    take(folder, budget, use);
}

FolderLock::FolderLock(int fd, const fs::path& folder, WaitBudget& budget, Use use) : fd_(fd) {
    take(folder, budget, use);
}

void FolderLock::refuse(State state, std::string cause, std::string remedy) {
    state_ = state;
    why_ = Why::LockFileCause;
    cause_ = std::move(cause);
    remedy_ = std::move(remedy);
    dropLockFile();
}

// Gives the lock file open as `fd`, just made, the owner, group and bits by which everyone who may
// replace files in the folder opens it, and no one else.
bool FolderLock::shareLockFile(int fd) {
    struct stat st {};
    if (!sticky(folder_)) {
        // Root saving into a person's folder leaves the lock file the folder owner's, who may then
        // open it; anyone else gives it the folder's group where they may, for the team to share.
        if (::geteuid() == 0 && folder_.st_uid != 0) {
            [[maybe_unused]] const bool given = ::fchown(fd, folder_.st_uid, folder_.st_gid) == 0;
        } else if (::fstat(fd, &st) == 0 && st.st_gid != folder_.st_gid) {
            [[maybe_unused]] const bool shared = ::fchown(fd, static_cast<uid_t>(-1), folder_.st_gid) == 0;
        }
    }
    // The bits whatever the umask took away.
    return ::fstat(fd, &st) == 0 && ::fchmod(fd, S_IRUSR | S_IWUSR | replacersBits(folder_, st.st_gid)) == 0;
}

// Makes the lock file; true with it open, else false with errno set (EEXIST: it is there now, made
// here or by another program meanwhile, to be opened by its name). It is made whole without a name and then
// given its own, only where nothing is there yet, so that no one who may open it ever finds it with the bits
// the umask left or of the wrong group, and a program killed meanwhile leaves nothing. Where the system
// cannot make a file without a name (or /proc is not there to name it by), it is made at its name, where it
// stands for a moment as the umask leaves it.
bool FolderLock::makeLockFile() {
    const int unnamed = ::openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        const bool made = shareLockFile(unnamed) &&
                          ::linkat(AT_FDCWD, self.c_str(), fd_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
        const int error = errno;
        ::close(unnamed);
        // Opened again by its name, as every program opens it; whatever stands there by then is
        // taken as found.
        if (made || error == EEXIST) {
            errno = EEXIST;
            return false;
        }
    }
    lockFd_ = ::openat(fd_, name_.c_str(), kLockFileFlags | O_CREAT | O_EXCL, 0600);
    if (lockFd_ < 0)
        return false;
    if (!shareLockFile(lockFd_)) {
        const int error = errno;
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        errno = error;
        return false;
    }
    return true;
}

// Opens the folder's lock file, made first where a save needs it; false, with the state set, when
// it is not the folder's lock file to use.
bool FolderLock::openLockFile(Use use) {
    int error = 0;
    for (int attempt = 0; attempt < 8 && lockFd_ < 0; ++attempt) {
        lockFd_ = ::openat(fd_, name_.c_str(), kLockFileFlags);
        error = errno;
        if (lockFd_ >= 0 || error != ENOENT || use == Use::Look)
            break;
        if (makeLockFile())
            break;
        if (state_ == State::OutOfReach)
            return false;
        error = errno;
        if (error != EEXIST) // made meanwhile by another program: opened as found
            break;
    }
    if (lockFd_ >= 0)
        return acceptable();
    switch (error) {
    case ENOENT: // only looked at: no save has been made here since it was removed
        absent_ = true;
        refuse(State::NotNeeded, itsFile(name_, "is gone"), "");
        return false;
    case EROFS:
        refuse(State::NotNeeded, "the file system is read-only", "");
        return false;
    case EACCES:
    case EPERM: {
        struct stat st {};
        if (::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Neither looked at nor made: the folder cannot be searched or written.
            const int lookError = errno;
            if (lookError == EACCES || lookError == EPERM || lookError == ENOENT)
                refuse(State::NotNeeded, lockErrorText(error), "");
            else
                refuse(State::OutOfReach, lockErrorText(lookError), remedyFor(lookError));
        } else if (st.st_uid != ::geteuid() && sticky(folder_)) {
            refuse(State::Refused,
                   "the file " + name_ + " there is user " + std::to_string(st.st_uid) +
                       "'s, and only they or the folder's owner may remove it",
                   "Ask them to remove it, or save into another folder");
        } else if (st.st_uid != ::geteuid()) {
            refuse(State::Refused,
                   itsFile(name_, "is user " + std::to_string(st.st_uid) + "'s and you may not open it"),
                   removeIt(name_));
        } else {
            refuse(State::Refused, itsFile(name_, "cannot be opened: Permission denied"), removeIt(name_));
        }
        return false;
    }
    case ELOOP:
        refuse(State::Refused, itsFile(name_, "is a link"), removeIt(name_));
        return false;
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case ETXTBSY:
    case EOPNOTSUPP:
        refuse(State::Refused, itsFile(name_, "is not a regular file"), removeIt(name_));
        return false;
    default:
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        return false;
    }
}

// Whether the lock file open is one that only those who may replace files in the folder can open;
// else the state is set.
bool FolderLock::acceptable() {
    struct stat st {};
    if (::fstat(lockFd_, &st) != 0) {
        const int error = errno;
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        return false;
    }
    const std::string owner = "user " + std::to_string(st.st_uid) + "'s";
    if (!S_ISREG(st.st_mode)) {
        refuse(State::Refused, itsFile(name_, "is not a regular file"), removeIt(name_));
        return false;
    }
    if (sticky(folder_) && st.st_uid != ::geteuid()) {
        refuse(State::Refused,
               "the file " + name_ + " there is " + owner +
                   ", and only they or the folder's owner may remove it",
               "Ask them to remove it, or save into another folder");
        return false;
    }
    if (!ownerMayReplace(st, folder_)) {
        refuse(State::Refused, itsFile(name_, "is " + owner + ", who may not save into the folder"),
               removeIt(name_));
        return false;
    }
    const mode_t allowed = replacersBits(folder_, st.st_gid);
    constexpr mode_t kOpenedByOthers = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    if ((st.st_mode & kOpenedByOthers & ~allowed) != 0) {
        refuse(State::Refused, itsFile(name_, "may be opened by users who may not save into the folder"),
               removeIt(name_));
        return false;
    }
    // A team that may now save here, where only the person could when it was made, opens it too.
    const mode_t wanted = S_IRUSR | S_IWUSR | allowed;
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != wanted) {
        [[maybe_unused]] const bool widened = ::fchmod(lockFd_, wanted) == 0;
    }
    return true;
}

// Waits for byte 0 of the lock file open; false, with the state set, when it is not had.
bool FolderLock::waitForLock(std::chrono::steady_clock::time_point until, const fs::path& folder) {
    for (;;) {
        if (setLock(lockFd_, F_WRLCK, 0))
            return true;
        const int error = errno;
        if (error == ESTALE) { // removed under a network folder's lock: the one at the name is taken
            dropLockFile();
            return true;
        }
        if (error != EWOULDBLOCK && error != EACCES) {
            refuse(State::Refused, "the file system refuses locks: " + std::string(std::strerror(error)),
                   "Save into a folder on another disk");
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            state_ = State::Busy;
            why_ = Why::InUse;
            return false;
        }
        pause(folder);
    }
}

// A few milliseconds of a wait for `folder`: the person sees what the program waits for, and the
// window is drawn while it waits.
void FolderLock::pause(const fs::path& folder) {
    if (!host_ && (host_ = waitHost.load()) != nullptr)
        host_->waitBegins(folder);
    if (host_)
        host_->stillWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Waits until no set record in the folder is held by anyone (a writer committing, or a tidy
// completing a set): a save begun under a lock file that was replaced since may be committing
// there. False, with the state set, when one still is by `until`, or the folder cannot be listed.
bool FolderLock::waitForEarlierSaves(std::chrono::steady_clock::time_point until, const fs::path& folder) {
    // One record held at a time is waited for, then the folder is looked through again: however many
    // records it holds, the wait keeps one of them open.
    for (;;) {
        DIR* const listing = listingOf(fd_);
        if (!listing) {
            const int error = errno;
            refuse(State::OutOfReach, "its folder cannot be listed: " + lockErrorText(error),
                   remedyFor(error));
            return false;
        }
        int held = -1, listError = 0, lookError = 0;
        while (held < 0) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (!entry) {
                listError = errno;
                break;
            }
            const std::string_view name(entry->d_name);
            if (!name.starts_with(kRecordStart) && !name.starts_with(kRecordBeingWritten))
                continue;
            held = ::openat(fd_, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            // Gone meanwhile, another user's that the person may not read, or no file of a
            // record's kind: no save of anyone's that meets this lock. Any other failure may hide
            // one.
            if (held < 0 && errno != ENOENT && errno != EACCES && errno != EPERM && errno != ELOOP &&
                errno != ENXIO && errno != EISDIR) {
                lookError = errno;
                break;
            }
            if (held >= 0 && seenFree(held)) {
                ::close(held);
                held = -1;
            }
        }
        ::closedir(listing);
        if (held < 0 && (listError != 0 || lookError != 0)) {
            const int error = listError != 0 ? listError : lookError;
            refuse(State::OutOfReach,
                   (listError != 0 ? "its folder cannot be listed: "
                                   : "a record of a save there cannot be looked at: ") +
                       lockErrorText(error),
                   remedyFor(error));
            return false;
        }
        if (held < 0)
            return true;
        while (!seenFree(held)) {
            if (std::chrono::steady_clock::now() >= until) {
                ::close(held);
                state_ = State::Busy;
                why_ = Why::EarlierSave;
                dropLockFile();
                return false;
            }
            pause(folder);
        }
        ::close(held);
    }
}

// The lock is held on the file at the name: whether the folder is its own, settling a lock file
// whose text is not the one written for it.
void FolderLock::settle(Use use, std::chrono::steady_clock::time_point until, const fs::path& folder) {
    struct stat lock {};
    if (::fstat(lockFd_, &lock) != 0) {
        const int error = errno;
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        return;
    }
    const std::string own = lockText(folder_.st_ino, lock.st_ino);
    const std::string text = readStart(lockFd_, own.size() + 64);
    if (text == own) {
        ownFolder_ = true;
        return;
    }
    // A copy's (cp -a or cp -al of the folder): a save takes a lock file with no other name for its
    // folder's; one that is a second name stays the other folder's, and nothing here is tidied.
    if (const auto named = folderNamed(text); named && *named != folder_.st_ino) {
        const bool secondName = lock.st_nlink > 1;
        if (use == Use::Look || secondName) {
            cause_ = secondName
                         ? itsFile(name_,
                                   "is a second name of another folder's (the folder is a hard-linked copy)")
                         : itsFile(name_, "names another folder (the folder is a copy)");
            remedy_ = "Save into another folder";
            return;
        }
    }
    // Made anew, replaced, cut short or written by someone else: a save begun under the file it
    // replaced may still be committing here, and nothing is done under this one until it has ended.
    if (!waitForEarlierSaves(until, folder))
        return;
    // Where it cannot be written (a full disk), the next holder settles it again.
    [[maybe_unused]] const bool written = writeLockText(lockFd_, own);
    ownFolder_ = true;
}

void FolderLock::take(const fs::path& folder, WaitBudget& budget, Use use) {
    // A folder that is not there or that the person may not enter holds nothing they may replace: a
    // save there fails on its own. One that cannot be opened for now (too many open files, an I/O
    // error) may hold another program's save: nothing goes on there.
    if (fd_ < 0) {
        const int error = errno;
        cause_ = lockErrorText(error);
        if (error != ENOENT && error != ENOTDIR && error != EACCES && error != EPERM) {
            state_ = State::OutOfReach;
            why_ = Why::LockFileCause;
            remedy_ = remedyFor(error);
        }
        return;
    }
    if (::fstat(fd_, &folder_) != 0) {
        const int error = errno;
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        ::close(fd_);
        fd_ = -1;
        return;
    }
    name_ = lockFileName(folder_);
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + budget.left();
    for (int round = 0;; ++round) {
        if (!openLockFile(use) || !waitForLock(until, folder))
            break;
        // The very file at the name, or another put there between its opening and its lock: that
        // one is taken instead.
        struct stat atName {
        }, mine{};
        const bool looked = ::fstatat(fd_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0;
        const int error = errno;
        if (lockFd_ >= 0 && looked && ::fstat(lockFd_, &mine) == 0 && sameFile(atName, mine)) {
            state_ = State::Held;
            settle(use, until, folder);
            break;
        }
        dropLockFile();
        if (!looked && error != ENOENT) {
            refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
            break;
        }
        if (round + 1 == kReplacedRounds || std::chrono::steady_clock::now() >= until) {
            refuse(State::OutOfReach, itsFile(name_, "is removed or replaced again and again"),
                   "Find the program that removes it, end it, then save again");
            break;
        }
    }
    if (host_)
        host_->waitEnds();
    host_ = nullptr;
    budget.spend(std::chrono::steady_clock::now() - start);
    if (state_ == State::Busy || state_ == State::OutOfReach) {
        dropLockFile();
        ::close(fd_);
        fd_ = -1;
    }
}

void FolderLock::dropLockFile() {
    if (lockFd_ >= 0)
        ::close(lockFd_); // closing the last descriptor releases the lock
    lockFd_ = -1;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), lockFd_(other.lockFd_), folder_(other.folder_), name_(std::move(other.name_)),
      state_(other.state_), why_(other.why_), ownFolder_(other.ownFolder_), absent_(other.absent_),
      cause_(std::move(other.cause_)), remedy_(std::move(other.remedy_)) {
    other.fd_ = other.lockFd_ = -1;
    other.state_ = State::NotNeeded;
    other.why_ = Why::None;
    other.ownFolder_ = other.absent_ = false;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(fd_, other.fd_);
        std::swap(lockFd_, other.lockFd_);
        std::swap(folder_, other.folder_);
        std::swap(name_, other.name_);
        std::swap(state_, other.state_);
        std::swap(why_, other.why_);
        std::swap(ownFolder_, other.ownFolder_);
        std::swap(absent_, other.absent_);
        std::swap(cause_, other.cause_);
        std::swap(remedy_, other.remedy_);
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    dropLockFile();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = State::NotNeeded;
    why_ = Why::None;
    ownFolder_ = absent_ = false;
    cause_.clear();
    remedy_.clear();
}

bool FolderLock::stillAtName() const {
    struct stat atName {
    }, mine{};
    return held() && lockFd_ >= 0 && ::fstatat(fd_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(lockFd_, &mine) == 0 && sameFile(atName, mine);
}

std::optional<std::string> FolderLock::refusal(const fs::path& folder, bool set) const {
    switch (state_) {
    case State::Busy:
        if (why_ == Why::EarlierSave)
            return "The folder " + folder.string() + " is in use by a save that began before its lock file " +
                   name_ + " was removed or replaced, and that has not ended: " + what(set) +
                   ". Wait for that save to end, then save again";
        return folderInUse(folder, name_, set);
    case State::OutOfReach:
        return folderLockOutOfReach(folder, cause_, remedy_, set);
    case State::Refused:
        if (set)
            return folderLockOutOfReach(folder, cause_, remedy_, set);
        break;
    case State::Held:
        // A set there could be cut short where no tidy completes it.
        if (set && !ownFolder_)
            return folderLockOutOfReach(folder, cause_, remedy_, set);
        break;
    case State::NotNeeded:
        break;
    }
    return std::nullopt;
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait, FolderLock::Use use) {
    WaitBudget budget(wait);
    take(std::move(folders), budget, use, {});
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use,
                         const std::vector<FolderId>& expected) {
    take(std::move(folders), budget, use, expected);
}

void FolderLocks::take(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use,
                       const std::vector<FolderId>& expected) {
    // Every folder opened first, to be locked in the order of what it is.
    struct Opened {
        fs::path path;
        int fd = -1;
        int error = 0;
        struct stat st {};
    };
    std::vector<Opened> opened;
    const auto closeFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < opened.size(); ++i)
            if (opened[i].fd >= 0)
                ::close(opened[i].fd);
    };
    for (std::size_t i = 0; i < folders.size(); ++i) {
        Opened o;
        o.path = folders[i];
        o.fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        o.error = o.fd >= 0 ? 0 : errno;
        if (o.fd >= 0 && ::fstat(o.fd, &o.st) != 0) {
            o.error = errno;
            ::close(o.fd);
            o.fd = -1;
        }
        opened.push_back(std::move(o));
        // A folder moved or replaced since the set began holds none of its files.
        const Opened& now = opened.back();
        if (i < expected.size() && (now.fd < 0 ? now.error == ENOENT : folderIdOf(now.st) != expected[i])) {
            closeFrom(0);
            busy_ = lost_ = true;
            busyFolder_ = folders[i];
            return;
        }
    }
    // Folders that could not be opened hold no lock; they are judged after the others.
    std::stable_sort(opened.begin(), opened.end(), [](const Opened& x, const Opened& y) {
        if ((x.fd < 0) != (y.fd < 0))
            return y.fd < 0;
        return std::pair(x.st.st_dev, x.st.st_ino) < std::pair(y.st.st_dev, y.st.st_ino);
    });
    for (std::size_t i = 0; i < opened.size(); ++i) {
        Opened& o = opened[i];
        if (o.fd >= 0 && i > 0 && opened[i - 1].error == 0 && sameFile(opened[i - 1].st, o.st)) {
            // One folder under a second path: its lock is taken once, else this process would wait
            // on its own.
            ::close(o.fd);
            o.fd = -1;
            folders_.emplace_back(o.path, folders_.back().second);
            continue;
        }
        errno = o.error; // what a folder that could not be opened is judged by
        const int fd = o.fd;
        o.fd = -1; // the lock's from now on
        FolderLock lock(fd, o.path, budget, use);
        if (auto refused = lock.refusal(o.path, true)) {
            closeFrom(i + 1);
            release();
            busy_ = true;
            busyFolder_ = o.path;
            refusal_ = std::move(*refused);
            return;
        }
        folders_.emplace_back(o.path, locks_.size());
        locks_.push_back(std::move(lock));
    }
}

const FolderLock* FolderLocks::lockOf(const fs::path& folder) const {
    for (const auto& [path, lock] : folders_)
        if (path == folder)
            return &locks_[lock];
    return nullptr;
}

int FolderLocks::fdOf(const fs::path& folder) const {
    const FolderLock* lock = lockOf(folder);
    return lock ? lock->fd() : -1;
}

std::vector<const FolderLock*> FolderLocks::heldLocks() const {
    std::vector<const FolderLock*> held;
    for (const FolderLock& lock : locks_)
        if (lock.held())
            held.push_back(&lock);
    return held;
}

std::string folderInUse(const fs::path& folder, const std::string& lockFile, bool set) {
    return "The folder " + folder.string() + " is in use by another save that has not ended: " + what(set) +
           ". Wait for that save to end, then save again. If no save is running there, a program that "
           "stopped without ending holds the folder, or a program of another user who could once open its "
           "lock file " +
           lockFile + ": end that program, or remove " + lockFile +
           " (the next save makes it again), or save into another folder";
}

std::string folderLockOutOfReach(const fs::path& folder, const std::string& cause, const std::string& remedy,
                                 bool set) {
    return "The lock that keeps saves into the folder " + folder.string() + " apart cannot be had: " + cause +
           ": " + what(set) + (remedy.empty() ? std::string() : ". " + remedy);
}

std::string lockFileReplaced(const fs::path& folder, const std::string& lockFile, bool set) {
    return "The lock file " + lockFile + " of the folder " + folder.string() +
           " was removed or replaced while the " + (set ? "files were" : "file was") +
           " being saved: " + what(set) + ". Save again, and leave " + lockFile +
           " in place while saves are running";
}

std::string remedyFor(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "Free space on the disk, or save into another folder, then save again";
    case EMFILE:
    case ENFILE:
        return "Close some windows or programs, then save again";
    case EACCES:
    case EPERM:
        return "Save into a folder you may write";
    case ESTALE:
        return "Save again";
    default:
        return "Try again once the folder can be reached, or save into another folder";
    }
}

std::string lockErrorText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case EIO:
        return "the disk answered with an I/O error";
    case ESTALE:
        return "a file was removed or replaced by another program meanwhile";
    case EACCES:
    case EPERM:
        return "Permission denied";
    default:
        return std::strerror(error);
    }
}

} // namespace quellsim::replacement
