#pragma once
// What the extraction screen hands to every report extraction, and the working values of the
// extraction under way. Only the screen writes ExtractionOptions; the extractions only read it.

#include <cstdint>
#include <string>

#include "common/fixed_text.h"
#include "extract/lpar_chooser.h"

namespace quellsim {

// The screen's report types and monitor formats.
enum class ExtractReportType : std::int16_t { Lpar = 0, CompatibilityWorkload = 1, GoalModeWorkload = 2 };
enum class MonitorFormat : std::int16_t { Kpx = 0, Cmf = 1 };

struct ExtractionOptions {
    ExtractReportType reportType = ExtractReportType::Lpar;
    std::string inputFileName;
    std::string output1FileName; // LPAR extract, or the workload extract
    std::string output2FileName; // XETA LPAR extract, or the reporting group/class extract
    std::string output3FileName; // YOTA LPAR extract
    std::string ipsFileName;
    std::string icsFileName;
    std::int16_t generalCpuCount = 0;
    std::int16_t xetaCpuCount = 0;
    std::int16_t yotaCpuCount = 0;
    std::int16_t sysidFilterOn = 0;
    FixedText<4> sysid;
    MonitorFormat monitorFormat = MonitorFormat::Kpx;
    std::int16_t timeFilterOn = 0;
    double startMinute = 0; // minutes of the day, both bounds inside the window
    double stopMinute = 0;
};

// Working values of one extraction; each extraction starts from a fresh one.
struct ExtractionState {
    double intervalMinute = 0; // minute of the day of the current interval's start
    std::int16_t krxBusyValueColumn = 0;
    std::int16_t otherBusyValueColumn = 0;
    // The workload extractions' key of the row being written and the sizes of their known lists.
    std::int32_t sortKey = 0;
    std::int16_t workloadCount = 0;
    std::int16_t reportGroupCount = 0;
};

// What the extractions keep for the whole run of the program: the screen's choices and the
// chooser's last answer.
struct ExtractionRecords {
    ExtractionOptions options;
    LparChooserResult chooser;
};

} // namespace quellsim
