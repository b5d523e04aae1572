#pragma once
// What a file replacement leaves in a folder while it works, and the rules by which anything found
// there later is judged. Everything the program finds in a folder is outside input: a file
// named like a journal or a temporary file may have been put there by anyone, so
//   - only files named by this program's own rules are ever touched:
//     ".<target>.quellsim-<tag>.partial" (a new file being written), ".quellsim-set.<tag>.journal"
//     and ".quellsim-set.<tag>.commit" (a set's records, set_record.h), all in the target's own
//     folder, where the tag has exactly the shape newTag() gives it: another program's
//     ".backup.2024-06-01.partial" is not one of ours, nor is an older build's name;
//   - such a file is touched only when it is a regular file with no name in its folder but the one
//     the program gave it: a temporary file no record names only when it is this user's, and a
//     set's new file only when it is the very file the person's record stamped (whose it is, that
//     record says: a disk may show every file as one user's), the system deciding whether the
//     person may rename or remove it;
//   - a writer counts as gone only when no write lock is held on its file (folder_lock.h): it
//     holds one on every file it makes, from before it writes to it, and the kernel lets it go
//     when the process ends, however it ends. A tidy acts only under the folder's lock, checked to
//     be the one at the lock file's name after the folder was listed; where the lock cannot be had,
//     or its lock file is another folder's, nothing is judged abandoned. A tidy that completes or
//     drops a set holds the set's records itself first, so that no program that takes a lock file
//     put there meanwhile acts on the set's folders before it is done; a read lock, which anyone
//     who may read a record can take, is no writer's, and where only such locks keep the tidy from
//     holding a record, it goes on without, under the folder's lock; so it does where the system
//     lets the person only read a record of their own (a disk that shows every file as one user's
//     judges its writer as anyone else who may replace files there).
//
// A set over several folders commits by one durable event. Before it, each folder but the first
// holds its new files and a journal; the first holds its new files only. The set commits when the
// commit record is in the first folder (written whole, synced, renamed into place, the folder
// synced). Only then are the new files renamed over their targets; then the journals go, each
// folder synced, and the commit record last. Whoever finds these later decides from the records
// alone, never from what the targets look like:
//   - a commit record: the set is new. Every folder of it that can be reached (found at its path
//     with its recorded identity, and locked) gets its remaining new files in place: a set is only
//     ever completed, so no old file is kept;
//   - a journal: its set is new when the commit record is in the first folder, and was never
//     committed when that folder is reached and holds none (the record goes only after every
//     journal): the new files are then dropped. When the first folder cannot be reached (moved,
//     not mounted, replaced by another folder at its path, removed, held), the journal waits;
//   - a target that is neither the old file the record stamped, nor the new file of an earlier set
//     the record names (SetEntry::earlier: that set, committed before this one, put it in place
//     since), nor the set's new file was saved since: that save stays, and the set's new file for
//     it is dropped. One that is still the old file (or such an earlier new file: its inode, made
//     before the record) with other times or content was changed where it stands, which is no save:
//     nothing is decided from it, and a reader is told to save it again;
//   - a record speaks only for the folder whose identity it names: a copy of a folder (however
//     its files were copied) never acts, neither there nor on the folders it names; a reader there
//     is told of every file of the copy the record still names, whatever it looks like (copied
//     files have new inode numbers, which no stamp matches). A save into the copy supersedes what
//     the person's copied record says of the files it replaces: once the save's rename is made,
//     under the folder's lock, the record is written again without them, and removed once it names
//     none of the copy's files (its copied new files, which no record keeps then, are a gone
//     writer's from then on);
//   - another user's record counts wherever they could rename over the person's files (in a folder
//     without the sticky bit, whoever made a file there could): it is never acted on (only that
//     user's saves and reads complete it), but a reader of a file it names is told; one the person
//     may not read is out of reach. Once every file of it in this folder was saved since, and
//     nobody holds it, the next save or read here removes the record, under the folder's lock (a
//     commit record only once the journals of the set's other folders have gone), so that it does
//     not stay for good where its owner may never save again. This is the one file of another
//     user's the program ever removes, and only once it speaks of nothing; that user's new files are
//     never put in place nor removed. In a sticky folder another person's record speaks only of
//     their own files, which only they may replace there: a reader of those it may name is told,
//     while it keeps nothing else of the person's waiting and is never removed by the person.
// Every one of these decisions is made only from what was seen. A name is absent only when the
// system says it does not exist (ENOENT); any other failure to look (no permission, an I/O error,
// too many open files, a record that cannot be opened or read) leaves it out of reach for now: the
// set waits, nothing of it is removed or dropped, and a reader of its files is told. A record of
// the program's name that cannot be read may be any set's: every temporary file of its folder
// stays, and a reader of any file there is told, until it can be read; a record read whole whose
// text is refused is no record of the program's. Names are counted in a file's own folder: the
// second names a hard-linked snapshot of the folder gives a record or a new file change nothing,
// and a temporary file with a second name beside it is a person's.
//
// A folder is tidied only while its lock is held and its lock file is its own (folder_lock.h): a
// copy of a folder (a hard-linked snapshot, or one copied file by file, until a save there takes
// its lock file for the copy's own) is never tidied, whether the original has been tidied since or
// not; nothing of it is removed or changed, and a reader there is told of the sets its records
// describe.
//
// A reader is told of a set that is not yet whole, for as long as the file it reads is still the
// set's (not saved again since); and, rather than read a file whose folder cannot be listed (a set's
// record there could not be seen), why that folder cannot be listed.
//
// A record is readable by those who may replace files in its folder and by the owners of the files
// it names there, from the moment it has a name, so that each of them can tell a set cut short
// there: it is given the folder's own judgement of who may write and search it, as bits or a list
// (replacersAccess), and an entry for each such owner it does not let in already. Only where the
// disk keeps no lists and the writer may not give it the folder's group, whose members may replace
// files there, is a set refused before anything is replaced.

#include "files/folder_lock.h"
#include "files/set_record.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim::replacement {

namespace fs = std::filesystem;

// A name's file as the replacement sees it: absolute, in a folder named by its real path, every
// symbolic link to the file followed. The current folder is read once here and never again.
// A chain of links that never ends gives the last link; the caller refuses to replace a link.
fs::path realTarget(const fs::path& path);

// A tag drawn for one name from the system's random source: 16 lowercase hex digits, the first
// not 0 (64 bits less the few that keep the length fixed). No one who has seen other names can
// tell the next one, so no other user of a shared folder can take a name before the program does.
std::string newTag();
// True when `tag` has exactly the shape newTag() gives.
bool isTag(std::string_view tag);

// The name a new file of `target` is written under before it takes the target's name:
// ".<target>.quellsim-<tag>.partial", the target's part cut short (never within a character) where
// the whole would be longer than `nameMax` bytes, the most the folder takes, so that whatever name
// the folder takes can be saved.
std::string partialName(const fs::path& target, std::string_view tag, std::size_t nameMax = NAME_MAX);
// The longest name the folder open as `folderFd` takes, in bytes.
std::size_t nameMaxOf(int folderFd);
std::string journalName(std::string_view tag);
std::string commitName(std::string_view tag);

// The text of a temporary file that could not be written whole (a full disk, a failed sync).
inline constexpr std::string_view kNotWrittenCompletely =
    "Device I/O error: the file could not be written completely";
// The same where the disk was full.
inline constexpr std::string_view kDiskFull =
    "Disk full: the file could not be written completely. Free space on the disk, or save into another "
    "folder, then save again";

// Writes all of `content` to `fd`; false on a write error.
bool writeAll(int fd, std::string_view content);

// writeRecord's error where a group that may replace files in the folder could not be let read the
// record: the writer is not in it, and the disk keeps no access control lists to name it in.
inline constexpr int kNotInTheFoldersGroup = -1000;

// Writes `text` as the file `name` in the folder whose lock `folder` holds, whole or not at all:
// written without a name (or under a temporary one), synced, named, renamed into place and the
// folder synced, readable from the moment it has a name by everyone who may replace files in the
// folder (replacersAccess) and by `owners`, the owners of the files it names there (where the disk
// keeps no lists, by everyone, if it must let one of them in). Gives the write lock held on it,
// until it is let go; none, with `error` set (an errno value; ESTALE when the folder's lock file was
// removed or replaced under the lock; kNotInTheFoldersGroup), on failure, when nothing of it is left.
std::optional<HeldFile> writeRecord(const FolderLock& folder, const std::string& name, std::string_view text,
                                    const std::vector<uid_t>& owners, int& error);

// A record of the person's found in a folder it was copied into (a copy of the folder taken while
// the set was cut short), and the names of the folder's files it still speaks of.
struct CopiedRecord {
    std::string name;
    std::vector<std::string> files;
};
using CopiedRecords = std::vector<CopiedRecord>;

// Once the files `saved` of the folder whose lock `lock` holds were renamed into place under it: a
// record of `copied` that names any of them speaks of them no more. It is written again without
// them, or removed where it names none of the folder's files any more. Only where the lock tidies
// the folder.
void supersedeCopies(const FolderLock& lock, const CopiedRecords& copied,
                     const std::vector<std::string>& saved);

// What a set about to be committed into a folder finds there of the sets committed before it that
// are not yet whole, for its targets there: the new files of those sets that may still be put in
// place over each of them (SetEntry::earlier). The set comes after those: whichever of them is
// completed later, the target holding its new file is still this set's to replace. Only what could
// have been saved counts: a record that speaks only of its owner's files (another person's in a
// sticky folder) for their files alone, a copy's for none, and a new file only where its set may
// still put it in place (it waits, and its target is still the file that set replaces), never a
// journal's whose set was never committed. A file named like a record that may name one of the
// targets but cannot be read now (out of reach, another user's that the person may not read, or the
// person's own whose permissions shut them out), or a listing of the folder that cannot be read to
// its end, refuses the set: saved over such a set unseen, the files could be read mixed once both
// are completed.
struct EarlierSets {
    std::vector<std::vector<FileStamp>> newFiles; // by name
    std::optional<std::string> refusal;
    std::size_t refused = 0; // the index in the names the refusal concerns
};

// Tidies a folder whose lock the caller holds (`folder` given by its real path), when the lock
// tidies() there: settles the sets whose records lie there and whose writers are gone (see above),
// then removes the temporary files of writers that are gone and of no set still waiting. Never
// touches a file of a live writer, nor any file but the ones named by the rules above. The locks of
// a set's other folders are waited for out of `budget`, except those the caller holds already
// (`held`); a set given up for a folder held by another is not waited for again in this run of the
// program, only tried. Gives the person's copied records found there, for the save that follows to
// supersede (supersedeCopies); and, with `names` (a set's targets there) and `earlier` given, sets
// `earlier` to the sets still waiting for them once the tidy is done (EarlierSets), from its own
// listing: a folder is listed once. A lock held that does not tidy (its lock file names another
// folder) has the folder listed for `earlier` alone. `ownNewFiles` names the caller's own new files
// there, which it holds, and which the tidy passes by.
CopiedRecords tidyLockedFolder(const fs::path& folder, const FolderLock& lock, WaitBudget& budget,
                               const std::vector<const FolderLock*>& held,
                               const std::vector<std::string>* names = nullptr,
                               EarlierSets* earlier = nullptr,
                               const std::vector<std::string>* ownNewFiles = nullptr);

// Takes the folder's lock (waiting at most `wait`) and tidies it; nothing when it cannot be had.
void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait = kLockWait);
// The same within what is left of `budget`, which an operation of several reads shares.
void tidyFolder(const fs::path& folder, WaitBudget& budget);

// What a reader of the file `file` is told before it reads it: nothing, when it may read it; the
// files of a set that names it and is not yet whole (a folder of it out of reach, held or
// read-only), while the file is still the set's; or why its folder cannot be listed (an errno
// value), where a set's record there could not be seen.
struct BeforeReading {
    // Why the set is not whole: none of its folders can be completed now; files of it were changed
    // where they stand since (their times or content, without being saved again), which completing
    // it would undo; the folder is a copy, which is never completed; the set is another user's,
    // whom only their own saves complete; or a file of another user's named like a record, which
    // the person may not read, may be the record of a set that names the file; or a program of the
    // set's writer holds its record open (at work on it, or stopped without ending); or files of it
    // were made since by someone who may not replace the writer's files there (a folder with the
    // sticky bit), which the set does not replace, nor take for saves over its own.
    enum class Why { OutOfReach, ChangedSince, Copy, AnotherUsers, UnreadableRecord, HeldOpen, MadeSince };
    fs::path file;
    std::vector<fs::path> unfinished;
    Why why = Why::OutOfReach;
    std::vector<fs::path> changed; // where ChangedSince or AnotherUsers: the files changed where they stand
    bool changedUnsure = false;    // or saved again into their old numbers, which their disk cannot tell
    std::vector<fs::path> taken;   // where MadeSince: the files made since
    unsigned maker = 0;            // and who made them
    unsigned writer = 0;           // who saved the set
    fs::path original;             // a copy's: the folder the set was saved into
    // Another user's set and a held record's: the writer the record names (its file's owner only
    // where it names none, as the earlier build's); an unreadable record's: its file's owner.
    unsigned owner = 0;
    std::string record; // where UnreadableRecord or HeldOpen: its name
    int error = 0;
    bool mayRead() const { return unfinished.empty() && error == 0; }
    // What the reader shows instead of reading, when it may not.
    std::string refusal() const;
};

// Tidies `folder` (its real path) as tidyFolder does, before the file `name` there is read, and
// says what the reader is told. A folder whose lock cannot be had is not tidied, and every set whose
// record there names the file is given. A read makes the lock file only where it was removed while
// a set of the person's, saved into that very folder, was not yet whole there.
BeforeReading tidyForReading(const fs::path& folder, const std::string& name, WaitBudget& budget);

// The refusal of a reader whose file belongs to a set that could not be completed; or not without
// undoing a change made to the files `changed` since; in a copy of the folder `original` (the files
// the copy's record still names there); or saved by another user, `writer` as its record names
// them (the files here still that set's), whose own save or read is the only one that completes it:
// they are named, and nothing else is told.
std::string notYetComplete(const std::vector<fs::path>& files);
// `unsure` where the disk keeps no birth times, which would tell those files from new ones given
// their old numbers.
std::string notCompleteChangedSince(const std::vector<fs::path>& files, const std::vector<fs::path>& changed,
                                    bool unsure = false);
std::string notCompleteInACopy(const std::vector<fs::path>& files, const fs::path& original);
std::string notCompleteByAnotherUser(const std::vector<fs::path>& files, unsigned writer);
// The same where the files `changed` of that set were changed where they stand since, which no read
// of the writer's finishes: a save of them does.
std::string notCompleteByAnotherUserChangedSince(const std::vector<fs::path>& files,
                                                 const std::vector<fs::path>& changed, unsigned writer,
                                                 bool unsure = false);
// The refusal of a reader whose files belong to a set of `writer`'s cut short, where `maker`, who may
// not replace the writer's files in that folder, made the files `made` since.
std::string notCompleteMadeSince(const std::vector<fs::path>& files, const std::vector<fs::path>& made,
                                 unsigned maker, unsigned writer);
// The refusal of a reader whose files belong to a set whose record, `record`, a program of its
// writer's, `owner`, holds open.
std::string notCompleteHeldOpen(const std::vector<fs::path>& files, const std::string& record,
                                unsigned owner);
// The refusal of a reader of `file` where a file of `owner`'s named like a set's record, `record`,
// stands in its folder and the person may not read it: who wrote it is not taken from its owner (a
// disk may show every file as one user's), and it is never to be removed; its owner is asked to let
// the person read it.
std::string maybeNamedByUnreadableRecord(const fs::path& file, const std::string& record, unsigned owner);
// The refusal of a save whose folder is not the one its new file was made in any more; where a set
// had replaced some of its files before (`othersNew`), it says so.
std::string folderLost(const fs::path& folder, bool set, bool othersNew = false);
// Whether the folder open as `folderFd` is gone from its path `folder`: removed, or another folder
// (or nothing) there now. A file call that says a name is not there (ENOENT) is told as the
// folder's loss where it is.
bool folderGone(int folderFd, const fs::path& folder);
// The refusal of a set whose records cannot be let read by the group `group` of the folder
// `folder`, whose members may replace files there (writeRecord's kNotInTheFoldersGroup).
std::string recordNotShared(const fs::path& folder, unsigned group);
// The refusal of a set whose folder `folder` holds `record`, a file named like a set's record that
// may name one of its files and that cannot be read now, or, of `owner`'s, that the person may not
// read.
std::string recordUnseen(const fs::path& folder, const std::string& record, std::optional<uid_t> owner);
// The refusal of a set one of whose files, `file`, has more than kMaxEarlierNewFiles sets cut short
// waiting for it.
std::string tooManyEarlierSets(const fs::path& file);
// A rename refused by the system.
std::string notReplaced(int error);

// For tests: a file system call that syncs a file to the disk, so that a test can see which
// files were synced before the first rename of a set.
using SyncFunction = int (*)(int fd);
void setSyncForTesting(SyncFunction sync);
int syncFile(int fd);

} // namespace quellsim::replacement
