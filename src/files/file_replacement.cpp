// Replacing one file: its new content is written whole under a temporary name beside it, under
// the folder's lock, and renamed over the target only once it is complete, keeping the old file's
// owner and permissions; and the words for what failed on the way.

#include "files/file_replacement.h"

#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "files/text_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>

namespace quellsim {

namespace fs = std::filesystem;
using replacement::FolderLock;

namespace {

// A file saved by someone other than its owner (root, say) stays its owner's, in its group, so
// that the owner can still read it. Where the system does not allow that (an ordinary user may give
// a file only a group of his own), the file keeps what it may, and nothing else is tried: the save
// still goes on. Done before the permission bits are set, since a change of owner clears the
// set-user and set-group bits.
void keepOwner(int fd, uid_t owner, gid_t group) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == owner && now.st_gid == group))
        return;
    if (::geteuid() == 0) {
        [[maybe_unused]] const bool kept = ::fchown(fd, owner, group) == 0;
    } else if (now.st_gid != group && replacement::mayGiveGroup(group)) {
        [[maybe_unused]] const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
    }
}

// The answers of a file system that keeps no extended attributes, or none of this kind.
bool noAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

constexpr std::string_view kUserAttribute = "user.";
// The file's access control list, which a save gives the new file by its own rules (who may read
// and write it may change with its owner), never as the old file's bytes.
constexpr std::string_view kSystemAttribute = "system.";
// The names of the system's security modules and file capabilities, which the system gives a new
// file itself or keeps from the person: a module's refusal to set one (EACCES) cannot be told from
// a disk's that keeps attributes read-only, and is the system's.
constexpr std::string_view kSecurityAttribute = "security.";

// The names of the extended attributes of the file at `path` (its last link not followed), one
// after another, each ended by a nul; no value, with errno set, where they cannot be listed. As
// many as the system lets the person see: the trusted.* names only root's programs are shown.
std::optional<std::vector<char>> attributeNames(const char* path) {
    std::vector<char> names;
    for (int round = 0; round < 4; ++round) {
        const ssize_t size = ::llistxattr(path, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = size == 0 ? 0 : ::llistxattr(path, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return names;
        }
        if (errno != ERANGE) // ERANGE: the list grew meanwhile
            return std::nullopt;
    }
    errno = EIO;
    return std::nullopt;
}

// Calls `each` with every name of `names` (as attributeNames gives them) until it returns true.
template <typename Each> void forEachName(const std::vector<char>& names, const Each& each) {
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::find(names.begin() + at, names.end(), '\0') - names.begin();
        if (each(std::string(names.data() + at, end - at)))
            return;
        at = end + 1;
    }
}

// Why the attributes of an old file could not all be carried over to its new file.
struct AttributesNotCarried {
    int error = 0;    // an errno value
    std::string name; // the attribute whose read or write failed, where one did
    bool atRead = false;
};

// Gives the new file open as `to` the extended attributes of the file at `from` (its last link not
// followed), as an editor keeps them: tags a person or another program put on the file (user.*),
// and every other the system shows the person and lets them set (trusted.* to root's saves alone).
// One value at a time, as big as the system lets one be. None where every one was carried, or has
// nothing to carry: a disk that keeps none, or refuses them as it refuses permission changes
// (EPERM), one the system does not let the person set (EPERM: a security.* name to all but root)
// or sets itself (a security.* name refused, where only the security modules' answer tells), one
// removed meanwhile, which stays gone.
std::optional<AttributesNotCarried> copyAttributes(const char* from, int to) {
    const std::optional<std::vector<char>> names = attributeNames(from);
    if (!names)
        return noAttributes(errno) ? std::nullopt : std::optional(AttributesNotCarried{errno, {}, false});
    std::optional<AttributesNotCarried> failure;
    std::vector<char> value;
    forEachName(*names, [&](const std::string& name) {
        const std::string_view n(name);
        if (n.starts_with(kSystemAttribute))
            return false;
        value.resize(XATTR_SIZE_MAX);
        const ssize_t got = ::lgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0) {
            if (errno == ENODATA) // removed meanwhile
                return false;
            failure = AttributesNotCarried{errno, name, true};
            return true;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0 ||
            noAttributes(errno) || errno == EPERM || (errno == EACCES && n.starts_with(kSecurityAttribute)))
            return false;
        failure = AttributesNotCarried{errno, name, false};
        return true;
    });
    return failure;
}

// The first tag (user.* extended attribute) of the file at `path` (its last link not followed) that
// the system refuses the person to read; none where it reads every one, the file has none, or they
// cannot be listed or read for another cause (the save's copy of them then meets it).
std::optional<std::string> unreadableTag(const char* path) {
    const std::optional<std::vector<char>> names = attributeNames(path);
    std::optional<std::string> unread;
    if (names)
        forEachName(*names, [&](const std::string& name) {
            if (std::string_view(name).starts_with(kUserAttribute) &&
                ::lgetxattr(path, name.c_str(), nullptr, 0) < 0 && (errno == EACCES || errno == EPERM))
                unread = name;
            return unread.has_value();
        });
    return unread;
}

// The refusal of a save that would drop the file's tag `tag`, which the person may not read, from
// the file whose owner is `owner`.
std::string tagNotReadable(const std::string& tag, uid_t owner) {
    const std::string head =
        "The file carries a tag put on it by another program (" + tag + "), which you may not read: saved";
    if (owner == ::geteuid())
        return head + ", it would lose the tag. Make the file readable, or save it under another name";
    const std::string who = replacement::userName(owner);
    return head + " by you, it would lose the tag. Ask " + who +
           " to let you read the file, or save it under another name";
}

// The refusal of a save that would drop the file's tag `tag` (an extended attribute), which the
// file's disk refuses to give a new file while it shows the old one's (one that keeps them
// read-only).
std::string tagRefusedByDisk(const std::string& tag) {
    return "The file carries a tag put on it by another program (" + tag +
           "), which this disk refuses to give a new file: saved, it would lose the tag. Save it into a "
           "folder on another disk, or save it under another name";
}

// Why a new file could not be given what lets everyone do with it what they did with the old one.
enum class NotKept {
    OthersBeyondAGroup, // the others may do more than a group the file names
    NoLists,            // a list would be needed, and the disk keeps none
    ChangeRefused,      // a list would be needed, and the disk refuses to give one
};

// The refusal of a save that would change who may read and write the file `old`: the new file
// could be given neither its owner nor its group, and its permissions could not say what the old
// file's did, for `why`.
std::string accessNotKept(const struct stat& old, NotKept why) {
    std::string tail;
    switch (why) {
    case NotKept::OthersBeyondAGroup:
        tail = ": the others may do more with it than a group it names, which a file in another group "
               "cannot keep so";
        break;
    case NotKept::NoLists:
        tail = ": on this disk, which keeps no access control lists";
        break;
    case NotKept::ChangeRefused:
        tail = ": on this disk, which refuses to give a new file an access control list";
        break;
    }
    tail += ", that would change who may read and write it. ";
    // The person's own file leaves its group where they are not in it, or where the disk refuses
    // to give a new file the group they may give it.
    if (old.st_uid == ::geteuid() && replacement::mayGiveGroup(old.st_gid))
        return "The file is in the " + replacement::groupName(old.st_gid) +
               ", which this disk refuses to give a new file, and saved it would leave that group" + tail +
               "Save it into a folder on another disk, or save it under another name";
    if (old.st_uid == ::geteuid())
        return "The file is in the " + replacement::groupName(old.st_gid) +
               ", which you are not in, and saved by you it would leave that group" + tail +
               "Ask the system's administrator to put you in that group, or save it under another name";
    const std::string who = replacement::userName(old.st_uid);
    return "The file is " + who + "'s, and saved by you it would become yours, in your group" + tail +
           "Ask " + who + " to save it, or save it under another name";
}

// The set-ID bits among `bits` as a person reads them.
std::string setIdNames(mode_t bits) {
    if ((bits & S_ISUID) != 0 && (bits & S_ISGID) != 0)
        return "set-user-ID and set-group-ID bits";
    return (bits & S_ISUID) != 0 ? "set-user-ID bit" : "set-group-ID bit";
}

// What a disk that refuses or ignores a change of a new file's access once it is made keeps from it.
enum class Refused {
    List,        // the old file's own access control list
    DefaultList, // the removal of the list the folder's default gives every new file
    // The old file's permissions, which a new file made with them would open to those the folder's
    // default list names until that list is taken off.
    ModeUnderDefaultList,
    Mode, // the old file's permissions, which it could not be made with either
};

// `mode`'s permission, set-ID and sticky bits as `chmod` takes them ("0660").
std::string octalMode(mode_t mode) {
    std::string bits(8, '0');
    const auto end = std::to_chars(bits.data() + 4, bits.data() + bits.size(), mode & 07777, 8).ptr;
    return std::string(end - 4, end);
}

// The refusal of a save on such a disk, where the file's permissions are `mode`; where it keeps all
// but the set-ID bits `lost`, it says so.
std::string disksRefusal(Refused what, mode_t mode, mode_t lost = 0) {
    std::string head;
    switch (what) {
    case Refused::List:
        head = "The file has an access control list, which this disk refuses to give a new file";
        break;
    case Refused::DefaultList:
        head = "The folder gives every new file its default access control list, which this disk refuses to "
               "take away";
        break;
    case Refused::ModeUnderDefaultList:
        head =
            "This disk does not change a new file's permissions once it is made, and this folder gives every "
            "new file its default access control list, which would let those it names into a new file made "
            "with the file's permissions (" +
            octalMode(mode) + ")";
        break;
    case Refused::Mode:
        // Whether the disk refuses the change or answers it as done and ignores it, the new file does not
        // have them.
        head = "This disk does not give a new file the file's permissions (" + octalMode(mode) + ")";
        break;
    }
    return head + ": saved, it would " +
           (lost != 0 ? "lose its " + setIdNames(lost) : std::string("change who may read and write it")) +
           ". Save it into a folder on another disk, or save it under another name";
}

// The refusal of a save that would lose the set-ID bits `lost` of the file `old`, which the system
// lets no one but its owner and group keep: the new file would be the person's (`groupLeft`: in
// another group), or its group is one the person is not in, where the system gives the
// set-group-ID bit to no one else but root.
std::string setIdNotKept(const struct stat& old, mode_t lost, bool groupLeft) {
    const std::string tail = " lose its " + setIdNames(lost) + ". ";
    const std::string group = replacement::groupName(old.st_gid);
    if (old.st_uid != ::geteuid()) {
        const std::string who = replacement::userName(old.st_uid);
        const std::string head = (lost & S_ISUID) != 0 || groupLeft
                                     ? "The file is " + who + "'s, and saved by you it would become yours" +
                                           (groupLeft ? ", in your group, and" : " and")
                                     : "The file is " + who + "'s, in the " + group +
                                           ", which you are not in, and saved by you it would";
        return head + tail + "Ask " + who + " to save it, or save it under another name";
    }
    // The person's own file leaves its group where they are not in it, or where the disk refuses to
    // give a new file the group they may give it.
    if (groupLeft && replacement::mayGiveGroup(old.st_gid))
        return "The file is in the " + group +
               ", which this disk refuses to give a new file, and saved it would leave that group and" +
               tail + "Save it into a folder on another disk, or save it under another name";
    return "The file is in the " + group + ", which you are not in, and saved by you it would" +
           (groupLeft ? " leave that group and" : "") + tail +
           "Ask the system's administrator to put you in that group, or save it under another name";
}

// Why the file (whose owner is `owner`) may not be written, and what the person can do: never the
// system's bare words, which name no way out.
std::string fileNotWritable(int error, uid_t owner) {
    if (error != EACCES && error != EPERM)
        return whatFailed(error);
    if (owner == ::geteuid())
        return "The file is read-only: make it writable, or save it under another name";
    return "The file is " + replacement::userName(owner) +
           "'s and you may not write it: ask them to let you write it, or save it under another name";
}

// Why no file may be saved into `folder` (`st`), and what the person can do.
std::string folderNotWritable(int error, const fs::path& folder, const struct stat& st) {
    if (error != EACCES && error != EPERM)
        return whatFailed(error);
    if (st.st_uid == ::geteuid())
        return "You may not save into the folder " + folder.string() +
               ", whose permissions keep you from writing it: make it writable, or save into another "
               "folder";
    return "You may not save into the folder " + folder.string() + ", which is " +
           replacement::userName(st.st_uid) +
           "'s: ask them to let you save there, or save into another folder";
}

} // namespace

std::string whatFailed(int error) {
    switch (error) {
    case ENOENT:
        return "Path not found";
    case ENOTDIR:
        return "Path not found: a part of the path is a file, not a folder";
    case ENAMETOOLONG:
        return "Bad file name: the name is too long";
    case ELOOP:
        return "Path/File access error: too many levels of symbolic links";
    case EACCES:
    case EPERM:
        return "Permission denied";
    case EROFS:
        // Not the person's permissions: no one may write there.
        return "Path/File access error: the disk is read-only. Save into a folder on a disk that can be "
               "written";
    case EIO:
        return "Device I/O error";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    case ESTALE:
        return "Path/File access error: the file was removed or replaced by another program meanwhile";
    case EMFILE:
    case ENFILE:
    case ENOLCK:
    case ENOMEM:
        return "Path/File access error: " + replacement::lockErrorText(error) +
               ". Close some windows or programs, then try again";
    default:
        // Never the system's own words, which name no way out: the program's, and what to try.
        return "Path/File access error: " + replacement::lockErrorText(error) +
               ". Try again, or use another folder";
    }
}

void tidyKilledReplacements(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    replacement::tidyFolder(ec ? folder : real);
}

replacement::BeforeReading tidyBeforeReading(const fs::path& file) {
    replacement::WaitBudget budget;
    return tidyBeforeReading(file, budget);
}

replacement::BeforeReading tidyBeforeReading(const fs::path& file, replacement::WaitBudget& budget) {
    const fs::path target = replacement::realTarget(file);
    return replacement::tidyForReading(target.parent_path(), target.filename().string(), budget);
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (tempMade_)
        ::unlink(temp_.c_str());
    tempMade_ = false;
    // The lock goes only once the temporary file is gone: a tidy never sees it unheld.
    held_.release();
}

void FileReplacement::leaveForLater() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    tempMade_ = false;
    held_.release();
}

void FileReplacement::fixTarget() {
    target_ = replacement::realTarget(path_);
}

std::optional<std::string> FileReplacement::check() {
    struct stat old {};
    replacing_ = ::lstat(target_.c_str(), &old) == 0;
    // A target that cannot be looked at is not taken for one that is not there: it would lose its
    // permission bits, and a set would record it as new.
    if (!replacing_ && errno != ENOENT)
        return whatFailed(errno);
    if (replacing_) {
        if (S_ISLNK(old.st_mode))
            return "Path/File access error: too many levels of symbolic links";
        if (S_ISDIR(old.st_mode))
            return std::string(kItIsAFolder);
        // A device or a FIFO is never replaced by a regular file (naming /dev/null must not
        // replace it), nor written to.
        if (!S_ISREG(old.st_mode))
            return std::string(kNotARegularFile);
        // A file the user may not write stays as it is, even though the folder would allow a rename.
        // Reading is asked at once, as most files let both or neither; where the system refuses the
        // two together, each is judged apart, as it judges them: a list may let the person read by
        // one entry and write by another.
        const bool readsAndWrites = ::access(target_.c_str(), R_OK | W_OK) == 0;
        if (!readsAndWrites && ::access(target_.c_str(), W_OK) != 0)
            return fileNotWritable(errno, old.st_uid);
        // The rename gives the name a new file, while the file's other hard links would go on
        // naming the old one: the names would silently part, the others keeping the old content.
        // Such a file is left as it is and the save says why; it can be saved under another name.
        if (old.st_nlink > 1)
            return "The file has other names (hard links) that would keep the old content: save it under "
                   "another name";
        // A tag the person may not read (a file they may write but not read) could not be carried
        // over: the save would drop it. Its read is tried, for the system to judge.
        if (const auto tag = readsAndWrites ? std::nullopt : unreadableTag(target_.c_str()))
            return tagNotReadable(*tag, old.st_uid);
        old_ = old;
        // A list that cannot be read may shut anyone out: never taken for none.
        auto list = replacement::storedListAt(target_.c_str());
        if (!list)
            return whatFailed(errno);
        list_ = std::move(*list);
    }
    struct stat folderSt {};
    if (::stat(folder().c_str(), &folderSt) != 0)
        return whatFailed(errno);
    if (!S_ISDIR(folderSt.st_mode))
        return "Path not found";
    // The new content is written beside the file and renamed over it.
    if (::access(folder().c_str(), W_OK) != 0)
        return folderNotWritable(errno, folder(), folderSt);
    // In a sticky folder only a file's owner (and the folder's, and root) may rename over it: a set
    // that met the refusal at its renames would be left part new for good.
    if (replacing_ && replacement::sticky(folderSt)) {
        const int fd = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return whatFailed(errno);
        const bool mayReplace = replacement::mayRemoveHere(fd, old_.st_uid);
        ::close(fd);
        if (!mayReplace)
            return "The file is " + replacement::userName(old_.st_uid) +
                   "'s, and in its folder, where only a file's owner may replace it, you may not: ask them "
                   "to "
                   "save it, or save it under another name";
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::create(const FolderLock& lock, const std::string& tag,
                                                   bool& taken, bool set) {
    taken = false;
    tempTag_ = tag;
    temp_ = folder() / replacement::partialName(
                           target_, tag, lock.fd() >= 0 ? replacement::nameMaxOf(lock.fd()) : NAME_MAX);
    // A new file is made as any other (the umask decides); a replaced one keeps its list and
    // permission bits, given before any content is written so that a private model is never
    // readable by others. Until it is held as this writer's it is the person's alone: whoever could
    // open it could hold a lock on it that keeps its writer from marking it.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing_ ? 0600 : 0666);
    if (fd_ < 0) {
        taken = errno == EEXIST;
        return whatFailed(errno);
    }
    tempMade_ = true;
    if (auto problem = holdNewFile(lock, set))
        return problem;
    if (replacing_) {
        keepOwner(fd_, old_.st_uid, old_.st_gid);
        replacement::KeptAccess wanted{list_, old_.st_mode & 07777};
        int given = 0;
        struct stat now {};
        const bool looked = ::fstat(fd_, &now) == 0;
        // A set-user-ID bit belongs to the file's owner and a set-group-ID bit to its group: on a
        // file that could not be given them, neither would mean what it did, and neither is dropped
        // from a save said to be done.
        const mode_t setIdLost = looked ? (now.st_uid != old_.st_uid ? old_.st_mode & S_ISUID : 0) |
                                              (now.st_gid != old_.st_gid ? old_.st_mode & S_ISGID : 0)
                                        : 0;
        if (setIdLost != 0) {
            abandon();
            return setIdNotKept(old_, setIdLost, now.st_gid != old_.st_gid);
        }
        // Where it could not be given the old file's owner and group, everyone keeps what they were
        // let do, so that nobody gains or loses the file by the save.
        if (looked && (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid)) {
            // What the system lets the person do with the old file, which the new one lets them as
            // its owner.
            unsigned persons = 0;
            for (const auto& [bit, how] : {std::pair{4u, R_OK}, {2u, W_OK}, {1u, X_OK}})
                if (::faccessat(AT_FDCWD, target_.c_str(), how, AT_EACCESS) == 0)
                    persons |= bit;
            given = replacement::carryAccessOver(fd_, old_, list_, persons, wanted);
            const bool listRefused = given == replacement::kChangeRefused && !wanted.list.empty();
            if (given == replacement::kAccessNotKept || listRefused) {
                const std::optional<replacement::Acl> lists = replacement::aclOf(fd_);
                abandon();
                return accessNotKept(old_, listRefused            ? NotKept::ChangeRefused
                                           : lists && lists->kept ? NotKept::OthersBeyondAGroup
                                                                  : NotKept::NoLists);
            }
        } else {
            given = replacement::keepAccess(fd_, list_, old_.st_mode & 07777);
        }
        if (given == replacement::kChangeRefused || given == replacement::kNoLists) {
            if (auto problem = makeAgain(lock, wanted, set))
                return problem;
            given = 0;
        }
        writeError_ = given;
        failed_ = writeError_ != 0;
        if (const auto notCarried = copyAttributes(target_.c_str(), fd_)) {
            abandon();
            const bool refused = notCarried->error == EACCES || notCarried->error == EPERM;
            if (refused && notCarried->atRead)
                return tagNotReadable(notCarried->name, old_.st_uid);
            return refused && !notCarried->name.empty() ? tagRefusedByDisk(notCarried->name)
                                                        : whatFailed(notCarried->error);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::holdNewFile(const FolderLock& lock, bool set) {
    // Held as this writer's before anything is written to it, and checked to have been made under
    // the lock file that is still the folder's: no tidy under another lock file can have taken it
    // for a gone writer's meanwhile.
    held_ = replacement::HeldFile(fd_);
    if (lock.held() && !held_.held()) {
        const int error = held_.error();
        abandon();
        return "The save cannot mark its new file as being written: " + whatFailed(error);
    }
    if (const auto seen = lock.held() ? lock.atName() : FolderLock::AtName::Same;
        seen != FolderLock::AtName::Same) {
        abandon();
        return replacement::lockFileReplaced(folder(), lock.name(), set, seen);
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::makeAgain(const FolderLock& lock,
                                                      const replacement::KeptAccess& wanted, bool set) {
    // Without its list, the file would let others do what the list did not; made with its bits in a
    // folder that hands down a list, it would let in those that list names.
    const int folderFd =
        lock.fd() >= 0 ? lock.fd() : ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool defaultList = replacement::handsDownAList(folderFd);
    if (folderFd >= 0 && folderFd != lock.fd())
        ::close(folderFd);
    if (!wanted.list.empty() || defaultList) {
        // Where the disk took the folder's default list off the file but kept its bits as made, it is
        // the bits it does not change: made with them from the start, the file would let in those that
        // list names until it is taken off.
        const std::optional<replacement::Acl> left =
            wanted.list.empty() ? replacement::aclOf(fd_) : std::nullopt;
        const Refused what = !wanted.list.empty()     ? Refused::List
                             : left && !left->present ? Refused::ModeUnderDefaultList
                                                      : Refused::DefaultList;
        abandon();
        return disksRefusal(what, wanted.mode);
    }
    // The disk keeps a file's bits as it is made, but refuses or ignores a change of them: it is made
    // again with them from the start, as the lock file is there. Until it is held as this writer's,
    // those the bits let in could open it and hold a lock on it, which only refuses the save.
    abandon();
    fd_ = replacement::makeWithMode(AT_FDCWD, temp_.c_str(), O_WRONLY | O_CLOEXEC, wanted.mode);
    if (fd_ < 0)
        return whatFailed(errno);
    tempMade_ = true;
    if (auto problem = holdNewFile(lock, set))
        return problem;
    keepOwner(fd_, old_.st_uid, old_.st_gid);
    // What the disk made of it is what the file is saved with: where the umask still took some of
    // its bits (no thread of the program may have a umask of its own), it would change who may read
    // and write it.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        abandon();
        return whatFailed(error);
    }
    if ((st.st_mode & 0777) != (wanted.mode & 0777)) {
        abandon();
        return disksRefusal(Refused::Mode, wanted.mode);
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::begin() {
    fixTarget();
    // A save refused makes nothing: where the person has no lock file in the folder yet, the target
    // is judged before one is made, and again once what killed saves left there is settled.
    if (replacement::lockFileMissing(folder()))
        if (auto problem = check())
            return problem;
    FolderLock lock(folder(), budget_);
    if (auto refused = lock.refusal(folder(), false))
        return refused;
    copied_ = replacement::tidyLockedFolder(folder(), lock, budget_, {&lock});
    if (auto problem = check())
        return problem;
    if (lock.fd() >= 0)
        folderId_ = replacement::folderIdOf(lock.folder());
    else if (auto id = replacement::folderIdOf(folder()))
        folderId_ = *id;
    bool taken = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto problem = create(lock, replacement::newTag(), taken, false);
        if (!taken)
            return problem;
    }
    return "Permission denied";
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ >= 0 && !failed_) {
        failed_ = !replacement::writeAll(fd_, bytes);
        writeError_ = failed_ ? errno : 0;
    }
}

std::optional<std::string> FileReplacement::keepSetIdBits() {
    const mode_t wanted = replacing_ ? old_.st_mode & (S_ISUID | S_ISGID) : 0;
    struct stat st {};
    if (wanted == 0 || failed_ || ::fstat(fd_, &st) != 0 || (st.st_mode & wanted) == wanted)
        return std::nullopt;
    const int error = ::fchmod(fd_, (st.st_mode & 07777) | wanted) == 0 && ::fstat(fd_, &st) == 0 ? 0 : errno;
    const mode_t lost = wanted & ~st.st_mode;
    if (error == 0 && lost == 0)
        return std::nullopt;
    // The system gives the set-group-ID bit only to a member of the file's group (and root).
    if (error == 0 && lost == S_ISGID && !replacement::mayGiveGroup(st.st_gid))
        return setIdNotKept(old_, lost, false);
    // A disk that refuses or ignores every change of a file's permissions once it is made, or made it
    // without them.
    if (error == 0 || error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP)
        return disksRefusal(Refused::Mode, old_.st_mode, lost);
    return whatFailed(error);
}

std::optional<std::string> FileReplacement::finish() {
    if (fd_ < 0)
        return std::string(replacement::kNotWrittenCompletely);
    if (auto refused = keepSetIdBits()) {
        abandon();
        return refused;
    }
    struct stat st {};
    const bool written = !failed_ && replacement::syncFile(fd_) == 0 && ::fstat(fd_, &st) == 0;
    int error = failed_ ? writeError_ : written ? 0 : errno;
    tempStamp_ = replacement::stampOf(st);
    const bool closed = ::close(fd_) == 0;
    if (!closed && error == 0)
        error = errno;
    fd_ = -1;
    if (!closed || !written) {
        abandon();
        if (error == ENOSPC || error == EDQUOT)
            return std::string(replacement::kDiskFull);
        return std::string(replacement::kNotWrittenCompletely);
    }
    return std::nullopt;
}

std::optional<std::string> FileReplacement::commit() {
    if (auto failure = finish())
        return failure;
    // The rename waits for a set being committed into the folder, whose kept old files and undoing
    // must not meet a file renamed in the middle; in the very folder the temporary file was made in
    // (where someone removed the lock file meanwhile, it is made again there, and only there).
    const int fd = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int openError = errno;
    struct stat st {};
    const bool moved = fd >= 0 ? ::fstat(fd, &st) == 0 && folderId_ != replacement::FolderId{} &&
                                     replacement::folderIdOf(st) != folderId_
                               : openError == ENOENT;
    if (moved) {
        if (fd >= 0)
            ::close(fd);
        abandon();
        return replacement::folderLost(folder(), false);
    }
    errno = openError;
    FolderLock lock(fd, folder(), budget_, FolderLock::Use::Save);
    if (auto refused = lock.refusal(folder(), false)) {
        abandon();
        return refused;
    }
    if (auto failure = putInPlace(lock.fd()))
        return failure;
    if (!copied_.empty())
        replacement::supersedeCopies(lock, copied_, {target_.filename().string()});
    return std::nullopt;
}

std::optional<std::string> FileReplacement::putInPlace(int folderFd, bool set) {
    // Killed between the close and the rename, the save leaves a complete temporary file that
    // nobody holds, which the next replacement in the folder removes.
    const bool renamed = folderFd >= 0 ? ::renameat(folderFd, temp_.filename().c_str(), folderFd,
                                                    target_.filename().c_str()) == 0
                                       : ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!renamed) {
        const int error = errno;
        abandon();
        // Its new file went with the folder, removed since the lock was taken.
        if (error == ENOENT && replacement::folderGone(folderFd, folder()))
            return replacement::folderLost(folder(), set);
        return replacement::notReplaced(error);
    }
    tempMade_ = false;
    abandon();
    return std::nullopt;
}

std::optional<std::string> replacementProblem(const fs::path& path) {
    // What killed replacements left is settled first, as the replacement itself would: a set cut
    // short is whole before its targets are judged.
    FileReplacement probe(path);
    probe.fixTarget();
    if (replacement::lockFileMissing(probe.folder()))
        if (auto problem = probe.check())
            return problem;
    FolderLock lock(probe.folder(), probe.budget_);
    if (auto refused = lock.refusal(probe.folder(), false))
        return refused;
    replacement::tidyLockedFolder(probe.folder(), lock, probe.budget_, {&lock});
    return probe.check();
}

std::optional<std::string> writeFileAtomically(const fs::path& path, std::string_view content) {
    FileReplacement file(path);
    if (auto failure = file.begin())
        return failure;
    file.write(content);
    return file.commit();
}

} // namespace quellsim
