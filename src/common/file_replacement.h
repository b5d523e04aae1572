#pragma once
// Files replaced safely: one file, or several as one set, never leaving a half-written file.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

// A file replaced safely and written piece by piece: the pieces go to a temporary file in the
// target's folder, and commit() renames it over the target, so the old file survives any failure
// and an abandoned replacement (destroyed without commit) leaves no trace. A symbolic link is
// saved through to the file it names, and a replaced file keeps its permission bits and, where the
// process may set them, its owner and group. Only a regular file is replaced: a name that leads to
// a folder, a device, a FIFO or a socket is refused before anything is written (kNotARegularFile),
// and so is a file with other hard links (the other names would keep the old content).
//
// Temporary files are named ".<file name>.<process>-<count>.partial". Whenever a replacement
// begins in a folder, what replacements killed there left behind is tidied first: a set's journal
// of a process that is gone is completed (see FileSetReplacement), then the partial files of
// processes that are gone are removed. A partial file of a process still running is never touched.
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
    std::optional<std::string> check();
    std::optional<std::string> create();
    std::optional<std::string> finish();
    std::optional<std::string> putInPlace();
    void abandon();
    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::filesystem::path backup_;
    bool replacing_ = false; // the target exists: its mode, owner and group are kept
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    bool tempMade_ = false;
    unsigned long long tempInode_ = 0;
    int fd_ = -1;
    bool failed_ = false;
};

// Why a FileReplacement of `path` would be refused (the checks of begin()), found without making
// anything; no value when it would not be. What killed replacements left in the folder is tidied
// first, as begin() does.
std::optional<std::string> replacementProblem(const std::filesystem::path& path);

// Completes or removes what replacements killed in `folder` left there, as the next replacement in
// it would: a reader of a set of files written together calls it first, so that it never reads a
// set whose replacement a kill cut short between two renames.
void tidyKilledReplacements(const std::filesystem::path& folder);

// Writes `content` through a FileReplacement. No value on success, else a description of the
// failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Several files replaced as one: either every target gets its new content or every one keeps its
// old content, whatever fails (a refused target, a full disk, a failed rename) and even when the
// process is killed part way.
//
//   FileSetReplacement set;  set.add(a); set.add(b);
//   set.begin()       every target checked as FileReplacement checks it, then every temporary made;
//                     a refusal names the target (its index) and makes nothing
//   set.write(i, s)   appends to target i's temporary file
//   set.commit()      every temporary written out and synced before the first rename; a failure
//                     before the renames leaves every old file; a failed rename puts back the ones
//                     already replaced (each old file is kept under a second name until the end)
//
// Between the first and the last rename the set is described by a journal in each of its folders
// (".quellsim-set.<process>-<count>.journal", written once every temporary is complete). When the
// process is killed there, the next replacement in one of those folders finds the journal of a
// process that is gone and completes the set: the temporary files still there are renamed over
// their targets, so the set is wholly new. A journal whose temporary files are not all there
// (renamed ones are known by their file) is one whose renames never began; it is dropped, and the
// old set stays whole.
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

    // For tests: called before each rename of a commit with the target's index; false makes that
    // rename fail as a refusal of the system would.
    static void setRenameCheckForTesting(bool (*check)(std::size_t index));

  private:
    void abandon();
    std::vector<std::unique_ptr<FileReplacement>> files_;
    bool begun_ = false;
};

} // namespace quellsim
