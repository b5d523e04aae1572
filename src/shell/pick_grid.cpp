#include "shell/pick_grid.h"

#include <QHideEvent>
#include <QShowEvent>

namespace quellsim {

PickGrid::PickGrid(QWidget* parent) : QTableWidget(parent) {}

void PickGrid::keyboardSearch(const QString& search) {
    if (search == QLatin1String(" "))
        return;
    QTableWidget::keyboardSearch(search);
}

void PickGrid::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    QWidget* focus = window()->focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        openedFrom_ = focus;
}

void PickGrid::hideEvent(QHideEvent* event) {
    QTableWidget::hideEvent(event);
    // Only a grid hidden by itself (a pick, a key) while it holds the focus gives it back; when
    // its window hides, the window keeps its own focus.
    if (!isHidden() || event->spontaneous())
        return;
    QWidget* focus = window()->focusWidget();
    if (focus != this && !isAncestorOf(focus))
        return;
    if (openedFrom_ && openedFrom_->isVisible() && openedFrom_->isEnabled() &&
        openedFrom_->window() == window()) {
        openedFrom_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing to go back to: the next control in the tab order, never a cell of this hidden
    // table (a table's own "next" is its next cell).
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (!isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

} // namespace quellsim
