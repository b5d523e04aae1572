#include "shell/wizard_processor_grid.h"

#include <QKeyEvent>

#include "shell/app_context.h"
#include "shell/drop_down.h"

namespace quellsim {

WizardProcessorGrid::WizardProcessorGrid(AppContext& app, QWidget* parent)
    : ProcessorGrid(parent, app.scale.fontSize) {
    makeDropDown();
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit picked(row + 1); });
}

void WizardProcessorGrid::rowsLoaded() {
    if (isVisible())
        open();
}

void WizardProcessorGrid::changeEvent(QEvent* event) {
    ProcessorGrid::changeEvent(event);
    // The rows and the header are as high as the font.
    if (event->type() == QEvent::FontChange && isVisible())
        open();
}

void WizardProcessorGrid::open(QWidget* opener) {
    openUnder(opener);
}

void WizardProcessorGrid::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && currentRow() >= 0) {
        emit picked(currentListRow());
        return;
    }
    ProcessorGrid::keyReleaseEvent(event);
}

void WizardProcessorGrid::focusOutEvent(QFocusEvent* event) {
    ProcessorGrid::focusOutEvent(event);
    // In its window's Tab order the grid is left for the window's other controls and stays open:
    // the window says what folds it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
        !isDropDownInTabOrder(this))
        hide();
}

} // namespace quellsim
