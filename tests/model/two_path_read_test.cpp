/*
 * Tests the reading of the help text and the processor table, which looks in the current folder
 * first and then in a data folder. Each test gets its own temporary root containing both folders.
 * The fixture copies named test data into either folder, and a ScriptedUserPort records the
 * messages the readers show. In the cases traced here, an error is expected only when neither
 * folder gives a usable file, and its title names the data folder's path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/two_path_read.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {
class TwoPathReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests out of each
        // other's folders. remove_all first clears anything left by a run that stopped before
        // TearDown.
        root = fs::temp_directory_path() /
               (std::string("quellsim_two_path_") + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        current = root / "current";
        data = root / "share" / "quellsim";
        fs::create_directories(current);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const fs::path& folder, const char* name, const std::string& source) {
        // Overwriting lets a later case replace the file that an earlier case put in the same
        // folder.
        fs::copy_file(fs::path(QUELLSIM_TEST_DATA) / source, folder / name,
                      fs::copy_options::overwrite_existing);
    }
    fs::path root;
    fs::path current;
    fs::path data;
    test::ScriptedUserPort port;
};
} // namespace

TEST_F(TwoPathReadTest, DefaultDataFolderIsBesideTheProgramFolder) {
    // The data folder is share/quellsim beside the program folder, under the program folder's
    // parent.
    EXPECT_EQ(defaultDataFolder("/opt/q/bin"), fs::path("/opt/q/share/quellsim"));
}

// As traced: a 901-line file in the current folder is passed over for the data folder's file; a
// 901-line file in the data folder keeps 900 lines, sets fileMissing, and reports one error.
TEST_F(TwoPathReadTest, CurrentFolderFirstThenTheDataFolder) {
    struct Case {
        const char* name;
        const char* inCurrent; // fixture copied into the current folder, or none
        const char* inData;
        int lines; // help lines loaded
        std::int16_t missing;
    } cases[] = {
        {"current folder wins", "help/sample.hlp", "help/long_lines.hlp", 20, 0},
        {"missing in current", nullptr, "help/long_lines.hlp", 3, 0},
        {"901 lines in current", "help/lines_901.hlp", "help/long_lines.hlp", 3, 0},
        {"901 lines in both", "help/lines_901.hlp", "help/lines_901.hlp", 900, 1},
        {"missing in both", nullptr, nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        // Clearing both files at the start of each case makes "none" in a case mean that no file
        // exists, whatever the earlier cases put.
        fs::remove(current / kHelpFileName);
        fs::remove(data / kHelpFileName);
        if (c.inCurrent)
            put(current, kHelpFileName, c.inCurrent);
        if (c.inData)
            put(data, kHelpFileName, c.inData);
        HelpText help;
        // A fresh port makes the message count belong to this case alone.
        port = test::ScriptedUserPort{};
        readHelpTextFile(help, current, data, port);
        EXPECT_EQ(help.lineCount(), c.lines) << c.name;
        EXPECT_EQ(help.fileMissing, c.missing) << c.name;
        if (c.missing) {
            ASSERT_EQ(port.messages.size(), 1u) << c.name;
            EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + (data / kHelpFileName).string() + ">");
            EXPECT_FALSE(port.messages[0].text.empty());
        } else {
            EXPECT_TRUE(port.messages.empty()) << c.name;
        }
    }
}

TEST_F(TwoPathReadTest, ProcessorTableFallsBackAndKeepsOnlyTheSecondFilesRows) {
    // The 1001-row file in the current folder is passed over, so the 9 rows, 3 of them XETA, come
    // from the data folder's file.
    put(current, kProcessorFileName, "processors/rows_1001.dat");
    put(data, kProcessorFileName, "processors/columns.dat");
    ProcessorTable table;
    readProcessorTableFile(table, current, data, port);
    EXPECT_EQ(table.fileMissing, 0);
    EXPECT_EQ(table.all.rowCount(), 9);
    EXPECT_EQ(table.xeta.rowCount(), 3);
    EXPECT_TRUE(port.messages.empty());

    // A data file with 201 XETA rows keeps 200 and sets fileMissing, with one error naming the
    // data path.
    put(data, kProcessorFileName, "processors/xeta_201.dat");
    readProcessorTableFile(table, current, data, port);
    EXPECT_EQ(table.fileMissing, 1);
    EXPECT_EQ(table.xeta.rowCount(), 200);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + (data / kProcessorFileName).string() + ">");
}

// Only the shipped files are copied, and only into the data folder, so these checks are on the
// files as shipped: they must load with no message, more than 100 help lines and at least 40
// processor rows.
TEST_F(TwoPathReadTest, ShippedFilesLoadFromTheBuildTreeDataFolder) {
    fs::copy_file(fs::path(QUELLSIM_SOURCE_DATA) / kHelpFileName, data / kHelpFileName);
    fs::copy_file(fs::path(QUELLSIM_SOURCE_DATA) / kProcessorFileName, data / kProcessorFileName);
    HelpText help;
    ProcessorTable table;
    readHelpTextFile(help, current, data, port);
    readProcessorTableFile(table, current, data, port);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(help.fileMissing, 0);
    EXPECT_EQ(table.fileMissing, 0);
    EXPECT_GT(help.lineCount(), 100);
    EXPECT_GE(table.all.rowCount(), 40);
}
