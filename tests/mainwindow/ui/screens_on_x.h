#pragma once
// The program started on the test X display with the model it ships with, its definition screens
// worked as a person works them: the menus opened and the fields clicked with the X server's
// pointer, the keys typed on its keyboard, the focus arriving as the window manager and the toolkit
// pass it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {

// A control's name for a failure message: its object name, else its class.
inline std::string controlName(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

inline std::string focusText() {
    const QWidget* f = QApplication::focusWidget();
    return f ? controlName(f) + " has the focus" : "no control has the focus";
}

// A place of `screen` that no control covers, nor any within a few pixels of it, as near to `field`
// as there is one: the grey beside the fields. Where `within` is given (a part of the screen, on the
// screen's own coordinates), a place in it. A null point where the screen has none.
inline QPoint emptyPlaceNear(QWidget* screen, const QWidget* field, QRect within = {}) {
    constexpr int kStep = 4, kClear = 6;
    const QPoint from = field->mapTo(screen, field->rect().center());
    const QRect area = within.isNull() ? screen->rect() : within & screen->rect();
    std::vector<QPoint> places;
    for (int y = area.top() + kClear; y < area.bottom() - kClear; y += kStep)
        for (int x = area.left() + kClear; x < area.right() - kClear; x += kStep)
            places.emplace_back(x, y);
    std::sort(places.begin(), places.end(), [&](const QPoint& a, const QPoint& b) {
        return (a - from).manhattanLength() < (b - from).manhattanLength();
    });
    for (const QPoint& p : places) {
        bool clear = true;
        for (const QPoint& by :
             {QPoint(0, 0), QPoint(-kClear, 0), QPoint(kClear, 0), QPoint(0, -kClear), QPoint(0, kClear)})
            clear = clear && !screen->childAt(p + by);
        if (clear)
            return p;
    }
    return {};
}

// Where on the screen a button of a child window's title bar lies: the middle of it, as the style
// draws it on the window's title bar (the window restored) or in the menu bar's corner (the window
// maximised). A null point where the window shows no such button.
inline QPoint titleBarButton(QMdiSubWindow* sub, QStyle::SubControl button) {
    QStyle* style = sub->style();
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = sub->windowState();
    bar.text = sub->windowTitle();
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &bar, sub) ? 0 : 4;
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub) + (border ? 4 : 0);
    bar.rect = QRect(border, border, sub->width() - 2 * border, height - border);
    const QRect r = style->subControlRect(QStyle::CC_TitleBar, &bar, button, sub);
    return r.isValid() ? sub->mapToGlobal(r.center()) : QPoint();
}
inline QPoint menuBarButton(QMenuBar* bar, QMdiArea* area, QStyle::SubControl button) {
    QWidget* controls = bar->cornerWidget(Qt::TopRightCorner);
    if (!controls || !controls->isVisible())
        return {};
    QStyleOptionComplex option;
    option.initFrom(controls);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QRect r = controls->style()->subControlRect(QStyle::CC_MdiControls, &option, button, area);
    return r.isValid() ? controls->mapToGlobal(r.center()) : QPoint();
}

class ScreensOnXTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(underWindowManager()) << "these tests need an X display with a window manager";
        // The model the program ships with: no XETA CPs, one workload.
        std::filesystem::copy_file(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "default.sim", defaultSim(),
                                   std::filesystem::copy_options::overwrite_existing);
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
        ASSERT_TRUE(activateByWindowManager(window.get()));
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Clicks an item of the menu bar, or of one of its menus, with the pointer.
    void choose(const char* item, const char* menu = nullptr) {
        QMenuBar* bar = window->menuBar();
        if (menu) {
            auto* m = window->findChild<QMenu*>(menu);
            ASSERT_NE(m, nullptr);
            ASSERT_TRUE(clickWithPointer(bar->mapToGlobal(bar->actionGeometry(m->menuAction()).center())));
            ASSERT_TRUE(waitUntil([&] { return m->isVisible(); })) << menu << " did not open";
            ASSERT_TRUE(clickWithPointer(m->mapToGlobal(m->actionGeometry(action(item)).center())));
            ASSERT_TRUE(waitUntil([&] { return !m->isVisible(); })) << menu << " stayed open";
        } else {
            ASSERT_TRUE(clickWithPointer(bar->mapToGlobal(bar->actionGeometry(action(item)).center())));
        }
        ASSERT_TRUE(windowManagerCaughtUp());
        QApplication::processEvents();
    }
    // Clicks the middle of `w` with the pointer; clickAt, the place `global` of the screen.
    void click(QWidget* w) { clickAt(w->mapToGlobal(w->rect().center())); }
    void clickAt(const QPoint& global) {
        ASSERT_TRUE(clickWithPointer(global));
        ASSERT_TRUE(windowManagerCaughtUp());
        QApplication::processEvents();
    }
    QWidget* screen(const char* name) { return window->findChild<QWidget*>(name); }
    QMdiSubWindow* subOf(const char* name) {
        QWidget* s = screen(name);
        return s ? qobject_cast<QMdiSubWindow*>(s->parentWidget()) : nullptr;
    }
    // The screen's child window is the one the area has in front, maximised or not.
    bool active(const char* name) {
        QMdiSubWindow* sub = subOf(name);
        return sub && sub->isVisible() && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    }
    // The screen has come forward: a screen left behind another stays shown at its normal size
    // behind it, its fields elsewhere than where they come to lie as it is maximised in front.
    bool inFront(const char* name) {
        const QWidget* s = screen(name);
        auto* sub = s ? qobject_cast<QMdiSubWindow*>(s->parentWidget()) : nullptr;
        return sub && s->isVisible() && sub->isMaximized() && sub->mdiArea() &&
               sub->mdiArea()->activeSubWindow() == sub;
    }
    // Brings the screen `name` forward from its menu item, as a person reaches it; whether it came.
    bool reachScreen(const char* item, const char* menu, const char* name) {
        choose(item, menu);
        return !HasFatalFailure() && waitUntil([&] { return inFront(name); });
    }
    // XETAs > XConfiguration set to Y, as a person sets it: the XETA screens take figures.
    void makeXetasAvailable() { makeAvailable("mnxConfig", "mnxetas", "xconfig"); }
    // YOTAs > YConfiguration set to Y.
    void makeYotasAvailable() { makeAvailable("mnYconfig", "mnyotas", "yconfig"); }
    void makeAvailable(const char* item, const char* menu, const char* name) {
        ASSERT_TRUE(reachScreen(item, menu, name)) << name << " did not come forward";
        auto* yes = named<QRadioButton>(screen(name), "Option1");
        ASSERT_NE(yes, nullptr);
        click(yes);
        ASSERT_TRUE(waitUntil([&] { return yes->isChecked(); })) << "Y was not chosen";
    }
};

} // namespace quellsim::test
