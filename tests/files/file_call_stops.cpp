#include "file_call_stops.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <vector>

namespace quellsim::test {

// The looks that fail while a FailedLooks lives.
struct LookRule {
    LookCall call;
    std::string folder;
    std::function<bool(const std::string&)> which;
    int error;
    int failed = 0;
};

// The owner every file of a folder shows while a OneOwner lives.
struct OwnerRule {
    std::string folder;
    uid_t owner;
};

// The action run before a file is made, while a BeforeMaking lives.
struct MakingRule {
    std::string folder;
    std::function<bool(const std::string&)> which;
    std::function<void()> action;
    bool ran = false;
};

// The list the reads at some names of a folder give, while a ShownList lives.
struct ShownListRule {
    std::string folder;
    std::function<bool(const std::string&)> which;
    std::vector<unsigned char> bytes;
    int shown = 0;
};

// The name limit a folder is said to have, while a FolderNameLimit lives.
struct NameLimitRule {
    std::string folder;
    long limit;
};

namespace {

// Set in the child only: the call that stops it, and where it says which call that is.
int stopAt = -1;
int counted = 0;
int reportFd = -1;
int linkError = 0;
int unshareError = 0;
// Set in a paused child only: the calls it stops before, until it has stopped once.
std::function<bool(const std::string&)>* pauseAt = nullptr;
// Set while a DyingAtFileCalls lives: the calls the process dies before.
std::function<bool(const std::string&)>* dieAt = nullptr;

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::vector<LookRule*> lookRules; // every FailedLooks alive, each failing its own calls
bool inRule = false;              // the rule's own calls pass

std::string linkOf(const std::string& proc) {
    char target[4096];
    const ssize_t n = ::readlink(proc.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool anyRuleFor(LookCall call) {
    return std::any_of(lookRules.begin(), lookRules.end(),
                       [call](const LookRule* r) { return r->call == call; });
}

// Whether a `call` at `name` (relative to the folder open as `dirFd`) fails; sets errno when it does.
bool failsAt(LookCall call, int dirFd, const char* name) {
    if (inRule || !name || !anyRuleFor(call))
        return false;
    inRule = true;
    std::string path = name;
    if (path.empty() || path.front() != '/')
        path = (dirFd == AT_FDCWD ? linkOf("/proc/self/cwd")
                                  : linkOf("/proc/self/fd/" + std::to_string(dirFd))) +
               "/" + path;
    const std::size_t slash = path.rfind('/');
    LookRule* failing = nullptr;
    for (LookRule* rule : lookRules)
        if (!failing && rule->call == call && path.compare(0, slash, rule->folder) == 0 &&
            slash == rule->folder.size() && rule->which(path.substr(slash + 1)))
            failing = rule;
    inRule = false;
    if (!failing)
        return false;
    ++failing->failed;
    errno = failing->error;
    return true;
}

// The mode an open() was given: there only when it may make a file.
mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// The lock commands of fcntl(); the others pass whatever rule holds.
bool isLockCommand(int cmd) {
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW ||
           cmd == F_OFD_GETLK;
}

bool lockFails(int fd, int cmd) {
    if (inRule || !isLockCommand(cmd) || !anyRuleFor(LookCall::Lock))
        return false;
    inRule = true;
    const std::string path = linkOf("/proc/self/fd/" + std::to_string(fd));
    inRule = false;
    return !path.empty() && failsAt(LookCall::Lock, AT_FDCWD, path.c_str());
}

// A call of kind `call` on the file open as `fd`: a folder's is a call at its ".".
bool callFailsOn(LookCall call, int fd) {
    if (inRule || !anyRuleFor(call))
        return false;
    inRule = true;
    std::string path = linkOf("/proc/self/fd/" + std::to_string(fd));
    struct stat st {};
    if (!path.empty() && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        path += "/.";
    inRule = false;
    return !path.empty() && failsAt(call, AT_FDCWD, path.c_str());
}

// Whether an extended attribute's name is one the system keeps a file's access in.
bool isListName(const char* name) {
    return name && std::strncmp(name, "system.", 7) == 0;
}

bool listingFails(int fd) {
    if (inRule || !anyRuleFor(LookCall::List))
        return false;
    inRule = true;
    const std::string path = linkOf("/proc/self/fd/" + std::to_string(fd));
    inRule = false;
    return !path.empty() && failsAt(LookCall::List, AT_FDCWD, (path + "/.").c_str());
}

std::vector<ShownListRule*> shownListRules;

// The rule that gives the list read at `path` (a file's own list), else nullptr.
ShownListRule* shownListAt(const char* path, const char* name) {
    if (inRule || !path || shownListRules.empty() || !name ||
        std::string_view(name) != "system.posix_acl_access")
        return nullptr;
    inRule = true;
    std::string full = path;
    if (full.empty() || full.front() != '/')
        full = linkOf("/proc/self/cwd") + "/" + full;
    const std::size_t slash = full.rfind('/');
    ShownListRule* found = nullptr;
    for (ShownListRule* rule : shownListRules)
        if (!found && full.compare(0, slash, rule->folder) == 0 && slash == rule->folder.size() &&
            rule->which(full.substr(slash + 1)))
            found = rule;
    inRule = false;
    return found;
}

std::vector<MakingRule*> makingRules;
std::vector<NameLimitRule*> nameLimitRules;

// The limit a rule gives the folder open as `fd`, else 0.
long nameLimitOf(int fd) {
    if (inRule || nameLimitRules.empty())
        return 0;
    inRule = true;
    const std::string path = linkOf("/proc/self/fd/" + std::to_string(fd));
    long limit = 0;
    for (const NameLimitRule* rule : nameLimitRules)
        if (rule->folder == path)
            limit = rule->limit;
    inRule = false;
    return limit;
}

std::vector<OwnerRule*> ownerRules;

// Gives `st`, what a look at `name` (relative to the folder open as `dirFd`; the file open as `fd`
// where `name` is null) found, the owner a rule shows for it: for a file in its folder, or the
// folder itself.
void showOwner(int dirFd, const char* name, int fd, struct stat* st) {
    if (inRule || ownerRules.empty())
        return;
    inRule = true;
    std::string path = name ? name : linkOf("/proc/self/fd/" + std::to_string(fd));
    if (name && (path.empty() || path.front() != '/'))
        path = (dirFd == AT_FDCWD ? linkOf("/proc/self/cwd")
                                  : linkOf("/proc/self/fd/" + std::to_string(dirFd))) +
               "/" + path;
    while (path.size() > 1 && (path.ends_with("/.") || path.back() == '/'))
        path.resize(path.size() - (path.back() == '/' ? 1 : 2));
    const std::string parent = path.substr(0, path.rfind('/'));
    for (const OwnerRule* rule : ownerRules)
        if (path == rule->folder || parent == rule->folder)
            st->st_uid = rule->owner;
    inRule = false;
}

// Runs the action of a rule whose folder and name are those of the file `name` (relative to the
// folder open as `dirFd`) about to be made.
void beforeMaking(int dirFd, const char* name, int flags) {
    if (inRule || !name || (flags & O_CREAT) == 0 || makingRules.empty())
        return;
    inRule = true;
    std::string path = name;
    if (path.empty() || path.front() != '/')
        path = (dirFd == AT_FDCWD ? linkOf("/proc/self/cwd")
                                  : linkOf("/proc/self/fd/" + std::to_string(dirFd))) +
               "/" + path;
    const std::size_t slash = path.rfind('/');
    for (MakingRule* rule : makingRules)
        if (!rule->ran && path.compare(0, slash, rule->folder) == 0 && slash == rule->folder.size() &&
            rule->which(path.substr(slash + 1))) {
            rule->ran = true;
            rule->action();
            break;
        }
    inRule = false;
}

// The listing of a DIR whose folder a ListCut rule names: its rule, else nullptr.
LookRule* cutRuleOf(DIR* dir) {
    if (inRule || !anyRuleFor(LookCall::ListCut))
        return nullptr;
    inRule = true;
    const std::string path = linkOf("/proc/self/fd/" + std::to_string(::dirfd(dir)));
    LookRule* found = nullptr;
    for (LookRule* rule : lookRules)
        if (rule->call == LookCall::ListCut && rule->folder == path)
            found = rule;
    inRule = false;
    return found;
}

// A tag a person or another program put on a file, as against the system's own attributes (its
// access control list among them).
bool isUserAttribute(const char* name) {
    return name && std::string_view(name).starts_with("user.");
}

// The mode a file made at `name` (relative to the folder open as `dirFd`) with `mode` is made with:
// without its set-ID and sticky bits where a Plain rule holds there. The rule's match is no failure,
// and the caller's errno stays as it was.
mode_t plainWhereMade(int dirFd, const char* name, mode_t mode) {
    if ((mode & 07000) == 0)
        return mode;
    const int error = errno;
    const bool plain = failsAt(LookCall::Plain, dirFd, name);
    errno = error;
    return plain ? mode & 0777 : mode;
}

bool readFails(int fd) {
    if (inRule || !anyRuleFor(LookCall::Read))
        return false;
    inRule = true;
    const std::string path = linkOf("/proc/self/fd/" + std::to_string(fd));
    inRule = false;
    return !path.empty() && failsAt(LookCall::Read, AT_FDCWD, path.c_str());
}

// Called before every rename, link and removal: stops the process before the chosen one.
void reached(const char* what, const char* from, const char* to) {
    const auto callOf = [&] {
        return std::string(what) + " " + from + (to ? std::string(" -> ") + to : std::string());
    };
    if (dieAt && (*dieAt)(callOf()))
        ::raise(SIGKILL);
    const bool pause = pauseAt != nullptr;
    if (!pause && (stopAt < 0 || counted++ != stopAt))
        return;
    std::string call = callOf();
    if (pause) {
        if (!(*pauseAt)(call))
            return;
        pauseAt = nullptr;
        call += '\n';
        [[maybe_unused]] const bool told = ::write(reportFd, call.data(), call.size()) > 0;
        ::raise(SIGSTOP);
        return; // going on, once the parent lets it
    }
    call += '\n';
    [[maybe_unused]] const bool told = ::write(reportFd, call.data(), call.size()) > 0;
    ::raise(SIGSTOP);
    // The parent kills it while it stands here; a stop that ends otherwise ends the child too.
    ::_exit(90);
}

} // namespace

FileCallKill killedAtFileCall(int n, const std::function<void()>& work) {
    int report[2];
    FileCallKill result;
    if (::pipe2(report, O_CLOEXEC) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        reportFd = report[1];
        counted = 0;
        stopAt = n;
        work();
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, WUNTRACED) == child) {
        if (WIFSTOPPED(status)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            char buffer[4096];
            const ssize_t got = ::read(report[0], buffer, sizeof buffer);
            if (got > 0)
                result.call.assign(buffer, static_cast<std::size_t>(got) - 1);
            result.ended = FileCallKill::Ended::Killed;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            result.ended = FileCallKill::Ended::Finished;
        }
    }
    ::close(report[0]);
    return result;
}

FailedLooks::FailedLooks(LookCall call, std::filesystem::path folder,
                         std::function<bool(const std::string& name)> which, int error) {
    rule_ = new LookRule{call, folder.string(), std::move(which), error};
    lookRules.push_back(rule_);
}

FailedLooks::~FailedLooks() {
    lookRules.erase(std::find(lookRules.begin(), lookRules.end(), rule_));
    delete rule_;
}

int FailedLooks::failed() const {
    return rule_->failed;
}

DyingAtFileCalls::DyingAtFileCalls(std::function<bool(const std::string& call)> at)
    : at_(std::move(at)) {
    dieAt = &at_;
}

DyingAtFileCalls::~DyingAtFileCalls() {
    dieAt = nullptr;
}

PausedWork::PausedWork(std::function<bool(const std::string& call)> at, const std::function<int()>& work) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return;
    child_ = ::fork();
    if (child_ == 0) {
        ::close(report[0]);
        reportFd = report[1];
        pauseAt = &at;
        ::_exit(work());
    }
    ::close(report[1]);
    int status = 0;
    if (child_ > 0 && ::waitpid(child_, &status, WUNTRACED) == child_) {
        if (WIFSTOPPED(status)) {
            char buffer[4096];
            const ssize_t got = ::read(report[0], buffer, sizeof buffer);
            call_ = got > 0 ? std::string(buffer, static_cast<std::size_t>(got) - 1) : std::string("?");
        } else {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            child_ = -1;
        }
    }
    ::close(report[0]);
}

PausedWork::~PausedWork() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
}

int PausedWork::goOn() {
    if (child_ > 0) {
        ::kill(child_, SIGCONT);
        int status = 0;
        if (::waitpid(child_, &status, 0) == child_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        child_ = -1;
    }
    return status_;
}

OneOwner::OneOwner(std::filesystem::path folder, uid_t owner) {
    rule_ = new OwnerRule{folder.string(), owner};
    ownerRules.push_back(rule_);
}

OneOwner::~OneOwner() {
    ownerRules.erase(std::find(ownerRules.begin(), ownerRules.end(), rule_));
    delete rule_;
}

BeforeMaking::BeforeMaking(std::filesystem::path folder, std::function<bool(const std::string& name)> which,
                           std::function<void()> action) {
    rule_ = new MakingRule{folder.string(), std::move(which), std::move(action)};
    makingRules.push_back(rule_);
}

BeforeMaking::~BeforeMaking() {
    makingRules.erase(std::find(makingRules.begin(), makingRules.end(), rule_));
    delete rule_;
}

bool BeforeMaking::ran() const {
    return rule_->ran;
}

ShownList::ShownList(std::filesystem::path folder, std::function<bool(const std::string& name)> which,
                     std::vector<unsigned char> bytes) {
    rule_ = new ShownListRule{folder.string(), std::move(which), std::move(bytes)};
    shownListRules.push_back(rule_);
}

ShownList::~ShownList() {
    shownListRules.erase(std::find(shownListRules.begin(), shownListRules.end(), rule_));
    delete rule_;
}

int ShownList::shown() const {
    return rule_->shown;
}

FolderNameLimit::FolderNameLimit(std::filesystem::path folder, long limit) {
    rule_ = new NameLimitRule{folder.string(), limit};
    nameLimitRules.push_back(rule_);
}

FolderNameLimit::~FolderNameLimit() {
    nameLimitRules.erase(std::find(nameLimitRules.begin(), nameLimitRules.end(), rule_));
    delete rule_;
}

RefusedLinks::RefusedLinks(int error) {
    linkError = error;
}

RefusedLinks::~RefusedLinks() {
    linkError = 0;
}

RefusedUnshare::RefusedUnshare(int error) {
    unshareError = error;
}

RefusedUnshare::~RefusedUnshare() {
    unshareError = 0;
}

} // namespace quellsim::test

using quellsim::test::beforeMaking;
using quellsim::test::callFailsOn;
using quellsim::test::cutRuleOf;
using quellsim::test::failsAt;
using quellsim::test::isListName;
using quellsim::test::isUserAttribute;
using quellsim::test::linkError;
using quellsim::test::listingFails;
using quellsim::test::lockFails;
using quellsim::test::LookCall;
using quellsim::test::LookRule;
using quellsim::test::modeOf;
using quellsim::test::nameLimitOf;
using quellsim::test::plainWhereMade;
using quellsim::test::reached;
using quellsim::test::readFails;
using quellsim::test::real;
using quellsim::test::shownListAt;
using quellsim::test::ShownListRule;
using quellsim::test::showOwner;
using quellsim::test::unshareError;

extern "C" {

int rename(const char* from, const char* to) noexcept {
    reached("rename", from, to);
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept {
    reached("rename", from, to);
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) noexcept {
    reached("rename", from, to);
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFd, from, toFd, to,
                                                                                    flags);
}

int unshare(int flags) noexcept {
    if (unshareError) {
        errno = unshareError;
        return -1;
    }
    return real<int (*)(int)>("unshare")(flags);
}

int link(const char* from, const char* to) noexcept {
    reached("link", from, to);
    if (linkError) {
        errno = linkError;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
    reached("link", from, to);
    // A file made without a name is made, as far as anyone can see, when it is given one.
    beforeMaking(toFd, to, O_CREAT);
    if (linkError) {
        errno = linkError;
        return -1;
    }
    return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFd, from, toFd, to, flags);
}

int unlink(const char* name) noexcept {
    reached("unlink", name, nullptr);
    return real<int (*)(const char*)>("unlink")(name);
}

int unlinkat(int fd, const char* name, int flags) noexcept {
    reached("unlink", name, nullptr);
    return real<int (*)(int, const char*, int)>("unlinkat")(fd, name, flags);
}

int remove(const char* name) noexcept {
    reached("unlink", name, nullptr);
    return real<int (*)(const char*)>("remove")(name);
}

int stat(const char* path, struct stat* st) noexcept {
    if (failsAt(LookCall::Stat, AT_FDCWD, path))
        return -1;
    const int done = real<int (*)(const char*, struct stat*)>("stat")(path, st);
    if (done == 0)
        showOwner(AT_FDCWD, path, -1, st);
    return done;
}

int lstat(const char* path, struct stat* st) noexcept {
    if (failsAt(LookCall::Stat, AT_FDCWD, path))
        return -1;
    const int done = real<int (*)(const char*, struct stat*)>("lstat")(path, st);
    if (done == 0)
        showOwner(AT_FDCWD, path, -1, st);
    return done;
}

int fstatat(int fd, const char* name, struct stat* st, int flags) noexcept {
    if (failsAt(LookCall::Stat, fd, name))
        return -1;
    const int done = real<int (*)(int, const char*, struct stat*, int)>("fstatat")(fd, name, st, flags);
    if (done == 0)
        showOwner(fd, name, fd, st);
    return done;
}

int fstat(int fd, struct stat* st) noexcept {
    const int done = real<int (*)(int, struct stat*)>("fstat")(fd, st);
    if (done == 0)
        showOwner(AT_FDCWD, nullptr, fd, st);
    return done;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (failsAt(LookCall::Open, AT_FDCWD, path))
        return -1;
    beforeMaking(AT_FDCWD, path, flags);
    return real<int (*)(const char*, int, ...)>("open")(path, flags, plainWhereMade(AT_FDCWD, path, mode));
}

int openat(int fd, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (failsAt(LookCall::Open, fd, name))
        return -1;
    beforeMaking(fd, name, flags);
    return real<int (*)(int, const char*, int, ...)>("openat")(fd, name, flags,
                                                               plainWhereMade(fd, name, mode));
}

// The argument, when there is one, passed on as the C library's own fcntl() takes it.
int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* const arg = va_arg(args, void*);
    va_end(args);
    if (lockFails(fd, cmd))
        return -1;
    return real<int (*)(int, int, ...)>("fcntl")(fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* const arg = va_arg(args, void*);
    va_end(args);
    if (lockFails(fd, cmd))
        return -1;
    return real<int (*)(int, int, ...)>("fcntl64")(fd, cmd, arg);
}

DIR* fdopendir(int fd) {
    if (listingFails(fd))
        return nullptr;
    return real<DIR* (*)(int)>("fdopendir")(fd);
}

// A listing cut short: the names its rule accepts are never given, and it ends with the error.
struct dirent* readdir(DIR* dir) {
    const auto next = real<struct dirent* (*)(DIR*)>("readdir");
    LookRule* const cut = cutRuleOf(dir);
    for (;;) {
        errno = 0;
        struct dirent* entry = next(dir);
        if (!cut)
            return entry;
        if (!entry) {
            if (errno == 0) {
                ++cut->failed;
                errno = cut->error;
            }
            return nullptr;
        }
        if (!cut->which(entry->d_name))
            return entry;
    }
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
    if (callFailsOn(LookCall::Acl, fd))
        return -1;
    return real<ssize_t (*)(int, const char*, void*, size_t)>("fgetxattr")(fd, name, value, size);
}

ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept {
    if (failsAt(LookCall::Acl, AT_FDCWD, path))
        return -1;
    if (isUserAttribute(name) && failsAt(LookCall::Attribute, AT_FDCWD, path))
        return -1;
    if (ShownListRule* shown = shownListAt(path, name)) {
        ++shown->shown;
        if (size == 0)
            return static_cast<ssize_t>(shown->bytes.size());
        if (size < shown->bytes.size()) {
            errno = ERANGE;
            return -1;
        }
        std::copy(shown->bytes.begin(), shown->bytes.end(), static_cast<unsigned char*>(value));
        return static_cast<ssize_t>(shown->bytes.size());
    }
    return real<ssize_t (*)(const char*, const char*, void*, size_t)>("lgetxattr")(path, name, value, size);
}

long fpathconf(int fd, int name) noexcept {
    if (name == _PC_NAME_MAX)
        if (const long limit = nameLimitOf(fd); limit > 0)
            return limit;
    return real<long (*)(int, int)>("fpathconf")(fd, name);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    if ((isListName(name) && callFailsOn(LookCall::ListChange, fd)) || callFailsOn(LookCall::Change, fd))
        return -1;
    if (isUserAttribute(name) && callFailsOn(LookCall::Attribute, fd))
        return -1;
    return real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value, size,
                                                                                  flags);
}

int fremovexattr(int fd, const char* name) noexcept {
    if ((isListName(name) && callFailsOn(LookCall::ListChange, fd)) || callFailsOn(LookCall::Change, fd))
        return -1;
    return real<int (*)(int, const char*)>("fremovexattr")(fd, name);
}

int fchmod(int fd, mode_t mode) noexcept {
    if (callFailsOn(LookCall::Change, fd) || callFailsOn(LookCall::Mode, fd))
        return -1;
    return real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    if (callFailsOn(LookCall::Change, fd) || callFailsOn(LookCall::Owner, fd))
        return -1;
    return real<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

ssize_t read(int fd, void* buffer, size_t size) {
    if (readFails(fd))
        return -1;
    return real<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
}

} // extern "C"
