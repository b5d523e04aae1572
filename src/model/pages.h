#pragma once
// Page arithmetic of the table screens: which rows a page shows, where its page buttons stand
// and which page a step or a refill lands on. A page is named by the number of its first row.

namespace quellsim {

inline constexpr int kWorkloadPageRows = 20;
inline constexpr int kLparPageRows = 15;

struct PageRows {
    int first = 1; // number shown in screen row 0
    int shown = 0; // rows filled from the top; the rest of the page is hidden
};

// The rows a workload page starting at `first` shows. A first number beyond the count shows no
// row at all; a first number below 1 is taken as 1, so no fill ever reaches row 0 or below.
PageRows workloadPageRows(int first, int count);

// The page button under the workload rows: hidden up to 20 workloads and on a page that shows
// nothing; else "Next" on the first page and "Back" on the second, under the last row shown.
struct WorkloadPageButton {
    bool shown = false;
    bool saysNext = true;
    int underRow = 0; // screen row it stands under
};
WorkloadPageButton workloadPageButton(int first, int count);

// The other workload page: 21 from the first page, 1 from any other.
int otherWorkloadPage(int first);

// The first LPAR of the page a fill at `first` shows. A page beyond the rows in use (left
// behind when the table shrinks) goes to the table's last page (1, 16, 31 or 46).
int lparPageStart(int first, int rowsInUse);
PageRows lparPageRows(int first, int rowsInUse);

// Back and Next of the LPAR screen.
struct LparPageButtons {
    bool shown = false;
    int underRow = 0; // screen row they stand under
    bool backEnabled = false;
    bool nextEnabled = false;
};
LparPageButtons lparPageButtons(int first, int rowsInUse);

// The page Back (-15) or Next (+15) moves to, or 0 when there is none and the step beeps.
int lparPageStep(int first, int step, int rowsInUse);

} // namespace quellsim
