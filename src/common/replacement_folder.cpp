#include "common/replacement_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

namespace quellsim::replacement {

namespace {

constexpr std::string_view kPartialSuffix = ".partial";
constexpr std::string_view kKeptSuffix = ".old";
// Every temporary and kept name carries it before its tag: no other program's name has it by
// chance.
constexpr std::string_view kMark = ".quellsim-";
constexpr std::string_view kJournalPrefix = ".quellsim-set.";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kJournalHead = "quellsim file set 3\n";
constexpr std::size_t kSaltDigits = 8;

// How long a tidy waits for the lock of a set's other folder while it holds one: another
// replacement may hold that one and wait for this one, so neither waits long.
constexpr std::chrono::milliseconds kOtherFolderWait{2000};

SyncFunction syncFunction = nullptr;
std::atomic<LockWaitHost*> waitHost{nullptr};

// A decimal number as newTag() writes it: no leading zero, at most ten digits.
bool isDecimal(std::string_view digits) {
    return !digits.empty() && digits.size() <= 10 && (digits.size() == 1 || digits.front() != '0') &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The target's name in ".<target>.quellsim-<tag><suffix>", and the tag; both empty when the name
// is not one.
struct MarkedName {
    std::string_view target;
    std::string_view tag;
};

MarkedName marked(std::string_view name, std::string_view suffix) {
    if (name.size() <= 1 + kMark.size() + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return {};
    const std::string_view stem = name.substr(1, name.size() - 1 - suffix.size());
    const std::size_t mark = stem.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0)
        return {};
    const std::string_view tag = stem.substr(mark + kMark.size());
    if (!isTag(tag))
        return {};
    return {stem.substr(0, mark), tag};
}

std::string_view tagOf(std::string_view name, std::string_view suffix) {
    return marked(name, suffix).tag;
}

std::string_view journalTag(std::string_view name) {
    if (name.size() <= kJournalPrefix.size() + kJournalSuffix.size() || !name.starts_with(kJournalPrefix) ||
        !name.ends_with(kJournalSuffix))
        return {};
    const std::string_view tag =
        name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size());
    return isTag(tag) ? tag : std::string_view{};
}

// The journals a tidy gave up on because another held one of their folders: in this run of the
// program they are tried again without waiting, so that a folder someone keeps locked does not
// cost every save a wait. Keyed by the journal file (device, inode).
std::mutex givenUpMutex;
std::set<std::pair<unsigned long long, unsigned long long>> givenUp;

bool wasGivenUp(const struct stat& journal) {
    const std::lock_guard<std::mutex> guard(givenUpMutex);
    return givenUp.count({journal.st_dev, journal.st_ino}) != 0;
}

void giveUp(const struct stat& journal) {
    const std::lock_guard<std::mutex> guard(givenUpMutex);
    givenUp.insert({journal.st_dev, journal.st_ino});
}

// What is found under a name in a folder, without following a link.
struct Found {
    bool exists = false;
    struct stat st {};
};

Found lookAt(int folderFd, const std::string& name) {
    Found f;
    f.exists = ::fstatat(folderFd, name.c_str(), &f.st, AT_SYMLINK_NOFOLLOW) == 0;
    return f;
}

// A regular file of this user with no other name: the only kind of file a tidy removes or moves
// as a temporary file or a journal.
bool ownFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Opens a name in a folder for reading, never through a link and never waiting on a FIFO.
int openFound(int folderFd, const std::string& name) {
    return ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// The writer of an open file is gone when its lock can be taken: held from the moment the file
// is made until it is renamed or removed, the lock goes with the writer's process.
bool writerGone(int fd) {
    return holdAsWriter(fd); // a lock held, or a file system that cannot tell: not gone
}

// Removes `name` from the folder only when it is still the file that was judged (a name may be
// given to another file between the look and the removal).
void removeJudged(int folderFd, const std::string& name, const struct stat& judged) {
    const Found now = lookAt(folderFd, name);
    if (now.exists && now.st.st_dev == judged.st_dev && now.st.st_ino == judged.st_ino)
        ::unlinkat(folderFd, name.c_str(), 0);
}

std::optional<std::string> readSmall(int fd, std::size_t limit) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return text;
        if (text.size() + static_cast<std::size_t>(n) > limit)
            return std::nullopt;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// A journal as found in one folder: read only when it is a regular file of this user, within
// the bound, and its writer is gone. The descriptor keeps its lock while the tidy acts on it.
struct FoundJournal {
    int fd = -1;
    struct stat st {};
    std::string text;
    FoundJournal() = default;
    FoundJournal(FoundJournal&& o) noexcept : fd(o.fd), st(o.st), text(std::move(o.text)) { o.fd = -1; }
    FoundJournal& operator=(FoundJournal&& o) noexcept {
        std::swap(fd, o.fd);
        std::swap(st, o.st);
        std::swap(text, o.text);
        return *this;
    }
    FoundJournal(const FoundJournal&) = delete;
    FoundJournal& operator=(const FoundJournal&) = delete;
    ~FoundJournal() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A journal's copy in one folder: read only when it is a regular file of this user with one name,
// within the bound, and (unless `anyWriter`) its writer is gone. The descriptor keeps its lock
// while the tidy acts on it.
std::optional<FoundJournal> openJournal(int folderFd, const std::string& name, bool anyWriter = false) {
    FoundJournal j;
    j.fd = openFound(folderFd, name);
    if (j.fd < 0)
        return std::nullopt;
    if (::fstat(j.fd, &j.st) != 0 || !ownFile(j.st) ||
        static_cast<std::size_t>(j.st.st_size) > kMaxJournalBytes || (!anyWriter && !writerGone(j.fd)))
        return std::nullopt;
    auto text = readSmall(j.fd, kMaxJournalBytes);
    if (!text)
        return std::nullopt;
    j.text = std::move(*text);
    return j;
}

bool sameFolder(int fd, const fs::path& folder) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(folder.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool sameFolder(int fd, int other) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameFile(const Found& found, unsigned long long inode) {
    return found.exists && inode != 0 && found.st.st_ino == inode;
}

// Which of the journal's folders the folder it was found in is: the one of that name, or, in a
// folder moved or mounted elsewhere since, the only one whose entries' files (under the names the
// set gave them, with the inodes it recorded) are here. -1 when neither tells.
int folderOfJournal(int folderFd, const std::string& name, const std::vector<JournalEntry>& entries,
                    const std::vector<fs::path>& folders, std::string_view tag) {
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (sameFolder(folderFd, folders[i]))
            return static_cast<int>(i);
    int found = -1;
    for (const JournalEntry& e : entries) {
        if (!sameFile(lookAt(folderFd, partialName(e.name, tag)), e.tempInode) &&
            !sameFile(lookAt(folderFd, e.name), e.tempInode) &&
            !sameFile(lookAt(folderFd, keptName(e.name, tag)), e.keptInode))
            continue;
        const auto at =
            static_cast<int>(std::find(folders.begin(), folders.end(), e.folder) - folders.begin());
        if (found >= 0 && found != at)
            return -1;
        found = at;
    }
    if (found < 0)
        return -1;
    // A copy of the folder (its journal and all) does not speak for the folder it was copied
    // from while that one is still there with its own journal.
    const int named =
        ::open(folders[static_cast<std::size_t>(found)].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (named >= 0) {
        const bool journalThere = lookAt(named, name).exists;
        ::close(named);
        if (journalThere)
            return -1;
    }
    return found;
}

// One folder of a set as the tidy may act on it: its descriptor, locked, and the journal's copy
// found there.
struct SetFolder {
    fs::path path;
    int fd = -1;
    FolderLock lock;
    std::optional<FoundJournal> journal;
};

// How a tidy reaches a set's other folders: the budget of its operation and the folders whose
// locks that operation holds already (a second lock of this process's own would wait on them).
struct Reach {
    WaitBudget& budget;
    const std::vector<int>& held;
};

// Settles the set of the journal `name` found in `folder`. True when the journal is still there
// afterwards (its writer is alive, or it could not be settled yet): the files of its tag are
// then kept.
bool settleJournal(int folderFd, const std::string& name, Reach reach) {
    const std::string tag(journalTag(name));
    std::optional<FoundJournal> found = openJournal(folderFd, name);
    if (!found)
        return true; // a live writer's, another user's, or no journal of ours: left alone
    const auto entries = readJournalText(found->text);
    if (!entries)
        return true;
    // A journal speaks for the folder it is found in and the other folders that hold the same
    // journal: a journal naming folders it was not found in never acts there.
    const std::string text = found->text;
    const struct stat journalFile = found->st;
    const std::vector<fs::path> paths = foldersOf(*entries);
    const int here = folderOfJournal(folderFd, name, *entries, paths, tag);
    if (here < 0)
        return true;
    std::vector<SetFolder> folders(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        folders[i].path = paths[i];
    folders[static_cast<std::size_t>(here)].fd = folderFd;
    folders[static_cast<std::size_t>(here)].journal = std::move(found);

    bool everyCopy = true;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SetFolder& s = folders[i];
        if (s.fd >= 0)
            continue;
        // A folder that cannot be opened now (moved, not mounted yet, no permission for now) may
        // hold renames already done: the set waits for it, whole.
        const int opened = ::open(s.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (opened < 0)
            return true;
        // One folder under two spellings, or one the operation holds already, is locked once: a
        // second lock of this process's own would wait on the first.
        int same = -1;
        for (std::size_t j = 0; j < folders.size() && same < 0; ++j)
            if (j != i && folders[j].fd >= 0 && sameFolder(folders[j].fd, opened))
                same = folders[j].fd;
        const bool spelledTwice = same >= 0;
        for (std::size_t j = 0; j < reach.held.size() && same < 0; ++j)
            if (sameFolder(reach.held[j], opened))
                same = reach.held[j];
        ::close(opened);
        if (spelledTwice) {
            s.fd = same; // its journal is the copy found under the other spelling
            continue;
        }
        if (same >= 0) {
            s.fd = same;
        } else {
            // A journal given up on once in this run is tried, not waited for, at every later save.
            WaitBudget wait(std::min(reach.budget.left(), wasGivenUp(journalFile)
                                                              ? std::chrono::milliseconds{0}
                                                              : kOtherFolderWait));
            const auto before = wait.left();
            s.lock = FolderLock(s.path, wait);
            reach.budget.spend(before - wait.left());
            if (s.lock.state() == FolderLock::State::Busy) {
                giveUp(journalFile);
                return true; // another replacement is at work there, or someone holds it: later
            }
            if (!s.lock.held())
                return true; // a folder that cannot be locked is never tidied
            s.fd = s.lock.fd();
        }
        s.journal = openJournal(s.fd, name);
        if (!s.journal || s.journal->text != text) {
            s.journal.reset();
            s.lock.release();
            s.fd = -1;
            everyCopy = false;
        }
    }

    // Each target's state, in the folders the journal may act on.
    struct State {
        const JournalEntry* entry;
        int fd;
        std::string temp, kept;
        Found tempFound, keptFound, targetFound;
        bool pending = false, renamed = false, keptOurs = false;
    };
    std::vector<State> states;
    bool lost = false;
    for (const JournalEntry& e : *entries) {
        const auto at =
            static_cast<std::size_t>(std::find(paths.begin(), paths.end(), e.folder) - paths.begin());
        const int fd = folders[at].fd;
        if (fd < 0)
            continue;
        State s{&e, fd, partialName(e.name, tag), keptName(e.name, tag), {}, {}, {}};
        s.tempFound = lookAt(fd, s.temp);
        s.keptFound = lookAt(fd, s.kept);
        s.targetFound = lookAt(fd, e.name);
        s.pending = s.tempFound.exists && ownFile(s.tempFound.st) && s.tempFound.st.st_ino == e.tempInode;
        s.renamed = sameFile(s.targetFound, e.tempInode);
        // The kept old file has the names the set gave it: its own, and the target's while the
        // target is still the old file. One with any other name is someone else's file.
        const bool keptNames =
            s.keptFound.st.st_nlink == 1 ||
            (s.keptFound.st.st_nlink == 2 && s.targetFound.exists && s.targetFound.st.st_ino == e.keptInode);
        s.keptOurs = sameFile(s.keptFound, e.keptInode) && S_ISREG(s.keptFound.st.st_mode) &&
                     s.keptFound.st.st_uid == ::geteuid() && keptNames;
        lost = lost || (!s.pending && !s.renamed);
        states.push_back(std::move(s));
    }

    // A target that is neither the set's old file nor its new one was saved again since the
    // kill: that save is the newest content and stays.
    auto savedSince = [](const State& s) {
        return s.targetFound.exists && s.targetFound.st.st_ino != s.entry->tempInode &&
               s.targetFound.st.st_ino != s.entry->keptInode;
    };
    if (everyCopy && !lost) {
        // The writer died with its renames begun, or before them with every new file complete:
        // the set is completed, wholly new.
        for (const State& s : states) {
            if (s.pending && savedSince(s))
                removeJudged(s.fd, s.temp, s.tempFound.st);
            else if (s.pending && ::renameat(s.fd, s.temp.c_str(), s.fd, s.entry->name.c_str()) != 0)
                return true; // tried again by a later tidy
        }
        for (const State& s : states)
            if (s.keptOurs)
                removeJudged(s.fd, s.kept, s.keptFound.st);
    } else {
        // The renames never began (a journal is missing from a folder of the set, or a new file
        // is neither waiting nor in place): the old set stays. A target moved aside or already
        // given its new file gets its old one back.
        for (const State& s : states) {
            if (s.pending)
                removeJudged(s.fd, s.temp, s.tempFound.st);
            if (!s.keptOurs)
                continue;
            if (!s.targetFound.exists || s.renamed)
                ::renameat(s.fd, s.kept.c_str(), s.fd, s.entry->name.c_str());
            else
                removeJudged(s.fd, s.kept, s.keptFound.st);
        }
    }
    for (const SetFolder& s : folders)
        if (s.fd >= 0 && s.journal) {
            removeJudged(s.fd, name, s.journal->st);
            ::fsync(s.fd);
        }
    return false;
}

// A temporary or kept file found without a journal: a temporary file whose writer is gone goes;
// a kept file is only ever a second name of its target then (a set removes its kept files before
// its journals), and goes only while it is one.
void removeIfAbandoned(int folderFd, const std::string& name, bool partial) {
    if (partial) {
        const int fd = openFound(folderFd, name);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && ownFile(st) && writerGone(fd))
            removeJudged(folderFd, name, st);
        ::close(fd);
        return;
    }
    const Found kept = lookAt(folderFd, name);
    const Found target = lookAt(folderFd, std::string(marked(name, kKeptSuffix).target));
    if (kept.exists && target.exists && S_ISREG(kept.st.st_mode) && kept.st.st_uid == ::geteuid() &&
        kept.st.st_dev == target.st.st_dev && kept.st.st_ino == target.st.st_ino)
        removeJudged(folderFd, name, kept.st);
}

} // namespace

fs::path realTarget(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec)
        p = path;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hop) {
        const fs::path next = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    if (!ec && p.has_filename())
        p = folder / p.filename();
    return p;
}

std::string newTag() {
    static std::atomic<unsigned> counter{0};
    static const std::string salt = [] {
        std::random_device device;
        char hex[kSaltDigits + 1] = {};
        std::to_chars(hex, hex + kSaltDigits, static_cast<std::uint32_t>(device()) | 0x10000000u, 16);
        return std::string(hex, kSaltDigits);
    }();
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + salt;
}

bool isTag(std::string_view tag) {
    const std::size_t first = tag.find('-');
    const std::size_t second = first == std::string_view::npos ? first : tag.find('-', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view salt = tag.substr(second + 1);
    return isDecimal(tag.substr(0, first)) && tag.front() != '0' &&
           isDecimal(tag.substr(first + 1, second - first - 1)) && salt.size() == kSaltDigits &&
           salt.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string partialName(const fs::path& target, std::string_view tag) {
    return "." + target.filename().string() + std::string(kMark) + std::string(tag) +
           std::string(kPartialSuffix);
}

std::string keptName(const fs::path& target, std::string_view tag) {
    return "." + target.filename().string() + std::string(kMark) + std::string(tag) +
           std::string(kKeptSuffix);
}

std::string journalName(std::string_view tag) {
    return std::string(kJournalPrefix) + std::string(tag) + std::string(kJournalSuffix);
}

LockWaitHost* setLockWaitHost(LockWaitHost* host) {
    return waitHost.exchange(host);
}

void WaitBudget::spend(std::chrono::steady_clock::duration waited) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(waited);
    left_ = ms >= left_ ? std::chrono::milliseconds{0} : left_ - ms;
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    WaitBudget budget(wait);
    *this = FolderLock(folder, budget);
}

FolderLock::FolderLock(const fs::path& folder, WaitBudget& budget) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + budget.left();
    LockWaitHost* host = nullptr;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break;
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
    if (state_ == State::Held)
        return;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_), state_(other.state_) {
    other.fd_ = -1;
    other.state_ = State::Unsupported;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        state_ = other.state_;
        other.fd_ = -1;
        other.state_ = State::Unsupported;
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
    fd_ = -1;
    state_ = State::Unsupported;
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait) {
    WaitBudget budget(wait);
    take(std::move(folders), budget);
}

FolderLocks::FolderLocks(std::vector<fs::path> folders, WaitBudget& budget) {
    take(std::move(folders), budget);
}

void FolderLocks::take(std::vector<fs::path> folders, WaitBudget& budget) {
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const fs::path& folder : folders) {
        FolderLock lock(folder, budget);
        if (lock.state() == FolderLock::State::Busy) {
            release();
            busy_ = true;
            busyFolder_ = folder;
            return;
        }
        locks_.push_back(std::move(lock));
        folders_.push_back(folder);
    }
}

int FolderLocks::fdOf(const fs::path& folder) const {
    for (std::size_t i = 0; i < folders_.size(); ++i)
        if (folders_[i] == folder)
            return locks_[i].held() ? locks_[i].fd() : -1;
    return -1;
}

std::vector<int> FolderLocks::heldFds() const {
    std::vector<int> fds;
    for (const FolderLock& lock : locks_)
        if (lock.held())
            fds.push_back(lock.fd());
    return fds;
}

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool holdAsWriter(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

std::string journalText(const std::vector<JournalEntry>& entries) {
    std::string text(kJournalHead);
    for (const JournalEntry& e : entries)
        for (const std::string& field :
             {e.folder.string(), e.name, std::to_string(e.tempInode), std::to_string(e.keptInode)}) {
            text += field;
            text += '\0';
        }
    return text;
}

std::optional<std::vector<JournalEntry>> readJournalText(std::string_view text) {
    if (text.size() > kMaxJournalBytes || !text.starts_with(kJournalHead))
        return std::nullopt;
    text.remove_prefix(kJournalHead.size());
    std::vector<JournalEntry> entries;
    auto field = [&text]() -> std::optional<std::string_view> {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view f = text.substr(0, end);
        text.remove_prefix(end + 1);
        return f;
    };
    auto number = [](std::string_view f, unsigned long long& out) {
        const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), out);
        // Written without leading zeros: a number spelt otherwise is not one of ours.
        return !f.empty() && (f.size() == 1 || f.front() != '0') && ec == std::errc() &&
               end == f.data() + f.size();
    };
    while (!text.empty()) {
        if (entries.size() == kMaxJournalEntries)
            return std::nullopt;
        const auto folder = field(), name = field(), temp = field(), kept = field();
        if (!folder || !name || !temp || !kept)
            return std::nullopt;
        JournalEntry e;
        e.folder = fs::path(*folder);
        e.name = std::string(*name);
        // A folder as this program writes it: absolute and already in its plainest spelling; a
        // name that is one name in that folder.
        if (!e.folder.is_absolute() || e.folder.lexically_normal() != e.folder || e.name.empty() ||
            e.name == "." || e.name == ".." || e.name.find('/') != std::string::npos ||
            !number(*temp, e.tempInode) || !number(*kept, e.keptInode) || e.tempInode == 0)
            return std::nullopt;
        for (const fs::path& part : e.folder)
            if (part == "..")
                return std::nullopt;
        entries.push_back(std::move(e));
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

std::vector<fs::path> foldersOf(const std::vector<JournalEntry>& entries) {
    std::vector<fs::path> folders;
    for (const JournalEntry& e : entries)
        if (std::find(folders.begin(), folders.end(), e.folder) == folders.end())
            folders.push_back(e.folder);
    return folders;
}

std::string folderInUse(const fs::path& folder, bool set) {
    return "The folder " + folder.string() + " is in use by another save that has not ended: " +
           (set ? "the files were left as they were" : "the file was left as it was") +
           ". If no save of yours is running, another program or user holds the folder: save into another "
           "folder, or ask whoever holds it to end that program, then save again";
}

std::string notYetComplete(const std::vector<fs::path>& files) {
    std::string list;
    for (const fs::path& f : files)
        list += (list.empty() ? "" : ", ") + f.string();
    return "These files are not yet complete: a save of them was cut short and cannot be finished now (a "
           "folder of theirs is out of reach, in use or read-only): " +
           list + ". Nothing was read from them; try again once every folder of theirs can be written";
}

std::string notReplaced(int error) {
    return "The file could not be replaced: " + std::string(std::strerror(error));
}

int syncFile(int fd) {
    return syncFunction ? syncFunction(fd) : ::fsync(fd);
}

void setSyncForTesting(SyncFunction sync) {
    syncFunction = sync;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int writeJournal(const fs::path& folder, const std::string& name, std::string_view text, std::string& error) {
    const fs::path temp = folder / partialName(name, newTag());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    holdAsWriter(fd);
    if (!writeAll(fd, text) || syncFile(fd) != 0 || ::rename(temp.c_str(), (folder / name).c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        ::close(fd);
        return -1;
    }
    syncFolder(folder);
    return fd;
}

void tidyLockedFolder(const fs::path& folder, int folderFd) {
    WaitBudget budget(kLockWait);
    tidyLockedFolder(folder, folderFd, budget, {folderFd});
}

void tidyLockedFolder(const fs::path& folder, int folderFd, WaitBudget& budget,
                      const std::vector<int>& held) {
    std::vector<std::string> journals, partials, kept;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!journalTag(name).empty())
            journals.push_back(std::move(name));
        else if (!tagOf(name, kPartialSuffix).empty())
            partials.push_back(std::move(name));
        else if (!tagOf(name, kKeptSuffix).empty())
            kept.push_back(std::move(name));
    }
    // Journals first: a set completed needs its temporary files.
    std::vector<std::string> keptTags;
    for (const std::string& journal : journals)
        if (settleJournal(folderFd, journal, Reach{budget, held}))
            keptTags.emplace_back(journalTag(journal));
    auto keptByJournal = [&](std::string_view tag) {
        return std::find(keptTags.begin(), keptTags.end(), tag) != keptTags.end();
    };
    for (const std::string& name : partials)
        if (!keptByJournal(tagOf(name, kPartialSuffix)))
            removeIfAbandoned(folderFd, name, true);
    for (const std::string& name : kept)
        if (!keptByJournal(tagOf(name, kKeptSuffix)))
            removeIfAbandoned(folderFd, name, false);
}

void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait) {
    WaitBudget budget(wait);
    tidyFolder(folder, budget);
}

void tidyFolder(const fs::path& folder, WaitBudget& budget) {
    FolderLock lock(folder, budget);
    if (lock.held())
        tidyLockedFolder(folder, lock.fd(), budget, {lock.fd()});
}

unsigned keptNamesOf(const fs::path& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
        return 0;
    const std::string name = target.filename().string();
    unsigned count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        struct stat o {};
        if (marked(other, kKeptSuffix).target == name && ::lstat(it->path().c_str(), &o) == 0 &&
            o.st_dev == st.st_dev && o.st_ino == st.st_ino)
            ++count;
    }
    return count;
}

std::vector<fs::path> unsettledSetOf(const fs::path& folder, const std::string& name) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return {};
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && files.empty(); it.increment(ec)) {
        const std::string journal = it->path().filename().string();
        const std::string_view tag = journalTag(journal);
        if (tag.empty())
            continue;
        const auto found = openJournal(folderFd, journal, true);
        const auto entries = found ? readJournalText(found->text) : std::nullopt;
        if (!entries)
            continue;
        const std::vector<fs::path> paths = foldersOf(*entries);
        const int here = folderOfJournal(folderFd, journal, *entries, paths, tag);
        if (here < 0)
            continue;
        const fs::path& recorded = paths[static_cast<std::size_t>(here)];
        const bool named = std::any_of(entries->begin(), entries->end(), [&](const JournalEntry& e) {
            return e.folder == recorded && e.name == name;
        });
        if (!named)
            continue;
        // This folder under the name it has now; the others as the journal knows them.
        for (const JournalEntry& e : *entries)
            files.push_back((e.folder == recorded ? folder : e.folder) / e.name);
    }
    ::close(folderFd);
    return files;
}

} // namespace quellsim::replacement
