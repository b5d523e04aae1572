// What each one may do with a file after a save is what they could do before: the owner's own save
// keeps every bit of its mode and its group, and a save by someone else leaves the old owner what
// their own bits gave them, whichever groups of the file they are in (one the user database does not
// know may be in any), the saver what the system let them do, and every group what it had, naming
// in the file's list only those the file's classes would not let in. The people are user ids of
// their own, in a user database of the test's own, so the tests need root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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
