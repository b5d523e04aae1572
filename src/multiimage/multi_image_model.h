#pragma once
// The records of a multi-image model: the image list, the target processor complex, the
// LPARs gathered from the images, the combined LPAR tables of the target and the figures
// measured after every run of an image model. Shared by the multi-image Run and the
// multi-image run wizard. Image arrays hold image j at index j (1..10), LPAR arrays row r
// at index r (1..60); index 0 is never used.

#include <array>
#include <cstdint>
#include <string>

#include "common/numbers.h"
#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

inline constexpr int kMinImages = 2;
inline constexpr int kMaxImages = 10;
// The XETA flags of the combined table exist for the first 15 rows only; the images' own
// rows, the only ones that carry meaning, are at most 10.
inline constexpr int kXetaFlagRows = 15;

using ImageTexts = std::array<std::string, kMaxImages + 1>;
using ImageFigures = std::array<double, kMaxImages + 1>;

// The LPARs of one processor type gathered from the images: rows 1..imageCount the images'
// own partitions, then the LPARs chosen for the target, then "Other".
struct IncludedLparList {
    std::array<std::string, kMaxLpars + 1> name{};
    std::array<float, kMaxLpars + 1> mips{};
};

// The combined LPAR table of one processor type of the target complex.
struct CombinedLparTable {
    std::array<std::string, kMaxLpars + 1> name{};
    // General values are whole numbers (16-bit); XETA and YOTA values may have fractions.
    std::array<float, kMaxLpars + 1> logicalCpus{};
    std::array<float, kMaxLpars + 1> weight{};
    std::array<float, kMaxLpars + 1> mips{};
    // "Y" or "N"; anything else (also never written) counts as N.
    std::array<std::string, kMaxLpars + 1> capped{};
    // XETA only: QXECrossover and QXEHonorPriority of the images' own rows.
    std::array<std::int16_t, kXetaFlagRows + 1> crossover{};
    std::array<std::int16_t, kXetaFlagRows + 1> honorPriority{};
};

// The names already in one type's list while the LPARs are gathered.
struct ListedLparNames {
    std::array<std::string, kMaxLpars + 1> name{};
    int count = 0;
};

// The XETA or YOTA part of the target complex as typed on the multi-image screen.
struct TargetSpecialty {
    std::int16_t available = 0;
    std::string cpuDescription;
    std::string cpuSpeed; // the text as typed; its value is taken where it is used
    std::int16_t cpuCount = 0;
};

// Per processor type: figures of the latest run of each image. General and XETA figures are
// kept in single precision (held here as doubles of single values), YOTA figures in double.
struct ImageMeasurement {
    std::array<ImageFigures, kProcessorTypes> physicalBusyPercent{};
    std::array<ImageFigures, kProcessorTypes> modelMips{};
};

struct MultiImageModel {
    int imageCount = kMinImages;
    bool runActive = false; // a Run is in progress: a second one is refused
    ImageTexts inputFileName{};
    ImageTexts outputFileName{};

    std::string targetCpuDescription;
    float targetCpuSpeed = 0;
    std::int16_t targetCpuCount = 0;
    TargetSpecialty targetXeta;
    TargetSpecialty targetYota;

    double lparOverhead = 0; // general LPAR overhead (%) typed on the general LPAR screen
    // The XETA and YOTA LPAR overhead typed on their LPAR screens, which the output models
    // carry as they carry the general one.
    double xetaLparOverhead = 0;
    double yotaLparOverhead = 0;

    // Per processor type (kGeneralType, kXetaType, kYotaType).
    std::array<int, kProcessorTypes> combinedLparCount{};
    std::array<double, kProcessorTypes> includedMipsSum{};
    std::array<IncludedLparList, kProcessorTypes> included{};
    std::array<CombinedLparTable, kProcessorTypes> combined{};
    std::array<ListedLparNames, kProcessorTypes> listed{};
    ImageMeasurement measurement;

    TargetSpecialty& target(int type) { return type == kXetaType ? targetXeta : targetYota; }
    const TargetSpecialty& target(int type) const { return type == kXetaType ? targetXeta : targetYota; }
    // 1 when the target has CPs of the type (always for the general CPs).
    bool targetHas(int type) const { return type == kGeneralType || target(type).available != 0; }
    // The target's number of CPs of the type.
    std::int16_t targetCount(int type) const {
        return type == kGeneralType ? targetCpuCount : target(type).cpuCount;
    }
};

// A figure as the type keeps it: general and XETA in single precision, YOTA in double.
inline double keptPrecision(int type, double value) {
    return type == kYotaType ? value : static_cast<double>(toSingle(value));
}

} // namespace quellsim
