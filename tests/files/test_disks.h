#pragma once
// Disks of the test's own, as older and network file systems are: one that keeps change times in
// whole seconds (what a change within a second looks like there, and what waiting for the clock
// costs), one whose new files take their folder's group, one that keeps no access control lists,
// ones that refuse every change of a file's permissions once it is made, one that ignores every such
// change, and one that shows every file as one user's.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_call_stops.h"

namespace quellsim::test {

// A small disk mounted at `at` in a mount namespace of the test process's own: ext4 made in a file
// with `makeOptions` and mounted with `mountOptions` (each after a comma) where they are given, else
// a disk in memory of the kind `type` (whose `source` names nothing). Not made (mounted() false) where the
// test is not root, or loop devices or mkfs.ext4 are missing.
class TestDisk {
  public:
    TestDisk(std::filesystem::path at, const std::string& makeOptions, const std::string& type = "ext4",
             const std::string& mountOptions = "")
        : at_(std::move(at)), image_(at_.string() + ".img") {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        std::filesystem::create_directories(at_);
        if (type != "ext4") {
            mounted_ = ::mount("none", at_.c_str(), type.c_str(), 0, nullptr) == 0;
            return;
        }
        const std::string make = "mkfs.ext4 -q -F " + makeOptions + " -O ^has_journal '" + image_.string() +
                                 "' 4M >/dev/null 2>&1";
        const std::string mount = "mount -o loop" + mountOptions + " '" + image_.string() + "' '" +
                                  at_.string() + "' >/dev/null 2>&1";
        mounted_ = std::system(make.c_str()) == 0 && std::system(mount.c_str()) == 0;
    }
    ~TestDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove(image_, ec);
    }
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::filesystem::path at_, image_;
    bool mounted_ = false;
};

// A disk that keeps change times in whole seconds: ext4 with inodes of 128 bytes.
class WholeSecondsDisk : public TestDisk {
  public:
    explicit WholeSecondsDisk(std::filesystem::path at) : TestDisk(std::move(at), "-I 128") {}
};

// A disk whose new files take their folder's group, as a folder with the set-group-ID bit gives
// its own: ext4 mounted with grpid.
class GroupFromFolderDisk : public TestDisk {
  public:
    explicit GroupFromFolderDisk(std::filesystem::path at) : TestDisk(std::move(at), "", "ext4", ",grpid") {}
};

// A disk that keeps permissions and owners but no access control lists: ramfs.
class DiskWithoutLists : public TestDisk {
  public:
    explicit DiskWithoutLists(std::filesystem::path at) : TestDisk(std::move(at), "", "ramfs") {}
};

// A disk that refuses every change of a file's permissions, owner or group once the file is made
// (EPERM) and keeps no access control lists (ENOTSUP), as a FUSE mount made with bindfs
// --chmod-deny --chown-deny --xattr-none does: `folder` is on it, for the calls of this process,
// while this object lives. tried() counts the changes it refused.
class RefusingDisk {
  public:
    explicit RefusingDisk(const std::filesystem::path& folder)
        : changes_(
              LookCall::Change, folder, [](const std::string&) { return true; }, EPERM),
          lists_(
              LookCall::Acl, folder, [](const std::string&) { return true; }, ENOTSUP) {}
    int tried() const { return changes_.failed(); }

  private:
    FailedLooks changes_, lists_;
};

// A disk that refuses every change of a file's permissions once the file is made (EPERM), but gives
// it the owner and group the system lets, keeps no access control lists (ENOTSUP) and makes every
// file without its set-ID and sticky bits, as a FUSE mount made with bindfs --chmod-deny
// --xattr-none does: `folder` is on it, for the calls of this process, while this object lives.
// tried() counts the changes it refused.
class ModeRefusingDisk {
  public:
    explicit ModeRefusingDisk(const std::filesystem::path& folder)
        : modes_(
              LookCall::Mode, folder, [](const std::string&) { return true; }, EPERM),
          lists_(
              LookCall::Acl, folder, [](const std::string&) { return true; }, ENOTSUP),
          listChanges_(
              LookCall::ListChange, folder, [](const std::string&) { return true; }, ENOTSUP),
          plain_(
              LookCall::Plain, folder, [](const std::string&) { return true; }, 0) {}
    int tried() const { return modes_.failed(); }

  private:
    FailedLooks modes_, lists_, listChanges_, plain_;
};

// A disk that refuses every change of a file's permissions, owner or group once the file is made
// (EPERM) and keeps its access control lists read-only: they can be read, and a change of one is
// refused with EACCES, as a FUSE mount made with bindfs --chmod-deny --chown-deny --xattr-ro does:
// `folder` is on it, for the calls of this process, while this object lives.
class ListsReadOnlyDisk {
  public:
    explicit ListsReadOnlyDisk(const std::filesystem::path& folder)
        : lists_(
              LookCall::ListChange, folder, [](const std::string&) { return true; }, EACCES),
          changes_(
              LookCall::Change, folder, [](const std::string&) { return true; }, EPERM) {}
    int listsRefused() const { return lists_.failed(); }

  private:
    FailedLooks lists_, changes_;
};

// A FUSE mount made with bindfs and `options`: the folder `source` seen at `at`, in a mount
// namespace of the test process's own, while this object lives. Not made (mounted() false) where the
// test is not root, or bindfs or FUSE is missing.
class BindfsDisk {
  public:
    BindfsDisk(const std::filesystem::path& source, std::filesystem::path at,
               const std::vector<std::string>& options)
        : at_(std::move(at)) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        std::error_code ec;
        std::filesystem::create_directories(at_, ec);
        struct stat before {};
        if (ec || ::stat(at_.c_str(), &before) != 0)
            return;
        // In the foreground, so that it stays this process's child, to be ended and reaped.
        std::vector<std::string> words = {"bindfs", "-f"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(source.string());
        words.push_back(at_.string());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        bindfs_ = ::fork();
        if (bindfs_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execvp("bindfs", argv.data());
            ::_exit(127);
        }
        // Mounted once the folder at `at` is another disk's; a loaded machine may take a while.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (bindfs_ > 0 && std::chrono::steady_clock::now() < until) {
            struct stat now {};
            if (::stat(at_.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                return;
            }
            if (::waitpid(bindfs_, nullptr, WNOHANG) == bindfs_)
                bindfs_ = -1; // it ended: no bindfs, or no FUSE
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~BindfsDisk() {
        if (mounted_ && ::umount2(at_.c_str(), 0) != 0)
            ::umount2(at_.c_str(), MNT_DETACH);
        if (bindfs_ <= 0)
            return;
        // It ends at the signal, if the unmount has not ended it already; it is reaped either way.
        ::kill(bindfs_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(bindfs_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(bindfs_, SIGKILL);
                ::waitpid(bindfs_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    BindfsDisk(const BindfsDisk&) = delete;
    BindfsDisk& operator=(const BindfsDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::filesystem::path at_;
    pid_t bindfs_ = -1;
    bool mounted_ = false;
};

// A disk that shows every file as one user's, `owner`'s, as a FUSE mount made with bindfs
// --force-user does: the folder `source` seen at `at`, as BindfsDisk. The system judges everyone
// else by the group's and the others' bits there, the user who made a file included, and lets none
// of them change its permissions, owner or group.
class ForcedOwnerDisk : public BindfsDisk {
  public:
    ForcedOwnerDisk(const std::filesystem::path& source, std::filesystem::path at, uid_t owner)
        : BindfsDisk(source, std::move(at), {"--force-user=" + std::to_string(owner)}) {}
};

// A disk that answers every change of a file's permissions as done and keeps them as they were (a
// file keeps the bits it was made with, after the umask), as a FUSE mount made with bindfs
// --chmod-ignore does: the folder `source` seen at `at`, as BindfsDisk. It makes every file without
// its set-ID bits, and keeps owners, groups and access control lists as its folder's disk does.
class ModeIgnoringDisk : public BindfsDisk {
  public:
    ModeIgnoringDisk(const std::filesystem::path& source, std::filesystem::path at)
        : BindfsDisk(source, std::move(at), {"--chmod-ignore"}) {}
};

} // namespace quellsim::test
