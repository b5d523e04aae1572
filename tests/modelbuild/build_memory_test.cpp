// A model build holds what it keeps of the extracts (the date/time grid, the interval's rows, one
// companion line), not the extracts: its peak memory over a Build from an extract of 64 MiB of
// short lines stays a few MiB, whichever of the extracts is the long one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/text_file.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/build_model.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/workload_selection.h"
#include "sim/calibration_settings.h"
#include "support/peak_memory.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
using namespace quellsim::test;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongExtractBytes = std::size_t{64} << 20;
const std::vector<std::string> kLpars{"PROD", "TEST"};

// A text file of `head`, then `filler` again and again to kLongExtractBytes, then `tail`.
void writeLong(const std::string& path, const std::string& head, const std::string& filler,
               const std::string& tail) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    for (std::size_t written = head.size(); written < kLongExtractBytes; written += filler.size())
        out << filler;
    out << tail;
}

// The line of `text` that holds `mark`, with its line end, and the text before and after it.
struct Parts {
    std::string before, line, after;
};
Parts around(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    const std::size_t from = text.rfind('\n', at) + 1;
    const std::size_t to = text.find('\n', at) + 1;
    return {text.substr(0, from), text.substr(from, to - from), text.substr(to)};
}

// The extracts of one Build, every one short.
struct Extracts {
    std::string cpu, companion, xeta, workloads;
};
Extracts shortExtracts() {
    return {lparExtract(kLpars, {{"12/01/2026", "10.00.00", {60, 25, 90}}}),
            lparCompanionHeader(LparHeaderVariant::AllShared, kLpars, false) +
                companionLine("12/01/2026", "10.00.00", {{4, "60", "NO"}, {2, "40", "YES"}}),
            lparExtract(kLpars, {{"12/01/2026", "10.00.00", {5, 7, 12}}}),
            compatibilityExtract({workloadRow("09.45.00", "TSO", 2, 1, 200, 9),
                                  workloadRow("10.00.00", "ONLINE", 1, 1, 255, 20),
                                  workloadRow("10.00.00", "TSO", 2, 1, 200, 15)})};
}

// The Build's steps as its screens run them on the extracts in `folder`: the date/time grid of
// the CPU extract, the pick of its first interval for PROD, the load of that interval's XETA busy
// and workloads, one workload marked, and the Build. The messages shown on the way.
bool buildFrom(const TempFolder& folder, std::string& messages) {
    ScriptedUserPort port;
    BuildState state;
    state.fields = {
        "100", "4", "CPU", folder.file("LPAR.RPT"), folder.file("XETA.RPT"), "", folder.file("WKL.RPT")};
    state.xetaOptions = {1, 0, 0, 50, 2};
    ExtractLines cpu{fs::path(state.fields.cpuReportFile)};
    const auto grid = readLparExtractGrid(cpu, port);
    bool built = grid && pickInterval(*grid, 1, 3, state);
    Model model;
    RunState run;
    if (built) {
        LoadWorkloadSelection(state, model, run, port);
        built = run.statusCode == 0 && state.selection.rowCount == 3;
    }
    if (built) {
        state.selection.rows[1].marked = true;
        CalibrationSettings calibration;
        built = BuildModel(state, model, calibration, port) && model.lpars[1].name == "PROD" &&
                model.lpars[1].logicalCpus == 4 && model.configuration.workloadCount >= 1;
    }
    for (const RecordedMessage& m : port.messages)
        messages += m.title + ": " + m.text + "\n";
    return built;
}

} // namespace

TEST(BuildMemory, ABuildFromAnExtractOf64MiBHoldsAFewMiB) {
    if (!kPeaksMeasurable)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const Extracts small = shortExtracts();
    const std::string rowLimit = "Row Count Too Large: Maximum # of Rows exceeds limit of 1000\n";
    // Each case writes one extract long: its interval's rows behind 64 MiB of other rows, or, for
    // the CPU extract and its companion, 64 MiB of rows after the interval.
    const struct {
        const char* what;
        void (*write)(const TempFolder&, const Extracts&);
        std::string messages;
    } cases[] = {
        {"the CPU extract",
         [](const TempFolder& f, const Extracts& e) {
             const Parts p = around(e.cpu, "10.00.00");
             writeLong(f.file("LPAR.RPT"), e.cpu, p.line, "");
         },
         rowLimit},
        {"the LPAR definitions beside it",
         [](const TempFolder& f, const Extracts& e) {
             // Each definition line has its interval in the CPU extract, one for one.
             const Parts cpu = around(e.cpu, "10.00.00");
             std::ofstream rows(f.file("LPAR.RPT"), std::ios::binary | std::ios::trunc);
             rows << e.cpu;
             for (std::size_t n = 0; n <= kMaxCompanionLines; ++n)
                 rows << cpu.line;
             const Parts p = around(e.companion, "10.00.00");
             writeLong(f.file("LPAR.LPR"), e.companion, p.line, "");
         },
         rowLimit},
        {"the XETA extract",
         [](const TempFolder& f, const Extracts& e) {
             const Parts p = around(e.xeta, "10.00.00");
             std::string other = p.line;
             other.replace(other.find("12/01/2026"), 10, "11/30/2026");
             writeLong(f.file("XETA.RPT"), p.before, other, p.line + p.after);
         },
         ""},
        {"the workload extract",
         [](const TempFolder& f, const Extracts& e) {
             const Parts p = around(e.workloads, "09.45.00");
             writeLong(f.file("WKL.RPT"), p.before, p.line, p.after);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("LPAR.RPT", small.cpu);
        folder.write("LPAR.LPR", small.companion);
        folder.write("XETA.RPT", small.xeta);
        folder.write("WKL.RPT", small.workloads);
        c.write(folder, small);
        std::string messages;
        ASSERT_TRUE(buildFrom(folder, messages)) << messages;
        EXPECT_EQ(messages, c.messages);
        const long growth = peakGrowthKiB([&] {
            std::string again;
            return buildFrom(folder, again);
        });
        ASSERT_GE(growth, 0) << "the Build failed";
        EXPECT_LT(growth, 8 * 1024) << "KiB to build from an extract of 64 MiB";
    }
}
