#pragma once
// Who may replace files in a folder, judged as the system judges it: the folder's owner, group and
// other bits, its access control list, the groups each user belongs to, and the sticky bit. The
// program counts another user's files in a folder (a record of a set cut short, a writer holding
// one) only where that user may replace the person's files there, and lets into its lock file only
// those who may replace files there.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace quellsim::replacement {

// One entry of a file's access control list beyond its mode bits: a named user or group and what
// it is let do, the list's mask already applied (read 4, write 2, execute or search 1).
struct AclEntry {
    enum class Kind { User, Group };
    Kind kind = Kind::User;
    unsigned id = 0;
    unsigned perms = 0;
    bool operator==(const AclEntry&) const = default;
};

// The access control list of the file open as `fd` as the system keeps it: its owning group's
// entry and mask (where it has a list) and its named entries. No value when the list cannot be read
// (an I/O error, too many open files); an empty list where the file has none beyond its mode or the
// file system keeps none.
struct Acl {
    bool present = false;        // a list beyond the mode bits
    unsigned groupObj = 0;       // the owning group's own entry (not masked), where present
    unsigned mask = 7;           // where present
    std::vector<AclEntry> named; // masked
};
std::optional<Acl> aclOf(int fd);
// Reads a list in the system's stored form; no value for a text that is not one.
std::optional<Acl> aclFromBytes(const unsigned char* bytes, std::size_t size);

// Takes away the access control list of the file open as `fd` beyond its mode bits: true when it
// has none afterwards (also where the file system keeps none).
bool dropAcl(int fd);

// The groups the user `uid` belongs to as the system's account database says (the primary group
// and the supplementary ones); none for an id without an account.
std::vector<gid_t> groupsOf(uid_t uid);
// For tests: the account database, as a function of the user id; nullptr puts the system's back.
using GroupsFunction = std::vector<gid_t> (*)(uid_t uid);
void setGroupsForTesting(GroupsFunction groups);

// Which classes of the folder's permissions may replace files there (write and search), its list
// applied: the owning group's class and the others. The owner's is the folder's owner alone.
struct ReplacingClasses {
    bool owner = false, group = false, other = false;
};
ReplacingClasses replacingClasses(const struct stat& folder, const Acl& folderAcl);

// Whether the user `uid` may replace files in the folder (described by `folder`, its list
// `folderAcl`): write and search it. Root may; the person is judged by the system itself
// (mayReplaceHere).
bool mayReplaceIn(uid_t uid, const struct stat& folder, const Acl& folderAcl);
// Whether the user `uid` may replace the person's files in the folder: may replace files there,
// and where the sticky bit keeps each person's files their own, is the person, the folder's owner
// or root.
bool mayReplacePersonsFiles(uid_t uid, const struct stat& folder, const Acl& folderAcl);
// Whether the person may replace files in the folder open as `folderFd`, as the system says: false
// with errno set (EACCES, EROFS...) when not.
bool mayReplaceHere(int folderFd);

} // namespace quellsim::replacement
