#pragma once
// The records a model build hands from step to step: the specialty options, the chosen
// interval and LPAR, the busy of every LPAR in that interval, the interval's workload rows with
// the analyst's marks, and the Build's own lists. The build screens write them, the core stages
// of the build read them; one BuildState lives in the application context for the program's life,
// so an interval picked once serves every later build until the next pick.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "model/model.h"

namespace quellsim {

// Limits of the build's tables. An extract that needs more is refused, never written past.
inline constexpr int kMaxIntervalLpars = kMaxLpars; // LPAR columns of one processor type
inline constexpr int kMaxSelectionRows = 200;       // workload rows of one interval
// Rows of the selection grid below its headings: the uncaptured time, at most 200 workload rows
// and the seven summary rows. Every one can be marked, so every one has its record.
inline constexpr int kSelectionGridRows = kMaxSelectionRows + 8;
inline constexpr int kMaxExtractFields = 120; // fields of one extract line
inline constexpr int kMaxExtraValues = 10;    // workload fields after the transaction rate
inline constexpr int kMaxBuildWorkloads = kMaxWorkloads;

// The options of one specialty processor type (XETA or YOTA), written by its option step.
struct BuildOptions {
    std::int16_t available = 0;     // 1 = the type's CPs are part of the model being built
    std::int16_t crossover = 0;     // XETA only; survives a new build
    std::int16_t honorPriority = 0; // XETA only; survives a new build
    double cpuSpeed = 0;            // MIPS of one CP of the type
    std::int16_t cpuCount = 0;
};

// The chosen interval and LPAR. The general fields come from the pick on the date/time grid;
// the XETA, YOTA and uncaptured-time fields from the loading of the interval's workloads.
struct IntervalSelection {
    FixedText<10> date;
    FixedText<8> time;
    float gridRow = 0; // picked data row, 1 = first; finds the same line in the companions
    std::string sysid; // the picked row's system id: the companion line must be that system's
    std::string lparName;
    double lparBusyPercent = 0;
    double totalBusyPercent = 0;
    std::int16_t lparCount = 0; // general LPAR columns: header fields - 4

    double xetaLparBusyPercent = 0;
    double xetaTotalBusyPercent = 0;
    std::int16_t xetaLparIndex = 0; // slot of the chosen LPAR in the XETA table
    double yotaLparBusyPercent = 0;
    double yotaTotalBusyPercent = 0;
    std::int16_t yotaLparIndex = 0;

    double uncapturedPercent = 0;
    double xetaUncapturedPercent = 0;
    double yotaUncapturedPercent = 0;
};

// Name and busy of one LPAR column of an LPAR extract in the chosen interval.
struct IntervalLpar {
    std::string name; // header text less trailing blanks
    float busyPercent = 0;
};
// Slots 1..60 in the order of the extract's header; slot 0 unused. Slots above the count of
// the last pick keep what an earlier pick left.
using IntervalLparTable = std::array<IntervalLpar, kMaxIntervalLpars + 1>;

// One workload row of the chosen interval from the workload extract.
struct WorkloadSelectionRow {
    FixedText<4> sysid;
    FixedText<10> date;
    FixedText<8> time;
    FixedText<16> workloadName;
    std::int16_t performanceGroup = 0; // when named by performance group
    FixedText<8> serviceClass;         // when named by service class
    std::int16_t period = 0;
    std::int16_t priority = 0; // dispatching priority or importance, as the extract has it
    double cpuPercent = 0;
    double totalPercent = 0;  // never 0 in a taken row
    float xetaCpuPercent = 0; // XETA-eligible work that ran on general CPs
    float xetaPercent = 0;    // busy of the XETA CPs
    float yotaCpuPercent = 0;
    float yotaPercent = 0;
    double cumulativePercent = 0; // recomputed after sorting
    double mpl = 0;
    double transactionRate = 0;
    std::array<double, kMaxExtraValues + 1> extraValue{}; // 1..10: the fields after the rate
    double sschRate = 0;
    double responseTime = 0;
    FixedText<12> sortKey;
    FixedText<1> workloadType = "M"; // "M", "S" or "B", set on the type dialog
    // The analyst's mark, which the selection grid draws in column 0: " " unmarked, "X" marked,
    // "X " and the type once the type dialog's OK confirmed it.
    bool marked = false;
    bool typeConfirmed = false;
    // The name typed on the type dialog, as typed (the name fields above keep it cut or padded):
    // the grid shows it in the name column from then on.
    std::optional<std::string> typedName;
};

// The workload rows of the chosen interval in key order and their sums.
struct WorkloadSelection {
    std::int16_t rowCount = 0;       // rows taken + 1: rows are 1..rowCount-1
    std::int16_t classNameMode = 0;  // 1 = named by service class, 0 = by performance group
    std::int16_t hasXetaColumns = 0; // the extract carries the XETA pair of columns
    std::int16_t hasYotaColumns = 0; // ... and the YOTA pair behind it
    double totalPercentSum = 0;
    double xetaCpuPercentSum = 0;
    double xetaBusySum = 0; // summed only with the XETA pair and the XETA option on
    double yotaBusySum = 0; // summed only with the YOTA pair and the YOTA option on
    // Slot r - 1 belongs to grid row r: entry 0 (the uncaptured time) holds only the starting
    // value of the cumulative column and a mark; the entries past the loaded rows, those of the
    // summary rows, only marks and typed names, which the Build never reads.
    std::array<WorkloadSelectionRow, kSelectionGridRows> rows{};
    // The header fields of the extract (a last "Key" dropped); the grid shows fields 4.. as
    // its columns 1.., after the "Sel" column.
    std::vector<std::string> header;
};

// The Build's marked rows, in key order.
struct MarkedRows {
    std::int16_t count = 0;
    std::array<std::int16_t, kMaxBuildWorkloads + 1> row{}; // 1..40: loaded-row numbers
};

// One workload of the Build: a marked row, or a "Fill" pool of unmarked rows.
struct BuildWorkload {
    FixedText<8> name;
    std::int16_t priority = 0;
    FixedText<1> transactionType = "M";
    float cpBusyPercent = 0;
    float xetaBusyPercent = 0;
    float yotaBusyPercent = 0;
    float xetaCpuPercent = 0;
    float yotaCpuPercent = 0;
    float rowXetaBusyPercent = 0; // marked rows only
    float rowYotaBusyPercent = 0;
    float batchMpl = 0; // batch rows only
    float diskResponseTime = 0;
    float sschRate = 0;
    // A Fill workload that carries the uncaptured time of the interval. The build can tell it
    // from a marked row named "Fill" when it drops the pool of a negative uncaptured time.
    bool fromPool = false;
};

struct BuildWorkloadList {
    std::int16_t count = 0;
    std::array<BuildWorkload, kMaxBuildWorkloads + 1> entries{}; // 1..count
};

// The multiprocessor ratio of each processor type for the chosen interval; 0 for a type that is
// not part of the model.
struct MultiprocessorRatios {
    double general = 0;
    double xeta = 0;
    double yota = 0;
};

// What the model build screen holds for the Build: the processor fields and the report files.
struct BuildScreenFields {
    std::string cpuSpeed;           // CPUSPEED
    std::string cpuCount;           // numcpus
    std::string cpuDescription;     // cpudescr
    std::string cpuReportFile;      // cputext: the general LPAR extract
    std::string xetaReportFile;     // xetatext
    std::string yotaReportFile;     // yotatext
    std::string workloadReportFile; // wkltext
};

struct BuildState {
    BuildOptions xetaOptions;
    BuildOptions yotaOptions;
    BuildScreenFields fields;
    IntervalSelection interval;
    // By processor type: kGeneralType, kXetaType, kYotaType.
    std::array<IntervalLparTable, 3> intervalLpars{};
    WorkloadSelection selection;
    MarkedRows marked;
    BuildWorkloadList buildWorkloads;
    MultiprocessorRatios ratios;

    BuildOptions& options(int type) { return type == kYotaType ? yotaOptions : xetaOptions; }
    const BuildOptions& options(int type) const { return type == kYotaType ? yotaOptions : xetaOptions; }
};

} // namespace quellsim
