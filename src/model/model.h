#pragma once
// The one in-memory model: configuration, workloads, the three LPAR tables and the
// two specialty configurations. Row 0 of every table exists and carries no model data;
// workload and LPAR numbers start at 1.

#include <array>
#include <cstdint>
#include <string>

#include "common/fixed_text.h"

namespace quellsim {

// The processor types, numbered alike wherever the program keeps something per type: the LPAR
// tables, the specialty configurations, the run records, the extracts and the wizards' growth.
// The numbers index arrays of kProcessorTypes entries.
enum ProcessorType : int { kGeneralType = 0, kXetaType = 1, kYotaType = 2 };
inline constexpr int kProcessorTypes = 3;

inline constexpr int kMaxWorkloads = 40;
inline constexpr int kSmallScreenWorkloads = 15;
inline constexpr int kMaxLpars = 60;
inline constexpr int kMaxCpus = 64;

// Values the engine computes at run time for one processor type; no file holds them.
struct ProcessorRunValues {
    double effectiveCpuSpeed = 0;
    double overheadFactor = 0; // XETA and YOTA: a single-precision value
    double totalMips = 0;
    double otherLparsBusyFraction = 0;
    double modelLparLogicalCpus = 0; // a single-precision value
    // Busy steps of each physical processor 1..64 on the model LPAR's work in the pass
    // (index 0 unused); cleared at every pass start.
    std::array<double, kMaxCpus + 1> cpBusySteps{};
};

struct ModelConfiguration : ProcessorRunValues {
    FixedText<60> title;
    FixedText<20> cpuDescription;
    double totalRunTime = 0;     // seconds
    double timeInterval = 0;     // seconds, above 0 and at most 0.01
    double secondsPerReport = 0; // seconds
    double stepsPerReport = 0;   // secondsPerReport / timeInterval, derived, never stored
    double cpuSpeed = 0;         // MIPS of one general CP
    std::int16_t cpuCount = 0;   // 1..64
    std::int16_t workloadCount = 0;
    double pagePackResponseTime = 0;
    double eStorResponseTime = 0;
    std::int16_t lparCount = 0; // 0..60, 0 = no LPAR modelling
    std::int16_t lparRows = 0;  // general rows in use: lparCount, or 1 when it is 0
    std::int16_t previousLparRows = 0;
    double lparOverhead = 0; // percent
};

struct Workload {
    FixedText<8> name;
    std::int16_t priority = 0;    // 0 = highest
    double pathLength = 0;        // millions of instructions
    double arrivalRate = 0;       // per second
    double ioRate = 0;            // per transaction
    double pageFaultRate = 0;     // per second
    double diskResponseTime = 0;  // seconds
    double eStorRate = 0;         // per second
    float userCount = 0;          // users, or concurrent batch jobs for "B"
    float simulatedUserCount = 0; // working copy the engine and the wizards use
    FixedText<1> transactionType; // "S", "M", "B" or a digit
    double xetaPathLength = 0;
    double yotaPathLength = 0;
};

struct Lpar {
    std::string name;
    float logicalCpus = 0;
    float weight = 0;
    double mips = 0;
    FixedText<1> capped; // "Y" or "N"
    // Run values computed by the engine.
    double weightShare = 0;
    double capacityMips = 0;
    double maxFraction = 0;
};

struct SpecialtyConfiguration : ProcessorRunValues {
    std::int16_t available = 0;
    std::int16_t crossover = 0;     // XETA only
    std::int16_t honorPriority = 0; // XETA only
    FixedText<20> cpuDescription;
    double cpuSpeed = 0;
    std::int16_t cpuCount = 0;
    std::int16_t lparCount = 0;
    std::int16_t lparRows = 0;
    double lparOverhead = 0;
    // Effective speed of one general CP over that of one CP of this type (1 while the
    // type is not available); set by the engine.
    double stepRatio = 1;
};

using WorkloadTable = std::array<Workload, kMaxWorkloads + 1>;
using LparTable = std::array<Lpar, kMaxLpars + 1>;

struct Model {
    ModelConfiguration configuration;
    WorkloadTable workloads{};
    LparTable lpars{};
    LparTable xetaLpars{};
    LparTable yotaLpars{};
    SpecialtyConfiguration xeta;
    SpecialtyConfiguration yota;
    std::string fileName;
    std::string previousFileName;
    std::string originalFileName;
    std::int16_t changed = 0;
    std::int16_t workloadLimit = kMaxWorkloads;
};

// The LPAR table of a processor type.
inline LparTable& lparTable(Model& m, int type) {
    return type == kXetaType ? m.xetaLpars : type == kYotaType ? m.yotaLpars : m.lpars;
}
inline const LparTable& lparTable(const Model& m, int type) {
    return type == kXetaType ? m.xetaLpars : type == kYotaType ? m.yotaLpars : m.lpars;
}

// The run values of a processor type.
inline const ProcessorRunValues& runValues(const Model& m, int type) {
    if (type == kXetaType)
        return m.xeta;
    if (type == kYotaType)
        return m.yota;
    return m.configuration;
}

// The workloads a walk over the table may visit: the workload count within 0..40, whatever
// a model file put there.
inline int workloadsInUse(const Model& m) {
    const int n = m.configuration.workloadCount;
    return n < 0 ? 0 : n > kMaxWorkloads ? kMaxWorkloads : n;
}

} // namespace quellsim
