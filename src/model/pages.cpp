/*
 * Computes the page layout of the workload and LPAR screens from a page's first row number and the
 * rows in use. The button functions derive the page through the rows functions first, so a first
 * number left beyond the table is corrected before buttons are placed.
 */
#include "model/pages.h"

#include <algorithm>

namespace quellsim {

PageRows workloadPageRows(int first, int count) {
    PageRows page;
    page.first = std::max(first, 1);
    // Example: 25 workloads from 21 show 5 rows; from 30 the negative count clamps to 0.
    page.shown = std::clamp(count - page.first + 1, 0, kWorkloadPageRows);
    return page;
}

WorkloadPageButton workloadPageButton(int first, int count) {
    WorkloadPageButton button;
    const PageRows page = workloadPageRows(first, count);
    if (count <= kWorkloadPageRows || page.shown == 0)
        return button;
    button.shown = true;
    // Any page not starting at 1 is treated as the second and shows Back.
    button.saysNext = page.first == 1;
    button.underRow = page.shown - 1;
    return button;
}

int otherWorkloadPage(int first) {
    return first == 1 ? kWorkloadPageRows + 1 : 1;
}

int lparPageStart(int first, int rowsInUse) {
    first = std::max(first, 1);
    rowsInUse = std::max(rowsInUse, 1);
    if (first <= rowsInUse)
        return first;
    // Rounds down to a page boundary: 40 rows with first 46 give 39 / 15 * 15 + 1 = 31.
    return (rowsInUse - 1) / kLparPageRows * kLparPageRows + 1;
}

PageRows lparPageRows(int first, int rowsInUse) {
    PageRows page;
    page.first = lparPageStart(first, rowsInUse);
    rowsInUse = std::max(rowsInUse, 1);
    page.shown = std::clamp(rowsInUse - page.first + 1, 0, kLparPageRows);
    return page;
}

LparPageButtons lparPageButtons(int first, int rowsInUse) {
    LparPageButtons buttons;
    if (rowsInUse <= kLparPageRows)
        return buttons;
    const PageRows page = lparPageRows(first, rowsInUse);
    buttons.shown = true;
    // Stays at row 0 even when the page shows nothing.
    buttons.underRow = std::max(page.shown, 1) - 1;
    if (page.first == 1) {
        buttons.nextEnabled = true;
    } else {
        buttons.backEnabled = true;
        // Example: 40 rows from 16 enable Next, since 40 > 30; from 31 they do not.
        buttons.nextEnabled = rowsInUse > page.first + kLparPageRows - 1;
    }
    return buttons;
}

int lparPageStep(int first, int step, int rowsInUse) {
    const int n = first + step;
    // Example: Next from 31 with 40 rows gives 46, beyond the table, so 0.
    if (n < 1 || n > rowsInUse)
        return 0;
    return n;
}

} // namespace quellsim
