/*
 * Keeps the calibration screen's view record and the calibration tables in step. Opening fills the
 * first page from the general-purpose table. The type buttons and the paging button each store the
 * shown rows into the table of the type currently shown, and only then refill the rows. The table
 * is chosen from cal.shownType, so storing must come before shownType changes, or typed values
 * land in another type's table. Each row finds its workload again by reading its own wklnum text,
 * not its position.
 */
#include "run/calibration_screen.h"

#include <algorithm>

#include "common/number_format.h"
#include "common/numbers.h"
#include "sim/calibration_settings.h"

namespace quellsim {

namespace {

const char* captionOf(int type) {
    return type == 2   ? "Calibration Screen for XETA CPs"
           : type == 3 ? "Calibration Screen for YOTA CPs"
                       : "Calibration Screen for General Purpose CPs";
}

// The leading blank is part of the number text, so 7 gives " 7".
std::string numberText(int k) {
    return " " + std::to_string(k);
}

// Maps shownType to a table index 0..2, clamping stray values: 0 reads table 0 and 5 reads table
// 2.
int tableOf(const CalibrationSettings& cal) {
    return std::clamp<int>(cal.shownType, 1, 3) - 1;
}

// Fills workloads first..last into rows 0.. with the shown type's values and hides the rest.
void fillRows(CalibrationScreenView& view, const Model& model, const CalibrationSettings& cal, int first,
              int last, const char* mask) {
    const int t = tableOf(cal);
    int r = 0;
    // Stops at whichever comes first, `last` or the 20 rows; first 21 and last 45 fill the rows
    // with workloads 21..40.
    for (int k = first; k <= last && r < kCalibrationRows; ++k, ++r) {
        CalibrationRowView& row = view.rows[r];
        row.wklnum = numberText(k);
        row.wklnam = model.workloads[k].name.str();
        row.ctarg = formatMask(cal.target[t][k], mask);
        row.maxd = formatMask(cal.maxDifference[t][k], mask);
        row.visible = true;
    }
    // Hidden rows are skipped when storing, so they cannot write stale values back.
    for (; r < kCalibrationRows; ++r)
        view.rows[r].visible = false;
}

} // namespace

void openCalibrationScreen(CalibrationScreenView& view, const Model& model, CalibrationSettings& cal) {
    // Starts from a default record so nothing of a previous opening survives.
    view = CalibrationScreenView{};
    view.xetaEnabled = model.xeta.available == 1;
    view.yotaEnabled = model.yota.available == 1;
    view.caption = captionOf(1);
    // Set before fillRows so the first page reads the general table 0.
    cal.shownType = 1;
    view.numint = "100";
    const int n = workloadsInUse(model);
    // With no workloads in use the range is 1..0, nothing is filled and all rows are hidden.
    fillRows(view, model, cal, 1, std::min(n, kCalibrationRows), "##0.00");
    // The paging button appears only when the workloads do not fit on one page.
    view.nextVisible = n > kCalibrationRows;
    view.nextBelowRow = kCalibrationRows - 1;
}

void storeCalibrationRows(const CalibrationScreenView& view, CalibrationSettings& cal) {
    const int t = tableOf(cal);
    for (const CalibrationRowView& row : view.rows) {
        if (!row.visible)
            continue;
        const double k = LeadingNumber(row.wklnum);
        // The number is read back from the row's own text; one outside the tables names
        // no workload and is skipped rather than written past the end.
        if (!(k >= 1 && k <= kMaxWorkloads))
            continue;
        // The in-range number is truncated to its workload index.
        const int i = static_cast<int>(k);
        cal.target[t][i] = LeadingNumber(row.ctarg);
        cal.maxDifference[t][i] = LeadingNumber(row.maxd);
    }
}

bool showCalibrationType(CalibrationScreenView& view, CalibrationSettings& cal, int type) {
    // The caption is set even when that type is already shown.
    type = std::clamp(type, 1, 3);
    view.caption = captionOf(type);
    // Returning here skips the store, so clicking the shown type changes no table.
    if (cal.shownType == type)
        return false;
    // Stores under the old shownType, before it is replaced at the end.
    storeCalibrationRows(view, cal);
    const int t = type - 1;
    // Every row is rewritten, hidden ones included, as long as its number names a workload.
    for (CalibrationRowView& row : view.rows) {
        const double k = LeadingNumber(row.wklnum);
        if (!(k >= 1 && k <= kMaxWorkloads))
            continue;
        const int i = static_cast<int>(k);
        row.ctarg = formatMask(cal.target[t][i], "####.#0");
        row.maxd = formatMask(cal.maxDifference[t][i], "####.#0");
    }
    cal.shownType = static_cast<std::int16_t>(type);
    return true;
}

void pageCalibrationScreen(CalibrationScreenView& view, const Model& model, CalibrationSettings& cal) {
    storeCalibrationRows(view, cal);
    const int n = workloadsInUse(model);
    int first, last;
    // The caption toggles between the two pages; with 30 workloads "Next" shows 21..30 and sets
    // nextBelowRow to 9, and "Back" shows 1..20 with nextBelowRow 19.
    if (view.nextCaption == "Next") {
        view.nextCaption = "Back";
        first = kCalibrationRows + 1;
        last = n;
    } else {
        view.nextCaption = "Next";
        first = 1;
        last = std::min(n, kCalibrationRows);
    }
    // Clamped at 0 for the case where last lies below first.
    view.nextBelowRow = std::max(0, last - first);
    fillRows(view, model, cal, first, last, "####.#0");
}

std::int32_t calibrationSecondsPerPass(const std::string& numint) {
    return roundToInt32(LeadingNumber(numint));
}

std::vector<std::string> calibrationFieldHelp(const CalibrationScreenView& view, const std::string& field,
                                              int row) {
    if (field == "numint")
        return {"Field Name => Number of Simulated Seconds per Calibration",
                " ",
                "Description => This is the number of seconds that must be simulated before",
                "the Quellsim checks the Single CPU % Busy Target against the",
                "actual busy. If the difference between these values is greater than the",
                "Max % Difference, the Path Length is adjusted and the Calibration Run",
                "begins again. This test is made for each Batch Workload defined to the model."};
    // The row index is checked before view.rows is indexed.
    if (row < 0 || row >= kCalibrationRows)
        return {};
    // The closing ")\"" finishes the field name, giving "(Workload # 3)\"" for row text " 3".
    const std::string number = view.rows[row].wklnum + ")\"";
    if (field == "ctarg")
        return {"Field Name => Single CPU % Busy Target - (Workload #" + number, " ",
                "Description => Target Single CPU % Busy for this Batch Workload. During the",
                "Calibration, the Quellsim will adjust the Average Path", "Length until this target is met."};
    if (field == "maxd")
        return {"Field Name => Max % Difference - (Workload #" + number, " ",
                "Description => This is the maximum difference that will be allowed when "
                "comparing",
                "the Single CPU % Busy Target against the actual Busy achieved during the "
                "Calibration Run."};
    // Any other field has no help.
    return {};
}

} // namespace quellsim
