// Who may replace files in a folder, read off its permissions and its access control list, and the
// same given to the program's own files there; the names of users and groups.

#include "files/replacers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

namespace quellsim::replacement {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";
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

// The answers of a file system that cannot keep what was asked of it.
bool unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The answers of a disk that refuses a change of a file's list or bits that the system would let
// its owner make: EPERM (a FUSE mount that denies chmod, or shows every file as another user's), or
// EACCES where it keeps extended attributes read-only.
bool refused(int error) {
    return error == EPERM || error == EACCES;
}

// The stored form of an access control list, read through `get` (fgetxattr or lgetxattr, given a
// buffer and its size): empty where the file has none beyond its bits, or its disk keeps none
// (`kept` false then); no value, with errno set, where it cannot be read.
template <typename Get> std::optional<std::vector<unsigned char>> readList(const Get& get, bool& kept) {
    for (int round = 0; round < 4; ++round) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0 && (errno == ENODATA || unsupported(errno))) {
            kept = errno == ENODATA;
            return std::vector<unsigned char>{};
        }
        if (size < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(size) > kMaxAclBytes) {
            errno = EIO;
            return std::nullopt;
        }
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got < 0 && errno == ERANGE) // grown meanwhile
            continue;
        if (got < 0 && errno == ENODATA)
            return std::vector<unsigned char>{};
        if (got < 0)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    errno = EIO;
    return std::nullopt;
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

// What a file lets anyone it does not name as a user do, whatever groups they are in: the least
// of its group class (`group`), its others (`other`) and every group its list names (`named`).
unsigned leastInAnyGroup(unsigned group, unsigned other, const std::vector<AclEntry>& named) {
    unsigned least = group & other;
    for (const AclEntry& e : named)
        if (e.kind == AclEntry::Kind::Group)
            least &= e.perms;
    return least;
}

// The group a file the person makes in the folder is made in: the folder's own where it hands it
// down (the set-group-ID bit), else the person's.
gid_t groupOfNewFile(const struct stat& folder) {
    return (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
}

// Changes the mode of the file open as `fd` to `mode`: 0 where its permission bits are `mode`'s
// now, else an errno value. A disk that ignores every change of a file's permissions (a bindfs
// --chmod-ignore mount) answers the change as done and leaves the file as it was: the bits are looked
// at again, and such a disk is answered for as one that refuses the change (EPERM). The set-ID bits
// are not looked at: the system itself takes the set-group-ID bit off where the person is not in the
// file's group, and a save judges them on their own (FileReplacement::keepSetIdBits).
int changeMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) != 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    return (st.st_mode & 0777) == (mode & 0777) ? 0 : EPERM;
}

// Makes a file in the folder open as `folderFd` with the permission bits `mode` from the moment it
// is made, whatever the umask: at `name`, never over another file, or without a name where `name`
// is null (O_TMPFILE), opened with `flags`. The descriptor, or -1 with errno set.
int makeFile(int folderFd, const char* name, int flags, mode_t mode) {
    const char* const at = name ? name : ".";
    const int how = name ? flags | O_CREAT | O_EXCL : flags | O_TMPFILE;
    int fd = ::openat(folderFd, at, how, mode);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 07777) == mode || changeMode(fd, mode) == 0)
        return fd;
    // The umask took some of the bits, and the disk refuses or ignores every change of them once a
    // file is made (a FUSE mount that denies or ignores chmod): the file is made again, by a thread
    // with a umask of its own that takes nothing; the umask belongs to the whole process, and no other
    // thread of it is to make a file without its own meanwhile. Where no such thread can be had, the
    // file stays as made.
    int error = 0;
    try {
        std::thread([&] {
            if (::unshare(CLONE_FS) != 0)
                return;
            ::umask(0);
            ::close(fd);
            if (name)
                ::unlinkat(folderFd, name, 0);
            fd = ::openat(folderFd, at, how, mode);
            error = errno;
        }).join();
    } catch (const std::system_error&) {
    }
    errno = error;
    return fd;
}

} // namespace

bool sticky(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0;
}

bool handsDownAList(int folderFd) {
    return folderFd < 0 ||
           (::fgetxattr(folderFd, kDefaultAcl, nullptr, 0) != 0 && errno != ENODATA && !unsupported(errno));
}

int makeWithMode(int folderFd, const char* name, int flags, mode_t mode) {
    return makeFile(folderFd, name, flags, mode & 07777);
}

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
    bool kept = true;
    const auto bytes = readList(
        [fd](void* value, std::size_t size) { return ::fgetxattr(fd, kAccessAcl, value, size); }, kept);
    if (!bytes)
        return std::nullopt;
    if (bytes->empty()) {
        Acl none;
        none.kept = kept;
        return none;
    }
    auto acl = aclFromBytes(bytes->data(), bytes->size());
    if (!acl)
        errno = EIO;
    return acl;
}

std::optional<std::vector<unsigned char>> storedListAt(const char* path) {
    bool kept = true;
    return readList(
        [path](void* value, std::size_t size) { return ::lgetxattr(path, kAccessAcl, value, size); }, kept);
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
    const auto due = [perms](bool replaces) { return replaces ? perms & kReadWrite : 0u; };
    if (sticky(folder)) {
        // Only the owner's sets replace the owner's files there: their lock is theirs alone. The
        // folder's owner, whose saves of one file may replace them too, reads their records (root
        // needs no entry).
        if (perms == 4 && owner != folder.st_uid && folder.st_uid != 0 &&
            writesAndSearches(folder.st_mode >> 6))
            a.named.push_back({AclEntry::Kind::User, folder.st_uid, 4});
        return a;
    }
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
    // Nothing the bits say already: a group whose members are let do what the others may, and no
    // more than in any other group, is let that by its entry or without it, whatever other groups
    // its members are in; so is a user where every class they could fall to lets them do the same.
    const unsigned least = leastInAnyGroup(a.group, others, groups);
    std::erase_if(groups, [&](const AclEntry& g) { return g.perms == others && (g.perms & ~least) == 0; });
    std::erase_if(users, [&](const AclEntry& u) {
        return u.perms == others && u.perms == a.group &&
               std::all_of(groups.begin(), groups.end(),
                           [&](const AclEntry& g) { return g.perms == u.perms; });
    });
    const auto byId = [](const AclEntry& x, const AclEntry& y) { return x.id < y.id; };
    std::sort(users.begin(), users.end(), byId);
    std::sort(groups.begin(), groups.end(), byId);
    a.named = std::move(users);
    a.named.insert(a.named.end(), groups.begin(), groups.end());
    return a;
}

bool within(const Access& access, const Access& limit) {
    if ((access.group & ~limit.group) != 0 || (access.other & ~limit.other) != 0)
        return false;
    // One the limit does not name is let by it at least this, whatever groups they are in.
    const unsigned least = leastInAnyGroup(limit.group, limit.other, limit.named);
    return std::all_of(access.named.begin(), access.named.end(), [&](const AclEntry& e) {
        const auto named = std::find_if(limit.named.begin(), limit.named.end(),
                                        [&](const AclEntry& l) { return l.kind == e.kind && l.id == e.id; });
        return (e.perms & ~(named != limit.named.end() ? named->perms : least)) == 0;
    });
}

bool onlyReplacersReach(const struct stat& folder, const Acl& folderAcl) {
    // Each class the folder judges by on its own: one that may search but not write reaches its
    // files without replacing any.
    const auto reachesOnly = [](unsigned perms) { return (perms & 1) != 0 && !writesAndSearches(perms); };
    const unsigned groupClass = folderAcl.present ? folderAcl.groupObj & folderAcl.mask : folder.st_mode >> 3;
    return !reachesOnly(folder.st_mode >> 6) && !reachesOnly(groupClass) && !reachesOnly(folder.st_mode) &&
           std::none_of(folderAcl.named.begin(), folderAcl.named.end(),
                        [&](const AclEntry& e) { return reachesOnly(e.perms); });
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
    // A disk that refuses every change of permissions refuses a list as it refuses bits (EPERM
    // even to the file's owner, where it shows every file as another user's; EACCES where its
    // extended attributes are read-only).
    if (listsKept && !unsupported(errno) && !refused(errno))
        return errno;
    // A disk without lists: the bits alone, where they are not so already.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_mode & 0777) != modeOf(wanted)) {
        // A disk that keeps no permissions (FAT) refuses even a file's owner; one that ignores their
        // changes keeps none given after a file is made.
        if (const int error = changeMode(fd, modeOf(wanted)); error != 0)
            return unsupported(error) || refused(error) ? kNoModes : error;
    }
    return wanted.named.empty() ? 0 : kNoLists;
}

int keepAccess(int fd, const std::vector<unsigned char>& list, mode_t mode) {
    if (!list.empty()) {
        if (::fsetxattr(fd, kAccessAcl, list.data(), list.size(), 0) != 0)
            return refused(errno) ? kChangeRefused : unsupported(errno) ? kNoLists : errno;
    } else {
        // A list the folder's default gave it goes before the bits are given, which would open its
        // entries up to the group's bits.
        const std::optional<Acl> given = aclOf(fd);
        if (!given)
            return errno;
        if (given->present && ::fremovexattr(fd, kAccessAcl) != 0)
            return refused(errno) ? kChangeRefused : errno;
    }
    // Then the bits, set-ID and sticky bits included, where they are others and the disk keeps them:
    // one that keeps none (FAT) never kept them, and a save there goes on without. One that answers
    // their change as done but ignores it refuses it as much as one that says so.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_mode & 07777) == (mode & 07777))
        return 0;
    const int error = changeMode(fd, mode & 07777);
    return error == 0 || unsupported(error) ? 0 : refused(error) ? kChangeRefused : error;
}

namespace {

// The groups the user `uid` is in, their own among them, as the system's user and group databases
// say; none where they do not know the user.
std::optional<std::vector<gid_t>> groupsOf(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::nullopt;
    int n = 64;
    std::vector<gid_t> groups;
    for (int round = 0; round < 4; ++round) {
        groups.resize(static_cast<std::size_t>(n));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) >= 0) {
            groups.resize(static_cast<std::size_t>(n));
            return groups;
        }
    }
    return std::nullopt;
}

// Whether a file whose owning group `group` is let do `groupObj` and whose list names `groups` lets
// the user `uid`, named nowhere in it, do `due` (read 4, write 2, execute 1) and no more: each
// group of the file they are in lets them what it lets, together; the others' `other` where they are
// in none. False where the system does not know which groups they are in.
bool classesGive(uid_t uid, unsigned due, gid_t group, unsigned groupObj, const std::vector<AclEntry>& groups,
                 unsigned other) {
    const std::optional<std::vector<gid_t>> in = groupsOf(uid);
    // Not knowing their groups, every class they could fall to is to give them the same.
    if (!in)
        return other == due && groupObj == due &&
               std::all_of(groups.begin(), groups.end(), [&](const AclEntry& g) { return g.perms == due; });
    const auto member = [&](gid_t g) { return std::find(in->begin(), in->end(), g) != in->end(); };
    // The system grants a request where one group of theirs lets all of it: they may do exactly
    // `due` where one of their groups lets them that and none lets them more.
    bool matched = false, reached = false;
    const auto weigh = [&](unsigned perms) {
        matched = true;
        reached = reached || perms == due;
        return (perms & ~due) == 0;
    };
    if (member(group) && !weigh(groupObj))
        return false;
    for (const AclEntry& g : groups)
        if (member(g.id) && !weigh(g.perms))
            return false;
    return matched ? reached : other == due;
}

} // namespace

std::optional<KeptAccess> carriedAccess(const struct stat& now, const struct stat& old,
                                        const std::vector<unsigned char>& list, unsigned persons) {
    Acl acl;
    if (!list.empty()) {
        std::optional<Acl> read = aclFromBytes(list.data(), list.size());
        if (!read)
            return std::nullopt;
        acl = std::move(*read);
    }
    // What the old file let each class do, its named entries under its mask (as aclFromBytes gives
    // them): read, write and execute.
    const unsigned groupClass = (acl.present ? acl.groupObj & acl.mask : old.st_mode >> 3) & 7;
    const unsigned other = old.st_mode & 7;
    // What the old list named stays as it stands, but for the new owner and the old one, who are
    // let do what they were let do otherwise.
    std::vector<AclEntry> users, groups;
    for (const AclEntry& e : acl.named)
        if (!(e.kind == AclEntry::Kind::User && (e.id == now.st_uid || e.id == old.st_uid)))
            (e.kind == AclEntry::Kind::User ? users : groups).push_back(e);
    unsigned groupObj = groupClass;
    if (now.st_gid != old.st_gid) {
        const auto named =
            std::find_if(groups.begin(), groups.end(), [&](const AclEntry& g) { return g.id == now.st_gid; });
        if (named != groups.end()) {
            groupObj = named->perms;
            groups.erase(named);
        } else {
            // The new group's members fell to the others; one who is also in a group the old file
            // named got that group's due instead, which the new group's entry adds to: exact only
            // where the others had nothing beyond any group's.
            groupObj = other;
            const bool beyond = (other & ~groupClass) != 0 ||
                                std::any_of(groups.begin(), groups.end(),
                                            [&](const AclEntry& g) { return (other & ~g.perms) != 0; });
            if (beyond)
                return std::nullopt;
        }
        // The old group by name, but where its members are let what they had without it: by the
        // others' due, which is no more than any group of the file lets. Its members had whatever
        // its own entry or one the old list gave it by name let them: one entry says both, as the
        // system's tools take a list only where it names each group once.
        unsigned oldGroupDue = groupClass;
        if (const auto oldNamed = std::find_if(groups.begin(), groups.end(),
                                               [&](const AclEntry& g) { return g.id == old.st_gid; });
            oldNamed != groups.end()) {
            oldGroupDue |= oldNamed->perms;
            groups.erase(oldNamed);
        }
        const bool byTheBits =
            oldGroupDue == other && (oldGroupDue & ~leastInAnyGroup(groupObj, other, groups)) == 0;
        if (!byTheBits)
            groups.push_back({AclEntry::Kind::Group, old.st_gid, oldGroupDue});
    }
    // The old owner by name, but where the file's classes let them what they had; root, whom no
    // permission binds, needs none.
    const unsigned ownerDue = (old.st_mode >> 6) & 7;
    if (old.st_uid != now.st_uid && old.st_uid != 0 &&
        !classesGive(old.st_uid, ownerDue, now.st_gid, groupObj, groups, other))
        users.push_back({AclEntry::Kind::User, old.st_uid, ownerDue});
    const auto byId = [](const AclEntry& x, const AclEntry& y) { return x.id < y.id; };
    std::sort(users.begin(), users.end(), byId);
    std::sort(groups.begin(), groups.end(), byId);
    Access wanted;
    wanted.owner = persons & 7;
    wanted.group = groupObj;
    wanted.other = other;
    wanted.named = std::move(users);
    wanted.named.insert(wanted.named.end(), groups.begin(), groups.end());
    const mode_t special = old.st_mode & 07000;
    if (wanted.named.empty())
        return KeptAccess{{}, special | modeOf(wanted)};
    // The list sets the bits, the mask as the group's.
    unsigned mask = groupObj;
    for (const AclEntry& e : wanted.named)
        mask |= e.perms;
    return KeptAccess{aclBytes(wanted), special | wanted.owner << 6 | mask << 3 | other};
}

int carryAccessOver(int fd, const struct stat& old, const std::vector<unsigned char>& list, unsigned persons,
                    KeptAccess& given) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    // A list read whole that is in no form the system keeps was not read right.
    if (!list.empty() && !aclFromBytes(list.data(), list.size()))
        return EIO;
    std::optional<KeptAccess> wanted = carriedAccess(now, old, list, persons);
    if (!wanted)
        return kAccessNotKept;
    given = std::move(*wanted);
    const int kept = keepAccess(fd, given.list, given.mode);
    // A disk that keeps no lists: the bits alone cannot name anyone.
    return kept == kNoLists ? kAccessNotKept : kept;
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

int makeShared(int folderFd, const struct stat& folder, const Acl& folderAcl, unsigned perms,
               const char* name, int flags) {
    const Access wanted = replacersAccess(folder, folderAcl, ::geteuid(), groupOfNewFile(folder), perms);
    // Made at its name, a file has at once what a default list of the folder's adds to its bits:
    // there it is made the owner's alone until it is given its access.
    const bool alone = name && handsDownAList(folderFd);
    return makeFile(folderFd, name, flags, alone ? 0600 : modeOf(wanted));
}

bool regroups(const struct stat& file, const struct stat& folder, const Acl& folderAcl) {
    return !sticky(folder) && file.st_gid != folder.st_gid && groupMayReplace(folder, folderAcl) &&
           mayGiveGroup(folder.st_gid);
}

int shareWithReplacers(int fd, const struct stat& folder, const Acl& folderAcl, unsigned perms) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (regroups(st, folder, folderAcl)) {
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
    return mayReplaceFilesOf(owner, ::geteuid(), folder);
}

bool mayReplaceFilesOf(uid_t replacer, uid_t person, const struct stat& folder) {
    return replacer == person || !sticky(folder) || replacer == folder.st_uid || replacer == 0;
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
