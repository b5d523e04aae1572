// The report extractions' speed and memory on generated monitor reports of several sizes, each
// run as the extraction screen runs it (RunExtraction with the screen's options): MiB of report
// read per second, and the growth of the peak resident memory over one extraction, measured in a
// child process of its own so that every size's peak stands apart.
//   pg        a KPX performance-group report, ten groups an interval, all known to the IPS file;
//   lpar      a KPX CPU activity report with its partition data, ten shared LPARs an interval;
//   pg-zero   a KPX performance-group report of one group an interval out of 1000 known
//             periods, so that every interval writes 999 zero rows;
//   goal-zero a KPX goal-mode report of one service class an interval out of 1000 known
//             periods, likewise.
// After the runs, the growth of the peak from the smallest to the largest size of each kind.
//
// `extract_benchmark --generate KIND MIB FOLDER` writes one report (and its parameter files) into
// FOLDER; `extract_benchmark --extract KIND FOLDER` extracts it there as the screen would, leaving
// the extracts for a comparison with another build's and the process's figures to an outside
// timer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "extract/lpar_chooser.h"
#include "extract/run_extraction.h"
#include "quiet_port.h"
#include "support/peak_memory.h"

namespace quellsim {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

// The text of `length` characters with each item at its 1-based column.
std::string at(std::initializer_list<std::pair<int, std::string>> items) {
    std::string line;
    for (const auto& [column, text] : items) {
        const auto start = static_cast<std::size_t>(column - 1);
        if (line.size() < start + text.size())
            line.resize(start + text.size(), ' ');
        line.replace(start, text.size(), text);
    }
    return line + "\r\n";
}

std::string digits(int value, int width) {
    std::string s = std::to_string(value);
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

std::string padded(const std::string& text, int width) {
    return text.size() >= static_cast<std::size_t>(width) ? text
                                                          : text + std::string(width - text.size(), ' ');
}

std::string rightAligned(const std::string& text, int width) {
    return text.size() >= static_cast<std::size_t>(width) ? text
                                                          : std::string(width - text.size(), ' ') + text;
}

// Interval i of a report of 15-minute intervals: its date (mm/dd/yyyy) and time (hh.mm.ss).
std::string intervalDate(long i) {
    const long day = i / 96;
    return digits(static_cast<int>(1 + day / 28 % 12), 2) + "/" + digits(static_cast<int>(1 + day % 28), 2) +
           "/" + std::to_string(2026 + day / 336);
}
std::string intervalTime(long i) {
    const long minute = i % 96 * 15;
    return digits(static_cast<int>(minute / 60), 2) + "." + digits(static_cast<int>(minute % 60), 2) + ".00";
}

// A figure with two decimals in `width` characters.
std::string figure(double value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*.2f", width, value);
    return buf;
}

struct Generated {
    ExtractionOptions options;
    std::size_t reportBytes = 0;
};

// A KPX performance-group report (layout A) of `groups` groups; interval i shows `perInterval`
// of them, starting at group i * perInterval.
void writePerformanceGroupReport(const fs::path& folder, std::size_t target, int groups, int perInterval,
                                 Generated& g) {
    std::ofstream ips(folder / "IPS.TXT", std::ios::binary);
    for (int n = 1; n <= groups; ++n)
        ips << "PGN=" << n << ",(DP=F" << n % 10 << ") /* WKL" << digits(n, 4) << " */\r\n";
    std::ofstream(folder / "ICS.TXT", std::ios::binary) << "RPGN=9999 /* OTHER */\r\n";
    std::ofstream out(folder / "REPORT.TXT", std::ios::binary);
    std::size_t bytes = 0;
    auto put = [&](const std::string& line) {
        out << line;
        bytes += line.size();
    };
    put(at({{47, "REPORT BY PERFORMANCE GROUP"}}));
    for (long i = 0; bytes < target; ++i) {
        put(at({{48, "SYS1"}, {65, "START"}, {71, intervalDate(i)}, {82, intervalTime(i)}}));
        for (int k = 0; k < perInterval; ++k) {
            const int group = static_cast<int>((i * perInterval + k) % groups) + 1;
            const double cpu = 1 + (i * 7 + k * 13) % 400 / 10.0;
            put(at({{1, rightAligned(std::to_string(group), 4)},
                    {6, "  1"},
                    {23, "IOC"},
                    {56, "SSCHRT"},
                    {63, figure(12.3 + k, 5)}}));
            put(at({{56, "RESP"}, {63, figure(0.25, 5)}, {101, "MPL"}, {107, figure(1.5 + k % 3, 6)}}));
            put(at({{99, "END/S"}, {107, figure(2.25 + k, 6)}}));
            put(at({{44, "APPL"}, {52, figure(cpu, 6)}}));
            put(at({{41, "EX V"}, {52, figure(55, 6)}}));
        }
    }
    g.reportBytes = bytes;
}

// A report file written line by line, counting its bytes.
struct ReportLines {
    explicit ReportLines(const fs::path& folder) : out(folder / "REPORT.TXT", std::ios::binary) {}
    void operator()(const std::string& line) {
        out << line << "\r\n";
        bytes += line.size() + 2;
    }
    std::ofstream out;
    std::size_t bytes = 0;
};

// A KPX CPU activity report with partition data: ten shared LPARs on 20 physical CPs.
void writeLparReport(const fs::path& folder, std::size_t target, Generated& g) {
    ReportLines put(folder);
    const std::size_t& bytes = put.bytes;
    put("1KPX REPORT GENERATOR");
    for (long i = 0; bytes < target; ++i) {
        const std::string header = " Z/QRX                                         SYS1             START " +
                                   intervalDate(i) + " " + intervalTime(i);
        put(" KPX MONITOR                                           C P U  A C T I V I T Y");
        put("                   CPU                         KRX BUSY");
        put(header);
        put(" CP  NUM   ONLINE");
        double total = 0;
        std::vector<double> busy(10);
        for (int l = 0; l < 10; ++l)
            total += busy[l] = 1 + (i * 3 + l * 7) % 60 / 10.0;
        put("CP   TOTAL/AVERAGE             " + figure(total, 5) + "           50.00         99.00");
        put("                                              P A R T I T I O N   D A T A   R E P O R T");
        put(header);
        put("NUMBER OF PHYSICAL PROCESSORS           20");
        put("                   CP                   20");
        put("          PARTITION DATA               -- LOGICAL --");
        put(" NAME                                 NUMBER      TYP");
        for (int l = 0; l < 10; ++l)
            put("LPR" + digits(l, 2) + "      A    " + digits(10 + l, 2) +
                "              NO           2    CP        " + figure(busy[l], 5));
        put("  TOTAL                                                     " + figure(total, 5));
    }
    g.reportBytes = bytes;
}

// A KPX goal-mode report (Trans layout) of `classes` service classes, one an interval.
void writeGoalReport(const fs::path& folder, std::size_t target, int classes, Generated& g) {
    ReportLines put(folder);
    const std::size_t& bytes = put.bytes;
    put("1KPX MONITOR                                      W O R K L O A D   A C T I V I T Y");
    for (long i = 0; bytes < target; ++i) {
        const int c = static_cast<int>(i % classes);
        put("");
        put("  Z/QRX                                 SYSPLEX PLEX1       START " + intervalDate(i) + " " +
            intervalTime(i) + " INTERVAL 015.00.000");
        put("");
        if (i == 0)
            put("   TRANSACTIONS       TRANS-TIME              --DASD I/O--  ---SERVICE---");
        put("  REPORT BY: POLICY=PRIME       WORKLOAD=" + padded("WKL" + digits(c % 100, 2), 8) +
            "   SERVICE CLASS=" + padded("SC" + digits(c, 4), 8) +
            "      RESOURCE GROUP=*NONE   PERIOD=1 IMPORTANCE=" + std::to_string(1 + c % 5));
        put("   TRANSACTIONS       TRANS-TIME              --DASD I/O--                      --SERVICE "
            "TIMES--");
        put("   -----");
        put("   AVG      5.00                                SSCHRT 300.0");
        put("   MPL      5.00                                RESP     250");
        put("   ENDED     120");
        put("   END/S   40.00");
        put("                                                                                APPL    " +
            figure(1 + i % 50, 10));
        put("");
        put("   GOAL: EXECUTION VELOCITY    60.0%");
        put("");
        put("   ACTUALS");
        put("   SYS2                       55.0%   1.2");
    }
    g.reportBytes = bytes;
}

// The screen's options for a kind's report in `folder`.
ExtractionOptions optionsFor(const std::string& kind, const fs::path& folder) {
    ExtractionOptions o;
    o.monitorFormat = MonitorFormat::Kpx;
    o.inputFileName = (folder / "REPORT.TXT").string();
    if (kind == "lpar") {
        o.reportType = ExtractReportType::Lpar;
        o.output1FileName = (folder / "LPAR.RPT").string();
        o.output2FileName = (folder / "XETA.RPT").string();
        o.output3FileName = (folder / "YOTA.RPT").string();
        o.generalCpuCount = 20;
    } else if (kind == "goal-zero") {
        o.reportType = ExtractReportType::GoalModeWorkload;
        o.output1FileName = (folder / "WGL.RPT").string();
        o.output2FileName = (folder / "RWGL.RPT").string();
        o.generalCpuCount = 4;
    } else {
        o.reportType = ExtractReportType::CompatibilityWorkload;
        o.ipsFileName = (folder / "IPS.TXT").string();
        o.icsFileName = (folder / "ICS.TXT").string();
        o.output1FileName = (folder / "WKL.RPT").string();
        o.output2FileName = (folder / "RWKL.RPT").string();
        o.generalCpuCount = 8;
    }
    return o;
}

Generated generate(const std::string& kind, std::size_t bytes, const fs::path& folder) {
    fs::create_directories(folder);
    Generated g;
    if (kind == "pg")
        writePerformanceGroupReport(folder, bytes, 10, 10, g);
    else if (kind == "pg-zero")
        writePerformanceGroupReport(folder, bytes, 1000, 1, g);
    else if (kind == "lpar")
        writeLparReport(folder, bytes, g);
    else if (kind == "goal-zero")
        writeGoalReport(folder, bytes, 1000, g);
    else
        std::abort();
    g.options = optionsFor(kind, folder);
    return g;
}

// The chooser takes the shared row.
class SharedChooser final : public LparChooser {
  public:
    void choose(ProcessorType, const std::vector<ExtractedLpar>&, LparChooserResult& result) override {
        result.sharedChosen = 1;
    }
};

// One extraction as the screen runs it; false unless it ended with "Processing Completed".
bool extractOnce(const ExtractionOptions& options, std::string& message) {
    ExtractionRecords records;
    records.options = options;
    QuietPort port;
    SharedChooser chooser;
    RunExtraction(records, port, chooser);
    message = port.last;
    return port.last.find("Processing Completed") != std::string::npos;
}

// The peak memory one extraction adds, in KiB; -1 when it failed.
long extractionPeakKiB(const ExtractionOptions& options) {
    return test::peakGrowthKiB([&] {
        std::string message;
        return extractOnce(options, message);
    });
}

fs::path benchFolder(const std::string& kind, std::size_t bytes) {
    return fs::temp_directory_path() / "quellsim-extract-bench" / (kind + "-" + std::to_string(bytes));
}

std::map<std::string, std::map<std::size_t, double>>& peaks() {
    static std::map<std::string, std::map<std::size_t, double>> p;
    return p;
}

void BM_Extract(benchmark::State& state, const std::string& kind, std::size_t bytes) {
    const fs::path folder = benchFolder(kind, bytes);
    const Generated g = generate(kind, bytes, folder);
    std::string message;
    for (auto _ : state)
        if (!extractOnce(g.options, message)) {
            state.SkipWithError(("extraction failed: " + message).c_str());
            break;
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.reportBytes));
    std::error_code ec;
    state.counters["extract_MB"] = static_cast<double>(fs::file_size(g.options.output1FileName, ec)) / 1e6;
    const long growth = extractionPeakKiB(g.options);
    state.counters["peak_growth_MiB"] = growth / 1024.0;
    peaks()[kind][bytes] = growth / 1024.0;
    fs::remove_all(folder, ec);
}

void registerAll() {
    struct Size {
        const char* kind;
        std::size_t bytes;
        int iterations;
    };
    const Size sizes[] = {
        {"pg", 8 * kMiB, 3},        {"pg", 32 * kMiB, 2},     {"pg", 128 * kMiB, 1},
        {"lpar", 8 * kMiB, 3},      {"lpar", 32 * kMiB, 2},   {"lpar", 128 * kMiB, 1},
        {"pg-zero", 600 * 1024, 1}, {"pg-zero", 3 * kMiB, 1}, {"goal-zero", 600 * 1024, 1},
        {"goal-zero", 3 * kMiB, 1},
    };
    for (const Size& s : sizes) {
        const std::string kind = s.kind;
        const std::size_t bytes = s.bytes;
        benchmark::RegisterBenchmark(
            ("BM_Extract/" + kind + "/" + std::to_string(bytes / 1024) + "KiB").c_str(),
            [kind, bytes](benchmark::State& st) { BM_Extract(st, kind, bytes); })
            ->Iterations(s.iterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace
} // namespace quellsim

int main(int argc, char** argv) {
    using namespace quellsim;
    if (argc == 5 && std::string(argv[1]) == "--generate") {
        generate(argv[2], std::stoul(argv[3]) * kMiB, argv[4]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--extract") {
        std::string message;
        const bool ok = extractOnce(optionsFor(argv[2], argv[3]), message);
        std::cout << message << "\n";
        return ok ? 0 : 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [kind, bySize] : peaks())
        if (bySize.size() >= 2)
            std::cout << "peak growth of " << kind << " from " << bySize.begin()->first / 1024 << " KiB to "
                      << bySize.rbegin()->first / 1024
                      << " KiB: " << bySize.rbegin()->second - bySize.begin()->second << " MiB more\n";
    return 0;
}
