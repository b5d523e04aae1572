#pragma once
// A test that checks what happens when the system refuses a file (a read-only model, a folder the
// user may not write) must not be run with root's rights, which ignore permissions: the suite
// often runs as root (in CI, in containers). While an OrdinaryUser lives, a process running as root
// acts as an ordinary user with no account of its own (user and group kUid, and only the
// supplementary groups it is given), so the permission checks apply; root's rights come back when
// it goes. A process that is not root is left as it is.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace quellsim::test {

class OrdinaryUser {
  public:
    // The user and group of "nobody" on most systems; any id without rights serves.
    static constexpr uid_t kUid = 65534;

    explicit OrdinaryUser(const std::vector<gid_t>& supplementaryGroups = {}) {
        if (::geteuid() != 0)
            return;
        const int n = ::getgroups(0, nullptr);
        groups_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n > 0 && ::getgroups(n, groups_.data()) != n)
            groups_.clear();
        // The saved ids stay root's, so that the destructor may take the rights back.
        dropped_ = true;
        ok_ = ::setgroups(supplementaryGroups.size(), supplementaryGroups.data()) == 0 &&
              ::setresgid(kUid, kUid, 0) == 0 && ::setresuid(kUid, kUid, 0) == 0;
    }
    ~OrdinaryUser() {
        if (!dropped_)
            return;
        // Each step may fail only where the drop failed before it; root's ids come back whole.
        [[maybe_unused]] const bool back = ::setresuid(0, 0, 0) == 0 && ::setresgid(0, 0, 0) == 0 &&
                                           ::setgroups(groups_.size(), groups_.data()) == 0;
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // False when root's rights could not be given up: the test then cannot show a refusal.
    bool ok() const { return ok_; }

    // Gives a test's file or folder to the ordinary user, so that it acts on it as its owner
    // would; a process that is not root owns its files already. False when that fails.
    static bool handOver(const std::filesystem::path& p) {
        return ::geteuid() != 0 || ::chown(p.c_str(), kUid, kUid) == 0;
    }

  private:
    bool dropped_ = false;
    bool ok_ = true;
    std::vector<gid_t> groups_;
};

} // namespace quellsim::test
