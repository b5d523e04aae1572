// Files of the person's that merely look like the program's own by their names: a FIFO named like a
// save's temporary file stays through every save and read in its folder, and a file named like a
// set's record but larger than any record is none, told of to no reader, even where it cannot be
// read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "file_call_stops.h"
#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "files/set_record.h"
#include "files/text_file.h"
#include "replacement_fixture.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

class LookAlikeFilesTest : public ReplacementFolderTest {
  protected:
    LookAlikeFilesTest() : ReplacementFolderTest("quellsim_look_alike_") {}
    void SetUp() override {
        ReplacementFolderTest::SetUp();
        folder = fs::canonical(dir);
        writeText(folder / "m.sim", "old");
    }
    fs::path folder;
};

} // namespace

// A FIFO named like the temporary file of a save of m.sim that nobody holds: no file of the
// program's, it stays through a save, a set and a read in its folder.
TEST_F(LookAlikeFilesTest, AFifoNamedLikeATemporaryFileStays) {
    const std::string name = replacement::partialName(folder / "m.sim", replacement::newTag());
    ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
    EXPECT_EQ(writeFileAtomically(folder / "m.sim", "saved"), std::nullopt);
    EXPECT_FALSE(replaceSet({folder / "m.sim"}, "set"));
    EXPECT_TRUE(tidyBeforeReading(folder / "m.sim").mayRead());
    struct stat st {};
    ASSERT_EQ(::lstat((folder / name).c_str(), &st), 0) << "the FIFO was removed";
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file named like a set's commit record, larger than any record the program writes, which the
// disk fails to read (an I/O error): no record of the program's, it keeps no reader of the folder's
// files from reading, and no save from its temporary files' tidying.
TEST_F(LookAlikeFilesTest, AFileNamedLikeARecordButLargerThanAnyIsNoneEvenUnread) {
    const std::string name = replacement::commitName(replacement::newTag());
    writeText(folder / name, std::string(replacement::kMaxRecordBytes + 1, 'x'));
    const std::string abandoned = replacement::partialName(folder / "m.sim", replacement::newTag());
    writeText(folder / abandoned, "a killed save's new file");
    replacement::BeforeReading told;
    int unread = 0;
    {
        const FailedLooks unreadable(
            LookCall::Read, folder, [&](const std::string& file) { return file == name; }, EIO);
        told = tidyBeforeReading(folder / "m.sim");
        EXPECT_EQ(writeFileAtomically(folder / "m.sim", "saved"), std::nullopt);
        unread = unreadable.failed();
    }
    EXPECT_EQ(unread, 0) << "a file larger than any record was read";
    EXPECT_TRUE(told.mayRead()) << told.refusal();
    EXPECT_EQ(hiddenFiles(folder), std::set<std::string>{name}) << "a killed save's new file was kept";
}
