#pragma once
// Several files replaced as one: either every target gets its new content or every one keeps its
// old content, whatever fails (a refused target, a full disk, a failed rename) and even when the
// process is killed part way.

#include "common/file_replacement.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

//   FileSetReplacement set;  set.add(a); set.add(b);
//   set.begin()       every folder of the set tidied, then every target checked as
//                     FileReplacement checks it, then every temporary made; a refusal names the
//                     target (its index) and makes nothing
//   set.write(i, s)   appends to target i's temporary file
//   set.commit()      every temporary written out and synced before the first rename; a failure
//                     before the renames leaves every old file; a failed rename puts back the ones
//                     already replaced (each old file is kept under a second name until the end,
//                     or, where the file system has no second names, moved aside just before its
//                     new file goes in)
//
// Waiting for folders other saves hold takes at most kLockWait over the whole set, from begin() to
// commit(), however many folders it spans.
//
// A commit holds the lock of every folder of the set, taken in a fixed order, from before the old
// files are kept until the last of them is gone: two sets committed into one folder (two windows,
// or the program and a script) never mix, and the files one keeps are never seen by another.
// Between the first and the last rename the set is described by a journal in each of its folders.
// When the process is killed there, the next replacement in one of those folders (or a reader's
// tidyBeforeReading) finds the journal with nobody holding it and completes the set: the new
// files still waiting are renamed over their targets, so the set is wholly new. A journal missing
// from a folder of the set, or a new file neither waiting nor in place, means the renames never
// began: the journal is dropped, and the old set stays whole.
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
    // For tests: the call that keeps an old file under a second name (link()); -1 with errno set
    // makes it fail as a file system without hard links would.
    static void setLinkForTesting(int (*link)(const char* from, const char* to));

  private:
    struct Kept;
    std::optional<Failure> renameAll(std::vector<Kept>& kept);
    void abandon();
    std::vector<std::unique_ptr<FileReplacement>> files_;
    std::string tag_;
    bool begun_ = false;
    replacement::WaitBudget budget_; // what begin() and commit() may still wait, together
};

} // namespace quellsim
