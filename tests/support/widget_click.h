#pragma once
// Clicking the program's buttons by name in widget tests, and clicking and typing as a person does.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "support/widget_lookup.h"

namespace quellsim::test {

// A left click on the named button (an element of a button array with its index); the test
// fails when the screen has no such button.
inline void click(QWidget* root, const char* name, int index = -1) {
    auto* b = named<QAbstractButton>(root, name, index);
    ASSERT_NE(b, nullptr) << name << (index >= 0 ? " " + std::to_string(index) : std::string());
    QTest::mouseClick(b, Qt::LeftButton);
}

// A left click on `w` (at `at`, its middle where none is given) as a person makes it: through the
// window it lies in, so that an open popup takes it first, as it takes a person's click, and with
// that window made active between the press and the release, as a window manager makes the window
// clicked active.
inline void clickAsAPerson(QWidget* w, QPoint at = QPoint(-1, -1)) {
    QWidget* top = w->window();
    const QPoint inWindow = w->mapTo(top, at.x() < 0 ? w->rect().center() : at);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, inWindow);
    if (!top->isActiveWindow()) {
        top->windowHandle()->requestActivate();
        (void)QTest::qWaitFor([top] { return top->isActiveWindow(); }, 1000);
    }
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, inWindow);
}

// Types `key` as a person does: into the window that has the keys.
inline void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWindow* keys = QGuiApplication::focusWindow();
    ASSERT_NE(keys, nullptr) << "no window has the keys";
    QTest::keyClick(keys, key, modifiers);
}

// Types `key` as a person does and, once the modal window it brings up has the keys, runs `inside`
// on it and closes it. Fails where no modal window comes up.
inline void typeIntoModal(Qt::Key key, const std::function<void(QWidget*)>& inside) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = true;
        (void)QTest::qWaitFor([modal] { return QGuiApplication::focusWindow() == modal->windowHandle(); }, 1000);
        inside(modal);
        modal->close();
    });
    typeKey(key);
    EXPECT_TRUE(seen) << "no modal window came up";
}

} // namespace quellsim::test
