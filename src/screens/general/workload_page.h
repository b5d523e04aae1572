#pragma once
// What the workload screens of every type share: one page of up to 20 workloads, filled from the
// model and stored back row by row, with the page button under the last row shown. Each screen
// keeps its own columns; the shared ones (number, name, path length, arrival rate, I/O rate,
// users and type) are filled alike.

#include <initializer_list>

#include <QLineEdit>

#include "model/model.h"
#include "model/pages.h"
#include "shell/screen_text.h"

class QPushButton;
class QWidget;

namespace quellsim {

void showWorkloadRow(std::initializer_list<QWidget*> widgets, bool shown);

// The mask of a workload's user count: a batch workload's count is a job rate with decimals.
const char* workloadUsersMask(const Workload& w);

// The page button says Next or Back and stands under the row `under`, or is hidden.
void placeWorkloadPageButton(QPushButton* next, const WorkloadPageButton& button, const QWidget* under);

// The shared columns of a row from workload `n`, with the path length of the page's type.
template <class Row> void showWorkloadColumns(const Row& row, int n, const Workload& w, double pathLength) {
    row.wklnum->setText(masked(n, "#0"));
    row.wklname->setText(qtext(w.name.trimmed()));
    row.plnth->setText(masked(pathLength, "#####.0000"));
    row.arriv->setText(masked(w.arrivalRate, "###0.00"));
    row.iorate->setText(masked(w.ioRate, "###0"));
    row.numterm->setText(masked(w.userCount, workloadUsersMask(w)));
    row.type->setText(qtext(w.transactionType.trimmed()));
}

// The page from workload `first` on: `fillRow(row, n, workload)` for each row that shows one,
// `showRow(row, shown)` for every row, then the page button under the last row shown.
template <class Screen, class FillRow, class ShowRow>
void fillWorkloadPage(Screen& screen, const Model& m, int first, FillRow fillRow, ShowRow showRow) {
    screen.markFilled();
    const int count = workloadsInUse(m);
    const PageRows page = workloadPageRows(first, count);
    for (int r = 0; r < Screen::kRows; ++r) {
        const auto& row = screen.row(r);
        const bool shown = r < page.shown;
        if (shown) {
            const int n = page.first + r;
            fillRow(row, n, m.workloads[n]);
        }
        showRow(row, shown);
    }
    const WorkloadPageButton button = workloadPageButton(first, count);
    placeWorkloadPageButton(screen.nextButton(), button,
                            button.shown ? screen.row(button.underRow).wklname : nullptr);
}

// `storeRow(row, workload)` for each row the page shows, in order; the first hidden row, or one
// whose number names no workload, ends the page.
template <class Screen, class StoreRow>
void storeWorkloadPage(const Screen& screen, Model& m, StoreRow storeRow) {
    for (int r = 0; r < Screen::kRows; ++r) {
        const auto& row = screen.row(r);
        if (row.wklnum->isHidden())
            break;
        const int n = valInt16(row.wklnum->text());
        if (n < 1 || n > kMaxWorkloads)
            break;
        storeRow(row, m.workloads[n]);
    }
}

} // namespace quellsim
