#pragma once
// The LPAR chooser as the LPAR extractions see it: when a processor type's partition data holds
// a dedicated LPAR, the analyst picks one row of that type's LPAR list. A shared row asks for
// every shared LPAR; a dedicated row asks for that LPAR alone. The user interface answers with
// the `lparsel` dialog, tests answer from a script.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace quellsim {

inline constexpr int kMaxExtractedLpars = 60;

// One LPAR an extraction found: its name as printed (8 characters, trailing blanks kept), its
// sharing mark ("DED" or "SHR") and its logical processors.
struct ExtractedLpar {
    std::string name;
    std::string sharing;
    float logicalCpus = 0;
};

// What the chooser hands back. The caller clears `cancelled` before each showing; a choice of a
// shared row leaves the name an earlier choice of a dedicated row left.
struct LparChooserResult {
    std::int16_t cancelled = 0;
    std::int16_t sharedChosen = 0;
    std::string chosenLparName;
};

// Choosing a row: a mark of exactly "SHR" is a shared choice, anything else a dedicated one.
inline void chooseLparRow(std::string_view name, std::string_view mark, LparChooserResult& result) {
    if (mark == "SHR") {
        result.sharedChosen = 1;
    } else {
        result.sharedChosen = 0;
        result.chosenLparName = std::string(name);
    }
}

// The chooser's title for a processor type.
inline const char* lparChooserTitle(ProcessorType type) {
    switch (type) {
    case kXetaType:
        return "For xETA CPs";
    case kYotaType:
        return "For yOTA CPs";
    default:
        return "For General Purpose CPs";
    }
}

class LparChooser {
  public:
    virtual ~LparChooser() = default;
    // Shows the LPARs (at most 60) modally and leaves the answer in `result`: a choice through
    // chooseLparRow, or cancelled = 1 for Cancel and for a window closed any other way.
    virtual void choose(ProcessorType type, const std::vector<ExtractedLpar>& lpars,
                        LparChooserResult& result) = 0;
};

} // namespace quellsim
