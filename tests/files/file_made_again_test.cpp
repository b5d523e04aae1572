// On a disk that refuses to change a file's permissions once it is made, a save makes its new file
// again with them from the start: that file is the writer's as the first one was (held as a live
// writer's, made under the folder's own lock file, in the old file's group), and it is saved only
// where it came out with every one of the old file's bits. The person is an ordinary user of their
// own, so the tests need root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/folder_lock.h"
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
const User kMember{65533, 65533, {kTeam}};

class FileMadeAgainTest : public ReplacementFolderTest {
  protected:
    FileMadeAgainTest() : ReplacementFolderTest("quellsim_made_again_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the person needs a user id of their own: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }

    // The folder `name`, made anew with `mode`, of `owner` in `group`, holding the person's file m.sim
    // ("old") in `fileGroup` with `fileMode`.
    fs::path personsFile(const std::string& name, mode_t mode, uid_t owner, gid_t group, gid_t fileGroup,
                         mode_t fileMode) {
        const fs::path folder = root / name;
        fs::remove_all(folder);
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        const fs::path m = folder / "m.sim";
        writeText(m, "old");
        EXPECT_EQ(::chown(m.c_str(), kPerson.uid, fileGroup), 0);
        EXPECT_EQ(::chmod(m.c_str(), fileMode), 0);
        return m;
    }

    fs::path root;
};

gid_t groupOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

// Saves `m` alone or as a set, running `meanwhile` between the beginning and the commit: the
// refusal, if any.
std::optional<std::string> saveWith(const fs::path& m, bool asSet, const std::function<void()>& meanwhile) {
    if (!asSet) {
        FileReplacement save(m);
        if (auto refused = save.begin())
            return refused;
        save.write("saved");
        meanwhile();
        return save.commit();
    }
    FileSetReplacement set;
    set.add(m);
    if (auto refused = set.begin())
        return refused->text;
    set.write(0, "saved");
    meanwhile();
    if (auto refused = set.commit())
        return refused->text;
    return std::nullopt;
}

// 0 where `refused` is `expected`, else 1 (saved where it should not be) or 2 (refused otherwise),
// saying what happened.
int asExpected(const std::optional<std::string>& refused, const std::optional<std::string>& expected) {
    if (refused == expected)
        return 0;
    std::fprintf(stderr, "%s\n", refused.value_or("saved").c_str());
    return refused ? 2 : 1;
}

} // namespace

// While the person's save waits between its beginning and its commit, another save of theirs into
// the same folder tidies it, and removes any temporary file that no live writer holds: the file
// made again is held, and the first save goes through too, alone and as a set.
TEST_F(FileMadeAgainTest, AFileMadeAgainIsHeldAsItsWritersWhileTheSaveGoesOn) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path m = personsFile("own", 0755, kPerson.uid, kPerson.gid, kPerson.gid, 0644);
        const fs::path other = m.parent_path() / "n.sim";
        // 0: as expected, 1: saved where it should not be, 2: refused otherwise, 3: the disk was not
        // asked, 4: the other save was refused.
        const int status = finishedAs(kPerson, [&] {
            ::umask(022);
            const RefusingDisk disk(m.parent_path());
            bool otherSaved = false;
            const auto refused =
                saveWith(m, asSet, [&] { otherSaved = !writeFileAtomically(other, "another save"); });
            if (!otherSaved)
                return 4;
            const int result = asExpected(refused, std::nullopt);
            return result != 0 ? result : disk.tried() > 0 ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise, 3: the disk was "
                                "not asked, 4: the other save was refused";
        EXPECT_EQ(readWholeFile(m).bytes, "saved");
        EXPECT_EQ(modeOf(m), 0644u);
        EXPECT_TRUE(hiddenFiles(m.parent_path()).empty()) << *hiddenFiles(m.parent_path()).begin();
    }
}

// The folder's lock file is replaced by another file just as the save makes its new file again:
// that file may be taken for a gone writer's under the new lock file, and the save is refused,
// saying so, before anything is replaced; alone and as a set.
TEST_F(FileMadeAgainTest, AFileMadeAgainOnceTheLockFileWasReplacedIsNotSaved) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path m = personsFile("own", 0755, kPerson.uid, kPerson.gid, kPerson.gid, 0644);
        const fs::path folder = m.parent_path();
        const std::string lockFile = replacement::lockFileName();
        const std::string refusal =
            replacement::lockFileReplaced(folder, lockFile, asSet, replacement::FolderLock::AtName::Replaced);
        // 0: as expected, 1: saved where it should not be, 2: refused otherwise, 3: the lock file was
        // not replaced as the file was made again.
        const int status = finishedAs(kPerson, [&] {
            ::umask(022);
            const RefusingDisk disk(folder);
            int made = 0;
            const BeforeMaking replacing(
                folder, [&](const std::string& name) { return name.ends_with(".partial") && ++made == 2; },
                [&] {
                    writeText(folder / "lock", "");
                    std::rename((folder / "lock").c_str(), (folder / lockFile).c_str());
                });
            const int result = asExpected(saveWith(m, asSet, [] {}), refusal);
            return result != 0 ? result : replacing.ran() ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise, 3: not replaced";
        EXPECT_EQ(readWholeFile(m).bytes, "old");
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin();
    }
}

// A team member saves a file of their own in the team's group, in a team folder that does not hand
// its group down, on a disk that refuses new permissions but gives a file the group its owner is in:
// the file made again is in the team's group as it was, with its bits, and the other member still
// writes it; alone and as a set.
TEST_F(FileMadeAgainTest, AFileMadeAgainKeepsItsGroup) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path m = personsFile("team", 0775, 0, kTeam, kTeam, 0664);
        ASSERT_EQ(mayAs(kMember, m), 6);
        // 0: as expected, 1: saved where it should not be, 2: refused otherwise, 3: the disk was not
        // asked.
        const int status = finishedAs(kPerson, [&] {
            ::umask(022);
            const ModeRefusingDisk disk(m.parent_path());
            const int result = asExpected(saveWith(m, asSet, [] {}), std::nullopt);
            return result != 0 ? result : disk.tried() > 0 ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise, 3: the disk was "
                                "not asked";
        EXPECT_EQ(readWholeFile(m).bytes, "saved");
        EXPECT_EQ(groupOf(m), kTeam) << "the file left the team's group";
        EXPECT_EQ(modeOf(m), 0664u);
        EXPECT_EQ(mayAs(kMember, m), 6) << "the other member may no longer write it";
        EXPECT_TRUE(hiddenFiles(m.parent_path()).empty()) << *hiddenFiles(m.parent_path()).begin();
    }
}

// A file everyone may write (0666), saved by a person whose umask takes the others' writing away
// (002, as a team's members often have), where no thread of the program may have a umask of its own
// (a sandbox) and the disk refuses every later change: the file made again would let the others only
// read it. The save is refused, saying why, and the file is left as it was; alone and as a set.
TEST_F(FileMadeAgainTest, AFileMadeAgainWithoutTheOthersBitsIsNotSaved) {
    const std::string refusal = "This disk does not give a new file the file's permissions (0666): saved, "
                                "it would change who may read and write it. Save it into a folder on another "
                                "disk, or save it under another name";
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path m = personsFile("own", 0755, kPerson.uid, kPerson.gid, kPerson.gid, 0666);
        const int status = finishedAs(kPerson, [&] {
            ::umask(002);
            const RefusingDisk disk(m.parent_path());
            const RefusedUnshare sandbox(EPERM);
            return asExpected(saveWith(m, asSet, [] {}), refusal);
        });
        EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise";
        EXPECT_EQ(readWholeFile(m).bytes, "old");
        EXPECT_EQ(modeOf(m), 0666u);
        EXPECT_TRUE(hiddenFiles(m.parent_path()).empty()) << *hiddenFiles(m.parent_path()).begin();
    }
}

// The person's own file whose access control list lets the other member write it, on a disk that
// shows a file's list but answers that it keeps none when a new file is to be given one (as some
// network file systems do): the new file could not say what the list does, and the save is refused
// before anything is replaced, saying why; the file keeps its list; alone and as a set.
TEST_F(FileMadeAgainTest, AFileWhoseListTheDiskCannotGiveANewFileIsNotSaved) {
    const std::string refusal = "The file has an access control list, which this disk refuses to give a new "
                                "file: saved, it would change who may read and write it. Save it into a "
                                "folder on another disk, or save it under another name";
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path m = personsFile("own", 0755, kPerson.uid, kPerson.gid, kPerson.gid, 0640);
        if (!setAcl(m, aclBytes(4, {{Kind::User, kMember.uid, 6}}, 6, 0)))
            GTEST_SKIP() << "this file system keeps no access control lists";
        ASSERT_EQ(::chmod(m.c_str(), 0660), 0); // the mask: the member's entry stands
        const std::vector<replacement::AclEntry> named = namedIn(m);
        ASSERT_EQ(mayAs(kMember, m), 6);
        const int status = finishedAs(kPerson, [&] {
            const FailedLooks noLists(
                LookCall::ListChange, m.parent_path(), [](const std::string&) { return true; }, ENOTSUP);
            return asExpected(saveWith(m, asSet, [] {}), refusal);
        });
        EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise";
        EXPECT_EQ(readWholeFile(m).bytes, "old");
        EXPECT_EQ(namedIn(m), named);
        EXPECT_EQ(mayAs(kMember, m), 6);
        EXPECT_TRUE(hiddenFiles(m.parent_path()).empty()) << *hiddenFiles(m.parent_path()).begin();
    }
}
