// Where a drop-down opens for the control that asks for it: under the control while the screen
// has room for all its lines there, over it where only the room above fits them, else with as many
// lines as the side with more room holds; never wider than the screen, and moved left where the
// screen ends before it does. And what its window's hiding and showing again do to it.

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "shell/drop_down.h"
#include "shell/file_picker.h"
#include "shell/processor_grid.h"

namespace quellsim {
namespace {

TEST(DropDownPlace, UnderItsControlOverItOrWithFewerLinesAlwaysWithinTheScreen) {
    const QRect screen(0, 20, 1000, 700); // a usable area below a panel 20 pixels high
    // 40 pixels for the header and 20 a line, 300 wide.
    const auto sizeFor = [](int lines) { return QSize(300, 40 + 20 * lines); };
    const struct {
        const char* what;
        QRect opener;
        QSize wanted; // a width other than sizeFor's, where valid
        int lines;
        bool above;
        QRect geometry;
    } cases[] = {
        {"room below", {100, 100, 30, 24}, {}, 10, false, {100, 124, 300, 240}},
        {"room below exactly as high as it", {100, 456, 30, 24}, {}, 10, false, {100, 480, 300, 240}},
        {"room only above", {100, 600, 30, 24}, {}, 10, true, {100, 360, 300, 240}},
        {"the control at the screen's top edge", {100, 20, 30, 24}, {}, 10, false, {100, 44, 300, 240}},
        {"room for neither, more below", {100, 150, 30, 400}, {}, 6, false, {100, 550, 300, 160}},
        {"room for neither, more above", {100, 250, 30, 300}, {}, 9, true, {100, 30, 300, 220}},
        {"room for the fewest lines on neither side", {100, 60, 30, 620}, {}, 3, false, {100, 620, 300, 100}},
        {"the control near the screen's right edge", {950, 100, 30, 24}, {}, 10, false, {700, 124, 300, 240}},
        {"wider than the screen", {950, 100, 30, 24}, {1400, 0}, 10, false, {0, 124, 1000, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sized = [&](int lines) {
            QSize s = sizeFor(lines);
            if (c.wanted.isValid())
                s.setWidth(c.wanted.width());
            return s;
        };
        const DropDownPlace place = dropDownPlace(c.opener, screen, sized, 10, 3);
        EXPECT_EQ(place.lines, c.lines);
        EXPECT_EQ(place.above, c.above);
        EXPECT_EQ(place.geometry, c.geometry);
        EXPECT_TRUE(screen.contains(place.geometry));
    }
}

// A drop-down is never on the screen while its window is hidden. One its window keeps open comes
// back with the window, where it was open when the window hid, under its control wherever the
// window then comes to stand; any other stays folded.
TEST(DropDownWindow, ItsWindowHidingFoldsItAndOnlyOneKeptOpenComesBackWithIt) {
    const struct {
        const char* what;
        bool keptOpen;   // the window keeps it open across its hiding
        bool openAtHide; // open when the window hides
        bool openAfter;  // open once the window is shown again
    } cases[] = {
        {"a plain drop-down", false, true, false},
        {"one its window keeps open", true, true, true},
        {"one its window keeps open, folded before the window hid", true, false, false},
    };
    const auto sizeFor = [](int lines) { return QSize(120, 4 + 20 * lines); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        auto* opener = new QPushButton("S", &window);
        auto* part = new QListWidget(opener);
        part->addItems({"one", "two", "three"});
        makeDropDown(part);
        if (c.keptOpen)
            reopenWithItsWindow(part, [&] { openDropDown(part, opener, sizeFor, 3, 1); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        openDropDown(part, opener, sizeFor, 3, 1);
        ASSERT_TRUE(part->isVisible());
        if (!c.openAtHide)
            part->hide();

        window.hide();
        QApplication::processEvents();
        EXPECT_FALSE(part->isVisible()) << "shown without its window";
        window.show();
        // Once it has the keys, and what that queued has run.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isActiveWindow(); }));
        QEventLoop queued;
        QTimer::singleShot(0, &queued, &QEventLoop::quit);
        queued.exec();
        EXPECT_EQ(part->isVisible(), c.openAfter);
        // Placed elsewhere once shown, as a window manager may place a window shown again.
        window.move(window.pos() + QPoint(40, 30));
        QApplication::processEvents();
        EXPECT_EQ(part->isVisible(), c.openAfter);
        if (c.openAfter) {
            EXPECT_EQ(part->geometry().topLeft(), opener->mapToGlobal(QPoint(0, opener->height())))
                << "not under its control";
        }
    }
}

// An open drop-down that leaves its window's controls to a person (a window of its own over its
// window, where a popup would fold at a press on the window's frame) goes with the control it opened
// under as its window moves and as it is resized: a file picker and a processor grid, either in its
// window's Tab order.
TEST(DropDownWindow, OneBesideItsWindowGoesWithItsControlAsTheWindowMovesAndIsResized) {
    FilePickerState state;
    ViewOptions view;
    const struct {
        const char* what;
        std::function<QWidget*(QWidget* opener)> open; // makes the drop-down and opens it under `opener`
    } cases[] = {
        {"a file picker",
         [&](QWidget* opener) {
             auto* picker = new FilePicker(state, view, opener->window(), FilePicker::FileType::Typed,
                                           {.besideItsWindow = true});
             picker->open("*.*", opener);
             return static_cast<QWidget*>(picker);
         }},
        {"a processor grid",
         [](QWidget* opener) {
             auto* grid = new ProcessorGrid(opener->window(), 0);
             grid->makeDropDown();
             setDropDownInTabOrder(grid, true);
             grid->openUnder(opener);
             return static_cast<QWidget*>(grid);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        // Room above the control that a taller window gives it.
        layout->addStretch(1);
        auto* opener = new QPushButton("S", &window);
        layout->addWidget(opener);
        window.resize(300, 200);
        // At the screen's left, where the screen leaves room for a wide picker beside it.
        window.move(window.screen()->availableGeometry().topLeft() + QPoint(10, 60));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* part = c.open(opener);
        ASSERT_TRUE(part->isVisible());
        const auto under = [opener, part] {
            return part->geometry().topLeft() == opener->mapToGlobal(QPoint(0, opener->height()));
        };
        ASSERT_TRUE(under());
        window.move(window.pos() + QPoint(40, 30));
        EXPECT_TRUE(QTest::qWaitFor(under, 1000)) << "left behind as the window moved";
        window.resize(300, 260);
        EXPECT_TRUE(QTest::qWaitFor(under, 1000)) << "left behind as the window grew";
        EXPECT_TRUE(part->isVisible());
    }
}

} // namespace
} // namespace quellsim
