// Who may read a file once it is saved: exactly who could before. A save keeps the file's own
// access control list as it keeps its mode, and a file without a list gets none, whatever default
// list its folder hands new files; a list that cannot be read is never taken for none. On a disk
// that refuses every change of a file's permissions once it is made, a save goes on.
// The people are user ids of their own, so the tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacers.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"
#include "test_disks.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using Kind = replacement::AclEntry::Kind;

namespace {

constexpr gid_t kTeam = 65530;
const User kPerson{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
// Someone the folder's default list lets in, whom the files shut out.
const User kShutOut{65532, 65532, {}};

// The access control list of `path` in the system's stored form; empty where it has none.
std::vector<unsigned char> storedList(const fs::path& path) {
    std::vector<unsigned char> bytes(1024);
    const ssize_t n = ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

bool reads(const User& user, const fs::path& path) {
    return finishedAs(user, [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 1 : 0; }) == 1;
}

class SavedFileAccessTest : public ReplacementFolderTest {
  protected:
    SavedFileAccessTest() : ReplacementFolderTest("quellsim_saved_access_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "other people need user ids of their own: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }

    // A file `path` of the person's, in the group `group`, with `mode` and no access control list
    // (whatever its folder's default list gave it).
    static void personsFile(const fs::path& path, gid_t group, mode_t mode) {
        fs::remove(path);
        writeText(path, "old");
        ::removexattr(path.c_str(), "system.posix_acl_access");
        EXPECT_EQ(::chown(path.c_str(), kPerson.uid, group), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    }

    fs::path root;
};

} // namespace

// In a folder of the person's whose default list lets another user read and write every new file:
// a file whose own list shuts that user out, and a file of mode 0640 without a list, saved alone,
// saved over under another name (as Save As does over an existing file), and saved as a set. Each
// keeps its list to the byte, or stays without one, with its mode, and the other user still cannot
// read it.
TEST_F(SavedFileAccessTest, ASavedFileKeepsItsOwnListAndGainsNoneFromTheFolder) {
    const fs::path f = root / "f";
    fs::create_directory(f);
    ASSERT_EQ(::chown(f.c_str(), kPerson.uid, kPerson.gid), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
    if (!setAcl(f, aclBytes(5, {{Kind::User, kShutOut.uid, 7}}, 7, 5), true))
        GTEST_SKIP() << "this file system keeps no access control lists";
    const fs::path listed = f / "listed.sim", plain = f / "plain.sim";
    const std::vector<unsigned char> shutOut = aclBytes(4, {{Kind::User, kShutOut.uid, 0}}, 4, 4);
    const struct {
        const char* what;
        std::function<bool()> save; // as the person: true when it went through
    } cases[] = {
        {"saved",
         [&] { return !writeFileAtomically(listed, "saved") && !writeFileAtomically(plain, "saved"); }},
        {"saved over under another name",
         [&] {
             FileReplacement saveAs(f / "." / "listed.sim");
             if (saveAs.begin())
                 return false;
             saveAs.write("saved as");
             return !saveAs.commit() && !writeFileAtomically(f / ".." / "f" / "plain.sim", "saved as");
         }},
        {"saved as a set",
         [&] {
             return !replaceSet({listed, plain}, "set");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        personsFile(listed, kPerson.gid, 0644);
        ASSERT_TRUE(setAcl(listed, shutOut));
        personsFile(plain, kPerson.gid, 0640);
        const std::vector<unsigned char> before = storedList(listed);
        const mode_t listedMode = modeOf(listed);
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(reads(kShutOut, listed));
        ASSERT_FALSE(reads(kShutOut, plain));

        EXPECT_EQ(finishedAs(kPerson, [&] { return c.save() ? 0 : 1; }), 0) << "a save was refused";
        EXPECT_NE(readWholeFile(listed).bytes, "old");
        EXPECT_EQ(storedList(listed), before) << "the file's own list was not kept";
        EXPECT_EQ(modeOf(listed), listedMode);
        EXPECT_TRUE(storedList(plain).empty()) << "a file without a list was given the folder's";
        EXPECT_EQ(modeOf(plain), 0640u);
        EXPECT_FALSE(reads(kShutOut, listed)) << "the user the file's list shuts out can read it";
        EXPECT_FALSE(reads(kShutOut, plain)) << "a user the file's mode shuts out can read it";
    }
}

// A file whose access control list cannot be read now (an I/O error, too many open files) may
// shut anyone out: the save is refused with the cause, and the file is left as it was.
TEST_F(SavedFileAccessTest, AFileWhoseListCannotBeReadIsNotSaved) {
    const fs::path f = root / "f";
    fs::create_directory(f);
    personsFile(f / "m.sim", kPerson.gid, 0640);
    for (const int error : {EIO, EMFILE}) {
        SCOPED_TRACE(error);
        std::optional<std::string> refused;
        {
            const FailedLooks unreadable(
                LookCall::Acl, f, [](const std::string& name) { return name == "m.sim"; }, error);
            refused = writeFileAtomically(f / "m.sim", "saved");
            EXPECT_GT(unreadable.failed(), 0);
        }
        EXPECT_EQ(refused, whatFailed(error));
        EXPECT_EQ(readWholeFile(f / "m.sim").bytes, "old");
        EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left";
    }
}

// On a disk that refuses every change of a file's permissions or owner once it is made, which the
// new file of a save would be given (the old file's), in the person's own folder and in a team's,
// whether it hands its group down or not: the save goes on, as far as the disk allows.
TEST_F(SavedFileAccessTest, ADiskThatRefusesPermissionChangesStillSaves) {
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        gid_t fileGroup;
        mode_t fileMode;
    } cases[] = {
        {"the person's own folder", 0755, kPerson.uid, kPerson.gid, kPerson.gid, 0644},
        {"a team's folder handing its group down", 02775, 0, kTeam, kTeam, 0664},
        {"a team's folder that does not hand its group down", 0775, 0, kTeam, kTeam, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = root / "f";
        fs::remove_all(f);
        fs::create_directory(f);
        ASSERT_EQ(::chown(f.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(f.c_str(), c.folderMode), 0);
        personsFile(f / "m.sim", c.fileGroup, c.fileMode);
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 const RefusingDisk disk(f);
                                 if (writeFileAtomically(f / "m.sim", "saved"))
                                     return 1;
                                 return disk.tried() > 0 ? 0 : 2;
                             }),
                  0)
            << "1: the save was refused, 2: no change was asked of the disk";
        EXPECT_EQ(readWholeFile(f / "m.sim").bytes, "saved");
    }
}
