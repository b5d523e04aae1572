#pragma once
// The growth plan of the run wizards: growth percentages per LPAR for up to five growth rates,
// separately for the general, XETA and YOTA LPAR tables, and the page operations of the growth
// screen that edits them. The single-image and the multi-image run wizard share all of it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "model/model.h"

namespace quellsim {

inline constexpr int kMaxGrowthRates = 5;

struct GrowthPlan {
    // Percent growth of an LPAR's work per interval (10 = +10 %), by LPAR 0..60 and rate 0..5;
    // LPAR 0 and rate 0 are never used.
    using Table = std::array<std::array<float, kMaxGrowthRates + 1>, kMaxLpars + 1>;
    std::array<Table, kProcessorTypes> lparGrowthPercent{}; // by processor type
    std::int16_t rateCount = 0;                             // growth rates in use, 0..5
    std::int16_t screenCaller = 0;                          // 1 single-image wizard, 2 multi-image wizard
    std::int16_t screenLparKind = 1; // page on the growth screen: 1 general, 2 XETA, 3 YOTA
    std::int16_t screenFirstLpar = 1;

    // The processor type of the page on the growth screen, and the page set to a type.
    ProcessorType screenType() const {
        return static_cast<ProcessorType>(std::clamp<int>(screenLparKind, 1, kProcessorTypes) - 1);
    }
    void setScreenType(ProcessorType type) { screenLparKind = static_cast<std::int16_t>(type + 1); }

    Table& table(ProcessorType kind) { return lparGrowthPercent[kind]; }
    const Table& table(ProcessorType kind) const { return lparGrowthPercent[kind]; }
    // Percent of LPAR l under rate g in the kind's table.
    float percent(ProcessorType kind, int l, int g) const { return table(kind)[l][g]; }
};

// Sets every percentage of the three tables, LPARs 1..60 and rates 1..5, to 0.
void clearGrowthTables(GrowthPlan& plan);

// A growth percentage as the growth screen, file names and titles write it: the shortest form of
// the single-precision value (at most 7 significant digits), no leading blank and no zero before
// the decimal point: 10, 2.5, .5, -.25.
std::string growthPercentText(float percent);

// A count written with one leading blank where a minus sign would stand (" 3").
std::string blankLedNumber(int value);

// The rows in use of the kind's LPAR table in the model.
int growthLparCount(const Model& model, ProcessorType kind);

// One page of the growth screen as text: up to 15 rows from LPAR `first`.
struct GrowthPage {
    static constexpr int kRows = 15;
    struct Row {
        bool shown = false;
        std::string number; // LPNUM, plain digits
        std::string name;   // lpnm
        // lpgr1..lpgr5; a row never filled holds 0, so the check over hidden rows passes it.
        std::array<std::string, kMaxGrowthRates> percent{"0", "0", "0", "0", "0"};
    };
    std::array<Row, kRows> rows{};
    // Back and Next: shown with 16 or more LPARs of the kind, under row `buttonsUnderRow` (0-based).
    bool pageButtonsShown = false;
    int buttonsUnderRow = 0;
    // Growth columns 1..5 open for entry (the others greyed).
    std::array<bool, kMaxGrowthRates> columnEnabled{};
};

// Fills the page from LPAR `first` of the kind. Hidden rows keep the texts they had.
void FillGrowthPage(GrowthPage& page, const GrowthPlan& plan, const Model& model, ProcessorType kind,
                    int first);

// The first growth field, column by column (1..rateCount) and row by row (hidden rows included),
// whose text is not a number; -1 with the column and row when all are numbers.
struct GrowthFieldRef {
    int column = -1; // 0-based growth column
    int row = -1;    // 0-based page row
    bool ok() const { return column < 0; }
};
GrowthFieldRef checkGrowthPage(const GrowthPage& page, int rateCount);

// Stores the shown rows into the kind's table, all five columns. A number beyond the single range
// stores the largest single of its sign; a text that is no number stores 0.
void StoreGrowthPage(const GrowthPage& page, GrowthPlan& plan, ProcessorType kind);

// Back and Next move with lparPageStep (model/pages.h) over growthLparCount.

} // namespace quellsim
