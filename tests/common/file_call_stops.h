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
// It also puts its own stat(), lstat(), fstatat(), open(), openat() and read() in front, so that a
// look can fail as on a disk or a network folder that answers with an error:
//   FailedLooks f(LookCall::Stat, folder, which, EIO)
//                               while it lives, every such call at a name in `folder` (its real
//                               path) that `which` accepts fails with the error; f.failed() counts
//                               the calls it failed

#include <filesystem>
#include <functional>
#include <string>

namespace quellsim::test {

struct FileCallKill {
    enum class Ended { Killed, Finished, Failed } ended = Ended::Failed;
    // The call the child was killed before, as "rename <from> -> <to>" or "unlink <name>".
    std::string call;
};

FileCallKill killedAtFileCall(int n, const std::function<void()>& work);

enum class LookCall { Stat, Open, Read };

class FailedLooks {
  public:
    FailedLooks(LookCall call, std::filesystem::path folder,
                std::function<bool(const std::string& name)> which, int error);
    ~FailedLooks();
    FailedLooks(const FailedLooks&) = delete;
    FailedLooks& operator=(const FailedLooks&) = delete;
    int failed() const;
};

class RefusedLinks {
  public:
    explicit RefusedLinks(int error);
    ~RefusedLinks();
    RefusedLinks(const RefusedLinks&) = delete;
    RefusedLinks& operator=(const RefusedLinks&) = delete;
};

} // namespace quellsim::test
