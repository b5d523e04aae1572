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
#include <random>
#include <thread>

namespace quellsim::replacement {

namespace {

constexpr std::string_view kPartialSuffix = ".partial";
constexpr std::string_view kKeptSuffix = ".old";
constexpr std::string_view kJournalPrefix = ".quellsim-set.";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kJournalHead = "quellsim file set 2\n";
constexpr std::size_t kMaxTagLength = 64;

// How long a tidy waits for the lock of a set's other folder while it holds one: another
// replacement may hold that one and wait for this one, so neither waits long.
constexpr std::chrono::milliseconds kOtherFolderWait{2000};

SyncFunction syncFunction = nullptr;

bool isTag(std::string_view tag) {
    return !tag.empty() && tag.size() <= kMaxTagLength && tag.front() != '-' &&
           tag.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

// The tag of ".<target>.<tag><suffix>"; empty when the name is not one.
std::string_view tagOf(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size() + 3 || name.front() != '.' || !name.ends_with(suffix))
        return {};
    const std::string_view stem = name.substr(1, name.size() - 1 - suffix.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    const std::string_view tag = stem.substr(dot + 1);
    return isTag(tag) ? tag : std::string_view{};
}

std::string_view journalTag(std::string_view name) {
    if (name.size() <= kJournalPrefix.size() + kJournalSuffix.size() || !name.starts_with(kJournalPrefix) ||
        !name.ends_with(kJournalSuffix))
        return {};
    const std::string_view tag =
        name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size());
    return isTag(tag) ? tag : std::string_view{};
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

std::optional<FoundJournal> openJournal(int folderFd, const std::string& name) {
    FoundJournal j;
    j.fd = openFound(folderFd, name);
    if (j.fd < 0)
        return std::nullopt;
    if (::fstat(j.fd, &j.st) != 0 || !ownFile(j.st) ||
        static_cast<std::size_t>(j.st.st_size) > kMaxJournalBytes || !writerGone(j.fd))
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

// One folder of a set as the tidy may act on it: its descriptor, locked, and the journal's copy
// found there.
struct SetFolder {
    fs::path path;
    int fd = -1;
    FolderLock lock;
    std::optional<FoundJournal> journal;
};

// Settles the set of the journal `name` found in `folder`. True when the journal is still there
// afterwards (its writer is alive, or it could not be settled yet): the files of its tag are
// then kept.
bool settleJournal(int folderFd, const std::string& name) {
    const std::string tag(journalTag(name));
    std::optional<FoundJournal> found = openJournal(folderFd, name);
    if (!found)
        return true; // a live writer's, another user's, or no journal of ours: left alone
    const auto entries = readJournalText(found->text);
    if (!entries)
        return true;
    // A journal speaks only for the folder it is found in and the other folders that hold the
    // same journal: a journal naming folders it was not found in never acts there.
    const std::string text = found->text;
    std::vector<SetFolder> folders;
    bool foundListed = false;
    for (const fs::path& f : foldersOf(*entries)) {
        SetFolder s;
        s.path = f;
        if (!foundListed && sameFolder(folderFd, f)) {
            foundListed = true;
            s.fd = folderFd;
            s.journal = std::move(found);
        }
        folders.push_back(std::move(s));
    }
    if (!foundListed)
        return true;
    bool everyCopy = true;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SetFolder& s = folders[i];
        if (s.fd >= 0)
            continue;
        // One folder under two spellings is locked once: a second lock of this process's own
        // would wait on the first.
        for (std::size_t j = 0; j < folders.size() && s.fd < 0; ++j)
            if (j != i && folders[j].fd >= 0 && sameFolder(folders[j].fd, s.path))
                s.fd = folders[j].fd;
        if (s.fd >= 0)
            continue;
        s.lock = FolderLock(s.path, kOtherFolderWait);
        if (s.lock.state() == FolderLock::State::Busy)
            return true; // another replacement is at work there: later
        if (s.lock.held())
            s.journal = openJournal(s.lock.fd(), name);
        if (!s.journal || s.journal->text != text) {
            s.journal.reset();
            s.lock.release();
            everyCopy = false;
            continue;
        }
        s.fd = s.lock.fd();
    }
    auto folderFdOf = [&](const fs::path& f) {
        for (const SetFolder& s : folders)
            if (s.path == f)
                return s.fd;
        return -1;
    };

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
        const int fd = folderFdOf(e.folder);
        if (fd < 0)
            continue;
        State s{&e, fd, partialName(e.name, tag), keptName(e.name, tag), {}, {}, {}};
        s.tempFound = lookAt(fd, s.temp);
        s.keptFound = lookAt(fd, s.kept);
        s.targetFound = lookAt(fd, e.name);
        s.pending = s.tempFound.exists && S_ISREG(s.tempFound.st.st_mode) && s.tempFound.st.st_nlink == 1 &&
                    s.tempFound.st.st_ino == e.tempInode;
        s.renamed = s.targetFound.exists && s.targetFound.st.st_ino == e.tempInode;
        s.keptOurs = e.keptInode != 0 && s.keptFound.exists && S_ISREG(s.keptFound.st.st_mode) &&
                     s.keptFound.st.st_ino == e.keptInode;
        lost = lost || (!s.pending && !s.renamed);
        states.push_back(std::move(s));
    }

    if (everyCopy && !lost) {
        // The writer died with its renames begun, or before them with every new file complete:
        // the set is completed, wholly new.
        for (const State& s : states)
            if (s.pending && ::renameat(s.fd, s.temp.c_str(), s.fd, s.entry->name.c_str()) != 0)
                return true; // tried again by a later tidy
        for (const State& s : states)
            if (s.keptOurs)
                removeJudged(s.fd, s.kept, s.keptFound.st);
    } else {
        // The renames never began (a journal is missing from a folder of the set, or a new file
        // is neither waiting nor in place): the old set stays. A target moved aside is put back.
        for (const State& s : states) {
            if (s.pending)
                removeJudged(s.fd, s.temp, s.tempFound.st);
            if (!s.keptOurs)
                continue;
            if (!s.targetFound.exists)
                ::renameat(s.fd, s.kept.c_str(), s.fd, s.entry->name.c_str());
            else if (s.targetFound.st.st_ino == s.keptFound.st.st_ino)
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
    const std::string_view stem = std::string_view(name).substr(1, name.size() - 1 - kKeptSuffix.size());
    const Found target = lookAt(folderFd, std::string(stem.substr(0, stem.rfind('.'))));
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
    static const unsigned salt = [] {
        std::random_device device;
        return static_cast<unsigned>(device());
    }();
    char hex[9] = {};
    std::to_chars(hex, hex + 8, salt, 16);
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + hex;
}

std::string partialName(const fs::path& target, std::string_view tag) {
    return "." + target.filename().string() + "." + std::string(tag) + std::string(kPartialSuffix);
}

std::string keptName(const fs::path& target, std::string_view tag) {
    return "." + target.filename().string() + "." + std::string(tag) + std::string(kKeptSuffix);
}

std::string journalName(std::string_view tag) {
    return std::string(kJournalPrefix) + std::string(tag) + std::string(kJournalSuffix);
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break;
        if (std::chrono::steady_clock::now() >= until) {
            state_ = State::Busy;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const fs::path& folder : folders) {
        FolderLock lock(folder, wait);
        if (lock.state() == FolderLock::State::Busy) {
            locks_.clear();
            busy_ = true;
            busyFolder_ = folder;
            return;
        }
        locks_.push_back(std::move(lock));
    }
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
           (set ? "the files were left as they were" : "the file was left as it was");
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
        if (settleJournal(folderFd, journal))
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
    FolderLock lock(folder, wait);
    if (lock.held())
        tidyLockedFolder(folder, lock.fd());
}

} // namespace quellsim::replacement
