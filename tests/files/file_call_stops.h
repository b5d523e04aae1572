#pragma once
// Real kills at every rename, link and removal a piece of work makes. The test executable puts its
// own rename(), renameat(), renameat2(), link(), linkat(), unlink(), unlinkat() and remove() in
// front of the C library's (the program's and the standard library's calls reach them first);
// each passes the call on unless a child process has asked otherwise:
//   killedAtFileCall(n, work)   runs `work` in a child process that stops itself just before its
//                               n-th such call (counted from 0), and kills it there with SIGKILL;
//                               what the kill left is on the disk when it returns
//   RefusedLinks refused(EPERM) while it lives, link() and linkat() fail as on a file system
//                               without second names
//   RefusedUnshare refused(EPERM)
//                               while it lives, unshare() fails, as in a sandbox that forbids it:
//                               no thread of the program gets a umask of its own
//   PausedWork paused(at, work) runs `work` in a child process that stops just before the first
//                               such call `at` accepts, until paused.goOn() lets it finish
//   DyingAtFileCalls dying(at)  while it lives, the process (a child of the test's) kills itself
//                               with SIGKILL just before any such call `at` accepts
// It also puts its own stat(), lstat(), fstatat(), open(), openat(), read(), fcntl(), fdopendir(),
// fgetxattr(), lgetxattr(), fpathconf(), fchmod(), fchown(), fsetxattr() and fremovexattr() in
// front, so that a look can fail as on a disk or a network folder that answers with an error, a lock
// as on a file system that refuses locks, a change of a file's permissions as on a disk that keeps
// none, and a folder can take only short names:
//   FailedLooks f(LookCall::Stat, folder, which, EIO)
//                               while it lives, every such call at a name in `folder` (its real
//                               path) that `which` accepts fails with the error; f.failed() counts
//                               the calls it failed. LookCall::Lock fails every lock taken, tested
//                               or let go (fcntl) on a file open under such a name; LookCall::List
//                               the listing of `folder` itself (fdopendir), as a look at ".";
//                               LookCall::ListCut cuts a listing of `folder` short: the names
//                               `which` accepts are never given, and the listing ends with the
//                               error where it would have ended; LookCall::Acl a read of the access
//                               control list (fgetxattr) of a file open under such a name, or of
//                               `folder` itself as ".", or at such a name (lgetxattr);
//                               LookCall::Change every change of the owner, group, mode or access
//                               control list (fchown, fchmod, fsetxattr, fremovexattr) of a file
//                               open under such a name (one made without a name yet is
//                               "#<number> (deleted)"); LookCall::Owner only the changes of its
//                               owner or group (fchown), so that a test sees them apart from the
//                               changes of its permissions; LookCall::ListChange only the changes
//                               of its access control list (fsetxattr and fremovexattr of system.*
//                               names), so that they fail with an error of their own (EACCES, as
//                               on a disk that keeps extended attributes read-only);
//                               LookCall::Attribute a read (lgetxattr) of a user.* extended
//                               attribute at such a name, or a write of one (fsetxattr) on a file
//                               open under such a name, as on a disk that fails or refuses a file's
//                               tags while it keeps its access control list; LookCall::Mode only
//                               the changes of its mode (fchmod), as on a disk that refuses a new
//                               file other permissions but gives it the group the system lets;
//                               LookCall::Plain fails no call, but a file made (open(), openat())
//                               at such a name, or without a name in `folder`, is made without its
//                               set-ID and sticky bits, as bindfs makes every file.
//                               Several may live at once, each failing its own calls; a `which`
//                               that accepts nothing sees every call
//   ShownList s(folder, which, bytes)
//                               while it lives, a read of the access control list (lgetxattr) at a
//                               name in `folder` that `which` accepts gives `bytes`, as a disk that
//                               answers with a list in a form of its own would
//   OneOwner o(folder, owner)  while it lives, every file in `folder` (its real path), the folder
//                               itself included, shows as `owner`'s to stat(), lstat(), fstatat()
//                               and fstat(), as on a disk that gives every file one owner (FAT
//                               through FUSE, a network share mapping every user to one); what the
//                               system lets each one do stays as it is
//   BeforeMaking b(folder, which, action)
//                               while it lives, `action` runs once, just before the first open() or
//                               openat() that may make a file (O_CREAT) at a name in `folder` that
//                               `which` accepts, or linkat() that gives a file made without a name
//                               such a name: another program's work at that very moment
//   FolderNameLimit l(folder, n)
//                               while it lives, the system says (fpathconf) that `folder` takes
//                               names of at most `n` bytes, as a file system of short names would;
//                               with a FailedLooks of LookCall::Open refusing longer names there
//                               (ENAMETOOLONG), the folder is one

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quellsim::test {

struct FileCallKill {
    enum class Ended { Killed, Finished, Failed } ended = Ended::Failed;
    // The call the child was killed before, as "rename <from> -> <to>" or "unlink <name>".
    std::string call;
};

FileCallKill killedAtFileCall(int n, const std::function<void()>& work);

enum class LookCall {
    Stat,
    Open,
    Read,
    Lock,
    List,
    ListCut,
    Acl,
    Change,
    Owner,
    ListChange,
    Attribute,
    Mode,
    Plain
};

struct LookRule;

class FailedLooks {
  public:
    FailedLooks(LookCall call, std::filesystem::path folder,
                std::function<bool(const std::string& name)> which, int error);
    ~FailedLooks();
    FailedLooks(const FailedLooks&) = delete;
    FailedLooks& operator=(const FailedLooks&) = delete;
    int failed() const;

  private:
    LookRule* rule_;
};

struct ShownListRule;

class ShownList {
  public:
    ShownList(std::filesystem::path folder, std::function<bool(const std::string& name)> which,
              std::vector<unsigned char> bytes);
    ~ShownList();
    ShownList(const ShownList&) = delete;
    ShownList& operator=(const ShownList&) = delete;
    // How many reads it answered.
    int shown() const;

  private:
    ShownListRule* rule_;
};

struct OwnerRule;

class OneOwner {
  public:
    OneOwner(std::filesystem::path folder, uid_t owner);
    ~OneOwner();
    OneOwner(const OneOwner&) = delete;
    OneOwner& operator=(const OneOwner&) = delete;

  private:
    OwnerRule* rule_;
};

struct MakingRule;

class BeforeMaking {
  public:
    BeforeMaking(std::filesystem::path folder, std::function<bool(const std::string& name)> which,
                 std::function<void()> action);
    ~BeforeMaking();
    BeforeMaking(const BeforeMaking&) = delete;
    BeforeMaking& operator=(const BeforeMaking&) = delete;
    bool ran() const;

  private:
    MakingRule* rule_;
};

class DyingAtFileCalls {
  public:
    // `at` is given each call as PausedWork's is.
    explicit DyingAtFileCalls(std::function<bool(const std::string& call)> at);
    ~DyingAtFileCalls();
    DyingAtFileCalls(const DyingAtFileCalls&) = delete;
    DyingAtFileCalls& operator=(const DyingAtFileCalls&) = delete;

  private:
    std::function<bool(const std::string&)> at_;
};

class PausedWork {
  public:
    // `at` is given each call as "rename <from> -> <to>", "link <from> -> <to>" or "unlink <name>";
    // `work` gives the child's exit status.
    PausedWork(std::function<bool(const std::string& call)> at, const std::function<int()>& work);
    ~PausedWork();
    PausedWork(const PausedWork&) = delete;
    PausedWork& operator=(const PausedWork&) = delete;
    // Stopped before the call, which is given; empty when the work ended without making one.
    const std::string& call() const { return call_; }
    bool paused() const { return !call_.empty(); }
    // Lets it go on and waits for its end: its exit status, or -1 when it did not exit.
    int goOn();

  private:
    int child_ = -1;
    int status_ = -1;
    std::string call_;
};

struct NameLimitRule;

class FolderNameLimit {
  public:
    FolderNameLimit(std::filesystem::path folder, long limit);
    ~FolderNameLimit();
    FolderNameLimit(const FolderNameLimit&) = delete;
    FolderNameLimit& operator=(const FolderNameLimit&) = delete;

  private:
    NameLimitRule* rule_;
};

class RefusedLinks {
  public:
    explicit RefusedLinks(int error);
    ~RefusedLinks();
    RefusedLinks(const RefusedLinks&) = delete;
    RefusedLinks& operator=(const RefusedLinks&) = delete;
};

class RefusedUnshare {
  public:
    explicit RefusedUnshare(int error);
    ~RefusedUnshare();
    RefusedUnshare(const RefusedUnshare&) = delete;
    RefusedUnshare& operator=(const RefusedUnshare&) = delete;
};

} // namespace quellsim::test
