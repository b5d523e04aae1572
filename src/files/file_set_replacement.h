#pragma once
// Several files replaced as one: either every target gets its new content or every one keeps its
// old content, whatever fails (a refused target, a full disk, a failed rename) and even when the
// process is killed part way.

#include "files/file_replacement.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

//   FileSetReplacement set;  set.add(a); set.add(b);
//   set.begin()       every target checked as FileReplacement checks it, then every temporary
//                     made, under the folders' locks; a refusal names the target (its index) and
//                     makes nothing. In a folder with the sticky bit, where each person's saves
//                     keep apart by a lock of their own, a set replaces only its saver's files:
//                     root's or the folder owner's set over another person's file there is refused
//                     at once, naming each such file and whose it is
//   set.write(i, s)   appends to target i's temporary file
//   set.commit()      every temporary written out and synced; then, under the folders' locks, every
//                     folder tidied (what killed saves left there settled), and the set's records
//                     written (replacement_folder.h): a journal in each folder but the first, then the
//                     commit record in the first, from which moment the set is new; then every
//                     new file renamed over its target (those at names nothing stood at first), and
//                     the records removed. A failure before the commit record leaves every old file;
//                     so does a record that would not be read back (one file named twice, through
//                     two names of its folder), which refuses the set before any record is written,
//                     and so does a file of someone else's found at a target in a sticky folder. A
//                     rename refused before any old file was replaced takes the commit back (the new
//                     files already at free names go back to their temporary names), so every old
//                     file stays; one refused after cannot be undone (no old file is kept): the set
//                     stays committed, the failure says so, and the next save or read in its folders
//                     completes it. A folder removed under the commit is told as gone, with what
//                     became of the files. A set whose records the folder's group could not read
//                     (its writer is not in that group, which may replace files there) is refused
//                     before anything is renamed, leaving no record. The new files of sets cut
//                     short before it that may still replace its files are named in its record, so
//                     that whichever is completed first it ends after them (EarlierSets,
//                     replacement_folder.h), found in the tidy's own listing: one listing of each
//                     folder a commit, on every disk. Where a file named like a record that may name
//                     them cannot be read, or more than kMaxEarlierNewFiles wait for one file, the
//                     set is refused before any record is written. Once every file is in place,
//                     what the person's copied records in its folders said of them is superseded
//                     (replacement_folder.h).
//
// Waiting for folders other saves hold takes at most kLockWait over the whole set, from begin() to
// commit(), however many folders it spans.
//
// A commit holds the lock of every folder of the set (folder_lock.h), taken in the order of what the
// folders are, from before its records are written until the last of them is gone: two sets
// committed into one folder (two windows, two machines, two people, or the program and a script)
// never mix. A set whose lock cannot be had in one of its folders (another save holds it past the
// wait, its lock file cannot be opened, is not the folder's lock, the file system refuses locks, the
// folder is a hard-linked copy of another) is refused with the cause and every file left as it was:
// no set is ever made unlocked. Once its records are written and held, every folder's lock file is
// checked to be the one held: where one was removed or replaced meanwhile, another program may be
// committing there under the new one, and the commit is taken back before anything is renamed.
// When the process is killed during a commit,
// the next replacement in one of its folders (or a reader's tidyBeforeReading) finds the records
// with nobody holding them and completes the set if it was committed, or drops its new files if
// it was not.
class FileSetReplacement {
  public:
    FileSetReplacement() = default;
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;
    ~FileSetReplacement();

    struct Failure {
        std::size_t index; // the target the failure concerns
        std::string text;
    };
    // Adds a target; its index is the number of targets added before it. The targets are different
    // files (the callers refuse two names of one file before they make a set).
    std::size_t add(std::filesystem::path path);
    std::size_t size() const { return files_.size(); }
    std::optional<Failure> begin();
    void write(std::size_t index, std::string_view bytes);
    std::optional<Failure> commit();

    // For tests: called before each rename of a new file over its target, with the target's
    // index; false makes that rename fail as a refusal of the system would.
    static void setRenameCheckForTesting(bool (*check)(std::size_t index));

  private:
    // The targets' folders, each once, in the order of the targets.
    std::vector<std::filesystem::path> folders() const;
    // The target `index` checked as FileReplacement checks it, and as one of a set.
    std::optional<std::string> check(std::size_t index);
    void abandon();
    std::vector<std::unique_ptr<FileReplacement>> files_;
    std::vector<replacement::FolderId> folderIds_; // each file's folder, as begin() found it
    bool begun_ = false;
    replacement::WaitBudget budget_; // what begin() and commit() may still wait, together
};

} // namespace quellsim
