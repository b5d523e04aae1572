// What a replacement leaves in a folder and how it is judged later: the program's own names, the
// record of a set found again and settled from what it says (completed, dropped or told to a
// reader), and the tidying of temporary files whose writers are gone.

#include "files/replacement_folder.h"

#include "files/replacers.h"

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

// A temporary file found as `name` that the program may put in place or remove: a regular file seen
// to have no other name in its folder. Whose it is the record that stamped it says (a disk may show
// every file as one user's); who may rename or remove it, the system, when the program does.
bool ourTemporary(int folderFd, const std::string& name, const struct stat& st) {
    return S_ISREG(st.st_mode) && otherNameHere(folderFd, name, st) == Seen::No;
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

// A record as found in a folder: read only when it is a regular file of someone whose record may
// speak of the person's files, within the bound.
struct FoundRecord {
    int fd = -1;
    struct stat st {};
    std::string text;
    bool live = false;    // its writer still holds it, or another tidy is completing it
    bool foreign = false; // another user's set: told of, never acted on
    // Its owner could rename over none of the person's files but their own (another person's in a
    // sticky folder): it speaks only of its owner's files.
    bool ownersFilesOnly = false;
    FoundRecord() = default;
    FoundRecord(FoundRecord&& o) noexcept
        : fd(o.fd), st(o.st), text(std::move(o.text)), live(o.live), foreign(o.foreign),
          ownersFilesOnly(o.ownersFilesOnly) {
        o.fd = -1;
    }
    FoundRecord& operator=(FoundRecord&& o) noexcept {
        std::swap(fd, o.fd);
        std::swap(st, o.st);
        std::swap(text, o.text);
        std::swap(live, o.live);
        std::swap(foreign, o.foreign);
        std::swap(ownersFilesOnly, o.ownersFilesOnly);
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
// program's (another kind of file, another user's, longer than any record); a file that the person
// may not read (another user's, or their own whose permissions shut them out), which may be one; or
// out of reach for now (it cannot be opened, looked at or read), when it may still be one.
struct RecordLook {
    enum class Kind { Read, Absent, NotOurs, Unreadable, OutOfReach } kind = Kind::OutOfReach;
    std::optional<FoundRecord> record; // when Read
    std::optional<SetRecord> set;      // when Read, and its text is a record of the program's
    uid_t owner = 0;                   // when Unreadable: whose file it is
    bool ownersFilesOnly = false;      // when Unreadable: it may speak only of its owner's files
};

// Whether the writer of the record open as `fd` (found as `name`) is gone, where the tidy may act:
// then the record is held as this tidy's from now on, for as long as it stays open, so that no
// other program takes the set for abandoned while it is being completed. Only its writer, or a tidy,
// ever holds a write lock on it, and only they may open it for writing. A read lock, which anyone
// who may read the record can take (the owners of the files it names among them), is no writer's:
// the program never takes one. Where only such locks keep the tidy from holding it, the writer is
// gone all the same and the tidy goes on, the folder's lock keeping other tidies out. So it does where
// the system lets the person only read their own record: a disk that shows every file as one user's
// judges the record's writer as it judges everyone else who may replace files in the folder, who
// read it.
bool holdIfGone(int folderFd, const std::string& name, FoundRecord& r) {
    const int rw = ::openat(folderFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (rw < 0 && (errno == EACCES || errno == EPERM))
        return seenFree(r.fd);
    struct stat st {};
    if (rw < 0 || ::fstat(rw, &st) != 0 || !sameFile(st, r.st) || (!tryWriteLock(rw) && !seenFree(rw))) {
        if (rw >= 0)
            ::close(rw);
        return false;
    }
    ::close(r.fd);
    r.fd = rw;
    return true;
}

// Whether a file of another user's (`owner`) in the folder open as `folderFd` can be a record of
// the program's that speaks of the person's files (mayRenameOverPersonsFiles); none when the folder
// cannot be looked at now.
std::optional<bool> mayBeARecord(int folderFd, uid_t owner) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return std::nullopt;
    return mayRenameOverPersonsFiles(owner, folder);
}

// `lock` is the folder's lock where the tidy may act on the record (held, its lock file the
// folder's own): a record of the person's set whose writer is gone is then held as this tidy's.
// Without it, only whether its writer lives is told. A file counts where its owner could rename over
// the person's files, whose set its text says; in a sticky folder, another person's counts only for
// their own files, which only they may replace there, and is never the person's, whatever its text
// says. One the person may not read is unreadable: another user's may describe any file here it
// counts for but the person's (the writer of a set lets the owners of the files it names read its
// records); the person's own, any file here.
RecordLook openRecord(int folderFd, const std::string& name, const FolderLock* lock) {
    using Kind = RecordLook::Kind;
    RecordLook look;
    FoundRecord r;
    r.fd = openFound(folderFd, name);
    if (r.fd < 0) {
        // What stands there says whether it could be a record of ours: a link, a socket or a file
        // of another person of a sticky folder never is.
        const int error = errno;
        const Found f = lookAt(folderFd, name);
        if (error == ENOENT || f.absent) {
            look.kind = Kind::Absent;
        } else if (f.exists && !S_ISREG(f.st.st_mode)) {
            look.kind = Kind::NotOurs;
        } else if (f.exists) {
            const std::optional<bool> counts = mayBeARecord(folderFd, f.st.st_uid);
            const bool shut = error == EACCES || error == EPERM;
            if (counts == false && !shut) {
                look.kind = Kind::NotOurs; // whatever it holds, none of the person's files
            } else if (counts && shut) {
                look.kind = Kind::Unreadable;
                look.owner = f.st.st_uid;
                look.ownersFilesOnly = !*counts;
            }
        }
        return look;
    }
    if (::fstat(r.fd, &r.st) != 0)
        return look;
    if (!S_ISREG(r.st.st_mode) || static_cast<std::size_t>(r.st.st_size) > kMaxRecordBytes) {
        look.kind = Kind::NotOurs;
        return look;
    }
    const std::optional<bool> counts = mayBeARecord(folderFd, r.st.st_uid);
    if (!counts)
        return look;
    r.ownersFilesOnly = !*counts;
    SmallText text = readSmall(r.fd, kMaxRecordBytes);
    if (text.readError)
        return look;
    if (text.tooLong) {
        look.kind = Kind::NotOurs;
        return look;
    }
    r.text = std::move(text.text);
    look.set = readRecordText(r.text);
    // Whose set it is, as its text says: a disk may show every file as one user's. The earlier
    // build's record names no one, and its file's owner speaks for it.
    r.foreign =
        r.ownersFilesOnly || (look.set && look.set->writer ? *look.set->writer : r.st.st_uid) != ::geteuid();
    // Without a lock that may act, every writer counts as alive: nothing is done on its set.
    r.live = !(lock && !r.foreign && holdIfGone(folderFd, name, r));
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

// One set as its record in the folder being tidied tells it: the record file (held as this tidy's
// where its writer is gone and the tidy may act), what it says, and which folder of the set the
// record's name says it lies in.
struct SetHere {
    std::string name;    // the record's name in this folder
    bool commit = false; // the commit record, else a journal
    FoundRecord record;
    SetRecord set;
    std::size_t claimed = 0; // the folder of the set the record's name says it lies in
    bool here = false;       // and this is that very folder, not a copy of it

    // A set of the person's whose record names this very folder.
    bool ownAndHere() const { return here && !record.foreign; }
    // Who saved the set: where its record speaks only of its owner's files, its owner.
    uid_t writer() const {
        return record.ownersFilesOnly ? record.st.st_uid : set.writer.value_or(record.st.st_uid);
    }

    // The set's targets in its folder j.
    std::vector<std::size_t> entriesOf(std::size_t j) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < set.entries.size(); ++i)
            if (set.entries[i].folder == j)
                found.push_back(i);
        return found;
    }

    // The new files' names in this folder. They are kept whatever happens, since a record that is
    // not this folder's (a copy) may still be someone's.
    std::vector<std::string> tempsHere(int folderFd) const {
        std::vector<std::string> temps;
        const std::size_t nameMax = nameMaxOf(folderFd);
        for (const std::size_t i : entriesOf(claimed))
            temps.push_back(partialName(set.entries[i].name, set.entries[i].tempTag, nameMax));
        return temps;
    }
};

// A record of the program's name as read: Yes, with its set, for a set of this program's; No when
// it is no record of this program's (then nothing is kept); OutOfReach when it cannot be read now,
// when it may still be one, and whose it is where it is another user's that the person may not
// read.
struct SetLook {
    Seen seen = Seen::No;
    std::optional<SetHere> set;
    std::optional<uid_t> unreadableOf;
    bool ownersFilesOnly = false; // where unreadable: it may speak only of its owner's files
};

// Reads the record `name` of the folder open as `folderFd`; `lock` as openRecord takes it.
SetLook readSet(int folderFd, const FolderLock* lock, const std::string& name, bool commit) {
    RecordLook found = openRecord(folderFd, name, lock);
    if (found.kind == RecordLook::Kind::OutOfReach)
        return {Seen::OutOfReach, std::nullopt, std::nullopt};
    if (found.kind == RecordLook::Kind::Unreadable)
        return {Seen::OutOfReach, std::nullopt, found.owner, found.ownersFilesOnly};
    // A text the reader refuses was read whole: it is no record this program wrote.
    std::optional<SetRecord>& set = found.set;
    if (!found.record || !set)
        return {};
    // The folder the record says it lies in: by its tag.
    const std::string_view tag = recordTag(name, commit ? kCommitSuffix : kJournalSuffix);
    std::optional<std::size_t> claimed;
    for (std::size_t j = 0; j < set->folders.size() && !claimed; ++j)
        if (commit ? j == 0 && set->commitTag == tag : set->folders[j].journalTag == tag)
            claimed = j;
    if (!claimed)
        return {};
    struct stat folder {};
    const bool here = ::fstat(folderFd, &folder) == 0 && folderIdOf(folder) == set->folders[*claimed].id;
    return {Seen::Yes, SetHere{name, commit, std::move(*found.record), std::move(*set), *claimed, here},
            std::nullopt};
}

// Where a target of a set stands now.
enum class EntryState {
    Done,    // the target is the set's new file
    Pending, // the new file waits and the target is still the old file
    Moot,    // the target was saved since: that save stays, and the set's new file is no more
    Lost,    // the target is still old but the new file is gone or is not the one recorded
    Changed, // the target is the old file, changed where it stands (its times or its content) but
             // not saved over: nothing is decided from it, neither completing it (which would undo
             // the change) nor taking it for saved (a touch is no save)
    Taken,   // the new file waits, and the target is a file made since by someone who may not
             // replace the writer's files there (a folder with the sticky bit: it was not there when
             // the set was recorded): no save over the set's, and not the set's either
    Unknown, // a look at the target or its new file failed: nothing is decided from it for now
};

struct EntryLook {
    std::string tempName; // the new file's name in its folder
    Found temp;
    bool tempOurs = false, isNew = false, isOld = false, changed = false;
    bool changedUnsure = false;   // changed, or saved again into its freed number: no birth time tells
    std::optional<uid_t> takenBy; // where Taken: who made the target
    bool reached = false;         // every look answered
};

// Whether the file found as `name` in the folder open as `folderFd` was made before `made`: the
// very file it was then, rather than a new one given the inode number it freed since. None where
// the system keeps no birth time, or cannot look.
std::optional<bool> bornBefore(int folderFd, const std::string& name, const struct timespec& made) {
    struct statx sx {};
    if (::statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    return std::pair<long long, long long>(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) <
           std::pair<long long, long long>(made.tv_sec, made.tv_nsec);
}

// Looks at a target of the set `set`.
EntryLook look(int fd, const SetEntry& e, const SetHere& set) {
    const struct timespec& recorded = set.record.st.st_mtim;
    EntryLook l;
    l.tempName = partialName(e.name, e.tempTag, nameMaxOf(fd));
    const std::string& temp = l.tempName;
    l.temp = lookAt(fd, temp);
    const Found target = lookAt(fd, e.name);
    l.tempOurs = l.temp.exists && stampOf(l.temp.st) == e.temp && ourTemporary(fd, temp, l.temp.st);
    const FileStamp now = target.exists ? stampOf(target.st) : FileStamp{};
    const bool regular = target.exists && S_ISREG(target.st.st_mode);
    l.isNew = regular && now == e.temp;
    // An earlier set's new file, put in place since, is still to be replaced: this set came after it.
    const bool earlierNew = regular && std::find(e.earlier.begin(), e.earlier.end(), now) != e.earlier.end();
    l.isOld = earlierNew || (e.hadOld ? target.exists && now == e.old : target.absent);
    // The old file's inode (or an earlier set's new file's), another content or time: that file
    // changed where it stands, where it was there before the set was recorded; a new file given its
    // number, made since, was saved since. Where that cannot be told, nothing is taken for saved.
    const auto sameInode = [&](const FileStamp& s) { return s.ino == target.st.st_ino; };
    if (!l.isOld && regular &&
        ((e.hadOld && sameInode(e.old)) || std::any_of(e.earlier.begin(), e.earlier.end(), sameInode))) {
        const std::optional<bool> before = bornBefore(fd, e.name, recorded);
        l.changed = before.value_or(true);
        l.changedUnsure = !before;
    }
    // A file made since at a name that was not there, where the set's new file still waits: a save
    // over the set's only where its maker may replace the writer's files there (whose the record's
    // file is, as the disk shows both). In a folder with the sticky bit anyone may make a file at a
    // name that is not there.
    struct stat folder {};
    if (l.tempOurs && !e.hadOld && !l.isNew && !l.isOld && !l.changed && target.exists &&
        target.st.st_uid != set.record.st.st_uid && ::fstat(fd, &folder) == 0 &&
        !mayReplaceFilesOf(target.st.st_uid, set.record.st.st_uid, folder))
        l.takenBy = target.st.st_uid;
    l.reached = l.temp.seen() != Seen::OutOfReach && target.seen() != Seen::OutOfReach;
    return l;
}

EntryState stateOf(const EntryLook& l) {
    if (l.isNew)
        return EntryState::Done;
    if (!l.reached)
        return EntryState::Unknown;
    if (l.changed)
        return EntryState::Changed;
    if (l.takenBy)
        return EntryState::Taken;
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
    std::vector<fs::path> changed;         // files of the set changed where they stand since
    bool changedUnsure = false;            // or saved again into their freed numbers: no birth time tells
    std::vector<fs::path> taken;           // files made since by someone who may not replace the writer's
    unsigned maker = 0;                    // who made them
    unsigned writer = 0;                   // who saved the set
    std::string record;                    // where its record is held open: its name here
    std::vector<std::string> stillTheSets; // names here whose file is still the set's
    std::vector<std::string> keptTemps;    // temporary names here that the set may still need
};

// What a reader of this folder is told of one set, gathered as its files are looked at.
class Telling {
  public:
    // `folder` is this folder's path as the tidy was given it, open as `folderFd`.
    Telling(const SetHere& set, const fs::path& folder, int folderFd)
        : set_(set), folder_(folder), folderFd_(folderFd) {
        settled_.keptTemps = set.tempsHere(folderFd);
    }

    // Where a target of the set's folder j stands now, as `l` found it where it was looked at: only
    // this folder's count, but a file changed where it stands, or made since by someone who may not
    // replace the writer's files, is told wherever it is. A record that speaks only of its owner's
    // files counts for no other file.
    void note(std::size_t j, const SetEntry& e, EntryState s, const EntryLook* l = nullptr) {
        if (s == EntryState::Changed) {
            settled_.changed.push_back(pathOf(j) / e.name);
            settled_.changedUnsure = settled_.changedUnsure || (l && l->changedUnsure);
        }
        if (s == EntryState::Taken && l) {
            settled_.taken.push_back(pathOf(j) / e.name);
            settled_.maker = static_cast<unsigned>(*l->takenBy);
        }
        if (j != set_.claimed)
            return;
        if (set_.record.ownersFilesOnly) {
            const Found file = lookAt(folderFd_, e.name);
            if (!file.exists || file.st.st_uid != set_.record.st.st_uid)
                return;
        }
        states_.push_back(s);
        if (s != EntryState::Moot)
            settled_.stillTheSets.push_back(e.name);
    }
    // Every target of this folder was saved since: nothing here depends on the set any more.
    bool allMoot() const {
        return std::all_of(states_.begin(), states_.end(),
                           [](EntryState s) { return s == EntryState::Moot; });
    }
    // The set is a copy's, saved into `original`, which is never completed here.
    void copyOf(const fs::path& original) {
        settled_.why = BeforeReading::Why::Copy;
        settled_.original = original;
        onlyHere_ = true;
    }
    // The set is another user's, `owner`: only their own saves and reads complete it, and saving
    // its files here again replaces what it left.
    void anotherUsers(unsigned owner) {
        settled_.why = BeforeReading::Why::AnotherUsers;
        settled_.owner = owner;
        onlyHere_ = true;
    }
    // The set's record, `name` here, is held open by a program of its writer's, `owner`: one at work
    // on it, or one that stopped without ending.
    void heldOpen(const std::string& name, unsigned owner) {
        settled_.why = BeforeReading::Why::HeldOpen;
        settled_.record = name;
        settled_.owner = owner;
    }
    // The looks are done: the set is whole or not, and names every file of it; or, where the person
    // does not finish it (a copy's, or another user's set), the files here that are still the set's,
    // which saving them again here replaces.
    void end(bool waiting) {
        settled_.waiting = waiting;
        settled_.writer = static_cast<unsigned>(set_.writer());
        // A file made since by someone who may not replace the writer's: only its maker, or the
        // folder's owner, can end the wait, and it is told first.
        if (!settled_.taken.empty() && (settled_.why == BeforeReading::Why::OutOfReach ||
                                        settled_.why == BeforeReading::Why::AnotherUsers))
            settled_.why = BeforeReading::Why::MadeSince;
        if (!settled_.changed.empty() && settled_.why == BeforeReading::Why::OutOfReach)
            settled_.why = BeforeReading::Why::ChangedSince;
        const auto& still = settled_.stillTheSets;
        for (const SetEntry& e : set_.set.entries)
            if (!onlyHere_ ||
                (e.folder == set_.claimed && std::find(still.begin(), still.end(), e.name) != still.end()))
                settled_.files.push_back(pathOf(e.folder) / e.name);
    }
    // The set was dropped: none of its new files is needed any more.
    void dropped() { settled_.keptTemps.clear(); }
    Settled& settled() { return settled_; }

  private:
    // The path of the set's folder j: this one's as the tidy was given it.
    fs::path pathOf(std::size_t j) const { return j == set_.claimed ? folder_ : set_.set.folders[j].path; }

    const SetHere& set_;
    const fs::path& folder_;
    int folderFd_;
    std::vector<EntryState> states_; // of the targets here
    bool onlyHere_ = false;
    Settled settled_;
};

// The outcome is not known here: every file here still the set's is told, and where `dropMoot`, a
// new file whose target was saved since goes.
void tellHere(const SetHere& set, int folderFd, bool dropMoot, Telling& telling) {
    for (const std::size_t i : set.entriesOf(set.claimed)) {
        const SetEntry& e = set.set.entries[i];
        const EntryLook l = look(folderFd, e, set);
        const EntryState s = stateOf(l);
        if (dropMoot && s == EntryState::Moot && l.tempOurs)
            removeJudged(folderFd, l.tempName, l.temp.st);
        telling.note(set.claimed, e, s, &l);
    }
    telling.end(/*waiting=*/true);
}

// Every file here is told as the set's, whatever it looks like.
void tellAll(const SetHere& set, Telling& telling) {
    for (const std::size_t i : set.entriesOf(set.claimed))
        telling.note(set.claimed, set.set.entries[i], EntryState::Lost);
    telling.end(/*waiting=*/true);
}

void removeRecord(int fd, const std::string& name, const struct stat& st) {
    if (removeJudged(fd, name, st))
        ::fsync(fd);
}

// Whether every other folder of the set is seen to hold no journal of it any more: a commit record
// goes only after every journal, else a journal left would take the set for one never committed.
bool journalsGone(const SetHere& set) {
    for (std::size_t j = 1; j < set.set.folders.size(); ++j) {
        const SetFolder& f = set.set.folders[j];
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        const bool gone = fd >= 0 && ::fstat(fd, &st) == 0 && folderIdOf(st) == f.id &&
                          lookAt(fd, journalName(f.journalTag)).absent;
        if (fd >= 0)
            ::close(fd);
        if (!gone)
            return false;
    }
    return true;
}

// What a set's records say of it, from the first folder's commit record alone.
enum class Outcome { Committed, NeverCommitted, OutOfReach, Inconsistent };

// A set's folders as a tidy reached them, and the records found in them. A folder is acted on only
// where it was reached with its recorded identity and its lock (`judge`, which judges its writers)
// could be had.
class SetFolders {
  public:
    struct Part {
        int fd = -1;
        const FolderLock* judge = nullptr;
        FolderLock lock; // where this tidy took it
        bool settled = false;
        bool journalGone = false;
    };

    // This folder, open as `folderFd` under `lock`, and the others through `reach`.
    SetFolders(const SetHere& set, int folderFd, const FolderLock* lock, Reach& reach)
        : set_(set), parts_(set.set.folders.size()), journals_(parts_.size()) {
        parts_[set.claimed].fd = folderFd;
        parts_[set.claimed].judge = lock;
        for (std::size_t j = 0; j < parts_.size(); ++j)
            if (j != set.claimed)
                reachFolder(j, reach);
    }
    std::size_t size() const { return parts_.size(); }
    Part& operator[](std::size_t j) { return parts_[j]; }

    // What the records say of the set: the commit record in the first folder decides.
    Outcome outcome();
    // Whether folder j, reached, holds this set's journal; `gone` when it holds none. The set acts
    // in another folder only where it does.
    bool journalThere(std::size_t j, bool& gone);
    // Removes folder j's journal, the one found or the one judged equal by journalThere.
    void removeJournal(std::size_t j);
    // The whole set is new: the journals go, each removal on the disk before the commit record's,
    // and once every one has gone, the commit record.
    void removeRecords();

  private:
    void reachFolder(std::size_t j, Reach& reach);

    const SetHere& set_;
    std::vector<Part> parts_;
    std::vector<std::optional<FoundRecord>> journals_; // the other folders' journals judged equal
    std::optional<FoundRecord> commitRecord_;
};

Outcome SetFolders::outcome() {
    if (set_.commit)
        return Outcome::Committed;
    const int first = parts_[0].fd;
    if (first < 0)
        return Outcome::OutOfReach;
    const std::string commitRecord = commitName(set_.set.commitTag);
    if (lookAt(first, commitRecord).absent)
        return Outcome::NeverCommitted; // the commit record goes only after every journal
    // A commit record that cannot be looked at or read now is not this journal's either:
    // nothing is judged from it.
    commitRecord_ = openRecord(first, commitRecord, parts_[0].judge).record;
    if (commitRecord_ && !commitRecord_->live && commitRecord_->text == set_.record.text)
        return Outcome::Committed;
    return Outcome::Inconsistent;
}

bool SetFolders::journalThere(std::size_t j, bool& gone) {
    const std::string journal = journalName(set_.set.folders[j].journalTag);
    gone = lookAt(parts_[j].fd, journal).absent;
    if (gone)
        return false;
    journals_[j] = openRecord(parts_[j].fd, journal, parts_[j].judge).record;
    return journals_[j] && !journals_[j]->live && journals_[j]->text == set_.record.text;
}

void SetFolders::removeJournal(std::size_t j) {
    const std::string journal = journalName(set_.set.folders[j].journalTag);
    if (j == set_.claimed)
        removeRecord(parts_[j].fd, journal, set_.record.st);
    else if (journals_[j])
        removeRecord(parts_[j].fd, journal, journals_[j]->st);
    parts_[j].journalGone = lookAt(parts_[j].fd, journal).absent;
}

void SetFolders::removeRecords() {
    bool journalsGone = true;
    for (std::size_t j = 1; j < parts_.size(); ++j) {
        if (!parts_[j].journalGone)
            removeJournal(j);
        journalsGone = journalsGone && parts_[j].journalGone;
    }
    if (journalsGone)
        removeJudged(parts_[0].fd, commitName(set_.set.commitTag),
                     set_.commit ? set_.record.st : commitRecord_->st);
}

void SetFolders::reachFolder(std::size_t j, Reach& reach) {
    const SetFolder& f = set_.set.folders[j];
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
                             wasGivenUp(set_.record.st) ? std::chrono::milliseconds{0} : kOtherFolderWait));
    const auto before = wait.left();
    Part& part = parts_[j];
    // Only looked at: a folder the set was saved into holds its lock file already, made before
    // its records. Where someone removed it since, it is made again only where that folder
    // holds the set's own record, so that the set can be completed; never in a folder a
    // record merely names.
    part.lock = FolderLock(opened, f.path, wait, FolderLock::Use::Look);
    if (part.lock.lockFileAbsent() && part.lock.fd() >= 0 &&
        lookAt(part.lock.fd(), j == 0 ? commitName(set_.set.commitTag) : journalName(f.journalTag)).exists) {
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
        giveUp(set_.record.st);
    if (part.lock.tidies()) {
        part.fd = part.lock.fd();
        part.judge = &part.lock;
    } else {
        part.lock.release(); // a folder whose lock cannot be had, or is a copy's, is never tidied
    }
}

// Puts the remaining new files of folder j in place, where it was reached, holds the set's record
// and its lock file is still the one held. Whether every target there is now the set's new file or
// was saved since; a folder whose journal has gone was whole before it went.
bool completeFolder(const SetHere& set, SetFolders& folders, std::size_t j, Telling& telling) {
    SetFolders::Part& part = folders[j];
    if (part.fd < 0)
        return false;
    bool gone = false;
    if (j != 0 && j != set.claimed && !folders.journalThere(j, gone)) {
        part.settled = part.journalGone = gone;
        return gone;
    }
    // The set's record here is held by this tidy: once the lock file is seen to be still the one
    // held, no program that took a lock file put there since can act here before this tidy is done.
    // Where it is not, nothing is done here, and a reader is told of every file here still the set's.
    const bool mayAct = part.judge->stillAtName();
    part.settled = mayAct;
    bool renamed = false;
    for (const std::size_t i : set.entriesOf(j)) {
        const SetEntry& e = set.set.entries[i];
        const EntryLook l = look(part.fd, e, set);
        EntryState s = stateOf(l);
        const std::string& temp = l.tempName;
        if (!mayAct) {
            telling.note(j, e, s, &l);
            continue;
        }
        if (s == EntryState::Pending && ::renameat(part.fd, temp.c_str(), part.fd, e.name.c_str()) == 0) {
            s = EntryState::Done;
            renamed = true;
        } else if (s == EntryState::Moot && l.tempOurs) {
            removeJudged(part.fd, temp, l.temp.st);
        }
        part.settled = part.settled && (s == EntryState::Done || s == EntryState::Moot);
        telling.note(j, e, s, &l);
    }
    if (renamed)
        syncFile(part.fd); // every rename on the disk before the record that describes it goes
    return part.settled;
}

// The set committed: every reachable folder that holds its record gets its remaining new files in
// place; until the whole set is new, every folder keeps its record, so that a read there is told.
void complete(const SetHere& set, SetFolders& folders, Telling& telling) {
    bool whole = true;
    for (std::size_t j = 0; j < folders.size(); ++j)
        whole = completeFolder(set, folders, j, telling) && whole;
    telling.end(/*waiting=*/!whole);
    if (whole)
        folders.removeRecords();
}

// The set never committed: its new files are dropped, and its journals with them, in the folders
// that hold one.
void drop(const SetHere& set, SetFolders& folders, Telling& telling) {
    for (std::size_t j = 1; j < folders.size(); ++j) {
        SetFolders::Part& part = folders[j];
        bool gone = false;
        if (part.fd < 0 || (j != set.claimed && !folders.journalThere(j, gone)) || !part.judge->stillAtName())
            continue;
        for (const std::size_t i : set.entriesOf(j)) {
            const SetEntry& e = set.set.entries[i];
            const EntryLook l = look(part.fd, e, set);
            if (l.tempOurs)
                removeJudged(part.fd, l.tempName, l.temp.st);
        }
        folders.removeJournal(j);
    }
    telling.dropped();
}

// Settles one set from its records, found in `folder` (open as `folderFd`), and says what a reader
// there is told. `lock` and `reach` are the folder's lock and how the set's other folders are
// reached, where the tidy may act; without `reach`, the set is only told.
Settled settle(const SetHere& set, int folderFd, const fs::path& folder, const FolderLock* lock,
               Reach* reach) {
    Telling telling(set, folder, folderFd);
    if (!set.here) {
        // A copy of the folder, or the folder under another device number since it was mounted
        // again: never acts, and its files, copied under new inode numbers, cannot be told from the
        // stamps the record holds: every one of them is told as the set's.
        telling.copyOf(set.set.folders[set.claimed].path);
        tellAll(set, telling);
        return std::move(telling.settled());
    }
    if (set.record.foreign) {
        telling.anotherUsers(static_cast<unsigned>(set.writer()));
        // A program of the writer's holds it (at work, or stopped without ending): their own reads
        // and saves wait for it too, and it is told as such.
        if (!seenFree(set.record.fd))
            telling.heldOpen(set.name, static_cast<unsigned>(set.writer()));
        tellHere(set, folderFd, /*dropMoot=*/false, telling);
        // Once every file of it here was saved since and nobody holds it, it speaks of nothing and
        // goes, so that it does not stay for good where its owner may never save again (someone who
        // left the team). A commit record goes only after the journals of the set's other folders,
        // which would otherwise be taken for a set never committed. Their new files stay theirs.
        // One that speaks only of its owner's files is theirs alone to remove.
        if (lock && reach && !set.record.ownersFilesOnly && telling.allMoot() && seenFree(set.record.fd) &&
            (!set.commit || journalsGone(set)) && lock->stillAtName())
            removeRecord(folderFd, set.name, set.record.st);
        return std::move(telling.settled());
    }
    if (!reach || set.record.live) {
        // A writer at work, or nobody may act: every file of the set still the set's is told, and
        // who holds its record, where someone does.
        if (reach && !seenFree(set.record.fd))
            telling.heldOpen(set.name, static_cast<unsigned>(set.writer()));
        tellHere(set, folderFd, /*dropMoot=*/false, telling);
        return std::move(telling.settled());
    }
    SetFolders folders(set, folderFd, lock, *reach);
    switch (folders.outcome()) {
    case Outcome::Committed:
        complete(set, folders, telling);
        break;
    case Outcome::NeverCommitted:
        drop(set, folders, telling);
        break;
    case Outcome::OutOfReach: {
        const bool mayAct = lock->stillAtName();
        tellHere(set, folderFd, /*dropMoot=*/mayAct, telling);
        // Nothing here depends on the outcome any more: every target here was saved since.
        if (mayAct && telling.allMoot())
            removeRecord(folderFd, set.name, set.record.st);
        break;
    }
    case Outcome::Inconsistent:
        // The commit record there is not this journal's: nothing is judged from either.
        tellAll(set, telling);
        break;
    }
    return std::move(telling.settled());
}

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

// A temporary file of the person's whose writer is gone (no write lock held on it) and that no set
// still needs goes. Another user's stays theirs, but for root, whose saves make their new files in
// the name of the files' owners: none of them tells root's from its owner's, and either may remove it.
// Not in a folder with the sticky bit, where each person's saves meet a lock of their own, which
// root's tidy does not hold: a file another person has just made there is not yet marked as theirs.
void removeIfAbandoned(int folderFd, const std::string& name) {
    const int fd = openFound(folderFd, name);
    if (fd < 0)
        return;
    struct stat st {
    }, folder{};
    const uid_t me = ::geteuid();
    const auto anyones = [&] { return me == 0 && ::fstat(folderFd, &folder) == 0 && !sticky(folder); };
    if (::fstat(fd, &st) == 0 && (st.st_uid == me || anyones()) && ourTemporary(folderFd, name, st) &&
        seenFree(fd))
        removeJudged(folderFd, name, st);
    ::close(fd);
}

// Whether a record of a set of the person's, saved into this very folder, lies in it.
bool holdsOwnSet(int folderFd) {
    const Names names = namesIn(folderFd);
    for (const bool commit : {true, false})
        for (const std::string& name : commit ? names.commits : names.journals) {
            const SetLook found = readSet(folderFd, nullptr, name, commit);
            if (found.set && found.set->ownAndHere())
                return true;
        }
    return false;
}

// Settles every set whose record lies in the folder, where `lock` tidies it (else only looks at
// them), then removes the temporary files nobody needs; gives what a reader of `reading` is told,
// and gathers the person's copied records into `copied`, when given.
BeforeReading tidy(const fs::path& folder, int folderFd, const FolderLock* lock, Reach* reach,
                   const std::string* reading, CopiedRecords* copied = nullptr, Names* listed = nullptr,
                   const std::vector<std::string>* ownNewFiles = nullptr) {
    const Names names = namesIn(folderFd);
    if (listed)
        *listed = names;
    // A file listed was made before the listing: where the lock file is still the one held after
    // it, any file listed whose writer lives was made under this lock or an earlier one, and holds
    // its writer's lock by now. Else nothing is acted on: a writer under a lock file put there
    // since may be between making its file and locking it.
    if (lock && reach && !lock->stillAtName())
        lock = nullptr;
    // The caller's own new files, which it holds: nothing to look at.
    std::vector<std::string> kept = ownNewFiles ? *ownNewFiles : std::vector<std::string>{};
    BeforeReading told;
    // A record that cannot be read now may be of a set that is not yet whole, naming any file here:
    // until it can be read, every temporary file here stays and a reader is told. One of another
    // user's that the person may not read names none of the person's own files, whose owners the
    // writer of a set lets read its records: a reader of any other file it may speak of is told of it.
    bool unread = false, outOfReach = false;
    struct Unreadable {
        std::string name;
        uid_t owner;
        bool ownersFilesOnly;
    };
    std::vector<Unreadable> unreadable;
    // The sets a reader of `reading` may be told of, as the first look at each found it.
    struct WaitingSet {
        std::string record;
        bool commit;
        Settled settled;
    };
    std::vector<WaitingSet> waiting;
    const auto namesFile = [](const Settled& s, const std::string& file) {
        return std::find(s.stillTheSets.begin(), s.stillTheSets.end(), file) != s.stillTheSets.end();
    };
    // Commit records first: a set they complete needs the new files that wait beside them.
    for (const bool commit : {true, false})
        for (const std::string& name : commit ? names.commits : names.journals) {
            const SetLook found = readSet(folderFd, reach ? lock : nullptr, name, commit);
            // One that may speak only of its owner's files keeps none of the person's waiting.
            unread = unread || (found.seen == Seen::OutOfReach && !found.ownersFilesOnly);
            outOfReach = outOfReach || (found.seen == Seen::OutOfReach && !found.unreadableOf);
            if (found.unreadableOf)
                unreadable.push_back({name, *found.unreadableOf, found.ownersFilesOnly});
            if (!found.set)
                continue;
            if (copied && !found.set->here && !found.set->record.foreign) {
                CopiedRecord c{name, {}};
                for (const std::size_t i : found.set->entriesOf(found.set->claimed))
                    c.files.push_back(found.set->set.entries[i].name);
                copied->push_back(std::move(c));
            }
            Settled s = settle(*found.set, folderFd, folder, reach ? lock : nullptr, reach);
            kept.insert(kept.end(), s.keptTemps.begin(), s.keptTemps.end());
            if (reading && s.waiting && namesFile(s, *reading))
                waiting.push_back({name, commit, std::move(s)});
        }
    // What the reader is told of is what stands once every set here was settled: a set settled later
    // in the listing may have completed over a file an earlier one was still waiting for.
    for (const WaitingSet& w : waiting) {
        const SetLook again = readSet(folderFd, nullptr, w.record, w.commit);
        if (!again.set)
            continue;
        Settled s = settle(*again.set, folderFd, folder, nullptr, nullptr);
        if (!s.waiting || !namesFile(s, *reading))
            continue;
        if (w.settled.why == BeforeReading::Why::HeldOpen) {
            s.why = w.settled.why;
            s.record = w.settled.record;
            s.owner = w.settled.owner;
        }
        told.unfinished = s.files;
        told.why = s.why;
        told.original = s.original;
        told.owner = s.owner;
        told.changed = s.changed;
        told.changedUnsure = s.changedUnsure;
        told.taken = s.taken;
        told.maker = s.maker;
        told.writer = s.writer;
        told.record = s.record;
        break;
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
        const Found file = lookAt(folderFd, *reading);
        const auto speaksOf = [&](const Unreadable& u) {
            return u.owner == ::geteuid() ||
                   (!(file.exists && file.st.st_uid == ::geteuid()) &&
                    (!u.ownersFilesOnly || (file.exists && file.st.st_uid == u.owner)));
        };
        const auto record = std::find_if(unreadable.begin(), unreadable.end(), speaksOf);
        if (told.unfinished.empty() && outOfReach) {
            told.unfinished = {told.file};
        } else if (told.unfinished.empty() && record != unreadable.end()) {
            told.unfinished = {told.file};
            told.why = BeforeReading::Why::UnreadableRecord;
            told.record = record->name;
            told.owner = record->owner;
        } else if (told.unfinished.empty()) {
            told.error = names.error;
        }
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

std::string partialName(const fs::path& target, std::string_view tag, std::size_t nameMax) {
    std::string name = target.filename().string();
    const std::size_t around = 1 + kMark.size() + tag.size() + kPartialSuffix.size();
    if (around + name.size() > nameMax) {
        // At least one byte of the target's stays: a name of the program's always has one.
        std::size_t keep = std::max<std::size_t>(nameMax > around ? nameMax - around : 0, 1);
        while (keep > 1 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep; // a UTF-8 continuation byte: the character it belongs to goes whole
        name.resize(keep);
    }
    return "." + name + std::string(kMark) + std::string(tag) + std::string(kPartialSuffix);
}

std::size_t nameMaxOf(int folderFd) {
    const long max = ::fpathconf(folderFd, _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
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

namespace {

// Whether the access `wanted` lets a group read what a disk without access control lists could not
// give it: the bits alone left that group out.
bool leavesAGroupOut(const Access& wanted) {
    return std::any_of(wanted.named.begin(), wanted.named.end(),
                       [](const AclEntry& e) { return e.kind == AclEntry::Kind::Group && e.perms != 0; });
}

// Lets `owners`, the owners of the files a record open as `fd` names in its folder, read it where
// its permissions do not already: a set may name files of people who may not replace files there
// (anyone else's in a sticky folder), and a reader of those files is to be told of it. Each is named
// in its list; on a disk that keeps no lists, the others may read it. 0, or an errno value.
int letOwnersRead(int fd, const std::vector<uid_t>& owners) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    // Most sets name only their writer's files, whom the record lets in already: nothing to look at.
    if (std::all_of(owners.begin(), owners.end(),
                    [&](uid_t owner) { return owner == st.st_uid || owner == 0; }))
        return 0;
    const std::optional<Acl> acl = aclOf(fd);
    if (!acl)
        return errno;
    const Access now = accessOf(st, *acl);
    Access wanted = now;
    for (const uid_t owner : owners) {
        if (owner == st.st_uid || owner == 0 || (wanted.other & 4) != 0)
            continue;
        const auto named = std::find_if(wanted.named.begin(), wanted.named.end(), [&](const AclEntry& e) {
            return e.kind == AclEntry::Kind::User && e.id == owner;
        });
        if (named == wanted.named.end())
            wanted.named.insert(std::lower_bound(wanted.named.begin(), wanted.named.end(),
                                                 AclEntry{AclEntry::Kind::User, owner, 4},
                                                 [](const AclEntry& x, const AclEntry& y) {
                                                     return std::pair(x.kind, x.id) < std::pair(y.kind, y.id);
                                                 }),
                                {AclEntry::Kind::User, owner, 4});
        else
            named->perms |= 4;
    }
    if (wanted == now)
        return 0;
    const int given = giveAccess(fd, now, wanted, acl->kept);
    if (given != kNoLists)
        return given == kNoModes ? 0 : given;
    // The bits alone were given: the others' let the owners in.
    Access bits = withoutLists(std::move(wanted));
    bits.other |= 4;
    if (::fstat(fd, &st) != 0)
        return errno;
    const int opened = giveAccess(fd, accessOf(st, Acl{}), bits, false);
    return opened == kNoModes || opened == kNoLists ? 0 : opened;
}

} // namespace

std::optional<HeldFile> writeRecord(const FolderLock& folder, const std::string& name, std::string_view text,
                                    const std::vector<uid_t>& owners, int& error) {
    const int folderFd = folder.fd();
    // Made without a name where the system can, and given one only once it is whole and readable by
    // everyone who meets the folder's lock: nobody ever finds it unreadable to them, or half written.
    // Elsewhere it is made under a temporary name, with the bits the replacers read it by from the
    // start as the lock file is (a disk that shows every file as one user's refuses its writer, whom
    // it does not show as the owner, any later change: made the owner's alone, the record would be
    // unreadable to everyone but the user the disk shows, its writer included), and given its group
    // and the rest of its permissions at once.
    for (const bool unnamed : {true, false}) {
        std::string temp;
        int fd = unnamed ? makeShared(folderFd, folder.folder(), folder.folderAcl(), 4, nullptr,
                                      O_RDWR | O_CLOEXEC)
                         : -1;
        for (int attempt = 0; !unnamed && attempt < 8 && fd < 0; ++attempt) {
            temp = partialName(name, newTag());
            fd = makeShared(folderFd, folder.folder(), folder.folderAcl(), 4, temp.c_str(),
                            O_RDWR | O_CLOEXEC);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0 && unnamed)
            continue;
        if (fd < 0) {
            error = errno;
            return std::nullopt;
        }
        // Held from before anything of the record is written.
        HeldFile held(fd);
        const auto fail = [&](int why, const std::string& named) -> std::optional<HeldFile> {
            error = why;
            if (!named.empty())
                ::unlinkat(folderFd, named.c_str(), 0);
            ::close(fd);
            return std::nullopt;
        };
        if (folder.held() && !held.held())
            return fail(held.error(), temp);
        // Checked, once it has a name, to have been given it under the lock file that is still the
        // folder's: no tidy under another can have taken it for a gone writer's.
        const auto madeUnderTheLock = [&] { return !folder.held() || folder.stillAtName(); };
        if (!unnamed && !madeUnderTheLock())
            return fail(ESTALE, temp);
        struct stat st {};
        const int shared = shareWithReplacers(fd, folder.folder(), folder.folderAcl(), 4);
        if (shared > 0)
            return fail(shared, temp);
        if (shared == kNoLists && ::fstat(fd, &st) == 0 &&
            leavesAGroupOut(replacersAccess(folder.folder(), folder.folderAcl(), st.st_uid, st.st_gid, 4)))
            return fail(kNotInTheFoldersGroup, temp);
        if (const int opened = shared == kNoModes ? 0 : letOwnersRead(fd, owners); opened != 0)
            return fail(opened, temp);
        if (!writeAll(fd, text) || syncFile(fd) != 0)
            return fail(errno, temp);
        if (unnamed) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            bool linked = false;
            for (int attempt = 0; attempt < 8 && !linked; ++attempt) {
                temp = partialName(name, newTag());
                linked = ::linkat(AT_FDCWD, self.c_str(), folderFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
                if (!linked && errno != EEXIST)
                    break;
            }
            if (!linked) {
                // No /proc to name it by, or a file system without second names: made under a name
                // instead, which meets its own cause where there is one.
                ::close(fd);
                continue;
            }
            if (!madeUnderTheLock())
                return fail(ESTALE, temp);
        }
        if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0)
            return fail(errno, temp);
        if (syncFile(folderFd) != 0)
            return fail(errno, name);
        ::close(fd);
        return held;
    }
    error = EIO;
    return std::nullopt;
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
           ". Nothing was read from them; save each of them again where it is (once a read in " +
           original.string() + " succeeds, the files there are complete)";
}

namespace {

// What became of files of a set changed since, as far as their disk tells.
std::string changedWhereTheyStand(const std::vector<fs::path>& changed, bool unsure) {
    return listOf(changed) + (changed.size() == 1 ? " was" : " were") +
           (unsure ? " changed where it stands (its times or its content), or saved again and given its old "
                     "number back (its disk keeps no birth times to tell the two apart), which finishing "
                     "that save could undo: "
                   : " changed where it stands (its times or its content) without being saved again, which "
                     "finishing that save would undo: ");
}

} // namespace

std::string notCompleteChangedSince(const std::vector<fs::path>& files, const std::vector<fs::path>& changed,
                                    bool unsure) {
    return "These files are not yet complete: a save of them was cut short, and since then " +
           changedWhereTheyStand(changed, unsure) + listOf(files) + ". Nothing was read from them; save " +
           listOf(changed) + " again, and the next read finishes the rest";
}

std::string notCompleteByAnotherUser(const std::vector<fs::path>& files, unsigned writer) {
    // Only who completes the set and how: saving its files again would drop what that save left
    // for them, which its writer has not seen written.
    const std::string who = userName(writer);
    return "These files are not yet complete: a save of them by " + who + " was cut short: " + listOf(files) +
           ". Nothing was read from them; " + who +
           "'s next save or read in their folder completes them: ask them to save or read there, then read "
           "again";
}

std::string notCompleteByAnotherUserChangedSince(const std::vector<fs::path>& files,
                                                 const std::vector<fs::path>& changed, unsigned writer,
                                                 bool unsure) {
    // A read of the writer's cannot finish a set over a file changed where it stands: only a save of
    // that file ends it, after which the writer's next save or read finishes the rest.
    const std::string who = userName(writer);
    return "These files are not yet complete: a save of them by " + who + " was cut short, and since then " +
           changedWhereTheyStand(changed, unsure) + listOf(files) + ". Nothing was read from them; ask " +
           who + " to save " + listOf(changed) +
           " again: their next save or read in that folder after it completes them; then read again";
}

std::string notCompleteMadeSince(const std::vector<fs::path>& files, const std::vector<fs::path>& made,
                                 unsigned maker, unsigned writer) {
    // Only the file's maker (or the folder's owner) can end it: the set does not put its file in place
    // over a file of someone who may not replace the writer's, nor take it for a save over its own.
    const bool own = writer == ::geteuid();
    const std::string who = userName(maker), these = listOf(made);
    return "These files are not yet complete: a save of them" +
           (own ? std::string() : " by " + userName(writer)) + " was cut short, and since then " + who +
           ", who may not replace " + (own ? std::string("your") : userName(writer) + "'s") +
           " files in that folder, made " + these + ", which is no save of " +
           (own ? std::string("yours") : "theirs") + " and which that save does not " +
           "replace: " + listOf(files) + ". Nothing was read from them; ask " + who +
           " or the folder's owner to remove " + these +
           (own ? std::string(", then read again")
                : ": " + userName(writer) +
                      "'s next save or read in that folder then completes them; then "
                      "read again");
}

std::string notCompleteHeldOpen(const std::vector<fs::path>& files, const std::string& record,
                                unsigned owner) {
    const std::string who = userName(owner);
    return "These files are not yet complete: a save of them by " + who + " is under way, or was cut short " +
           "while a program of " + who + "'s holds its record " + record + " open: " + listOf(files) +
           ". Nothing was read from them; wait for that save to end, then read again. If no save of " + who +
           "'s is running there, a program that stopped without ending holds " + record +
           ": end it, or ask " + who + " to, then read again";
}

std::string maybeNamedByUnreadableRecord(const fs::path& file, const std::string& record, unsigned owner) {
    // Who wrote it only its text says (a disk may show every file as one user's), and what the
    // person cannot read they are never told to remove: a record removed leaves its set mixed for
    // good. Its owner, who may read it, can let them read it, and the read then names its writer.
    if (owner == ::geteuid())
        return "The file " + file.string() + " was not read: " + record +
               " in its folder, yours, is named like the record of a save, and its permissions keep you from "
               "reading it: it may be the record of a save that was cut short or is under way, naming this "
               "file. Give yourself leave to read it (chmod u+r " +
               (file.parent_path() / record).string() + "), then read again";
    const std::string who = userName(owner);
    return "The file " + file.string() + " was not read: " + record + " in its folder, " + who +
           "'s, is named like the record of a save, and you may not read it: it may be the record of a save "
           "that was cut short or is under way, naming this file, which only the writer it names completes, "
           "by their next save or read in that folder. Ask " +
           who + " to let you read " + record +
           ", then read again: if it is a record, the read names its writer";
}

std::string recordNotShared(const fs::path& folder, unsigned group) {
    const std::string g = groupName(group);
    return "The file could not be replaced: the folder " + folder.string() + " lets " + g +
           " save into it, but you are not in that group and its disk keeps no access control lists, so the "
           "group could not read the record that tells them of this save if it is cut short; the files were "
           "left as they were. Ask the folder's owner or the system's administrator to give the folder the "
           "set-group-ID bit (chmod g+s " +
           folder.string() + "), or save into another folder";
}

bool folderGone(int folderFd, const fs::path& folder) {
    struct stat opened {
    }, now{};
    const bool looked = folderFd >= 0 && ::fstat(folderFd, &opened) == 0;
    if (looked && opened.st_nlink == 0)
        return true; // removed
    if (::stat(folder.c_str(), &now) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return looked && !sameFile(opened, now);
}

std::string folderLost(const fs::path& folder, bool set, bool othersNew) {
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
           (othersNew ? "; the files replaced before it are new"
            : set     ? "; the files were left as they were"
                      : "; the file was left as it was");
}

std::string notReplaced(int error) {
    // The cause in the program's words, never the system's, and what the person can do about it.
    std::string remedy = remedyFor(error);
    if (remedy.front() >= 'A' && remedy.front() <= 'Z')
        remedy.front() = static_cast<char>(remedy.front() - 'A' + 'a');
    return "The file could not be replaced: " + lockErrorText(error) + " (" + remedy + ")";
}

int syncFile(int fd) {
    return syncFunction ? syncFunction(fd) : ::fsync(fd);
}

void setSyncForTesting(SyncFunction sync) {
    syncFunction = sync;
}

namespace {

// Whether the set whose journal `set` is was never committed: the first folder, reached with its
// identity, holds no commit record of it, and nobody holds the journal (a writer at work writes its
// commit record last). Its new files are then never put in place.
bool neverCommitted(const SetHere& set) {
    if (set.commit || !seenFree(set.record.fd))
        return false;
    const SetFolder& first = set.set.folders[0];
    const int fd = ::open(first.path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool never = fd >= 0 && ::fstat(fd, &st) == 0 && folderIdOf(st) == first.id &&
                       lookAt(fd, commitName(set.set.commitTag)).absent;
    if (fd >= 0)
        ::close(fd);
    return never;
}

// What the records among `records`, names in the folder open under `lock`, say of the new files
// that still wait for `names` there. A new file counts only where its set may still put it in place
// (it waits, and its target is still the file the set would replace, or nothing can be told of it
// now), and only where its writer could have made that set as a save of the file: a record that
// speaks only of its owner's files (another person's in a sticky folder) counts for their files
// alone, and a copy's for none.
EarlierSets earlierSetsIn(const FolderLock& lock, const fs::path& folder,
                          const std::vector<std::string>& names, const std::vector<std::string>& records) {
    EarlierSets found;
    found.newFiles.resize(names.size());
    const int fd = lock.fd();
    for (const std::string& name : records) {
        const bool commit = !recordTag(name, kCommitSuffix).empty();
        const SetLook read = readSet(fd, nullptr, name, commit);
        if (read.seen == Seen::OutOfReach) {
            // Whom it may speak of, as a reader judges it: one of another user's that the person may
            // not read names none of the person's own files (its writer lets the owners of the files
            // it names read it), nor a file not there, whose reader there is none to tell; one that
            // speaks only of its owner's files none of anyone else's.
            for (std::size_t i = 0; i < names.size(); ++i) {
                const Found file = lookAt(fd, names[i]);
                const bool speaks = !read.unreadableOf || *read.unreadableOf == ::geteuid() ||
                                    (file.exists && file.st.st_uid != ::geteuid() &&
                                     (!read.ownersFilesOnly || file.st.st_uid == *read.unreadableOf));
                if (speaks) {
                    found.refusal = recordUnseen(folder, name, read.unreadableOf);
                    found.refused = i;
                    return found;
                }
            }
            continue;
        }
        if (!read.set || !read.set->here || neverCommitted(*read.set))
            continue;
        const SetHere& set = *read.set;
        for (const std::size_t i : set.entriesOf(set.claimed)) {
            const SetEntry& e = set.set.entries[i];
            const auto at = std::find(names.begin(), names.end(), e.name);
            if (at == names.end())
                continue;
            if (set.record.ownersFilesOnly) {
                const Found file = lookAt(fd, e.name);
                if (!file.exists || file.st.st_uid != set.record.st.st_uid)
                    continue;
            }
            const EntryState state = stateOf(look(fd, e, set));
            if (state != EntryState::Pending && state != EntryState::Changed && state != EntryState::Taken &&
                state != EntryState::Unknown)
                continue;
            std::vector<FileStamp>& waiting = found.newFiles[static_cast<std::size_t>(at - names.begin())];
            if (std::find(waiting.begin(), waiting.end(), e.temp) == waiting.end())
                waiting.push_back(e.temp);
        }
    }
    return found;
}

// From the records of a listing of the folder. A listing cut short may hide any record; one the
// person may not read at all never showed them any, to their saves and reads alike (a reader there
// is refused), and a set goes on there as ever.
EarlierSets earlierSetsListed(const FolderLock& lock, const fs::path& folder,
                              const std::vector<std::string>& names, const Names& listed) {
    if (listed.error != 0 && listed.error != EACCES && listed.error != EPERM) {
        EarlierSets refused;
        refused.newFiles.resize(names.size());
        refused.refusal = notReplaced(listed.error) + "; the files were left as they were";
        return refused;
    }
    std::vector<std::string> records = listed.commits;
    records.insert(records.end(), listed.journals.begin(), listed.journals.end());
    return earlierSetsIn(lock, folder, names, records);
}

} // namespace

CopiedRecords tidyLockedFolder(const fs::path& folder, const FolderLock& lock, WaitBudget& budget,
                               const std::vector<const FolderLock*>& held,
                               const std::vector<std::string>* names, EarlierSets* earlier,
                               const std::vector<std::string>* ownNewFiles) {
    CopiedRecords copied;
    if (names && earlier)
        *earlier = EarlierSets{std::vector<std::vector<FileStamp>>(names->size()), std::nullopt, 0};
    // A lock held on a lock file that names another folder tidies nothing: the sets there are only
    // read.
    if (!lock.tidies()) {
        if (names && earlier && lock.held())
            *earlier = earlierSetsListed(lock, folder, *names, namesIn(lock.fd()));
        return copied;
    }
    Reach reach{budget, held};
    Names listed;
    tidy(folder, lock.fd(), &lock, &reach, nullptr, &copied, &listed, ownNewFiles);
    if (names && earlier) {
        // The records the tidy listed, as they stand once it has settled what it could: the sets that
        // still wait.
        *earlier = earlierSetsListed(lock, folder, *names, listed);
    }
    return copied;
}

std::string recordUnseen(const fs::path& folder, const std::string& record, std::optional<uid_t> owner) {
    const std::string head = "The files could not be replaced: " + record + " in " + folder.string();
    const std::string risk = "it may be the record of a save of them that was cut short, and saved over it "
                             "unseen they could be read mixed once both saves are complete; the files were "
                             "left as they were. ";
    if (!owner)
        return head + ", the record of a save, cannot be read now: " + risk +
               "Save again once it can be read";
    if (*owner == ::geteuid())
        return head +
               ", yours, is named like the record of a save, and its permissions keep you from "
               "reading it: " +
               risk + "Give yourself leave to read it (chmod u+r " + (folder / record).string() +
               "), then save again";
    const std::string who = userName(*owner);
    return head + ", " + who + "'s, is named like the record of a save, and you may not read it: " + risk +
           "Ask " + who + " to let you read " + record + ", then save again";
}

std::string tooManyEarlierSets(const fs::path& file) {
    const std::string f = file.string();
    return "The files could not be replaced: more than " + std::to_string(kMaxEarlierNewFiles) +
           " saves of " + f +
           " that were cut short still wait to put their new files in its place, more than a save can " +
           "come after; the files were left as they were. Saving " + f +
           " by itself (not as one of a set of files) or removing it ends that wait for all of them, as the "
           "completion of each by its writer ends its own: then save again";
}

void supersedeCopies(const FolderLock& lock, const CopiedRecords& copied,
                     const std::vector<std::string>& saved) {
    const auto isSaved = [&](const std::string& name) {
        return std::find(saved.begin(), saved.end(), name) != saved.end();
    };
    for (const CopiedRecord& c : copied) {
        if (!lock.tidies() || std::none_of(c.files.begin(), c.files.end(), isSaved))
            continue;
        // Read again under this lock: another save may have written it again since the tidy.
        SetLook found = readSet(lock.fd(), nullptr, c.name, !recordTag(c.name, kCommitSuffix).empty());
        if (!found.set || found.set->here || found.set->record.foreign)
            continue;
        SetHere& copy = *found.set;
        std::vector<SetEntry>& entries = copy.set.entries;
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [&](const SetEntry& e) { return e.folder == copy.claimed && isSaved(e.name); }),
            entries.end());
        if (copy.entriesOf(copy.claimed).empty()) {
            removeRecord(lock.fd(), c.name, copy.record.st);
            continue;
        }
        // Written whole under the lock as any record is, and let go at once: nobody completes a copy.
        std::vector<uid_t> owners;
        for (const std::size_t i : copy.entriesOf(copy.claimed))
            if (const Found f = lookAt(lock.fd(), entries[i].name); f.exists)
                owners.push_back(f.st.st_uid);
        int error = 0;
        [[maybe_unused]] const bool written =
            writeRecord(lock, c.name, recordText(copy.set), owners, error).has_value();
    }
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
    if (lock.lockFileAbsent() && lock.fd() >= 0 && holdsOwnSet(lock.fd()))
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
            return changed.empty()
                       ? notCompleteByAnotherUser(unfinished, owner)
                       : notCompleteByAnotherUserChangedSince(unfinished, changed, owner, changedUnsure);
        case Why::ChangedSince:
            return notCompleteChangedSince(unfinished, changed, changedUnsure);
        case Why::MadeSince:
            return notCompleteMadeSince(unfinished, taken, maker, writer);
        case Why::UnreadableRecord:
            return maybeNamedByUnreadableRecord(file, record, owner);
        case Why::HeldOpen:
            return notCompleteHeldOpen(unfinished, record, owner);
        case Why::OutOfReach:
            break;
        }
        return notYetComplete(unfinished);
    }
    // What a reader can do: the folder may be listed by leave of its owner, or once it is reached.
    std::string remedy;
    switch (error) {
    case EACCES:
    case EPERM:
        remedy = "Ask the folder's owner to let you list it, then read again";
        break;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        remedy = "Close some windows or programs, then read again";
        break;
    default:
        remedy = "Read again once the folder can be reached";
        break;
    }
    return "The file " + file.string() +
           " was not read: its folder cannot be listed: " + lockErrorText(error) + ". " + remedy;
}

} // namespace quellsim::replacement
