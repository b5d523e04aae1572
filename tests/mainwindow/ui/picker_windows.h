#pragma once
// The windows that open a file picker or processor grid, as a test reaches them from the menus:
// one row of a test's table, and the fixture that brings the row's window up.

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "modelbuild/ui/build2.h"
#include "shell_fixture.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {

// A window with a picker or grid, and how it is reached: its menu item, and for a step of the
// build the build screen's button that opens it.
struct PickerWindowCase {
    const char* menu;   // the menu item that opens the window
    const char* step;   // the build screen's button that opens the window as a modal step, or null
    const char* window; // its name
    bool modal;         // it runs modal
    const char* button; // the S button that opens the picker or grid
    int index;          // its index in its array, -1 for none
};

class PickerWindowTest : public ShellTest {
  protected:
    // Runs `inside` on the case's window as it stands on the screen: a modal one from inside its
    // modal loop, a build step with its CPs made available. `where` goes into the trace.
    void inWindow(const PickerWindowCase& c, const std::function<void(QWidget*)>& inside,
                  const std::string& where = {}) {
        SCOPED_TRACE(std::string(c.window) + ", " + c.button + where);
        if (c.step) {
            action(c.menu)->trigger();
            QApplication::processEvents();
            Build2* b = app().screens->find<Build2>();
            ASSERT_NE(b, nullptr);
            whileModal([&] { named<QPushButton>(b, c.step)->click(); }, c.window,
                       [&](QWidget* modal) {
                           named<QRadioButton>(modal, "Option1")->click();
                           inside(modal);
                           closeModal(modal);
                       });
            b->hide();
            return;
        }
        if (c.modal) {
            whileModal([&] { action(c.menu)->trigger(); }, c.window,
                       [&](QWidget* modal) {
                           inside(modal);
                           closeModal(modal);
                       });
            return;
        }
        action(c.menu)->trigger();
        QWidget* w = shownWindow(c.window);
        if (!w && std::string(c.window) == "build2")
            w = app().screens->find<Build2>();
        ASSERT_NE(w, nullptr);
        inside(w);
        w->window()->hide();
    }
};

} // namespace quellsim::test
