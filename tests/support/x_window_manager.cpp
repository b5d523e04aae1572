#include "support/x_window_manager.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

// After xcb: the toolkit's native interface names xcb's connection type.
#include <qguiapplication_platform.h>

namespace quellsim::test {

namespace {

// A reply of xcb, freed with the C library's free as xcb asks.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

xcb_connection_t* connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Sends the window manager the request `type` about `window`, with its first values, as a
// client message to the root window (the way a program or a task bar asks it), and flushes it.
void askWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const char* type,
                      std::uint32_t first = 0, std::uint32_t second = 0, std::uint32_t third = 0,
                      std::uint32_t fourth = 0) {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom(c, type);
    request.data.data32[0] = first;
    request.data.data32[1] = second;
    request.data.data32[2] = third;
    request.data.data32[3] = fourth;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
}

// The 32-bit values of a property of a window (windows, cardinals, atoms).
std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, const char* name) {
    const xcb_atom_t a = atom(c, name);
    if (a == XCB_ATOM_NONE)
        return {};
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    if (!r || r->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(r.get()) / 4);
}

// The X window of a shown window of its own, 0 when it has none.
xcb_window_t xWindow(const QWidget* window) {
    if (!window || !window->isWindow() || !window->internalWinId())
        return 0;
    return static_cast<xcb_window_t>(window->internalWinId());
}

// The window's client area on the screen as the X server has it.
QRect clientGeometry(xcb_connection_t* c, xcb_window_t window) {
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto place = reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootWindow(c), 0, 0), nullptr));
    if (!geometry || !place)
        return {};
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

// A widget's name for a failure message: its object name, else its class.
std::string nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

std::string rectText(const QRect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// How long after a window stands placed, the toolkit caught up with the X server, a turn of the event
// loop begins that has run the program's answer to the frame: the program looks for a frame it has
// not yet seen every 20 ms at the most, and a turn begun later runs every look that came due.
constexpr int kLookMoment = 60;

// Sees the X events as the toolkit handles them, in the order the X server sent them: whether the
// mark (a change of the property `mark` of a window) has been handled.
class MarkSeen : public QAbstractNativeEventFilter {
  public:
    explicit MarkSeen(xcb_atom_t mark) : mark_(mark) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~MarkSeen() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    MarkSeen(const MarkSeen&) = delete;
    MarkSeen& operator=(const MarkSeen&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == mark_)
            seen = true;
        return false;
    }

    bool seen = false;

  private:
    xcb_atom_t mark_;
};

// Processes events until the toolkit has handled every event the X server sent it before now (the
// window manager's moves, frames and focus changes): the X server sends a mark after them, a change
// of a property of the shown window, and the toolkit handles its events in their order. Whether it
// came within the bound.
bool caughtUpWithXServer(const QWidget* window, int milliseconds) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return true;
    static const char kMark[] = "_QUELLSIM_TEST_MARK";
    auto made = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kMark - 1, kMark), nullptr));
    if (!made)
        return false;
    MarkSeen mark(made->atom);
    const std::uint32_t value = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, made->atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    if (!waitUntil([&mark] { return mark.seen; }, milliseconds))
        return false;
    // What the toolkit made of the events it handled reaches the widgets in the next turn.
    QApplication::processEvents();
    return true;
}

bool bypassesWindowManager(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           (window->windowFlags() & Qt::BypassWindowManagerHint);
}

} // namespace

bool underWindowManager() {
    xcb_connection_t* c = connection();
    return c && !property(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK").empty();
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QApplication::processEvents();
        if (condition())
            return true;
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(5);
    }
}

std::vector<QWidget*> stackingOrder() {
    std::vector<QWidget*> order;
    xcb_connection_t* c = connection();
    if (!c)
        return order;
    for (std::uint32_t id : property(c, rootWindow(c), "_NET_CLIENT_LIST_STACKING"))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && xWindow(w) == id)
                order.push_back(w);
    return order;
}

std::string stackingText() {
    std::string text;
    xcb_connection_t* c = connection();
    if (c)
        for (std::uint32_t id : property(c, rootWindow(c), "_NET_CLIENT_LIST_STACKING")) {
            const QWidget* named = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && xWindow(w) == id)
                    named = w;
            text +=
                (text.empty() ? "" : " < ") + (named ? nameOf(named) : std::string("another application"));
        }
    return text.empty() ? "no window stacked" : "bottom to top: " + text;
}

bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<QWidget*> order = stackingOrder();
    int up = -1, low = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (order[i] == upper)
            up = i;
        if (order[i] == lower)
            low = i;
    }
    return up >= 0 && low >= 0 && up > low;
}

QRect shownFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!window->isWindow() || !window->isVisible() || !handle || window->windowType() == Qt::Popup)
        return window->frameGeometry();
    return window->geometry().marginsAdded(handle->frameMargins());
}

namespace {

// The window among the root's children that holds `w` (its frame, where the window manager framed
// it; itself where it left it alone), 0 when there is none.
xcb_window_t topOf(xcb_connection_t* c, xcb_window_t w) {
    const xcb_window_t root = rootWindow(c);
    for (int depth = 0; w && depth < 16; ++depth) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == root)
            return w;
        w = tree->parent;
    }
    return 0;
}

} // namespace

bool drawnAbove(const QWidget* upper, const QWidget* lower) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t up = topOf(c, xWindow(upper));
    const xcb_window_t low = topOf(c, xWindow(lower));
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
    if (!tree || !up || !low)
        return false;
    // The root's children, bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int upAt = -1, lowAt = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == up)
            upAt = i;
        if (children[i] == low)
            lowAt = i;
    }
    return upAt >= 0 && lowAt >= 0 && upAt > lowAt;
}

std::string transientForText(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return "none";
    const std::vector<std::uint32_t> owner = property(c, w, "WM_TRANSIENT_FOR");
    if (owner.empty() || owner.front() == XCB_NONE)
        return "none";
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && xWindow(top) == owner.front())
            return nameOf(top);
    return "a window not shown";
}

std::optional<QMargins> frameExtents(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return std::nullopt;
    const std::vector<std::uint32_t> e = property(c, w, "_NET_FRAME_EXTENTS");
    if (e.size() != 4)
        return std::nullopt;
    return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                    static_cast<int>(e[3]));
}

QRect framedGeometry(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return {};
    const QRect client = clientGeometry(c, w);
    const std::optional<QMargins> frame = frameExtents(window);
    return frame ? client.marginsAdded(*frame) : client;
}

bool clickWithPointer(const QPoint& global) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the click when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

bool turnWheelWithPointer(const QPoint& global, bool away) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow(c),
                        static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()), 0);
    // The X server's wheel is a pair of buttons: 4 turns it away from the person, 5 towards them.
    const std::uint8_t button = away ? 4 : 5;
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the turn when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

bool dragWithPointer(const QPoint& from, const QPoint& to) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    const auto moveTo = [c, root](const QPoint& at) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
    };
    moveTo(from);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The window manager follows a drag by the pointer's motions; a few steps on the way, each taken
    // by the window manager before the next, as a hand moves.
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        moveTo(from + (to - from) * step / kSteps);
        xcb_flush(c);
        if (!windowManagerCaughtUp())
            return false;
    }
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the drag when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

namespace {

// The key of the X server's keyboard that gives `keysym` unshifted, 0 where none does.
xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = 0; k < count; ++k)
        if (syms[k * map->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
}

} // namespace

bool typeWithKeyboard(const std::vector<QKeyCombination>& keys) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    for (const QKeyCombination combination : keys) {
        const Qt::Key key = combination.key();
        // X keysyms: Tab (Shift held for Shift+Tab), Escape, space, the arrows and the page keys,
        // Home, End, Return, the left Alt key alone. A digit's and the full stop's keysyms are their
        // characters, as are the toolkit's keys; a letter's is its small letter, the toolkit's key its
        // capital. A key without one here is refused rather than typed as another.
        const bool character = key == Qt::Key_Period || (key >= Qt::Key_0 && key <= Qt::Key_9);
        const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
        const xcb_keysym_t sym = character                 ? static_cast<xcb_keysym_t>(key)
                                 : letter                  ? static_cast<xcb_keysym_t>(key - Qt::Key_A + 'a')
                                 : key == Qt::Key_Tab      ? 0xff09
                                 : key == Qt::Key_Backtab  ? 0xff09
                                 : key == Qt::Key_Escape   ? 0xff1b
                                 : key == Qt::Key_Space    ? 0x20
                                 : key == Qt::Key_Up       ? 0xff52
                                 : key == Qt::Key_Down     ? 0xff54
                                 : key == Qt::Key_PageUp   ? 0xff55
                                 : key == Qt::Key_PageDown ? 0xff56
                                 : key == Qt::Key_Home     ? 0xff50
                                 : key == Qt::Key_End      ? 0xff57
                                 : key == Qt::Key_Return   ? 0xff0d
                                 : key == Qt::Key_Alt      ? 0xffe9
                                                           : 0;
        const xcb_keycode_t code = sym ? keycodeOf(c, sym) : 0;
        if (!code)
            return false;
        // Shift_L and Alt_L, held down around the key.
        std::vector<xcb_keycode_t> held;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier))
            held.push_back(keycodeOf(c, 0xffe1));
        if (modifiers.testFlag(Qt::AltModifier))
            held.push_back(keycodeOf(c, 0xffe9));
        if (std::find(held.begin(), held.end(), xcb_keycode_t{0}) != held.end())
            return false;
        for (const xcb_keycode_t h : held)
            xcb_test_fake_input(c, XCB_KEY_PRESS, h, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto h = held.rbegin(); h != held.rend(); ++h)
            xcb_test_fake_input(c, XCB_KEY_RELEASE, *h, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // A round trip: the server has taken the keys when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

bool switchWindowsWithKeyboard(bool backwards) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_keycode_t alt = keycodeOf(c, 0xffe9);
    const xcb_keycode_t shift = keycodeOf(c, 0xffe1);
    const xcb_keycode_t tab = keycodeOf(c, 0xff09);
    if (!alt || !shift || !tab)
        return false;
    const auto key = [c](std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    key(XCB_KEY_PRESS, alt);
    if (backwards)
        key(XCB_KEY_PRESS, shift);
    key(XCB_KEY_PRESS, tab);
    key(XCB_KEY_RELEASE, tab);
    xcb_flush(c);
    // The window manager takes the keyboard for itself as Tab goes down, and hands the keys on as
    // the modifiers come up: let go before it took the keyboard, they would reach the window with
    // the keys instead, and it would go on switching.
    const bool taken = windowManagerCaughtUp();
    if (backwards)
        key(XCB_KEY_RELEASE, shift);
    key(XCB_KEY_RELEASE, alt);
    // A round trip: the server has taken the keys when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return taken && done != nullptr;
}

bool toolkitCaughtUp(const QWidget* window, int milliseconds) {
    return caughtUpWithXServer(window ? window->window() : nullptr, milliseconds);
}

bool keyOnKeyboard(Qt::Key key, bool down) {
    xcb_connection_t* c = connection();
    // Escape, space, the left Alt key.
    const xcb_keysym_t sym = key == Qt::Key_Escape  ? 0xff1b
                             : key == Qt::Key_Space ? 0x20
                             : key == Qt::Key_Alt   ? 0xffe9
                                                    : 0;
    if (!c || !sym)
        return false;
    const xcb_keycode_t code = keycodeOf(c, sym);
    if (!code)
        return false;
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the key when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

bool hasKeyboardFocus(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c)
        return window && window->isActiveWindow();
    const xcb_window_t w = xWindow(window);
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return w && focus && focus->focus == w;
}

std::string keysText() {
    xcb_connection_t* c = connection();
    if (!c) {
        const QWidget* active = QApplication::activeWindow();
        return "the toolkit has " +
               (active ? "the keys in " + nameOf(active) : std::string("no active window"));
    }
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::string text = "the X server has the keys in ";
    if (!focus || focus->focus == XCB_NONE)
        text += "no window";
    else if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == rootWindow(c))
        text += "the screen itself";
    else {
        const QWidget* in = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && xWindow(w) == focus->focus)
                in = w;
        text += in ? nameOf(in) : "a window not the program's";
    }
    const QWidget* active = QApplication::activeWindow();
    const QWidget* focused = QApplication::focusWidget();
    return text + "; the toolkit has " + (active ? nameOf(active) : std::string("no window")) + " active, " +
           (focused ? nameOf(focused) : std::string("nothing")) + " with the focus";
}

std::string keysOutOfSight() {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QWidget* keys = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (focus && w->isVisible() && xWindow(w) == focus->focus)
            keys = w;
    if (!keys || bypassesWindowManager(keys))
        return {};
    const xcb_window_t root = rootWindow(c);
    const xcb_window_t own = topOf(c, xWindow(keys));
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree || !own)
        return "the stacking of " + nameOf(keys) + " is not to be had";
    const QWidget* field = keys->focusWidget();
    const bool whole = !field || !field->isVisible() || field->window() != keys;
    const QRect inside = whole ? keys->rect() : QRect(field->mapTo(keys, QPoint(0, 0)), field->size());
    const QRect at = clientGeometry(c, xWindow(keys));
    const QRect place = inside.translated(at.topLeft());
    // The root's children, bottom to top: every one above the window's own.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    bool aboveOwn = false;
    for (int i = 0; i < count; ++i) {
        if (children[i] == own) {
            aboveOwn = true;
            continue;
        }
        if (!aboveOwn)
            continue;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == keys || !w->isVisible() || !xWindow(w) || bypassesWindowManager(w) ||
                topOf(c, xWindow(w)) != children[i])
                continue;
            auto attributes =
                reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
            auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry)
                continue;
            const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                              geometry->height + 2 * geometry->border_width);
            if (whole ? frame.contains(place) : frame.intersects(place))
                return "the keys are in " + nameOf(keys) +
                       (whole ? "" : ", on " + nameOf(field) + " at " + rectText(place)) + ", under " +
                       nameOf(w) + " at " + rectText(frame);
        }
    }
    return {};
}

bool placedByWindowManager(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isVisible() || !underWindowManager())
        return true;
    const xcb_window_t w = xWindow(window);
    if (!w)
        return false;
    // Mapped: the window manager places a window as it maps it.
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const QRect client = clientGeometry(c, w);
    if (client != window->geometry())
        return false;
    if (bypassesWindowManager(window))
        return true;
    // Framed.
    if (!frameExtents(window))
        return false;
    // A maximised window's maximising carried out.
    if (window->isMaximized()) {
        const std::vector<std::uint32_t> state = property(c, w, "_NET_WM_STATE");
        if (std::find(state.begin(), state.end(), atom(c, "_NET_WM_STATE_MAXIMIZED_VERT")) == state.end())
            return false;
    }
    return true;
}

bool waitForWindowManager(const QWidget* window, int milliseconds) {
    if (!connection() || !window || !underWindowManager())
        return true;
    QElapsedTimer clock;
    clock.start();
    // Since when the window stands placed where it stands now.
    QElapsedTimer placedFor;
    QRect at;
    for (;;) {
        // Read before the turn: the turn runs every look of the program that came due by then.
        const bool lookDue = placedFor.isValid() && placedFor.elapsed() >= kLookMoment;
        QApplication::processEvents();
        if (!window->isVisible())
            return true;
        if (!placedByWindowManager(window)) {
            placedFor.invalidate();
        } else if (!placedFor.isValid() || window->geometry() != at) {
            // Placed, or placed again (by the window manager, or by the program once it saw the frame):
            // once the toolkit has handled all the X server told it of that (the frame comes without a
            // move of the window), the wait for the program's answer starts anew.
            if (!caughtUpWithXServer(window, milliseconds))
                return false;
            at = window->geometry();
            placedFor.start();
        } else if (lookDue) {
            return true;
        }
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(5);
    }
}

namespace {

// A connection of the tests' own to the X server, apart from the toolkit's, with a window never shown
// whose frame the window manager is asked for as a mark of its having caught up.
struct MarkConnection {
    MarkConnection() {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        if (!c || xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        frameExtents = atom(c, "_NET_FRAME_EXTENTS");
        window = xcb_generate_id(c);
        const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screens.data->root_visual, XCB_CW_EVENT_MASK, events);
        xcb_flush(c);
    }
    ~MarkConnection() {
        if (c)
            xcb_disconnect(c);
    }
    MarkConnection(const MarkConnection&) = delete;
    MarkConnection& operator=(const MarkConnection&) = delete;

    bool usable() const { return c && !xcb_connection_has_error(c) && window != XCB_NONE; }
    // The marks answered so far.
    int answered() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && changed->window == window &&
                changed->atom == frameExtents)
                ++marks;
            std::free(event);
        }
        return marks;
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    int marks = 0;
};

} // namespace

bool windowManagerCaughtUp(int milliseconds) {
    if (!connection() || !underWindowManager())
        return true;
    static MarkConnection mark;
    if (!mark.usable())
        return false;
    const int before = mark.answered();
    // The window manager answers a request for the frame a window would have by setting it on the
    // window, in its turn after every request and event that came before.
    askWindowManager(mark.c, mark.root, mark.window, "_NET_REQUEST_FRAME_EXTENTS");
    return waitUntil([before] { return mark.answered() > before; }, milliseconds);
}

namespace {

// Whether the window manager names the window as the active one (_NET_ACTIVE_WINDOW).
bool activeByWindowManager(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return false;
    const std::vector<std::uint32_t> active = property(c, rootWindow(c), "_NET_ACTIVE_WINDOW");
    return !active.empty() && active.front() == w;
}

} // namespace

bool activateByWindowManager(QWidget* window, int milliseconds) {
    if (!connection() || !window || !underWindowManager())
        return true;
    QWidget* top = window->window();
    top->raise();
    // Asked of the window system directly: activateWindow() asks nothing while a window this one
    // belongs to has the focus.
    if (QWindow* handle = top->windowHandle())
        handle->requestActivate();
    else
        top->activateWindow();
    // Active as the window manager has it, and as the toolkit has it once it has handled every focus
    // event the window manager's answers to earlier requests brought. The window manager may have made
    // the window active of its own as it showed it, before it came to the request: the toolkit asks
    // only once the window is shown. Answered late, after the test went on, the request would take
    // the keys back from where the test had put them since (a drop-down opened in the window): the
    // window manager has answered it, and still has the window active, when the wait ends.
    return waitUntil(
        [top, milliseconds] {
            return activeByWindowManager(top) && caughtUpWithXServer(top, milliseconds) &&
                   QApplication::activeWindow() == top && windowManagerCaughtUp(milliseconds) &&
                   activeByWindowManager(top) && caughtUpWithXServer(top, milliseconds) &&
                   QApplication::activeWindow() == top;
        },
        milliseconds);
}

bool giveKeysAsOfNow(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w)
        return false;
    // Asked with an answer: a window no longer on the screen refuses the keys, which is no error of
    // the toolkit's. The server has handed the keys over when it answers.
    std::free(xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME)));
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus && focus->focus == w;
}

bool rollUpByPager(const QWidget* window, bool up, int milliseconds) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w || !underWindowManager())
        return false;
    const xcb_atom_t shaded = atom(c, "_NET_WM_STATE_SHADED");
    // Added (1) or removed (0), for a pager (source 2).
    askWindowManager(c, rootWindow(c), w, "_NET_WM_STATE", up ? 1 : 0, shaded, 0, 2);
    return waitUntil(
               [c, w, shaded, up] {
                   const std::vector<std::uint32_t> state = property(c, w, "_NET_WM_STATE");
                   return (std::find(state.begin(), state.end(), shaded) != state.end()) == up;
               },
               milliseconds) &&
           windowManagerCaughtUp(milliseconds);
}

bool showDesktop(int milliseconds) {
    xcb_connection_t* c = connection();
    if (!c || !underWindowManager())
        return false;
    const xcb_window_t root = rootWindow(c);
    askWindowManager(c, root, root, "_NET_SHOWING_DESKTOP", 1);
    return waitUntil(
               [c, root] {
                   const std::vector<std::uint32_t> showing = property(c, root, "_NET_SHOWING_DESKTOP");
                   return !showing.empty() && showing.front() == 1;
               },
               milliseconds) &&
           windowManagerCaughtUp(milliseconds);
}

bool raiseByPager(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w || !underWindowManager())
        return false;
    // Source 2 (a pager, for the person), no sibling: above every window.
    askWindowManager(c, rootWindow(c), w, "_NET_RESTACK_WINDOW", 2, XCB_NONE, XCB_STACK_MODE_ABOVE);
    return true;
}

bool shownOnXUnheard(const QWidget* window, int milliseconds) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return true;
        if (waited.elapsed() > milliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool frameDrawnWhole(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w)
        return true;
    // A window off the screen (minimised) is drawn nowhere.
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return true;
    const xcb_window_t frame = topOf(c, w);
    if (!frame || frame == w)
        return true;
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry)
        return false;
    const QRect drawn(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    return drawn.contains(clientGeometry(c, w));
}

bool minimisedByWindowManager(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w)
        return false;
    const std::vector<std::uint32_t> state = property(c, w, "WM_STATE");
    return !state.empty() && state[0] == 3; // IconicState
}

bool minimiseByWindowManager(const QWidget* window, int milliseconds) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w || !underWindowManager())
        return false;
    // The window manager takes the request of the window's program (ICCCM's WM_CHANGE_STATE to
    // IconicState) as it takes a click on the title bar's button.
    askWindowManager(c, rootWindow(c), w, "WM_CHANGE_STATE", 3);
    return waitUntil([window] { return minimisedByWindowManager(window); }, milliseconds) &&
           windowManagerCaughtUp(milliseconds) && toolkitCaughtUp(window->window(), milliseconds);
}

bool askToMinimise(const QWidget* window, int milliseconds) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w || !underWindowManager())
        return false;
    askWindowManager(c, rootWindow(c), w, "WM_CHANGE_STATE", 3);
    return windowManagerCaughtUp(milliseconds) && toolkitCaughtUp(window->window(), milliseconds);
}

bool programsRequestsCarriedOut() {
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    return reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) != nullptr;
}

bool sendToolkitsOwnActivation(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && window ? xWindow(window->window()) : XCB_NONE;
    if (!w)
        return false;
    // The message the toolkit sends the window manager for its request, as the X server hands a copy
    // of it back to the program: source 1 (an application), the toolkit's last time, its focus window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip: the server has passed the message on when it answers.
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus != nullptr;
}

bool sendKeyAsSentTo(const QWidget* through, unsigned long sentTo, QKeyCombination key, KeySent sent) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = c && through ? xWindow(through->window()) : XCB_NONE;
    const Qt::Key pressed = key.key();
    const bool letter = pressed >= Qt::Key_A && pressed <= Qt::Key_Z;
    if (!w || (!letter && pressed != Qt::Key_Alt) ||
        (key.keyboardModifiers() & ~Qt::KeyboardModifiers(Qt::AltModifier)))
        return false;
    // A letter's keysym is its small letter; Alt is the left Alt key.
    const xcb_keycode_t code =
        keycodeOf(c, letter ? static_cast<xcb_keysym_t>(pressed - Qt::Key_A + 'a') : xcb_keysym_t{0xffe9});
    if (!code)
        return false;
    std::vector<std::uint8_t> types;
    if (sent != KeySent::Release)
        types.push_back(XCB_KEY_PRESS);
    if (sent != KeySent::Press)
        types.push_back(XCB_KEY_RELEASE);
    for (const std::uint8_t type : types) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = rootWindow(c);
        event.event = static_cast<xcb_window_t>(sentTo);
        event.same_screen = 1;
        // Mod1, where Alt lies on the X server's keyboard: held with the letter, and down as Alt itself
        // is let go (the state is the one before the key).
        const bool altDown = key.keyboardModifiers().testFlag(Qt::AltModifier) ||
                             (pressed == Qt::Key_Alt && type == XCB_KEY_RELEASE);
        event.state = altDown ? XCB_MOD_MASK_1 : 0;
        xcb_send_event(c, 0, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    // A round trip: the server has sent them when it answers.
    auto done = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QApplication::processEvents();
    return done != nullptr;
}

unsigned long xWindowOf(const QWidget* window) {
    return connection() ? xWindow(window) : 0;
}

bool programHasWindow(unsigned long window) {
    const QWindowList windows = QGuiApplication::allWindows();
    return window && std::any_of(windows.begin(), windows.end(), [window](const QWindow* w) {
               return w->handle() && w->winId() == window;
           });
}

std::string placeText(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    std::string text = "toolkit " + rectText(window->geometry()) + " framed " +
                       rectText(window->frameGeometry()) + " (now " + rectText(shownFrame(window)) + ")";
    if (c && w) {
        text += ", X server " + rectText(clientGeometry(c, w));
        const std::optional<QMargins> frame = frameExtents(window);
        text += frame ? " framed " + rectText(framedGeometry(window)) : " not framed";
    }
    return text;
}

HeldWindowManager::HeldWindowManager() {
    const char* pid = std::getenv("QUELLSIM_X_WINDOW_MANAGER_PID");
    const int id = pid ? std::atoi(pid) : 0;
    if (id > 0 && underWindowManager() && ::kill(static_cast<pid_t>(id), SIGSTOP) == 0)
        pid_ = id;
}

HeldWindowManager::~HeldWindowManager() {
    release();
}

void HeldWindowManager::release() {
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(pid_), SIGCONT);
    pid_ = 0;
}

struct LateFocusIn::Hold : QAbstractNativeEventFilter {
    Hold() {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &context,
                         [this] { handOverIfGivenUp(); });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Hold() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        handOver();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* in = static_cast<const xcb_focus_in_event_t*>(message);
        // The toolkit leaves aside the keys going to the window under the pointer.
        if ((in->response_type & 0x7f) != XCB_FOCUS_IN || in->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        // The toolkit's wait ends with the first FocusIn it handles: one this hold hands over (the X
        // server marks it as sent by a program), or one that goes on while another is held.
        const bool sent = (in->response_type & 0x80) != 0;
        const bool late = due && !held && !sent;
        due = false;
        if (!late) {
            // The X server has moved the keys on since the FocusIn held: late, the toolkit would have
            // handled that one first and this one after, and this one stands. Handed over now, the one
            // held would take the keys back to where they no longer are; kept, it would never go.
            if (!sent)
                held.reset();
            return false;
        }
        held = *in;
        // The toolkit may have given up already; what it makes of this turn's events comes first.
        QMetaObject::invokeMethod(
            &context, [this] { handOverIfGivenUp(); }, Qt::QueuedConnection);
        return true;
    }

    void handOverIfGivenUp() {
        if (held && !QGuiApplication::focusWindow())
            handOver();
    }

    // Sends the toolkit the FocusIn held back, as the X server sent it.
    void handOver() {
        xcb_connection_t* c = connection();
        if (!held || !c)
            return;
        const xcb_focus_in_event_t event = *held;
        held.reset();
        xcb_send_event(c, 0, event.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c);
    }

    QObject context;
    // The toolkit took a FocusOut: the next FocusIn is held back.
    bool due = false;
    std::optional<xcb_focus_in_event_t> held;
};

LateFocusIn::Hold* LateFocusIn::active_ = nullptr;

LateFocusIn::LateFocusIn() {
    if (connection()) {
        hold_ = std::make_unique<Hold>();
        active_ = hold_.get();
    }
}

LateFocusIn::~LateFocusIn() {
    if (active_ == hold_.get())
        active_ = nullptr;
}

void LateFocusIn::tookEvent(const QByteArray& type, void* message) {
    if (!active_ || type != "xcb_generic_event_t")
        return;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_FOCUS_OUT &&
        static_cast<const xcb_focus_out_event_t*>(message)->detail != XCB_NOTIFY_DETAIL_POINTER)
        active_->due = true;
}

bool LateFocusIn::waitUntilHandedOver(const QWidget* window, int milliseconds) {
    if (!hold_)
        return true;
    return waitUntil(
        [&] { return !hold_->held && caughtUpWithXServer(window, milliseconds) && !hold_->held; },
        milliseconds);
}

// A priority of the X server's scheduling above the program's (0, every client's unless set).
constexpr std::int32_t kAheadOfTheProgram = 100;

struct OtherApplication::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t window = XCB_NONE;
};

OtherApplication::OtherApplication(const QRect& place) {
    if (!connection() || !underWindowManager())
        return;
    x_ = std::make_unique<Connection>();
    int screenNumber = 0;
    x_->c = xcb_connect(nullptr, &screenNumber);
    if (!x_->c || xcb_connection_has_error(x_->c))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x_->c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    xcb_connection_t* c = x_->c;
    x_->root = screen->root;
    x_->window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, x_->window, x_->root, static_cast<std::int16_t>(place.x()),
                      static_cast<std::int16_t>(place.y()), static_cast<std::uint16_t>(place.width()),
                      static_cast<std::uint16_t>(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    static const char kName[] = "Another application";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kName - 1, kName);
    static const char kClass[] = "another\0Another";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    // It takes the keys when the window manager hands them over (the input hint), and stands where
    // it was asked to (the user's position and size: a window manager places other windows itself).
    const std::uint32_t hints[9] = {1, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    std::uint32_t size[18] = {1 | 2};
    size[1] = static_cast<std::uint32_t>(place.x());
    size[2] = static_cast<std::uint32_t>(place.y());
    size[3] = static_cast<std::uint32_t>(place.width());
    size[4] = static_cast<std::uint32_t>(place.height());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
    xcb_map_window(c, x_->window);
    // Served before the program wherever both have requests waiting (the X server picks the client of
    // the highest priority among those ready): a request it asked for while the program held the X
    // server is carried out, once the X server is let go, before any the program sends after that
    // (askKeysFor). Set by the X server's SYNC extension, made ready for this client first.
    std::free(xcb_sync_initialize_reply(
        c, xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr));
    xcb_sync_set_priority(c, XCB_NONE, kAheadOfTheProgram);
    xcb_flush(c);
    shown_ = waitUntil([this] {
        readEvents();
        auto attributes = reply(
            xcb_get_window_attributes_reply(x_->c, xcb_get_window_attributes(x_->c, x_->window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
               property(x_->c, x_->window, "_NET_FRAME_EXTENTS").size() == 4;
    });
}

OtherApplication::~OtherApplication() {
    if (!x_ || !x_->c)
        return;
    if (x_->window != XCB_NONE)
        xcb_destroy_window(x_->c, x_->window);
    xcb_flush(x_->c);
    xcb_disconnect(x_->c);
}

QRect OtherApplication::frame() const {
    if (!shown_)
        return {};
    const QRect client = clientGeometry(x_->c, x_->window);
    const std::vector<std::uint32_t> e = property(x_->c, x_->window, "_NET_FRAME_EXTENTS");
    if (e.size() != 4)
        return client;
    return client.marginsAdded(QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]),
                                        static_cast<int>(e[1]), static_cast<int>(e[3])));
}

bool OtherApplication::use() {
    if (!shown_)
        return false;
    // Asked of the window manager as a task bar asks it for the window a person picks there (source
    // 2): in front, with the keys, wherever the program's windows stand over it.
    askWindowManager(x_->c, x_->root, x_->window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
    return waitUntil([this] { return hasKeys(); });
}

bool OtherApplication::hasKeys() const {
    if (!shown_)
        return false;
    auto focus = reply(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
    return focus && focus->focus == x_->window;
}

bool OtherApplication::below(const QWidget* window) const {
    const xcb_window_t w = xWindow(window);
    if (!shown_ || !w)
        return false;
    const std::vector<std::uint32_t> order = property(x_->c, x_->root, "_NET_CLIENT_LIST_STACKING");
    const auto other = std::find(order.begin(), order.end(), x_->window);
    return other != order.end() && std::find(other, order.end(), w) != order.end();
}

int OtherApplication::keysTyped() {
    readEvents();
    return keys_;
}

bool OtherApplication::pickInTaskBar(const QWidget* window) {
    const xcb_window_t w = xWindow(window);
    if (!shown_ || !w)
        return false;
    askWindowManager(x_->c, x_->root, w, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
    return true;
}

bool OtherApplication::minimise() {
    if (!shown_)
        return false;
    // The request of the window's own program (ICCCM's WM_CHANGE_STATE to IconicState).
    askWindowManager(x_->c, x_->root, x_->window, "WM_CHANGE_STATE", 3);
    return true;
}

bool OtherApplication::askKeysFor(const QWidget* window) {
    const xcb_window_t w = xWindow(window);
    if (!shown_ || !w)
        return false;
    const xcb_void_cookie_t request =
        xcb_set_input_focus_checked(x_->c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    // A request with an answer after it: once that answer is here, the request was carried out.
    const xcb_get_input_focus_cookie_t after = xcb_get_input_focus(x_->c);
    xcb_flush(x_->c);
    asked_ = std::pair(request.sequence, after.sequence);
    return true;
}

std::optional<bool> OtherApplication::keysAskedGiven(int milliseconds) {
    if (!shown_ || !asked_)
        return std::nullopt;
    const std::pair<unsigned int, unsigned int> asked = *std::exchange(asked_, std::nullopt);
    const unsigned int request = asked.first;
    const unsigned int after = asked.second;
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Polled, never waited for: a request the X server holds back does not hold the test up past
    // the bound.
    if (!waitUntil([&] { return xcb_poll_for_reply(x_->c, after, &answer, &error) != 0; }, milliseconds))
        return std::nullopt;
    std::free(answer);
    std::free(error);
    // Carried out by now: the request's error, if any, is known without a word to the X server.
    error = xcb_request_check(x_->c, xcb_void_cookie_t{request});
    const bool given = error == nullptr;
    std::free(error);
    return given;
}

bool OtherApplication::takeKeysInProgramsTurn() {
    xcb_connection_t* c = connection();
    if (!shown_ || !c)
        return false;
    std::free(xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, x_->window, XCB_CURRENT_TIME)));
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus && focus->focus == x_->window;
}

bool OtherApplication::grabKeyboard() {
    if (!shown_)
        return false;
    auto grab = reply(xcb_grab_keyboard_reply(
        x_->c,
        xcb_grab_keyboard(x_->c, 0, x_->window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
}

void OtherApplication::ungrabKeyboard() {
    if (!shown_)
        return;
    xcb_ungrab_keyboard(x_->c, XCB_CURRENT_TIME);
    xcb_flush(x_->c);
}

void OtherApplication::readEvents() {
    if (!x_ || !x_->c)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->c)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->event == x_->window)
            ++keys_;
        std::free(event);
    }
}

} // namespace quellsim::test
