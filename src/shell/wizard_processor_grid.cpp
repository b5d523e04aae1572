#include "shell/wizard_processor_grid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "shell/app_context.h"

namespace quellsim {

namespace {
// The grid's room is at most this share of the screen's usable width and height: the window's
// fields keep the rest, and the window with the grid fits under the main window's menu bar, below
// the maximised main window's own title bar too (the Build screen at 1024x768 with its sideways
// scroll bar).
constexpr double kScreenWidthShare = 0.3;
constexpr double kScreenHeightShare = 0.2;
// Whole rows in sight: enough to choose among neighbours, few enough to find the one wanted.
constexpr int kFewestRows = 3;
constexpr int kMostRows = 10;
} // namespace

WizardProcessorGrid::WizardProcessorGrid(AppContext& app, QWidget* parent)
    : ProcessorGrid(parent, app.scale.fontSize), app_(app), clickGuard_(new DoubleClickGuard(this)) {
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The screen folds the grid on a pick: the second click of a double click would land on
        // whatever lies under the mouse once the grid has gone.
        clickGuard_->guard(this);
        emit picked(row + 1);
    });
    // The layout gives the grid its room exactly: a taller grid would cut its last row in sight.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    reserveRoom();
    hide();
}

void WizardProcessorGrid::reserveRoom() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const int screenWidth =
        app_.scale.availableWidth > 0 ? static_cast<int>(app_.scale.availableWidth) : available.width();
    const int screenHeight =
        app_.scale.availableHeight > 0 ? static_cast<int>(app_.scale.availableHeight) : available.height();
    // A table of wide descriptions scrolls sideways rather than widen the window past its share.
    if (screenWidth > 0)
        limitWidth(static_cast<int>(screenWidth * kScreenWidthShare));
    // A grid whose columns may be wider than it keeps its scroll bar under them: the room counts
    // it, and a grid given more width than it asked for would show part of one more row there.
    setHorizontalScrollBarPolicy(scrollsSideways() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    const int header = 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                       (scrollsSideways() ? horizontalScrollBar()->sizeHint().height() : 0);
    const int row = std::max(1, rowCount() > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize());
    const int fit =
        screenHeight > 0 ? (static_cast<int>(screenHeight * kScreenHeightShare) - header) / row : kMostRows;
    rowsInSight_ = std::clamp(fit, kFewestRows, kMostRows);
    setFixedHeight(header + rowsInSight_ * row);
}

void WizardProcessorGrid::rowsLoaded() {
    reserveRoom();
}

void WizardProcessorGrid::changeEvent(QEvent* event) {
    ProcessorGrid::changeEvent(event);
    // The rows and the header are as high as the font.
    if (event->type() == QEvent::FontChange)
        reserveRoom();
}

void WizardProcessorGrid::open() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

bool WizardProcessorGrid::viewportEvent(QEvent* event) {
    clickGuard_->noteMouse(event);
    return ProcessorGrid::viewportEvent(event);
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
