/*
 * Tests how results files are chosen and opened, and how ReportFile writes, each test in a fresh
 * temporary folder. openResultsFiles takes a destination, the two names, a ReportFiles pair, a
 * user port and the run state. It opens and truncates the files the destination needs, and refuses
 * missing names with an Error message before anything opens. On an open failure it beeps and asks
 * Retry or Cancel, and on Cancel it sets statusCode to 1 and closes what it had opened. Further
 * tests cover CR LF line ends, refused writes, names that are not regular files, and how
 * defaultReportPath joins a folder and a name.
 */
#include "reports/results_destination.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/file_size_limit.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

class ResultsFilesTest : public ::testing::Test {
  protected:
    // The folder name carries the process id and the test name, so parallel processes and tests
    // never share files.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quellsim_dest_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Closes any file a test left open before its folder is removed.
        files.closeAll();
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string content(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    ReportFiles files;
    RunState run;
    test::ScriptedUserPort port;
};

// Both files start with "old contents" in every case. A file the destination uses ends up empty,
// one it does not use keeps its contents, and kToPrinter opens nothing yet still succeeds.
TEST_F(ResultsFilesTest, EachDestinationOpensItsFilesEmptied) {
    struct Case {
        int destination;
        bool text, numeric;
    };
    const Case cases[] = {{kToPrinter, false, false},
                          {kToTextFile, true, false},
                          {kToNumericFile, false, true},
                          {kToBothFiles, true, true}};
    for (const Case& c : cases) {
        for (const char* n : {"SIM.PRT", "SIM.NUM"})
            std::ofstream(path(n)) << "old contents";
        ASSERT_TRUE(openResultsFiles(c.destination, path("SIM.PRT"), path("SIM.NUM"), files, port, run));
        EXPECT_EQ(files.text.isOpen(), c.text) << c.destination;
        EXPECT_EQ(files.numeric.isOpen(), c.numeric) << c.destination;
        files.closeAll();
        EXPECT_EQ(content(path("SIM.PRT")).empty(), c.text) << c.destination;
        EXPECT_EQ(content(path("SIM.NUM")).empty(), c.numeric) << c.destination;
    }
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(run.statusCode, 0);
}

// One name missing gives the single-name message for kToTextFile and kToNumericFile, and the
// both-names message for kToBothFiles, whichever of the two is blank.
TEST_F(ResultsFilesTest, MissingNamesAreRefusedBeforeAnythingOpens) {
    struct Case {
        int destination;
        const char* text;
        const char* numeric;
        const char* message;
    };
    const Case cases[] = {
        {kToTextFile, "", "x.num", "Error! Must Enter a File Name for This Option."},
        {kToNumericFile, "x.prt", "", "Error! Must Enter a File Name for This Option."},
        {kToBothFiles, "x.prt", "", "Error! Must Enter Both File Names for This Option."},
        {kToBothFiles, "", "x.num", "Error! Must Enter Both File Names for This Option."},
    };
    for (const Case& c : cases) {
        port.messages.clear();
        EXPECT_FALSE(openResultsFiles(c.destination, c.text, c.numeric, files, port, run));
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "Error");
        EXPECT_EQ(port.messages[0].text, c.message);
        EXPECT_FALSE(files.text.isOpen());
        EXPECT_FALSE(files.numeric.isOpen());
    }
    EXPECT_EQ(run.statusCode, 0);
    // Refusal happens before any open, so the relative name x.prt is never created in the working
    // folder.
    EXPECT_FALSE(fs::exists("x.prt"));
}

TEST_F(ResultsFilesTest, OpenErrorRetriesThenCancelLeavesStatusOneAndNothingOpen) {
    const std::string bad = path("missing/SIM.NUM");
    // One Retry fails again and Cancel then ends the loop, which gives two messages and two beeps.
    port.answers = {Answer::Retry, Answer::Cancel};
    EXPECT_FALSE(openResultsFiles(kToBothFiles, path("SIM.PRT"), bad, files, port, run));
    ASSERT_EQ(port.messages.size(), 2u);
    for (const auto& m : port.messages) {
        EXPECT_EQ(m.title, "ERROR OPENING " + bad); // the numeric file's name
        EXPECT_EQ(m.buttons, MessageButtons::RetryCancel);
        // The system's error number, one blank, its description.
        EXPECT_EQ(m.text.rfind("2 ", 0), 0u) << m.text;
    }
    EXPECT_EQ(port.beeps, 2);
    EXPECT_EQ(run.statusCode, 1);
    EXPECT_FALSE(files.text.isOpen()); // the text file that did open is closed again
    EXPECT_FALSE(files.numeric.isOpen());
}

TEST_F(ResultsFilesTest, RetryAfterTheFolderAppearsSucceeds) {
    const std::string later = path("later/SIM.PRT");
    // Creates the missing folder while the error message is on screen and then answers Retry. The
    // second attempt succeeds, so only one message is shown and the status stays 0.
    struct CreatingPort : test::ScriptedUserPort {
        fs::path folder;
        Answer message(const std::string& t, const std::string& x, MessageButtons b, MessageIcon i) override {
            fs::create_directories(folder);
            ScriptedUserPort::message(t, x, b, i);
            return Answer::Retry;
        }
    } creating;
    creating.folder = dir / "later";
    EXPECT_TRUE(openResultsFiles(kToTextFile, later, "", files, creating, run));
    EXPECT_TRUE(files.text.isOpen());
    EXPECT_EQ(creating.messages.size(), 1u);
    EXPECT_EQ(run.statusCode, 0);
}

// Each line gets CR LF, an empty line included. After close, a write returns false and marks the
// file failed, and the file on disk is unchanged.
TEST_F(ResultsFilesTest, LinesEndWithCrLfAndWritesToAClosedFileFail) {
    std::string error;
    ASSERT_TRUE(files.text.open(path("a.prt"), error));
    EXPECT_TRUE(files.text.writeLine(" first"));
    EXPECT_TRUE(files.text.writeLine(""));
    EXPECT_TRUE(files.text.close());
    EXPECT_EQ(content(path("a.prt")), " first\r\n\r\n");
    EXPECT_FALSE(files.text.writeLine("late"));
    EXPECT_TRUE(files.text.failed());
    EXPECT_EQ(content(path("a.prt")), " first\r\n\r\n");
}

TEST_F(ResultsFilesTest, AFullDiskIsReportedNotHidden) {
    std::string error;
    ASSERT_TRUE(files.numeric.open(path("SIM.NUM"), error));
    test::FileSizeLimit full(0);
    // Its result is not checked: the test relies on flush reporting the failure, with failed() and
    // errorText() then set.
    files.numeric.writeLine("x");
    EXPECT_FALSE(files.numeric.flush());
    EXPECT_TRUE(files.numeric.failed());
    EXPECT_FALSE(files.numeric.errorText().empty());
}

// A FIFO would hold the run until something reads it, a device would take the report: a name
// that is there and is not a regular file is refused before it is opened, in the open error's
// message that names it (the error's number, then the words a reader of such a name gives), and
// is left as it was. A name ending in the separator names a folder where one is there; where none
// is, its path is not found.
TEST_F(ResultsFilesTest, ANameThatIsNotARegularFileIsRefused) {
    const std::string fifo = path("SIM.PRT");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = path("folder");
    fs::create_directory(folder);
    // Each refusal text is the error number, one blank, then the words, built from the errno
    // constants.
    const std::string notRegular = std::to_string(ENXIO) + " Path/File access error: not a regular file";
    const std::string aFolder = std::to_string(EISDIR) + " Path/File access error: it is a folder";
    const std::string noPath = std::to_string(ENOENT) + " Path not found";
    const std::pair<std::string, std::string> cases[] = {
        {fifo, notRegular}, {"/dev/null", notRegular}, {folder, aFolder}, {path("new folder/"), noPath}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(files.text.open(name, error));
        EXPECT_EQ(error, text);
        EXPECT_FALSE(files.text.isOpen());

        // Port and status are reset in each case, so each one shows exactly one message, one beep
        // and a status of 1.
        port.messages.clear();
        port.beeps = 0;
        port.answers = {Answer::Cancel};
        run.statusCode = 0;
        EXPECT_FALSE(openResultsFiles(kToTextFile, name, "", files, port, run));
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "ERROR OPENING " + name);
        EXPECT_EQ(port.messages[0].text, text);
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::RetryCancel);
        EXPECT_EQ(port.beeps, 1);
        EXPECT_EQ(run.statusCode, 1);
    }
    // The refused names are left as they were: the FIFO is still a FIFO and the folder still a
    // folder.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));

    // A symbolic link to a regular file is written through, as before.
    std::ofstream(path("target.prt")) << "old contents";
    fs::create_symlink(path("target.prt"), path("link.prt"));
    std::string error;
    ASSERT_TRUE(files.text.open(path("link.prt"), error)) << error;
    EXPECT_TRUE(files.text.writeLine("new"));
    EXPECT_TRUE(files.text.close());
    EXPECT_EQ(content(path("target.prt")), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(path("link.prt")));
}

// Joining to the root "/" gives a single separator, not two.
TEST(DefaultReportPath, JoinsWithTheNativeSeparator) {
    EXPECT_EQ(defaultReportPath("/home/ann", "SIM.PRT"), "/home/ann/SIM.PRT");
    EXPECT_EQ(defaultReportPath("/", "SIM.NUM"), "/SIM.NUM");
}

} // namespace
} // namespace quellsim
