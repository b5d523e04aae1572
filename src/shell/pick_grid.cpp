#include "shell/pick_grid.h"

#include <QHideEvent>
#include <QShowEvent>

#include "shell/drop_down.h"

namespace quellsim {

PickGrid::PickGrid(QWidget* parent) : QTableWidget(parent) {}

void PickGrid::keyboardSearch(const QString& search) {
    if (search == QLatin1String(" "))
        return;
    QTableWidget::keyboardSearch(search);
}

bool PickGrid::leave(bool next) {
    const QPointer<QWidget> from = openedFrom_;
    if (isHidden() || !from || !from->isVisible() || !from->isEnabled() || from->window() != window())
        return false;
    // Folding gives the focus back to the control the grid was opened from.
    hide();
    from->setFocus(next ? Qt::OtherFocusReason : Qt::BacktabFocusReason);
    if (next)
        QWidget::focusNextPrevChild(true);
    return true;
}

void PickGrid::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    // A drop-down grid is a window of its own: the control it was opened from is in the window it
    // belongs to.
    QWidget* focus = ownerWindow(this)->focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        openedFrom_ = focus;
}

void PickGrid::hideEvent(QHideEvent* event) {
    QTableWidget::hideEvent(event);
    // Only a grid hidden by itself (a pick, a key) while it holds the focus gives it back; when
    // its window hides, the window keeps its own focus.
    if (!isHidden() || event->spontaneous())
        return;
    QWidget* owner = ownerWindow(this);
    if (isDropDown(this)) {
        // A window of its own: its window's focus stays on the control that had it, to which the
        // toolkit gives the keys back as the grid folds. Only where the window has none, the
        // control the grid was opened from takes it.
        if (!owner->focusWidget() && openedFrom_ && openedFrom_->isVisible() && openedFrom_->isEnabled() &&
            ownerWindow(openedFrom_) == owner)
            openedFrom_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* focus = owner->focusWidget();
    if (focus != this && !isAncestorOf(focus))
        return;
    if (openedFrom_ && openedFrom_->isVisible() && openedFrom_->isEnabled() &&
        openedFrom_->window() == owner) {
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
