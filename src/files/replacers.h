#pragma once
// Who may replace files in a folder, as the system itself says it: the folder's owner, group and
// other classes and the users and groups its access control list names, each with write and search
// permission or not. The program's own files there (the lock file, a set's records) are given the
// same: those who may replace files in the folder may open them, nobody else, and the system judges
// each opener by the file's own permissions, as it judges them at the folder. The program never
// judges a user itself: a file made in a folder without the sticky bit was made by someone who could
// rename over the person's files there, whoever they are.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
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

// The access control list of a file as the system keeps it: its owning group's entry and mask
// (where it has a list) and its named entries.
struct Acl {
    bool present = false;        // a list beyond the mode bits
    unsigned groupObj = 0;       // the owning group's own entry (not masked), where present
    unsigned mask = 7;           // where present
    std::vector<AclEntry> named; // masked
    bool kept = true;            // the file's disk keeps lists at all
};
// The list of the file open as `fd`. No value, with errno set, when it cannot be read (an I/O
// error, too many open files, a list in no form the system keeps); an empty list where the file has
// none beyond its mode or the file system keeps none.
std::optional<Acl> aclOf(int fd);
// The list of the file at `path` (its last link not followed) in the system's stored form: empty
// where it has none beyond its bits, or its disk keeps none; no value, with errno set, where it
// cannot be read.
std::optional<std::vector<unsigned char>> storedListAt(const char* path);
// Reads a list in the system's stored form; no value for a text that is not one.
std::optional<Acl> aclFromBytes(const unsigned char* bytes, std::size_t size);

// What a file lets each one do, reading and writing (4 and 2): its owner, its owning group's class,
// the others, and the users and groups its list names (in the order the system keeps them: users,
// then groups, each by id).
struct Access {
    unsigned owner = 0, group = 0, other = 0;
    std::vector<AclEntry> named;
    bool operator==(const Access&) const = default;
};
Access accessOf(const struct stat& file, const Acl& acl);

// What a file of the program's in the folder (`folder`, its list `folderAcl`) is to let each one
// do, owned by `owner` in the group `group`: read and write for its owner, `perms` for everyone
// else who may replace files in the folder (write and search it) and nothing for anyone else. The
// folder's owner and group, where they are not the file's, are named in its list, each user and
// group once and only where the bits alone would let them do otherwise (root, whom no permission
// binds, never). In a folder with the sticky bit only the owner's sets replace the owner's files:
// the file is the owner's alone, but that the folder's owner, whose saves of one file may replace
// them too, reads it where `perms` is reading alone (a set's record).
Access replacersAccess(const struct stat& folder, const Acl& folderAcl, uid_t owner, gid_t group,
                       unsigned perms);
// Whether the folder has the sticky bit: others may add files there but replace only their own.
bool sticky(const struct stat& folder);
// Whether the folder's owning group (its group class) may replace files there.
bool groupMayReplace(const struct stat& folder, const Acl& folderAcl);

// Whether `access` lets no one do anything `limit` does not, the owner aside, whatever groups they
// are in.
bool within(const Access& access, const Access& limit);

// Whether everyone the folder lets search it may also replace files there: then no one else can
// reach a file in it, whatever the file's own permissions let them.
bool onlyReplacersReach(const struct stat& folder, const Acl& folderAcl);

// What giveAccess gives back besides 0 and an errno value: the disk keeps no access control lists,
// so only the bits were given and the users and groups the list would name have the others' due;
// or it keeps no permissions at all (a FAT disk), so nothing could be given, nor was ever kept, or
// refuses or ignores every change of them once a file is made, which keeps what it was made with.
inline constexpr int kNoLists = -1;
inline constexpr int kNoModes = -2;
// Gives the file open as `fd` the access `wanted` where it has `now`: nothing where they are the
// same, else one change of its list (which sets its bits too) or, where its disk keeps no lists
// (`listsKept` false, or as the disk answers) or refuses them (EPERM, as a disk that refuses every
// change of permissions does), of its bits.
int giveAccess(int fd, const Access& now, const Access& wanted, bool listsKept = true);
// What a file can be given of `wanted` where its disk keeps no lists: the bits alone.
Access withoutLists(Access wanted);

// What keepAccess gives back besides 0 and an errno value: the disk refuses to change the new file's
// list or bits once it is made (EPERM, or EACCES where its lists are read-only, as a FUSE mount that
// denies chmod or shows every file as one user's does), or answers a change of its bits as done and
// ignores it (a FUSE mount that ignores chmod), and the file is left as it was made.
inline constexpr int kChangeRefused = -4;
// Gives the file open as `fd`, the person's own, just made to replace another, the other's access
// control list `list` in the stored form (empty: none beyond its bits, so that whatever list the
// folder's default gave it goes), then its mode bits `mode` (permissions, set-ID and sticky bits)
// where the disk keeps them: 0, kNoLists (a list was to be given, and the disk keeps none),
// kChangeRefused or an errno value. A disk that keeps no permissions (FAT) never kept them, and a
// save there goes on without.
int keepAccess(int fd, const std::vector<unsigned char>& list, mode_t mode);

// What carryAccessOver gives back besides 0 and an errno value: the new file cannot let everyone do
// with it what they did with the old one.
inline constexpr int kAccessNotKept = -3;
// What a new file is to be given to let each one do with it what they did with the old one: its
// access control list in the stored form (empty: none beyond its bits) and its mode bits.
struct KeptAccess {
    std::vector<unsigned char> list;
    mode_t mode = 0;
};
// What the file `now`, the person's own, just made to replace `old` (its stat, its access control
// list `list` in the stored form, empty where it had none) whose owner or group it could not be
// given (someone other than the owner saves it, or the owner saves a file of a group they are not
// in), is to be given: the person, its new owner, what they were let do (`persons`: read 4, write
// 2, execute 1, as the system judged them); the new group what its members had as others, unless
// the old list named it; everyone else as before. The old owner and the old group are named in its
// list only where the file's classes would not give them what they had (whose groups a user is in,
// the system's user database says; one it does not know is named), so that no entry outlasts its
// reason: a member of the file's group who leaves it keeps nothing by a name. What the old list
// named is kept as it stands, but the old group, named once with what its own entry and its named
// one gave it (the system's tools take no list that names a group twice). None where the others
// had what a group of the old file did not (the new group's members who are in that group too
// would gain it), or `list` is in no form the system keeps.
std::optional<KeptAccess> carriedAccess(const struct stat& now, const struct stat& old,
                                        const std::vector<unsigned char>& list, unsigned persons);
// Gives the file open as `fd` what carriedAccess says for it: 0, kAccessNotKept (the carried access
// has none, or needs a list where the disk keeps none), kChangeRefused or an errno value (EIO for a
// list in no form the system keeps), with `given` set to what it was to be given where it was found.
int carryAccessOver(int fd, const struct stat& old, const std::vector<unsigned char>& list, unsigned persons,
                    KeptAccess& given);

// Whether the person may give a file of theirs the group `group`: the system lets root, and
// anyone in the group.
bool mayGiveGroup(gid_t group);

// Makes a file of the program's in the folder open as `folderFd` (`folder`, its list `folderAcl`),
// with the bits replacersAccess gives its maker's file for `perms` from the moment it is made,
// whatever the umask, so that those who may replace files in the folder can open it once it has a
// name even on a disk that refuses every later change of them (a FUSE mount that denies chmod):
// without a name where `name` is null (O_TMPFILE); else at `name`, never over another file, where
// it has them only if the folder hands down no default access control list, whose entries they
// would open (the owner's alone, then, until shareWithReplacers gives it its access). Opened with
// `flags`; the descriptor, or -1 with errno set.
int makeShared(int folderFd, const struct stat& folder, const Acl& folderAcl, unsigned perms,
               const char* name, int flags);

// Whether the folder open as `folderFd` gives every file made in it a default access control list
// (true too where that cannot be told).
bool handsDownAList(int folderFd);

// Makes a file at `name` in the folder open as `folderFd` (a path of its own where that is
// AT_FDCWD), never over another file, with the mode bits `mode` (permissions, set-ID and sticky
// bits) from the moment it is made, whatever the umask, for a disk that refuses every later change
// of them, or ignores it; opened with `flags`. The descriptor, or -1 with errno set.
int makeWithMode(int folderFd, const char* name, int flags, mode_t mode);

// Whether shareWithReplacers gives the file `file`, of the program's, the group of the folder
// (`folder`, its list `folderAcl`): where that group may replace files there, and the person may
// give it (mayGiveGroup).
bool regroups(const struct stat& file, const struct stat& folder, const Acl& folderAcl);

// Gives a file of the program's, just made in the folder `folder` (its list `folderAcl`) and open
// as `fd`, what replacersAccess says with `perms` (4 for a set's record, which those who may
// replace files in the folder read; 6 for the lock file, which they lock): first the folder's
// group, where that group may replace files there and the person may give it, so that the bits
// say it all; then the access, changing only what is not so already. 0, kNoLists, kNoModes or an
// errno value, as giveAccess.
int shareWithReplacers(int fd, const struct stat& folder, const Acl& folderAcl, unsigned perms);

// Whether a file that `owner` made in the folder can speak of the person's files there: the
// person's, and in a folder without the sticky bit anyone's (whoever could make a file there could
// rename over the person's files); in a sticky folder only the folder's owner and root may besides.
bool mayRenameOverPersonsFiles(uid_t owner, const struct stat& folder);
// The same for the files of `person`: whether `replacer` may replace them in the folder.
bool mayReplaceFilesOf(uid_t replacer, uid_t person, const struct stat& folder);

// Whether the person may replace files in the folder open as `folderFd`, as the system says: false
// with errno set (EACCES, EROFS...) when not.
bool mayReplaceHere(int folderFd);
// Whether the person may remove a file of `owner`'s from the folder open as `folderFd`, as the
// system decides: where they may replace files there, and in a sticky folder where the file or the
// folder is theirs (or they are root).
bool mayRemoveHere(int folderFd, uid_t owner);

// A user and a group as the system names them ("alice", "group team"), by number where it has no
// name for them ("user 1003", "group 5100").
std::string userName(uid_t uid);
std::string groupName(gid_t gid);

} // namespace quellsim::replacement
