#pragma once
// The peak resident memory a piece of work adds, measured in a child process of its own (Linux):
// the child hands back what earlier work freed, resets its peak, runs the work and reports how far
// its peak rose above where it started. Shared by the tests and the benchmarks of memory bounds.

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace quellsim::test {

// The address sanitizer keeps freed memory in quarantine, so peaks under it say nothing about what
// the program holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeaksMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPeaksMeasurable = false;
#else
inline constexpr bool kPeaksMeasurable = true;
#endif
#else
inline constexpr bool kPeaksMeasurable = true;
#endif

// A "Vm...:" figure of /proc/self/status in KiB; -1 when it is not there.
inline long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::size_t n = std::strlen(field);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return -1;
}

// In KiB; -1 when `work` returned false or the child could not report.
inline long peakGrowthKiB(const std::function<bool()>& work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS:");
        long growth = work() ? statusKiB("VmHWM:") - before : -1;
        (void)!::write(fds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(fds[1]);
    long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
        growth = -1;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}

} // namespace quellsim::test
