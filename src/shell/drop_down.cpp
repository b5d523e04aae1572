#include "shell/drop_down.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

#include "shell/window_keys.h"

namespace quellsim {

namespace {

bool hasKeys(const QWidget* part);

// On X, the toolkit hears where the keys go from the X server's FocusOut and FocusIn, which the
// server sends together as the keys pass from one window to another. Handling a FocusOut, the
// toolkit waits a tenth of a second for a FocusIn; where it has handled none by then, it takes the
// keys as gone from the program: it folds every popup (a grid opened a moment before, the key a
// person typed into it lost with it) and tells every window so, and a drop-down in its window's Tab
// order folds as the keys go to no window of the program. On a busy machine the program may handle
// that FocusIn later, the keys never having left it. So the toolkit is not given a FocusOut after
// which the X server has the keys in another window of the program, or the program's popup has
// taken them by its grab: it learns where they went from that window's FocusIn, which follows. A
// FocusOut that takes the keys out of the program reaches it as before.
class KeysWithinProgram : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit KeysWithinProgram(QObject* app) : QObject(app) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* out = static_cast<const xcb_focus_out_event_t*>(message);
        // The toolkit leaves aside the keys going to the window under the pointer.
        if ((out->response_type & 0x7f) != XCB_FOCUS_OUT || out->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        // A grab takes the keys where the X server's focus stays: the program's own is its popup's.
        if (out->mode == XCB_NOTIFY_MODE_GRAB)
            return QApplication::activePopupWidget() != nullptr;
        return windowWithKeysOnX() != nullptr;
    }
};

// Keeps the toolkit from taking the keys passing between the program's windows for keys gone, once
// for the program, on X.
void keepKeysWithinProgram() {
    static QPointer<KeysWithinProgram> keeper;
    QCoreApplication* app = QCoreApplication::instance();
    if (keeper || !app || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    keeper = new KeysWithinProgram(app);
    app->installNativeEventFilter(keeper);
}

// Tells the toolkit that `window`, one of the program's windows on X, has the keys, as the toolkit
// tells itself: with the window manager's "active window" message, sent to the program alone.
void tellToolkitKeysAreIn(xcb_connection_t* c, xcb_window_t window) {
    static const xcb_atom_t activeWindow = [c] {
        static const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    if (activeWindow == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    // Sent with no event mask: the X server hands it only to the window's own program.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// Gives the keys to `part`, a drop-down that is a window of its own, at once. On X the toolkit
// asks the server for them with the last time it heard from it, which may be older than the
// window manager's last handing of the keys (to the window just shown, say): the server then
// ignores the request and the keys stay where they were. A drop-down left alone by the window
// manager may ask for them as of now.
//
// The toolkit may also take a window as having the keys that has them not: it asks the window
// manager to make a modal window active as the keys leave a window that the modal one blocks, and
// as it maps the modal one, and it takes the copy of its own request that the X server sends it
// back as the window manager's answer. Where the drop-down took the keys meanwhile, from the window
// blocked (a drop-down opened again with its modal window, before the window manager handed that
// window the keys), the X server keeps them in the drop-down while the toolkit sends what is typed
// to the modal window, and asking the server for keys the drop-down has changes nothing: the
// toolkit is told where they are instead.
void giveKeysNow(QWidget* part) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection() && part->isVisible() &&
        part->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
        QWindow* handle = part->windowHandle();
        if (QGuiApplication::focusWindow() != handle && windowWithKeysOnX() == handle) {
            tellToolkitKeysAreIn(x11->connection(), static_cast<xcb_window_t>(part->winId()));
            xcb_flush(x11->connection());
        } else {
            giveKeysOnX(handle);
        }
        return;
    }
    part->activateWindow();
}

// Tells `acted` of the first key or mouse button a person presses in any window of the program,
// with the control it went to, then tells no more.
class FirstInputWatch : public QObject {
  public:
    FirstInputWatch(QObject* parent, std::function<void(QObject*, QEvent::Type)> acted)
        : QObject(parent), acted_(std::move(acted)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The window's copy of the event comes first; the control's own says where it went.
        if (acted_ && watched->isWidgetType() &&
            (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
             type == QEvent::MouseButtonDblClick)) {
            qApp->removeEventFilter(this);
            // Called once: it may end this watch.
            auto acted = std::move(acted_);
            acted_ = nullptr;
            acted(watched, type);
        }
        return false;
    }

  private:
    std::function<void(QObject*, QEvent::Type)> acted_;
};

// Tells `pressed` of every Tab and Shift+Tab a person presses anywhere in the program, before the
// control it goes to moves the focus, for as long as it lives.
class TabKeyWatch : public QObject {
  public:
    TabKeyWatch(QObject* parent, std::function<void()> pressed)
        : QObject(parent), pressed_(std::move(pressed)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                pressed_();
        }
        return false;
    }

  private:
    std::function<void()> pressed_;
};

// Folds a drop-down when its window hides (a popup is a window of its own and would stay on the
// screen), and opens it again with the window where it stays open across the hiding; folds it when
// a click outside it reaches it.
class DropDownKeeper : public QObject {
  public:
    explicit DropDownKeeper(QWidget* part) : QObject(part), part_(part) { part->installEventFilter(this); }

    void reopenWith(std::function<void()> reopen) { reopen_ = std::move(reopen); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == part_) {
            switch (event->type()) {
            case QEvent::Show:
                watchOwner();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // A click outside an open popup reaches the popup itself; a control that takes its
                // own clicks (a grid) would not fold for it as a plain popup does.
                if (!part_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                    part_->close();
                    return true;
                }
                break;
            default:
                break;
            }
        } else if (watched == owner_ && part_) {
            if (event->type() == QEvent::Hide) {
                reopenPending_ = reopen_ && part_->isVisible();
                part_->hide();
                keysDue_ = false;
            } else if (event->type() == QEvent::WindowActivate && reopenPending_ && owner_->isVisible()) {
                reopenPending_ = false;
                // Once the window shown again has the keys: opened before, the drop-down would keep
                // the toolkit from making the window active, and the keys would go nowhere once it
                // folds.
                QTimer::singleShot(0, this, [this] {
                    if (part_ && owner_ && owner_->isVisible() && !part_->isVisible()) {
                        reopen_();
                        keepKeysInPart();
                    }
                });
            } else if (event->type() == QEvent::WindowActivate && keysDue_ && part_->isVisible() &&
                       isDropDownInTabOrder(part_) && !hasKeys(part_)) {
                // The window made active again, by no act of the person's: the window manager
                // handing it the keys late, as it may for a window just shown (a modal one asks it
                // for them once more as it is mapped). The keys the drop-down had go back to it,
                // where the person saw them, rather than to the window's first field.
                handedBack_ = true;
                giveKeysNow(part_);
            } else if (event->type() == QEvent::Move && reopen_ && part_->isVisible()) {
                // A window shown again may yet be placed by the window manager once the drop-down
                // has opened with it: the drop-down goes where the window went.
                reopen_();
            }
        }
        return false;
    }

  private:
    // The drop-down opened again with its window has the keys until the person does something:
    // a key or a click anywhere. A click on a control of its window that made the window active
    // at the same time, where the keys were just handed back to the drop-down, gives them to the
    // window after all, with the focus on the control clicked.
    void keepKeysInPart() {
        if (!part_ || !part_->isVisible() || !isDropDownInTabOrder(part_))
            return;
        keysDue_ = true;
        handedBack_ = false;
        delete inputWatch_;
        inputWatch_ = new FirstInputWatch(this, [this](QObject* to, QEvent::Type type) {
            const bool handedBack = handedBack_;
            keysDue_ = false;
            handedBack_ = false;
            inputWatch_->deleteLater();
            inputWatch_ = nullptr;
            auto* control = qobject_cast<QWidget*>(to);
            if (handedBack && type != QEvent::KeyPress && control && owner_ && control->window() == owner_)
                owner_->activateWindow();
        });
    }

    void watchOwner() {
        QWidget* owner = ownerWindow(part_);
        if (owner == owner_)
            return;
        if (owner_)
            owner_->removeEventFilter(this);
        owner_ = owner;
        if (owner_)
            owner_->installEventFilter(this);
    }

    QPointer<QWidget> part_;
    QPointer<QWidget> owner_;
    std::function<void()> reopen_;
    // The drop-down was open when its window hid: it opens again once the window is back and active.
    bool reopenPending_ = false;
    // Opened again with its window, the drop-down is due the keys until the person acts.
    bool keysDue_ = false;
    // The window was made active meanwhile and the keys were handed back to the drop-down.
    bool handedBack_ = false;
    QPointer<FirstInputWatch> inputWatch_;
};

// Whether the window system has given the keys to the drop-down `part`, a window of its own.
bool hasKeys(const QWidget* part) {
    return part->windowHandle() && QGuiApplication::focusWindow() == part->windowHandle();
}

// Whether `w`, a control of the drop-down `part`, is one of its Tab stops now.
bool isTabStopIn(const QWidget* part, const QWidget* w) {
    return w != part && part->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           w->isEnabled() && w->isVisibleTo(part);
}

// The first Tab stop of the drop-down `part` (`next`), or its last: one of its controls, or where
// it has none, the drop-down itself where it takes the focus (a grid); none where neither does.
QWidget* edgeTabStop(QWidget* part, bool next) {
    for (QWidget* w = next ? part->nextInFocusChain() : part->previousInFocusChain(); w && w != part;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain())
        if (isTabStopIn(part, w))
            return w;
    return (part->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && part->isEnabled() ? part : nullptr;
}

// The place of a drop-down in its window's Tab order: a control of that window without size, where
// the drop-down was made among the window's controls. While the drop-down is open in the Tab order
// the place is a Tab stop that hands the focus on into the drop-down, and the drop-down hands it
// back through the place to the controls on either side. A drop-down is a window of its own, with a
// Tab order of its own; the place joins the two.
class DropDownTabPlace : public QWidget {
  public:
    DropDownTabPlace(QWidget* part, QWidget* parent) : QWidget(parent), part_(part) {
        setObjectName("dropDownTabPlace");
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
        part->installEventFilter(this);
        // Escape in the window folds the open drop-down, as it does in the drop-down itself: a
        // dialog would otherwise take it as its Cancel and close with all that was chosen. (A
        // shortcut of the window would be one with the drop-down's own, a window of the window.)
        window()->installEventFilter(this);
        // The keys going to another window, of the program or of another program, fold it, as a
        // click outside a popup does; in its own window they leave it open.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            if (!inTabOrder_ || !part_ || !part_->isVisible())
                return;
            if (!isOwnWindow(focus))
                part_->hide();
            else if (focus->modality() != Qt::NonModal && focus != part_->windowHandle() &&
                     focus != window()->windowHandle())
                foldWhileUp(focus);
        });
    }

    void followWith(std::function<void()> place) { place_ = std::move(place); }

    // The control the drop-down last opened under.
    void setOpener(QWidget* opener) { opener_ = opener; }
    QWidget* opener() const { return opener_; }

    bool inTabOrder() const { return inTabOrder_; }
    void setInTabOrder(bool inTabOrder) {
        inTabOrder_ = inTabOrder;
        setVisible(inTabOrder_ && part_ && part_->isVisible());
    }

    // Gives the focus to the control after the place (`next`) or before it, and the keys to its
    // window. The focus moves as Tab moves it once the window has the keys: a window that gets them
    // back gives the focus as it had it, which a text box, say, does not mark as Tab does.
    void passOn(bool next) { passOnFrom(this, next); }

    // Gives the focus to the control after `from`, a control of its window (`next`), or before it,
    // as Tab and Shift+Tab on `from` would, and the keys to its window.
    void passOnFrom(QWidget* from, bool next) {
        coverUp();
        from->setFocus(Qt::OtherFocusReason);
        entering_ = nullptr;
        if (window()->isActiveWindow()) {
            QWidget::focusNextPrevChild(next);
            return;
        }
        passing_ = next ? Pass::Next : Pass::Previous;
        passingFrom_ = from;
        window()->activateWindow();
    }

  protected:
    // With the focus held here (a click on the window while the drop-down had the keys gives it back
    // here), Shift+Tab goes back into the drop-down, as Tab goes on to the control after the place.
    bool focusNextPrevChild(bool next) override {
        if (!next && enter(false))
            return true;
        return QWidget::focusNextPrevChild(next);
    }

    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // Reached by Tab or Shift+Tab: into the drop-down. (The window's activation gives the place
        // back the focus it held while the drop-down had the keys; there it stays.)
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            const bool next = event->reason() == Qt::TabFocusReason;
            if (!enter(next))
                QWidget::focusNextPrevChild(next);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window moved or resized: the drop-down goes with its control, once the window's
        // layout has placed that.
        if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            inTabOrder_ && place_ && part_ && part_->isVisible() && !placing_) {
            placing_ = true;
            QTimer::singleShot(0, this, [this] {
                placing_ = false;
                if (inTabOrder_ && place_ && part_ && part_->isVisible())
                    place_();
            });
        }
        if (watched == window() && event->type() == QEvent::KeyPress && inTabOrder_ && part_ &&
            part_->isVisible() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            part_->hide();
            return true;
        }
        // A window that gets the keys the focus was passed on with: the focus moves on now.
        if (watched == window() && event->type() == QEvent::WindowActivate && passing_ != Pass::None) {
            const bool next = passing_ == Pass::Next;
            passing_ = Pass::None;
            (passingFrom_ ? passingFrom_.data() : this)->setFocus(Qt::OtherFocusReason);
            QWidget::focusNextPrevChild(next);
        }
        if (watched == part_ && event->type() == QEvent::WindowActivate && entering_) {
            QPointer<QWidget> stop = entering_;
            entering_ = nullptr;
            stop->setFocus(enteringBy_);
        }
        if (watched == part_ && inTabOrder_) {
            if (event->type() == QEvent::Show) {
                show();
                // The controls it opens over are out of the window's Tab order until it folds,
                // wherever they and it then stand when a person presses Tab.
                coverUp();
                delete tabWatch_;
                tabWatch_ = new TabKeyWatch(this, [this] { coverUp(); });
            } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                       part_->isVisible()) {
                coverUp();
            } else if (event->type() == QEvent::Hide) {
                delete tabWatch_;
                tabWatch_ = nullptr;
                uncover();
                entering_ = nullptr;
                // The focus this place held for its window while the drop-down had the keys goes
                // with it, for the drop-down to give it back. Held with the keys (after a click on
                // the window), it goes on to the control after the place as the place hides.
                if (!hasFocus() && window()->focusWidget() == this)
                    clearFocus();
                hide();
                // The keys it had go back to its window: left to the window system, they may go
                // to none of the program's windows. (The toolkit has already taken its own note of
                // an active window that hides; the window system's comes later.)
                if (hasKeys(part_))
                    window()->activateWindow();
            }
        }
        return QWidget::eventFilter(watched, event);
    }

  private:
    // A control of the window the open drop-down lies over, taken out of the Tab order: the focus
    // of a control a person cannot see shows nothing, and a key would act where nothing is seen.
    struct Covered {
        QPointer<QWidget> control;
        Qt::FocusPolicy own;     // its policy, given back as the drop-down folds or moves off it
        Qt::FocusPolicy covered; // the policy it has meanwhile
    };

    // Takes the window's controls the drop-down now lies over out of the Tab order, and gives the
    // others taken out before their place back.
    void coverUp() {
        if (!inTabOrder_ || !part_ || !part_->isVisible()) {
            uncover();
            return;
        }
        const QRect over = part_->frameGeometry();
        const auto under = [&over](const QWidget* w) {
            return w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersects(over);
        };
        std::vector<Covered> still;
        for (const Covered& c : covered_) {
            // A policy the window changed meanwhile is the window's.
            if (!c.control || c.control->focusPolicy() != c.covered)
                continue;
            if (under(c.control))
                still.push_back(c);
            else
                c.control->setFocusPolicy(c.own);
        }
        covered_ = std::move(still);
        QWidget* owner = window();
        for (QWidget* w : owner->findChildren<QWidget*>()) {
            if (w == this || w->window() != owner || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus ||
                !under(w))
                continue;
            const Qt::FocusPolicy own = w->focusPolicy();
            const auto covered = static_cast<Qt::FocusPolicy>(own & ~Qt::TabFocus);
            w->setFocusPolicy(covered);
            covered_.push_back({w, own, covered});
        }
    }

    // Gives every control taken out of the Tab order its place back.
    void uncover() {
        for (const Covered& c : covered_)
            if (c.control && c.control->focusPolicy() == c.covered)
                c.control->setFocusPolicy(c.own);
        covered_.clear();
    }

    // A modal window over its window (a field's help) would lie under the drop-down, a window the
    // window manager keeps over every window it frames: the drop-down folds while `modal` is up and
    // opens again where it was once it goes, its window still shown.
    void foldWhileUp(QWindow* modal) {
        const QRect place = part_->geometry();
        part_->hide();
        connect(
            modal, &QWindow::visibleChanged, this,
            [this, place](bool visible) {
                if (visible || !inTabOrder_ || !part_ || part_->isVisible() || !window()->isVisible())
                    return;
                part_->setGeometry(place);
                part_->show();
                part_->raise();
            },
            Qt::SingleShotConnection);
    }

    // Whether `focus` is the drop-down, its window or a window of either (the drive list's list, a
    // field's help).
    bool isOwnWindow(const QWindow* focus) const {
        for (const QWindow* own : {part_->windowHandle(), window()->windowHandle()})
            if (own && focus && (focus == own || own->isAncestorOf(focus)))
                return true;
        return false;
    }

    // Puts the focus on the drop-down's first Tab stop (`next`) or its last, and the keys in its
    // window; false where it has none.
    bool enter(bool next) {
        QWidget* stop = part_ && part_->isVisible() ? edgeTabStop(part_, next) : nullptr;
        if (!stop)
            return false;
        passing_ = Pass::None;
        enteringBy_ = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
        stop->setFocus(enteringBy_);
        part_->raise();
        if (part_->isActiveWindow())
            return true;
        // As Tab gives it, once the drop-down has the keys.
        entering_ = stop;
        giveKeysNow(part_);
        return true;
    }

    enum class Pass { None, Next, Previous };

    QPointer<QWidget> part_;
    bool inTabOrder_ = false;
    // Places the open drop-down again under its control; none for one that stays where it opened.
    std::function<void()> place_;
    // A placing after its window moved is due.
    bool placing_ = false;
    // The way the focus is being passed on to the window, until the window has the keys.
    Pass passing_ = Pass::None;
    // The control the focus is being passed on from, the place itself where null.
    QPointer<QWidget> passingFrom_;
    // The Tab stop of the drop-down the focus is being passed into, until the drop-down has the keys.
    QPointer<QWidget> entering_;
    Qt::FocusReason enteringBy_ = Qt::TabFocusReason;
    // The control it last opened under.
    QPointer<QWidget> opener_;
    // The controls of the window the open drop-down lies over, out of the Tab order.
    std::vector<Covered> covered_;
    // Watches Tab while the drop-down is open in the Tab order.
    QPointer<TabKeyWatch> tabWatch_;
};

constexpr char kTabPlaceProperty[] = "quellsimDropDownTabPlace";

DropDownTabPlace* tabPlaceOf(const QWidget* part) {
    return part ? dynamic_cast<DropDownTabPlace*>(part->property(kTabPlaceProperty).value<QObject*>())
                : nullptr;
}

} // namespace

bool isDropDownInTabOrder(const QWidget* part) {
    const DropDownTabPlace* place = tabPlaceOf(part);
    return place && place->inTabOrder();
}

DropDownPlace dropDownPlace(const QRect& opener, const QRect& screen, const DropDownSizer& sizeFor, int most,
                            int least) {
    least = std::clamp(least, 1, std::max(1, most));
    most = std::max(most, least);
    DropDownPlace place;
    place.lines = most;
    QSize size = sizeFor(most);
    const int below = screen.bottom() - opener.bottom();
    const int above = opener.top() - screen.top();
    if (size.height() > below) {
        if (size.height() <= above) {
            place.above = true;
        } else {
            // Neither side has room for every line: the side with more room, and the most whole
            // lines it holds.
            place.above = above > below;
            const int room = place.above ? above : below;
            place.lines = least;
            for (int n = most - 1; n >= least; --n)
                if (sizeFor(n).height() <= room) {
                    place.lines = n;
                    break;
                }
            size = sizeFor(place.lines);
        }
    }
    const int width = std::min(size.width(), screen.width());
    const int height = std::min(size.height(), screen.height());
    const int x = std::clamp(opener.left(), screen.left(), screen.right() + 1 - width);
    int y = place.above ? opener.top() - height : opener.bottom() + 1;
    y = std::clamp(y, screen.top(), screen.bottom() + 1 - height);
    place.geometry = QRect(x, y, width, height);
    return place;
}

void makeDropDown(QWidget* part) {
    keepKeysWithinProgram();
    // Its place in its window's Tab order, made now, stands after every control made so far: where
    // the drop-down was made among them, once it is a window of its own.
    if (QWidget* parent = part->parentWidget())
        part->setProperty(kTabPlaceProperty,
                          QVariant::fromValue<QObject*>(new DropDownTabPlace(part, parent)));
    // The window of the control it was made on stays its parent: the window manager keeps it over
    // that window, and it goes with it.
    // No frame: a drop-down lies flush under its control, as a combo box's list does (a platform
    // that frames its windows would otherwise frame this one too).
    part->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A window of its own takes the font and colours of the window it opens over, as its children
    // would.
    part->setAttribute(Qt::WA_WindowPropagation);
    new DropDownKeeper(part);
    part->hide();
}

void reopenWithItsWindow(QWidget* part, std::function<void()> reopen) {
    if (!part)
        return;
    for (QObject* child : part->children())
        if (auto* keeper = dynamic_cast<DropDownKeeper*>(child)) {
            keeper->reopenWith(std::move(reopen));
            return;
        }
}

bool isDropDown(const QWidget* part) {
    return part && part->isWindow() && part->parentWidget() &&
           (part->windowType() == Qt::Popup || tabPlaceOf(part));
}

void setDropDownInTabOrder(QWidget* part, bool inTabOrder) {
    DropDownTabPlace* place = tabPlaceOf(part);
    if (!place || place->inTabOrder() == inTabOrder)
        return;
    // A popup takes the program's keys and clicks while it is open. A tool window of its window
    // leaves them where a person puts them. The window manager leaves it alone, as it leaves a
    // popup: the keys pass between it and its window at once, where a window manager would hand
    // them over in its own time, after the toolkit had taken them as handed.
    part->setWindowFlags(inTabOrder ? Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                    : Qt::Popup | Qt::FramelessWindowHint);
    part->hide();
    place->setInTabOrder(inTabOrder);
}

bool passFocusOutOfDropDown(QWidget* part, bool next) {
    DropDownTabPlace* place = tabPlaceOf(part);
    if (!place || !part->isVisible())
        return false;
    // Along the drop-down's own Tab order from the control with the focus: a Tab stop of its own
    // comes first, or the drop-down's end.
    QWidget* from = part->focusWidget() ? part->focusWidget() : part;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w && w != part && w != from; w = next ? w->nextInFocusChain() : w->previousInFocusChain())
        if (isTabStopIn(part, w))
            return false;
    if (place->inTabOrder()) {
        place->passOn(next);
        return true;
    }
    // A popup has the keys while it is open, as a combo box's list has them, and Tab leaves it as
    // it leaves such a list: it folds, and the focus goes on from the control that opened it, or
    // back to that control with Shift+Tab.
    const QPointer<QWidget> opener = place->opener();
    part->hide();
    if (!opener || !opener->isVisible() || !opener->isEnabled() || opener->window() != place->window())
        return true;
    if (next)
        place->passOnFrom(opener, true);
    else
        opener->setFocus(Qt::BacktabFocusReason);
    return true;
}

void followItsControl(QWidget* part, std::function<void()> place) {
    if (DropDownTabPlace* tabPlace = tabPlaceOf(part))
        tabPlace->followWith(std::move(place));
}

void putDropDownInTabOrderAfter(QWidget* part, QWidget* control) {
    DropDownTabPlace* place = tabPlaceOf(part);
    if (!place || !control || control->window() != place->window())
        return;
    QWidget::setTabOrder(control, place);
}

void foldDropDown(QWidget* part) {
    if (!part || part->isHidden())
        return;
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == part || part->isAncestorOf(focus));
    const DropDownTabPlace* place = tabPlaceOf(part);
    const QPointer<QWidget> opener = place ? place->opener() : nullptr;
    part->hide();
    if (hadFocus && opener && opener->isVisible() && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
}

void giveKeysToDropDown(QWidget* part) {
    if (isDropDownInTabOrder(part) && part->isVisible() && !part->isActiveWindow())
        giveKeysNow(part);
}

QWidget* ownerWindow(const QWidget* part) {
    if (!part)
        return nullptr;
    QWidget* window = part->window();
    while (isDropDown(window))
        window = window->parentWidget()->window();
    return window;
}

void runOverDropDown(QWidget* control, const std::function<void()>& runModal) {
    QPointer<QWidget> part = control ? control->window() : nullptr;
    if (!isDropDown(part) || !part->isVisible()) {
        runModal();
        return;
    }
    const QRect place = part->geometry();
    const QPointer<QWidget> focus = part->focusWidget();
    runModal();
    QWidget* owner = part ? ownerWindow(part) : nullptr;
    if (!part || part->isVisible() || !owner || !owner->isVisible())
        return;
    part->setGeometry(place);
    part->show();
    part->raise();
    if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    else
        part->setFocus(Qt::OtherFocusReason);
}

int openDropDown(QWidget* part, QWidget* opener, const DropDownSizer& sizeFor, int most, int least) {
    if (DropDownTabPlace* tabPlace = tabPlaceOf(part))
        tabPlace->setOpener(opener);
    const QWidget* at = opener ? opener : ownerWindow(part);
    QScreen* screen = at && at->screen() ? at->screen() : QGuiApplication::primaryScreen();
    // Without a control to open under, the drop-down opens over the top of its window.
    const QRect openerRect = opener ? QRect(opener->mapToGlobal(QPoint(0, 0)), opener->size())
                             : at   ? QRect(at->mapToGlobal(QPoint(0, 0)), QSize(at->width(), 0))
                                    : QRect();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), part->size());
    const DropDownPlace place = dropDownPlace(openerRect, area, sizeFor, most, least);
    part->setGeometry(place.geometry);
    if (!part->isVisible()) {
        part->show();
        part->raise();
        // In its window's Tab order it is a window of its own, which takes the keys as it opens.
        if (isDropDownInTabOrder(part))
            giveKeysNow(part);
    }
    return place.lines;
}

} // namespace quellsim
