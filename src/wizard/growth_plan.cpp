#include "wizard/growth_plan.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/numbers.h"

namespace quellsim {

void clearGrowthTables(GrowthPlan& plan) {
    for (auto& table : plan.lparGrowthPercent)
        for (int l = 1; l <= kMaxLpars; ++l)
            for (int g = 1; g <= kMaxGrowthRates; ++g)
                table[l][g] = 0;
}

std::string growthPercentText(float percent) {
    // The print form is " .5 " or "-.25 ": the same digits between one leading and one trailing
    // character that the screen and the file names leave out.
    std::string text = printNumber(percent);
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string blankLedNumber(int value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

int growthLparCount(const Model& model, ProcessorType kind) {
    const int rows = kind == kGeneralType ? model.configuration.lparRows
                     : kind == kXetaType  ? model.xeta.lparRows
                                          : model.yota.lparRows;
    return std::clamp(rows, 0, kMaxLpars);
}

namespace {

const LparTable& names(const Model& model, ProcessorType kind) {
    return lparTable(model, kind);
}

} // namespace

void FillGrowthPage(GrowthPage& page, const GrowthPlan& plan, const Model& model, ProcessorType kind,
                    int first) {
    const int count = growthLparCount(model, kind);
    first = std::clamp(first, 1, kMaxLpars);
    const int rows = std::clamp(count - first + 1, 0, GrowthPage::kRows);
    page.pageButtonsShown = count >= 16;
    page.buttonsUnderRow = std::max(rows - 1, 0);
    for (int i = 0; i < GrowthPage::kRows; ++i) {
        GrowthPage::Row& row = page.rows[i];
        row.shown = i < rows;
        if (!row.shown)
            continue;
        const int l = first + i;
        row.number = std::to_string(l);
        row.name = names(model, kind)[l].name;
        for (int k = 0; k < kMaxGrowthRates; ++k)
            row.percent[k] = growthPercentText(plan.percent(kind, l, k + 1));
    }
    for (int k = 0; k < kMaxGrowthRates; ++k)
        page.columnEnabled[k] = plan.rateCount >= k + 1;
}

GrowthFieldRef checkGrowthPage(const GrowthPage& page, int rateCount) {
    const int columns = std::clamp(rateCount, 0, kMaxGrowthRates);
    for (int k = 0; k < columns; ++k)
        for (int i = 0; i < GrowthPage::kRows; ++i)
            if (!strictNumber(page.rows[i].percent[k]))
                return {k, i};
    return {};
}

void StoreGrowthPage(const GrowthPage& page, GrowthPlan& plan, ProcessorType kind) {
    GrowthPlan::Table& table = plan.table(kind);
    for (const GrowthPage::Row& row : page.rows) {
        if (!row.shown)
            break;
        const int l = roundToInt16(LeadingNumber(row.number));
        if (l < 1 || l > kMaxLpars)
            continue;
        for (int k = 0; k < kMaxGrowthRates; ++k) {
            // A number beyond the single range keeps its size and sign, so the wizards' range
            // check refuses it as it refuses any other growth outside -500..500; taking it as 0
            // would run a scenario of no growth that nobody asked for.
            const std::optional<double> v = strictNumber(row.percent[k]);
            table[l][k + 1] = v ? toSingle(*v) : 0.0f;
        }
    }
}

} // namespace quellsim
