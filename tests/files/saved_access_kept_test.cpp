// What each one may do with a file after a save is what they could do before: the owner's own save
// keeps every bit of its mode (its set-ID bits too, which a write takes off) and its group, and a
// save by someone else leaves the old owner what
// their own bits gave them, whichever groups of the file they are in (one the user database does not
// know may be in any), the saver what the system let them do, and every group what it had, naming
// in the file's list only those the file's classes would not let in. The people are user ids of
// their own, in a user database of the test's own, so the tests need root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "access_lists.h"
#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "test_disks.h"
#include "user_database.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;
using Kind = replacement::AclEntry::Kind;

namespace {

constexpr gid_t kTeam = 65530;
// The owner of the files, in the team; another member; someone who left the team; someone in no
// group of the files; someone the user database does not know, whose programs run in the team.
const User kOwner{65531, 65531, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
const User kFormer{65527, 65527, {}};
const User kOutsider{65532, 65532, {}};
const User kStranger{65528, 65528, {kTeam}};
const User kRoot{0, 0, {}};
const User* const kEveryone[] = {&kOwner, &kMember, &kFormer, &kOutsider, &kStranger};

// What each of kEveryone may do with `path`, as "rw", "r-", "-w" or "--".
std::vector<std::string> whoMay(const fs::path& path) {
    std::vector<std::string> may;
    for (const User* user : kEveryone) {
        const int bits = mayAs(*user, path);
        may.push_back(std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-"));
    }
    return may;
}

gid_t groupOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

// A file's mode bits as `chmod` takes them ("4664").
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The save of `file` alone or as a set, as the person running it: its refusal, if any.
std::optional<std::string> saveOf(const fs::path& file, bool asSet) {
    if (!asSet)
        return writeFileAtomically(file, "saved");
    const auto refused = replaceSet({file}, "saved");
    return refused ? std::optional<std::string>(refused->text) : std::nullopt;
}

class SavedAccessKeptTest : public ReplacementFolderTest {
  protected:
    SavedAccessKeptTest() : ReplacementFolderTest("quellsim_access_kept_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "other people need user ids of their own: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
        people.emplace(root.parent_path() / (root.filename().string() + "_people"),
                       std::vector<UserDatabase::Person>{{"owner", kOwner.uid, kOwner.gid},
                                                         {"member", kMember.uid, kMember.gid},
                                                         {"former", kFormer.uid, kFormer.gid},
                                                         {"outsider", kOutsider.uid, kOutsider.gid}},
                       std::vector<UserDatabase::Group>{{"team", kTeam, {"owner", "member"}},
                                                        {"owners", kOwner.gid, {}},
                                                        {"members", kMember.gid, {}},
                                                        {"formers", kFormer.gid, {}},
                                                        {"outsiders", kOutsider.gid, {}}});
        if (!people->made())
            GTEST_SKIP() << "the user database could not be bound over the system's";
    }
    void TearDown() override {
        people.reset();
        ReplacementFolderTest::TearDown();
    }

    // The folder `name`, made anew, root's in the team's group with `mode` (or `owner`'s own), and
    // in it the file f of `fileOwner` in `group` with `fileMode` and, where given, the list `list`.
    fs::path fileIn(const std::string& name, mode_t mode, const User* owner, const User& fileOwner,
                    gid_t group, mode_t fileMode, const std::vector<unsigned char>& list) {
        const fs::path folder = root / name;
        fs::remove_all(folder);
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), owner ? owner->uid : 0, owner ? owner->gid : kTeam), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        const fs::path f = folder / "f";
        writeText(f, "old");
        EXPECT_EQ(::chown(f.c_str(), fileOwner.uid, group), 0);
        if (!list.empty()) {
            EXPECT_TRUE(setAcl(f, list));
        }
        EXPECT_EQ(::chmod(f.c_str(), fileMode), 0); // with a list: the owner's entry and the mask
        return f;
    }

    fs::path root;
    std::optional<UserDatabase> people;
};

} // namespace

// Saves alone and as sets, each by one who may write the file, in the place it lies:
//  - the owner's own file with the set-group-ID bit, shut to everyone else (02600), keeps that bit;
//  - the owner's own file in their own group, in a team's folder that hands the team's group down,
//    stays in their group;
//  - a team file its owner may only read (0464), saved by a member, still lets its owner only read;
//  - a file the team may only read but everyone else may also write (0646), saved by an outsider,
//    still lets its owner, who is in the team, write; so it does where the user database does not
//    know its owner, who may be in the team;
//  - a file the team may write but not read (0620), saved by a member, still lets that member write;
//  - a file whose list still names its owner, who left the team, with less than the owner's bits
//    (as setfacl -m leaves it), saved by a member: the owner keeps reading and writing it;
//  - a team file with the sticky bit, saved by a member, keeps that bit;
//  - a team file of root's (an administrator made it), saved by a member, names nobody: root needs
//    no entry;
//  - a file in the members' group whose list shuts the team out, saved into the team's group by an
//    outsider it lets write: a member, in both groups, still reads it through the members' group.
// Nobody gains or loses anything, the file stays in its group where the saver may give it that
// group, and its list names those the file's classes would not let do what they did, nobody else;
// where it names nobody, every bit stays.
TEST_F(SavedAccessKeptTest, EachOneMayDoWithASavedFileWhatTheyDidBefore) {
    const gid_t members = kMember.gid;
    const struct {
        const char* what;
        mode_t folderMode;
        const User* folderOwner; // none: root's, in the team's group
        const User* fileOwner;
        gid_t group;
        mode_t fileMode;
        std::vector<unsigned char> list;
        const User* saver;
        std::vector<std::string> may; // owner, member, former, outsider, stranger
        std::vector<replacement::AclEntry> named;
        std::optional<gid_t> newGroup = {}; // the group the saver gives new files there, not the file's
    } cases[] = {
        {"the owner's own file with the set-group-ID bit",
         0755,
         &kOwner,
         &kOwner,
         kOwner.gid,
         02600,
         {},
         &kOwner,
         {"rw", "--", "--", "--", "--"},
         {}},
        {"the owner's own file in their own group, in the team's folder",
         02775,
         nullptr,
         &kOwner,
         kOwner.gid,
         0640,
         {},
         &kOwner,
         {"rw", "--", "--", "--", "--"},
         {}},
        {"a team file its owner may only read",
         02775,
         nullptr,
         &kOwner,
         kTeam,
         0464,
         {},
         &kMember,
         {"r-", "rw", "r-", "r-", "rw"},
         {{Kind::User, kOwner.uid, 4}}},
        {"a file the team may only read and everyone else write",
         02777,
         nullptr,
         &kOwner,
         kTeam,
         0646,
         {},
         &kOutsider,
         {"rw", "r-", "rw", "rw", "r-"},
         {{Kind::User, kOwner.uid, 6}}},
        {"such a file of someone the user database does not know",
         02777,
         nullptr,
         &kStranger,
         kTeam,
         0646,
         {},
         &kOutsider,
         {"r-", "r-", "rw", "rw", "rw"},
         {{Kind::User, kStranger.uid, 6}}},
        {"a file the team may write but not read",
         02775,
         nullptr,
         &kOwner,
         kTeam,
         0620,
         {},
         &kMember,
         {"rw", "-w", "--", "--", "-w"},
         {{Kind::User, kOwner.uid, 6}}},
        {"a file whose list names its owner, who left the team",
         02775,
         nullptr,
         &kFormer,
         kTeam,
         0664,
         aclBytes(6, {{Kind::User, kFormer.uid, 4}}, 6, 4),
         &kMember,
         {"rw", "rw", "rw", "r-", "rw"},
         {{Kind::User, kFormer.uid, 6}}},
        {"a team file with the sticky bit",
         02775,
         nullptr,
         &kOwner,
         kTeam,
         01664,
         {},
         &kMember,
         {"rw", "rw", "r-", "r-", "rw"},
         {}},
        {"a team file of root's",
         02775,
         nullptr,
         &kRoot,
         kTeam,
         0664,
         {},
         &kMember,
         {"rw", "rw", "r-", "r-", "rw"},
         {}},
        {"a file in the members' group whose list shuts the team out",
         02777,
         nullptr,
         &kOwner,
         members,
         0664,
         aclBytes(4, {{Kind::User, kOutsider.uid, 6}, {Kind::Group, kTeam, 0}}, 6, 4),
         &kOutsider,
         {"rw", "r-", "r-", "rw", "--"},
         {{Kind::User, kOwner.uid, 6}, {Kind::Group, members, 4}},
         kTeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path f =
                fileIn("f", c.folderMode, c.folderOwner, *c.fileOwner, c.group, c.fileMode, c.list);
            ASSERT_EQ(whoMay(f), c.may) << "owner, member, former, outsider, stranger";
            const int status = finishedAs(*c.saver, [&] {
                const auto refused = saveOf(f, asSet);
                if (refused)
                    std::fprintf(stderr, "%s\n", refused->c_str());
                return refused ? 1 : 0;
            });
            EXPECT_EQ(status, 0) << "refused";
            EXPECT_EQ(readWholeFile(f).bytes, "saved");
            EXPECT_EQ(whoMay(f), c.may) << "owner, member, former, outsider, stranger";
            EXPECT_EQ(groupOf(f), c.newGroup.value_or(c.group)) << "the file left its group";
            EXPECT_EQ(namedIn(f), c.named) << "the list names someone it need not, or not someone it must";
            if (c.named.empty()) {
                EXPECT_EQ(modeOf(f), c.fileMode) << "the file did not keep its bits";
            }
            EXPECT_TRUE(hiddenFiles(f.parent_path()).empty()) << *hiddenFiles(f.parent_path()).begin();
        }
    }
}

// A file whose access control list the disk gives in a form the system does not keep (an entry of
// a kind it does not know), or longer than any list the system keeps, cannot be read for what it
// lets each one do: a save by another than its owner, alone or as a set, is refused as a failed read
// (never as a file whose access no list could keep), and the file is left as it was.
TEST_F(SavedAccessKeptTest, AListTheSystemDoesNotKeepRefusesAnothersSaveAsAFailedRead) {
    const auto entry = [](std::vector<unsigned char>& bytes, unsigned tag, unsigned perms, unsigned id) {
        for (const unsigned v : {tag, tag >> 8, perms, perms >> 8, id, id >> 8, id >> 16, id >> 24})
            bytes.push_back(static_cast<unsigned char>(v));
    };
    std::vector<unsigned char> strange = aclBytes(6, {}, 6, 4);
    entry(strange, 0x40, 6, 0xffffffff);
    // A group entry for each of 8192 groups: more than 64 KiB.
    std::vector<unsigned char> endless = aclBytes(6, {}, 6, 4);
    for (unsigned group = 0; group < 8192; ++group)
        entry(endless, 0x08, 4, 100000 + group);
    const struct {
        const char* what;
        std::vector<unsigned char> list;
        std::string refusal;
    } cases[] = {
        {"an entry of a kind the system does not know", strange,
         std::string(replacement::kNotWrittenCompletely)},
        {"longer than any list the system keeps", endless, whatFailed(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path f = fileIn("f", 02775, nullptr, kOwner, kTeam, 0664, {});
            const std::vector<std::string> before = whoMay(f);
            // 0: refused as a failed read, 1: saved, 2: refused otherwise, 3: the list was never read.
            const int status = finishedAs(kMember, [&] {
                const ShownList shown(
                    f.parent_path(), [](const std::string& name) { return name == "f"; }, c.list);
                const auto refused = saveOf(f, asSet);
                if (shown.shown() == 0)
                    return 3;
                if (refused && *refused != c.refusal)
                    std::fprintf(stderr, "%s\n", refused->c_str());
                return !refused ? 1 : *refused == c.refusal ? 0 : 2;
            });
            EXPECT_EQ(status, 0) << "1: saved, 2: refused otherwise, 3: the list was never read";
            EXPECT_EQ(readWholeFile(f).bytes, "old");
            EXPECT_EQ(whoMay(f), before);
            EXPECT_TRUE(hiddenFiles(f.parent_path()).empty()) << *hiddenFiles(f.parent_path()).begin();
        }
    }
}

// Saves of files with set-ID bits, alone and as a set of two, each checked with stat:
//  - the owner's own files (4664, 4764, 2674, 6775, 6664, 2664), a team file a member may run (2774)
//    saved by the member, and the owner's 6775 saved by root keep every bit, though a write by
//    anyone but root takes set-ID bits off (the set-group-ID bit only with the group's execute bit:
//    the owner's write of a 6664 file leaves it one bit of two);
//  - on a disk that refuses every change of a file's permissions once it is made, and makes files
//    without set-ID bits (bindfs), the owner's 2664 and 4664 and a member's save of a team's 2664
//    could keep no bit: each is refused, saying so and what to do;
//  - a member's save of the owner's 4664 would make it the member's and lose the bit; an outsider's
//    save of a 2666 team file would lose the bit, which the system gives only a member of the team
//    (in a folder handing the team's group down), or would leave the team's group: each is refused,
//    saying whose file it is and to ask them;
//  - the owner's own 2664 would leave its group, one they are not in, or the team's, which a disk
//    refusing every change of permissions and owners will not give a new file: each is refused,
//    saying so and what to do.
// A file refused is left as it was, and nothing is left beside it.
TEST_F(SavedAccessKeptTest, ASaveKeepsTheSetIdBitsWhereverTheSaverMayGiveThem) {
    const std::string owner = replacement::userName(kOwner.uid);
    const std::string becomesMember = "The file is " + owner +
                                      "'s, and saved by you it would become yours and lose its "
                                      "set-user-ID bit. Ask " +
                                      owner + " to save it, or save it under another name";
    const std::string notInTeam = "The file is " + owner + "'s, in the " + replacement::groupName(kTeam) +
                                  ", which you are not in, and saved by you it would lose its set-group-ID "
                                  "bit. Ask " +
                                  owner + " to save it, or save it under another name";
    const std::string leavesTeam = "The file is " + owner +
                                   "'s, and saved by you it would become yours, in your group, and lose its "
                                   "set-group-ID bit. Ask " +
                                   owner + " to save it, or save it under another name";
    const auto diskTakes = [](const std::string& mode, const std::string& bit) {
        return "This disk does not give a new file the file's permissions (" + mode +
               "): saved, it would lose its " + bit +
               ". Save it into a folder on another disk, or save it under another name";
    };
    const std::string diskTakesUsers = diskTakes("4664", "set-user-ID bit");
    const std::string diskTakesGroups = diskTakes("2664", "set-group-ID bit");
    const std::string leavesOwnersGroup =
        "The file is in the " + replacement::groupName(kMember.gid) +
        ", which you are not in, and saved by you it would leave that group "
        "and lose its set-group-ID bit. Ask the system's administrator to put "
        "you in that group, or save it under another name";
    const std::string diskKeepsFromTeam =
        "The file is in the " + replacement::groupName(kTeam) +
        ", which this disk refuses to give a new file, and saved it would "
        "leave that group and lose its set-group-ID bit. Save it into a folder "
        "on another disk, or save it under another name";
    enum class Disk { Own, ModesRefused, ChangesRefused };
    const struct {
        const char* what;
        mode_t folderMode;
        const User* folderOwner; // none: root's, in the team's group
        gid_t group;
        mode_t fileMode;
        const User* saver;
        const std::string* refusal; // none: saved with every bit
        // A disk that refuses every change of a file's permissions once it is made, or of its
        // permissions, owner and group.
        Disk disk = Disk::Own;
    } cases[] = {
        {"the owner's own 4664", 0755, &kOwner, kOwner.gid, 04664, &kOwner, nullptr},
        {"the owner's own 4764", 0755, &kOwner, kOwner.gid, 04764, &kOwner, nullptr},
        {"the owner's own 2674", 0755, &kOwner, kOwner.gid, 02674, &kOwner, nullptr},
        {"the owner's own 6775", 0755, &kOwner, kOwner.gid, 06775, &kOwner, nullptr},
        {"the owner's own 6664", 0755, &kOwner, kOwner.gid, 06664, &kOwner, nullptr},
        {"the owner's own 2664", 0755, &kOwner, kOwner.gid, 02664, &kOwner, nullptr},
        {"a team file 2774 saved by a member", 02775, nullptr, kTeam, 02774, &kMember, nullptr},
        {"the owner's 6775 saved by root", 0755, &kOwner, kOwner.gid, 06775, &kRoot, nullptr},
        {"the owner's own 2664 on a disk refusing changes", 0755, &kOwner, kOwner.gid, 02664, &kOwner,
         &diskTakesGroups, Disk::ModesRefused},
        {"a team file 2664 saved by a member on a disk refusing changes", 02775, nullptr, kTeam, 02664,
         &kMember, &diskTakesGroups, Disk::ModesRefused},
        {"the owner's own 4664 on a disk refusing changes", 0755, &kOwner, kOwner.gid, 04664, &kOwner,
         &diskTakesUsers, Disk::ModesRefused},
        {"the owner's own 2664 of the team, on a disk refusing it the team's group", 0755, &kOwner, kTeam,
         02664, &kOwner, &diskKeepsFromTeam, Disk::ChangesRefused},
        {"the owner's own 2664 in a group they are not in", 0755, &kOwner, kMember.gid, 02664, &kOwner,
         &leavesOwnersGroup},
        {"a team file 4664 saved by a member", 02775, nullptr, kTeam, 04664, &kMember, &becomesMember},
        {"a team file 2666 saved by an outsider, in its group", 02777, nullptr, kTeam, 02666, &kOutsider,
         &notInTeam},
        {"a team file 2666 saved by an outsider, into their own group", 0777, nullptr, kTeam, 02666,
         &kOutsider, &leavesTeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path f = fileIn("f", c.folderMode, c.folderOwner, kOwner, c.group, c.fileMode, {});
            const fs::path g = f.parent_path() / "g";
            writeText(g, "old");
            ASSERT_EQ(::chown(g.c_str(), kOwner.uid, c.group), 0);
            ASSERT_EQ(::chmod(g.c_str(), c.fileMode), 0);
            const std::vector<fs::path> saved =
                asSet ? std::vector<fs::path>{f, g} : std::vector<fs::path>{f};
            // 0: as the case says, 1: saved where it should not be, 2: refused otherwise, 3: the disk
            // was not asked.
            const int status = finishedAs(*c.saver, [&] {
                ::umask(022);
                std::optional<ModeRefusingDisk> modesRefused;
                std::optional<RefusingDisk> changesRefused;
                if (c.disk == Disk::ModesRefused)
                    modesRefused.emplace(f.parent_path());
                if (c.disk == Disk::ChangesRefused)
                    changesRefused.emplace(f.parent_path());
                std::optional<std::string> refused;
                if (asSet) {
                    if (const auto failure = replaceSet(saved, "saved"))
                        refused = failure->text;
                } else {
                    refused = writeFileAtomically(f, "saved");
                }
                if (refused != (c.refusal ? std::optional<std::string>(*c.refusal) : std::nullopt)) {
                    std::fprintf(stderr, "%s\n", refused.value_or("saved").c_str());
                    return refused ? 2 : 1;
                }
                const int tried = modesRefused     ? modesRefused->tried()
                                  : changesRefused ? changesRefused->tried()
                                                   : 1;
                return tried == 0 ? 3 : 0;
            });
            EXPECT_EQ(status, 0) << "1: saved where it should not be, 2: refused otherwise, 3: the disk was "
                                    "not asked";
            for (const fs::path& file : saved) {
                SCOPED_TRACE(file.filename());
                EXPECT_EQ(readWholeFile(file).bytes, c.refusal ? "old" : "saved");
                EXPECT_EQ(octal(modeOf(file)), octal(c.fileMode));
            }
            EXPECT_TRUE(hiddenFiles(f.parent_path()).empty()) << *hiddenFiles(f.parent_path()).begin();
        }
    }
}

// A file of someone the user database does not know, whose list names two users and a group, saved
// by one of the users it names: the new file is theirs, and its list names its old owner (whose
// groups nobody knows) and, as before and each once, every other user and group the old one named
// with what it let them do. The other user named, in no group of the file, still reads it.
TEST_F(SavedAccessKeptTest, AnothersSaveKeepsEveryOtherUserAndGroupTheListNamed) {
    const std::vector<replacement::AclEntry> listed = {
        {Kind::User, kOutsider.uid, 6}, {Kind::User, kFormer.uid, 4}, {Kind::Group, kMember.gid, 4}};
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path f = fileIn("f", 02777, nullptr, kStranger, kTeam, 0660, aclBytes(4, listed, 6, 0));
        ASSERT_EQ(namedIn(f), listed);
        ASSERT_EQ(mayAs(kFormer, f), 4);
        const int status = finishedAs(kOutsider, [&] {
            const auto refused = saveOf(f, asSet);
            if (refused)
                std::fprintf(stderr, "%s\n", refused->c_str());
            return refused ? 1 : 0;
        });
        ASSERT_EQ(status, 0) << "refused";
        EXPECT_EQ(readWholeFile(f).bytes, "saved");
        const std::vector<replacement::AclEntry> named = namedIn(f);
        for (const replacement::AclEntry& e : listed) {
            if (e.kind == Kind::User && e.id == kOutsider.uid)
                continue; // the saver, its owner now
            SCOPED_TRACE((e.kind == Kind::User ? replacement::userName(e.id) : replacement::groupName(e.id)));
            EXPECT_EQ(std::count(named.begin(), named.end(), e), 1)
                << "not named once with what it was let do";
        }
        EXPECT_EQ(std::count(named.begin(), named.end(), replacement::AclEntry{Kind::User, kStranger.uid, 6}),
                  1)
            << "the old owner is not named once with reading and writing";
        EXPECT_EQ(named.size(), listed.size() - 1 + 1) << "the list names someone else (the saver, say)";
        EXPECT_EQ(mayAs(kFormer, f), 4) << "the other user named may no longer read it";
    }
}
