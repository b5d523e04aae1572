/*
 * Fills one page of LPAR rows as masked text from a type's LPAR table, and stores the edited texts
 * back. The fill also forces the type's rows in use to at least 1. The store writes consecutive
 * LPARs from the number shown in the page's first row until the first hidden row, and caps logical
 * CPs at the type's CP count.
 */
#include "modelbuild/build_lpar_page.h"

#include <algorithm>
#include <string>

#include "common/number_format.h"
#include "common/numbers.h"
#include "model/pages.h"

namespace quellsim {

namespace {

std::int16_t& rowsInUse(Model& model, int type) {
    // Any type other than XETA or YOTA selects the general configuration.
    return type == kXetaType   ? model.xeta.lparRows
           : type == kYotaType ? model.yota.lparRows
                               : model.configuration.lparRows;
}

double& overhead(Model& model, int type) {
    return type == kXetaType   ? model.xeta.lparOverhead
           : type == kYotaType ? model.yota.lparOverhead
                               : model.configuration.lparOverhead;
}

std::int16_t cpuCount(const Model& model, int type) {
    return type == kXetaType   ? model.xeta.cpuCount
           : type == kYotaType ? model.yota.cpuCount
                               : model.configuration.cpuCount;
}

} // namespace

LparPage fillBuildLparPage(Model& model, int type, int first) {
    LparPage page;
    page.overhead = formatMask(overhead(model, type), "##0");
    std::int16_t& rows = rowsInUse(model, type);
    // The 0 becomes 1 in the model itself, not only on the page.
    if (rows == 0)
        rows = 1;
    const int inUse = std::min<int>(rows, kMaxLpars);
    const LparTable& table = lparTable(model, type);
    const char* weightMask = type == kGeneralType ? "####0.0" : "#####.0";
    for (int r = 0; r < kLparPageRows; ++r) {
        const int n = first + r;
        // Rows past the ones in use stay hidden. For example, with first=46 and inUse=50, page
        // rows 0-4 are filled and shownRows is 5.
        if (n < 1 || n > inUse)
            break;
        const Lpar& lpar = table[static_cast<std::size_t>(n)];
        LparPageRow& row = page.rows[static_cast<std::size_t>(r)];
        row.visible = true;
        row.number = std::to_string(n);
        row.name = lpar.name;
        row.logicalCpus = formatMask(lpar.logicalCpus, "#0.00");
        row.weight = formatMask(lpar.weight, weightMask);
        row.mips = formatMask(lpar.mips, "####0.00");
        row.capped = lpar.capped == "Y";
        page.shownRows = r + 1;
    }
    const LparPageButtons buttons = lparPageButtons(first, inUse);
    page.pagingVisible = buttons.shown;
    page.nextEnabled = buttons.nextEnabled;
    page.backEnabled = buttons.backEnabled;
    return page;
}

void storeBuildLparPage(Model& model, int type, LparPage& page) {
    overhead(model, type) = LeadingNumber(page.overhead);
    // The first row's number text decides where the whole page lands; page row r stores into LPAR
    // n+r.
    int n = leadingInt16(page.rows[0].number);
    LparTable& table = lparTable(model, type);
    const std::int16_t cpus = cpuCount(model, type);
    for (LparPageRow& row : page.rows) {
        // The store stops at the first hidden row, so rows after a gap are never stored.
        if (!row.visible)
            break;
        // A number typed over the page's own numbers cannot reach past the table.
        if (n < 1 || n > kMaxLpars)
            break;
        Lpar& lpar = table[static_cast<std::size_t>(n)];
        lpar.logicalCpus = toSingle(LeadingNumber(row.logicalCpus));
        // For example, with a CP count of 4 and 6.5 typed, 4 is stored and the text becomes " 4".
        if (lpar.logicalCpus > cpus) {
            lpar.logicalCpus = cpus;
            // std::to_string writes no leading blank, so one is added.
            row.logicalCpus = " " + std::to_string(cpus);
        }
        lpar.weight = toSingle(LeadingNumber(row.weight));
        lpar.mips = LeadingNumber(row.mips);
        lpar.capped = row.capped ? "Y" : "N";
        lpar.name = row.name;
        ++n;
    }
}

} // namespace quellsim
