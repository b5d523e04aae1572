/*
 * Moves one 15-row page of a combined LPAR table between the multi-image model and its LPAR
 * screen. The fill reads the target's description, speed, CP count and overhead for the type, then
 * the table rows the page covers. The store writes the overhead back and then the visible rows,
 * numbered from the text of the page's first row. Both pick the type's fields with the same choice
 * (general, XETA, otherwise YOTA), so any other type value is treated as YOTA. The fill may change
 * the model's row count from 0 to 1, which is why it takes the model writable.
 */
#include "multiimage/lpar_page.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/numbers.h"

namespace quellsim {

namespace {

// Returns a reference so that the fill can write 1 into a row count of 0, and that change stays in
// the model.
std::int16_t& rowCountOf(Model& model, int type) {
    return type == kGeneralType ? model.configuration.lparRows
           : type == kXetaType  ? model.xeta.lparRows
                                : model.yota.lparRows;
}

// The general overhead is held in the multi-image model, the XETA and YOTA ones in the model's
// specialty configurations; the store assigns through this reference.
double& overheadOf(MultiImageModel& mi, Model& model, int type) {
    return type == kGeneralType ? mi.lparOverhead
           : type == kXetaType  ? model.xeta.lparOverhead
                                : model.yota.lparOverhead;
}

} // namespace

LparPage fillMultiImageLparPage(const MultiImageModel& mi, Model& model, int type, int first) {
    LparPage page;
    double shownCap = 0;
    if (type == kGeneralType) {
        page.description = mi.targetCpuDescription;
        page.speed = formatMask(mi.targetCpuSpeed, "####.#0");
        page.cpuCount = std::to_string(mi.targetCpuCount);
        page.overhead = generalNumber(mi.lparOverhead);
        shownCap = mi.targetCpuCount;
    } else {
        const SpecialtyConfiguration& s = type == kXetaType ? model.xeta : model.yota;
        page.description = s.cpuDescription.str();
        page.speed = formatMask(s.cpuSpeed, "####.#0");
        page.cpuCount = std::to_string(s.cpuCount);
        page.overhead = generalNumber(s.lparOverhead);
        shownCap = s.cpuCount;
    }
    std::int16_t& count = rowCountOf(model, type);
    if (count == 0)
        count = 1;
    // A count the tables cannot hold is shown as far as they go.
    const int rows = std::clamp<int>(count, 1, kMaxLpars);
    // type indexes the per-type arrays directly, so it must lie in 0..kProcessorTypes-1.
    const CombinedLparTable& t = mi.combined[type];
    for (int k = 0; k < kLparPageRows; ++k) {
        const int n = first + k;
        // Ends the page at the table's last row. Example: rows 20, first 16 gives LPARs 16..20 in
        // k 0..4, then n 21 breaks, leaving shownRows 5.
        if (n > rows || n < 1)
            break;
        LparPageRow& row = page.rows[k];
        row.visible = true;
        row.number = std::to_string(n);
        row.name = t.name[n];
        // Only the shown text is capped at the target's CPs (e.g. 8 target CPs and a table value
        // of 10 shows "8.00"); the table keeps its value.
        row.logicalCpus = formatMask(std::min<double>(t.logicalCpus[n], shownCap), "#0.00");
        row.weight = formatMask(t.weight[n], "####0.0");
        row.mips = formatMask(t.mips[n], "####0.00");
        row.capped = t.capped[n] == "Y";
        if (type == kXetaType) {
            // The flag arrays hold 15 rows, so later rows show the flags off; only the images' own
            // rows are enabled for editing.
            row.crossover = n <= kXetaFlagRows && t.crossover[n] == 1;
            row.honorPriority = n <= kXetaFlagRows && t.honorPriority[n] == 1;
            row.flagsEnabled = n <= mi.imageCount;
        }
        page.shownRows = k + 1;
    }
    // Paging appears only past one page. Next is on while the page's last LPAR (first + 14) is not
    // the table's last: with first 16, 30 rows gives Next off, 31 rows gives Next on.
    if (rows > kLparPageRows) {
        page.pagingVisible = true;
        if (first == 1) {
            page.nextEnabled = true;
            page.backEnabled = false;
        } else {
            page.backEnabled = true;
            page.nextEnabled = first + 14 < rows;
        }
    }
    return page;
}

void storeMultiImageLparPage(MultiImageModel& mi, Model& model, int type, LparPage& page) {
    overheadOf(mi, model, type) = LeadingNumber(page.overhead);
    CombinedLparTable& t = mi.combined[type];
    const std::int16_t cap = mi.targetCount(type);
    // Rows are taken as consecutive from the number shown in row 0, e.g. "16" stores rows 16, 17,
    // … until the first invisible row.
    int n = static_cast<int>(LeadingNumber(page.rows[0].number));
    for (int k = 0; k < kLparPageRows && page.rows[k].visible; ++k, ++n) {
        if (n < 1 || n > kMaxLpars)
            break;
        LparPageRow& row = page.rows[k];
        t.name[n] = row.name;
        const double typed = LeadingNumber(row.logicalCpus);
        // General logical CPs are whole numbers (half to even); a value outside the 16-bit
        // range is limited to it before the cap applies.
        float cpus = type == kGeneralType ? static_cast<float>(roundToInt16(typed)) : toSingle(typed);
        if (cpus > cap) {
            cpus = cap;
            // The page text is replaced so the screen shows what was stored: for XETA with 8
            // target CPs, a typed 9.5 is stored as 8 and the text becomes " 8".
            row.logicalCpus = " " + std::to_string(cap);
        }
        t.logicalCpus[n] = cpus;
        t.weight[n] = toSingle(LeadingNumber(row.weight));
        if (type != kGeneralType || n > 1)
            t.mips[n] = toSingle(LeadingNumber(row.mips));
        t.capped[n] = row.capped ? "Y" : "N";
        // Flags exist only in the first 15 rows of the table, so later rows store none.
        if (type == kXetaType && n <= kXetaFlagRows) {
            t.crossover[n] = row.crossover ? 1 : 0;
            t.honorPriority[n] = row.honorPriority ? 1 : 0;
        }
    }
}

} // namespace quellsim
