/*
 * Helpers for the workload pages: showing or hiding a row's widgets together, choosing a
 * workload's user-count mask, and captioning and placing the page button.
 */
#include "screens/general/workload_page.h"

#include <QPushButton>

namespace quellsim {

void showWorkloadRow(std::initializer_list<QWidget*> widgets, bool shown) {
    for (QWidget* w : widgets)
        w->setHidden(!shown);
}

const char* workloadUsersMask(const Workload& w) {
    return w.transactionType.str() == "B" ? "####.00" : "####0";
}

// The button keeps its x and drops just below `under`; otherwise only its visibility changes.
void placeWorkloadPageButton(QPushButton* next, const WorkloadPageButton& button, const QWidget* under) {
    if (button.shown && under) {
        next->setText(button.saysNext ? "Next" : "Back");
        const QRect r = under->geometry();
        next->move(next->x(), r.y() + r.height());
    }
    next->setHidden(!button.shown);
}

} // namespace quellsim
