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
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
// The owner of the files the person saves, in the team; another member; someone whose own group
// is the person's.
const User kOwner{65531, 65531, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
const User kGroupmate{65529, OrdinaryUser::kUid, {}};
const User* const kEveryone[] = {&kOwner, &kPerson, &kMember, &kGroupmate, &kShutOut};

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

// What `test -r` and `test -w` say of `path` for each of kEveryone, as "rw", "r-", "-w" or "--".
std::vector<std::string> whoMay(const fs::path& path) {
    std::vector<std::string> may;
    for (const User* user : kEveryone) {
        const int bits = finishedAs(*user, [&] {
            return (::access(path.c_str(), R_OK) == 0 ? 2 : 0) | (::access(path.c_str(), W_OK) == 0 ? 1 : 0);
        });
        may.push_back(std::string(bits & 2 ? "r" : "-") + (bits & 1 ? "w" : "-"));
    }
    return may;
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

// The person saves files of another user's (the owner's, in the owner's own group, mode 0640, whose
// list lets the person read and write them), which the new files cannot be given: they are the
// person's, in the group the folder gives them (its own, with the set-group-ID bit or on a disk
// mounted grpid) or the person's own. Saved alone, as a set, and as a set cut short that the
// person's next read completes, each file lets everyone read and write it as before: the owner
// keeps both, and neither the folder's group nor the person's gains anything.
TEST_F(SavedFileAccessTest, ASaveByAnotherThanTheOwnerChangesNobodysAccess) {
    using Kind = replacement::AclEntry::Kind;
    std::unique_ptr<GroupFromFolderDisk> disk;
    const struct {
        const char* what;
        mode_t folderMode;
        bool groupFromFolderDisk;
    } folders[] = {
        {"a folder everyone may write, its group the team's, handing it down", 02777, false},
        {"the team's folder, handing its group down", 02770, false},
        {"a folder everyone may write, new files in the person's own group", 0777, false},
        {"a folder of the team's on a disk that gives new files their folder's group", 0777, true},
    };
    const struct {
        const char* how;
        std::function<bool(const fs::path& f, const fs::path& g)> save; // as the person: went through
    } saves[] = {
        {"saved alone",
         [](const fs::path& f, const fs::path& g) {
             return !writeFileAtomically(f, "saved") && !writeFileAtomically(g, "saved");
         }},
        {"saved as a set",
         [](const fs::path& f, const fs::path& g) {
             return !replaceSet({f, g}, "set");
         }},
        {"saved as a set cut short, then read",
         [](const fs::path& f, const fs::path& g) {
             bool paused = false;
             {
                 // Killed as it goes.
                 const PausedWork killed([&](const std::string& call) { return call.ends_with(" -> g"); },
                                         [&] {
                                             return replaceSet({f, g}, "set") ? 1 : 0;
                                         });
                 paused = killed.paused();
             }
             return paused && readWholeFile(g).bytes == "old" && tidyBeforeReading(g).mayRead();
         }},
    };
    for (const auto& place : folders) {
        SCOPED_TRACE(place.what);
        fs::path at = root;
        if (place.groupFromFolderDisk) {
            disk = std::make_unique<GroupFromFolderDisk>(root / "disk");
            if (!disk->mounted())
                continue; // no disk of the test's own can be mounted here
            at = root / "disk";
        }
        for (const auto& save : saves) {
            SCOPED_TRACE(save.how);
            const fs::path folder = at / "shared";
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
            ASSERT_EQ(::chmod(folder.c_str(), place.folderMode), 0);
            const fs::path f = folder / "f", g = folder / "g";
            for (const fs::path& file : {f, g}) {
                writeText(file, "old");
                ASSERT_EQ(::chown(file.c_str(), kOwner.uid, kOwner.gid), 0);
                if (!setAcl(file, aclBytes(4, {{Kind::User, kPerson.uid, 6}}, 6, 0)))
                    GTEST_SKIP() << "this file system keeps no access control lists";
                ASSERT_EQ(::chmod(file.c_str(), 0660), 0); // the mask: the person's entry stands
            }
            const std::vector<std::string> before = whoMay(f);
            ASSERT_EQ(before, (std::vector<std::string>{"rw", "rw", "--", "--", "--"}));

            EXPECT_EQ(finishedAs(kPerson, [&] { return save.save(f, g) ? 0 : 1; }), 0) << "refused";
            for (const fs::path& file : {f, g}) {
                SCOPED_TRACE(file.filename());
                EXPECT_NE(readWholeFile(file).bytes, "old");
                struct stat st {};
                ASSERT_EQ(::lstat(file.c_str(), &st), 0);
                ASSERT_EQ(st.st_uid, kPerson.uid) << "the person could give the file its owner";
                EXPECT_EQ(whoMay(file), before) << "owner, person, member, groupmate, outsider";
            }
            EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
        }
    }
}

// On a disk that keeps no access control lists, the bits alone must say it: a file everyone may
// read and write (0666) is saved by someone other than its owner, as anyone could; one whose group
// may only write it (0620, the person among them) is not, since its owner could then only write
// it, whichever class they fell to: the person is told whose file it is and what to do, and the
// file is left as it was.
TEST_F(SavedFileAccessTest, OnADiskWithoutListsASaveThatWouldChangeWhoMayReadItIsRefused) {
    const DiskWithoutLists disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "no disk without lists could be mounted (root and ramfs needed)";
    const fs::path folder = root / "disk" / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    for (const mode_t mode : {0666, 0620}) {
        SCOPED_TRACE(mode);
        const fs::path f = folder / "f";
        writeText(f, "old");
        ASSERT_EQ(::chown(f.c_str(), kOwner.uid, kOwner.gid), 0);
        ASSERT_EQ(::chmod(f.c_str(), mode), 0);
        // The person may write the 0620 file through its group.
        const User person{kPerson.uid, kPerson.gid, {kOwner.gid}};
        const std::vector<std::string> before = whoMay(f);
        // 0: saved, 1: refused as the person's save of the owner's file, 2: refused otherwise.
        const int status = finishedAs(person, [&] {
            const auto failure = writeFileAtomically(f, "saved");
            if (!failure)
                return 0;
            return failure->starts_with("The file is " + replacement::userName(kOwner.uid) +
                                        "'s, and saved by you it would become yours")
                       ? 1
                       : 2;
        });
        if (mode == 0666) {
            EXPECT_EQ(status, 0) << "a save the bits allow was refused";
            EXPECT_EQ(readWholeFile(f).bytes, "saved");
        } else {
            EXPECT_EQ(status, 1) << "2: refused otherwise";
            EXPECT_EQ(readWholeFile(f).bytes, "old");
        }
        EXPECT_EQ(whoMay(f), before);
        EXPECT_TRUE(hiddenFiles(folder).empty());
        fs::remove(f);
    }
}

// Tags a person or another program put on a file as user.* extended attributes (a desktop's
// comment, a sync tool's mark) stay with it through a save, alone or as one of a set, as an
// editor keeps them.
TEST(SavedFileAttributes, ASavedFileKeepsItsUserAttributes) {
    const fs::path folder = fs::temp_directory_path() / ("quellsim_attributes_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directory(folder);
    const fs::path f = folder / "m.sim", g = folder / "n.sim";
    const std::string big(3000, 'v');
    const std::vector<std::pair<std::string, std::string>> tags = {
        {"user.xdg.comment", "baseline for 2027"}, {"user.sync.mark", big}, {"user.empty", ""}};
    const auto attribute = [](const fs::path& path, const std::string& name) -> std::optional<std::string> {
        std::string value(65536, '\0');
        const ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (n < 0)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(n));
        return value;
    };
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        for (const fs::path& file : {f, g}) {
            writeText(file, "old");
            for (const auto& [name, value] : tags)
                if (::lsetxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
                    GTEST_SKIP() << "this file system keeps no user attributes";
        }
        if (asSet)
            ASSERT_FALSE(replaceSet({f, g}, "new"));
        else
            ASSERT_EQ(writeFileAtomically(f, "new"), std::nullopt);
        EXPECT_EQ(readWholeFile(f).bytes, "new");
        for (const auto& [name, value] : tags)
            EXPECT_EQ(attribute(f, name), value) << name;
    }
    fs::remove_all(folder);
}

// A file of the owner's that lets the others read it but shuts its own group out (0604, its list
// letting the person write): saved by the person it would be theirs, in the folder's group, whose
// members that are in the owner's group too would gain the others' reading. The save is refused,
// saying so, and the file is left as it was.
TEST_F(SavedFileAccessTest, AFileThatKeepsFromItsGroupWhatTheOthersMayIsNotSavedByAnother) {
    using Kind = replacement::AclEntry::Kind;
    const fs::path folder = root / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
    const fs::path f = folder / "f";
    writeText(f, "old");
    ASSERT_EQ(::chown(f.c_str(), kOwner.uid, kOwner.gid), 0);
    if (!setAcl(f, aclBytes(0, {{Kind::User, kPerson.uid, 6}}, 6, 4)))
        GTEST_SKIP() << "this file system keeps no access control lists";
    const std::vector<std::string> before = whoMay(f);
    const std::string refusal =
        "The file is " + replacement::userName(kOwner.uid) +
        "'s, and saved by you it would become yours, in your group: the others may do "
        "more with it than a group it names, which a file in another group cannot "
        "keep so, that would change who may read and write it. Ask " +
        replacement::userName(kOwner.uid) + " to save it, or save it under another name";
    EXPECT_EQ(finishedAs(kPerson, [&] { return writeFileAtomically(f, "saved") == refusal ? 0 : 1; }), 0);
    EXPECT_EQ(readWholeFile(f).bytes, "old");
    EXPECT_EQ(whoMay(f), before);
    EXPECT_TRUE(hiddenFiles(folder).empty());
}

// A file's tags that cannot be carried over are never dropped quietly: where one cannot be read
// (an I/O error), or the new file's disk fails to take it (full), the save is refused and the file
// stays as it was, its tags with it; a failed read is no tag removed meanwhile. A disk that refuses
// the tags as it refuses every change of permissions (EPERM) has none to keep, and the save goes
// on, alone or as one of a set.
TEST(SavedFileAttributes, ATagThatCannotBeCarriedOverIsNeverDroppedQuietly) {
    const fs::path folder = fs::canonical(fs::temp_directory_path()) /
                            ("quellsim_attribute_failures_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directory(folder);
    const fs::path f = folder / "m.sim", g = folder / "n.sim";
    const std::string tag = "user.xdg.comment", value = "baseline for 2027";
    const struct {
        const char* what;
        bool atTheOldFile; // the read of the old file's tag fails, else the write of the new file's
        int error;
        std::optional<std::string> refusal; // of a save alone; none: saved
    } cases[] = {
        {"a tag that cannot be read", true, EIO, "Device I/O error"},
        {"a tag the new file's disk has no room for", false, ENOSPC, "Disk full"},
        {"a tag the new file's disk refuses as it refuses permission changes", false, EPERM, std::nullopt},
    };
    for (const auto& c : cases)
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asSet ? ", saved as a set" : ", saved alone"));
            for (const fs::path& file : {f, g}) {
                writeText(file, "old");
                if (::lsetxattr(file.c_str(), tag.c_str(), value.data(), value.size(), 0) != 0)
                    GTEST_SKIP() << "this file system keeps no user attributes";
            }
            std::optional<std::string> refused;
            int failed = 0;
            {
                const FailedLooks failing(
                    LookCall::Attribute, folder,
                    [&](const std::string& name) {
                        return c.atTheOldFile ? name == "m.sim" : name.ends_with(".partial");
                    },
                    c.error);
                if (!asSet)
                    refused = writeFileAtomically(f, "new");
                else if (const auto failure = replaceSet({f, g}, "new"))
                    refused = failure->text;
                failed = failing.failed();
            }
            ASSERT_GT(failed, 0) << "the tag was never read or written";
            if (!c.refusal) {
                EXPECT_EQ(refused, std::nullopt);
                EXPECT_EQ(readWholeFile(f).bytes, "new");
                continue;
            }
            ASSERT_TRUE(refused) << "the save went on without the tag";
            if (!asSet) {
                EXPECT_EQ(*refused, *c.refusal);
            }
            EXPECT_EQ(readWholeFile(f).bytes, "old");
            std::string kept(64, '\0');
            const ssize_t n = ::lgetxattr(f.c_str(), tag.c_str(), kept.data(), kept.size());
            kept.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_EQ(kept, value) << "the old file lost its tag";
            EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
        }
    fs::remove_all(folder);
}
