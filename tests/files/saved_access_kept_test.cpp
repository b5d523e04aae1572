// What each one may do with a file after a save is what they could do before: the owner's own save
// keeps every bit of its mode, and a save by someone else leaves the old owner what their own bits
// gave them, whichever groups of the file they are in, and the saver what the system let them do.
// The people are user ids of their own, in a user database of the test's own, so the tests need
// root.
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
// group of the files.
const User kOwner{65531, 65531, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
const User kFormer{65527, 65527, {}};
const User kOutsider{65532, 65532, {}};
const User* const kEveryone[] = {&kOwner, &kMember, &kFormer, &kOutsider};

// What each of kEveryone may do with `path`, as "rw", "r-", "-w" or "--".
std::vector<std::string> whoMay(const fs::path& path) {
    std::vector<std::string> may;
    for (const User* user : kEveryone) {
        const int bits = mayAs(*user, path);
        may.push_back(std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-"));
    }
    return may;
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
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
        EXPECT_EQ(::chmod(f.c_str(), fileMode), 0);
        if (!list.empty()) {
            EXPECT_TRUE(setAcl(f, list));
        }
        return f;
    }

    fs::path root;
    std::optional<UserDatabase> people;
};

} // namespace

// Saves alone and as sets, each by one who may write the file, in the place it lies:
//  - the owner's own file with the set-group-ID bit, shut to everyone else (02600), keeps that bit;
//  - a team file its owner may only read (0464), saved by a member, still lets its owner only read;
//  - a file the team may only read but everyone else may also write (0646), saved by an outsider,
//    still lets its owner, who is in the team, write;
//  - a file the team may write but not read (0620), saved by a member, still lets that member write;
//  - a file whose list still names its owner, who left the team, with less than the owner's bits
//    (as setfacl -m leaves it), saved by a member: the owner keeps reading and writing it.
// Nobody gains or loses anything.
TEST_F(SavedAccessKeptTest, EachOneMayDoWithASavedFileWhatTheyDidBefore) {
    const struct {
        const char* what;
        mode_t folderMode;
        const User* folderOwner; // none: root's, in the team's group
        const User* fileOwner;
        gid_t group;
        mode_t fileMode;
        std::vector<unsigned char> list;
        const User* saver;
        std::vector<std::string> may; // owner, member, former, outsider
        bool modeKept;                // the saver is the owner: every bit stays
    } cases[] = {
        {"the owner's own file with the set-group-ID bit",
         0755,
         &kOwner,
         &kOwner,
         kOwner.gid,
         02600,
         {},
         &kOwner,
         {"rw", "--", "--", "--"},
         true},
        {"a team file its owner may only read",
         02775,
         nullptr,
         &kOwner,
         kTeam,
         0464,
         {},
         &kMember,
         {"r-", "rw", "r-", "r-"},
         false},
        {"a file the team may only read and everyone else write",
         02777,
         nullptr,
         &kOwner,
         kTeam,
         0646,
         {},
         &kOutsider,
         {"rw", "r-", "rw", "rw"},
         false},
        {"a file the team may write but not read",
         02775,
         nullptr,
         &kOwner,
         kTeam,
         0620,
         {},
         &kMember,
         {"rw", "-w", "--", "--"},
         false},
        {"a file whose list names its owner, who left the team",
         02775,
         nullptr,
         &kFormer,
         kTeam,
         0664,
         aclBytes(6, {{Kind::User, kFormer.uid, 4}}, 6, 4),
         &kMember,
         {"rw", "rw", "rw", "r-"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
            const fs::path f =
                fileIn("f", c.folderMode, c.folderOwner, *c.fileOwner, c.group, c.fileMode, c.list);
            ASSERT_EQ(whoMay(f), c.may) << "owner, member, former, outsider";
            const int status = finishedAs(*c.saver, [&] {
                const auto refused = saveOf(f, asSet);
                if (refused)
                    std::fprintf(stderr, "%s\n", refused->c_str());
                return refused ? 1 : 0;
            });
            EXPECT_EQ(status, 0) << "refused";
            EXPECT_EQ(readWholeFile(f).bytes, "saved");
            EXPECT_EQ(whoMay(f), c.may) << "owner, member, former, outsider";
            if (c.modeKept) {
                EXPECT_EQ(modeOf(f), c.fileMode) << "the file did not keep its bits";
            }
            EXPECT_TRUE(hiddenFiles(f.parent_path()).empty()) << *hiddenFiles(f.parent_path()).begin();
        }
    }
}

// A file whose access control list the disk gives in a form the system does not keep (an entry of
// a kind it does not know) cannot be read for what it lets each one do: a save by another than its
// owner, alone or as a set, is refused as a failed read, never as a file whose access no list could
// keep, and the file is left as it was.
TEST_F(SavedAccessKeptTest, AListInNoFormTheSystemKeepsRefusesAnothersSaveAsAFailedRead) {
    std::vector<unsigned char> strange = aclBytes(6, {}, 6, 4);
    for (const unsigned char byte : {0x40, 0x00, 0x06, 0x00, 0xff, 0xff, 0xff, 0xff})
        strange.push_back(byte);
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path f = fileIn("f", 02775, nullptr, kOwner, kTeam, 0664, {});
        const std::vector<std::string> before = whoMay(f);
        // 0: refused as a failed read, 1: saved, 2: refused otherwise, 3: the list was never read.
        const int status = finishedAs(kMember, [&] {
            const ShownList shown(
                f.parent_path(), [](const std::string& name) { return name == "f"; }, strange);
            const auto refused = saveOf(f, asSet);
            if (shown.shown() == 0)
                return 3;
            if (refused && *refused != replacement::kNotWrittenCompletely)
                std::fprintf(stderr, "%s\n", refused->c_str());
            return !refused ? 1 : *refused == replacement::kNotWrittenCompletely ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << "1: saved, 2: refused otherwise, 3: the list was never read";
        EXPECT_EQ(readWholeFile(f).bytes, "old");
        EXPECT_EQ(whoMay(f), before);
        EXPECT_TRUE(hiddenFiles(f.parent_path()).empty()) << *hiddenFiles(f.parent_path()).begin();
    }
}
