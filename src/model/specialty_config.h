#pragma once
// Rules of the XETA and YOTA configurations that need no screen: the values a type takes while
// its CPs are not available, the gathering of its configuration screen, its two count boxes and
// the pick from a processor selection grid.

#include <cstdint>
#include <optional>
#include <string>

#include "model/count_sync.h"
#include "model/model.h"

namespace quellsim {

inline SpecialtyConfiguration& specialtyConfiguration(Model& m, int type) {
    return type == kYotaType ? m.yota : m.xeta;
}
inline const SpecialtyConfiguration& specialtyConfiguration(const Model& m, int type) {
    return type == kYotaType ? m.yota : m.xeta;
}

// The processor a type shows while its CPs are not available: "Q226-T10" at 482 MIPS for XETA,
// "Q334-V20" at 650 MIPS for YOTA, one CP each.
void applyUnavailableDefaults(SpecialtyConfiguration& config, int type);

// What the configuration screen of a type shows, as typed and chosen.
struct SpecialtyConfigurationTexts {
    std::string cpuDescription;
    std::string cpuSpeed;
    std::string cpuCount;
    std::string lparCount;
    bool available = false;
    bool crossover = false;     // XETA only
    bool honorPriority = false; // XETA only
};

// Copies the screen into the configuration. The description keeps its first 18 characters,
// blank-padded to 20; the counts are rounded (a half to even) and saturate instead of wrapping,
// then land in their ranges: LPAR count 0..60, rows in use 1..60. No check is made here: the run
// start checks the CP count.
void gatherSpecialtyConfiguration(SpecialtyConfiguration& config, const SpecialtyConfigurationTexts& texts,
                                  int type);

// The capped flag of an LPAR row: "Y" or "N".
FixedText<1> cappedFlag(bool capped);

// Lowers every LPAR of rows 1..rows whose logical CPs exceed `cpus` to `cpus`. True when any was
// lowered.
bool lowerLogicalCpus(LparTable& table, int rows, float cpus);

// The LPAR count box of a configuration screen, as read by readLparCountBox, taken into the
// table: the rows in use follow it, 0 meaning one row, above 60 meaning 60; a grown table repeats
// its old last row.
struct LparCountChange {
    bool changed = false; // false: the rows in use already agreed, nothing was done
    bool capped = false;  // the count was above 60: the box is to show "60"
    std::int16_t rows = 0;
};
LparCountChange applySpecialtyLparCount(LparTable& table, std::int16_t& rowsInUse, const CountReading& typed);

// A row picked from a processor selection grid, from the texts of its three cells.
struct ProcessorPick {
    std::string cpuCountText;  // the CP count cell's right-hand two characters, as they stand
    std::int16_t cpuCount = 0; // that count, rounded
    std::string description;   // the processor cell
    double cpuSpeed = 0;       // total MIPS over the count
};
// No pick when the count cell reads as no CP at all (blank, 0, or a fraction that rounds to 0):
// such a row would give a CP count of 0 and an endless speed.
std::optional<ProcessorPick> pickProcessor(const std::string& description, const std::string& cpuCount,
                                           const std::string& totalMips);

} // namespace quellsim
