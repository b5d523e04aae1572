// Who may replace files in a folder, as the system decides it: mode bits, the groups a user is in
// (the owning group's class shuts out its members even where the others' class would let them
// in), an access control list's named entries and mask, and the sticky bit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/replacers.h"

using namespace quellsim::replacement;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOwner = 1001, kStranger = 1002, kOtherTeam = 1003, kMember = 1004;
constexpr gid_t kTeam = 500, kDesigners = 600;

std::vector<gid_t> accounts(uid_t uid) {
    static const std::map<uid_t, std::vector<gid_t>> groups{
        {kOwner, {kOwner, kTeam}},
        {kStranger, {kStranger}},
        {kOtherTeam, {kOtherTeam, kDesigners}},
        {kMember, {kMember, kTeam}},
    };
    const auto at = groups.find(uid);
    return at == groups.end() ? std::vector<gid_t>{} : at->second;
}

struct stat folderStat(mode_t mode) {
    struct stat st {};
    st.st_mode = S_IFDIR | mode;
    st.st_uid = kOwner;
    st.st_gid = kTeam;
    return st;
}

// The stored form of a list: the owning group's entry, named entries and the mask.
std::vector<unsigned char> aclBytes(unsigned groupObj, const std::vector<AclEntry>& named, unsigned mask) {
    std::vector<unsigned char> bytes;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto entry = [&](unsigned tag, unsigned perms, std::uint32_t id) {
        put(tag, 2);
        put(perms, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, 7, 0xffffffff);
    for (const AclEntry& e : named)
        if (e.kind == AclEntry::Kind::User)
            entry(0x02, e.perms, e.id);
    entry(0x04, groupObj, 0xffffffff);
    for (const AclEntry& e : named)
        if (e.kind == AclEntry::Kind::Group)
            entry(0x08, e.perms, e.id);
    entry(0x10, mask, 0xffffffff);
    entry(0x20, 5, 0xffffffff);
    return bytes;
}

Acl acl(unsigned groupObj, const std::vector<AclEntry>& named, unsigned mask) {
    const std::vector<unsigned char> bytes = aclBytes(groupObj, named, mask);
    return *aclFromBytes(bytes.data(), bytes.size());
}

class ReplacersTest : public ::testing::Test {
  protected:
    void SetUp() override { setGroupsForTesting(accounts); }
    void TearDown() override { setGroupsForTesting(nullptr); }
};

} // namespace

TEST_F(ReplacersTest, EachUserIsJudgedByTheClassTheSystemPutsThemIn) {
    const AclEntry strangerMayWrite{AclEntry::Kind::User, kStranger, 7};
    const AclEntry designersMayWrite{AclEntry::Kind::Group, kDesigners, 7};
    struct Case {
        const char* what;
        mode_t mode;
        std::optional<Acl> list;
        uid_t user;
        bool may;
    } cases[] = {
        {"the owner of a private folder", 0755, {}, kOwner, true},
        {"a stranger to a private folder", 0755, {}, kStranger, false},
        {"a member of a team's folder", 0775, {}, kMember, true},
        {"a stranger to a team's folder", 0775, {}, kStranger, false},
        {"anyone where everyone may write", 0777, {}, kStranger, true},
        {"a member, whose class may not write where others may", 0757, {}, kMember, false},
        {"root, whatever the bits", 0700, {}, 0, true},
        {"the owner whose own class may not write", 0575, {}, kOwner, false},
        {"a user the list names", 0755, acl(5, {strangerMayWrite}, 7), kStranger, true},
        {"a user the list names, under a mask that shuts writing out", 0755, acl(5, {strangerMayWrite}, 5),
         kStranger, false},
        {"a member of a group the list names", 0755, acl(5, {designersMayWrite}, 7), kOtherTeam, true},
        {"a member of the folder's group, whose own entry may not write under a mask that may", 0775,
         acl(5, {designersMayWrite}, 7), kMember, false},
        {"a user without an account", 0775, {}, 1999, false},
    };
    for (const Case& c : cases) {
        const struct stat folder = folderStat(c.mode);
        EXPECT_EQ(mayReplaceIn(c.user, folder, c.list.value_or(Acl{})), c.may) << c.what;
    }
}

TEST_F(ReplacersTest, TheGroupClassOfAFolderWithAListIsItsOwnEntryNotTheMask) {
    // With a list, the mode's group bits show the mask: rwx here, though the group's own entry is
    // r-x and only the named user may write.
    const struct stat folder = folderStat(0775);
    const ReplacingClasses withList =
        replacingClasses(folder, acl(5, {{AclEntry::Kind::User, kStranger, 7}}, 7));
    EXPECT_TRUE(withList.owner);
    EXPECT_FALSE(withList.group);
    EXPECT_FALSE(withList.other);
    EXPECT_TRUE(replacingClasses(folder, Acl{}).group);
}

TEST_F(ReplacersTest, InAStickyFolderOnlyThePersonTheFoldersOwnerAndRootReplaceThePersonsFiles) {
    const struct stat shared = folderStat(01777);
    EXPECT_TRUE(mayReplaceIn(kStranger, shared, Acl{}));
    EXPECT_FALSE(mayReplacePersonsFiles(kStranger, shared, Acl{}));
    EXPECT_TRUE(mayReplacePersonsFiles(kOwner, shared, Acl{}));
    EXPECT_TRUE(mayReplacePersonsFiles(0, shared, Acl{}));
    EXPECT_TRUE(mayReplacePersonsFiles(::geteuid(), shared, Acl{}));
    EXPECT_TRUE(mayReplacePersonsFiles(kStranger, folderStat(0777), Acl{}));
}

TEST_F(ReplacersTest, OnlyAListInTheSystemsStoredFormIsRead) {
    const std::vector<unsigned char> good = aclBytes(5, {{AclEntry::Kind::User, kStranger, 7}}, 6);
    const std::optional<Acl> read = aclFromBytes(good.data(), good.size());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->present);
    EXPECT_EQ(read->groupObj, 5u);
    ASSERT_EQ(read->named.size(), 1u);
    EXPECT_EQ(read->named[0], (AclEntry{AclEntry::Kind::User, kStranger, 6})) << "the mask applies";

    std::vector<unsigned char> otherVersion = good, cut = good, unknownTag = good;
    otherVersion[0] = 1;
    cut.pop_back();
    unknownTag[4] = 0x40;
    for (const auto& bad : {otherVersion, cut, unknownTag, std::vector<unsigned char>{}})
        EXPECT_FALSE(aclFromBytes(bad.data(), bad.size()));
}

TEST_F(ReplacersTest, AFilesListIsReadAndTakenAway) {
    const fs::path file = fs::temp_directory_path() / ("quellsim_replacers_" + std::to_string(::getpid()));
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::optional<Acl> none = aclOf(fd);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->present);
    const std::vector<unsigned char> bytes = aclBytes(4, {{AclEntry::Kind::User, kStranger, 6}}, 6);
    if (::fsetxattr(fd, "system.posix_acl_access", bytes.data(), bytes.size(), 0) != 0) {
        ::close(fd);
        fs::remove(file);
        GTEST_SKIP() << "this file system keeps no access control lists: " << std::strerror(errno);
    }
    const std::optional<Acl> some = aclOf(fd);
    ASSERT_TRUE(some);
    EXPECT_TRUE(some->present);
    EXPECT_EQ(some->named, (std::vector<AclEntry>{{AclEntry::Kind::User, kStranger, 6}}));
    EXPECT_TRUE(dropAcl(fd));
    EXPECT_FALSE(aclOf(fd)->present);
    EXPECT_TRUE(dropAcl(fd)) << "a file without a list has none to take away";
    ::close(fd);
    fs::remove(file);
}
