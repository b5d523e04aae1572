// What a reader of a file of a set cut short is told, and what the read changes: another user's set
// is told as theirs even where a file of it was changed since; a set whose commit record holds
// another set's text is neither completed nor read; and a read in a copy of a folder holding the
// person's set makes no lock file there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/folder_lock.h"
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

class ToldBeforeReadingTest : public ReplacementFolderTest {
  protected:
    ToldBeforeReadingTest() : ReplacementFolderTest("quellsim_told_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        root = fs::canonical(dir);
    }

    // The folder `name`, made anew, holding x and z ("old").
    fs::path folderWith(const std::string& name) const {
        const fs::path f = root / name;
        fs::remove_all(f);
        fs::create_directory(f);
        writeText(f / "x", "old");
        writeText(f / "z", "old");
        return f;
    }

    fs::path root;
};

} // namespace

// A member's set over the person's x and z in the team's folder, cut short before its renames; z is
// then written into where it stands. The person, reading x, is told that the save was the member's,
// that z changed since, and what ends it: finishing the set is the member's, which no read of theirs
// can do over z, but their next save or read once z is saved again.
TEST_F(ToldBeforeReadingTest, AnotherUsersSetIsToldAsTheirsThoughAFileOfItChangedSince) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users need user ids of their own: only root may act as them";
    fs::permissions(root, fs::perms::all);
    const fs::path f = peoplesFolder(root / "team", 02775, 0, kTeam, kPerson.uid, kTeam, 0664);
    {
        const PausedWork cutShort([](const std::string& call) { return call.ends_with(" -> x"); },
                                  [&] {
                                      if (!actAs(kMember))
                                          return 121;
                                      return replaceSet({f / "x", f / "z"}, "new") ? 1 : 0;
                                  });
        ASSERT_TRUE(cutShort.paused()) << "the member's set never came to its renames";
    } // killed there
    std::ofstream(f / "z", std::ios::app) << " and more";
    const std::string expected =
        replacement::notCompleteByAnotherUserChangedSince({f / "x", f / "z"}, {f / "z"}, kMember.uid);
    const int told = finishedAs(kPerson, [&] {
        const std::string refusal = tidyBeforeReading(f / "x").refusal();
        if (refusal != expected)
            std::fprintf(stderr, "%s\n", refusal.c_str());
        return refusal == expected ? 0 : 1;
    });
    EXPECT_EQ(told, 0) << "the person was not told whose set it is";
    EXPECT_EQ(readWholeFile(f / "x").bytes, "old");
}

// A set over a/x and b/z cut short once committed, whose commit record in a holds the text of
// another set (one file of it made under another tag) rather than the journal's in b: nothing is
// judged from either. A reader of b/z is told the files are not complete, and nothing is put in
// place.
TEST_F(ToldBeforeReadingTest, AJournalWhoseCommitRecordIsAnotherSetsIsNeitherCompletedNorRead) {
    const fs::path a = folderWith("a"), b = folderWith("b");
    replacement::SetRecord record = leaveKilledSet({a / "x", b / "z"}, /*committed=*/true);
    replacement::SetRecord another = record;
    another.entries[0].tempTag = replacement::newTag();
    writeText(a / replacement::commitName(record.commitTag), replacement::recordText(another));

    const replacement::BeforeReading told = tidyBeforeReading(b / "z");
    EXPECT_FALSE(told.mayRead());
    EXPECT_EQ(told.refusal(), replacement::notYetComplete({a / "x", b / "z"}));
    EXPECT_EQ(readWholeFile(a / "x").bytes, "old");
    EXPECT_EQ(readWholeFile(b / "z").bytes, "old");
}

// A folder holding a set of the person's cut short is copied (cp -a) without its lock file: a read
// in the copy is told the files were copied while the save was under way, and makes no lock file
// there, since the copy's set is never completed.
TEST_F(ToldBeforeReadingTest, AReadInACopyOfAFolderWithASetMakesNoLockFile) {
    const fs::path a = folderWith("a");
    leaveKilledSet({a / "x", a / "z"}, /*committed=*/true);
    const fs::path copy = root / "copy";
    fs::copy(a, copy, fs::copy_options::recursive);
    fs::remove(copy / replacement::lockFileName());

    const replacement::BeforeReading told = tidyBeforeReading(copy / "x");
    EXPECT_EQ(told.refusal(), replacement::notCompleteInACopy({copy / "x", copy / "z"}, a));
    EXPECT_FALSE(fs::exists(copy / replacement::lockFileName())) << "a read made a lock file in the copy";
}
