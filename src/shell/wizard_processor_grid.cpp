#include "shell/wizard_processor_grid.h"

#include <QKeyEvent>

#include "shell/app_context.h"

namespace quellsim {

WizardProcessorGrid::WizardProcessorGrid(AppContext& app, QWidget* parent)
    : ProcessorGrid(parent, app.scale.fontSize) {
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit picked(row + 1); });
    hide();
}

void WizardProcessorGrid::open() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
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
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        hide();
}

} // namespace quellsim
