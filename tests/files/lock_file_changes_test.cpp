// What the program changes of a folder's lock file: nothing that is already as wanted, and nothing
// the system would refuse, whether or not the person is in the folder's group. A change of a lock
// file moves its change time, and on a disk that keeps whole seconds taking a lock waits for the
// clock to pass a change: pointless changes would cost every save a wait. The person is a user id
// of their own, so the tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "test_disks.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr gid_t kTeam = 65530;
constexpr gid_t kGone = 5999; // a group the machine no longer has

class LockFileChangesTest : public ReplacementFolderTest {
  protected:
    LockFileChangesTest() : ReplacementFolderTest("quellsim_lock_changes_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the person must be a user id of their own, not in every group: only root may "
                            "act as one";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }
    fs::path root;
};

} // namespace

// In folders where the person is not in the folder's group (one of their own whose group is gone,
// one of root's that everyone may write) as in their own and in a team's they are in, on the
// test's disk and on one that keeps whole seconds: once the first save has made the lock file,
// saves, a set and reads there never change it again (its change time stays) and try no change of
// it at all; on the disk of whole seconds they take no wait for the clock.
TEST_F(LockFileChangesTest, NothingOfALockFileAlreadyAsWantedIsChangedOrTried) {
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::vector<gid_t> personsGroups;
        bool onWholeSeconds; // tried on the disk of whole seconds too (its first lock waits a second)
    } cases[] = {
        {"the person's own folder whose group is gone", OrdinaryUser::kUid, kGone, 0775, {}, true},
        {"a folder of root's that everyone may write", 0, 0, 0777, {}, true},
        {"the person's private folder", OrdinaryUser::kUid, OrdinaryUser::kUid, 0700, {}, false},
        {"a team's folder the person is in", 0, kTeam, 02775, {kTeam}, false},
    };
    std::optional<WholeSecondsDisk> disk;
    disk.emplace(root / "disk");
    for (const bool wholeSeconds : {false, true}) {
        if (wholeSeconds && !disk->mounted())
            continue; // root, loop devices and mkfs.ext4 are needed
        const fs::path base = wholeSeconds ? root / "disk" : root;
        // The set's other folder, the person's, with its lock file made once for all the cases.
        const fs::path other = base / "other";
        fs::create_directory(other);
        ASSERT_TRUE(OrdinaryUser::handOver(other));
        {
            const OrdinaryUser person;
            ASSERT_EQ(writeFileAtomically(other / "z", "saved"), std::nullopt);
        }
        for (const auto& c : cases) {
            if (wholeSeconds && !c.onWholeSeconds)
                continue;
            SCOPED_TRACE(std::string(c.what) + (wholeSeconds ? ", on a disk of whole seconds" : ""));
            const fs::path folder = base / "f";
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
            const fs::path lock = folder / replacement::lockFileName();
            std::optional<OrdinaryUser> person;
            person.emplace(c.personsGroups);
            ASSERT_EQ(writeFileAtomically(folder / "m.sim", "saved"), std::nullopt);
            struct stat before {};
            ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
            int tried = 0;
            const auto started = std::chrono::steady_clock::now();
            {
                const FailedLooks changes(
                    LookCall::Change, folder,
                    [&](const std::string& name) {
                        tried += name == replacement::lockFileName();
                        return false;
                    },
                    0);
                for (int save = 0; save < 3; ++save)
                    EXPECT_EQ(writeFileAtomically(folder / "m.sim", "saved again"), std::nullopt);
                EXPECT_EQ(replaceSet({folder / "x", other / "z"}, "set"), std::nullopt);
                EXPECT_TRUE(tidyBeforeReading(folder / "x").mayRead());
            }
            const auto took = std::chrono::steady_clock::now() - started;
            person.reset();
            struct stat after {};
            ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
            EXPECT_EQ(tried, 0) << "a change of the lock file was tried";
            EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec) << "the lock file was changed";
            EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the lock file was changed";
            // A wait for the clock costs up to a second for each lock taken: five saves and reads take
            // ten of them, and a set two, which would take nine seconds at least, however quick the
            // machine; half of that is more than the saves take on a busy one.
            if (wholeSeconds) {
                EXPECT_LT(took, 5s) << "the saves waited for the clock";
            }
        }
    }
}
