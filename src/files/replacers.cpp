// Who may replace files in a folder: the system's own rule (owner, named users, the groups a user
// belongs to, others; an access control list's mask over its named entries and owning group) worked
// out for users other than the person, whom the system judges itself.

#include "files/replacers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace quellsim::replacement {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
// The stored form: a version, then entries of a tag, permissions and an id, little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10,
                        kOther = 0x20;
// A list longer than any the system keeps is not one.
constexpr std::size_t kMaxAclBytes = 64 * 1024;

GroupsFunction groupsFunction = nullptr;

unsigned little(const unsigned char* p, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Write and search: what replacing a file in a folder takes.
bool writesAndSearches(unsigned perms) {
    return (perms & 3) == 3;
}

std::vector<gid_t> processGroups() {
    std::vector<gid_t> groups{::getegid()};
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(n));
        if (::getgroups(n, more.data()) == n)
            groups.insert(groups.end(), more.begin(), more.end());
    }
    return groups;
}

std::vector<gid_t> databaseGroups(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    int n = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    for (int round = 0; round < 4; ++round) {
        int count = n;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return groups;
        }
        n = std::max(count, n * 2);
        groups.resize(static_cast<std::size_t>(n));
    }
    return {found->pw_gid};
}

} // namespace

std::optional<Acl> aclFromBytes(const unsigned char* bytes, std::size_t size) {
    if (size < 4 || (size - 4) % 8 != 0 || little(bytes, 4) != kAclVersion)
        return std::nullopt;
    Acl acl;
    bool maskSeen = false;
    for (std::size_t at = 4; at < size; at += 8) {
        const unsigned tag = little(bytes + at, 2), perms = little(bytes + at + 2, 2) & 7,
                       id = little(bytes + at + 4, 4);
        switch (tag) {
        case kUser:
            acl.named.push_back({AclEntry::Kind::User, id, perms});
            break;
        case kGroup:
            acl.named.push_back({AclEntry::Kind::Group, id, perms});
            break;
        case kGroupObj:
            acl.groupObj = perms;
            break;
        case kMask:
            acl.mask = perms;
            maskSeen = true;
            break;
        case kUserObj:
        case kOther:
            break;
        default:
            return std::nullopt;
        }
    }
    acl.present = maskSeen || !acl.named.empty();
    for (AclEntry& e : acl.named)
        e.perms &= acl.mask;
    return acl;
}

std::optional<Acl> aclOf(int fd) {
    for (int round = 0; round < 4; ++round) {
        const ssize_t size = ::fgetxattr(fd, kAccessAcl, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? std::optional<Acl>(Acl{}) : std::nullopt;
        if (static_cast<std::size_t>(size) > kMaxAclBytes)
            return std::nullopt;
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, kAccessAcl, bytes.data(), bytes.size());
        if (got < 0 && errno == ERANGE) // grown meanwhile
            continue;
        if (got < 0)
            return errno == ENODATA ? std::optional<Acl>(Acl{}) : std::nullopt;
        return aclFromBytes(bytes.data(), static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

bool dropAcl(int fd) {
    return ::fremovexattr(fd, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

std::vector<gid_t> groupsOf(uid_t uid) {
    return groupsFunction ? groupsFunction(uid) : databaseGroups(uid);
}

void setGroupsForTesting(GroupsFunction groups) {
    groupsFunction = groups;
}

ReplacingClasses replacingClasses(const struct stat& folder, const Acl& folderAcl) {
    const unsigned mode = folder.st_mode;
    return {writesAndSearches(mode >> 6),
            writesAndSearches(folderAcl.present ? folderAcl.groupObj & folderAcl.mask : mode >> 3),
            writesAndSearches(mode)};
}

bool mayReplaceIn(uid_t uid, const struct stat& folder, const Acl& folderAcl) {
    if (uid == 0)
        return true;
    const ReplacingClasses classes = replacingClasses(folder, folderAcl);
    if (uid == folder.st_uid)
        return classes.owner;
    for (const AclEntry& e : folderAcl.named)
        if (e.kind == AclEntry::Kind::User && e.id == uid)
            return writesAndSearches(e.perms);
    // Every group entry that names a group of the user's is tried: one that lets them in is
    // enough, and where some match but none does, the others' class is not tried.
    const std::vector<gid_t> groups = uid == ::geteuid() ? processGroups() : groupsOf(uid);
    const auto member = [&](unsigned gid) {
        return std::find(groups.begin(), groups.end(), gid) != groups.end();
    };
    bool matched = false, granted = false;
    if (member(folder.st_gid)) {
        matched = true;
        granted = classes.group;
    }
    for (const AclEntry& e : folderAcl.named)
        if (e.kind == AclEntry::Kind::Group && member(e.id)) {
            matched = true;
            granted = granted || writesAndSearches(e.perms);
        }
    return matched ? granted : classes.other;
}

bool mayReplacePersonsFiles(uid_t uid, const struct stat& folder, const Acl& folderAcl) {
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return mayReplaceIn(uid, folder, folderAcl) &&
           (!sticky || uid == ::geteuid() || uid == folder.st_uid || uid == 0);
}

bool mayReplaceHere(int folderFd) {
    return ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace quellsim::replacement
