// What a save and a set do with each answer the system gives as they take the folder's lock: a
// lock refused once for a cause that passes (another holding it, as some file systems answer, or a
// lock file removed under a network folder's lock) is had at the next try; a lock file whose name
// cannot be looked at refuses them with the cause; and one replaced between every opening and its
// lock refuses them after a few tries, not at the end of the whole wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/file_set_replacement.h"
#include "files/folder_lock.h"
#include "files/text_file.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

class FolderLockAnswersTest : public ReplacementFolderTest {
  protected:
    FolderLockAnswersTest() : ReplacementFolderTest("quellsim_lock_answers_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        folder = fs::canonical(dir);
        writeText(folder / "m.sim", "old");
        // Saved into once: the lock file is there.
        ASSERT_EQ(writeFileAtomically(folder / "m.sim", "old"), std::nullopt);
        ASSERT_TRUE(fs::exists(folder / lockFile));
    }

    // The save of m.sim alone or as a set: its refusal, if any.
    std::optional<std::string> save(bool asSet) const {
        if (!asSet)
            return writeFileAtomically(folder / "m.sim", "saved");
        const auto refused = replaceSet({folder / "m.sim"}, "saved");
        return refused ? std::optional<std::string>(refused->text) : std::nullopt;
    }

    const std::string lockFile = replacement::lockFileName();
    fs::path folder;
};

} // namespace

// The first lock taken on the folder's lock file is refused, once: with EACCES, as some file
// systems answer for a lock another holds, or ESTALE, as a network folder answers where the lock
// file was removed under its lock. A set, which is never made without its folder's lock, goes
// through.
TEST_F(FolderLockAnswersTest, ALockRefusedOnceForACauseThatPassesIsHadAtTheNextTry) {
    for (const int error : {EACCES, ESTALE}) {
        SCOPED_TRACE(error);
        int locks = 0;
        std::optional<std::string> refused;
        {
            const FailedLooks once(
                LookCall::Lock, folder,
                [&](const std::string& name) { return name == lockFile && ++locks == 1; }, error);
            refused = save(/*asSet=*/true);
        }
        EXPECT_EQ(refused, std::nullopt);
        EXPECT_GT(locks, 1) << "the lock was never tried again";
        EXPECT_EQ(readWholeFile(folder / "m.sim").bytes, "saved");
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin();
        writeText(folder / "m.sim", "old");
    }
}

// The lock file's name cannot be looked at (an I/O error) once its lock is taken, so it cannot be
// told to be the file locked: a save and a set are refused with that cause, and the file is left as
// it was.
TEST_F(FolderLockAnswersTest, ALockFileWhoseNameCannotBeLookedAtRefusesTheSaveWithTheCause) {
    for (const bool asSet : {false, true}) {
        SCOPED_TRACE(asSet ? "saved as a set" : "saved alone");
        std::optional<std::string> refused;
        {
            const FailedLooks unseen(
                LookCall::Stat, folder, [&](const std::string& name) { return name == lockFile; }, EIO);
            refused = save(asSet);
        }
        EXPECT_EQ(refused, replacement::folderLockOutOfReach(folder, replacement::lockErrorText(EIO),
                                                             replacement::remedyFor(EIO), asSet));
        EXPECT_EQ(readWholeFile(folder / "m.sim").bytes, "old");
        EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin();
    }
}

// Another program replaces the lock file between every opening of it and its lock (a sync tool
// gone wild): the save is refused, saying so, once a few tries have shown it, rather than trying
// again for the whole wait of a save another holds; and the file is left as it was.
TEST_F(FolderLockAnswersTest, ALockFileReplacedAgainAndAgainRefusesTheSaveAfterAFewTries) {
    int replaced = 0;
    std::optional<std::string> refused;
    {
        const FailedLooks replacing(
            LookCall::Lock, folder,
            [&](const std::string& name) {
                if (name == lockFile) {
                    writeText(folder / "lock", "");
                    fs::rename(folder / "lock", folder / lockFile);
                    ++replaced;
                }
                return false;
            },
            0);
        refused = save(/*asSet=*/false);
    }
    EXPECT_EQ(refused, replacement::folderLockOutOfReach(
                           folder, "its file " + lockFile + " there is removed or replaced again and again",
                           "Find the program that removes it, end it, then save again", false));
    EXPECT_LT(replaced, 100) << "tried again and again for the whole wait";
    EXPECT_EQ(readWholeFile(folder / "m.sim").bytes, "old");
    EXPECT_TRUE(hiddenFiles(folder).empty()) << *hiddenFiles(folder).begin();
}
