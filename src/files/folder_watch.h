#pragma once
// The names made in a folder from a moment on, where the system can tell every one of them: a set
// being written learns of the records that other sets committed into its folders meanwhile without
// reading the folder's whole listing again, which in a folder of thousands of files costs more than
// the rest of its commit.

#include <optional>
#include <string>
#include <vector>

namespace quellsim::replacement {

// Watches the folder open as `folderFd` from its making on, where the system reports every name
// made there by any program: a folder on a disk of this machine (ext4, XFS, Btrfs, tmpfs...), whose
// every change goes through this machine's kernel, whoever makes it (a network file system's server
// included). On any other disk (a network file system, FUSE), or where the system gives no watch
// (too many in use, no permission to read the folder), it watches nothing.
class FolderWatch {
  public:
    explicit FolderWatch(int folderFd);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Every name made in the folder (created, linked or renamed there) since the watch was made; none
    // where they cannot all be told (nothing watched, events lost, the watch gone).
    std::optional<std::vector<std::string>> namesMade();

    // For tests: while true, no folder is watched, as on a disk of another machine's.
    static void setUnwatchedForTesting(bool unwatched);

  private:
    int fd_ = -1;    // the watching instance, where there is one
    int watch_ = -1; // its watch of the folder
};

} // namespace quellsim::replacement
