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
#include "shell/tool_window.h"

namespace quellsim {

namespace {
// The window manager's frame at each side of a window, as the screen fit allows for it.
constexpr int kSideFrame = 4;
} // namespace

WizardProcessorGrid::WizardProcessorGrid(AppContext& app, QWidget* parent)
    : ProcessorGrid(parent, app.scale.fontSize), app_(app), clickGuard_(new DoubleClickGuard(this)) {
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The screen folds the grid on a pick: the second click of a double click would land on
        // whatever lies under the mouse once the window has shrunk.
        clickGuard_->guard(this);
        emit picked(row + 1);
    });
    connect(clickGuard_, &DoubleClickGuard::ended, this, [this] {
        if (isHidden() && !clickGuard_->guarding())
            giveRoomBack();
    });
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

void WizardProcessorGrid::showRowsWhole() {
    // The grid is laid out beside the rows of its screen and hidden until now: left to the
    // layout it gets only their height, which with one or two rows is one grid row and a sliver.
    QWidget* win = window();
    QScreen* screen = win->screen() ? win->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The width first: a table of wide descriptions must not make the window wider than the
    // screen; the grid gives way and scrolls sideways.
    limitWidth(QWIDGETSIZE_MAX);
    if (QLayout* layout = win->layout())
        layout->activate();
    int screenWidth = static_cast<int>(app_.scale.availableWidth);
    if (screenWidth <= 0)
        screenWidth = available.width();
    const int sides = std::max(win->frameGeometry().width() - win->width(), 2 * kSideFrame);
    const int excess = win->minimumSizeHint().width() + sides - screenWidth;
    if (screenWidth > 0 && excess > 0) {
        limitWidth(minimumWidth() - excess);
        if (QLayout* layout = win->layout())
            layout->activate();
    }
    int screenHeight = static_cast<int>(app_.scale.availableHeight);
    if (screenHeight <= 0)
        screenHeight = available.height();
    // The room: the window may grow to the screen's usable height; what else it holds stays.
    const int room = screenHeight - kWindowFrameAllowance - (win->height() - height());
    // Whole rows only, one at least.
    setMinimumHeight(wholeRowsHeight(room));
    if (QLayout* layout = win->layout())
        layout->activate();
    if (win->isVisible())
        keepWithinScreen(win);
}

void WizardProcessorGrid::hideEvent(QHideEvent* event) {
    ProcessorGrid::hideEvent(event);
    // Only the grid closing itself: when its window hides, the grid stays open with it.
    if (event->spontaneous() || !isHidden() || clickGuard_->guarding())
        return;
    giveRoomBack();
}

bool WizardProcessorGrid::viewportEvent(QEvent* event) {
    clickGuard_->noteMouse(event);
    return ProcessorGrid::viewportEvent(event);
}

void WizardProcessorGrid::giveRoomBack() {
    if (windowGrown_.isEmpty())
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
        // Moved to fit while it was grown, over the main window's menu bar if need be, it is back
        // where the person had it when it would stay there (unless they have moved it since);
        // else it keeps its place, so that its fields do not move under the mouse.
        if (win->pos() == placedGrown_ && !usableArea(win).contains(win->frameGeometry()))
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
