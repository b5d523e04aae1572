// Who may replace files in a folder, read off its permissions and its access control list, and the
// same given to the program's own files there; the names of users and groups.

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
constexpr std::uint32_t kNoId = 0xffffffff;
// A list longer than any the system keeps is not one.
constexpr std::size_t kMaxAclBytes = 64 * 1024;
// Reading and writing: all a file of the program's ever lets anyone do.
constexpr unsigned kReadWrite = 6;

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

bool sticky(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0;
}

// The answers of a file system that cannot keep what was asked of it.
bool unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

std::vector<unsigned char> aclBytes(const Access& a) {
    std::vector<unsigned char> bytes;
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto entry = [&](std::uint16_t tag, unsigned perms, std::uint32_t id) {
        put(tag, 2);
        put(perms, 2);
        put(id, 4);
    };
    put(kAclVersion, 4);
    entry(kUserObj, a.owner, kNoId);
    unsigned mask = a.group;
    for (const AclEntry& e : a.named)
        if (e.kind == AclEntry::Kind::User) {
            entry(kUser, e.perms, e.id);
            mask |= e.perms;
        }
    entry(kGroupObj, a.group, kNoId);
    for (const AclEntry& e : a.named)
        if (e.kind == AclEntry::Kind::Group) {
            entry(kGroup, e.perms, e.id);
            mask |= e.perms;
        }
    // Without named entries the list says no more than the bits, and the system keeps the bits
    // alone (any list the file had goes).
    if (!a.named.empty())
        entry(kMask, mask, kNoId);
    entry(kOther, a.other, kNoId);
    return bytes;
}

mode_t modeOf(const Access& a) {
    return static_cast<mode_t>(a.owner << 6 | a.group << 3 | a.other);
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
        if (size < 0 && unsupported(errno)) {
            Acl none;
            none.kept = false;
            return none;
        }
        if (size < 0)
            return errno == ENODATA ? std::optional<Acl>(Acl{}) : std::nullopt;
        if (static_cast<std::size_t>(size) > kMaxAclBytes) {
            errno = EIO;
            return std::nullopt;
        }
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, kAccessAcl, bytes.data(), bytes.size());
        if (got < 0 && errno == ERANGE) // grown meanwhile
            continue;
        if (got < 0)
            return errno == ENODATA ? std::optional<Acl>(Acl{}) : std::nullopt;
        auto acl = aclFromBytes(bytes.data(), static_cast<std::size_t>(got));
        if (!acl)
            errno = EIO;
        return acl;
    }
    errno = EIO;
    return std::nullopt;
}

Access accessOf(const struct stat& file, const Acl& acl) {
    const unsigned mode = file.st_mode;
    Access a;
    a.owner = (mode >> 6) & kReadWrite;
    a.group = (acl.present ? acl.groupObj & acl.mask : mode >> 3) & kReadWrite;
    a.other = mode & kReadWrite;
    for (const AclEntry& e : acl.named)
        a.named.push_back({e.kind, e.id, e.perms & kReadWrite});
    std::sort(a.named.begin(), a.named.end(), [](const AclEntry& x, const AclEntry& y) {
        return std::pair(x.kind, x.id) < std::pair(y.kind, y.id);
    });
    return a;
}

bool groupMayReplace(const struct stat& folder, const Acl& folderAcl) {
    return writesAndSearches(folderAcl.present ? folderAcl.groupObj & folderAcl.mask : folder.st_mode >> 3);
}

Access replacersAccess(const struct stat& folder, const Acl& folderAcl, uid_t owner, gid_t group,
                       unsigned perms) {
    Access a;
    a.owner = kReadWrite;
    if (sticky(folder))
        return a;
    const auto due = [perms](bool replaces) { return replaces ? perms & kReadWrite : 0u; };
    const unsigned others = due(writesAndSearches(folder.st_mode));
    a.other = others;
    // Named entries in the order the system keeps: users, then groups, each by id. Root needs none.
    std::vector<AclEntry> users, groups;
    if (owner != folder.st_uid && folder.st_uid != 0)
        users.push_back({AclEntry::Kind::User, folder.st_uid, due(writesAndSearches(folder.st_mode >> 6))});
    const unsigned groupClass = due(groupMayReplace(folder, folderAcl));
    if (group == folder.st_gid) {
        a.group = groupClass;
    } else {
        // The file's group is judged at the folder as any group the list names, else as others.
        a.group = others;
        for (const AclEntry& e : folderAcl.named)
            if (e.kind == AclEntry::Kind::Group && e.id == group)
                a.group = due(writesAndSearches(e.perms));
        groups.push_back({AclEntry::Kind::Group, folder.st_gid, groupClass});
    }
    for (const AclEntry& e : folderAcl.named) {
        const bool covered = e.kind == AclEntry::Kind::User
                                 ? e.id == owner || e.id == folder.st_uid || e.id == 0
                                 : e.id == group || e.id == folder.st_gid;
        if (!covered)
            (e.kind == AclEntry::Kind::User ? users : groups)
                .push_back({e.kind, e.id, due(writesAndSearches(e.perms))});
    }
    const auto byId = [](const AclEntry& x, const AclEntry& y) { return x.id < y.id; };
    std::sort(users.begin(), users.end(), byId);
    std::sort(groups.begin(), groups.end(), byId);
    a.named = std::move(users);
    a.named.insert(a.named.end(), groups.begin(), groups.end());
    // Where every one but the owner is let do the same, whatever class they fall to, a list says
    // nothing the bits do not.
    if (a.group == others &&
        std::all_of(a.named.begin(), a.named.end(), [&](const AclEntry& e) { return e.perms == others; }))
        a.named.clear();
    return a;
}

bool within(const Access& access, const Access& limit) {
    if ((access.group & ~limit.group) != 0 || (access.other & ~limit.other) != 0)
        return false;
    return std::all_of(access.named.begin(), access.named.end(), [&](const AclEntry& e) {
        if (e.perms == 0)
            return true;
        return std::any_of(limit.named.begin(), limit.named.end(), [&](const AclEntry& l) {
            return l.kind == e.kind && l.id == e.id && (e.perms & ~l.perms) == 0;
        });
    });
}

Access withoutLists(Access wanted) {
    wanted.named.clear();
    return wanted;
}

int giveAccess(int fd, const Access& now, const Access& wanted, bool listsKept) {
    if (now == (listsKept ? wanted : withoutLists(wanted)))
        return listsKept || wanted.named.empty() ? 0 : kNoLists;
    const std::vector<unsigned char> bytes = aclBytes(wanted);
    if (listsKept && ::fsetxattr(fd, kAccessAcl, bytes.data(), bytes.size(), 0) == 0)
        return 0;
    if (listsKept && !unsupported(errno))
        return errno;
    // A disk without lists: the bits alone, where they are not so already.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_mode & 0777) != modeOf(wanted) && ::fchmod(fd, modeOf(wanted)) != 0) {
        // A disk that keeps no permissions (FAT) refuses even a file's owner.
        return unsupported(errno) || errno == EPERM ? kNoModes : errno;
    }
    return wanted.named.empty() ? 0 : kNoLists;
}

int giveMode(int fd, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_mode & 07777) == (mode & 07777) || ::fchmod(fd, mode & 07777) == 0)
        return 0;
    return unsupported(errno) || errno == EPERM ? 0 : errno;
}

bool mayGiveGroup(gid_t group) {
    if (::geteuid() == 0 || ::getegid() == group)
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

int shareWithReplacers(int fd, const struct stat& folder, const Acl& folderAcl, unsigned perms) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (!sticky(folder) && st.st_gid != folder.st_gid && groupMayReplace(folder, folderAcl) &&
        mayGiveGroup(folder.st_gid)) {
        // A disk that keeps no owners refuses even what the system would let the person do.
        if (::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) {
            if (!unsupported(errno) && errno != EPERM)
                return errno;
        } else if (::fstat(fd, &st) != 0) {
            return errno;
        }
    }
    const std::optional<Acl> acl = aclOf(fd);
    if (!acl)
        return errno;
    return giveAccess(fd, accessOf(st, *acl), replacersAccess(folder, folderAcl, st.st_uid, st.st_gid, perms),
                      acl->kept);
}

bool mayRenameOverPersonsFiles(uid_t owner, const struct stat& folder) {
    return owner == ::geteuid() || !sticky(folder) || owner == folder.st_uid || owner == 0;
}

bool mayReplaceHere(int folderFd) {
    // The folder itself, not its "." (whose lookup would ask for the search permission by itself),
    // where the system can look at a folder by its descriptor.
    if (::faccessat(folderFd, "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) == 0)
        return true;
    return (errno == ENOSYS || errno == EINVAL) && ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool mayRemoveHere(int folderFd, uid_t owner) {
    struct stat folder {};
    const uid_t me = ::geteuid();
    return ::fstat(folderFd, &folder) == 0 && mayReplaceHere(folderFd) &&
           (!sticky(folder) || owner == me || folder.st_uid == me || me == 0);
}

std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{}, *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name &&
        *found->gr_name)
        return std::string("group ") + found->gr_name;
    return "group " + std::to_string(gid);
}

} // namespace quellsim::replacement
