#pragma once
// A full disk for the length of a scope: the process may not make any file longer, so a write
// that adds bytes fails as a write to a full disk does, while the file written stays a regular
// file (the report files refuse a device such as /dev/full before they open it).

#include <sys/resource.h>

#include <csignal>

namespace quellsim::test {

class FullDisk {
  public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Past the limit the system sends SIGXFSZ, which would end the test; ignored, the write
        // fails with EFBIG instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace quellsim::test
