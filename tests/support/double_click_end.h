#pragma once
// The end of a double click that picked in a file picker or a processor grid, for the widget tests:
// a pick by a click keeps the rest of its double click from the window for the double-click
// interval (DoubleClickGuard), and what the window does after it comes once that watch is over.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "shell/double_click_guard.h"
#include "support/x_window_manager.h"

namespace quellsim::test {

// Waits until no picker or grid of the program keeps a double click from its window any longer;
// whether that came within the bound. The watch ends by the program's own timer, which a fixed wait
// of the interval may not yet have run on a busy machine.
inline bool waitForDoubleClickEnd() {
    return QTest::qWaitFor(
        [] {
            for (QWidget* w : QApplication::allWidgets())
                for (const DoubleClickGuard* guard :
                     w->findChildren<DoubleClickGuard*>(Qt::FindDirectChildrenOnly))
                    if (guard->guarding())
                        return false;
            return true;
        },
        kWaitDeadline);
}

} // namespace quellsim::test
