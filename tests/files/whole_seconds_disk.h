#pragma once
// A disk of the test's own that keeps change times in whole seconds, as older and network file
// systems do: what a change within a second looks like there, and what waiting for the clock costs.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace quellsim::test {

// A disk that keeps change times in whole seconds (ext4 with inodes of 128 bytes, as some older
// and network file systems do), made in a file and mounted at `at` in a mount namespace of the test
// process's own. Not made (mounted() false) where the test is not root, or loop devices or
// mkfs.ext4 are missing.
class WholeSecondsDisk {
  public:
    explicit WholeSecondsDisk(std::filesystem::path at) : at_(std::move(at)), image_(at_.string() + ".img") {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        std::filesystem::create_directories(at_);
        const std::string make =
            "mkfs.ext4 -q -F -I 128 -O ^has_journal '" + image_.string() + "' 4M >/dev/null 2>&1";
        const std::string mount =
            "mount -o loop '" + image_.string() + "' '" + at_.string() + "' >/dev/null 2>&1";
        mounted_ = std::system(make.c_str()) == 0 && std::system(mount.c_str()) == 0;
    }
    ~WholeSecondsDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove(image_, ec);
    }
    WholeSecondsDisk(const WholeSecondsDisk&) = delete;
    WholeSecondsDisk& operator=(const WholeSecondsDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::filesystem::path at_, image_;
    bool mounted_ = false;
};

} // namespace quellsim::test
