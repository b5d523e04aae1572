// One rule for a file that cannot be opened or made: whatever the file (a model read or saved, a
// monitor's report an extraction reads, an extract it writes, a results report), the person is
// shown the system's text for the cause, and one cause reads the same everywhere.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "extract/writers/extract_files.h"
#include "files/text_file.h"
#include "model/model.h"
#include "model/model_file.h"
#include "reports/report_files.h"
#include "support/ordinary_user.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

// The folder every case names its file in, handed to the ordinary user whose rights the cases run
// with, and what it holds: a file, a folder, a folder that may not be searched, a link that names
// itself.
class FileFailureTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quellsim_failure_text_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "denied");
        fs::create_directories(dir / "models");
        std::ofstream(dir / "plain.txt") << "a file\r\n";
        std::ofstream(dir / "report.txt") << "a report\r\n";
        fs::create_symlink("loop", dir / "loop");
        for (const fs::path& p : {dir, dir / "denied", dir / "models", dir / "plain.txt", dir / "report.txt"})
            ASSERT_TRUE(test::OrdinaryUser::handOver(p)) << p;
        fs::permissions(dir, fs::perms::all);
        fs::permissions(dir / "denied", fs::perms::none);
    }
    void TearDown() override {
        fs::permissions(dir / "denied", fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path dir;
};

// What the person is shown when one kind of file of the program is named by `path`: the text of
// the failure, or "" when the file was opened or made.
struct Kind {
    const char* what;
    bool makes;    // a file that is not there is made, not missed
    bool numbered; // the text comes after the number of the error it tells
    std::function<std::string(const fs::path& report, const std::string& path)> shown;
};

// The text after the error message's " - ", the extraction's way of naming the file and its cause;
// "" when the extraction went through to its end.
std::string afterDash(const test::ScriptedUserPort& port, const std::string& path) {
    if (port.messages.empty())
        return "no message";
    const std::string& text = port.messages.front().text;
    if (text == "Processing Completed")
        return "";
    const std::string lead = "Error while Opening " + path + " - ";
    return text.rfind(lead, 0) == 0 ? text.substr(lead.size()) : "unexpected message: " + text;
}

const Kind kKinds[] = {
    {"a model read", false, false,
     [](const fs::path&, const std::string& path) {
         Model m;
         m.fileName = path;
         test::ScriptedUserPort port;
         ReadModelFile(m, port, false);
         return port.messages.empty() ? std::string() : port.messages.front().text;
     }},
    {"a model saved", true, false,
     [](const fs::path&, const std::string& path) {
         Model m;
         return writeModelFile(m, path).value_or("");
     }},
    {"a monitor's report read by an extraction", false, false,
     [](const fs::path& report, const std::string& path) {
         ExtractOutput out((report.parent_path() / "out.rpt").string());
         test::ScriptedUserPort port;
         extractReportFile(path, {&out}, port, [](ReportCursor&, UserPort&) { return false; });
         return afterDash(port, path);
     }},
    {"an extract written by an extraction", true, false,
     [](const fs::path& report, const std::string& path) {
         ExtractOutput out(path);
         test::ScriptedUserPort port;
         extractReportFile(report.string(), {&out}, port, [](ReportCursor&, UserPort&) { return true; });
         return afterDash(port, path);
     }},
    {"a results report", true, true,
     [](const fs::path&, const std::string& path) {
         ReportFile file;
         std::string error;
         return file.open(path, error) ? std::string() : error;
     }},
};

TEST_F(FileFailureTextTest, EveryFileThatCannotBeOpenedOrMadeShowsTheTextOfItsCause) {
    const struct Case {
        const char* cause;
        std::string path; // under dir, when not empty
        const char* text;
        int number;        // the error the text tells, where its number is shown
        bool bare = false; // the path given as it is, a name without a folder, from dir as the current folder
    } cases[] = {
        {"missing file", "absent.txt", "File not found", ENOENT},
        // Its folder is the current folder, which is there: not a folder that is missing.
        {"missing file named without a folder", "absent.txt", "File not found", ENOENT, true},
        {"missing folder", "no folder/absent.txt", "Path not found", ENOENT},
        {"empty name", "", "Bad file name: no name given", ENOENT},
        {"a file used as a folder", "plain.txt/absent.txt",
         "Path not found: a part of the path is a file, not a folder", ENOTDIR},
        {"a link loop", "loop", "Path/File access error: too many levels of symbolic links", ELOOP},
        {"a name too long", std::string(300, 'n') + ".txt", "Bad file name: the name is too long",
         ENAMETOOLONG},
        {"no permission", "denied/absent.txt", "Permission denied", EACCES},
        // A name ending in "/" names a folder: one that is there, and one that is not, which no
        // writer makes (the system says of both that they are folders).
        {"a folder named with its \"/\"", "models/", "Path/File access error: it is a folder", EISDIR},
        {"a missing folder named with its \"/\"", "new folder/", "Path not found", ENOENT},
    };
    test::OrdinaryUser user;
    ASSERT_TRUE(user.ok()) << "root's rights could not be given up";
    for (const Kind& kind : kKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.cause);
            const std::string path = c.path.empty() ? std::string()
                                     : c.bare       ? c.path
                                                    : (dir / c.path).string();
            // A file not there is what a writer makes.
            const bool made = kind.makes && std::string(c.cause).starts_with("missing file");
            const std::string expected = made            ? std::string()
                                         : kind.numbered ? std::to_string(c.number) + " " + c.text
                                                         : std::string(c.text);
            const fs::path current = fs::current_path();
            if (c.bare)
                fs::current_path(dir);
            EXPECT_EQ(kind.shown(dir / "report.txt", path), expected);
            fs::current_path(current);
            fs::remove(dir / "absent.txt");
        }
}

} // namespace
