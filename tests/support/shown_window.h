#pragma once
// Finding the windows the program shows in widget tests, and looking at a modal one while it is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

#include "support/modal_script.h"

namespace quellsim::test {

// The shown window named `name`, or null: a top-level window of that name, else a shown control of
// that name inside one (a screen in the main window's work area). Settled first, as a person sees
// it once it has come up: a maximised window takes its size from what follows its showing, and a
// change of size then would count as a move by the picker or grid opened next.
inline QWidget* shownWindow(const QString& name) {
    QApplication::processEvents();
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) {
            found = w;
            break;
        }
    if (!found)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QWidget* inside = w->findChild<QWidget*>(name); inside && inside->isVisible()) {
                found = inside;
                break;
            }
    if (!found)
        return nullptr;
    for (int i = 0; i < 20; ++i) {
        const QRect before = found->geometry();
        QTest::qWait(25);
        if (found->geometry() == before)
            break;
    }
    return found;
}

// Makes a shown window the active one, as a person's click or the window manager does, and waits
// until it is. The window system's answer is an event: one still waiting when the test goes on
// would activate the window again later, after it has been hidden, and move its focus then. Under
// a window manager the answer takes a moment.
inline bool makeActive(QWidget* window) {
    // Asked of the window system directly: activateWindow() asks nothing while a window this one
    // belongs to has the focus, and qWaitForWindowActive takes it as active then.
    QWindow* handle = window->window()->windowHandle();
    if (handle)
        handle->requestActivate();
    else
        window->activateWindow();
    QApplication::processEvents();
    // The offscreen platform keeps a window it hid as its focus window: shown again, the window is
    // not activated anew.
    if (!window->isActiveWindow() && handle && QGuiApplication::focusWindow() == handle)
        QApplication::setActiveWindow(window);
    if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000))
        QApplication::setActiveWindow(window);
    return window->isActiveWindow();
}

// Closes a modal window as its Cancel would.
inline void closeModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Runs `act`, which opens the modal window `name`; `inside` checks it while it is up and
// closes it.
inline void whileModal(const std::function<void()>& act, const QString& name,
                       const std::function<void(QWidget*)>& inside) {
    ModalScript script;
    bool seen = false;
    script.answers[name] = [&](QWidget* modal) {
        seen = true;
        inside(modal);
    };
    act();
    EXPECT_TRUE(seen) << name.toStdString() << " did not come up";
}

} // namespace quellsim::test
