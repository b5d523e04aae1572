#pragma once
// Whether what a person sees on a window stays where it was: the window's place and size, and the
// place and size on the screen of every control shown before, when a picker or grid opens or
// folds. A control hidden meanwhile is not compared.

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/window_check.h"

namespace quellsim::test {

struct ShownPlaces {
    QRect window;
    std::vector<std::pair<QPointer<QWidget>, QRect>> controls;
};

inline QRect placeOnScreen(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// The window's geometry and where each of its shown controls lies on the screen now.
inline ShownPlaces shownPlaces(QWidget* window) {
    QApplication::processEvents();
    ShownPlaces places{window->geometry(), {}};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow())
            places.controls.emplace_back(w, placeOnScreen(w));
    return places;
}

inline std::string rectText(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// Nothing shown before has moved or changed its size (the first few that did are named).
inline ::testing::AssertionResult nothingMoved(const ShownPlaces& before, QWidget* window) {
    QApplication::processEvents();
    std::string moved;
    if (window->geometry() != before.window)
        moved += " the window " + rectText(before.window) + " -> " + rectText(window->geometry()) + ";";
    int named = 0;
    for (const auto& [w, was] : before.controls) {
        if (!w || !w->isVisible() || placeOnScreen(w) == was)
            continue;
        if (++named > 4)
            break;
        const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        moved += " " + name.toStdString() + " " + rectText(was) + " -> " + rectText(placeOnScreen(w)) + ";";
    }
    if (moved.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "moved:" << moved;
}

// The window, with a frame a window manager adds, lies within the usable screen area.
inline ::testing::AssertionResult withinScreen(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // The offscreen platform draws no frame: the frame an X window manager adds stands in.
    const QRect frame = window->frameGeometry() == window->geometry()
                            ? window->geometry().adjusted(-kFrameLeft, -kFrameTop, kFrameRight, kFrameBottom)
                            : window->frameGeometry();
    if (available.contains(frame))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window " << rectText(frame) << " is not within " << rectText(available);
}

} // namespace quellsim::test
