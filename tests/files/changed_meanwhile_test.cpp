// Another program at work in the folder at the very moment a save or a read looks: a tag removed
// from the file as the save reads it, a file made at the name the save chose for its new one, a
// killed save's new file replaced as a tidy judges it, the folder moved away while a save goes on or
// removed as a set renames its files, a file replaced by a FIFO between the reader's look at it and
// its opening. Each is met as what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/replacement_folder.h"
#include "files/text_file.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

// The folder removed at a set's first rename, by the rename check.
fs::path removedAtTheRename;

bool removeTheFolder(std::size_t) {
    std::error_code ec;
    fs::remove_all(removedAtTheRename, ec);
    return true;
}

class ChangedMeanwhileTest : public ReplacementFolderTest {
  protected:
    ChangedMeanwhileTest() : ReplacementFolderTest("quellsim_meanwhile_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        folder = fs::canonical(dir);
        m = folder / "m.sim";
        writeText(m, "old");
    }

    // The save of m.sim alone or as a set: its refusal, if any.
    std::optional<std::string> save(bool asSet) const {
        if (!asSet)
            return writeFileAtomically(m, "saved");
        const auto refused = replaceSet({m}, "saved");
        return refused ? std::optional<std::string>(refused->text) : std::nullopt;
    }

    fs::path folder, m;
};

} // namespace

// The file's tag is listed, and gone by the time the save reads it (another program removed it): it
// is carried over as gone, and the save goes on, alone and as a set.
TEST_F(ChangedMeanwhileTest, ATagRemovedAsTheSaveReadsItIsLeftGone) {
    const std::string tag = "user.xdg.comment";
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        writeText(m, "old");
        if (::lsetxattr(m.c_str(), tag.c_str(), "note", 4, 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        std::optional<std::string> refused;
        int removed = 0;
        {
            const FailedLooks gone(
                LookCall::Attribute, folder, [](const std::string& name) { return name == "m.sim"; },
                ENODATA);
            refused = save(asSet);
            removed = gone.failed();
        }
        ASSERT_GT(removed, 0) << "the tag was never read";
        EXPECT_EQ(refused, std::nullopt);
        EXPECT_EQ(readWholeFile(m).bytes, "saved");
        char value[16];
        EXPECT_LT(::lgetxattr(m.c_str(), tag.c_str(), value, sizeof value), 0) << "a removed tag came back";
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin();
    }
}

// Another program at work makes a file at the very name the save chose for its new file, just
// before the save makes it: the save makes its file under another name and goes through, alone and
// as a set, and leaves the other program's file as it is.
TEST_F(ChangedMeanwhileTest, ANameTakenAsTheSaveMakesItsFileIsLeftToItsMaker) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        writeText(m, "old");
        std::string taken;
        std::optional<std::string> refused;
        std::optional<replacement::HeldFile> writer; // the other program's mark on its file
        {
            const BeforeMaking another(
                folder,
                [&](const std::string& name) {
                    taken = name;
                    return name.ends_with(".partial");
                },
                [&] {
                    writeText(folder / taken, "another program's");
                    writer.emplace(::open((folder / taken).c_str(), O_WRONLY | O_CLOEXEC));
                });
            refused = save(asSet);
            ASSERT_TRUE(another.ran()) << "no new file was made";
        }
        ASSERT_TRUE(writer->held());
        EXPECT_EQ(refused, std::nullopt);
        EXPECT_EQ(readWholeFile(m).bytes, "saved");
        EXPECT_EQ(readWholeFile(folder / taken).bytes, "another program's");
        EXPECT_EQ(hiddenFiles(folder), std::set<std::string>{taken});
        writer.reset();
        fs::remove(folder / taken);
    }
}

// A killed save's new file, which nobody holds, is replaced by another program's file of that name
// just as a later save's tidy has judged it abandoned: the file now at the name is not the one
// judged, and stays.
TEST_F(ChangedMeanwhileTest, AFileGivenAnAbandonedFilesNameAsTheTidyJudgesItStays) {
    const std::string name = replacement::partialName(m, replacement::newTag());
    writeText(folder / name, "a killed save's new file");
    bool replaced = false;
    std::optional<std::string> refused;
    {
        const FailedLooks replacing(
            LookCall::Lock, folder,
            [&](const std::string& file) {
                if (file == name && !replaced) {
                    writeText(folder / "another", "another program's");
                    fs::rename(folder / "another", folder / name);
                    replaced = true;
                }
                return false;
            },
            0);
        refused = save(/*asSet=*/false);
    }
    ASSERT_TRUE(replaced) << "the killed save's new file was never judged";
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(readWholeFile(folder / name).bytes, "another program's");
}

// The folder is moved away while a save of a file in it goes on, and another folder is made at its
// path: the save is refused, saying so, and makes nothing in the folder now at the path, not even a
// lock file; alone and as a set.
TEST_F(ChangedMeanwhileTest, AFolderMovedAwayAsASaveGoesOnIsToldAndNothingIsMadeInItsPlace) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        const fs::path shared = folder / "shared", moved = folder / "moved";
        for (const fs::path& f : {shared, moved})
            fs::remove_all(f);
        fs::create_directory(shared);
        writeText(shared / "m.sim", "old");
        std::optional<std::string> refused;
        const auto moveAway = [&] {
            fs::rename(shared, moved);
            fs::create_directory(shared);
        };
        if (!asSet) {
            FileReplacement save(shared / "m.sim");
            ASSERT_EQ(save.begin(), std::nullopt);
            save.write("saved");
            moveAway();
            refused = save.commit();
        } else {
            FileSetReplacement set;
            set.add(shared / "m.sim");
            ASSERT_FALSE(set.begin());
            set.write(0, "saved");
            moveAway();
            if (const auto failure = set.commit())
                refused = failure->text;
        }
        EXPECT_EQ(refused, replacement::folderLost(shared, asSet));
        EXPECT_EQ(readWholeFile(moved / "m.sim").bytes, "old");
        EXPECT_TRUE(fs::is_empty(shared)) << "the save made something in the folder now at the path";
    }
}

// The folder is removed (with the set's new files and record) just as a set of two files renames
// the first into place, while its path cannot be looked at for another cause (its parent's
// permissions keep the person out for now): the set is refused saying the folder is gone, never
// with the bare failure of the rename.
TEST_F(ChangedMeanwhileTest, AFolderRemovedAsASetRenamesIsToldGoneThoughItsPathCannotBeLookedAt) {
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    writeText(shared / "x", "old");
    writeText(shared / "z", "old");
    std::optional<FileSetReplacement::Failure> refused;
    {
        FileSetReplacement set;
        set.add(shared / "x");
        set.add(shared / "z");
        ASSERT_FALSE(set.begin());
        set.write(0, "new");
        set.write(1, "new");
        removedAtTheRename = shared;
        FileSetReplacement::setRenameCheckForTesting(removeTheFolder);
        const FailedLooks unseen(
            LookCall::Stat, folder, [](const std::string& name) { return name == "shared"; }, EACCES);
        refused = set.commit();
        FileSetReplacement::setRenameCheckForTesting(nullptr);
    }
    ASSERT_FALSE(fs::exists(shared)) << "the folder was not removed";
    ASSERT_TRUE(refused) << "the set went through";
    EXPECT_EQ(refused->text, replacement::folderLost(shared, /*set=*/true));
}

// The file is replaced by a FIFO between the reader's look at it and its opening (a program that
// puts a pipe where the model was): the read is refused as of no regular file, never taken for an
// empty file.
TEST_F(ChangedMeanwhileTest, AFileReplacedByAFifoAsItIsOpenedIsNotRead) {
    bool replaced = false;
    FileContent read;
    {
        const FailedLooks replacing(
            LookCall::Open, folder,
            [&](const std::string& name) {
                if (name == "m.sim" && !replaced) {
                    fs::remove(m);
                    replaced = ::mkfifo(m.c_str(), 0600) == 0;
                }
                return false;
            },
            0);
        read = readWholeFile(m);
    }
    ASSERT_TRUE(replaced) << "the file was not replaced as it was opened";
    EXPECT_EQ(read.error, kNotARegularFile);
    EXPECT_EQ(read.bytes, "");
}
