// Sets cut short that a later set comes after: only those whose writer could have saved the files
// they name, and whose new files may still be put in place, keep a later set waiting or refuse it. A
// stranger in a sticky folder, a member's sets over a file saved since, and sets never committed keep
// no one out; as many as a set may come after let it through, one more refuses it, naming the file
// and what ends the wait; and a set that cannot see every record of its folder as it commits is
// refused. The people are user ids of their own, so the tests need root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/set_record.h"
#include "files/text_file.h"
#include "programs_at_work.h"
#include "replacement_fixture.h"
#include "support/ordinary_user.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

constexpr gid_t kTeam = 65530;
const User kPerson{OrdinaryUser::kUid, OrdinaryUser::kUid, {kTeam}};
const User kMember{65533, 65533, {kTeam}};
// Someone who may add files to a sticky folder but replace no one else's there.
const User kStranger{65532, 65532, {}};

class EarlierSetsTest : public ReplacementFolderTest {
  protected:
    EarlierSetsTest() : ReplacementFolderTest("quellsim_earlier_sets_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "several people need several user ids: only root may act as them";
        root = fs::canonical(dir);
        fs::permissions(root, fs::perms::all);
    }

    // The folder `name`, made anew with `mode`, root's, in the team's group.
    fs::path folder(const std::string& name, mode_t mode) {
        const fs::path f = root / name;
        fs::remove_all(f);
        fs::create_directory(f);
        EXPECT_EQ(::chown(f.c_str(), 0, kTeam), 0);
        EXPECT_EQ(::chmod(f.c_str(), mode), 0);
        return f;
    }

    // A file of `owner`'s in the team's group holding "old".
    static void makeFile(const fs::path& path, const User& owner, mode_t mode = 0664) {
        writeText(path, "old");
        ASSERT_EQ(::chown(path.c_str(), owner.uid, kTeam), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // `count` sets of `writer`'s over `targets`, each left as its writer's killed program left it once
    // its records were written (`committed` false: its journals alone, never committed); their records
    // and new files are the writer's, with `recordMode`. Gives the records' names.
    static std::vector<fs::path> leaveSetsOf(const User& writer, const std::vector<fs::path>& targets,
                                             int count, bool committed = true, mode_t recordMode = 0644) {
        std::vector<fs::path> records;
        for (int n = 0; n < count; ++n) {
            const replacement::SetRecord record = leaveKilledSet(targets, committed);
            for (std::size_t j = 0; j < record.folders.size(); ++j) {
                if (j == 0 && !committed)
                    continue;
                records.push_back(record.folders[j].path /
                                  (j == 0 ? replacement::commitName(record.commitTag)
                                          : replacement::journalName(record.folders[j].journalTag)));
            }
            for (const replacement::SetEntry& e : record.entries) {
                const fs::path temp =
                    record.folders[e.folder].path / replacement::partialName(e.name, e.tempTag);
                EXPECT_EQ(::chown(temp.c_str(), writer.uid, writer.gid), 0);
            }
        }
        for (const fs::path& r : records) {
            EXPECT_EQ(::chown(r.c_str(), writer.uid, writer.gid), 0);
            EXPECT_EQ(::chmod(r.c_str(), recordMode), 0);
        }
        return records;
    }

    fs::path root;
};

// The text of a refusal, or "" where the set went through.
std::string refusalOf(const std::optional<FileSetReplacement::Failure>& failure) {
    return failure ? failure->text : std::string();
}

} // namespace

// In a folder with the sticky bit a stranger, who may add files there but replace none of the
// person's, leaves more sets "cut short" over the person's a and b and root's c than a set may come
// after, each with new files of its own, their records readable by all or by the stranger alone: none
// is a save the stranger could have made, so the person's set over a and b goes through, then root's
// over c and a new d, and the person's reads are told of nothing. The stranger's records stay theirs.
TEST_F(EarlierSetsTest, AStrangersSetsInAStickyFolderKeepNoOneElsesSetWaiting) {
    for (const mode_t recordMode : {0644, 0600}) {
        SCOPED_TRACE(recordMode == 0644 ? "records everyone may read" : "records only the stranger may read");
        const fs::path f = folder("shared", 01777);
        makeFile(f / "a", kPerson, 0644);
        makeFile(f / "b", kPerson, 0644);
        makeFile(f / "c", User{0, 0, {}}, 0644);
        const auto records =
            leaveSetsOf(kStranger, {f / "a", f / "b", f / "c"},
                        static_cast<int>(replacement::kMaxEarlierNewFiles) + 1, true, recordMode);
        EXPECT_EQ(finishedAs(kPerson,
                             [&] {
                                 if (!tidyBeforeReading(f / "a").mayRead())
                                     return 1;
                                 return replaceSet({f / "a", f / "b"}, "person's") ? 2 : 0;
                             }),
                  0)
            << "1: the person's read was told, 2: the person's set was refused";
        EXPECT_EQ(textOf(f / "a"), "person's");
        EXPECT_EQ(refusalOf(replaceSet({f / "c", f / "d"}, "root's")), "");
        EXPECT_EQ(textOf(f / "c"), "root's");
        EXPECT_EQ(textOf(f / "d"), "root's");
        for (const fs::path& r : records)
            EXPECT_TRUE(fs::exists(r)) << r << ", the stranger's, was removed";
    }
}

// A member's sets over b and c, more than a set may come after, cut short with b touched since, then
// b saved by itself by another member (reported done): the first member's new files can never be put
// in place over b, and count for nothing there, though their sets still wait over c. Every set over a
// and b goes through, the other member's and the first member's own (which completes theirs).
TEST_F(EarlierSetsTest, SetsWhoseFileWasSavedSinceKeepNoSetOverItWaiting) {
    const fs::path f = folder("team", 02775);
    for (const char* name : {"a", "b", "c"})
        makeFile(f / name, kPerson);
    leaveSetsOf(kPerson, {f / "b", f / "c"}, static_cast<int>(replacement::kMaxEarlierNewFiles) + 1);
    ASSERT_EQ(::utimes((f / "b").c_str(), nullptr), 0);
    EXPECT_EQ(finishedAs(kMember,
                         [&] {
                             if (writeFileAtomically(f / "b", "member's"))
                                 return 1;
                             return replaceSet({f / "a", f / "b"}, "member's set") ? 2 : 0;
                         }),
              0)
        << "1: the save of b was refused, 2: the set over a and b was";
    EXPECT_EQ(textOf(f / "b"), "member's set");
    EXPECT_EQ(textOf(f / "c"), "old");
    EXPECT_EQ(finishedAs(kPerson, [&] { return replaceSet({f / "a", f / "b"}, "person's set") ? 1 : 0; }), 0);
    EXPECT_EQ(textOf(f / "a"), "person's set");
    EXPECT_EQ(textOf(f / "b"), "person's set");
    EXPECT_EQ(textOf(f / "c"), "new c");
}

// As many sets of a member's cut short over b as a set may come after, b still the file they replace
// (or touched since, which is no save, or with their new files out of reach of a look, which may
// still be put in place): another member's set over a and b goes through, after them (its record
// names every one). One more, and that set is refused before anything is replaced, naming b, the
// second of its files, and saying what ends the wait; doing what it says (b saved by itself, once
// their new files can be looked at), the set goes through.
TEST_F(EarlierSetsTest, AsManySetsAsASetMayComeAfterLetItThroughAndOneMoreRefusesIt) {
    const struct {
        const char* what;
        bool touched;
        bool unseen;
    } states[] = {
        {"b as they left it", false, false},
        {"b touched since", true, false},
        {"their new files out of reach of a look", false, true},
    };
    for (const auto& state : states)
        for (const std::size_t waiting :
             {replacement::kMaxEarlierNewFiles, replacement::kMaxEarlierNewFiles + 1}) {
            SCOPED_TRACE(std::string(state.what) + ", " + std::to_string(waiting) + " sets waiting");
            const fs::path f = folder("team", 02775);
            makeFile(f / "a", kPerson);
            makeFile(f / "b", kPerson);
            leaveSetsOf(kPerson, {f / "b"}, static_cast<int>(waiting));
            if (state.touched) {
                ASSERT_EQ(::utimes((f / "b").c_str(), nullptr), 0);
            }
            const std::set<std::string> theirs = hiddenFiles(f);
            const bool goesThrough = waiting == replacement::kMaxEarlierNewFiles;
            const std::string refusal = replacement::tooManyEarlierSets(f / "b");
            EXPECT_EQ(finishedAs(kMember,
                                 [&] {
                                     std::optional<FailedLooks> unseen;
                                     if (state.unseen)
                                         unseen.emplace(
                                             LookCall::Stat, f,
                                             [&](const std::string& name) {
                                                 return name.starts_with(".b.") && theirs.count(name) != 0;
                                             },
                                             EIO);
                                     const auto refused = replaceSet({f / "a", f / "b"}, "member's");
                                     if (goesThrough)
                                         return refused ? 1 : 0;
                                     if (!refused || refused->text != refusal)
                                         return 2;
                                     if (refused->index != 1)
                                         return 3;
                                     if (textOf(f / "a") != "old" || textOf(f / "b") != "old")
                                         return 4;
                                     unseen.reset();
                                     if (writeFileAtomically(f / "b", "b by itself"))
                                         return 5;
                                     return replaceSet({f / "a", f / "b"}, "member's") ? 6 : 0;
                                 }),
                      0)
                << "1: the set was refused, 2: it was not refused so, 3: the refusal named another file, 4: "
                   "a "
                   "file was replaced, 5: b was not saved by itself, 6: the set was then refused";
            EXPECT_EQ(textOf(f / "a"), "member's");
            EXPECT_EQ(textOf(f / "b"), "member's");
        }
}

// A member's sets over d1/x and d2/b, more than a set may come after, each cut short before its commit
// record was written (its journal in d2 alone): never committed, their new files are never put in
// place, and another member's set over b and c goes through.
TEST_F(EarlierSetsTest, SetsNeverCommittedKeepNoSetWaiting) {
    const fs::path d1 = folder("d1", 02775), d2 = folder("d2", 02775);
    makeFile(d1 / "x", kPerson);
    makeFile(d2 / "b", kPerson);
    makeFile(d2 / "c", kPerson);
    const auto journals = leaveSetsOf(kPerson, {d1 / "x", d2 / "b"},
                                      static_cast<int>(replacement::kMaxEarlierNewFiles) + 1, false);
    EXPECT_EQ(finishedAs(kMember,
                         [&] {
                             return replaceSet({d2 / "b", d2 / "c"}, "member's") ? 1 : 0;
                         }),
              0)
        << "the set was refused";
    EXPECT_EQ(textOf(d2 / "b"), "member's");
    EXPECT_EQ(textOf(d2 / "c"), "member's");
    for (const fs::path& j : journals)
        EXPECT_TRUE(fs::exists(j)) << j << ", the other member's, was removed";
}

// A record of a member's that another member may not read, in the second folder of that member's set
// over d1/p, d2/q and d2/r, where q is the member's own (which the record cannot name: its writer lets
// the owners of the files it names read it) and r the writer's: the set is refused before anything is
// replaced, naming r and the record.
TEST_F(EarlierSetsTest, ARecordThatMayNameAFileOfTheSetRefusesItNamingThatFile) {
    const fs::path d1 = folder("d1", 02775), d2 = folder("d2", 02775);
    makeFile(d1 / "p", kMember);
    makeFile(d2 / "q", kMember);
    makeFile(d2 / "r", kPerson);
    const auto records = leaveSetsOf(kPerson, {d2 / "r"}, 1, true, 0600);
    ASSERT_EQ(records.size(), 1u);
    const std::string expected =
        replacement::recordUnseen(d2, records.front().filename().string(), kPerson.uid);
    EXPECT_EQ(finishedAs(kMember,
                         [&] {
                             const auto refused = replaceSet({d1 / "p", d2 / "q", d2 / "r"}, "member's");
                             if (!refused || refused->text != expected)
                                 return 1;
                             return refused->index == 2 ? 0 : 2;
                         }),
              0)
        << "1: the set was not refused so, 2: the refusal named another file";
    for (const fs::path& file : {d1 / "p", d2 / "q", d2 / "r"})
        EXPECT_EQ(textOf(file), "old") << file;
}

// A set whose folder's listing ends with an error as the set commits (a network folder failing part
// way): a record may be among the names it did not give, so the set is refused before anything is
// replaced, and leaves nothing of its own.
TEST_F(EarlierSetsTest, ASetThatCannotListItsFolderAsItCommitsIsRefused) {
    const fs::path f = folder("mine", 0755);
    makeFile(f / "a", kPerson);
    makeFile(f / "b", kPerson);
    FileSetReplacement set;
    set.add(f / "a");
    set.add(f / "b");
    ASSERT_FALSE(set.begin());
    set.write(0, "new");
    set.write(1, "new");
    std::optional<FileSetReplacement::Failure> refused;
    {
        const FailedLooks cut(
            LookCall::ListCut, f, [](const std::string&) { return false; }, EIO);
        refused = set.commit();
        EXPECT_GT(cut.failed(), 0) << "the folder was not listed";
    }
    EXPECT_EQ(refusalOf(refused), replacement::notReplaced(EIO) + "; the files were left as they were");
    EXPECT_EQ(textOf(f / "a"), "old");
    EXPECT_EQ(textOf(f / "b"), "old");
    EXPECT_TRUE(hiddenFiles(f).empty()) << *hiddenFiles(f).begin() << " was left";
}
