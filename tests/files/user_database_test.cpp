// A test's own user database stays its own whatever the machine does meanwhile, so that no test
// passes or fails on the machine's users.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs_at_work.h"
#include "user_database.h"

using namespace quellsim::test;
namespace fs = std::filesystem;

// A program of the machine's adds a user while a test's database is in use, as useradd does: it
// writes the new passwd and group beside the old ones and renames each over the old. The test goes
// on knowing its own people and groups, and none of the machine's. (A database whose files were
// bound over the system's own would have gone with the old files, and the test would have read the
// machine's.) The machine's /etc is one of the test's too, in a mount namespace of its own, so that
// the system's is never touched.
TEST(UserDatabaseTest, ATestsDatabaseStaysItsOwnWhileTheMachineAddsAUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may bind a folder over /etc";
    const fs::path base =
        fs::temp_directory_path() / ("quellsim_user_database_" + std::to_string(::getpid()));
    fs::remove_all(base);
    // 0: as it should be, 1: the test's database was not in use, 2: the machine's program failed,
    // 3: the test lost its own people, 4: it read the machine's, 77: no namespace or mount, 78: no
    // database.
    const int status = finishedAs(std::nullopt, [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 77;
        const PrivateEtc machine(base / "machine");
        if (!machine.bound())
            return 77;
        const auto written = [](const fs::path& path, const std::string& text) {
            std::ofstream(path, std::ios::trunc) << text;
        };
        written(machine.passwd(),
                "root:x:0:0:root:/root:/bin/sh\nstaff:x:65500:65500::/nonexistent:/bin/sh\n");
        written(machine.group(), "root:x:0:\nstaff:x:65500:\n");
        int go[2];
        if (::pipe(go) != 0)
            return 77;
        // Started before the test's database is made, it stays in the machine's namespace.
        const pid_t useradd = startAs(std::nullopt, [&] {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 1)
                return 1;
            written("/etc/passwd+",
                    "root:x:0:0:root:/root:/bin/sh\nstaff:x:65500:65500::/nonexistent:/bin/sh\n"
                    "newcomer:x:65501:65501::/nonexistent:/bin/sh\n");
            written("/etc/group+", "root:x:0:\nstaff:x:65500:newcomer\nnewcomer:x:65501:\n");
            return std::rename("/etc/passwd+", "/etc/passwd") == 0 &&
                           std::rename("/etc/group+", "/etc/group") == 0
                       ? 0
                       : 1;
        });
        ::close(go[0]);
        const UserDatabase people(base / "people", {{"person", 65510, 65510}}, {{"team", 65511, {"person"}}});
        if (!people.made())
            return 78;
        const auto ownOnly = [] {
            const group* team = ::getgrnam("team");
            return ::getpwnam("person") && team && team->gr_mem[0] &&
                   std::string(team->gr_mem[0]) == "person";
        };
        const auto machines = [] {
            return ::getpwnam("staff") || ::getpwnam("newcomer") || ::getgrnam("staff");
        };
        if (!ownOnly() || machines())
            return 1;
        if (::write(go[1], "x", 1) != 1 || finishProgram(useradd) != 0)
            return 2;
        if (!ownOnly())
            return 3;
        return machines() ? 4 : 0;
    });
    fs::remove_all(base);
    if (status == 77 || status == 78)
        GTEST_SKIP() << "no mount namespace of the test's own, or no folder bound over /etc (" << status
                     << ")";
    EXPECT_EQ(status, 0) << "1: the test's database was not in use, 2: the machine's program failed, 3: the "
                            "test lost its own people, 4: it read the machine's";
}
