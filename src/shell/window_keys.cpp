// The keys among the program's windows on X, asked of and handed to the X server itself, and the
// keys handed back as a window of the program closes.
#include "shell/window_keys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

#include "shell/tool_window.h"

namespace quellsim {

namespace {

xcb_connection_t* xConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window the X server has the keys in now; none where it cannot be had.
xcb_window_t xServerFocus(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = focus ? focus->focus : xcb_window_t{XCB_NONE};
    std::free(focus);
    return window;
}

// What a test of the hand-over does while the X server is held for it, and as soon as it is let go,
// if anything.
struct HoldCalls {
    std::function<void()> held;
    std::function<void()> letGo;
};
HoldCalls& holdCalls() {
    static HoldCalls calls;
    return calls;
}

// Has the X server carry out the program's requests alone, nothing of another client's between
// them, until it is let go (letGoXServer).
void holdXServer(xcb_connection_t* c) {
    xcb_grab_server(c);
    if (const std::function<void()>& call = holdCalls().held)
        call();
}

// Lets the X server go back to every client's requests.
void letGoXServer(xcb_connection_t* c) {
    xcb_ungrab_server(c);
    if (const std::function<void()>& call = holdCalls().letGo) {
        xcb_flush(c);
        call();
    }
}

// Where the X server has the keys in `going`, a window of the program about to leave the screen,
// hands them to `to` and takes `going` off the screen, as one step: whether they were in `going`.
// The window manager acts on a click on a window (the keys to it, in front) in its own time and as
// of the click's time; on a busy machine it may get to a click on the window that goes only after
// the program handed the keys on, in the same millisecond as the click, and its request is then no
// older than the program's: the keys go back to the window that goes, and as that leaves the screen
// the X server drops them, for the window manager to hand to whichever window it chooses (another
// application's, say). Held together, the X server doing nothing else meanwhile, nothing comes
// between the hand-over and the window's leaving: a request for the window that comes after finds
// it off the screen and is refused. The toolkit takes the window off the screen again after, which
// changes nothing, and tells the window manager it was withdrawn.
bool handKeysOnAndUnmap(xcb_connection_t* c, xcb_window_t going, xcb_window_t to) {
    holdXServer(c);
    const bool had = xServerFocus(c) == going;
    // Asked with an answer, so that a window the X server does not yet show (the window manager
    // has still to map it) is no error of the toolkit's: the keys then go where the X server drops
    // them as the window leaves, as they would without the hand-over.
    xcb_void_cookie_t given{};
    if (had) {
        given = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, to, XCB_TIME_CURRENT_TIME);
        xcb_unmap_window(c, going);
    }
    letGoXServer(c);
    xcb_flush(c);
    if (had)
        std::free(xcb_request_check(c, given));
    return had;
}

// The program's window that is `window` on X, or null.
QWindow* programWindow(xcb_window_t window) {
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    const auto found = std::find_if(windows.begin(), windows.end(), [window](const QWindow* w) {
        // A window the toolkit has not made on the X server is none of its windows there yet.
        return w->handle() && static_cast<xcb_window_t>(w->winId()) == window;
    });
    return found == windows.end() ? nullptr : *found;
}

// The window `w` belongs to: the one the window system keeps it in front of, else its parent's.
QWidget* ownerOf(const QWidget* w) {
    if (QWidget* owner = keptInFrontOf(w))
        return owner;
    return w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

bool canTakeKeys(const QWidget* w) {
    return w->isVisible() && !w->isMinimized() && w->windowHandle() && w->windowType() != Qt::Popup;
}

// A bound on a line of owners, which is kept free of loops.
constexpr int kDeepest = 32;

// The first window shown of `from` and the line of its owners (a drop-down's window, a tool window's
// main window), other than `w`; null where none is.
QWidget* firstShownUpFrom(QWidget* from, const QWidget* w) {
    int depth = 0;
    for (QWidget* up = from; up && depth < kDeepest; up = ownerOf(up), ++depth)
        if (up != w && canTakeKeys(up))
            return up;
    return nullptr;
}

// Whether the window manager leaves `w` alone (a popup, a drop-down in its window's Tab order): it
// brings no such window forward, and keeps none in front of it.
bool leftAloneByWindowManager(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip ||
           w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

// `w`, or for a window the window manager leaves alone, the first up the line of its owners that it
// does not (a drop-down's window).
QWidget* managedWindowOf(QWidget* w) {
    for (int depth = 0; w && leftAloneByWindowManager(w) && depth < kDeepest; ++depth)
        w = ownerOf(w);
    return w;
}

// The program's main window where it can take the keys, other than `w`.
QWidget* mainWindowBut(const QWidget* w) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top != w && canTakeKeys(top))
            return top;
    return nullptr;
}

// Whether `w` is `owner`, or a window `owner` is kept in front of, up its line.
bool inLineOf(const QWindow* owner, const QWindow* w) {
    int depth = 0;
    for (const QWindow* up = owner; up && depth < kDeepest; up = up->transientParent(), ++depth)
        if (up == w)
            return true;
    return false;
}

// Whether the toolkit, left to itself, keeps `w` in front of a hidden window of its own that stands
// for the whole program: a dialog of no window (a form the program keeps for the whole session). The
// window manager would keep it in front of every window of the program and bring none of them
// forward with it.
bool dialogOfNoWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    const QWindow* handle = w->windowHandle();
    return !w->parentWidget() && handle && !handle->transientParent() &&
           (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool);
}

// What a window of the program keeps of the window the person came to it from, for a window without
// an owner of its own: the program's window that had the keys as it was shown. A form the program
// keeps for the whole session belongs to no window, yet is opened from the window where the person
// works (a CPU Selection Form from a run wizard, a Build step from Model Build).
class CameFrom : public QObject {
  public:
    static constexpr const char* kName = "quellsimCameFrom";
    explicit CameFrom(QWindow* window) : QObject(window) { setObjectName(kName); }
    static CameFrom* of(const QWindow* window) {
        return window ? window->findChild<CameFrom*>(kName, Qt::FindDirectChildrenOnly) : nullptr;
    }
    QPointer<QWidget> window;
    // The program names the window it is kept in front of, at each showing (a dialog of no window).
    bool namesOwner = false;
};

// The window a dialog of no window belongs to as it is shown: the window the person opened it from,
// else the main window. The window manager keeps it in front of that window, as of a dialog of it.
QWidget* ownerAsShown(const QWidget* w, const CameFrom& record) {
    QWidget* owner = managedWindowOf(firstShownUpFrom(record.window, w));
    // A window kept in front of this one (from an earlier showing) cannot be its owner too.
    if (owner && inLineOf(owner->windowHandle(), w->windowHandle()))
        owner = nullptr;
    return owner ? owner : mainWindowBut(w);
}

// The program's window the person came to `w` from, as it goes: the first shown up the line of its
// owners (a drop-down's window, a message box's, a tool window's main window); for a window without
// an owner, the one that had the keys as it was shown, or the first shown up the line of that one's
// owners; else the main window. Where a modal window other than `w` is up, the keys can go nowhere
// else.
QWidget* cameFrom(const QWidget* w) {
    QWidget* back = firstShownUpFrom(ownerOf(w), w);
    if (!back)
        if (const CameFrom* record = CameFrom::of(w->windowHandle()))
            back = firstShownUpFrom(record->window, w);
    if (!back)
        back = mainWindowBut(w);
    QWidget* modal = QApplication::activeModalWidget();
    if (back && modal && modal != w && modal != back && canTakeKeys(modal))
        return modal;
    return back;
}

// The program's widget that is the window `handle`, or null.
QWidget* widgetOf(const QWindow* handle) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == handle)
            return top;
    return nullptr;
}

// Hands the keys of a window of the program that hides on to the window the person came from. The
// toolkit tells of a window's hiding (visibleChanged) before it asks the X server to take the window
// off the screen: the window still has the keys then, and passing them between two windows of the
// program is the program's own business; the program takes the window off the screen with them
// (handKeysOnAndUnmap). Once the window is off the screen the window manager would choose where they
// go, and a window the program then asked it to hand them to would be refused as stealing them from
// the application it chose.
class KeysBack : public QObject {
  public:
    explicit KeysBack(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window shown again by the window system (restored from the task bar) keeps its record.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWindow* handle = w->isWindow() ? w->windowHandle() : nullptr;
        // A popup takes the keys by a grab and never has them from the X server.
        if (!handle || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        CameFrom* record = CameFrom::of(handle);
        if (!record) {
            record = new CameFrom(handle);
            record->namesOwner = dialogOfNoWindow(w);
            connect(handle, &QWindow::visibleChanged, this, [window = QPointer<QWidget>(w)](bool visible) {
                if (visible || !window)
                    return;
                handBack(window);
                // Hidden, it belongs to no window until it is shown again. Else a window opened from it
                // and still shown would lead up through it to the window it was last opened from, and
                // that window, opened again from the one still shown, would be refused it as an owner
                // kept in front of itself: it would come up over the main window instead.
                if (const CameFrom* kept = CameFrom::of(window->windowHandle()); kept && kept->namesOwner)
                    window->windowHandle()->setTransientParent(nullptr);
            });
        }
        // Told before the window system shows the window: the keys are still where the person was.
        QWidget* from = widgetOf(windowWithKeysOnX());
        record->window = from != w ? from : nullptr;
        // Named before the window system shows the window, which reads its owner then; anew at every
        // showing, since a form may be opened from another window each time.
        if (record->namesOwner) {
            QWidget* owner = ownerAsShown(w, *record);
            handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
        }
        return false;
    }

  private:
    static void handBack(const QWidget* hiding) {
        xcb_connection_t* c = xConnection();
        const QWindow* handle = hiding->windowHandle();
        if (!c || QCoreApplication::closingDown() || !handle || !handle->handle() ||
            windowWithKeysOnX() != handle)
            return;
        QWidget* back = cameFrom(hiding);
        if (!back || !back->windowHandle() || !back->windowHandle()->handle())
            return;
        if (!handKeysOnAndUnmap(c, static_cast<xcb_window_t>(handle->winId()),
                                static_cast<xcb_window_t>(back->windowHandle()->winId())))
            return;
        // In front of any other application the person used meanwhile, as a desktop brings a
        // dialog's owner forward with it: the window that has the keys is the one a person sees, and
        // a click aimed at it lands there. The window manager brings the windows kept in front of it
        // along; a drop-down it leaves alone comes over its window after.
        QWidget* front = managedWindowOf(back);
        if (front)
            front->raise();
        if (back != front)
            back->raise();
    }
};

// The root window of the screen `window` is on; none where it cannot be had.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t{XCB_NONE};
    std::free(tree);
    return root;
}

// The child of `root` that holds `window`: the frame the window manager put round it, or the window
// itself where it has none; none where it cannot be had.
xcb_window_t frameOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
    for (int depth = 0; window != XCB_NONE && depth < kDeepest; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t{XCB_NONE};
        std::free(tree);
        if (parent == root)
            return window;
        window = parent;
    }
    return XCB_NONE;
}

// A window of the program the window manager stacks, and where its frame lies on the screen as the X
// server has it.
struct Stacked {
    QWidget* window;
    QRect place;
};

// The program's windows shown over `w` (with their frames, the part of the screen each hides), bottom
// to top, as the X server stacks them now: the windows the window manager stacks (a drop-down it
// leaves alone is a part of its window), shown and not minimised.
std::vector<Stacked> shownOver(xcb_connection_t* c, const QWidget* w, xcb_window_t root) {
    std::vector<Stacked> over;
    const xcb_window_t own = frameOf(c, static_cast<xcb_window_t>(w->winId()), root);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree || own == XCB_NONE) {
        std::free(tree);
        return over;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    const int ownAt = static_cast<int>(std::find(children, children + count, own) - children);
    std::vector<std::pair<int, QWidget*>> above;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == w || !top->isVisible() || !top->windowHandle() || !top->windowHandle()->handle() ||
            leftAloneByWindowManager(top))
            continue;
        const xcb_window_t frame = frameOf(c, static_cast<xcb_window_t>(top->winId()), root);
        const int at = static_cast<int>(std::find(children, children + count, frame) - children);
        if (frame != XCB_NONE && at < count && at > ownAt)
            above.emplace_back(at, top);
    }
    std::sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, top] : above) {
        const xcb_window_t frame = children[at];
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr);
        // A minimised window's frame is off the screen.
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
        if (shown && geometry)
            over.push_back({top, QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                       geometry->height + 2 * geometry->border_width)});
        std::free(geometry);
    }
    std::free(tree);
    return over;
}

// What the keys type into in `w`, on the screen as the X server places the window: the field with
// the focus; for a window with none, the whole window (`whole`). None where it cannot be had.
std::optional<QRect> keysPlace(xcb_connection_t* c, const QWidget* w, xcb_window_t root, bool& whole) {
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(w->winId()), root, 0, 0), nullptr);
    if (!origin)
        return std::nullopt;
    const QPoint at(origin->dst_x, origin->dst_y);
    std::free(origin);
    const qreal ratio = w->devicePixelRatioF();
    const QWidget* field = w->focusWidget();
    whole = !field || !field->isVisible() || field->window() != w;
    const QRect inside = whole ? w->rect() : QRect(field->mapTo(w, QPoint(0, 0)), field->size());
    return QRect(at + inside.topLeft() * ratio, inside.size() * ratio);
}

// Whether `over`, a window of the program, is kept in front of `w` by the window manager, directly or
// through the windows it is kept in front of: then no act of the person's brings `w` over it.
bool keptInFrontOfLine(const QWidget* over, const QWidget* w) {
    const QWindow* handle = over->windowHandle();
    return handle && handle->transientParent() && inLineOf(handle->transientParent(), w->windowHandle());
}

// Whether a modal window other than `w` (and other than one kept in front of it) is up: it blocks
// `w`, which the window manager then keeps under it.
bool blockedByModal(const QWidget* w) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != w && !keptInFrontOfLine(w, modal);
}

// Keeps the keys in a window of the program that the person sees: never in one whose field with the
// focus (or, for a window without one, the whole window) another window of the program covers,
// whatever the window manager did to hand them there (Alt+Tab, a task bar, a click beside the field,
// a window closed or minimised). A window kept in front of the one with the keys (its tool window, its
// step, its dialog) stays in front of it whatever the person does, so the keys go to the topmost of
// those that cover the field: the window the person sees there. A window of the program covering it
// but not kept in front of it (another tool window of the main window, say) goes behind it as it
// comes forward, which the program asks for where the window manager handed it the keys without
// bringing it forward (to the window used last, as another application closes).
// A click on a field of a window whose keys went on so (the window manager hands a window the keys as
// it is clicked, before the click reaches the field) gives them back to it, on that field, where the
// person sees it.
// Asked of the X server each time the keys come to a window of the program (its FocusIn), each time
// a window of the program is shown, hidden, minimised, restored, moved or resized, and each time the
// window manager stacks the windows anew (a window raised or lowered, the program's windows restored
// in the window manager's own order), once the toolkit has handled what came with it; and as a click
// reaches a window of the program. The X server tells of each of these as it happens: nothing is
// asked in between.
//
// The toolkit, too, is kept from taking a window off the screen for the one with the keys. It takes
// the copy of its own request to the window manager to make a window active, which the X server
// hands back to the program, for the keys' coming to that window, whatever the X server's keyboard
// focus, and sends what is typed to the window it takes as having them. It asks so as it maps a
// modal window (late, once the window manager has mapped it), and the copy may come once the window
// has been closed again (a window closed at once on a busy machine): what the person types would go
// to a window off the screen while the X server has the keys in a window they see. Such a copy is
// dropped: the keys' coming to the window they are in tells the toolkit where they are.
class KeysInSight : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit KeysInSight(QObject* parent, xcb_connection_t* c)
        : QObject(parent), activeWindow_(atomNamed(c, "_NET_ACTIVE_WINDOW")),
          stacking_(atomNamed(c, "_NET_CLIENT_LIST_STACKING")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            const auto* in = static_cast<const xcb_focus_in_event_t*>(message);
            // The keys going to the window under the pointer are no window's.
            if (in->detail != XCB_NOTIFY_DETAIL_POINTER && in->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
                in->detail != XCB_NOTIFY_DETAIL_NONE)
                lookSoon(nullptr);
            return false;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* framed = static_cast<const xcb_reparent_notify_event_t*>(message);
            if (programWindow(framed->window))
                watchFrameOf(framed->window);
            lookIfProgramWindow(framed->window);
            return false;
        }
        case XCB_MAP_NOTIFY:
            lookIfOurs(static_cast<const xcb_map_notify_event_t*>(message)->window);
            return false;
        case XCB_UNMAP_NOTIFY:
            lookIfOurs(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
            return false;
        case XCB_CONFIGURE_NOTIFY:
            lookIfOurs(static_cast<const xcb_configure_notify_event_t*>(message)->window);
            return false;
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t gone = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
            frames_.erase(std::remove(frames_.begin(), frames_.end(), gone), frames_.end());
            return false;
        }
        case XCB_PROPERTY_NOTIFY:
            if (stacking_ != XCB_ATOM_NONE && static_cast<const xcb_property_notify_event_t*>(message)->atom == stacking_)
                lookSoon(nullptr);
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            // A key the X server still sent to a window the program has closed since: a menu that Alt
            // closes as it goes down, the key typed with Alt (or Alt let go) reaching the X server while
            // the menu still held the keyboard there. The toolkit drops what comes to a window it no
            // longer has; the key goes to the window the X server has the keys in now, as it would
            // have a moment later.
            auto* key = static_cast<xcb_key_press_event_t*>(message);
            if (!programWindow(key->event))
                if (xcb_connection_t* c = xConnection())
                    if (const QWindow* to = programWindow(xServerFocus(c)))
                        key->event = static_cast<xcb_window_t>(to->winId());
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* asked = static_cast<const xcb_client_message_event_t*>(message);
            if (activeWindow_ == XCB_ATOM_NONE || asked->type != activeWindow_)
                return false;
            const QWindow* w = programWindow(asked->window);
            return w && !w->isVisible();
        }
        default:
            return false;
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A person's click on a control of a window (the second of a double click comes as one of its
        // own), looked at once the control has taken the focus.
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            event->spontaneous() && watched->isWidgetType())
            lookSoon(static_cast<QWidget*>(watched)->window());
        return false;
    }

  private:
    // Looks once the toolkit has handled the events that came with the keys or the click.
    void lookSoon(QWidget* clicked) {
        if (clicked)
            clicked_ = clicked;
        if (due_)
            return;
        due_ = true;
        QTimer::singleShot(0, this, [this] {
            due_ = false;
            const QPointer<QWidget> clicked = std::exchange(clicked_, nullptr);
            xcb_connection_t* c = xConnection();
            if (!c || QCoreApplication::closingDown() || QApplication::activePopupWidget())
                return;
            if (clicked)
                keysToClickedWindow(c, clicked);
            keysToWindowInSight(c);
        });
    }

    // The keys go on from a window of the program whose field another window of the program covers.
    void keysToWindowInSight(xcb_connection_t* c) const {
        QWidget* w = widgetOf(windowWithKeysOnX());
        // The X server has the keys only in a window on the screen: one restored just now may still
        // be minimised to the toolkit.
        if (!w || !w->isVisible() || leftAloneByWindowManager(w))
            return;
        // A window a modal one blocks takes no key: they go to the modal window, which is kept in
        // front of it and comes in front of any other over its own field as it gets them. Nothing
        // blocked comes forward. The toolkit asks the window manager for it too, but only once the
        // modal window is drawn, which may be after the keys came (a window restored on a busy
        // machine): its being shown brings the program here again. A modal window the window manager
        // left off the screen as the program came back is brought back first.
        if (blockedByModal(w)) {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                if (onScreen(c, modal))
                    giveKeysOnX(modal->windowHandle());
                else
                    bringBack(c, modal);
            }
            return;
        }
        const xcb_window_t root = rootOf(c, static_cast<xcb_window_t>(w->winId()));
        bool whole = false;
        const std::optional<QRect> place = keysPlace(c, w, root, whole);
        if (!place)
            return;
        QWidget* front = nullptr;
        bool coveredByAnother = false;
        for (const Stacked& over : shownOver(c, w, root)) {
            if (whole ? !over.place.contains(*place) : !over.place.intersects(*place))
                continue;
            if (keptInFrontOfLine(over.window, w))
                front = over.window;
            else
                coveredByAnother = true;
        }
        if (front)
            giveKeysOnX(front->windowHandle());
        else if (coveredByAnother)
            w->raise();
    }

    // Whether the X server shows `w` now: a window the window manager minimised, or hid with every
    // other (a desktop shown), is off the screen while the toolkit still has it shown.
    static bool onScreen(xcb_connection_t* c, const QWidget* w) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(w->winId())), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

    // Asks the window manager to show `modal` again, in front, and make it the active window. A window
    // manager brings a window back with the window it belongs to: a modal window that belongs to a
    // window not shown (the print options of a Multiple Run, whose screen hides as its list starts), or
    // that the window manager takes down with the window it belongs to but not with the main window
    // (icewm, the run monitor minimised under its print options), would stay off the screen as the
    // window it blocks comes back, and the program would take no key nor click. The toolkit asks for
    // nothing while the window is off the screen; its being shown again brings the program here, and
    // it takes the keys then.
    void bringBack(xcb_connection_t* c, const QWidget* modal) const {
        const xcb_window_t window = static_cast<xcb_window_t>(modal->winId());
        const xcb_window_t root = rootOf(c, window);
        if (activeWindow_ == XCB_ATOM_NONE || root == XCB_NONE)
            return;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = activeWindow_;
        // Source 1, an application's request, as of now.
        request.data.data32[0] = 1;
        request.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(c);
    }

    // A window of the program clicked while the keys are in a window kept in front of it (where they
    // went on from it) takes them, where the field the click left the focus on is seen. A drop-down
    // the click opened keeps them: it opened before this look on a busy machine.
    static void keysToClickedWindow(xcb_connection_t* c, QWidget* clicked) {
        QWidget* w = widgetOf(windowWithKeysOnX());
        if (!w || w == clicked || leftAloneByWindowManager(w) || !keptInFrontOfLine(w, clicked) ||
            !canTakeKeys(clicked) || leftAloneByWindowManager(clicked) || blockedByModal(clicked))
            return;
        const xcb_window_t root = rootOf(c, static_cast<xcb_window_t>(clicked->winId()));
        bool whole = false;
        const std::optional<QRect> place = keysPlace(c, clicked, root, whole);
        if (!place || whole)
            return;
        for (const Stacked& over : shownOver(c, clicked, root))
            if (over.place.intersects(*place) && keptInFrontOfLine(over.window, clicked))
                return;
        giveKeysOnX(clicked->windowHandle());
    }

    // A window of the program shown, hidden, moved or resized.
    void lookIfProgramWindow(xcb_window_t window) {
        if (programWindow(window))
            lookSoon(nullptr);
    }

    // A window of the program, or the frame the window manager put round one, shown, hidden, moved,
    // resized or restacked.
    void lookIfOurs(xcb_window_t window) {
        if (std::find(frames_.begin(), frames_.end(), window) != frames_.end())
            lookSoon(nullptr);
        else
            lookIfProgramWindow(window);
    }

    // The window manager puts a frame round a window of the program and shows, moves and resizes the
    // frame, not the window: it restores a minimised window by growing its frame from the task bar
    // (openbox draws it so), and the window learns nothing of that. The program asks the X server to
    // tell it of the frame's changes too.
    void watchFrameOf(xcb_window_t window) {
        xcb_connection_t* c = xConnection();
        const xcb_window_t root = c ? rootOf(c, window) : xcb_window_t{XCB_NONE};
        const xcb_window_t frame = root != XCB_NONE ? frameOf(c, window, root) : xcb_window_t{XCB_NONE};
        if (frame == XCB_NONE || frame == window ||
            std::find(frames_.begin(), frames_.end(), frame) != frames_.end())
            return;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        frames_.push_back(frame);
    }

    static xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    const xcb_atom_t activeWindow_;
    const xcb_atom_t stacking_;
    // The frames round the program's windows that the X server tells it of: one a window, as long as
    // the frame is there.
    std::vector<xcb_window_t> frames_;
    bool due_ = false;
    QPointer<QWidget> clicked_;
};

} // namespace

bool onX() {
    return xConnection() != nullptr;
}

QWindow* windowWithKeysOnX() {
    xcb_connection_t* c = xConnection();
    return c ? programWindow(xServerFocus(c)) : nullptr;
}

void giveKeysOnX(QWindow* window) {
    xcb_connection_t* c = xConnection();
    if (!c || !window || !window->handle())
        return;
    // Asked and answered at once, so that a window the X server does not yet show (the window manager
    // has still to map it) is no error of the toolkit's: the keys then stay where they are.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                                       XCB_TIME_CURRENT_TIME));
    std::free(error);
}

void giveKeysBackAsWindowsClose() {
    static QPointer<KeysBack> keysBack;
    QCoreApplication* app = QCoreApplication::instance();
    if (keysBack || !app || !onX())
        return;
    keysBack = new KeysBack(app);
    app->installEventFilter(keysBack);
}

void keepKeysInSight() {
    static QPointer<KeysInSight> keysInSight;
    QCoreApplication* app = QCoreApplication::instance();
    if (keysInSight || !app || !onX())
        return;
    keysInSight = new KeysInSight(app, xConnection());
    app->installEventFilter(keysInSight);
    app->installNativeEventFilter(keysInSight);
}

void whileXServerHeldForKeys(std::function<void()> held, std::function<void()> letGo) {
    holdCalls() = {std::move(held), std::move(letGo)};
}

} // namespace quellsim
