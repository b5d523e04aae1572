#include "shell/tool_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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
    if (!window->isVisible())
        placeBelowMenuBar(window);
    bringForward(window);
}

namespace {

// Places a window again once the window manager has framed it, where its frame then lies over the
// main window's menu bar or beyond the screen although it fits below the menu bar: before its
// first showing only an allowance stands for the frame, which may be larger than the real one and
// make a window that fits with its real frame seem too tall for the room below the menu bar. The
// frame comes however long after the showing the window manager gets to it (on a busy machine,
// long after), and the toolkit learns of it without telling anyone: the window looks for it when
// it moves, changes size or is activated, and at every look meanwhile, until it is framed or
// hidden.
constexpr const char* kPlaceWhenFramed = "placeWhenFramed";

class PlaceWhenFramed : public QObject {
  public:
    explicit PlaceWhenFramed(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        look_.setInterval(kLookInterval);
        connect(&look_, &QTimer::timeout, this, [this] { check(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            look_.start();
            checkSoon();
            break;
        case QEvent::Hide:
            look_.stop();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ActivationChange:
            checkSoon();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    // How often a window not yet framed looks for its frame.
    static constexpr int kLookInterval = 20;

    void checkSoon() {
        if (!look_.isActive() || pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            check();
        });
    }
    void check() {
        if (!look_.isActive())
            return;
        // A maximised window stands where the window manager puts it.
        if (!window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) {
            look_.stop();
            return;
        }
        // Framed, and seen at a size its layout allows (not the passing one of its making).
        const QSize size = window_->size();
        if (!windowFrame(window_) || size != size.expandedTo(window_->minimumSize()))
            return;
        look_.stop();
        const QRect frame = currentFrameGeometry(window_);
        const QRect area = usableArea(window_);
        if (!area.contains(frame) && frame.height() <= area.height())
            centreOnScreen(window_);
    }

    QWidget* window_;
    QTimer look_;
    bool pending_ = false;
};

} // namespace

QRect currentFrameGeometry(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!window->isWindow() || !window->isVisible() || !handle || window->windowType() == Qt::Popup)
        return window->frameGeometry();
    // Asked of the window system at every call: it learns of a frame as the window manager puts it.
    return window->geometry().marginsAdded(handle->frameMargins());
}

std::optional<QMargins> windowFrame(const QWidget* window) {
    if (!window || !window->isVisible())
        return std::nullopt;
    const QRect inside = window->geometry();
    const QRect frame = currentFrameGeometry(window);
    const QMargins edges(inside.left() - frame.left(), inside.top() - frame.top(),
                         frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const bool fits = edges.left() >= 0 && edges.right() >= 0 && edges.bottom() >= 0 &&
                      edges.top() >= std::max({edges.left(), edges.right(), edges.bottom()});
    if (!fits || edges.top() == 0)
        return std::nullopt;
    return edges;
}

void placeBelowMenuBar(QWidget* window) {
    // Laid out for the whole screen's height; below the menu bar it gives up what its layout can
    // spare, so that the menu bar stays in reach.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const int room = usableArea(window).height() - kWindowFrameAllowance;
    if (window->height() > room)
        window->resize(window->width(), std::max(window->minimumSizeHint().height(), room));
    centreOnScreen(window);
    // One watcher a window, however often it is placed.
    if (!window->property(kPlaceWhenFramed).toBool()) {
        window->setProperty(kPlaceWhenFramed, true);
        new PlaceWhenFramed(window);
    }
}

void bringForward(QWidget* window) {
    // A window shown anew starts on its first field as it is shown; one already open is switched
    // back to, and its activation gives the focus back to the control the person left.
    window->show();
    window->raise();
    if (QWindow* handle = window->windowHandle(); handle && QGuiApplication::focusWindow() != handle)
        handle->requestActivate();
}

namespace {

// Names to the window system the window a window of its own is kept in front of, as the window is
// shown: its window in the window system is made then. Asked for earlier (by its id), a window
// with a parent makes every other part of that parent a window of the window system too (the
// toolkit's native siblings): the main window's menu bar and work area would each take the
// activation and the focus apart from the main window.
class FrontOf : public QObject {
  public:
    explicit FrontOf(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    static FrontOf* of(QWidget* window) {
        for (QObject* child : window->children())
            if (auto* front = dynamic_cast<FrontOf*>(child))
                return front;
        return new FrontOf(window);
    }

    void setOwner(QWidget* ownerWindow) {
        if (owner_ == ownerWindow)
            return;
        QObject::disconnect(ownerGone_);
        owner_ = ownerWindow;
        // An owner that goes leaves the window to its parent's window: a window manager lets a
        // window whose owner went fall behind every other.
        ownerGone_ = connect(ownerWindow, &QObject::destroyed, this, [this] {
            owner_ = nullptr;
            showAnewIfChanged();
        });
    }

    // A shown window is shown anew for the window manager to learn of its new owner.
    void showAnewIfChanged() {
        if (window_->isVisible() && changes()) {
            window_->hide();
            window_->show();
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Sent before the window system shows the window, which reads its owner then.
        if (event->type() == QEvent::Show && changes())
            window_->windowHandle()->setTransientParent(ownerHandle());
        return false;
    }

  private:
    QWindow* ownerHandle() const {
        const QWidget* owner = owner_                    ? owner_.data()
                               : window_->parentWidget() ? window_->parentWidget()->window()
                                                         : nullptr;
        return owner ? owner->windowHandle() : nullptr;
    }
    bool changes() const {
        const QWindow* handle = window_->windowHandle();
        QWindow* owner = ownerHandle();
        return handle && owner && handle->transientParent() != owner;
    }

    QWidget* window_;
    QPointer<QWidget> owner_;
    QMetaObject::Connection ownerGone_;
};

} // namespace

QWidget* keptInFrontOf(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !handle->transientParent())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == handle->transientParent())
            return top;
    return nullptr;
}

void keepInFrontOf(QWidget* window, QWidget* owner) {
    if (!window || !owner || !window->isWindow())
        return;
    QWidget* ownerWindow = owner->window();
    if (ownerWindow == window)
        return;
    FrontOf* front = FrontOf::of(window);
    front->setOwner(ownerWindow);
    front->showAnewIfChanged();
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
