#pragma once
// Another program at work beside a test: a child process that does something (takes locks, makes
// files, marks a writer) and holds what it did until the object goes, as a live program would.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quellsim::test {

class HeldInChild {
  public:
    // Runs `act` in a child process and waits for its answer, which answer() gives; `failed` when no
    // child could be started or it said nothing. The child keeps what `act` took until this object
    // goes, then ends undoing nothing: what `act` is to hold it leaves in place (descriptors left
    // open, an object made on the heap), not in its own locals.
    explicit HeldInChild(const std::function<int()>& act, int failed = -1) : answer_(failed) {
        int ready[2], done[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(done) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const int answer = act();
            (void)!::write(ready[1], &answer, sizeof answer);
            char c;
            (void)!::read(done[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        int answer = failed;
        if (pid_ > 0 && ::read(ready[0], &answer, sizeof answer) == static_cast<ssize_t>(sizeof answer))
            answer_ = answer;
        ::close(ready[0]);
    }
    ~HeldInChild() {
        if (done_ >= 0)
            ::close(done_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    HeldInChild(const HeldInChild&) = delete;
    HeldInChild& operator=(const HeldInChild&) = delete;

    int answer() const { return answer_; }

  private:
    pid_t pid_ = -1;
    int done_ = -1;
    int answer_;
};

} // namespace quellsim::test
