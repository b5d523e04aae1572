#include "shell/wizard_processor_grid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/screen_fit.h"

namespace quellsim {

WizardProcessorGrid::WizardProcessorGrid(AppContext& app, QWidget* parent)
    : ProcessorGrid(parent, app.scale.fontSize), app_(app) {
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit picked(row + 1); });
    hide();
}

void WizardProcessorGrid::open() {
    const QSize before = window()->size();
    const QPoint placed = window()->pos();
    show();
    showRowsWhole();
    if (window()->size() != before && windowGrown_.isEmpty()) {
        windowBefore_ = before;
        windowGrown_ = window()->size();
        placedBefore_ = placed;
        placedGrown_ = window()->pos();
    }
    raise();
    setFocus(Qt::OtherFocusReason);
}

int WizardProcessorGrid::heightForRows(int rows) const {
    const int shown = std::clamp(rows, 0, rowCount());
    int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height();
    for (int r = 0; r < shown; ++r)
        height += rowHeight(r);
    return height;
}

void WizardProcessorGrid::showRowsWhole() {
    // The grid is laid out beside the rows of its screen and hidden until now: left to the
    // layout it gets only their height, which with one or two rows is one grid row and a sliver.
    QWidget* win = window();
    if (QLayout* layout = win->layout())
        layout->activate();
    int screenHeight = static_cast<int>(app_.scale.availableHeight);
    if (screenHeight <= 0) {
        QScreen* screen = win->screen() ? win->screen() : QGuiApplication::primaryScreen();
        screenHeight = screen ? screen->availableGeometry().height() : 0;
    }
    // The room: the window may grow to the screen's usable height; what else it holds stays.
    const int room = screenHeight - kWindowFrameAllowance - (win->height() - height());
    // Whole rows only, one at least.
    int wanted = heightForRows(0);
    for (int r = 0; r < rowCount() && (r == 0 || wanted + rowHeight(r) <= room); ++r)
        wanted += rowHeight(r);
    setMinimumHeight(wanted);
    if (QLayout* layout = win->layout())
        layout->activate();
    if (win->isVisible())
        keepWithinScreen(win);
}

void WizardProcessorGrid::hideEvent(QHideEvent* event) {
    ProcessorGrid::hideEvent(event);
    // Only the grid closing itself: when its window hides, the grid stays open with it.
    if (event->spontaneous() || !isHidden() || windowGrown_.isEmpty())
        return;
    // Unless the person has resized the window meanwhile.
    QWidget* win = window();
    if (win->size() == windowGrown_) {
        // The window's minimum still counts the grid until its layout has seen it go.
        if (QLayout* layout = win->layout()) {
            layout->invalidate();
            layout->activate();
        }
        win->resize(windowBefore_);
        // Moved up to fit while it was grown, over the main window's menu bar if need be, it is
        // back where the person had it, unless they have moved it since.
        if (win->pos() == placedGrown_)
            win->move(placedBefore_);
    }
    windowBefore_ = windowGrown_ = QSize();
    if (win->isVisible())
        keepWithinScreen(win);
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
