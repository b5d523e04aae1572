// What a save does with a file's extended attributes: it carries over every one the saver may read
// and set, judges whether the saver may read a tag as the system judges the read alone, and where
// the disk refuses a tag to the new file, it refuses the save saying so and replaces nothing. The
// people are user ids of their own, in a user database of the test's own, so the tests need root.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "access_lists.h"
#include "files/file_replacement.h"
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
// The owner of the files, in the team; the saver, in the team and in a group of their own; a member
// of the team alone; someone in no group of the files.
const User kOwner{65531, 65531, {kTeam}};
const User kSaver{65533, 65533, {kTeam}};
const User kMember{65535, 65535, {kTeam}};
const User kOutsider{65532, 65532, {}};
const User* const kEveryone[] = {&kOwner, &kSaver, &kMember, &kOutsider};

// What each of kEveryone may do with `path`, as "rw", "r-", "-w" or "--".
std::vector<std::string> whoMay(const fs::path& path) {
    std::vector<std::string> may;
    for (const User* user : kEveryone) {
        const int bits = mayAs(*user, path);
        may.push_back(std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-"));
    }
    return may;
}

// The extended attributes of `path` the process may see, each name with its value; the access
// control list aside.
std::map<std::string, std::string> attributesOf(const fs::path& path) {
    std::map<std::string, std::string> found;
    std::vector<char> names(64 * 1024);
    const ssize_t listed = ::llistxattr(path.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < listed;) {
        const std::string name(names.data() + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        if (name.starts_with("system."))
            continue;
        std::string value(4096, '\0');
        const ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        found[name] = value;
    }
    return found;
}

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The save of `files` with "saved", the first alone or all of them as a set: its refusal, if any.
std::optional<std::string> saveOf(const std::vector<fs::path>& files, bool asSet) {
    if (!asSet)
        return writeFileAtomically(files.front(), "saved");
    const auto refused = replaceSet(files, "saved");
    return refused ? std::optional<std::string>(refused->text) : std::nullopt;
}

// Runs the save of `files` as `user` (as the test's own process where none): 0 where its outcome is
// `refusal` (none: saved), 1 where it was saved instead, 2 where it was refused otherwise (the text
// goes to the test's output).
int savedAs(const User* user, const std::vector<fs::path>& files, bool asSet,
            const std::optional<std::string>& refusal) {
    const auto save = [&] {
        const std::optional<std::string> failure = saveOf(files, asSet);
        if (failure == refusal)
            return 0;
        std::fprintf(stderr, "%s\n", failure.value_or("saved").c_str());
        return failure ? 2 : 1;
    };
    return user ? finishedAs(*user, save) : save();
}

class SavedAttributesTest : public ReplacementFolderTest {
  protected:
    SavedAttributesTest() : ReplacementFolderTest("quellsim_saved_attributes_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "other people need user ids of their own: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
        people.emplace(root.parent_path() / (root.filename().string() + "_people"),
                       std::vector<UserDatabase::Person>{{"owner", kOwner.uid, kOwner.gid},
                                                         {"saver", kSaver.uid, kSaver.gid},
                                                         {"member", kMember.uid, kMember.gid},
                                                         {"outsider", kOutsider.uid, kOutsider.gid}},
                       std::vector<UserDatabase::Group>{{"team", kTeam, {"owner", "saver", "member"}},
                                                        {"owners", kOwner.gid, {}},
                                                        {"savers", kSaver.gid, {}},
                                                        {"members", kMember.gid, {}},
                                                        {"outsiders", kOutsider.gid, {}}});
        if (!people->made())
            GTEST_SKIP() << "the user database could not be bound over the system's";
    }
    void TearDown() override {
        people.reset();
        ReplacementFolderTest::TearDown();
    }

    // The folder `name`, made anew, root's in the team's group, that everyone may save into and
    // that gives its files the team's group.
    fs::path teamFolder(const std::string& name) const {
        const fs::path folder = root / name;
        fs::remove_all(folder);
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 02777), 0);
        return folder;
    }

    fs::path root;
    std::optional<UserDatabase> people;
};

} // namespace

// A file of the owner's carrying a tag, 0600, whose list lets the saver read it by one entry and
// write it by another: the team may read it and the saver's own group write it (the saver is in
// both), or its group, the team's, may read it and the saver's group write it. The system lets the
// saver read it and write it, each asked apart, though no one entry lets them both. Their save,
// alone and as a set, goes through: the tag is kept, and everyone may do with the file what they
// did. Where no entry lets them read it (only their group's, to write), the save would lose the tag
// and is refused, making nothing.
TEST_F(SavedAttributesTest, ReadingATagIsJudgedAsTheSystemJudgesTheReadAlone) {
    const std::string tag = "user.color", value = "red";
    const std::string lost =
        "The file carries a tag put on it by another program (user.color), which you may "
        "not read: saved by you, it would lose the tag. Ask " +
        replacement::userName(kOwner.uid) + " to let you read the file, or save it under another name";
    const struct {
        const char* what;
        gid_t group;
        std::vector<unsigned char> list;
        mode_t mode;  // with the list: the owner's entry and the mask
        int saverMay; // read 4, write 2, as test -r and test -w say
        std::optional<std::string> refusal;
    } cases[] = {
        {"the team may read it and the saver's group write it", kOwner.gid,
         aclBytes(0, {{Kind::Group, kTeam, 4}, {Kind::Group, kSaver.gid, 2}}, 6, 0), 0660, 6, std::nullopt},
        {"its group, the team's, may read it and the saver's group write it", kTeam,
         aclBytes(4, {{Kind::Group, kSaver.gid, 2}}, 6, 0), 0660, 6, std::nullopt},
        {"the saver's group may only write it", kOwner.gid, aclBytes(0, {{Kind::Group, kSaver.gid, 2}}, 2, 0),
         0620, 2, lost},
    };
    for (const auto& c : cases)
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asSet ? ", saved as a set" : ", saved alone"));
            const fs::path folder = teamFolder("shared");
            const std::vector<fs::path> files = {folder / "f", folder / "g"};
            for (const fs::path& file : files) {
                writeText(file, "old");
                if (::lsetxattr(file.c_str(), tag.c_str(), value.data(), value.size(), 0) != 0)
                    GTEST_SKIP() << "this file system keeps no user attributes";
                ASSERT_EQ(::chown(file.c_str(), kOwner.uid, c.group), 0);
                if (!setAcl(file, c.list))
                    GTEST_SKIP() << "this file system keeps no access control lists";
                ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            }
            ASSERT_EQ(mayAs(kSaver, files[0]), c.saverMay);
            const std::vector<std::string> before = whoMay(files[0]);
            EXPECT_EQ(savedAs(&kSaver, files, asSet, c.refusal), 0)
                << "1: saved where it should not be, 2: refused otherwise";
            const std::size_t saved = c.refusal ? 0 : asSet ? files.size() : 1;
            for (std::size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(files[i].filename());
                EXPECT_EQ(readWholeFile(files[i]).bytes, i < saved ? "saved" : "old");
                EXPECT_EQ(attributesOf(files[i]), (std::map<std::string, std::string>{{tag, value}}));
                EXPECT_EQ(whoMay(files[i]), before);
            }
            if (c.refusal) {
                EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"f", "g"}))
                    << "the refused save made something";
            }
        }
}

// A file of the owner's carrying a tag of its own (user.*), an attribute only root may see and set
// (trusted.*) and one of the security modules' names no module claims (security.*, where the
// system lets root set one): root's save of it, alone and as a set, keeps every one. The owner's
// own save keeps what the system lets them read and set: the tag; trusted.* names are not shown
// to them, and the system refuses them the security.* name, so the save goes on without both.
TEST_F(SavedAttributesTest, ASaveCarriesOverEveryAttributeTheSaverMayReadAndSet) {
    const fs::path folder = teamFolder("shared");
    const std::vector<fs::path> files = {folder / "f", folder / "g"};
    const std::map<std::string, std::string> wanted = {
        {"user.color", "red"}, {"trusted.origin", "the importer"}, {"security.quellsim", "checked"}};
    const struct {
        const char* what;
        const User* saver; // none: root
        bool all;          // every attribute kept, else the tags alone
    } cases[] = {
        {"root's save", nullptr, true},
        {"the owner's own save", &kOwner, false},
    };
    for (const auto& c : cases)
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asSet ? ", saved as a set" : ", saved alone"));
            std::map<std::string, std::string> planted;
            for (const fs::path& file : files) {
                fs::remove(file);
                writeText(file, "old");
                ASSERT_EQ(::chown(file.c_str(), kOwner.uid, kTeam), 0);
                ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
                planted.clear();
                for (const auto& [name, value] : wanted)
                    if (::lsetxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0)
                        planted.insert({name, value});
            }
            if (!planted.contains("user.color") || !planted.contains("trusted.origin"))
                GTEST_SKIP() << "this file system keeps no user or trusted attributes";
            std::map<std::string, std::string> kept = planted;
            if (!c.all)
                std::erase_if(kept, [](const auto& a) { return !a.first.starts_with("user."); });
            EXPECT_EQ(savedAs(c.saver, files, asSet, std::nullopt), 0) << "2: refused";
            for (std::size_t i = 0; i < (asSet ? files.size() : 1); ++i) {
                SCOPED_TRACE(files[i].filename());
                EXPECT_EQ(readWholeFile(files[i]).bytes, "saved");
                EXPECT_EQ(attributesOf(files[i]), kept);
            }
        }
}

// A disk that keeps a file's attributes read-only, a FUSE mount made with bindfs --xattr-ro, where
// one can be mounted here: root's save there of a file carrying a tag, or an attribute only root may
// set, alone and as a set, is refused saying that the disk would lose it and what to do, and leaves
// the files and the folder as they were. A file carrying only a security module's name, which the
// system gives new files itself or keeps from the saver, and a file carrying none, are saved.
TEST_F(SavedAttributesTest, OnADiskKeepingAttributesReadOnlyATaggedFileIsNotSaved) {
    const fs::path under = root / "under", mount = root / "read-only-attributes";
    fs::create_directory(under);
    fs::create_directory(mount);
    const std::string command =
        "bindfs --xattr-ro '" + under.string() + "' '" + mount.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no FUSE or bindfs here";
    struct Unmount {
        fs::path at;
        // The disk's program ends once its mount is gone.
        ~Unmount() {
            if (::umount2(at.c_str(), 0) != 0)
                ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{mount};
    const auto refusal = [](const std::string& name) {
        return "The file carries a tag put on it by another program (" + name +
               "), which this disk refuses to give a new file: saved, it would lose the tag. Save it into a "
               "folder on another disk, or save it under another name";
    };
    const struct {
        const char* what;
        std::string name, value; // no name: none
        std::optional<std::string> refusal;
    } cases[] = {
        {"a tag", "user.xdg.comment", "baseline for 2027", refusal("user.xdg.comment")},
        {"an attribute only root may set", "trusted.origin", "the importer", refusal("trusted.origin")},
        {"a security module's name", "security.quellsim", "checked", std::nullopt},
        {"no attribute", "", "", std::nullopt},
    };
    const std::vector<fs::path> files = {mount / "m.sim", mount / "n.sim"};
    for (const auto& c : cases)
        for (const bool asSet : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asSet ? ", saved as a set" : ", saved alone"));
            std::map<std::string, std::string> planted;
            for (const fs::path& file : files) {
                const fs::path real = under / file.filename();
                fs::remove(real);
                writeText(real, "old");
                planted.clear();
                if (!c.name.empty() &&
                    ::lsetxattr(real.c_str(), c.name.c_str(), c.value.data(), c.value.size(), 0) == 0)
                    planted.insert({c.name, c.value});
            }
            if (planted.empty() != c.name.empty())
                GTEST_SKIP() << "this file system keeps no " << c.name;
            ASSERT_NE(::lsetxattr(files[0].c_str(), "user.x", "1", 1, 0), 0) << "the mount lets tags be set";
            EXPECT_EQ(savedAs(nullptr, files, asSet, c.refusal), 0) << "1: saved, 2: refused otherwise";
            for (std::size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(files[i].filename());
                const bool saved = !c.refusal && (asSet || i == 0);
                EXPECT_EQ(readWholeFile(files[i]).bytes, saved ? "saved" : "old");
                EXPECT_EQ(attributesOf(files[i]), (saved ? std::map<std::string, std::string>{} : planted));
            }
            EXPECT_TRUE(hiddenFiles(mount).empty()) << *hiddenFiles(mount).begin() << " was left";
        }
}
