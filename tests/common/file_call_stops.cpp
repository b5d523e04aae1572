/*
 * Puts the test executable's own rename, link and removal calls in front of the C library's, so a
 * forked child can be stopped just before its n-th such call and killed there, leaving the disk as
 * a sudden kill would. Each wrapper first calls reached(), which counts calls in the child and, at
 * the chosen one, writes the call to a pipe and stops itself. killedAtFileCall waits for that
 * stop, kills the child and reads what it wrote. While a RefusedLinks lives, the link calls fail
 * with its error.
 */
#include "file_call_stops.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellsim::test {
namespace {

// Set in the child only: the call that stops it, and where it says which call that is.
int stopAt = -1;
int counted = 0;
int reportFd = -1;
// 0 passes links through; any other value is the errno that link() and linkat() fail with.
int linkError = 0;

// RTLD_NEXT finds the next definition after this executable, the C library's, so a wrapper never
// calls itself.
template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Called before every rename, link and removal: stops the process before the chosen one.
void reached(const char* what, const char* from, const char* to) {
    // stopAt stays -1 outside the child, so nothing is counted there. With n = 2, the calls
    // counted 0 and 1 pass and the third stops.
    if (stopAt < 0 || counted++ != stopAt)
        return;
    std::string call = std::string(what) + " " + from + (to ? std::string(" -> ") + to : std::string());
    call += '\n';
    // The call is written before the stop, so it waits in the pipe when the parent reads it.
    [[maybe_unused]] const bool told = ::write(reportFd, call.data(), call.size()) > 0;
    ::raise(SIGSTOP);
    // The parent kills it while it stands here; a stop that ends otherwise ends the child too.
    ::_exit(90);
}

} // namespace

FileCallKill killedAtFileCall(int n, const std::function<void()>& work) {
    int report[2];
    FileCallKill result;
    // Without a pipe, no child is made and ended stays Failed.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        reportFd = report[1];
        counted = 0;
        stopAt = n;
        // If the work returns without reaching the n-th call, _exit(0) ends the child without
        // running its exit handlers, and the parent sees Finished.
        work();
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    // WUNTRACED makes waitpid return on the child's SIGSTOP as well as on its exit.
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
            // Only exit status 0 counts as Finished; any other exit, such as 90 from a stop ended
            // otherwise, leaves Failed.
            result.ended = FileCallKill::Ended::Finished;
        }
    }
    ::close(report[0]);
    return result;
}

RefusedLinks::RefusedLinks(int error) {
    linkError = error;
}

RefusedLinks::~RefusedLinks() {
    // Clearing to 0 lets links reach the C library again.
    linkError = 0;
}

} // namespace quellsim::test

using quellsim::test::linkError;
using quellsim::test::reached;
using quellsim::test::real;

extern "C" {

int rename(const char* from, const char* to) noexcept {
    reached("rename", from, to);
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

// Every rename variant reports itself as "rename", with the names as given, not resolved against
// the folder descriptors.
int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept {
    reached("rename", from, to);
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) noexcept {
    reached("rename", from, to);
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFd, from, toFd, to,
                                                                                    flags);
}

int link(const char* from, const char* to) noexcept {
    reached("link", from, to);
    // reached() comes first, so a kill can still land on a refused link; a refused link returns -1
    // without touching the disk.
    if (linkError) {
        errno = linkError;
        return -1;
    }
    return real<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
    reached("link", from, to);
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

// remove() is reported as "unlink", like unlink() and unlinkat().
int remove(const char* name) noexcept {
    reached("unlink", name, nullptr);
    return real<int (*)(const char*)>("remove")(name);
}

} // extern "C"
