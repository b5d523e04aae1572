#pragma once
// The record a set of files replaced as one leaves while it commits, and how files and folders
// are known again later.
//
// A set's record names every folder of the set (its path, and its identity: device and inode,
// so that another folder made at that path, or an empty mount point, is never taken for it) and
// every target (its folder, its name, the tag of its new file's temporary name, and the
// stamps of its new file and of the old file it replaces). The same text is written as the
// journal of each folder but the first, and, last, as the commit record in the first folder: the
// set is new from the moment that record exists. See replacement_folder.h for when each is
// written and removed.
//
// A record is outside input when it is found again: readRecordText takes only the text
// recordText writes (bounded, every field in its one spelling), so that a text it takes is
// written back byte for byte; the earlier builds' texts too, which name no writer, or no new files
// of earlier sets (the text names them only where an entry has some).

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim::replacement {

namespace fs = std::filesystem;

// A folder as the file system knows it, whatever it is called.
struct FolderId {
    unsigned long long dev = 0, ino = 0;
    bool operator==(const FolderId&) const = default;
};
FolderId folderIdOf(const struct stat& st);
std::optional<FolderId> folderIdOf(const fs::path& folder);

// A regular file's content as it was seen: its inode number, its size and when its content last
// changed (to the nanosecond the file system keeps). An inode number alone is no proof: ext4 hands
// a freed number to the next new file at once, and that file's content was written later. The
// change time is not taken: a rename, a second name (a hard-linked copy of the folder) or a change
// of permissions changes it, though the content stays what it was.
struct FileStamp {
    unsigned long long ino = 0, size = 0;
    long long mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const struct stat& st);
// The stamp of the file `path` names (not following a link); none when nothing is there.
std::optional<FileStamp> stampOf(const fs::path& path);

struct SetFolder {
    fs::path path; // absolute, as the set's writer found it
    FolderId id;
    std::string journalTag; // empty for the first folder, which holds the commit record instead
};

struct SetEntry {
    std::size_t folder = 0; // index into SetRecord::folders
    std::string name;       // one name in that folder
    std::string tempTag;    // the new file waits as partialName(name, tempTag)
    FileStamp temp;         // the new file when its writing ended (a rename keeps it)
    bool hadOld = false;    // the target existed when the set was committed
    FileStamp old;          // the target then (all zero when it did not exist)
    // The new files of earlier sets, not yet whole, that were waiting for the target when this set
    // was committed. Each of those sets may still put its file in place before this one is
    // completed: this set came after them, so the target holding one of them is still to be
    // replaced, and is never taken for a file saved since.
    std::vector<FileStamp> earlier;
};

struct SetRecord {
    std::string commitTag; // the commit record is commitName(commitTag) in folders[0]
    std::vector<SetFolder> folders;
    std::vector<SetEntry> entries;
    // Who saved the set. The record's own owner does not say it on a disk that shows every file
    // as one user's (FAT through FUSE, a network share mapping everyone to one user). None in a
    // record of the earlier build, which its file's owner speaks for.
    std::optional<uid_t> writer;
};

// The most entries and bytes a record may hold: a set is an extraction's few outputs, each folder
// named once (a set whose record would be longer is refused before anything is replaced).
inline constexpr std::size_t kMaxSetEntries = 64;
// The most new files of earlier sets an entry names: sets cut short over one file wait for their
// writers, and a save overtakes no more than these (a set that would have to is refused).
inline constexpr std::size_t kMaxEarlierNewFiles = 16;
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024;

std::string recordText(const SetRecord& record);
// No value when the text is not a record as recordText writes it, or describes no set this
// program writes (a relative folder, a name with a folder in it, one target named twice...).
std::optional<SetRecord> readRecordText(std::string_view text);

} // namespace quellsim::replacement
