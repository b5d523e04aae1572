#pragma once
// What the run wizard's screens tell each other: the processor list's size, the processor and
// interval being generated, the base scenario files and the outcome of the modal LPAR steps.

#include <array>
#include <cstdint>
#include <string>

#include "model/model.h"

namespace quellsim {

inline constexpr int kMaxWizardProcessors = 8;

struct WizardState {
    std::int16_t processorCount = 1;  // rows in use of the processor list, 1..8
    std::int16_t gridTargetRow = 0;   // the list row whose "S" opened the processor grid, 0..7
    std::int16_t processorNumber = 0; // the candidate processor being generated, 1..8
    std::int16_t intervalNumber = 0;  // the interval being generated, 1..4
    std::array<std::string, kMaxWizardProcessors + 1> baseFiles{}; // base scenario of processor i at i
    // The baseline's logical CPs of each general LPAR over its number of general CPs.
    std::array<float, kMaxLpars + 1> lcpuRatio{};
    std::int16_t baselineXetaAvailable = 0;
    std::int16_t baselineYotaAvailable = 0;
    std::int16_t lparStepConfirmed = 0;  // 1 after the general LPAR step's OK, 0 after its Cancel
    std::int16_t subScreenCancelled = 0; // 1 when a specialty LPAR step ended with Cancel
};

// One row of the run wizard's processor list, as typed.
struct ProcessorRowText {
    std::string description; // cpudescr
    std::string speed;       // CPUSPEED, MIPS of one CP
    std::string cpus;        // numcpus
};

} // namespace quellsim
