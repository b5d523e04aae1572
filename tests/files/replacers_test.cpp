// Who may replace files in a folder, read off its mode bits and its access control list, and the
// same given to the program's own files there: a list in the system's stored form, the owning
// group's class (its own entry under the mask, not the mask the mode shows), named entries that
// let in or shut out, the file's own owner and group against the folder's, and the sticky bit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "access_lists.h"
#include "files/replacers.h"
#include "programs_at_work.h"
#include "support/ordinary_user.h"
#include "test_disks.h"

using namespace quellsim::replacement;
using quellsim::test::aclBytes;
using quellsim::test::OrdinaryUser;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOwner = 1001, kStranger = 1002, kMember = 1004;
constexpr gid_t kTeam = 500, kDesigners = 600, kOwnGroup = 1004;
using Kind = AclEntry::Kind;

struct stat folderStat(mode_t mode) {
    struct stat st {};
    st.st_mode = S_IFDIR | mode;
    st.st_uid = kOwner;
    st.st_gid = kTeam;
    return st;
}

Acl acl(unsigned groupObj, const std::vector<AclEntry>& named, unsigned mask) {
    const std::vector<unsigned char> bytes = aclBytes(groupObj, named, mask);
    return *aclFromBytes(bytes.data(), bytes.size());
}

} // namespace

// What a file of the program's lets each one do (reading 4, writing 2), made by `owner` in `group`:
// the same as the folder lets them replace files, so that the system judges each opener of the file
// as it judges them at the folder.
TEST(ReplacersTest, AFileOfTheProgramsLetsInWhomTheFolderLetsReplaceFiles) {
    const AclEntry strangerMayWrite{Kind::User, kStranger, 7}, strangerMayRead{Kind::User, kStranger, 5};
    const AclEntry designersMayWrite{Kind::Group, kDesigners, 7};
    const std::vector<AclEntry> none;
    const struct {
        const char* what;
        mode_t mode;
        std::optional<Acl> list;
        uid_t owner;
        gid_t group;
        Access wanted;
    } cases[] = {
        {"the owner's private folder", 0755, {}, kOwner, kTeam, {6, 0, 0, none}},
        {"a team's folder, the file in the team's group", 02775, {}, kOwner, kTeam, {6, 6, 0, none}},
        {"a team's folder, a member's file", 02775, {}, kMember, kTeam, {6, 6, 0, {{Kind::User, kOwner, 6}}}},
        {"a team's folder, a file in its maker's own group",
         0775,
         {},
         kMember,
         kOwnGroup,
         {6, 0, 0, {{Kind::User, kOwner, 6}, {Kind::Group, kTeam, 6}}}},
        {"a folder everyone may write, whatever the file's group",
         0777,
         {},
         kMember,
         kOwnGroup,
         {6, 6, 6, none}},
        {"a group whose class may not write where others may", 0757, {}, kOwner, kTeam, {6, 0, 6, none}},
        {"a sticky folder: a member's file is theirs alone", 01777, {}, kMember, kOwnGroup, {6, 0, 0, none}},
        {"a sticky folder: the folder owner's own file", 01777, {}, kOwner, kTeam, {6, 0, 0, none}},
        {"a sticky folder its owner may not write", 01577, {}, kMember, kOwnGroup, {6, 0, 0, none}},
        {"a user the folder's list lets write",
         0755,
         acl(5, {strangerMayWrite}, 7),
         kOwner,
         kTeam,
         {6, 0, 0, {{Kind::User, kStranger, 6}}}},
        {"a user the folder's list names without write, in a group that may write",
         0775,
         acl(7, {strangerMayRead}, 7),
         kOwner,
         kTeam,
         {6, 6, 0, {{Kind::User, kStranger, 0}}}},
        {"a user the list names, under a mask that shuts writing out",
         0755,
         acl(5, {strangerMayWrite}, 5),
         kOwner,
         kTeam,
         {6, 0, 0, none}},
        {"a group the list names, a member's file (the folder's group let do what others may: nothing)",
         0755,
         acl(5, {designersMayWrite}, 7),
         kMember,
         kOwnGroup,
         {6, 0, 0, {{Kind::User, kOwner, 6}, {Kind::Group, kDesigners, 6}}}},
        {"a list with a mask and no named entry: the group's own entry, not the mask",
         0775,
         acl(5, {}, 7),
         kOwner,
         kTeam,
         {6, 0, 0, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Access wanted =
            replacersAccess(folderStat(c.mode), c.list.value_or(Acl{}), c.owner, c.group, 6);
        EXPECT_EQ(wanted.owner, c.wanted.owner);
        EXPECT_EQ(wanted.group, c.wanted.group);
        EXPECT_EQ(wanted.other, c.wanted.other);
        EXPECT_EQ(wanted.named, c.wanted.named);
        // A record is read by the same people.
        EXPECT_EQ(replacersAccess(folderStat(c.mode), c.list.value_or(Acl{}), c.owner, c.group, 4).other,
                  c.wanted.other & 4);
    }
    // In a sticky folder a member's lock is theirs alone (only their own sets replace their files
    // there), while their records let in the folder's owner, whose saves of one file may replace them.
    EXPECT_EQ(replacersAccess(folderStat(01777), Acl{}, kMember, kOwnGroup, 4).named,
              (std::vector<AclEntry>{{Kind::User, kOwner, 4}}));
    EXPECT_EQ(replacersAccess(folderStat(01777), Acl{}, kOwner, kTeam, 4).named, std::vector<AclEntry>{});
}

// What a file lets each one do is read off its list where it has one: the owning group's class is
// its own entry under the mask, not the mask the mode shows, and a named entry is masked.
TEST(ReplacersTest, AFilesGroupClassIsItsOwnEntryUnderTheMaskNotTheModesBits) {
    struct stat file {};
    file.st_mode = S_IFREG | 0660; // with a list, the group bits show the mask
    const Access withList = accessOf(file, acl(0, {{Kind::Group, kTeam, 6}}, 6));
    EXPECT_EQ(withList.group, 0u);
    EXPECT_EQ(withList.named, (std::vector<AclEntry>{{Kind::Group, kTeam, 6}}));
    EXPECT_EQ(accessOf(file, Acl{}).group, 6u);
    EXPECT_EQ(accessOf(file, acl(6, {{Kind::User, kStranger, 6}}, 4)).named,
              (std::vector<AclEntry>{{Kind::User, kStranger, 4}}));
}

// A file of someone else's that lets no one do more than its own wanted access is usable as it is;
// one that lets anyone do anything more (by its bits, by an entry the wanted access does not have,
// even one that only writes) is not. An entry the wanted access does not have lets its user do no
// more where the wanted access lets everyone it does not name do as much.
TEST(ReplacersTest, AFileWithinItsWantedAccessLetsNoOneElseIn) {
    const Access limit{6, 6, 0, {{Kind::User, kOwner, 6}}};
    const struct {
        const char* what;
        Access access;
        bool within;
    } cases[] = {
        {"the same", limit, true},
        {"narrower", {6, 4, 0, {}}, true},
        {"others may read", {6, 6, 4, {{Kind::User, kOwner, 6}}}, false},
        {"a stranger may write, and only write", {6, 6, 0, {{Kind::User, kStranger, 2}}}, false},
        {"a stranger named, let do nothing", {6, 6, 0, {{Kind::User, kStranger, 0}}}, true},
        {"a group named that the wanted access does not name",
         {6, 6, 0, {{Kind::Group, kDesigners, 4}}},
         false},
    };
    // Where everyone but one user may read and write, one named to read and write as everyone may
    // (as an earlier build named the folder's owner) is let do nothing more.
    const Access everyoneButOne{6, 6, 6, {{Kind::User, kStranger, 0}}};
    EXPECT_TRUE(within({6, 6, 6, {{Kind::User, kOwner, 6}, {Kind::User, kStranger, 0}}}, everyoneButOne));
    EXPECT_FALSE(within({6, 6, 6, {{Kind::User, kStranger, 6}}}, everyoneButOne));
    for (const auto& c : cases)
        EXPECT_EQ(within(c.access, limit), c.within) << c.what;
}

TEST(ReplacersTest, OnlyAListInTheSystemsStoredFormIsRead) {
    const std::vector<unsigned char> good = aclBytes(5, {{Kind::User, kStranger, 7}}, 6);
    const std::optional<Acl> read = aclFromBytes(good.data(), good.size());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->present);
    EXPECT_EQ(read->groupObj, 5u);
    ASSERT_EQ(read->named.size(), 1u);
    EXPECT_EQ(read->named[0], (AclEntry{Kind::User, kStranger, 6})) << "the mask applies";
    const std::vector<unsigned char> maskAlone = aclBytes(5, {}, 7);
    EXPECT_TRUE(aclFromBytes(maskAlone.data(), maskAlone.size())->present) << "a mask alone is a list";

    std::vector<unsigned char> otherVersion = good, cut = good, unknownTag = good;
    otherVersion[0] = 1;
    cut.pop_back();
    unknownTag[4] = 0x40;
    for (const auto& bad : {otherVersion, cut, unknownTag, std::vector<unsigned char>{}})
        EXPECT_FALSE(aclFromBytes(bad.data(), bad.size()));
}

// A file is given the access it is to have in one change, which the system then judges: its list
// where it needs one (its bits follow), its bits alone where it needs none (a list it had goes), and
// nothing at all where it has it already: its change time stays.
TEST(ReplacersTest, AFileIsGivenItsAccessOnlyWhereItHasAnother) {
    const fs::path file = fs::temp_directory_path() / ("quellsim_replacers_" + std::to_string(::getpid()));
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const auto now = [&] {
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        return std::pair(accessOf(st, aclOf(fd).value_or(Acl{})), st);
    };
    const Access listed{6, 4, 0, {{Kind::User, kStranger, 6}, {Kind::Group, kDesigners, 4}}};
    const int given = giveAccess(fd, now().first, listed);
    if (given == kNoLists) {
        ::close(fd);
        fs::remove(file);
        GTEST_SKIP() << "this file system keeps no access control lists";
    }
    ASSERT_EQ(given, 0);
    EXPECT_EQ(now().first, listed);
    EXPECT_EQ(now().second.st_mode & 0777, 0660u) << "the group bits show the mask";
    const struct stat before = now().second;
    EXPECT_EQ(giveAccess(fd, now().first, listed), 0);
    EXPECT_EQ(now().second.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the same access was given again";
    EXPECT_EQ(now().second.st_ctim.tv_sec, before.st_ctim.tv_sec);
    const Access bits{6, 4, 4, {}};
    ASSERT_EQ(giveAccess(fd, now().first, bits), 0);
    EXPECT_EQ(now().first, bits);
    EXPECT_FALSE(aclOf(fd)->present);
    EXPECT_EQ(now().second.st_mode & 0777, 0644u);
    ::close(fd);
    fs::remove(file);
}

// On a real disk that answers every change of a file's permissions as done and keeps the file as it
// was (a bindfs --chmod-ignore mount), with a umask that takes the group's writing away: a file made
// with its bits has them all the same; a change of a save's new file to other bits is told as one
// the disk refused, as is a change of a file of the program's, and the file keeps the bits it had.
TEST(ReplacersTest, AChangeOfBitsADiskIgnoresIsNeverTakenForDone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may mount a disk";
    const fs::path root = fs::temp_directory_path() / ("quellsim_ignored_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "source");
    {
        const quellsim::test::ModeIgnoringDisk disk(root / "source", root / "disk");
        if (!disk.mounted()) {
            fs::remove_all(root);
            GTEST_SKIP() << "no bindfs mount can be made here";
        }
        const mode_t umask = ::umask(022);
        const int fd = makeWithMode(AT_FDCWD, (root / "disk" / "f").c_str(), O_WRONLY | O_CLOEXEC, 0660);
        ::umask(umask);
        ASSERT_GE(fd, 0);
        const auto bits = [fd] {
            struct stat st {};
            return ::fstat(fd, &st) == 0 ? st.st_mode & 07777 : 07777;
        };
        EXPECT_EQ(bits(), 0660u) << "made without the bits the umask took";
        EXPECT_EQ(keepAccess(fd, {}, 0640), kChangeRefused);
        EXPECT_EQ(bits(), 0660u);
        EXPECT_EQ(giveAccess(fd, Access{6, 6, 0, {}}, Access{6, 4, 0, {}}, false), kNoModes);
        EXPECT_EQ(bits(), 0660u);
        ::close(fd);
    }
    fs::remove_all(root);
}

// The person may replace files only in a folder they may both write and search, as the system says.
TEST(ReplacersTest, APersonMayReplaceFilesOnlyWhereTheyMayWriteAndSearch) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "root may write and search every folder: the person is another user";
    const fs::path folder = fs::temp_directory_path() / ("quellsim_replacers_" + std::to_string(::getpid()));
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), OrdinaryUser::kUid, OrdinaryUser::kUid), 0);
    const struct {
        mode_t mode;
        bool may;
    } cases[] = {{0700, true}, {0600, false}, {0300, true}, {0500, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        const int answer =
            quellsim::test::finishedAs(quellsim::test::User{OrdinaryUser::kUid, OrdinaryUser::kUid, {}}, [&] {
                const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                return fd >= 0 ? (mayReplaceHere(fd) ? 1 : 0) : 2;
            });
        EXPECT_EQ(answer, c.may ? 1 : 0) << std::oct << c.mode;
    }
    fs::remove(folder);
}

// Users and groups are named as the system names them, by number only where it has no name.
TEST(ReplacersTest, UsersAndGroupsAreNamedAsTheSystemNamesThem) {
    EXPECT_EQ(userName(0), "root");
    EXPECT_EQ(groupName(0), "group root");
    EXPECT_EQ(userName(65529), "user 65529");
    EXPECT_EQ(groupName(65529), "group 65529");
}
