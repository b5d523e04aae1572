#include "shell/tool_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"

namespace quellsim {

void makeToolWindow(QWidget* window, const AppContext& app, bool sizeButtons) {
    if (!window || window->parentWidget() || !app.screens || !app.screens->mdiArea())
        return;
    makeToolWindowOf(window, app.screens->mdiArea()->window(), sizeButtons);
}

void makeToolWindowOf(QWidget* window, QWidget* owner, bool sizeButtons) {
    if (!window || window->parentWidget() || !owner)
        return;
    QWidget* ownerWindow = owner->window();
    if (ownerWindow == window)
        return;
    // A new parent takes the focus from the control the window was to open on; it is given back.
    const QPointer<QWidget> focus = window->focusWidget();
    // A dialog's type: window managers keep a dialog in front of the window it belongs to (X's
    // WM_TRANSIENT_FOR), where a plain window of its own goes behind the maximised main window
    // at the first click outside it.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (sizeButtons)
        flags |= Qt::WindowMinMaxButtonsHint;
    window->setParent(ownerWindow, flags);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void showToolWindow(QWidget* window, const AppContext& app) {
    makeToolWindow(window, app);
    if (!window->isVisible()) {
        // Laid out for the whole screen's height; below the menu bar it gives up what its layout
        // can spare, so that the menu bar stays in reach.
        const int room = usableArea(window).height() - kWindowFrameAllowance;
        if (window->height() > room)
            window->resize(window->width(), std::max(window->minimumSizeHint().height(), room));
        centreOnScreen(window);
    }
    bringForward(window);
}

void bringForward(QWidget* window) {
    window->show();
    window->raise();
    if (QWindow* handle = window->windowHandle(); handle && QGuiApplication::focusWindow() != handle)
        handle->requestActivate();
}

void keepInFrontOf(QWidget* window, QWidget* owner) {
    if (!window || !owner || !window->isWindow())
        return;
    QWidget* ownerWindow = owner->window();
    if (ownerWindow == window)
        return;
    // Both need their windows in the window system to name one as the other's owner.
    window->winId();
    ownerWindow->winId();
    QWindow* handle = window->windowHandle();
    QWindow* ownerHandle = ownerWindow->windowHandle();
    if (!handle || !ownerHandle || handle->transientParent() == ownerHandle)
        return;
    const bool shown = window->isVisible();
    if (shown)
        window->hide();
    handle->setTransientParent(ownerHandle);
    if (shown)
        window->show();
    // An owner that goes leaves the window to its parent: a window manager lets a window whose
    // owner went fall behind every other.
    const QPointer<QWidget> kept = window;
    QObject::connect(ownerWindow, &QObject::destroyed, window, [kept] {
        // Unless it belongs to another window by now.
        if (kept && kept->parentWidget() && kept->windowHandle() && !kept->windowHandle()->transientParent())
            keepInFrontOf(kept, kept->parentWidget());
    });
}

RunsStartedFrom::RunsStartedFrom(const AppContext& app, QWidget* window)
    : screens_(app.screens), previous_(app.screens ? app.screens->runWindow() : nullptr) {
    if (screens_)
        screens_->setRunWindow(window ? window->window() : nullptr);
}

RunsStartedFrom::~RunsStartedFrom() {
    if (screens_)
        screens_->setRunWindow(previous_);
}

QWidget* runStartWindow(const AppContext& app) {
    if (!app.screens)
        return nullptr;
    if (QWidget* w = app.screens->runWindow(); w && w->isVisible())
        return w;
    return app.screens->mdiArea() ? app.screens->mdiArea()->window() : nullptr;
}

namespace {

// The main window a window of its own belongs to: through its owners (a help window opened from
// a dialog of a tool window belongs to the main window too), or, for a dialog that has none, the
// program's main window.
const QMainWindow* mainWindowOf(const QWidget* window) {
    for (const QWidget* w = window->parentWidget(); w; w = w->window()->parentWidget())
        if (const auto* main = qobject_cast<const QMainWindow*>(w->window()))
            return main;
    if (window->parentWidget() || window->windowType() != Qt::Dialog)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

} // namespace

QRect usableArea(const QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QRect area = screen->availableGeometry();
    const QMainWindow* main = mainWindowOf(window);
    if (!main || !main->isVisible() || main->isMinimized())
        return area;
    const QWidget* menu = main->menuWidget();
    if (!menu || !menu->isVisible())
        return area;
    const QRect bar(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    // Along the top: the main window maximised or placed at the top, its title bar above the menus.
    if (bar.top() > area.top() + kWindowFrameAllowance || bar.bottom() >= area.bottom())
        return area;
    area.setTop(std::max(area.top(), bar.bottom() + 1));
    return area;
}

QRect usableAreaFor(const QWidget* window, int frameHeight) {
    const QRect below = usableArea(window);
    if (frameHeight <= below.height())
        return below;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : below;
}

} // namespace quellsim
