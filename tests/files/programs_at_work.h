#pragma once
// Several programs saving sets into the same folders at once, each a child process that may run as
// a user of its own, and what a test learns of them: every set each one tried, when it began and
// ended and what became of it; and, now and then while they stand stopped, what a reader finds in
// their files.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/text_file.h"
#include "replacement_fixture.h"

namespace quellsim::test {

// The clock every program of a test reads: nanoseconds since the machine started.
inline long long monotonicNow() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Who a program runs as when the test runs as root; a test that is not root runs every program as
// itself.
struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Makes the process act as `user` for good, giving root's rights up: false where it cannot.
inline bool actAs(const User& user) {
    return ::setgroups(user.groups.size(), user.groups.data()) == 0 && ::setgid(user.gid) == 0 &&
           ::setuid(user.uid) == 0;
}

// Starts `work` in a child process as `user`: its exit status is what `work` gives (121 when the
// user could not be had).
inline pid_t startAs(const std::optional<User>& user, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user && ::geteuid() == 0 && !actAs(*user))
            ::_exit(121);
        ::_exit(work());
    }
    return child;
}

// Waits for the end of the program `child` and reaps it: its exit status; 128 and the signal's
// number where a signal ended it, as a shell says; -1 where it is no program of this process's
// (it could not be started).
inline int finishProgram(pid_t child) {
    int status = 0;
    pid_t reaped = -1;
    do
        reaped = child > 0 ? ::waitpid(child, &status, 0) : -1;
    while (reaped < 0 && child > 0 && errno == EINTR);
    if (reaped != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Waits until the program `child` stands stopped (with `stopped`) or has ended, leaving it to be
// reaped by finishProgram: until then its id stays its own, so that no signal sent by it reaches a
// process that took the id over. False where it is no program of this process's.
inline bool waitForState(pid_t child, bool stopped) {
    siginfo_t info{};
    const int which = WEXITED | WNOWAIT | (stopped ? WSTOPPED : 0);
    for (;;) {
        if (child > 0 && ::waitid(P_PID, static_cast<id_t>(child), &info, which) == 0)
            return true;
        if (child <= 0 || errno != EINTR)
            return false;
    }
}

// Runs `work` as `user` to its end: its exit status (-1 when it did not exit).
inline int finishedAs(const std::optional<User>& user, const std::function<int()>& work) {
    return finishProgram(startAs(user, work));
}

// What `test -r` and `test -w` say of `path` for `user`: read 4, write 2.
inline int mayAs(const User& user, const std::filesystem::path& path) {
    return finishedAs(user, [&] {
        return (::access(path.c_str(), R_OK) == 0 ? 4 : 0) | (::access(path.c_str(), W_OK) == 0 ? 2 : 0);
    });
}

// One set a program tried.
struct SetTried {
    long long start = 0, end = 0;
    bool done = false;
    std::string text; // what it wrote when done, else its refusal
};

// How many sets went through, counted by every program of a test (SetsGoneThrough::shared()).
struct SetsGoneThrough {
    std::atomic<int> count{0};
    // One counter in memory that every program forked after it shares.
    static SetsGoneThrough* shared() {
        void* const memory = ::mmap(nullptr, sizeof(SetsGoneThrough), PROT_READ | PROT_WRITE,
                                    MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : new (memory) SetsGoneThrough;
    }
};

// Tries `rounds` sets over `targets`, each writing "<who> <round>", and logs each into `log`, one
// line each: its beginning, its end, 1 or 0, and its text or refusal. With `done` given, stops
// once that many went through, or once `seconds` have passed; counts each that went through in
// `goneThrough`, when given. Gives 0.
inline int setsLogged(const std::vector<std::filesystem::path>& targets, const std::string& who, int rounds,
                      const std::filesystem::path& log, int done = -1, int seconds = 0,
                      SetsGoneThrough* goneThrough = nullptr) {
    std::ofstream out(log, std::ios::trunc);
    const long long until = monotonicNow() + seconds * 1000000000LL;
    for (int round = 0; round < rounds && done != 0 && (seconds == 0 || monotonicNow() < until); ++round) {
        const std::string text = who + " " + std::to_string(round);
        const long long start = monotonicNow();
        const auto refused = replaceSet(targets, text);
        const long long end = monotonicNow();
        out << start << ' ' << end << ' ' << (refused ? 0 : 1) << ' ' << (refused ? refused->text : text)
            << '\n';
        if (!refused && done > 0)
            --done;
        if (!refused && goneThrough)
            goneThrough->count.fetch_add(1);
    }
    return out.good() ? 0 : 1;
}

inline std::vector<SetTried> readLog(const std::filesystem::path& log) {
    std::vector<SetTried> sets;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SetTried s;
        int done = 0;
        fields >> s.start >> s.end >> done;
        s.done = done == 1;
        std::getline(fields >> std::ws, s.text);
        sets.push_back(s);
    }
    return sets;
}

// While it lives, stops `programs` (children of this process) every few milliseconds and, once
// each stands stopped or has ended, however long a busy machine takes to get there, reads `files`:
// a read told of nothing must find every file holding one set's text. It reads as the test's
// process, waiting at most a little for a folder a stopped program holds. The programs are reaped
// only once it has stopped (endOfPrograms), so that it never signals a process that took over the
// id of one of them.
class StoppedReads {
  public:
    StoppedReads(std::vector<pid_t> programs, std::vector<std::filesystem::path> files)
        : programs_(std::move(programs)), files_(std::move(files)), thread_([this] { run(); }) {}
    ~StoppedReads() { stop(); }
    StoppedReads(const StoppedReads&) = delete;
    StoppedReads& operator=(const StoppedReads&) = delete;
    // Waits until every program has ended, then stops reading; the programs are left to be reaped.
    void endOfPrograms() {
        for (const pid_t p : programs_)
            waitForState(p, false);
        stop();
    }
    void stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            thread_.join();
        }
    }
    int reads() const { return reads_; }
    // The texts a read found differing, when any did.
    const std::vector<std::string>& mixed() const { return mixed_; }

  private:
    void run() {
        // A program that could not be started has no id: -1 would signal every process there is.
        for (const pid_t p : programs_)
            if (p <= 0)
                return;
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            for (const pid_t p : programs_)
                ::kill(p, SIGSTOP);
            for (const pid_t p : programs_)
                waitForState(p, true);
            bool told = false;
            std::vector<std::string> texts;
            for (const auto& f : files_) {
                replacement::WaitBudget budget(std::chrono::milliseconds(30));
                told = told || !tidyBeforeReading(f, budget).mayRead();
                texts.push_back(readWholeFile(f).bytes);
            }
            if (!told) {
                ++reads_;
                for (const std::string& t : texts)
                    if (t != texts.front()) {
                        mixed_.push_back(texts.front() + " / " + t);
                        break;
                    }
            }
            for (const pid_t p : programs_)
                ::kill(p, SIGCONT);
        }
    }
    std::vector<pid_t> programs_;
    std::vector<std::filesystem::path> files_;
    std::atomic<bool> stopping_{false};
    int reads_ = 0;
    std::vector<std::string> mixed_;
    std::thread thread_;
};

// The sets of several programs, as logged: whether the files' last text (`last`) is that of a set
// reported done after which no other set reported done began; else the set it should have been
// overtaken by. A set reported done is lost when a set that ended before it began ends up in the
// files.
inline std::optional<std::string> lostAfter(const std::vector<SetTried>& sets, const std::string& last) {
    const SetTried* kept = nullptr;
    for (const SetTried& s : sets)
        if (s.done && s.text == last)
            kept = &s;
    if (!kept)
        return "no set reported done wrote \"" + last + "\"";
    for (const SetTried& s : sets)
        if (s.done && s.start > kept->end)
            return "\"" + s.text + "\", begun after \"" + last + "\" was done, was lost";
    return std::nullopt;
}

} // namespace quellsim::test
