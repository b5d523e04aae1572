#include "common/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>
#include <utility>

namespace quellsim::replacement {

namespace {

std::atomic<LockWaitHost*> waitHost{nullptr};
thread_local OperationAllowance* operation = nullptr;

constexpr off_t kFolderByte = 0;
// A writer's tag takes one of the bytes after the folder's, below 2^62 + 1: room for 62 bits of a
// tag, far from the largest offset a lock may take.
constexpr unsigned long long kTagBytes = 1ULL << 62;

// Opened again and again by every program of the person's, never through a link, never waiting on
// a FIFO and never becoming a terminal of the process.
constexpr int kLockFileFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The byte of a tag: its 16 hex digits read as a number; -1 for anything else.
off_t tagByte(std::string_view tag) {
    unsigned long long value = 0;
    const char* const end = tag.data() + tag.size();
    const auto [stop, ec] = std::from_chars(tag.data(), end, value, 16);
    if (tag.size() != 16 || ec != std::errc() || stop != end)
        return -1;
    return static_cast<off_t>(1 + value % kTagBytes);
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

// The lock file's text for the folder whose inode number is `ino`: what a person who opens it
// reads, and the folder it belongs to.
std::string lockText(unsigned long long ino) {
    return "Quellsim keeps one user's saves into this folder apart by locks on this file.\nfolder " +
           std::to_string(ino) + "\n";
}

// Whether the lock file open as `fd` belongs to the folder `ino`: its whole text is the very text
// written for that folder. Nothing more than that is ever read of it.
bool namesFolder(int fd, unsigned long long ino) {
    const std::string expected = lockText(ino);
    std::string found(expected.size() + 1, '\0');
    std::size_t got = 0;
    while (got < found.size()) {
        const ssize_t n = ::pread(fd, found.data() + got, found.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got == expected.size() && found.compare(0, got, expected) == 0;
}

bool writeLockText(int fd, unsigned long long ino) {
    const std::string text = lockText(ino);
    ssize_t n = -1;
    do
        n = ::pwrite(fd, text.data(), text.size(), 0);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(text.size()) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

std::string itsFile(const std::string& what) {
    return "its file " + lockFileName() + " there " + what;
}

} // namespace

std::string lockFileName() {
    return ".quellsim-lock." + std::to_string(::geteuid());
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

void FolderLock::refuse(State state, std::string cause) {
    state_ = state;
    cause_ = std::move(cause);
    dropLockFile();
}

// Opens the folder's lock file, made first where a save needs it; false, with the state set, when
// it is not the person's own lock file to use.
bool FolderLock::openLockFile(Use use, unsigned long long folderIno) {
    const std::string name = lockFileName();
    int error = 0;
    for (int attempt = 0; attempt < 8 && lockFd_ < 0; ++attempt) {
        lockFd_ = ::openat(fd_, name.c_str(), kLockFileFlags);
        error = errno;
        if (lockFd_ >= 0 || error != ENOENT || use == Use::Look)
            break;
        lockFd_ = ::openat(fd_, name.c_str(), kLockFileFlags | O_CREAT | O_EXCL, 0600);
        error = errno;
        if (lockFd_ >= 0) {
            // Private whatever the umask took away, and naming its folder from the first.
            if (::fchmod(lockFd_, 0600) != 0 || !writeLockText(lockFd_, folderIno)) {
                refuse(State::OutOfReach, std::strerror(errno));
                return false;
            }
        } else if (error != EEXIST) { // made meanwhile by another program: opened as found
            break;
        }
    }
    if (lockFd_ < 0) {
        switch (error) {
        case ENOENT: // only looked at: no save of the person's has been made here
            refuse(State::NotNeeded, itsFile("is gone"));
            return false;
        case EROFS:
            refuse(State::NotNeeded, std::strerror(error));
            return false;
        case EACCES:
        case EPERM: {
            struct stat st {};
            if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Neither looked at nor made: the folder cannot be searched or written.
                if (errno == EACCES || errno == EPERM || errno == ENOENT)
                    refuse(State::NotNeeded, std::strerror(error));
                else
                    refuse(State::OutOfReach, std::strerror(errno));
            } else if (st.st_uid != ::geteuid()) {
                refuse(State::Refused, itsFile("is another user's"));
            } else {
                refuse(State::Refused, itsFile(std::string("cannot be opened: ") + std::strerror(error)));
            }
            return false;
        }
        case ELOOP:
            refuse(State::Refused, itsFile("is a link"));
            return false;
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ETXTBSY:
        case EOPNOTSUPP:
            refuse(State::Refused, itsFile("is not a regular file"));
            return false;
        default:
            refuse(State::OutOfReach, std::strerror(error));
            return false;
        }
    }
    struct stat st {};
    if (::fstat(lockFd_, &st) != 0)
        refuse(State::OutOfReach, std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        refuse(State::Refused, itsFile("is not a regular file"));
    else if (st.st_uid != ::geteuid())
        refuse(State::Refused, itsFile("is another user's"));
    else if ((st.st_mode & 066) != 0) // others could open it and take its locks
        refuse(State::Refused, itsFile("may be opened by other users"));
    return lockFd_ >= 0;
}

void FolderLock::take(const fs::path& folder, WaitBudget& budget, Use use) {
    // A folder that cannot be opened holds nothing the person may replace: a save there fails on
    // its own.
    if (fd_ < 0) {
        cause_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        refuse(State::OutOfReach, std::strerror(errno));
    if (state_ == State::OutOfReach || !openLockFile(use, st.st_ino)) {
        if (state_ == State::OutOfReach) {
            ::close(fd_);
            fd_ = -1;
        }
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + budget.left();
    LockWaitHost* host = nullptr;
    int refusedBy = 0;
    for (;;) {
        if (setLock(lockFd_, F_WRLCK, kFolderByte)) {
            state_ = State::Held;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EACCES) {
            refusedBy = errno;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            state_ = State::Busy;
            break;
        }
        // The person sees what the program waits for, and the window is drawn while it waits.
        if (!host && (host = waitHost.load()) != nullptr)
            host->waitBegins(folder);
        if (host)
            host->stillWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (host)
        host->waitEnds();
    budget.spend(std::chrono::steady_clock::now() - start);
    if (refusedBy != 0) {
        refuse(State::Refused, std::string("the file system refuses locks: ") + std::strerror(refusedBy));
        return;
    }
    if (state_ == State::Busy) {
        dropLockFile();
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Held: whether the folder is the lock file's own. A save takes a lock file with no other name
    // for its folder's (the folder was copied); one that is a second name stays another folder's.
    ownFolder_ = namesFolder(lockFd_, st.st_ino);
    if (ownFolder_)
        return;
    struct stat lockSt {};
    const bool secondName = ::fstat(lockFd_, &lockSt) == 0 && lockSt.st_nlink > 1;
    if (use == Use::Save && !secondName) {
        ownFolder_ = writeLockText(lockFd_, st.st_ino);
        if (!ownFolder_)
            cause_ =
                itsFile(std::string("names another folder and cannot be written: ") + std::strerror(errno));
        return;
    }
    cause_ = secondName ? itsFile("is a second name of another folder's (the folder is a hard-linked copy)")
                        : itsFile("names another folder");
}

void FolderLock::dropLockFile() {
    if (lockFd_ >= 0)
        ::close(lockFd_); // closing the last descriptor releases the lock
    lockFd_ = -1;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), lockFd_(other.lockFd_), state_(other.state_), ownFolder_(other.ownFolder_),
      cause_(std::move(other.cause_)) {
    other.fd_ = other.lockFd_ = -1;
    other.state_ = State::NotNeeded;
    other.ownFolder_ = false;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(fd_, other.fd_);
        std::swap(lockFd_, other.lockFd_);
        std::swap(state_, other.state_);
        std::swap(ownFolder_, other.ownFolder_);
        std::swap(cause_, other.cause_);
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
    ownFolder_ = false;
    cause_.clear();
}

std::optional<std::string> FolderLock::refusal(const fs::path& folder, bool set) const {
    switch (state_) {
    case State::Busy:
        return folderInUse(folder, set);
    case State::OutOfReach:
        return folderLockOutOfReach(folder, cause_, set);
    case State::Refused:
        if (set)
            return folderLockOutOfReach(folder, cause_, set);
        break;
    case State::Held:
        // A set there could be cut short where no tidy completes it.
        if (set && !ownFolder_)
            return folderLockOutOfReach(folder, cause_, set);
        break;
    case State::NotNeeded:
        break;
    }
    return std::nullopt;
}

bool FolderLock::writerGone(std::string_view tag) const {
    const off_t byte = tagByte(tag);
    if (!tidies() || byte < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(lockFd_, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait, FolderLock::Use use) {
    WaitBudget budget(wait);
    take(std::move(folders), budget, use);
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use) {
    take(std::move(folders), budget, use);
}

void FolderLocks::take(std::vector<fs::path> folders, WaitBudget& budget, FolderLock::Use use) {
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<struct stat> ids;
    for (const fs::path& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            // One folder under a second path: its lock is taken once, else this process would
            // wait on its own.
            const auto same = std::find_if(ids.begin(), ids.end(), [&](const struct stat& s) {
                return s.st_dev == st.st_dev && s.st_ino == st.st_ino;
            });
            if (same != ids.end()) {
                ::close(fd);
                folders_.emplace_back(folder, static_cast<std::size_t>(same - ids.begin()));
                continue;
            }
        }
        FolderLock lock(fd, folder, budget, use);
        if (auto refused = lock.refusal(folder, true)) {
            release();
            busy_ = true;
            busyFolder_ = folder;
            refusal_ = std::move(*refused);
            return;
        }
        folders_.emplace_back(folder, locks_.size());
        locks_.push_back(std::move(lock));
        ids.push_back(st);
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

WriterLock::WriterLock(const FolderLock& folder) {
    if (!folder.held())
        return; // nothing is judged there: no mark is needed
    // A description of its own, so that the marks outlive the folder's lock; of the very file that
    // lock is held on.
    fd_ = ::openat(folder.fd(), lockFileName().c_str(), kLockFileFlags);
    struct stat mine {
    }, held{};
    if (fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::fstat(folder.lockFd_, &held) != 0) {
        error_ = errno;
    } else if (mine.st_dev != held.st_dev || mine.st_ino != held.st_ino) {
        error_ = ESTALE; // the lock file was replaced under the lock
    }
    if (error_ != 0)
        release();
}

WriterLock::WriterLock(WriterLock&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    other.fd_ = -1;
    other.error_ = 0;
}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(fd_, other.fd_);
        std::swap(error_, other.error_);
    }
    return *this;
}

bool WriterLock::mark(std::string_view tag) {
    if (fd_ < 0)
        return error_ == 0;
    const off_t byte = tagByte(tag);
    if (byte < 0 || !setLock(fd_, F_RDLCK, byte)) {
        error_ = byte < 0 ? EINVAL : errno;
        return false;
    }
    return true;
}

void WriterLock::unmark(std::string_view tag) {
    if (const off_t byte = tagByte(tag); fd_ >= 0 && byte >= 0)
        setLock(fd_, F_UNLCK, byte);
}

void WriterLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string folderInUse(const fs::path& folder, bool set) {
    return "The folder " + folder.string() + " is in use by another save that has not ended: " +
           (set ? "the files were left as they were" : "the file was left as it was") +
           ". If no save of yours is running, another program of yours holds the folder (one that stopped "
           "without ending, say): end that program, or save into another folder, then save again";
}

std::string folderLockOutOfReach(const fs::path& folder, const std::string& cause, bool set) {
    return "The lock that keeps saves into the folder " + folder.string() + " apart cannot be had: " + cause +
           ": " + (set ? "the files were left as they were" : "the file was left as it was");
}

} // namespace quellsim::replacement
