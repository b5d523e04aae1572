// The folder's lock file (finding, making, checking and settling it) and the byte locks on it and
// on a writer's own files, by which saves into a folder are kept apart and a gone writer is told
// from a live one.

#include "files/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <initializer_list>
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

// The lock file's text, in its parts: what a person who opens it reads, then the folder it belongs
// to and the file it was written into (a copy of it, or a file renamed over it, names another).
constexpr std::string_view kTextHead =
    "Quellsim keeps saves into this folder apart by locks on this file.\nfolder ";
constexpr std::string_view kTextLock = "\nlock ";
// The text of the earlier build, which named only the folder.
constexpr std::string_view kEarlierTextHead =
    "Quellsim keeps one user's saves into this folder apart by locks on this file.\nfolder ";
// More than any lock file text of the program's is long (two numbers of twenty digits at most): a
// file that holds more is not one.
constexpr std::size_t kLockTextLimit = 160;

// Why a lock file of the program's that would have to be written or given other permissions is not
// used: whatever the program did to it, it would do to the file under its other names.
constexpr const char* kSecondNames =
    "has other names (hard links) and would have to be changed, which the program "
    "does to no such file";

// Opened again and again by every program, never through a link, never waiting on a FIFO and
// never becoming a terminal of the process.
constexpr int kLockFileFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// How often a lock file replaced between its opening and its lock is opened again before the
// folder is taken for out of reach: each round needs someone replacing it again meanwhile.
constexpr int kReplacedRounds = 16;
// The longest a clock tick lasts on a file system that keeps change times finer than a second:
// a change time further ahead of the clock than that is the clock of another machine (a network
// folder's server), which the program cannot wait for.
constexpr std::chrono::milliseconds kLongestTick{50};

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

// The same file, not changed since (no new name, permission or place): the same change time.
bool sameFileUnchanged(const struct stat& a, const struct stat& b) {
    return sameFile(a, b) && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The lock file's text for the folder whose inode number is `folder`, in the lock file whose inode
// number is `lock`.
std::string lockText(unsigned long long folder, unsigned long long lock) {
    return std::string(kTextHead) + std::to_string(folder) + std::string(kTextLock) + std::to_string(lock) +
           "\n";
}

// The folder a text of lockText()'s shape names; none for any other text.
std::optional<unsigned long long> folderNamed(std::string_view text) {
    if (!text.starts_with(kTextHead))
        return std::nullopt;
    const char* const end = text.data() + text.size();
    unsigned long long folder = 0, lock = 0;
    const auto first = std::from_chars(text.data() + kTextHead.size(), end, folder);
    if (first.ec != std::errc() ||
        !std::string_view(first.ptr, static_cast<std::size_t>(end - first.ptr)).starts_with(kTextLock))
        return std::nullopt;
    if (std::from_chars(first.ptr + kTextLock.size(), end, lock).ec != std::errc() ||
        text != lockText(folder, lock))
        return std::nullopt;
    return folder;
}

// Whether `text` is the whole or the beginning of a text made of `parts` in turn, where an empty
// part stands for a number (one to twenty digits).
bool beginsLike(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        if (part.empty()) {
            std::size_t digits = 0;
            while (digits < text.size() && digits < 20 && text[digits] >= '0' && text[digits] <= '9')
                ++digits;
            if (digits == text.size())
                return true;
            if (digits == 0)
                return false;
            text.remove_prefix(digits);
            continue;
        }
        const std::size_t n = std::min(part.size(), text.size());
        if (text.substr(0, n) != part.substr(0, n))
            return false;
        if (n == text.size())
            return true;
        text.remove_prefix(n);
    }
    return text.empty();
}

// What a lock file's text says of it.
enum class LockText {
    Own,            // the text written for this folder into this very file
    AnotherFolders, // the text written for another folder: a copy's
    Unsettled,      // made by the program but not (yet) given this text: empty, cut short, an earlier
                    // build's, or written into another file renamed over it
    NotTheProgramsFile,
};

LockText lockTextOf(std::string_view text, const struct stat& folder, const struct stat& lock) {
    const std::string own = lockText(folder.st_ino, lock.st_ino);
    // Zero bytes where the text was: a truncation (another program's, or a crash's) met the file
    // while its text was being written, and the disk filled the length it was given with zeros. No
    // longer than the text itself: a longer file of zeros is someone else's.
    if (text.size() <= own.size() && text.find_first_not_of('\0') == std::string_view::npos)
        return LockText::Unsettled;
    if (text == own)
        return LockText::Own;
    if (const auto named = folderNamed(text); named && *named != folder.st_ino)
        return LockText::AnotherFolders;
    if (beginsLike(text, {kTextHead, "", kTextLock, "", "\n"}) ||
        beginsLike(text, {kEarlierTextHead, "", "\n"}))
        return LockText::Unsettled;
    return LockText::NotTheProgramsFile;
}

// At most `limit` bytes of the file open as `fd`, from its start: enough to tell any text the
// program writes from any other. None when the file cannot be read.
std::optional<std::string> readStart(int fd, std::size_t limit) {
    std::string found(limit, '\0');
    std::size_t got = 0;
    while (got < found.size()) {
        const ssize_t n = ::pread(fd, found.data() + got, found.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    found.resize(got);
    return found;
}

// Writes the text over the start of the lock file, and takes away what stands beyond it: never
// lengthens the file, so that a truncation meanwhile leaves it shorter (the beginning of the text, or
// nothing), never padded with zeros.
bool writeLockText(int fd, const std::string& text) {
    ssize_t n = -1;
    do
        n = ::pwrite(fd, text.data(), text.size(), 0);
    while (n < 0 && errno == EINTR);
    struct stat st {};
    return n == static_cast<ssize_t>(text.size()) && ::fstat(fd, &st) == 0 &&
           (st.st_size <= static_cast<off_t>(text.size()) ||
            ::ftruncate(fd, static_cast<off_t>(text.size())) == 0);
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

// Whether the clock file change times are taken from has moved past `changed` (the whole second,
// where a file system keeps whole seconds only); true too where `changed` lies further ahead than
// the clock ever moves in one step, which only another machine's clock gives.
bool clockPassed(const struct timespec& changed) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return true;
    const bool wholeSeconds = changed.tv_nsec == 0;
    if (wholeSeconds)
        return now.tv_sec != changed.tv_sec;
    const auto ns = [](const struct timespec& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    return ns(now) > ns(changed) || ns(changed) - ns(now) > kLongestTick;
}

} // namespace

std::string lockFileName() {
    return std::string(kSharedName);
}

std::string lockFileName(const struct stat& folder) {
    return sticky(folder) ? std::string(kSharedName) + "." + std::to_string(::geteuid()) : lockFileName();
}

bool lockFileMissing(const fs::path& folder, struct stat* looked) {
    struct stat st {
    }, lock{};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (looked)
        *looked = st;
    return S_ISDIR(st.st_mode) && ::lstat((folder / lockFileName(st)).c_str(), &lock) != 0 && errno == ENOENT;
}

bool isLockFileName(std::string_view name) {
    return name == kSharedName || (name.starts_with(kSharedName) && name.size() > kSharedName.size() &&
                                   name[kSharedName.size()] == '.');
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
    take(folder, budget, use, {});
}

FolderLock::FolderLock(const fs::path& folder, WaitBudget& budget, Use use) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    take(folder, budget, use, {});
}

FolderLock::FolderLock(int fd, const fs::path& folder, WaitBudget& budget, Use use) : fd_(fd) {
    take(folder, budget, use, {});
}

FolderLock::FolderLock(int fd, const fs::path& folder, WaitBudget& budget, Use use,
                       const std::vector<HeldLockFile>& heldForOthers)
    : fd_(fd) {
    take(folder, budget, use, heldForOthers);
}

void FolderLock::refuse(State state, std::string cause, std::string remedy) {
    // A folder the person may not replace files in holds nothing of theirs that a save could
    // replace or a tidy remove, whatever stands at the lock file's name: no lock is needed there,
    // and nothing there is the person's to remove.
    if (state == State::Refused && fd_ >= 0 && !mayReplaceHere(fd_) &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        state = State::NotNeeded;
    state_ = state;
    why_ = Why::LockFileCause;
    cause_ = std::move(cause);
    remedy_ = std::move(remedy);
    dropLockFile();
}

// What the person can do about `file`, standing at the lock file's name where the lock cannot be
// had: remove it (rename it, where it may be a file of theirs under a second name), where they may;
// in a sticky folder, a file of someone else's only they, the folder's owner or root may remove.
std::string FolderLock::removal(const struct stat& file, bool mayBeThePersons) const {
    const uid_t me = ::geteuid();
    if (sticky(folder_) && file.st_uid != me && folder_.st_uid != me && me != 0)
        return "Ask " + userName(file.st_uid) +
               ", whose file it is, or the folder's owner to remove it, or save into "
               "another folder";
    if (mayBeThePersons)
        return "Rename " + name_ +
               " (it may be a file of yours under a second name; the next save makes the lock file anew), "
               "or save into another folder";
    return removeIt(name_);
}

// Refuses the lock for another user's file (`file`) at the person's lock file name in a sticky
// folder: only that user, the folder's owner or root may remove it, and the person is told to do it
// only where they are one of the last two.
void FolderLock::refuseOthersInSticky(const struct stat& file) {
    const uid_t me = ::geteuid();
    refuse(State::Refused,
           "the file " + name_ + " there is " + userName(file.st_uid) +
               "'s, and only they or the folder's owner may remove it",
           folder_.st_uid == me || me == 0 ? removeIt(name_)
                                           : "Ask them to remove it, or save into another folder");
}

// Refuses the lock for `cause`, what stands at the lock file's name, with what the person can do
// about it.
void FolderLock::refuseStanding(const std::string& cause) {
    struct stat st {};
    const bool looked = ::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    refuse(State::Refused, cause, looked ? removal(st, false) : removeIt(name_));
}

// Whether root, the person, is to give the lock file `lock` to the folder's owner: root's saves
// leave the folder's lock file the folder owner's, whoever made it.
bool FolderLock::rootReowns(const struct stat& lock) const {
    return ::geteuid() == 0 && !sticky(folder_) &&
           (lock.st_uid != folder_.st_uid || lock.st_gid != folder_.st_gid);
}

// Gives the lock file open as `fd` (just made, or the person's own found otherwise) the owner,
// group and permissions by which everyone who may replace files in the folder opens it, and no one
// else: whoever makes it, they follow the folder. What the umask and the folder's default access
// control list gave it is replaced; what is already so is left as it is. False, with errno set,
// where it cannot be given them; a disk that keeps no lists or no permissions gives what it keeps.
bool FolderLock::shareLockFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && rootReowns(st)) {
        [[maybe_unused]] const bool given = ::fchown(fd, folder_.st_uid, folder_.st_gid) == 0;
    }
    const int shared = shareWithReplacers(fd, folder_, folderAcl_, 6);
    errno = shared > 0 ? shared : 0;
    return shared <= 0;
}

// Makes the lock file; true with it open, else false with errno set (EEXIST: it is there now, made
// here or by another program meanwhile, to be opened by its name). It is made with the folder's
// permissions, which a disk that refuses every later change keeps; whole, without a name, and then
// given its own, only where nothing is there yet, so that no one ever finds it with an entry of the
// folder's default access control list or the wrong group, and a program killed meanwhile leaves
// nothing. Where the system cannot make a file without a name (or /proc is not there to name it
// by), it is made at its name, where it stands for a moment in the group the folder gives it.
bool FolderLock::makeLockFile() {
    const int unnamed = makeShared(fd_, folder_, folderAcl_, 6, nullptr, O_RDWR | O_CLOEXEC);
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
    lockFd_ = makeShared(fd_, folder_, folderAcl_, 6, name_.c_str(), kLockFileFlags);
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
bool FolderLock::openLockFile(Use use, const std::vector<HeldLockFile>& heldForOthers) {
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
        return acceptable(heldForOthers);
    switch (error) {
    case ENOENT: // only looked at: no save has been made here since it was removed
        absent_ = true;
        refuse(State::NotNeeded, itsFile(name_, "is gone"), "");
        return false;
    case EROFS:
        refuse(State::NotNeeded, "the disk is read-only", "");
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
            refuseOthersInSticky(st);
        } else if (st.st_uid != ::geteuid()) {
            refuse(State::Refused, itsFile(name_, "is " + userName(st.st_uid) + "'s and you may not open it"),
                   removal(st, false));
        } else {
            refuse(State::Refused, itsFile(name_, "is yours, but its permissions keep you from opening it"),
                   removal(st, false));
        }
        return false;
    }
    case ELOOP:
        refuseStanding(itsFile(name_, "is a link"));
        return false;
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case ETXTBSY:
    case EOPNOTSUPP:
        refuseStanding(itsFile(name_, "is not a regular file"));
        return false;
    default:
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        return false;
    }
}

// Whether the lock file open is one that only those who may replace files in the folder can open,
// and that the program may use: a file of its own, or one it may use as it is; else the state is
// set. What the program is to change of it (its group and permissions) is changed once the lock is
// held (settle()).
bool FolderLock::acceptable(const std::vector<HeldLockFile>& heldForOthers) {
    struct stat st {};
    if (::fstat(lockFd_, &st) != 0) {
        const int error = errno;
        refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
        return false;
    }
    opened_ = st;
    change_ = false;
    if (!S_ISREG(st.st_mode)) {
        refuse(State::Refused, itsFile(name_, "is not a regular file"), removal(st, false));
        return false;
    }
    if (sticky(folder_) && st.st_uid != ::geteuid()) {
        refuseOthersInSticky(st);
        return false;
    }
    // The very file this set holds for another of its folders (the folders are hard-linked copies,
    // or their lock files were linked by hand): its lock would be waited for by its own holder.
    for (const HeldLockFile& held : heldForOthers)
        if (held.id == LockFileId{st.st_dev, st.st_ino}) {
            refuse(State::Refused,
                   itsFile(name_, "is also the lock file of the folder " + held.folder.string() +
                                      " (one file under two names)"),
                   "Remove " + name_ +
                       " from one of the two folders (the next save there makes one of its own), or save "
                       "into another folder");
            return false;
        }
    errno = 0;
    const auto text = readStart(lockFd_, kLockTextLimit);
    const std::optional<Acl> acl = text ? aclOf(lockFd_) : std::nullopt;
    if (!acl) {
        const int error = errno != 0 ? errno : EIO;
        refuse(State::OutOfReach, itsFile(name_, "cannot be read: " + lockErrorText(error)),
               remedyFor(error));
        return false;
    }
    const LockText kind = lockTextOf(*text, folder_, st);
    if (kind == LockText::NotTheProgramsFile) {
        // Never written, truncated or given other permissions: it may be a file of the person's
        // hard-linked there.
        refuse(State::Refused, itsFile(name_, "is not a lock file of the program's"), removal(st, true));
        return false;
    }
    // The program's own lock file, of this person's (root may change anyone's), with no other name
    // whose content would change with it; the folder's group where the team could not open it
    // otherwise and the person may give it.
    const bool ownsIt = st.st_uid == ::geteuid() || ::geteuid() == 0;
    const bool changeable = ownsIt && st.st_nlink == 1;
    const bool regroup = changeable && regroups(st, folder_, folderAcl_);
    // On a disk that keeps no lists, what the bits can say.
    const Access now = accessOf(st, *acl);
    Access wanted = replacersAccess(folder_, folderAcl_, st.st_uid, st.st_gid, 6);
    if (!acl->kept)
        wanted = withoutLists(std::move(wanted));
    const bool asWanted = !regroup && !rootReowns(st) && now == wanted;
    // One that lets in more than the folder wants is refused only where those it lets in could reach
    // it through the folder without being let save there.
    if (!changeable && !within(now, wanted) && !onlyReplacersReach(folder_, folderAcl_)) {
        refuse(State::Refused, itsFile(name_, "may be opened by users who may not save into the folder"),
               removal(st, false));
        return false;
    }
    if (!asWanted && ownsIt && st.st_nlink > 1 && kind != LockText::AnotherFolders) {
        refuse(State::Refused, itsFile(name_, kSecondNames), removal(st, true));
        return false;
    }
    change_ = changeable && !asWanted;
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
        if (error == ENOLCK || error == ENOMEM) {
            refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
            return false;
        }
        if (error != EWOULDBLOCK && error != EACCES) {
            refuse(State::Refused, "the file system refuses locks", "Save into a folder on another disk");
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

// Waits until no set record in the folder is held by anyone who could rename over the person's
// files there (a writer committing, or a tidy completing a set): a save begun under a lock file that
// was replaced since may be committing there. A file of anyone else's (another person's in a sticky
// folder) is no save that meets this lock, and is never waited for; nor is a file the person may not
// open: a save that meets this lock gives its records to everyone who meets it from the moment they
// have a name. False, with the state set, when one still is held by `until`, or the folder cannot be
// listed or a record looked at.
bool FolderLock::waitForEarlierSaves(std::chrono::steady_clock::time_point until, const fs::path& folder) {
    const auto counts = [&](uid_t owner) { return mayRenameOverPersonsFiles(owner, folder_); };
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
        std::string heldName;
        uid_t heldOwner = 0;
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
            const int fd =
                ::openat(fd_, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            struct stat st {};
            if (fd < 0) {
                // Gone meanwhile, no file of a record's kind, or one the person may not read: no
                // save that meets this lock. Any other failure may hide one.
                const int error = errno;
                if (error == ENOENT || error == ELOOP || error == ENXIO || error == EISDIR ||
                    error == EACCES || error == EPERM)
                    continue;
                lookError = error;
                break;
            }
            if (::fstat(fd, &st) != 0) {
                lookError = errno;
                ::close(fd);
                break;
            }
            if (S_ISREG(st.st_mode) && !seenFree(fd) && counts(st.st_uid)) {
                held = fd;
                heldName = name;
                heldOwner = st.st_uid;
            } else {
                ::close(fd);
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
                // Whose save it is, its text says where it is a record (a disk may show every file as
                // one user's); a record is never to be removed, which would leave its set mixed.
                const auto text = readStart(held, kMaxRecordBytes + 1);
                const std::optional<SetRecord> record = text ? readRecordText(*text) : std::nullopt;
                ::close(held);
                state_ = State::Busy;
                why_ = Why::EarlierSave;
                // Which file holds the folder, whose, and what ends it: the save's own end; else the
                // program holding it, which stopped without ending; or, where it is no record of a
                // save, its removal.
                const std::string who = userName(record && record->writer ? *record->writer : heldOwner);
                cause_ = "its record " + heldName + ", " + who + "'s, is held open";
                remedy_ = "If no save of " + who +
                          "'s is running there, a program that stopped without ending holds " + heldName +
                          ": end it, or ask " + who + " to";
                if (!record)
                    remedy_ += "; if " + heldName + " is no record of a save, " +
                               (mayRemoveHere(fd_, heldOwner)
                                    ? "remove it"
                                    : "ask " + who + " or the folder's owner to remove it");
                dropLockFile();
                return false;
            }
            pause(folder);
        }
        ::close(held);
    }
}

// The lock is held on the file at the name (`lock`, unchanged since it was opened): whether the
// folder is its own, giving a lock file of the program's the folder's permissions and settling one
// whose text is not the one written for it.
void FolderLock::settle(Use use, std::chrono::steady_clock::time_point until, const fs::path& folder,
                        const struct stat& lock) {
    const auto text = readStart(lockFd_, kLockTextLimit);
    if (!text) {
        const int error = errno;
        refuse(State::OutOfReach, itsFile(name_, "cannot be read: " + lockErrorText(error)),
               remedyFor(error));
        return;
    }
    // Read again under the lock: a file that was the program's when it was opened may not be now.
    const LockText kind = lockTextOf(*text, folder_, lock);
    if (kind == LockText::NotTheProgramsFile) {
        refuse(State::Refused, itsFile(name_, "is not a lock file of the program's"), removal(lock, true));
        return;
    }
    const bool secondName = lock.st_nlink > 1;
    // A copy's (cp -a or cp -al of the folder): a save takes a lock file with no other name for its
    // folder's; one that is a second name stays the other folder's, and nothing here is tidied.
    if (kind == LockText::AnotherFolders && (use == Use::Look || secondName)) {
        cause_ = secondName ? itsFile(name_, "is also another folder's lock file (one file under two names)")
                            : itsFile(name_, "names another folder (the folder is a copy)");
        remedy_ = secondName
                      ? "Remove " + name_ +
                            " here (the next save makes one of this folder's own), or save into another "
                            "folder"
                      : "Save into another folder";
        markTaken(lock);
        return;
    }
    // Whatever would be written into a file with other names, or changed of it, would be of them too
    // (a name it was given since it was opened included).
    if (secondName && (kind != LockText::Own || change_)) {
        refuse(State::Refused, itsFile(name_, kSecondNames), removal(lock, true));
        return;
    }
    struct stat now = lock;
    if (change_) {
        const int error = shareLockFile(lockFd_) ? 0 : errno;
        if (error != 0 || ::fstat(lockFd_, &now) != 0) {
            const int why = error != 0 ? error : errno;
            refuse(State::OutOfReach,
                   itsFile(name_, "cannot be given the folder's permissions: " + lockErrorText(why)),
                   remedyFor(why));
            return;
        }
    }
    if (kind != LockText::Own) {
        // Made anew, replaced, cut short or written by an earlier build: a save begun under the file
        // it replaced may still be committing here, and nothing is done under this one until it has
        // ended.
        if (!waitForEarlierSaves(until, folder))
            return;
        // Where it cannot be written (a full disk), the next holder settles it again.
        [[maybe_unused]] const bool written = writeLockText(lockFd_, lockText(folder_.st_ino, lock.st_ino));
        if (::fstat(lockFd_, &now) != 0) {
            const int error = errno;
            refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
            return;
        }
    }
    ownFolder_ = true;
    markTaken(now);
}

// The lock counts as taken on the lock file as it is now (`lock`), once the clock change times are
// taken from has moved past its own: any change after this one (a rename away and back, above all)
// then gives it another change time, which stillAtName() sees. The wait lasts a clock tick at most
// (a second on a file system that keeps whole seconds), and only after the file changed.
void FolderLock::markTaken(const struct stat& lock) {
    lockFile_ = lock;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    while (!clockPassed(lock.st_ctim) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FolderLock::take(const fs::path& folder, WaitBudget& budget, Use use,
                      const std::vector<HeldLockFile>& heldForOthers) {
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
    std::optional<Acl> acl;
    errno = 0;
    if (::fstat(fd_, &folder_) != 0 || !(acl = aclOf(fd_))) {
        const int error = errno != 0 ? errno : EIO; // a list in no form the system keeps
        refuse(State::OutOfReach, "its folder's permissions cannot be read: " + lockErrorText(error),
               remedyFor(error));
        ::close(fd_);
        fd_ = -1;
        return;
    }
    folderAcl_ = std::move(*acl);
    name_ = lockFileName(folder_);
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + budget.left();
    for (int round = 0;; ++round) {
        if (!openLockFile(use, heldForOthers) || !waitForLock(until, folder))
            break;
        // The very file opened, still at the name and not changed since it was opened: another put
        // there between its opening and its lock is opened instead, as is this one where it was
        // moved away and back, or settled by the program that held it before (another program may
        // have taken a new one meanwhile, or this one is to be looked at again).
        struct stat atName {
        }, mine{};
        const bool looked = ::fstatat(fd_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0;
        const int error = errno;
        if (lockFd_ >= 0 && looked && ::fstat(lockFd_, &mine) == 0 && sameFile(atName, mine) &&
            sameFileUnchanged(mine, opened_)) {
            state_ = State::Held;
            settle(use, until, folder, mine);
            break;
        }
        dropLockFile();
        if (!looked && error != ENOENT) {
            refuse(State::OutOfReach, lockErrorText(error), remedyFor(error));
            break;
        }
        // Opened again at least once, however little is left to wait: that takes no waiting.
        if (round + 1 == kReplacedRounds || (round > 0 && std::chrono::steady_clock::now() >= until)) {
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
    : fd_(other.fd_), lockFd_(other.lockFd_), folder_(other.folder_), folderAcl_(std::move(other.folderAcl_)),
      opened_(other.opened_), lockFile_(other.lockFile_), change_(other.change_),
      name_(std::move(other.name_)), state_(other.state_), why_(other.why_), ownFolder_(other.ownFolder_),
      absent_(other.absent_), cause_(std::move(other.cause_)), remedy_(std::move(other.remedy_)) {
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
        std::swap(folderAcl_, other.folderAcl_);
        std::swap(opened_, other.opened_);
        std::swap(lockFile_, other.lockFile_);
        std::swap(change_, other.change_);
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

FolderLock::AtName FolderLock::atName() const {
    struct stat now {};
    if (!held() || lockFd_ < 0)
        return AtName::Unseen;
    if (::fstatat(fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? AtName::Gone : AtName::Unseen;
    if (!sameFile(now, lockFile_))
        return AtName::Replaced;
    if (sameFileUnchanged(now, lockFile_))
        return AtName::Same;
    return now.st_size != lockFile_.st_size ? AtName::Rewritten : AtName::Changed;
}

std::optional<std::string> FolderLock::refusal(const fs::path& folder, bool set) const {
    switch (state_) {
    case State::Busy:
        if (why_ == Why::EarlierSave)
            return "The folder " + folder.string() + " is in use by a save that began before its lock file " +
                   name_ + " was removed or replaced, and that has not ended: " + cause_ + ": " + what(set) +
                   ". Wait for that save to end, then save again. " + remedy_;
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
        // A lock file that is the very file held for another of the folders (a hard-linked copy of
        // it) is refused at once rather than waited for.
        std::vector<FolderLock::HeldLockFile> heldForOthers;
        for (const auto& [path, at] : folders_)
            if (const FolderLock& other = locks_[at]; other.held())
                heldForOthers.push_back({{other.lockFile_.st_dev, other.lockFile_.st_ino}, path});
        FolderLock lock(fd, o.path, budget, use, heldForOthers);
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

std::string lockFileReplaced(const fs::path& folder, const std::string& lockFile, bool set,
                             FolderLock::AtName seen) {
    const std::string head = "The lock file " + lockFile + " of the folder " + folder.string() + " ";
    const std::string during =
        std::string(" while the ") + (set ? "files were" : "file was") + " being saved";
    switch (seen) {
    case FolderLock::AtName::Gone:
    case FolderLock::AtName::Replaced:
        return head + (seen == FolderLock::AtName::Gone ? "was removed" : "was replaced by another file") +
               during + ": " + what(set) + ". Save again, and leave " + lockFile +
               " in place while saves are running";
    case FolderLock::AtName::Changed:
    case FolderLock::AtName::Rewritten:
        return head +
               (seen == FolderLock::AtName::Rewritten ? "was cut short or written into (its content changed)"
                                                      : "was changed (its permissions, its times or its "
                                                        "names: a chmod, a touch or a hard link)") +
               during + ", which cannot be told from its removal and return: " + what(set) +
               ". Save again, and leave " + lockFile + " as it is while saves are running";
    case FolderLock::AtName::Same:
    case FolderLock::AtName::Unseen:
        break;
    }
    return head + "could not be looked at" + during + ": " + what(set) +
           ". Save again once the folder can be reached";
}

std::string remedyFor(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "Free space on the disk, or save into another folder, then save again";
    case EMFILE:
    case ENFILE:
        return "Close some windows or programs, then save again";
    case ENOLCK:
    case ENOMEM:
        return "Close some programs, then save again";
    case EACCES:
    case EPERM:
        return "Save into a folder you may write";
    case EROFS:
        return "Save into a folder on a disk that can be written";
    case ENAMETOOLONG:
        return "Save under a shorter name, or into a folder with a shorter path";
    case EINVAL:
    case ENOTSUP:
    case ENOSYS:
        return "Save into a folder on another disk";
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
        return "you have no permission for it";
    case EROFS:
        return "the disk is read-only";
    case ENOLCK:
        return "the system has no locks to spare";
    case ENOMEM:
        return "the system is short of memory";
    case ENOENT:
        return "it is no longer there";
    case ENOTDIR:
        return "a part of its path is a file, not a folder";
    case ENAMETOOLONG:
        return "its name is too long";
    case ELOOP:
        return "its path has too many links";
    case ENODEV:
    case ENXIO:
        return "its disk is not there";
    case EINVAL:
    case ENOTSUP:
    case ENOSYS:
        return "the file system does not support what a save does";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
        return "the network folder does not answer";
    default:
        return "the system refused it (error " + std::to_string(error) + ")";
    }
}

} // namespace quellsim::replacement
