#pragma once
// What a file replacement leaves in a folder while it works, and the rules by which anything found
// there later is judged. Everything the program finds in a folder is outside input: a file
// named like a journal or a temporary file may have been put there by anyone, so
//   - only files named by this program's own rules are ever touched: ".<target>.<tag>.partial"
//     (a new file being written), ".<target>.<tag>.old" (an old file kept while a set is
//     replaced) and ".quellsim-set.<tag>.journal", all in the target's own folder;
//   - such a file is touched only when it is a regular file of this user with one name, and a
//     journal's temporary and kept files only when they are the very files the journal recorded
//     (their inode numbers);
//   - a writer counts as gone only when the locks it holds while it works can be taken: the
//     folder's lock (held while temporary files are made and while a set's renames run) and the
//     lock on each of its temporary files and journals. The kernel releases them when the process
//     ends, however it ends; a process id in a name is never taken as proof either way.
//
// The lock on a folder is flock() on the folder itself, so nothing is added to the folder. Where a
// file system cannot lock (the lock is refused, not busy), replacements go on without it and no
// tidying is done there: nothing left in such a folder is ever judged abandoned.

#include <chrono>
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

// A tag unique among this process's replacements: "<process id>-<count>". Two processes on
// machines sharing a folder may draw one tag; the files are made with O_EXCL, so the second
// draws another.
std::string newTag();

std::string partialName(const fs::path& target, std::string_view tag);
std::string keptName(const fs::path& target, std::string_view tag);
std::string journalName(std::string_view tag);

// An exclusive lock on a folder, waited for at most `wait`.
class FolderLock {
  public:
    enum class State { Held, Busy, Unsupported };
    FolderLock() = default;
    FolderLock(const fs::path& folder, std::chrono::milliseconds wait);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Busy, or refused by the file system.
    int fd() const { return fd_; }
    void release();

  private:
    int fd_ = -1;
    State state_ = State::Unsupported;
};

// How long a replacement waits for another one's commit in the same folder: commits are a few
// renames, so a longer wait means a writer that stopped without ending.
inline constexpr std::chrono::milliseconds kLockWait{10000};

// The locks of several folders, taken in one fixed order (their paths sorted) so that two sets
// spanning the same folders never wait on each other. Any folder Busy makes the whole Busy and
// holds none.
class FolderLocks {
  public:
    FolderLocks() = default;
    FolderLocks(std::vector<fs::path> folders, std::chrono::milliseconds wait);
    bool busy() const { return busy_; }
    // The folder that could not be had, when busy().
    const fs::path& busyFolder() const { return busyFolder_; }
    void release() { locks_.clear(); }

  private:
    std::vector<FolderLock> locks_;
    bool busy_ = false;
    fs::path busyFolder_;
};

// The text of a temporary file that could not be written whole (a full disk, a failed sync).
inline constexpr std::string_view kNotWrittenCompletely =
    "Device I/O error: the file could not be written completely";

// Writes all of `content` to `fd`; false on a write error.
bool writeAll(int fd, std::string_view content);

// Takes the writer's lock on a file it made, for as long as `fd` stays open: while it is held the
// file is never judged abandoned. False where the file system cannot lock.
bool holdAsWriter(int fd);

// A set's journal. Written in every folder of the set, under every folder's lock, once every new
// file is complete; removed when the set's renames are done or undone. Each entry names a target
// by its folder (absolute, real) and its file name; the temporary and kept files' names are
// derived from those and the journal's own tag, never read from the journal.
struct JournalEntry {
    fs::path folder;
    std::string name;
    unsigned long long tempInode = 0;
    unsigned long long keptInode = 0; // 0: no kept old file (the target was new)
};

// The most entries and bytes a journal may hold: a set is an extraction's few outputs.
inline constexpr std::size_t kMaxJournalEntries = 64;
inline constexpr std::size_t kMaxJournalBytes = 16 * 1024;

std::string journalText(const std::vector<JournalEntry>& entries);
// No value when the text is not a journal as journalText writes it.
std::optional<std::vector<JournalEntry>> readJournalText(std::string_view text);

// The folders of a set, each once, in the order of the entries.
std::vector<fs::path> foldersOf(const std::vector<JournalEntry>& entries);

// Writes the journal named `name` into `folder` whole or not at all and keeps it locked by this
// process through the returned descriptor; -1 with `error` set on failure.
int writeJournal(const fs::path& folder, const std::string& name, std::string_view text, std::string& error);

// Tidies a folder whose lock the caller holds (`folder` given by its real path): completes the
// sets whose writers are gone (a set whose renames had begun gets every remaining new file in
// place), drops the journals of sets whose renames never began, then removes the temporary and
// kept files of writers that are gone. Never touches a file of a live writer, nor any file but
// the ones named by the rules above.
void tidyLockedFolder(const fs::path& folder, int folderFd);

// Takes the folder's lock (waiting at most `wait`) and tidies it; nothing when it cannot be had.
void tidyFolder(const fs::path& folder, std::chrono::milliseconds wait = kLockWait);

// The refusal of a replacement whose folder another one holds longer than kLockWait.
std::string folderInUse(const fs::path& folder, bool set);
// A rename refused by the system.
std::string notReplaced(int error);

// For tests: a file system call that syncs a file to the disk, so that a test can see which
// files were synced before the first rename of a set.
using SyncFunction = int (*)(int fd);
void setSyncForTesting(SyncFunction sync);
int syncFile(int fd);
void syncFolder(const fs::path& folder);

} // namespace quellsim::replacement
