#include "files/replacement_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace quellsim::replacement {

namespace {

constexpr std::string_view kPartialSuffix = ".partial";
// Every temporary name carries it before its tag: no other program's name has it by chance.
constexpr std::string_view kMark = ".quellsim-";
constexpr std::string_view kRecordPrefix = ".quellsim-set.";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kCommitSuffix = ".commit";
constexpr std::size_t kTagDigits = 16;

// How long a tidy waits for the lock of a set's other folder while it holds one: another
// replacement may hold that one and wait for this one, so neither waits long.
constexpr std::chrono::milliseconds kOtherFolderWait{2000};

SyncFunction syncFunction = nullptr;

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

// The tag of a record's name ".quellsim-set.<tag><suffix>"; empty when the name is not one.
std::string_view recordTag(std::string_view name, std::string_view suffix) {
    if (name.size() <= kRecordPrefix.size() + suffix.size() || !name.starts_with(kRecordPrefix) ||
        !name.ends_with(suffix))
        return {};
    const std::string_view tag =
        name.substr(kRecordPrefix.size(), name.size() - kRecordPrefix.size() - suffix.size());
    return isTag(tag) ? tag : std::string_view{};
}

// The sets a tidy gave up on because another held one of their folders: in this run of the
// program they are tried again without waiting, so that a folder someone keeps locked does not
// cost every save a wait. Keyed by the record file (device, inode).
std::mutex givenUpMutex;
std::set<std::pair<unsigned long long, unsigned long long>> givenUp;

bool wasGivenUp(const struct stat& record) {
    const std::lock_guard<std::mutex> guard(givenUpMutex);
    return givenUp.count({record.st_dev, record.st_ino}) != 0;
}

void giveUp(const struct stat& record) {
    const std::lock_guard<std::mutex> guard(givenUpMutex);
    givenUp.insert({record.st_dev, record.st_ino});
}

// What a look answers: yes, no, or neither, when the look itself failed.
enum class Seen { Yes, No, OutOfReach };

// What is found under a name in a folder, without following a link. A name is absent only when
// the system says it does not exist (ENOENT); any other failure to look (no search permission, an
// I/O error, too many open files) leaves it neither there nor absent: out of reach for now. Every
// decision that removes, drops or completes anything asks `exists` or `absent`, never the lack of
// the other, so an error is never taken for an answer.
struct Found {
    bool exists = false;
    bool absent = false;
    struct stat st {};
    Seen seen() const { return exists ? Seen::Yes : absent ? Seen::No : Seen::OutOfReach; }
};

Found lookAt(int folderFd, const std::string& name) {
    Found f;
    f.exists = ::fstatat(folderFd, name.c_str(), &f.st, AT_SYMLINK_NOFOLLOW) == 0;
    f.absent = !f.exists && errno == ENOENT;
    return f;
}

// A regular file of this user: the only kind of file a tidy reads as a record, or removes or moves
// as a temporary file or a record. A record counts whatever other names it has (a hard-linked
// snapshot of its folder gives it one): its text says which set it is. A temporary file also has
// no other name in its own folder (ourTemporary).
bool ownFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a name in a folder for reading, never through a link and never waiting on a FIFO.
int openFound(int folderFd, const std::string& name) {
    return ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Removes `name` from the folder only when it is still the file that was judged (a name may be
// given to another file between the look and the removal).
bool removeJudged(int folderFd, const std::string& name, const struct stat& judged) {
    const Found now = lookAt(folderFd, name);
    return now.exists && sameFile(now.st, judged) && ::unlinkat(folderFd, name.c_str(), 0) == 0;
}

// Whether a file found as `name` has another name in the same folder: a person's file given one of
// the program's names as a second name stays the person's, while the second names a hard-linked
// snapshot of the folder gives lie in the snapshot. Looked for only when the file has other names
// at all, which is rare: the listing is read again for it.
Seen otherNameHere(int folderFd, const std::string& name, const struct stat& st) {
    if (st.st_nlink <= 1)
        return Seen::No;
    DIR* const listing = listingOf(folderFd);
    if (!listing)
        return Seen::OutOfReach;
    Seen seen = Seen::No;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0)
                seen = Seen::OutOfReach;
            break;
        }
        if (entry->d_ino != st.st_ino || name == entry->d_name)
            continue;
        const Found other = lookAt(folderFd, entry->d_name);
        if (other.exists && sameFile(other.st, st)) {
            seen = Seen::Yes;
            break;
        }
        if (other.seen() == Seen::OutOfReach)
            seen = Seen::OutOfReach;
    }
    ::closedir(listing);
    return seen;
}

// A temporary file found as `name` that the program may put in place or remove: a regular file of
// this user seen to have no other name in its folder.
bool ourTemporary(int folderFd, const std::string& name, const struct stat& st) {
    return ownFile(st) && otherNameHere(folderFd, name, st) == Seen::No;
}

// Reads at most `limit` bytes: the text, or why not (a read error, or more than `limit`).
struct SmallText {
    std::string text;
    bool readError = false, tooLong = false;
};

SmallText readSmall(int fd, std::size_t limit) {
    SmallText out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.readError = true;
            return out;
        }
        if (n == 0)
            return out;
        if (out.text.size() + static_cast<std::size_t>(n) > limit) {
            out.tooLong = true;
            return out;
        }
        out.text.append(buf, static_cast<std::size_t>(n));
    }
}

// A record as found in a folder: read only when it is a regular file of this user, within the
// bound.
struct FoundRecord {
    int fd = -1;
    struct stat st {};
    std::string text;
    bool live = false;    // its writer still holds it, or another tidy is completing it
    bool foreign = false; // another user's: told of, never acted on
    FoundRecord() = default;
    FoundRecord(FoundRecord&& o) noexcept
        : fd(o.fd), st(o.st), text(std::move(o.text)), live(o.live), foreign(o.foreign) {
        o.fd = -1;
    }
    FoundRecord& operator=(FoundRecord&& o) noexcept {
        std::swap(fd, o.fd);
        std::swap(st, o.st);
        std::swap(text, o.text);
        std::swap(live, o.live);
        std::swap(foreign, o.foreign);
        return *this;
    }
    FoundRecord(const FoundRecord&) = delete;
    FoundRecord& operator=(const FoundRecord&) = delete;
    ~FoundRecord() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A record of the program's name as it was looked at: read; not there; no record of this
// program's (another kind of file, another user's, longer than any record); or out of reach for
// now (it cannot be opened, looked at or read), when it may still be one.
struct RecordLook {
    enum class Kind { Read, Absent, NotOurs, OutOfReach } kind = Kind::OutOfReach;
    std::optional<FoundRecord> record; // when Read
};

// Whether the writer of the record open as `fd` (found as `name`) is gone, where the tidy may act:
// then the record is held as this tidy's from now on, for as long as it stays open, so that no
// other program takes the set for abandoned while it is being completed. Only its writer, or a tidy,
// ever holds a write lock on it, and only they may open it for writing.
bool holdIfGone(int folderFd, const std::string& name, FoundRecord& r) {
    const int rw = ::openat(folderFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (rw < 0 || ::fstat(rw, &st) != 0 || !sameFile(st, r.st) || !tryWriteLock(rw)) {
        if (rw >= 0)
            ::close(rw);
        return false;
    }
    ::close(r.fd);
    r.fd = rw;
    return true;
}

// `lock` is the folder's lock where the tidy may act on the record (held, its lock file the
// folder's own): a record whose writer is gone is then held as this tidy's. Without it, only
// whether its writer lives is told. Another user's record is read only in a folder where they may
// replace the person's files, since only there may it describe them.
RecordLook openRecord(int folderFd, const std::string& name, const FolderLock* lock) {
    using Kind = RecordLook::Kind;
    RecordLook look;
    FoundRecord r;
    r.fd = openFound(folderFd, name);
    if (r.fd < 0) {
        // What stands there says whether it could be a record of ours: a link, a socket or another
        // user's file never is.
        const int error = errno;
        const Found f = lookAt(folderFd, name);
        look.kind = error == ENOENT || f.absent  ? Kind::Absent
                    : f.exists && !ownFile(f.st) ? Kind::NotOurs
                                                 : Kind::OutOfReach;
        return look;
    }
    struct stat folder {};
    if (::fstat(r.fd, &r.st) != 0 || ::fstat(folderFd, &folder) != 0)
        return look;
    r.foreign = S_ISREG(r.st.st_mode) && r.st.st_uid != ::geteuid() && (folder.st_mode & S_ISVTX) == 0;
    if ((!ownFile(r.st) && !r.foreign) || static_cast<std::size_t>(r.st.st_size) > kMaxRecordBytes) {
        look.kind = Kind::NotOurs;
        return look;
    }
    // Without a lock that may act, every writer counts as alive: nothing is done on its set.
    r.live = !(lock && !r.foreign && holdIfGone(folderFd, name, r));
    SmallText text = readSmall(r.fd, kMaxRecordBytes);
    if (text.readError)
        return look;
    if (text.tooLong) {
        look.kind = Kind::NotOurs;
        return look;
    }
    r.text = std::move(text.text);
    look.kind = Kind::Read;
    look.record = std::move(r);
    return look;
}

// How a tidy reaches a set's other folders: the budget of its operation and the folders whose
// locks that operation holds already (a second lock of this process's own would wait on them).
struct Reach {
    WaitBudget& budget;
    const std::vector<const FolderLock*>& held;
};

// Where a target of a set stands now.
enum class EntryState {
    Done,    // the target is the set's new file
    Pending, // the new file waits and the target is still the old file
    Moot,    // the target was saved since: that save stays, and the set's new file is no more
    Lost,    // the target is still old but the new file is gone or is not the one recorded
    Unknown, // a look at the target or its new file failed: nothing is decided from it for now
};

struct EntryLook {
    Found temp;
    bool tempOurs = false, isNew = false, isOld = false;
    bool reached = false; // every look answered
};

EntryLook look(int fd, const SetEntry& e) {
    EntryLook l;
    const std::string temp = partialName(e.name, e.tempTag);
    l.temp = lookAt(fd, temp);
    const Found target = lookAt(fd, e.name);
    l.tempOurs = l.temp.exists && stampOf(l.temp.st) == e.temp && ourTemporary(fd, temp, l.temp.st);
    l.isNew = target.exists && S_ISREG(target.st.st_mode) && stampOf(target.st) == e.temp;
    l.isOld = e.hadOld ? target.exists && stampOf(target.st) == e.old : target.absent;
    l.reached = l.temp.seen() != Seen::OutOfReach && target.seen() != Seen::OutOfReach;
    return l;
}

EntryState stateOf(const EntryLook& l) {
    if (l.isNew)
        return EntryState::Done;
    if (!l.reached)
        return EntryState::Unknown;
    if (l.tempOurs)
        return l.isOld ? EntryState::Pending : EntryState::Moot;
    return l.isOld ? EntryState::Lost : EntryState::Moot;
}

// What the settling of one set leaves for a reader.
struct Settled {
    bool waiting = false; // the set is not yet whole
    BeforeReading::Why why = BeforeReading::Why::OutOfReach;
    fs::path original;  // the folder a copy's record lies in, when the set is a copy's
    unsigned owner = 0; // another user's set: who
    std::vector<fs::path> files;
    std::vector<std::string> stillTheSets; // names here whose file is still the set's
    std::vector<std::string> keptTemps;    // temporary names here that the set may still need
};

// One set, found through its record `name` in the folder being tidied.
class FoundSet {
  public:
    // `lock` is the folder's lock where it tidies there, else nullptr (nothing is acted on).
    FoundSet(int folderFd, const FolderLock* lock, const fs::path& folder, std::string name, bool commit)
        : folderFd_(folderFd), lock_(lock), folder_(folder), name_(std::move(name)), commit_(commit) {}

    // Reads the record: Yes for a set of this program's; No when it is no record of this
    // program's (then nothing is kept); OutOfReach when it cannot be read now, when it may be one.
    Seen read() {
        RecordLook found = openRecord(folderFd_, name_, lock_);
        if (found.kind == RecordLook::Kind::OutOfReach)
            return Seen::OutOfReach;
        record_ = std::move(found.record);
        if (!record_)
            return Seen::No;
        // A text the reader refuses was read whole: it is no record this program wrote.
        set_ = readRecordText(record_->text);
        if (!set_)
            return Seen::No;
        const std::string_view tag = recordTag(name_, commit_ ? kCommitSuffix : kJournalSuffix);
        // The folder the record says it lies in: by its tag. Its new files are kept whatever
        // happens, since a record that is not this folder's (a copy) may still be someone's.
        for (std::size_t j = 0; j < set_->folders.size() && claimed_ < 0; ++j)
            if (commit_ ? j == 0 && set_->commitTag == tag : set_->folders[j].journalTag == tag)
                claimed_ = static_cast<int>(j);
        if (claimed_ < 0)
            return Seen::No;
        for (const SetEntry& e : set_->entries)
            if (e.folder == static_cast<std::size_t>(claimed_))
                settled_.keptTemps.push_back(partialName(e.name, e.tempTag));
        struct stat here {};
        here_ = ::fstat(folderFd_, &here) == 0 && folderIdOf(here) == set_->folders[claimed_].id;
        return Seen::Yes;
    }

    // A set of the person's whose record names this very folder.
    bool ownAndHere() const { return here_ && record_ && !record_->foreign; }

    // Settles the set from its records. Without `reach` (the folder's lock could not be had), only
    // says what a reader must be told.
    const Settled& settle(Reach* reach) {
        if (!here_) {
            // A copy of the folder, or the folder under another device number since it was
            // mounted again: never acts, and its files, copied under new inode numbers, cannot be
            // told from the stamps the record holds: every one of them is told as the set's.
            settled_.why = BeforeReading::Why::Copy;
            settled_.original = set_->folders[static_cast<std::size_t>(claimed_)].path;
            tellAll();
            return settled_;
        }
        if (record_->foreign) {
            // Another user's set, which only their own saves and reads complete.
            settled_.why = BeforeReading::Why::AnotherUsers;
            settled_.owner = static_cast<unsigned>(record_->st.st_uid);
            tell(/*waiting=*/true, /*drop=*/false);
            return settled_;
        }
        if (!reach || record_->live) {
            // A writer at work, or nobody may act: every file of the set still the set's is told.
            tell(/*waiting=*/true, /*drop=*/false);
            return settled_;
        }
        parts_.resize(set_->folders.size());
        parts_[claimed_].fd = folderFd_;
        parts_[claimed_].judge = lock_;
        for (std::size_t j = 0; j < parts_.size(); ++j)
            if (static_cast<int>(j) != claimed_)
                reachFolder(j, *reach);
        switch (outcome()) {
        case Outcome::Committed:
            complete();
            break;
        case Outcome::NeverCommitted:
            drop();
            break;
        case Outcome::OutOfReach: {
            const bool mayAct = lock_->stillAtName();
            tell(/*waiting=*/true, /*drop=*/mayAct);
            // Nothing here depends on the outcome any more: every target here was saved since.
            if (mayAct && std::all_of(states_.begin(), states_.end(),
                                      [](EntryState s) { return s == EntryState::Moot; }))
                removeRecord(folderFd_, name_, record_->st);
            break;
        }
        case Outcome::Inconsistent:
            // The commit record there is not this journal's: nothing is judged from either.
            tellAll();
            break;
        }
        return settled_;
    }

  private:
    enum class Outcome { Committed, NeverCommitted, OutOfReach, Inconsistent };

    // A folder of the set as the tidy reached it: `fd` and `judge` (the lock that judges its
    // writers) only where it may be acted on.
    struct Part {
        int fd = -1;
        const FolderLock* judge = nullptr;
        FolderLock lock;
        bool settled = false;
        bool journalGone = false;
    };

    void reachFolder(std::size_t j, Reach& reach) {
        const SetFolder& f = set_->folders[j];
        const int opened = ::open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0)
            return; // moved, not mounted, removed, no permission for now: the set waits for it
        struct stat st {};
        if (::fstat(opened, &st) != 0 || folderIdOf(st) != f.id) {
            ::close(opened); // another folder at its path, or an empty mount point
            return;
        }
        for (const FolderLock* held : reach.held) {
            struct stat h {};
            if (::fstat(held->fd(), &h) == 0 && sameFile(h, st)) {
                ::close(opened);
                if (held->tidies()) {
                    parts_[j].fd = held->fd();
                    parts_[j].judge = held;
                }
                return;
            }
        }
        // A set given up on once in this run is tried, not waited for, at every later save.
        WaitBudget wait(std::min(reach.budget.left(),
                                 wasGivenUp(record_->st) ? std::chrono::milliseconds{0} : kOtherFolderWait));
        const auto before = wait.left();
        Part& part = parts_[j];
        // Only looked at: a folder the set was saved into holds its lock file already, made before
        // its records. Where someone removed it since, it is made again only where that folder
        // holds the set's own record, so that the set can be completed; never in a folder a
        // record merely names.
        part.lock = FolderLock(opened, f.path, wait, FolderLock::Use::Look);
        if (part.lock.lockFileAbsent() && part.lock.fd() >= 0 &&
            lookAt(part.lock.fd(), j == 0 ? commitName(set_->commitTag) : journalName(f.journalTag)).exists) {
            const int again = ::open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
            struct stat now {};
            if (again >= 0 && (::fstat(again, &now) != 0 || folderIdOf(now) != f.id)) {
                ::close(again);
            } else if (again >= 0) {
                part.lock = FolderLock(again, f.path, wait, FolderLock::Use::Save);
            }
        }
        reach.budget.spend(before - wait.left());
        if (part.lock.state() == FolderLock::State::Busy)
            giveUp(record_->st);
        if (part.lock.tidies()) {
            part.fd = part.lock.fd();
            part.judge = &part.lock;
        } else {
            part.lock.release(); // a folder whose lock cannot be had, or is a copy's, is never tidied
        }
    }

    Outcome outcome() {
        if (commit_)
            return Outcome::Committed;
        const int first = parts_[0].fd;
        if (first < 0)
            return Outcome::OutOfReach;
        const std::string commitRecord = commitName(set_->commitTag);
        if (lookAt(first, commitRecord).absent)
            return Outcome::NeverCommitted; // the commit record goes only after every journal
        // A commit record that cannot be looked at or read now is not this journal's either:
        // nothing is judged from it.
        commitRecord_ = openRecord(first, commitRecord, parts_[0].judge).record;
        if (commitRecord_ && !commitRecord_->live && commitRecord_->text == record_->text)
            return Outcome::Committed;
        return Outcome::Inconsistent;
    }

    std::vector<std::size_t> entriesOf(std::size_t j) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < set_->entries.size(); ++i)
            if (set_->entries[i].folder == j)
                found.push_back(i);
        return found;
    }

    // Whether folder j, reached, holds this set's journal; `gone` when it holds none. The set acts
    // in another folder only where it does.
    bool journalThere(std::size_t j, bool& gone) {
        const std::string journal = journalName(set_->folders[j].journalTag);
        gone = lookAt(parts_[j].fd, journal).absent;
        if (gone)
            return false;
        journals_[j] = openRecord(parts_[j].fd, journal, parts_[j].judge).record;
        return journals_[j] && !journals_[j]->live && journals_[j]->text == record_->text;
    }

    // Removes folder j's journal, the one found or the one judged equal by journalThere.
    void removeJournal(std::size_t j) {
        const std::string journal = journalName(set_->folders[j].journalTag);
        if (static_cast<int>(j) == claimed_)
            removeRecord(parts_[j].fd, journal, record_->st);
        else if (journals_[j])
            removeRecord(parts_[j].fd, journal, journals_[j]->st);
        parts_[j].journalGone = lookAt(parts_[j].fd, journal).absent;
    }

    // Every reachable folder that holds the set's record gets its remaining new files in place;
    // once the whole set is new, the journals go, and once every one has gone, the commit record.
    // A folder whose journal has gone was whole before it went.
    void complete() {
        journals_.resize(parts_.size());
        bool whole = true;
        for (std::size_t j = 0; j < parts_.size(); ++j) {
            Part& part = parts_[j];
            if (part.fd < 0) {
                whole = false;
                continue;
            }
            bool gone = false;
            if (j != 0 && static_cast<int>(j) != claimed_ && !journalThere(j, gone)) {
                part.settled = part.journalGone = gone;
                whole = whole && gone;
                continue;
            }
            // The set's record here is held by this tidy: once the lock file is seen to be still
            // the one held, no program that took a lock file put there since can act here before
            // this tidy is done.
            if (!part.judge->stillAtName()) {
                whole = false;
                continue;
            }
            part.settled = true;
            bool renamed = false;
            for (const std::size_t i : entriesOf(j)) {
                const SetEntry& e = set_->entries[i];
                const EntryLook l = look(part.fd, e);
                EntryState s = stateOf(l);
                const std::string temp = partialName(e.name, e.tempTag);
                if (s == EntryState::Pending &&
                    ::renameat(part.fd, temp.c_str(), part.fd, e.name.c_str()) == 0) {
                    s = EntryState::Done;
                    renamed = true;
                } else if (s == EntryState::Moot && l.tempOurs) {
                    removeJudged(part.fd, temp, l.temp.st);
                }
                part.settled = part.settled && (s == EntryState::Done || s == EntryState::Moot);
                note(j, e, s);
            }
            if (renamed)
                syncFile(part.fd); // every rename on the disk before the record that describes it goes
            whole = whole && part.settled;
        }
        settled_.waiting = !whole;
        listFiles();
        // Until the whole set is new, every folder keeps its record, so that a read there is told.
        if (!whole)
            return;
        // The journals, each removal on the disk before the commit record's.
        bool journalsGone = true;
        for (std::size_t j = 1; j < parts_.size(); ++j) {
            if (!parts_[j].journalGone)
                removeJournal(j);
            journalsGone = journalsGone && parts_[j].journalGone;
        }
        if (journalsGone) {
            const struct stat& commitFile = commit_ ? record_->st : commitRecord_->st;
            removeJudged(parts_[0].fd, commitName(set_->commitTag), commitFile);
        }
    }

    // The set never committed: its new files are dropped, and its journals with them, in the
    // folders that hold one.
    void drop() {
        journals_.resize(parts_.size());
        for (std::size_t j = 1; j < parts_.size(); ++j) {
            Part& part = parts_[j];
            bool gone = false;
            if (part.fd < 0 || (static_cast<int>(j) != claimed_ && !journalThere(j, gone)) ||
                !part.judge->stillAtName())
                continue;
            for (const std::size_t i : entriesOf(j)) {
                const SetEntry& e = set_->entries[i];
                const EntryLook l = look(part.fd, e);
                if (l.tempOurs)
                    removeJudged(part.fd, partialName(e.name, e.tempTag), l.temp.st);
            }
            removeJournal(j);
        }
        settled_.keptTemps.clear();
    }

    // The outcome is not known here: only a new file whose target was saved since may go.
    void tell(bool waiting, bool dropMoot) {
        for (const std::size_t i : entriesOf(static_cast<std::size_t>(claimed_))) {
            const SetEntry& e = set_->entries[i];
            const EntryLook l = look(folderFd_, e);
            const EntryState s = stateOf(l);
            if (dropMoot && s == EntryState::Moot && l.tempOurs)
                removeJudged(folderFd_, partialName(e.name, e.tempTag), l.temp.st);
            note(static_cast<std::size_t>(claimed_), e, s);
        }
        settled_.waiting = waiting;
        listFiles();
    }

    // Every file here is told as the set's, whatever it looks like.
    void tellAll() {
        for (const std::size_t i : entriesOf(static_cast<std::size_t>(claimed_)))
            note(static_cast<std::size_t>(claimed_), set_->entries[i], EntryState::Lost);
        settled_.waiting = true;
        listFiles();
    }

    void note(std::size_t j, const SetEntry& e, EntryState s) {
        if (static_cast<int>(j) != claimed_)
            return;
        states_.push_back(s);
        if (s != EntryState::Moot)
            settled_.stillTheSets.push_back(e.name);
    }

    void listFiles() {
        for (const SetEntry& e : set_->entries)
            settled_.files.push_back(
                (static_cast<int>(e.folder) == claimed_ ? folder_ : set_->folders[e.folder].path) / e.name);
    }

    static void removeRecord(int fd, const std::string& name, const struct stat& st) {
        if (removeJudged(fd, name, st))
            ::fsync(fd);
    }

    int folderFd_;
    const FolderLock* lock_;
    fs::path folder_;
    std::string name_;
    bool commit_;
    std::optional<FoundRecord> record_, commitRecord_;
    std::vector<std::optional<FoundRecord>> journals_; // the other folders' journals judged equal
    std::optional<SetRecord> set_;
    int claimed_ = -1;  // the folder of the set the record's name says it lies in
    bool here_ = false; // and this is that folder
    std::vector<Part> parts_;
    std::vector<EntryState> states_; // of the entries here
    Settled settled_;
};

// The program's names in a folder, by kind; `error` (an errno value) when the listing could not be
// read to its end.
struct Names {
    std::vector<std::string> commits, journals, partials;
    int error = 0;
};

// Read at every save, in folders of thousands of files: only names that begin with a dot are
// looked at further, as every name of the program's does.
Names namesIn(int folderFd) {
    Names names;
    DIR* const listing = listingOf(folderFd);
    if (!listing) {
        names.error = errno;
        return names;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            names.error = errno;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name.size() < 2 || name.front() != '.')
            continue;
        if (!recordTag(name, kCommitSuffix).empty())
            names.commits.emplace_back(name);
        else if (!recordTag(name, kJournalSuffix).empty())
            names.journals.emplace_back(name);
        else if (!marked(name, kPartialSuffix).tag.empty())
            names.partials.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// A temporary file whose writer is gone (no write lock held on it) and that no set still needs
// goes.
void removeIfAbandoned(int folderFd, const std::string& name) {
    const int fd = openFound(folderFd, name);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && ourTemporary(folderFd, name, st) && seenFree(fd))
        removeJudged(folderFd, name, st);
    ::close(fd);
}

// Whether a record of a set of the person's, saved into this very folder, lies in it.
bool holdsOwnSet(const fs::path& folder, int folderFd) {
    const Names names = namesIn(folderFd);
    for (const bool commit : {true, false})
        for (const std::string& name : commit ? names.commits : names.journals) {
            FoundSet set(folderFd, nullptr, folder, name, commit);
            if (set.read() == Seen::Yes && set.ownAndHere())
                return true;
        }
    return false;
}

// Settles every set whose record lies in the folder, where `lock` tidies it (else only looks at
// them), then removes the temporary files nobody needs; gives what a reader of `reading` is told.
BeforeReading tidy(const fs::path& folder, int folderFd, const FolderLock* lock, Reach* reach,
                   const std::string* reading) {
    const Names names = namesIn(folderFd);
    // A file listed was made before the listing: where the lock file is still the one held after
    // it, any file listed whose writer lives was made under this lock or an earlier one, and holds
    // its writer's lock by now. Else nothing is acted on: a writer under a lock file put there
    // since may be between making its file and locking it.
    if (lock && reach && !lock->stillAtName())
        lock = nullptr;
    std::vector<std::string> kept;
    BeforeReading told;
    // A record that cannot be read now may be of a set that is not yet whole, naming any file here:
    // until it can be read, every temporary file here stays and a reader is told.
    bool unread = false;
    // Commit records first: a set they complete needs the new files that wait beside them.
    for (const bool commit : {true, false})
        for (const std::string& name : commit ? names.commits : names.journals) {
            FoundSet set(folderFd, reach ? lock : nullptr, folder, name, commit);
            const Seen found = set.read();
            unread = unread || found == Seen::OutOfReach;
            if (found != Seen::Yes)
                continue;
            const Settled& s = set.settle(reach);
            kept.insert(kept.end(), s.keptTemps.begin(), s.keptTemps.end());
            if (reading && s.waiting && told.unfinished.empty() &&
                std::find(s.stillTheSets.begin(), s.stillTheSets.end(), *reading) != s.stillTheSets.end()) {
                told.unfinished = s.files;
                told.why = s.why;
                told.original = s.original;
                told.owner = s.owner;
            }
        }
    // A listing cut short may hide any record: nothing is judged abandoned from it.
    if (reach && lock && !unread && names.error == 0)
        for (const std::string& name : names.partials)
            if (std::find(kept.begin(), kept.end(), name) == kept.end())
                removeIfAbandoned(folderFd, name);
    if (reading) {
        told.file = folder / *reading;
        // A record of the program's seen but not read; else a listing that could not be read,
        // which is the reader's own cause.
        if (unread && told.unfinished.empty())
            told.unfinished = {told.file};
        else if (told.unfinished.empty())
            told.error = names.error;
    }
    return told;
}

std::uint64_t randomBits() {
    std::uint64_t bits = 0;
    for (std::size_t got = 0; got < sizeof bits;) {
        const ssize_t n = ::getrandom(reinterpret_cast<char*>(&bits) + got, sizeof bits - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // A system without getrandom(): the standard library's source, from the same device.
            std::random_device device;
            return (std::uint64_t{device()} << 32) ^ device();
        }
    }
    return bits;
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
    std::uint64_t bits = randomBits();
    while (bits >> 60 == 0) // the first digit is never 0, so that every tag has all its digits
        bits = randomBits();
    char hex[kTagDigits];
    std::to_chars(hex, hex + kTagDigits, bits, 16);
    return std::string(hex, kTagDigits);
}

bool isTag(std::string_view tag) {
    return tag.size() == kTagDigits && tag.front() != '0' &&
           tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string partialName(const fs::path& target, std::string_view tag) {
    return "." + target.filename().string() + std::string(kMark) + std::string(tag) +
           std::string(kPartialSuffix);
}

std::string journalName(std::string_view tag) {
    return std::string(kRecordPrefix) + std::string(tag) + std::string(kJournalSuffix);
}

std::string commitName(std::string_view tag) {
    return std::string(kRecordPrefix) + std::string(tag) + std::string(kCommitSuffix);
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

std::optional<HeldFile> writeRecord(const FolderLock& folder, const std::string& name, std::string_view text,
                                    int& error) {
    const int folderFd = folder.fd();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = partialName(name, newTag());
        fd = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    // Held from before anything of the record is written, and checked to have been made under the
    // lock file that is still the folder's: no tidy under another can have taken it for a gone
    // writer's.
    HeldFile held(fd);
    const auto fail = [&](int why, bool renamed) -> std::optional<HeldFile> {
        error = why;
        ::unlinkat(folderFd, (renamed ? name : temp).c_str(), 0);
        ::close(fd);
        return std::nullopt;
    };
    if (folder.held() && !held.held())
        return fail(held.error(), false);
    if (folder.held() && !folder.stillAtName())
        return fail(ESTALE, false);
    // Everyone who meets the folder's lock may read it, to tell whether its writer lives.
    struct stat st {};
    if (!writeAll(fd, text) || ::fstat(fd, &st) != 0 ||
        ::fchmod(fd, S_IRUSR | S_IWUSR | sharedReadBits(folder.folder(), st.st_gid)) != 0 ||
        syncFile(fd) != 0)
        return fail(errno, false);
    if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0)
        return fail(errno, false);
    if (::fsync(folderFd) != 0)
        return fail(errno, true);
    ::close(fd);
    return held;
}

namespace {

std::string listOf(const std::vector<fs::path>& files) {
    std::string list;
    for (const fs::path& f : files)
        list += (list.empty() ? "" : ", ") + f.string();
    return list;
}

} // namespace

std::string notYetComplete(const std::vector<fs::path>& files) {
    return "These files are not yet complete: a save of them was cut short and cannot be finished now (a "
           "folder of theirs, or the record of that save, is out of reach, in use or read-only): " +
           listOf(files) +
           ". Nothing was read from them; try again once every folder of theirs can be written";
}

std::string notCompleteInACopy(const std::vector<fs::path>& files, const fs::path& original) {
    return "These files are not yet complete: their folder is a copy of " + original.string() +
           ", taken while a save of them was under way, and a copy is never completed: " + listOf(files) +
           ". Nothing was read from them; copy them again from " + original.string() +
           " once a read there succeeds";
}

std::string notCompleteByAnotherUser(const std::vector<fs::path>& files, unsigned owner) {
    return "These files are not yet complete: a save of them by user " + std::to_string(owner) +
           " was cut short: " + listOf(files) +
           ". Nothing was read from them; that user's next save or read in their folder completes them";
}

std::string folderLost(const fs::path& folder, bool set) {
    std::string why;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        why = "the folder " + folder.string() + " was moved or replaced since the " +
              (set ? "files were begun" : "file was begun");
    } else if (errno == ENOENT) {
        why = "the folder " + folder.string() + " is no longer there";
    } else {
        why = "the folder " + folder.string() + " cannot be opened: " + lockErrorText(errno);
    }
    return "The file could not be replaced: " + why +
           (set ? "; the files were left as they were" : "; the file was left as it was");
}

std::string notReplaced(int error) {
    // The system's words, but where the program knows better what happened.
    const bool known = error == ESTALE || error == ENOSPC || error == EDQUOT;
    return "The file could not be replaced: " +
           (known ? lockErrorText(error) : std::string(std::strerror(error)));
}

int syncFile(int fd) {
    return syncFunction ? syncFunction(fd) : ::fsync(fd);
}

void setSyncForTesting(SyncFunction sync) {
    syncFunction = sync;
}

void tidyLockedFolder(const fs::path& folder, const FolderLock& lock, WaitBudget& budget,
                      const std::vector<const FolderLock*>& held) {
    if (!lock.tidies())
        return;
    Reach reach{budget, held};
    tidy(folder, lock.fd(), &lock, &reach, nullptr);
}

void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait) {
    WaitBudget budget(wait);
    tidyFolder(folder, budget);
}

void tidyFolder(const fs::path& folder, WaitBudget& budget) {
    FolderLock lock(folder, budget);
    tidyLockedFolder(folder, lock, budget, {&lock});
}

BeforeReading tidyForReading(const fs::path& folder, const std::string& name, WaitBudget& budget) {
    FolderLock lock(folder, budget, FolderLock::Use::Look);
    // Its lock file removed after a set of the person's was cut short there: made again, so that
    // the set is completed rather than every read of it refused.
    if (lock.lockFileAbsent() && lock.fd() >= 0 && holdsOwnSet(folder, lock.fd()))
        lock = FolderLock(folder, budget, FolderLock::Use::Save);
    if (lock.tidies()) {
        const std::vector<const FolderLock*> held{&lock};
        Reach reach{budget, held};
        return tidy(folder, lock.fd(), &lock, &reach, &name);
    }
    const int fd = lock.fd() >= 0 ? lock.fd() : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        BeforeReading told;
        told.file = folder / name;
        // A folder that is not there holds nothing to read; one that cannot be opened cannot be
        // listed.
        if (errno != ENOENT && errno != ENOTDIR)
            told.error = errno;
        return told;
    }
    BeforeReading told = tidy(folder, fd, nullptr, nullptr, &name);
    if (fd != lock.fd())
        ::close(fd);
    return told;
}

std::string BeforeReading::refusal() const {
    if (!unfinished.empty()) {
        switch (why) {
        case Why::Copy:
            return notCompleteInACopy(unfinished, original);
        case Why::AnotherUsers:
            return notCompleteByAnotherUser(unfinished, owner);
        case Why::OutOfReach:
            break;
        }
        return notYetComplete(unfinished);
    }
    return "The file " + file.string() +
           " was not read: its folder cannot be listed: " + std::strerror(error);
}

} // namespace quellsim::replacement
