/*
 * Records the last mouse button event on a picking control, and after a pick filters that window's
 * native window for the double-click interval, swallowing the rest of the double click.
 * `noteMouse` must come before `guard`; `guard` clears the note, so one mouse event backs one pick
 * only. `stop` removes the filter and emits `ended` a turn of the event loop later.
 */
#include "shell/double_click_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace quellsim {

namespace {
bool isMouseButton(const QEvent* event) {
    const QEvent::Type type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}
} // namespace

void DoubleClickGuard::noteMouse(const QEvent* event) {
    if (!isMouseButton(event))
        return;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    mouseAt_ = mouse->globalPosition();
    mouseTime_ = mouse->timestamp();
    mouseWasDoubleClick_ = event->type() == QEvent::MouseButtonDblClick;
    mouseSeen_ = true;
}

bool DoubleClickGuard::guard(const QWidget* window) {
    // Ends any earlier watch first, so only one window is filtered at a time.
    stop();
    QWindow* handle = window ? window->window()->windowHandle() : nullptr;
    const bool seen = mouseSeen_;
    mouseSeen_ = false;
    if (!handle || !seen)
        return false;
    guarded_ = handle;
    pickAt_ = mouseAt_;
    pickTime_ = mouseTime_;
    // Picked by the double click itself: its release is still to come.
    swallowRelease_ = mouseWasDoubleClick_;
    handle->installEventFilter(this);
    // Numbers the watch: guard sets watch_ to 3, a later stop makes it 4, and this timer then
    // finds 3 ≠ 4 and leaves the newer watch alone.
    const int watch = ++watch_;
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this, [this, watch] {
        if (watch == watch_)
            stop();
    });
    return true;
}

void DoubleClickGuard::stop() {
    if (!guarded_)
        return;
    guarded_->removeEventFilter(this);
    guarded_ = nullptr;
    swallowRelease_ = false;
    ++watch_;
    // After the event that ended the watch has reached the window as it stands.
    QTimer::singleShot(0, this, [this] { emit ended(); });
}

bool DoubleClickGuard::isRestOfPickingClick(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QStyleHints* hints = QGuiApplication::styleHints();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press within the interval and the double-click distance of the pick is the second
        // click; its release is marked to be swallowed too.
        if (mouse->timestamp() - pickTime_ <= static_cast<unsigned long>(hints->mouseDoubleClickInterval()) &&
            (mouse->globalPosition() - pickAt_).manhattanLength() <= hints->mouseDoubleClickDistance()) {
            swallowRelease_ = true;
            return true;
        }
        stop();
        return false;
    case QEvent::MouseButtonRelease:
        // Only a release owed by a swallowed press or by the picking double click is taken, and
        // taking it ends the watch.
        if (!swallowRelease_)
            return false;
        stop();
        return true;
    default:
        return false;
    }
}

bool DoubleClickGuard::eventFilter(QObject* watched, QEvent* event) {
    if (guarded_ && watched == guarded_.data() && isMouseButton(event))
        return isRestOfPickingClick(event);
    return false;
}

} // namespace quellsim
