#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "extract/goal_extract_fixture.h"
#include "extract/kpx_lpar_fixture.h"
#include "extract/readers/kpx_goal_extract.h"
#include "extract/run_extraction.h"
#include "files/replacement_folder.h"
#include "files/replacers.h"
#include "support/file_size_limit.h"

namespace quellsim::test {
namespace {

constexpr ExtractReportType kTypes[] = {ExtractReportType::Lpar, ExtractReportType::CompatibilityWorkload,
                                        ExtractReportType::GoalModeWorkload};
constexpr MonitorFormat kFormats[] = {MonitorFormat::Kpx, MonitorFormat::Cmf};

// Each extraction is known by the first thing it looks for in a report that holds nothing it
// knows: Run must reach the extraction of the report type and format in the options, for every
// report type on every monitor.
TEST_F(LparExtractionTest, RunCallsTheExtractionOfTheTypeAndFormat) {
    const std::map<std::pair<ExtractReportType, MonitorFormat>, std::string> expected = {
        {{ExtractReportType::Lpar, MonitorFormat::Kpx}, "Couldn't Find CPU REPORT"},
        {{ExtractReportType::Lpar, MonitorFormat::Cmf}, "Couldn't Find CMF REPORT"},
        {{ExtractReportType::CompatibilityWorkload, MonitorFormat::Kpx},
         "Couldn't Find REPORT BY PERFORMANCE GROUP"},
        {{ExtractReportType::CompatibilityWorkload, MonitorFormat::Cmf},
         "Couldn't Find WORKLOAD ACTIVITY REPORT"},
        {{ExtractReportType::GoalModeWorkload, MonitorFormat::Kpx}, "Couldn't Find W O R K L O A D REPORT"},
        {{ExtractReportType::GoalModeWorkload, MonitorFormat::Cmf}, "Couldn't Find GOAL MODE REPORT"},
    };
    spill(options.inputFileName, "nothing a monitor prints\r\n");
    ExtractionRecords records;
    records.options = options;
    records.options.generalCpuCount = 8;
    records.options.ipsFileName = records.options.icsFileName = options.inputFileName;
    for (ExtractReportType type : kTypes)
        for (MonitorFormat format : kFormats) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(type) << "/" << static_cast<int>(format));
            port.messages.clear();
            records.options.reportType = type;
            records.options.monitorFormat = format;
            RunExtraction(records, port, chooser);
            ASSERT_FALSE(port.messages.empty());
            EXPECT_EQ(port.messages[0].text, expected.at({type, format}));
        }
}

const std::filesystem::path kData = QUELLSIM_TEST_DATA "/extract";
const std::string kOld = "old extract\r\n";

// An extraction's outputs are one set: whatever refuses one output, or fails while they are
// written, every old extract stays (the busy extracts and their companions alike), the message
// names the output, and none is touched before the one that fails.
TEST_F(LparExtractionTest, TheSixExtractsAreReplacedAllOrNone) {
    const std::string report = slurpFile(kData / "kpx_partition_shared.txt");
    auto reset = [&] {
        port.messages.clear();
        for (const auto& e : std::filesystem::directory_iterator(dir->path()))
            std::filesystem::remove(e.path());
        for (const char* name : kLparFiles)
            spill(dir->file(name), kOld);
    };
    auto expectOld = [&] {
        for (const char* name : kLparFiles)
            EXPECT_EQ(out(name), kOld) << name;
    };
    std::size_t largest = 0;
    for (const char* name : kLparFiles)
        largest = std::max(largest, slurpFile(kData / "expected/partition_shared" / name).size());

    reset();
    std::filesystem::create_hard_link(dir->file("YOTA.RPT"), dir->file("yota copy.rpt"));
    extract(report);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind("Error while Opening " + path("YOTA.RPT") + " - The file has other names", 0),
              0u)
        << texts()[0];
    expectOld();

    reset();
    ::alarm(20);
    std::filesystem::remove(dir->file("YOTA.LPR"));
    ASSERT_EQ(::mkfifo(dir->file("YOTA.LPR").c_str(), 0644), 0);
    extract(report);
    ::alarm(0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Error while Opening " + path("YOTA.LPR") +
                                                " - Path/File access error: not a regular file"});
    struct stat st {};
    ASSERT_EQ(::lstat(dir->file("YOTA.LPR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const char* name : {"LPAR.RPT", "LPAR.LPR", "XETA.RPT", "XETA.LPR", "YOTA.RPT"})
        EXPECT_EQ(out(name), kOld) << name;

    // The disk full while the set is written: the one extract that does not fit fails them all.
    reset();
    spill(options.inputFileName, report);
    {
        FileSizeLimit limit(largest - 1);
        ASSERT_TRUE(limit.ok());
        ExtractKpxLparReport(options, port, chooser, result);
    }
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind("Error while Writing ", 0), 0u) << texts()[0];
    EXPECT_NE(texts()[0].find(" - Device I/O error: the file could not be written completely"),
              std::string::npos)
        << texts()[0];
    expectOld();

    reset();
    extract(report);
    EXPECT_EQ(texts(), std::vector<std::string>{"Processing Completed"});
    for (const char* name : kLparFiles)
        EXPECT_EQ(out(name), slurpFile(kData / "expected/partition_shared" / name)) << name;
    for (const auto& e : std::filesystem::directory_iterator(dir->path()))
        if (e.path().filename() != replacement::lockFileName()) {
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " was left";
        }

    // In a folder with the sticky bit root's extraction over extracts of another person's, which the
    // system would let root replace, is refused, naming each and whose it is, and every one stays.
    if (::geteuid() != 0)
        return;
    port.messages.clear();
    const std::string whose = " is " + replacement::userName(65534) + "'s";
    for (const char* name : kLparFiles)
        ASSERT_EQ(::chown(dir->file(name).c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(dir->path().c_str(), 01777), 0);
    extract(report);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(
        texts()[0].rfind("Error while Opening " + path(kLparFiles[0]) +
                             " - The files could not be replaced: in a folder with the sticky bit a set "
                             "of files replaces only files of your own, and ",
                         0),
        0u)
        << texts()[0];
    for (const char* name : kLparFiles) {
        EXPECT_NE(texts()[0].find(path(name) + whose), std::string::npos) << name;
        EXPECT_EQ(out(name), slurpFile(kData / "expected/partition_shared" / name)) << name;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir->path()))
        if (!replacement::isLockFileName(e.path().filename().string())) {
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " was made";
        }
}

// A workload extraction's pair the same: a second hard link on the report-class extract leaves the
// workload extract old too.
TEST(WorkloadExtractionFiles, TheWorkloadPairIsReplacedBothOrNeither) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir) << error;
    ExtractionOptions options = goalFileOptions(*dir);
    options.inputFileName = (kData / "kpx_goal_trans.txt").string();
    options.output1FileName = dir->file("WKL.RPT").string();
    options.output2FileName = dir->file("RWKL.RPT").string();
    options.xetaCpuCount = 2;
    for (const char* name : {"WKL.RPT", "RWKL.RPT"})
        spill(dir->file(name), kOld);
    std::filesystem::create_hard_link(dir->file("RWKL.RPT"), dir->file("kept.rpt"));
    ScriptedUserPort port;
    ExtractKpxGoalModeWorkloadReport(options, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text.rfind(
                  "Error while Opening " + options.output2FileName + " - The file has other names", 0),
              0u)
        << port.messages[0].text;
    EXPECT_EQ(slurpFile(dir->file("WKL.RPT")), kOld);
    EXPECT_EQ(slurpFile(dir->file("RWKL.RPT")), kOld);

    std::filesystem::remove(dir->file("kept.rpt"));
    port.messages.clear();
    ExtractKpxGoalModeWorkloadReport(options, port);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Processing Completed");
    EXPECT_EQ(slurpFile(dir->file("WKL.RPT")), slurpFile(kData / "expected/goal_trans/WGL.RPT"));
    EXPECT_EQ(slurpFile(dir->file("RWKL.RPT")), slurpFile(kData / "expected/goal_trans/RWGL.RPT"));
}

// A report that is no regular file is refused before it is read, and one with a line longer than
// any report's ends the extraction with the report's name and the line's number: nothing else is
// said, the old extracts stay, and memory holds no more than the bound of a line.
TEST_F(LparExtractionTest, AReportThatCannotBeReadToItsEndLeavesTheOldExtracts) {
    const std::string report = slurpFile(kData / "kpx_partition_shared.txt");
    const std::size_t fifthLine = [&] {
        std::size_t at = 0;
        for (int n = 0; n < 4; ++n)
            at = report.find('\n', at) + 1;
        return at;
    }();
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"a long fifth line",
         report.substr(0, fifthLine) + std::string(70000, 'x') + "\r\n" + report.substr(fifthLine),
         "Line 5 is too long: more than 65536 characters"},
        {"megabytes without a line end", std::string(8 << 20, '\0'),
         "Line 1 is too long: more than 65536 characters"},
        {"a long last line without its end", report + std::string(70000, ' '),
         "Line " + std::to_string(std::count(report.begin(), report.end(), '\n') + 1) +
             " is too long: more than 65536 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port.messages.clear();
        for (const char* name : kLparFiles)
            spill(dir->file(name), kOld);
        extract(c.text);
        EXPECT_EQ(texts(), std::vector<std::string>{"Error while Opening " + options.inputFileName + " - " +
                                                    c.reason});
        for (const char* name : kLparFiles)
            EXPECT_EQ(out(name), kOld) << name;
    }

    ::alarm(20);
    port.messages.clear();
    std::filesystem::remove(options.inputFileName);
    ASSERT_EQ(::mkfifo(options.inputFileName.c_str(), 0644), 0);
    ExtractKpxLparReport(options, port, chooser, result);
    ::alarm(0);
    EXPECT_EQ(texts(), std::vector<std::string>{"Error while Opening " + options.inputFileName +
                                                " - Path/File access error: not a regular file"});
    for (const char* name : kLparFiles)
        EXPECT_EQ(out(name), kOld) << name;
}

// An extraction waits at most one allowance in all for the folders others hold, its output checks
// included: with one output's folder held for 8 s and the other's for good (another program holds
// them), it gives up once the allowance is spent, not after a wait for each check and another for
// the set, says which folder is in use and leaves both outputs as they were.
TEST_F(LparExtractionTest, AnExtractionWaitsOneAllowanceForAllItsFolders) {
    const std::filesystem::path awhile = dir->file("held a while"), forGood = dir->file("held for good");
    for (const auto& folder : {awhile, forGood})
        std::filesystem::create_directory(folder);
    ExtractionRecords records;
    records.options = goalFileOptions(*dir);
    records.options.reportType = ExtractReportType::GoalModeWorkload;
    records.options.monitorFormat = MonitorFormat::Kpx;
    records.options.inputFileName = (kData / "kpx_goal_trans.txt").string();
    records.options.xetaCpuCount = 2;
    records.options.output1FileName = (awhile / "WGL.RPT").string();
    records.options.output2FileName = (forGood / "RWGL.RPT").string();
    for (const std::string* out : {&records.options.output1FileName, &records.options.output2FileName})
        spill(*out, kOld);
    // Held through locks of this process's own: a lock is its holder's, so the extraction's own
    // locks wait on them as on another program's.
    replacement::FolderLock heldForGood(forGood, std::chrono::milliseconds{0}),
        heldAWhile(awhile, std::chrono::milliseconds{0});
    ASSERT_TRUE(heldForGood.held() && heldAWhile.held());
    std::thread release([&heldAWhile] {
        std::this_thread::sleep_for(std::chrono::seconds(8));
        heldAWhile.release();
    });
    const auto started = std::chrono::steady_clock::now();
    RunExtraction(records, port, chooser);
    const auto waited = std::chrono::steady_clock::now() - started;
    release.join();
    heldForGood.release();

    EXPECT_LT(waited, replacement::kLockWait + std::chrono::milliseconds(1500));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find("The folder " + forGood.string() + " is in use by another save"),
              std::string::npos)
        << port.messages[0].text;
    for (const std::string* out : {&records.options.output1FileName, &records.options.output2FileName})
        EXPECT_EQ(slurpFile(*out), kOld) << *out;
}

} // namespace
} // namespace quellsim::test
