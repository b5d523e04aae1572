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
#include <filesystem>

#include "shell_fixture.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {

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
    void makeXetasAvailable() {
        ASSERT_TRUE(reachScreen("mnxConfig", "mnxetas", "xconfig")) << "xconfig did not come forward";
        auto* yes = named<QRadioButton>(screen("xconfig"), "Option1");
        ASSERT_NE(yes, nullptr);
        click(yes);
        ASSERT_TRUE(waitUntil([&] { return yes->isChecked(); })) << "Y was not chosen";
    }
};

} // namespace quellsim::test
