#pragma once
// One file replaced safely: never half-written, never destroyed before its replacement is
// complete. Several files replaced as one set: file_set_replacement.h. What the replacements leave
// in a folder and how it is judged later: replacement_folder.h.

#include "files/replacement_folder.h"
#include "files/replacers.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// A file replaced safely and written piece by piece: the pieces go to a temporary file in the
// target's folder, and commit() renames it over the target, so the old file survives any failure
// and an abandoned replacement (destroyed without commit) leaves no trace. A symbolic link is
// saved through to the file it names, and a replaced file keeps its permission bits, its access
// control list (or has none, whatever its folder hands new files), every extended attribute the
// process may read and set (its user.* tags; trusted.* ones too where root saves it) and, where the
// process may set them, its owner and group. Where it may not (someone other than
// the owner saves it), the new file is the person's, and its list names the old owner and group
// where its classes would not let them do what they did, so that everyone may read and write it as
// before; on a disk without lists, where the bits alone cannot say that, the save is refused. On a
// disk that refuses or ignores a change of a file's permissions once it is made, the new file is made
// with them; where that cannot keep everyone's access, the save is refused before anything is
// replaced. The set-ID bits,
// which a write takes off, are given once the content is written; where the new file cannot have them (it
// would be another owner's or in another group, its group is not the person's, or the disk will not give
// them), the save is refused before anything is replaced. Only a regular
// file is replaced: a name that leads to a folder, a device, a FIFO or a socket is refused before anything is
// written (kNotARegularFile), and so is a file with other hard links (the other names would keep the old
// content). A file the person may not write, or a folder they may not save into, is refused saying whose it
// is and what they can do; so is a file with a tag the person may not read, or one the disk refuses
// to give the new file, which the save would lose.
//
// The folder's lock is held while the temporary file is made and while it is renamed into place
// (folder_lock.h). Waiting for a folder another save holds takes at most kLockWait over the whole
// replacement, shown through the installed LockWaitHost. Where the lock cannot be had for what the
// folder shows (a file that is not the folder's lock at the lock file's name, a file system that
// refuses locks), the save goes on without it: its rename replaces the file whole, and nothing
// tidies that folder; where the lock file cannot be opened now, another save holds the folder past
// the wait, or the lock file is removed or replaced while the temporary file is made, the save is
// refused with the cause. The rename is made in the very folder the temporary file was made in: a
// folder moved, replaced or removed meanwhile refuses the save, saying so. Once the file is in
// place, a record of the person's copied into the folder with it no longer names it
// (replacement_folder.h).
//
// The target is fixed when the replacement begins: the name made absolute and its links followed,
// so that neither a change of the current folder nor a link changed later moves it.
//
// The temporary file is ".<file name>.quellsim-<tag>.partial", its tag drawn for it alone, held
// as a live writer's (replacement::HeldFile) until it is renamed or removed. Whenever a
// replacement begins in a folder, what replacements whose writers are gone left there is tidied
// first (replacement_folder.h): a set cut short after its commit is completed, one cut short
// before is dropped, and temporary files nobody holds any more are removed.
class FileReplacement {
  public:
    explicit FileReplacement(std::filesystem::path path) : path_(std::move(path)) {}
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();
    // Makes the temporary file; no value on success, else a description of the failure.
    std::optional<std::string> begin();
    // Appends to the temporary file; after a failure the rest is dropped and commit() reports it.
    void write(std::string_view bytes);
    // Completes the file and puts it in place of the target; no value on success.
    std::optional<std::string> commit();

  private:
    friend class FileSetReplacement;
    friend std::optional<std::string> replacementProblem(const std::filesystem::path& path);
    // Checks the target (fixed by fixTarget) as begin() does, making nothing.
    std::optional<std::string> check();
    void fixTarget();
    // Makes the temporary file under `tag`, under the folder's lock `lock`; `taken` is set when the
    // name exists already. `set` words a refusal for a set of files.
    std::optional<std::string> create(const replacement::FolderLock& lock, const std::string& tag,
                                      bool& taken, bool set);
    // Holds the temporary file just made as this writer's, under the folder's lock `lock`; `set`
    // words a refusal for a set of files.
    std::optional<std::string> holdNewFile(const replacement::FolderLock& lock, bool set);
    // Makes the temporary file again with the bits `wanted` from the start, on a disk that refused
    // or ignored giving it them once it was made (create()'s own refusals).
    std::optional<std::string> makeAgain(const replacement::FolderLock& lock,
                                         const replacement::KeptAccess& wanted, bool set);
    // Gives the temporary file, once its content is written, the set-ID bits of the file it
    // replaces, which a write by anyone but root takes off (the set-group-ID bit where its group may
    // run it or the writer is not in it): no value where it has them, else why it cannot keep them.
    std::optional<std::string> keepSetIdBits();
    // Writes out and syncs the temporary file; it stays locked until it is renamed or removed. A
    // file that cannot keep the set-ID bits of the one it replaces is not saved.
    std::optional<std::string> finish();
    // Renames the temporary file over the target, in the folder open as `folderFd` (by path where
    // it is -1). `set` words a refusal for a set of files.
    std::optional<std::string> putInPlace(int folderFd, bool set = false);
    void abandon();
    // Leaves the temporary file where it is, for a set's records to complete later, and lets its
    // lock go.
    void leaveForLater();
    std::filesystem::path folder() const { return target_.parent_path(); }
    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool replacing_ = false; // the target exists: its mode, owner, group, list and attributes are kept
    struct stat old_ {};     // the target as check() found it
    std::vector<unsigned char> list_; // its access control list, stored form; empty where none
    bool tempMade_ = false;
    std::string tempTag_;
    replacement::FileStamp tempStamp_; // the temporary file once written out
    int fd_ = -1;
    replacement::HeldFile held_;        // the temporary file's write lock, kept after fd_ is closed
    replacement::FolderId folderId_;    // the folder the temporary file was made in
    replacement::CopiedRecords copied_; // what begin() found of the person's copied records
    bool failed_ = false;
    int writeError_ = 0;             // why a write failed
    replacement::WaitBudget budget_; // what begin() and commit() may still wait, together
};

// Why a FileReplacement of `path` would be refused (the checks of begin()), found without making
// anything; no value when it would not be. What killed replacements left in the folder is tidied
// first, as begin() does.
std::optional<std::string> replacementProblem(const std::filesystem::path& path);

// Completes or removes what replacements whose writers are gone left in `folder`, as the next
// replacement in it would.
void tidyKilledReplacements(const std::filesystem::path& folder);

// The same for the folder where the file named `file` really is (its links followed): a reader of
// a set of files written together calls it before reading one of them, so that it never reads a
// set whose replacement a kill cut short. The reader may read the file when mayRead(); else it
// shows refusal(): the set cannot be made whole now (a folder of it out of reach, held by another,
// or read-only) and the file is still the set's, or its folder cannot be listed.
replacement::BeforeReading tidyBeforeReading(const std::filesystem::path& file);
// The same within what is left of `budget`: a reader of several files waits at most the one
// allowance for all of them.
replacement::BeforeReading tidyBeforeReading(const std::filesystem::path& file,
                                             replacement::WaitBudget& budget);

// The words a person is shown for a file call the system refused with `error`, saying what failed:
// "Path not found" for a folder that is not there (or a file where a folder should be), a name too
// long, a link loop, "Permission denied", "Device I/O error", a read-only disk, else the cause in
// the program's words with what to try (never the system's own text, which names no way out). A
// reader or writer that has the file's name says it through fileFailureText (files/text_file.h).
std::string whatFailed(int error);

// Writes `content` through a FileReplacement. No value on success, else a description of the
// failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace quellsim
