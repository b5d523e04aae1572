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

#include <algorithm>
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
#include "user_database.h"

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

bool reads(const User& user, const fs::path& path) {
    return finishedAs(user, [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 1 : 0; }) == 1;
}

// The same for each of kEveryone, as "rw", "r-", "-w" or "--".
std::vector<std::string> whoMay(const fs::path& path) {
    std::vector<std::string> may;
    for (const User* user : kEveryone) {
        const int bits = mayAs(*user, path);
        may.push_back(std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-"));
    }
    return may;
}

// Why a set over `files` was refused; none where it went through.
std::optional<std::string> setRefusal(const std::vector<fs::path>& files, const std::string& text) {
    const auto refused = replaceSet(files, text);
    return refused ? std::optional<std::string>(refused->text) : std::nullopt;
}

// The people above as the system's user database knows them: the owner, the person and the member
// in the team, each in a group of their own besides (the person's the groupmate's too), and the
// outsider in none.
std::vector<UserDatabase::Person> knownPeople() {
    return {{"owner", kOwner.uid, kOwner.gid},
            {"person", kPerson.uid, kPerson.gid},
            {"member", kMember.uid, kMember.gid},
            {"groupmate", kGroupmate.uid, kGroupmate.gid},
            {"outsider", kShutOut.uid, kShutOut.gid}};
}
std::vector<UserDatabase::Group> knownGroups() {
    return {{"team", kTeam, {"owner", "person", "member"}},
            {"owners", kOwner.gid, {}},
            {"people", kPerson.gid, {}},
            {"members", kMember.gid, {}},
            {"outsiders", kShutOut.gid, {}}};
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

    // Runs `body` in the test's folder, on a disk that keeps access control lists, then on a disk
    // of the test's own that keeps none, where one can be mounted here.
    void onBothDisks(const std::function<void(const fs::path& at, bool listsKept)>& body) {
        for (const bool listsKept : {true, false}) {
            SCOPED_TRACE(listsKept ? "a disk that keeps lists" : "a disk that keeps none");
            std::unique_ptr<DiskWithoutLists> disk;
            if (!listsKept) {
                disk = std::make_unique<DiskWithoutLists>(root / "disk");
                if (!disk->mounted())
                    continue;
            }
            body(listsKept ? root : root / "disk", listsKept);
        }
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

// On a disk that refuses every change of a file's permissions or owner once it is made, a save
// and a set, by someone whose umask would take the group's writing away, leave each file with the
// bits it had, so that nobody loses it: in the person's own folder, in a team's (closed to others
// or not), over another member's file, and on a disk that shows every file as one user's. Where the
// disk would keep the file from its group (a team's folder that does not hand its group down, which
// the disk will not give the new file), or an entry its list would need refused (a disk whose lists
// are read-only), the save is refused before anything is replaced, saying why; the person's own set
// in a folder whose records a list would open to its owner goes through there. So is a save whose
// new file the folder's default list would open to others, or that cannot be made with its bits
// (in a sandbox that keeps every thread of the program to the umask).
TEST_F(SavedFileAccessTest, ADiskThatRefusesPermissionChangesLeavesEveryoneTheirAccess) {
    const UserDatabase people(root.parent_path() / (root.filename().string() + "_people"), knownPeople(),
                              knownGroups());
    if (!people.made())
        GTEST_SKIP() << "the user database could not be bound over the system's";
    enum class Disk { Refusing, OneOwner, ListsReadOnly };
    const std::string outsider = replacement::userName(kShutOut.uid);
    const std::string keptFromGroup =
        "The file is in the " + replacement::groupName(kTeam) +
        ", which this disk refuses to give a new file, and saved it would leave "
        "that group: on this disk, which refuses to give a new file an access "
        "control list, that would change who may read and write it. Save it into "
        "a folder on another disk, or save it under another name";
    const std::string listRefused =
        "The file is " + outsider +
        "'s, and saved by you it would become yours, in your group: on this disk, "
        "which refuses to give a new file an access control list, that would "
        "change who may read and write it. Ask " +
        outsider + " to save it, or save it under another name";
    const std::string modeRefused =
        "This disk does not give a new file the file's permissions (0664): saved, "
        "it would change who may read and write it. Save it into a folder on "
        "another disk, or save it under another name";
    const std::string defaultListRefused = "The folder gives every new file its default access control list, "
                                           "which this disk refuses to take away: saved, it would change who "
                                           "may read and write it. Save it into a folder on another disk, or "
                                           "save it under another name";
    const struct {
        const char* what;
        mode_t folderMode;
        const User* folderOwner;
        gid_t folderGroup;
        const User* fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        Disk disk;
        const std::string* refusal; // none: saved
        bool sandbox = false;       // no thread of the program may have a umask of its own
        bool folderList = false;    // the folder's default list lets the outsider in
    } cases[] = {
        {"the person's own folder", 0755, &kPerson, kPerson.gid, &kPerson, kPerson.gid, 0644, Disk::Refusing,
         nullptr},
        {"a team's folder handing its group down", 02775, nullptr, kTeam, &kPerson, kTeam, 0664,
         Disk::Refusing, nullptr},
        {"a team's folder closed to others", 02770, nullptr, kTeam, &kPerson, kTeam, 0660, Disk::Refusing,
         nullptr},
        {"another member's file", 02775, nullptr, kTeam, &kOwner, kTeam, 0664, Disk::Refusing, nullptr},
        {"every file shown as one user's", 02775, nullptr, kTeam, &kOwner, kTeam, 0664, Disk::OneOwner,
         nullptr},
        {"a team's folder that does not hand its group down", 0775, nullptr, kTeam, &kPerson, kTeam, 0664,
         Disk::Refusing, &keptFromGroup},
        {"read-only lists, a file whose owner is out of the team", 02775, nullptr, kTeam, &kShutOut, kTeam,
         0664, Disk::ListsReadOnly, &listRefused},
        {"read-only lists, a folder of another member's", 0775, &kOwner, kTeam, &kPerson, kPerson.gid, 0644,
         Disk::ListsReadOnly, nullptr},
        {"a sandbox that forbids a umask of the program's own", 02775, nullptr, kTeam, &kPerson, kTeam, 0664,
         Disk::Refusing, &modeRefused, true},
        {"read-only lists, a folder whose default list lets the outsider in", 02775, nullptr, kTeam, &kPerson,
         kTeam, 0664, Disk::ListsReadOnly, &defaultListRefused, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path f = root / "f";
            fs::remove_all(f);
            fs::create_directory(f);
            ASSERT_EQ(::chown(f.c_str(), c.folderOwner ? c.folderOwner->uid : 0, c.folderGroup), 0);
            ASSERT_EQ(::chmod(f.c_str(), c.folderMode), 0);
            if (c.folderList) {
                ASSERT_TRUE(setAcl(f, aclBytes(7, {{Kind::User, kShutOut.uid, 6}}, 7), true));
            }
            const fs::path m = f / "m.sim";
            writeText(m, "old");
            ::removexattr(m.c_str(), "system.posix_acl_access");
            ASSERT_EQ(::chown(m.c_str(), c.fileOwner->uid, c.fileGroup), 0);
            ASSERT_EQ(::chmod(m.c_str(), c.fileMode), 0);
            const std::vector<std::string> before = whoMay(m);
            // 0: as the case says, 1: saved where it should not be, 2: refused otherwise, 3: nothing was
            // asked of the disk.
            const int status = finishedAs(kPerson, [&] {
                ::umask(022); // as most people's, which would take the group's writing away
                std::optional<RefusingDisk> refusing;
                std::optional<OneOwner> oneOwner;
                std::optional<FailedLooks> changes;
                std::optional<ListsReadOnlyDisk> readOnly;
                std::optional<RefusedUnshare> sandbox;
                if (c.sandbox)
                    sandbox.emplace(EPERM);
                switch (c.disk) {
                case Disk::Refusing:
                    refusing.emplace(f);
                    break;
                case Disk::OneOwner:
                    oneOwner.emplace(f, kOwner.uid);
                    changes.emplace(
                        LookCall::Change, f, [](const std::string&) { return true; }, EPERM);
                    break;
                case Disk::ListsReadOnly:
                    readOnly.emplace(f);
                    break;
                }
                const auto failure = asSet ? setRefusal({m}, "saved") : writeFileAtomically(m, "saved");
                const int asked = refusing ? refusing->tried() : changes ? changes->failed() : 1;
                if (failure != (c.refusal ? std::optional<std::string>(*c.refusal) : std::nullopt)) {
                    std::fprintf(stderr, "%s\n", failure.value_or("saved").c_str());
                    return failure ? 2 : 1;
                }
                return asked > 0 ? 0 : 3;
            });
            EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise, 3: nothing asked";
            EXPECT_EQ(readWholeFile(m).bytes, c.refusal ? "old" : "saved");
            EXPECT_EQ(modeOf(m), c.fileMode) << "the file did not keep its bits";
            EXPECT_EQ(whoMay(m), before) << "owner, person, member, groupmate, outsider";
            EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left";
        }
    }
}

// On a real disk that answers every change of a file's permissions as done and keeps the file as it
// was (a bindfs --chmod-ignore mount), in a team's folder (2775, of the team's group), the person, a
// member whose umask takes the group's writing away, saves alone and as a set:
//  - another member's file 0660, which becomes the person's: it keeps 0660, and its owner still
//    reads and writes it;
//  - the person's own file 0660: it keeps 0660;
//  - another member's file 0660 whose own list lets an outsider read it: the disk gives the new file
//    the list, which says its bits too, and the outsider still reads it;
//  - another member's file 0660 where no thread of the program may have a umask of its own (a
//    sandbox): the new file cannot be made with its bits, and the save is refused, saying so;
//  - the person's own file 2660: the disk makes every file without its set-ID bits and ignores their
//    change, and the save is refused, saying so;
//  - another member's file 0660 in a folder whose default list lets an outsider read and write every
//    new file: the disk takes that list off, but a new file made with its bits would let the outsider
//    in meanwhile; the save is refused, saying so;
//  - the person's own file 0664, saved with a umask that takes the others' bits away (007): it keeps
//    0664, and the others still read it;
//  - another member's file 0664, saved with that umask in a sandbox: the new file cannot be made
//    with the others' reading, and the save is refused, saying so.
// On a disk that also shows every file with one mode (0666), as FAT mounted with `quiet` does,
// another member's save goes through as on any disk that keeps no permissions: the new file shows
// what the old one did.
// No save is reported done with other bits; everyone may do with the file what they did before, and
// a refused save leaves it as it was, and nothing of its own behind.
TEST_F(SavedFileAccessTest, ADiskThatIgnoresPermissionChangesNeverHasASaveDoneWithOtherBits) {
    const UserDatabase people(root.parent_path() / (root.filename().string() + "_people"), knownPeople(),
                              knownGroups());
    if (!people.made())
        GTEST_SKIP() << "the user database could not be bound over the system's";
    const fs::path source = root / "source", m = root / "ignoring", oneMode = root / "one_mode";
    fs::create_directory(source);
    fs::permissions(source, fs::perms::all);
    const ModeIgnoringDisk disk(source, m);
    const BindfsDisk oneModeDisk(source, oneMode, {"--perms=af=rw:ad=rwx", "--chmod-ignore"});
    if (!disk.mounted() || !oneModeDisk.mounted())
        GTEST_SKIP() << "no bindfs mount can be made here";
    {
        writeText(m / "probe", "");
        EXPECT_EQ(::chmod((m / "probe").c_str(), 0600), 0);
        ASSERT_EQ(modeOf(m / "probe"), modeOf(source / "probe")) << "the disk gave a change of the bits";
        ASSERT_NE(modeOf(m / "probe"), 0600u) << "the disk gave a change of the bits";
        fs::remove(source / "probe");
    }
    const auto notGiven = [](const std::string& mode, const std::string& lost) {
        return "This disk does not give a new file the file's permissions (" + mode + "): saved, it would " +
               lost + ". Save it into a folder on another disk, or save it under another name";
    };
    const std::string bitsNotGiven = notGiven("0660", "change who may read and write it");
    const std::string othersBitsNotGiven = notGiven("0664", "change who may read and write it");
    const std::string setGroupIdNotGiven = notGiven("2660", "lose its set-group-ID bit");
    const std::string defaultListLetsIn =
        "This disk does not change a new file's permissions once it is made, and this folder gives every new "
        "file its default access control list, which would let those it names into a new file made with the "
        "file's permissions (0660): saved, it would change who may read and write it. Save it into a folder "
        "on another disk, or save it under another name";
    const struct {
        const char* what;
        const User* fileOwner;
        mode_t fileMode;
        const std::string* refusal; // none: saved
        bool sandbox = false;       // no thread of the program may have a umask of its own
        bool folderList = false;    // the folder's default list lets the outsider in
        bool everyFile0666 = false; // on the disk that shows every file with one mode
        bool fileList = false;      // the file's own list lets the outsider read it
        mode_t umask = 022;         // the saver's: most people's, which takes the group's writing away
    } cases[] = {
        {"another member's file", &kOwner, 0660, nullptr},
        {"the person's own file", &kPerson, 0660, nullptr},
        {"another member's file, in a sandbox", &kOwner, 0660, &bitsNotGiven, true},
        {"the person's own file with the set-group-ID bit", &kPerson, 02660, &setGroupIdNotGiven},
        {"another member's file, in a folder whose default list lets the outsider in", &kOwner, 0660,
         &defaultListLetsIn, false, true},
        {"another member's file, on a disk that shows every file 0666", &kOwner, 0660, nullptr, false, false,
         true},
        {"another member's file whose list lets the outsider read it", &kOwner, 0660, nullptr, false, false,
         false, true},
        {"the person's own file others may read, by a umask that takes the others' bits", &kPerson, 0664,
         nullptr, false, false, false, false, 007},
        {"another member's file others may read, by a umask that takes the others' bits, in a sandbox",
         &kOwner, 0664, &othersBitsNotGiven, true, false, false, false, 007},
    };
    // Each save in a folder of its own, made where the disk's files are: the mount may go on showing
    // a name it looked up as it was for a while.
    int folders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const std::string name = "team" + std::to_string(++folders);
            const fs::path team = source / name, f = (c.everyFile0666 ? oneMode : m) / name,
                           file = f / "m.sim";
            fs::create_directory(team);
            ASSERT_EQ(::chown(team.c_str(), 0, kTeam), 0);
            ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
            if (c.folderList) {
                ASSERT_TRUE(setAcl(team, aclBytes(7, {{Kind::User, kShutOut.uid, 6}}, 7), true));
            }
            writeText(team / "m.sim", "old");
            ::removexattr((team / "m.sim").c_str(), "system.posix_acl_access");
            ASSERT_EQ(::chown((team / "m.sim").c_str(), c.fileOwner->uid, kTeam), 0);
            if (c.fileList) {
                ASSERT_TRUE(setAcl(team / "m.sim", aclBytes(6, {{Kind::User, kShutOut.uid, 4}}, 6, 0)));
            }
            ASSERT_EQ(::chmod((team / "m.sim").c_str(), c.fileMode), 0); // with a list: its owner and mask
            const mode_t shown = c.everyFile0666 ? 0666 : c.fileMode;
            ASSERT_EQ(modeOf(file), shown);
            const std::vector<std::string> before = whoMay(file);
            // 0: as the case says, 1: saved where it should not be, 2: refused otherwise.
            const int status = finishedAs(kPerson, [&] {
                ::umask(c.umask);
                std::optional<RefusedUnshare> sandbox;
                if (c.sandbox)
                    sandbox.emplace(EPERM);
                const auto failure = asSet ? setRefusal({file}, "saved") : writeFileAtomically(file, "saved");
                if (failure != (c.refusal ? std::optional<std::string>(*c.refusal) : std::nullopt)) {
                    std::fprintf(stderr, "%s\n", failure.value_or("saved").c_str());
                    return failure ? 2 : 1;
                }
                return 0;
            });
            EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise";
            EXPECT_EQ(readWholeFile(file).bytes, c.refusal ? "old" : "saved");
            EXPECT_EQ(modeOf(file), shown) << "the file did not keep its bits";
            EXPECT_EQ(whoMay(file), before) << "owner, person, member, groupmate, outsider";
            EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left";
        }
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

// Members of a team save each other's team files in turn, alone and as sets: in the team's folders
// (handing the team's group down, closed to others or not), in a folder everyone may write whose
// own list lets the team in, on a disk that gives new files their folder's group, and on one that
// keeps no lists. Each member has their due through the team's group, so each save leaves the file
// with its bits (the set-group-ID bit and the team's execute right too) and its list naming what it
// named, nobody else: one who then leaves the team may do with a file they do not own only what
// the others may.
TEST_F(SavedFileAccessTest, MembersSavingEachOthersFilesNameNobodyAndOneWhoLeavesKeepsNothing) {
    UserDatabase people(root.parent_path() / (root.filename().string() + "_people"), knownPeople(),
                        knownGroups());
    if (!people.made())
        GTEST_SKIP() << "the user database could not be bound over the system's";
    enum class Disk { Own, GroupFromFolder, WithoutLists };
    const struct {
        const char* what;
        mode_t folderMode;
        Disk disk;
        bool teamsList; // the folder's default list lets the team in, and so does each file's own
        mode_t fileMode;
    } places[] = {
        {"the team's folder, handing its group down", 02775, Disk::Own, false, 0664},
        {"the team's folder, closed to others", 02770, Disk::Own, false, 0660},
        {"a file with the set-group-ID bit", 02775, Disk::Own, false, 02664},
        {"a file the team may run", 02775, Disk::Own, false, 0774},
        {"a folder everyone may write whose list lets the team in", 0777, Disk::Own, true, 0664},
        {"a disk that gives new files their folder's group", 0775, Disk::GroupFromFolder, false, 0664},
        {"a disk that keeps no lists", 02775, Disk::WithoutLists, false, 0664},
    };
    // Whose save follows whose: the member's first, then the owner's over it.
    const User* const savers[] = {&kMember, &kOwner, &kPerson, &kOwner, &kMember, &kPerson};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        std::unique_ptr<TestDisk> disk;
        fs::path at = root;
        if (place.disk != Disk::Own) {
            disk = place.disk == Disk::GroupFromFolder
                       ? std::unique_ptr<TestDisk>(new GroupFromFolderDisk(root / "disk"))
                       : std::unique_ptr<TestDisk>(new DiskWithoutLists(root / "disk"));
            if (!disk->mounted())
                continue; // no disk of the test's own can be mounted here
            at = root / "disk";
        }
        const fs::path folder = at / "shared";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(folder.c_str(), place.folderMode), 0);
        if (place.teamsList) {
            ASSERT_TRUE(setAcl(folder, aclBytes(5, {{Kind::Group, kTeam, 7}}, 7), true));
        }
        const fs::path f = folder / "f";
        writeText(f, "old");
        ASSERT_EQ(::chown(f.c_str(), kOwner.uid, kTeam), 0);
        ASSERT_EQ(::chmod(f.c_str(), place.fileMode), 0);
        const std::vector<std::string> before = whoMay(f);
        const std::vector<replacement::AclEntry> named = namedIn(f);
        ASSERT_EQ(named.empty(), !place.teamsList);
        for (std::size_t round = 0; round < std::size(savers); ++round) {
            SCOPED_TRACE("save " + std::to_string(round) + " by " +
                         replacement::userName(savers[round]->uid));
            const std::string text = "saved " + std::to_string(round);
            const int status = finishedAs(*savers[round], [&] {
                const auto failure = round % 2 == 0 ? writeFileAtomically(f, text) : setRefusal({f}, text);
                if (failure)
                    std::fprintf(stderr, "%s\n", failure->c_str());
                return failure ? 1 : 0;
            });
            ASSERT_EQ(status, 0) << "refused";
            EXPECT_EQ(readWholeFile(f).bytes, text);
            EXPECT_EQ(modeOf(f), place.fileMode) << "the file did not keep its bits";
            EXPECT_EQ(namedIn(f), named) << "the save named someone in the file's list";
            EXPECT_EQ(whoMay(f), before) << "owner, person, member, groupmate, outsider";
        }
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";

        // The member leaves the team; the file is the person's now.
        people.leave("member", "team");
        const User gone{kMember.uid, kMember.gid, {}};
        const unsigned others = place.fileMode & 6;
        EXPECT_EQ(mayAs(gone, f), static_cast<int>(others))
            << "one who left the team may do more than the others";
        people.join("member", "team");
    }
}

// Where the file's classes would not let its old owner do what they did, they are named in the new
// file's list with their due: an owner who left the team whose group the file is in, and one the
// system's user database does not know. They keep reading and writing it. On a disk that keeps no
// lists the save is refused instead, saying whose file it is, and the file is left as it was.
TEST_F(SavedFileAccessTest, AnOldOwnerTheFilesClassesWouldNotLetInIsNamed) {
    UserDatabase people(root.parent_path() / (root.filename().string() + "_people"), knownPeople(),
                        knownGroups());
    if (!people.made())
        GTEST_SKIP() << "the user database could not be bound over the system's";
    people.leave("owner", "team");
    const User unknown{65527, 65527, {}};
    const struct {
        const char* what;
        const User* owner;
    } owners[] = {{"an owner who left the team", &kOwner}, {"an owner the system does not know", &unknown}};
    onBothDisks([&](const fs::path& at, bool listsKept) {
        for (const auto& o : owners) {
            SCOPED_TRACE(o.what);
            const fs::path folder = at / "shared";
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
            const fs::path f = folder / "f";
            writeText(f, "old");
            ASSERT_EQ(::chown(f.c_str(), o.owner->uid, kTeam), 0);
            ASSERT_EQ(::chmod(f.c_str(), 0664), 0);
            const auto ownerMay = [&] { return mayAs(User{o.owner->uid, o.owner->gid, {}}, f); };
            const std::string refusal = "The file is " + replacement::userName(o.owner->uid) +
                                        "'s, and saved by you it would become yours, in your group: on this "
                                        "disk, which keeps no access control lists, that would change who "
                                        "may read and write it. Ask " +
                                        replacement::userName(o.owner->uid) +
                                        " to save it, or save it under another name";
            const auto saved = finishedAs(kMember, [&] {
                const auto failure = writeFileAtomically(f, "saved");
                return !failure ? 0 : failure == refusal ? 1 : 2;
            });
            EXPECT_EQ(saved, listsKept ? 0 : 1)
                << "0: saved, 1: refused saying whose file it is, 2: refused otherwise";
            EXPECT_EQ(readWholeFile(f).bytes, listsKept ? "saved" : "old");
            EXPECT_EQ(ownerMay(), 6) << "the old owner lost the file";
            EXPECT_EQ(modeOf(f), 0664u);
            EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
        }
    });
}

// The person saves a file of their own in a group they are not in (given it by the system's
// administrator), in a folder that gives new files the person's own group: the new file cannot be
// given the old one's group. Where that group may read it and the others may not (0640), its list
// names the group with what it was let do: the team keeps reading it, and the person's own group
// (the groupmate) gains nothing; on a disk that keeps no lists the save is refused, saying so. Where
// the group may do what the others may (0644), the bits say it all: nobody is named, on either disk.
TEST_F(SavedFileAccessTest, AnOwnersSaveOfAFileInAGroupTheyAreNotInKeepsThatGroupsAccess) {
    const User alone{kPerson.uid, kPerson.gid, {}};
    const std::string refusal = "The file is in the " + replacement::groupName(kTeam) +
                                ", which you are not in, and saved by you it would leave that group: on this "
                                "disk, which keeps no access control lists, that would change who may read "
                                "and write it. Ask the system's administrator to put you in that group, or "
                                "save it under another name";
    const struct {
        mode_t mode;
        std::vector<std::string> may; // owner, person, member, groupmate, outsider
        std::vector<replacement::AclEntry> named;
    } files[] = {
        {0640, {"r-", "rw", "r-", "--", "--"}, {{Kind::Group, kTeam, 4}}},
        {0644, {"r-", "rw", "r-", "r-", "r-"}, {}},
    };
    onBothDisks([&](const fs::path& at, bool listsKept) {
        const fs::path folder = at / "open";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        for (const auto& file : files) {
            SCOPED_TRACE(file.mode);
            const fs::path f = folder / "f";
            fs::remove(f);
            writeText(f, "old");
            ASSERT_EQ(::chown(f.c_str(), kPerson.uid, kTeam), 0);
            ASSERT_EQ(::chmod(f.c_str(), file.mode), 0);
            ASSERT_EQ(whoMay(f), file.may);
            const bool saves = listsKept || file.named.empty();
            const int status = finishedAs(alone, [&] {
                const auto failure = writeFileAtomically(f, "saved");
                return !failure ? 0 : failure == refusal ? 1 : 2;
            });
            EXPECT_EQ(status, saves ? 0 : 1) << "0: saved, 1: refused saying so, 2: refused otherwise";
            EXPECT_EQ(readWholeFile(f).bytes, saves ? "saved" : "old");
            EXPECT_EQ(whoMay(f), file.may) << "owner, person, member, groupmate, outsider";
            if (listsKept) {
                EXPECT_EQ(namedIn(f), file.named);
            }
            EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
        }
    });
}

// A file of the owner's whose list names the person and a group of auditors, saved by the person
// into their own group: the auditors stay named. Where they may do more than the others (read and
// write, the others read), the save goes through and each keeps what they had; where less (nothing,
// the others read), the person's own group's members among the auditors would gain reading: the
// save is refused, saying so, and the file is left as it was.
TEST_F(SavedFileAccessTest, AGroupTheFileNamesWithLessThanTheOthersKeepsItFromAnothersSave) {
    constexpr gid_t kAuditors = 65526;
    const struct {
        const char* what;
        unsigned auditors;
        bool saved;
    } cases[] = {{"auditors who may do more than the others", 6, true},
                 {"auditors who may do less than the others", 0, false}};
    const std::string refusal =
        "The file is " + replacement::userName(kOwner.uid) +
        "'s, and saved by you it would become yours, in your group: the others may do more with it than a "
        "group it names, which a file in another group cannot keep so, that would change who may read and "
        "write it. Ask " +
        replacement::userName(kOwner.uid) + " to save it, or save it under another name";
    const fs::path folder = root / "open";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const User auditor{kGroupmate.uid, kGroupmate.gid, {kAuditors}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = folder / "f";
        fs::remove(f);
        writeText(f, "old");
        ASSERT_EQ(::chown(f.c_str(), kOwner.uid, kOwner.gid), 0);
        if (!setAcl(f,
                    aclBytes(6, {{Kind::User, kPerson.uid, 6}, {Kind::Group, kAuditors, c.auditors}}, 6, 4)))
            GTEST_SKIP() << "this file system keeps no access control lists";
        const auto auditorMay = [&] { return mayAs(auditor, f); };
        const std::vector<std::string> before = whoMay(f);
        const int auditorBefore = auditorMay();
        ASSERT_EQ(auditorBefore, static_cast<int>(c.auditors));
        const int status = finishedAs(kPerson, [&] {
            const auto failure = writeFileAtomically(f, "saved");
            return !failure ? 0 : failure == refusal ? 1 : 2;
        });
        EXPECT_EQ(status, c.saved ? 0 : 1) << "0: saved, 1: refused saying so, 2: refused otherwise";
        EXPECT_EQ(readWholeFile(f).bytes, c.saved ? "saved" : "old");
        EXPECT_EQ(whoMay(f), before) << "owner, person, member, groupmate, outsider";
        EXPECT_EQ(auditorMay(), auditorBefore) << "an auditor in the person's group";
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
    }
}

// In a folder shared through its access control list alone (no set-group-ID bit), whose default
// list names the team and a user outside it, a team member's file in the team's group names the team
// as the default gave it, beside the group's own entry: with more than that entry (a 0660 file whose
// group may read, the team read and write) or with less (a 0664 file whose group may read and write,
// the team read). The outsider saves it, alone and as a set: the new file is theirs, in their own
// group, and the team is named once with everything either of its entries gave. So is an old owner
// whom the old list named, once they are out of the team. Everyone may read and write what they
// could, and the list names each user and group once, as the system's tools require of a list they
// take (setfacl refuses a file's list that names a group twice).
TEST_F(SavedFileAccessTest, ASaveByAnotherNamesEachUserAndGroupOnce) {
    UserDatabase people(root.parent_path() / (root.filename().string() + "_people"), knownPeople(),
                        knownGroups());
    if (!people.made())
        GTEST_SKIP() << "the user database could not be bound over the system's";
    const struct {
        const char* what;
        unsigned groupObj, team, other; // the folder's default list: its group's, the team's, the others'
        mode_t fileMode;                // what the default list makes of a file made with 0664
        bool ownerNamed; // the default list names the owner (reading), who then leaves the team
        std::vector<replacement::AclEntry> named;
    } cases[] = {
        {"the team named with more than the file's group", 5, 7, 0, 0660, false, {{Kind::Group, kTeam, 6}}},
        {"the team named with less than the file's group", 7, 5, 5, 0664, false, {{Kind::Group, kTeam, 6}}},
        {"an old owner the old list names, out of the team",
         5,
         7,
         0,
         0660,
         true,
         {{Kind::User, kOwner.uid, 6}, {Kind::Group, kTeam, 6}}},
    };
    // Owner, person, member, groupmate, outsider, with the groups the database gives them.
    const auto whoMayNow = [&](const fs::path& path, bool ownerInTeam) {
        std::vector<std::string> may;
        for (const User& user : {ownerInTeam ? kOwner : User{kOwner.uid, kOwner.gid, {}}, kPerson, kMember,
                                 kGroupmate, kShutOut}) {
            const int bits = mayAs(user, path);
            may.push_back(std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-"));
        }
        return may;
    };
    // The users and groups the list of `path` names more than once.
    const auto namedTwice = [](const fs::path& path) {
        std::vector<std::string> twice;
        const std::vector<replacement::AclEntry> named = namedIn(path);
        for (std::size_t i = 0; i < named.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (named[j].kind == named[i].kind && named[j].id == named[i].id)
                    twice.push_back(named[i].kind == Kind::User ? replacement::userName(named[i].id)
                                                                : replacement::groupName(named[i].id));
        return twice;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path folder = root / "listed";
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            std::vector<replacement::AclEntry> shared = {{Kind::User, kShutOut.uid, 7},
                                                         {Kind::Group, kTeam, 7}};
            if (!setAcl(folder, aclBytes(5, shared, 7, 5)))
                GTEST_SKIP() << "this file system keeps no access control lists";
            shared.back().perms = c.team;
            if (c.ownerNamed)
                shared.insert(shared.begin(), {Kind::User, kOwner.uid, 5});
            ASSERT_TRUE(setAcl(folder, aclBytes(c.groupObj, shared, 7, c.other), true));
            const fs::path f = folder / "f", g = folder / "g";
            for (const fs::path& file : {f, g}) {
                ASSERT_EQ(finishedAs(kOwner,
                                     [&] {
                                         const int fd = ::open(file.c_str(),
                                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
                                         return fd >= 0 && ::write(fd, "old", 3) == 3 &&
                                                        ::fchown(fd, -1, kTeam) == 0 && ::close(fd) == 0
                                                    ? 0
                                                    : 1;
                                     }),
                          0);
                ASSERT_EQ(modeOf(file), c.fileMode);
            }
            if (c.ownerNamed)
                people.leave("owner", "team");
            const std::vector<std::string> before = whoMayNow(f, !c.ownerNamed);
            ASSERT_EQ(before[4], "rw") << "the outsider may not write the file";

            const int status = finishedAs(kShutOut, [&] {
                const auto failure = asSet ? setRefusal({f, g}, "saved") : writeFileAtomically(f, "saved");
                if (failure)
                    std::fprintf(stderr, "%s\n", failure->c_str());
                return failure ? 1 : 0;
            });
            EXPECT_EQ(status, 0) << "refused";
            for (const fs::path& file : asSet ? std::vector<fs::path>{f, g} : std::vector<fs::path>{f}) {
                SCOPED_TRACE(file.filename());
                EXPECT_EQ(readWholeFile(file).bytes, "saved");
                EXPECT_EQ(namedTwice(file), std::vector<std::string>{}) << "named twice";
                EXPECT_EQ(namedIn(file), c.named);
                EXPECT_EQ(whoMayNow(file, !c.ownerNamed), before)
                    << "owner, person, member, groupmate, outsider";
            }
            EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin() << " was left";
            if (c.ownerNamed)
                people.join("owner", "team");
        }
    }
}

// A save refused before anything is written makes nothing in the folder, not even the lock file of
// a person new to it: over another's file in a folder with the sticky bit (alone, as a set, and as
// the question whether it would be refused), and over a read-only file of the person's own.
TEST_F(SavedFileAccessTest, ASaveRefusedMakesNothingInTheFolder) {
    const struct {
        const char* what;
        mode_t folderMode;
        const User* fileOwner;
        mode_t fileMode;
    } cases[] = {
        {"another's file in a folder with the sticky bit", 01777, &kOwner, 0666},
        {"a read-only file of the person's", 0777, &kPerson, 0444},
    };
    const std::function<bool(const fs::path&)> saves[] = {
        [](const fs::path& m) { return writeFileAtomically(m, "saved").has_value(); },
        [](const fs::path& m) { return setRefusal({m}, "saved").has_value(); },
        [](const fs::path& m) { return replacementProblem(m).has_value(); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / "shared";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const fs::path m = folder / "m.sim";
        writeText(m, "old");
        ASSERT_EQ(::chown(m.c_str(), c.fileOwner->uid, c.fileOwner->gid), 0);
        ASSERT_EQ(::chmod(m.c_str(), c.fileMode), 0);
        for (std::size_t i = 0; i < std::size(saves); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(finishedAs(kPerson, [&] { return saves[i](m) ? 0 : 1; }), 0) << "not refused";
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"m.sim"}) << "the refused save made something";
            EXPECT_EQ(readWholeFile(m).bytes, "old");
        }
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
// (an I/O error, or the system refuses it to the person), or the new file's disk fails to take it (full), the
// save is refused and the file stays as it was, its tags with it; a failed read is no tag removed meanwhile.
// So is a save where the new file's disk keeps tags read-only (EACCES), saying so and what to do. A disk that
// refuses the tags as it refuses every change of permissions (EPERM) has none to keep, and the save goes on,
// alone or as one of a set.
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
        {"a tag the person may not read", true, EACCES,
         "The file carries a tag put on it by another program (user.xdg.comment), which you may not read: "
         "saved, it would lose the tag. Make the file readable, or save it under another name"},
        {"a tag the new file's disk has no room for", false, ENOSPC, "Disk full"},
        {"a tag the new file's disk keeps read-only", false, EACCES,
         "The file carries a tag put on it by another program (user.xdg.comment), which this disk refuses to "
         "give a new file: saved, it would lose the tag. Save it into a folder on another disk, or save it "
         "under another name"},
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

// A file the person may write but not read keeps its tags from them: the system lets only a file's
// readers read its tags, and a save by them would drop every one. A member's save of another's file
// whose group may only write it (0620), and the owner's own save of a file they may only write
// (0200), each carrying a tag, are refused, alone and as a set: saying so, naming the tag and what
// the person can do, and making nothing in the folder (not even the lock file of a person new to it).
// The same file without a tag (its access control list its one attribute) is saved.
TEST_F(SavedFileAccessTest, ASaveThatCouldNotCarryOverATagThePersonMayNotReadIsRefused) {
    const std::string tag = "user.xdg.comment", value = "baseline for 2027";
    const std::string anothers = "The file carries a tag put on it by another program (user.xdg.comment), "
                                 "which you may not read: saved by you, it would lose the tag. Ask " +
                                 replacement::userName(kOwner.uid) +
                                 " to let you read the file, or save it under another name";
    const std::string own = "The file carries a tag put on it by another program (user.xdg.comment), which "
                            "you may not read: saved, it would lose the tag. Make the file readable, or save "
                            "it under another name";
    const struct {
        const char* what;
        const User* owner;
        mode_t mode;
        const User* saver;
        bool tagged;
        const std::string* refusal; // none: saved
    } cases[] = {
        {"another's file the member may only write", &kOwner, 0620, &kMember, true, &anothers},
        {"the person's own file they may only write", &kPerson, 0200, &kPerson, true, &own},
        {"another's file the member may only write, without a tag", &kOwner, 0620, &kMember, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path folder = root / "shared";
            fs::remove_all(folder);
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 02777), 0);
            const fs::path f = folder / "f", g = folder / "g";
            for (const fs::path& file : {f, g}) {
                writeText(file, "old");
                if (c.tagged && ::lsetxattr(file.c_str(), tag.c_str(), value.data(), value.size(), 0) != 0)
                    GTEST_SKIP() << "this file system keeps no user attributes";
                // The file without a tag has other attributes: its access control list, which keeps
                // the groupmate out.
                if (!c.tagged && !setAcl(file, aclBytes(2, {{Kind::User, kGroupmate.uid, 0}}, 2, 0)))
                    GTEST_SKIP() << "this file system keeps no access control lists";
                ASSERT_EQ(::chown(file.c_str(), c.owner->uid, kTeam), 0);
                ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            }
            ASSERT_EQ(mayAs(*c.saver, f), 2) << "the saver may do more or less than write the file";
            // 0: as the case says, 1: saved where it should not be, 2: refused otherwise.
            const int status = finishedAs(*c.saver, [&] {
                const auto failure = asSet ? setRefusal({f, g}, "saved") : writeFileAtomically(f, "saved");
                if (failure == (c.refusal ? std::optional<std::string>(*c.refusal) : std::nullopt))
                    return 0;
                std::fprintf(stderr, "%s\n", failure.value_or("saved").c_str());
                return failure ? 2 : 1;
            });
            EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise";
            if (!c.refusal) {
                EXPECT_EQ(readWholeFile(f).bytes, "saved");
                continue;
            }
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"f", "g"})) << "the refused save made something";
            for (const fs::path& file : {f, g}) {
                SCOPED_TRACE(file.filename());
                EXPECT_EQ(readWholeFile(file).bytes, "old");
                std::string kept(64, '\0');
                const ssize_t n = ::lgetxattr(file.c_str(), tag.c_str(), kept.data(), kept.size());
                kept.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                EXPECT_EQ(kept, value) << "the file lost its tag";
            }
        }
    }
}
