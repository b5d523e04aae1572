// What a file replacement costs at the file level, beside the extraction benchmark: a batch of
// 1,000 model saves (writeFileAtomically) and a batch of 200 extractions' output sets (the
// extraction's output checks, then its outputs replaced as one set), each in an empty folder and
// in a folder of 5,000 other files, and the sets also over two folders. Every save and every set
// tidies its folders first and syncs what it writes, as the program does; the figures are
// milliseconds per batch.
//
//   save_benchmark [--benchmark_repetitions=N ...]
//
// The folders are made under the system's temporary folder (TMPDIR) and removed at the end.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extract/writers/extract_files.h"
#include "files/file_replacement.h"
#include "quiet_port.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

constexpr int kSaves = 1000;
constexpr int kExtractions = 200;

fs::path benchRoot() {
    return fs::temp_directory_path() / "quellsim-save-bench";
}

// A fresh folder holding `others` files of a person's (names and sizes of a reports folder).
fs::path freshFolder(const std::string& name, int others) {
    const fs::path folder = benchRoot() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < others; ++i)
        std::ofstream(folder / ("REPORT" + std::to_string(i) + ".TXT"), std::ios::binary)
            << "a person's report " << i << "\r\n";
    return folder;
}

// A model file's worth of text.
std::string modelText() {
    std::string text;
    for (int line = 0; text.size() < 16 * 1024; ++line)
        text += "\"LPAR" + std::to_string(line) + "\",1,2.5,3.75,\"GENERAL\"\r\n";
    return text;
}

void BM_Saves(benchmark::State& state) {
    const int others = static_cast<int>(state.range(0));
    const fs::path folder = freshFolder("saves-" + std::to_string(others), others);
    const std::string text = modelText();
    for (auto _ : state)
        for (int i = 0; i < kSaves; ++i)
            if (auto failure = writeFileAtomically(folder / "model.sim", text)) {
                state.SkipWithError(failure->c_str());
                return;
            }
    state.counters["saves"] = kSaves;
}

// An extraction's two outputs (a workload extract and its report-class companion), in one folder
// or in two.
void BM_Extractions(benchmark::State& state) {
    const int others = static_cast<int>(state.range(0));
    const bool twoFolders = state.range(1) != 0;
    const std::string name = "sets-" + std::to_string(others) + (twoFolders ? "-two" : "-one");
    const fs::path first = freshFolder(name, others);
    const fs::path second = twoFolders ? freshFolder(name + "-b", others) : first;
    const std::string input = (first / "REPORT0.TXT").string();
    std::string rows;
    for (int row = 0; rows.size() < 64 * 1024; ++row)
        rows += "\"09.45.00\",\"ONLINE" + std::to_string(row) + "\",1,1,250,20\r\n";
    for (auto _ : state)
        for (int i = 0; i < kExtractions; ++i) {
            ExtractOutput workload((first / "WKL.RPT").string()), reportClass((second / "RWKL.RPT").string());
            workload.append(rows);
            reportClass.append(rows);
            QuietPort port;
            if (!checkOutputs(others ? input : std::string(), {&workload, &reportClass}, port) ||
                !commitOutputs({&workload, &reportClass}, port)) {
                state.SkipWithError(port.last.c_str());
                return;
            }
        }
    state.counters["extractions"] = kExtractions;
}

BENCHMARK(BM_Saves)->ArgName("others")->Arg(0)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extractions)
    ->ArgNames({"others", "two_folders"})
    ->Args({0, 0})
    ->Args({5000, 0})
    ->Args({0, 1})
    ->Args({5000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quellsim

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(quellsim::benchRoot(), ec);
    return 0;
}
