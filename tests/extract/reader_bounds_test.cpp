// Each reader of a file that can only be short (a model, the help text, the processor table, a
// parameter file) refuses one longer than such a file can hold, from its size and before reading
// it; and a read holds about the file once or twice, not a copy of it for each step of the reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "extract/compatibility_extract_fixture.h"
#include "extract/readers/cmf_compatibility_extract.h"
#include "files/text_file.h"
#include "model/merge_files.h"
#include "model/model_file.h"
#include "model/two_path_read.h"
#include "support/peak_memory.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

const fs::path kData = QUELLSIM_TEST_DATA "/extract";

// A file of `bytes` bytes that takes no room on the disk.
void sparseFile(const fs::path& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).put('x');
    fs::resize_file(path, bytes);
}

std::string messagesOf(const ScriptedUserPort& port) {
    std::string text;
    for (const RecordedMessage& m : port.messages)
        text += m.title + ": " + m.text + "\n";
    return text;
}

// A compatibility-mode extraction of the CMF fixture report with these parameter files; its
// messages.
std::string extractWith(const ScratchFolder& dir, const fs::path& ips, const fs::path& ics) {
    ExtractionOptions o = compatibilityFileOptions(dir, "REPORT.TXT");
    fs::copy_file(kData / "cmf" / "cmf_workload_activity.txt", o.inputFileName,
                  fs::copy_options::overwrite_existing);
    o.ipsFileName = ips.string();
    o.icsFileName = ics.string();
    ScriptedUserPort port;
    ExtractCmfCompatibilityWorkloadReport(o, port);
    return messagesOf(port);
}

} // namespace

// A file one byte longer than its reader's bound is refused with the reader's own message, at
// once: the refusal takes less memory than the file would.
TEST(ReaderBounds, AFileJustOverItsReadersBoundIsRefusedBeforeItIsRead) {
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir) << error;
    const fs::path current = dir->file("current"), data = dir->file("data");
    fs::create_directories(current);
    fs::create_directories(data);
    const fs::path ips = kData / "cmf" / "cmf_ips.txt", ics = kData / "cmf" / "cmf_ics.txt";
    const auto refusal = [](std::size_t bound) { return fileTooLargeText(bound); };

    const struct {
        const char* what;
        std::size_t bound;
        fs::path file;
        // Reads through the reader; what it reported.
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"a model", kMaxModelFileBytes, dir->file("BIG.SIM"),
         [&] {
             ScriptedUserPort port;
             Model model;
             model.fileName = dir->file("BIG.SIM").string();
             model.configuration.title = "As it was";
             const bool read = ReadModelFile(model, port, false).ok;
             return messagesOf(port) + (read ? "read" : "not read") + ", title " +
                    model.configuration.title.trimmed();
         },
         "ERROR OPENING <" + dir->file("BIG.SIM").string() + ">: " + refusal(kMaxModelFileBytes) +
             "\nnot read, title As it was"},
        {"the help text", kMaxHelpFileBytes, data / kHelpFileName,
         [&] {
             fs::copy_file(data / kHelpFileName, current / kHelpFileName,
                           fs::copy_options::overwrite_existing);
             ScriptedUserPort port;
             HelpText help;
             readHelpTextFile(help, current, data, port);
             return messagesOf(port) + std::to_string(help.lineCount()) + " lines, missing " +
                    std::to_string(help.fileMissing);
         },
         "ERROR OPENING <" + (data / kHelpFileName).string() + ">: " + refusal(kMaxHelpFileBytes) +
             "\n0 lines, missing 1"},
        {"the processor table", kMaxProcessorFileBytes, data / kProcessorFileName,
         [&] {
             fs::copy_file(data / kProcessorFileName, current / kProcessorFileName,
                           fs::copy_options::overwrite_existing);
             ScriptedUserPort port;
             ProcessorTable table;
             readProcessorTableFile(table, current, data, port);
             return messagesOf(port) + std::to_string(table.all.rowCount()) + " rows, missing " +
                    std::to_string(table.fileMissing);
         },
         "ERROR OPENING <" + (data / kProcessorFileName).string() + ">: " + refusal(kMaxProcessorFileBytes) +
             "\n0 rows, missing 1"},
        {"an IPS parameter file", kMaxParameterFileBytes, dir->file("BIG.IPS"),
         [&] { return extractWith(*dir, dir->file("BIG.IPS"), ics); },
         "ERROR: Error while Opening " + dir->file("BIG.IPS").string() + " - " +
             refusal(kMaxParameterFileBytes) + "\n"},
        {"an ICS parameter file", kMaxParameterFileBytes, dir->file("BIG.ICS"),
         [&] { return extractWith(*dir, ips, dir->file("BIG.ICS")); },
         "ERROR: Error while Opening " + dir->file("BIG.ICS").string() + " - " +
             refusal(kMaxParameterFileBytes) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bound, kMaxWholeFileBytes + 1);
        sparseFile(c.file, c.bound + 1);
        EXPECT_EQ(c.read(), c.expected);
        if (!kPeaksMeasurable)
            continue;
        const long growth = peakGrowthKiB([&] { return c.read() == c.expected; });
        EXPECT_GE(growth, 0) << "the reader did not refuse the file the second time";
        // What the reader and its messages take (a few hundred KiB here), beside no part of the file.
        EXPECT_LT(growth, static_cast<long>(c.bound / 1024) + 1024)
            << "KiB to refuse a file of " << (c.bound + 1) << " bytes";
    }
}

// The largest model this program writes is far below the bound of a model file: 40 workloads and
// three tables of 60 LPARs, every text as long as its field and every number in its longest form.
TEST(ReaderBounds, TheLargestModelIsFarBelowTheModelBound) {
    Model m;
    ModelConfiguration& c = m.configuration;
    const std::string wide = "\xF0\x9F\x98\x80"; // a character of 4 bytes
    std::string text60, text20;
    for (int i = 0; i < 60; ++i)
        text60 += wide;
    for (int i = 0; i < 20; ++i)
        text20 += wide;
    c.title = text60;
    c.cpuDescription = text20;
    const double longest = -2.2250738585072014e-308;
    c.totalRunTime = c.timeInterval = c.secondsPerReport = c.cpuSpeed = longest;
    c.pagePackResponseTime = c.eStorResponseTime = c.lparOverhead = longest;
    c.workloadCount = kMaxWorkloads;
    c.lparCount = kMaxLpars;
    for (int w = 1; w <= kMaxWorkloads; ++w) {
        Workload& wl = m.workloads[static_cast<std::size_t>(w)];
        wl.name = text20;
        wl.priority = -32768;
        wl.pathLength = wl.arrivalRate = wl.ioRate = wl.pageFaultRate = longest;
        wl.diskResponseTime = wl.eStorRate = wl.xetaPathLength = wl.yotaPathLength = longest;
        wl.userCount = -1.17549435e-38f;
        wl.transactionType = wide;
    }
    for (SpecialtyConfiguration* s : {&m.xeta, &m.yota}) {
        s->cpuDescription = text20;
        s->cpuSpeed = s->lparOverhead = longest;
        s->lparCount = kMaxLpars;
        s->cpuCount = s->available = s->crossover = s->honorPriority = -32768;
    }
    for (LparTable* table : {&m.lpars, &m.xetaLpars, &m.yotaLpars})
        for (int r = 1; r <= kMaxLpars; ++r) {
            Lpar& l = (*table)[static_cast<std::size_t>(r)];
            for (int i = 0; i < 16; ++i)
                l.name += wide;
            l.logicalCpus = l.weight = -1.17549435e-38f;
            l.mips = longest;
            l.capped = wide;
        }
    const std::string largest = modelFileText(m);
    EXPECT_GT(largest.size(), 30000u) << "the model is not filled";
    EXPECT_LT(largest.size() * 20, kMaxModelFileBytes) << largest.size() << " bytes";
}

// A read holds the file and at most one piece of it as long as the file: a model whose title runs
// to nearly the bound, a merge input of lone CRs (each a line), a parameter file of empty lines.
TEST(ReaderBounds, AReadHoldsAboutTwiceTheFileAtMost) {
    if (!kPeaksMeasurable)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    std::string error;
    auto dir = ScratchFolder::create(error);
    ASSERT_TRUE(dir) << error;

    // A model that is read (the title is cut to its 60 characters), its file just below the bound.
    Model written;
    written.configuration.title = "T";
    written.configuration.timeInterval = 1;
    std::string model = modelFileText(written);
    const std::size_t title = model.find("\"T "); // the title is written with its 60 characters
    ASSERT_NE(title, std::string::npos);
    model.insert(title + 2, kMaxModelFileBytes - model.size() - 16, 'x');
    std::ofstream(dir->file("LARGE.SIM"), std::ios::binary) << model;
    std::ofstream(dir->file("CR.TXT"), std::ios::binary) << std::string(std::size_t{8} << 20, '\r');
    std::ofstream(dir->file("EMPTY.IPS"), std::ios::binary) << std::string(std::size_t{8} << 20, '\n');

    const struct {
        const char* what;
        std::size_t bytes;
        std::function<bool()> read;
        long slackKiB; // what the work holds beside the reading
    } cases[] = {
        {"a model", model.size(),
         [&] {
             ScriptedUserPort port;
             Model m;
             m.fileName = dir->file("LARGE.SIM").string();
             return ReadModelFile(m, port, false).ok &&
                    m.configuration.title.str() == "T" + std::string(59, 'x');
         },
         256},
        {"a merge", std::size_t{8} << 20,
         [&] {
             return mergeTextFiles({dir->file("CR.TXT").string()}, dir->file("OUT.TXT").string()).status ==
                    MergeOutcome::Status::Done;
         },
         2048},
        {"a parameter file", std::size_t{8} << 20,
         [&] {
             const std::string messages =
                 extractWith(*dir, dir->file("EMPTY.IPS"), kData / "cmf" / "cmf_ics.txt");
             return messages.find("Error while Opening") == std::string::npos;
         },
         4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.read());
        const long growth = peakGrowthKiB(c.read);
        ASSERT_GE(growth, 0) << "the read failed";
        EXPECT_LT(growth, static_cast<long>(2 * c.bytes / 1024) + c.slackKiB)
            << "KiB to read a file of " << c.bytes / 1024 << " KiB";
    }
}
