// Watching a folder for the names made in it, through the kernel's inotify.

#include "files/folder_watch.h"

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace quellsim::replacement {

namespace {

// The disks whose every change is made by this machine's kernel, which reports it to a watch.
bool changedOnlyHere(int folderFd) {
    struct statfs disk {};
    if (::fstatfs(folderFd, &disk) != 0)
        return false;
    switch (static_cast<unsigned long>(disk.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0x858458F6UL: // ramfs
    case 0xF2F52010UL: // F2FS
    case 0x4D44UL:     // FAT
    case 0x2011BAB0UL: // exFAT
        return true;
    default:
        return false;
    }
}

// Reads what waits on the watching `fd`, up to the moment nothing more does: each event in turn to
// `take`, until it gives false. False where a read failed.
template <typename Take> bool readEvents(int fd, Take take) {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return true;
        if (got <= 0)
            return false;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const std::size_t end = at + sizeof(inotify_event) + event.len;
            if (end > static_cast<std::size_t>(got))
                return false;
            const char* name = buffer + at + sizeof(inotify_event);
            if (!take(event, std::string(name, ::strnlen(name, event.len))))
                return false;
            at = end;
        }
    }
}

// The process's watching instances that watch nothing now, kept for the next watch: giving one
// back to the system waits for the system to forget its watches, which takes longer than a set's
// commit. A forked program's are its parent's, shared with it: it makes its own.
std::mutex spareMutex;
std::vector<int> spare;
pid_t spareOf = 0;
constexpr std::size_t kSpareKept = 8;

int takeInstance() {
    {
        const std::lock_guard<std::mutex> guard(spareMutex);
        if (spareOf != ::getpid()) {
            spare.clear(); // a parent's, which it still uses
            spareOf = ::getpid();
        }
        if (!spare.empty()) {
            const int fd = spare.back();
            spare.pop_back();
            // What its last watch left (its removal) goes first.
            if (readEvents(fd, [](const inotify_event&, const std::string&) { return true; }))
                return fd;
            ::close(fd);
        }
    }
    return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void giveBack(int fd, int watch) {
    ::inotify_rm_watch(fd, watch);
    {
        const std::lock_guard<std::mutex> guard(spareMutex);
        if (spareOf == ::getpid() && spare.size() < kSpareKept) {
            spare.push_back(fd);
            return;
        }
    }
    ::close(fd);
}

bool unwatchedForTesting = false;

} // namespace

void FolderWatch::setUnwatchedForTesting(bool unwatched) {
    unwatchedForTesting = unwatched;
}

FolderWatch::FolderWatch(int folderFd) {
    if (folderFd < 0 || unwatchedForTesting || !changedOnlyHere(folderFd))
        return;
    fd_ = takeInstance();
    if (fd_ < 0)
        return;
    // The folder by its descriptor, not its path: whatever stands at the path now.
    const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
    watch_ = ::inotify_add_watch(fd_, self.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    if (watch_ < 0) {
        giveBack(fd_, watch_);
        fd_ = -1;
    }
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        giveBack(fd_, watch_);
}

std::optional<std::vector<std::string>> FolderWatch::namesMade() {
    if (fd_ < 0)
        return std::nullopt;
    std::vector<std::string> names;
    // Events lost, or the folder gone from the watch (removed, its disk unmounted), leave names untold.
    const bool whole = readEvents(fd_, [&](const inotify_event& event, const std::string& name) {
        if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT)) != 0 || event.wd != watch_)
            return false;
        if (!name.empty())
            names.push_back(name);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return names;
}

} // namespace quellsim::replacement
