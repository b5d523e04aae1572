// A drop-down on the X display, where the keys pass between it and its window through the window
// system: opened by the space bar on its S button, it has the keys, and Tab takes them on to the
// control after that button, however late the program hears where the keys went. On a busy machine
// the program may handle the X server's word that a window has the keys (a FocusIn) only after the
// toolkit's moment of waiting for it has passed, the toolkit having taken the word that the window
// before had lost them (a FocusOut) at once. And the program lets the keys go where another
// application takes them by a keyboard grab.

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/drop_down.h"
#include "shell/processor_grid.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

// A window, and a grid, that tell the hold which events the toolkit takes for them.
class WatchedWindow : public QDialog {
  protected:
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {
        LateFocusIn::tookEvent(type, message);
        return QDialog::nativeEvent(type, message, result);
    }
};

class WatchedGrid : public ProcessorGrid {
  public:
    explicit WatchedGrid(QWidget* parent) : ProcessorGrid(parent, 0) {}

  protected:
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {
        LateFocusIn::tookEvent(type, message);
        return ProcessorGrid::nativeEvent(type, message, result);
    }
};

TEST(DropDownOnX, OpenedByTheSpaceBarItKeepsTheKeysAndTabTakesThemOnWhenTheProgramHearsOfThemLate) {
    ASSERT_TRUE(underWindowManager()) << "run on the test X display, through CTest";
    const struct {
        const char* what;
        bool inTabOrder; // a window of its own beside its window's controls, else a popup
    } cases[] = {
        // The keys stay in the window as the X server has it; the popup takes them by a grab.
        {"a grid opened as a popup", false},
        // The program hands it the keys, and Tab hands them back to the window.
        {"a grid in its window's Tab order", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedWindow window;
        window.setObjectName("window");
        // The field after the button beside it, where the grid opening under the button leaves it
        // a Tab stop; room below them for the grid.
        auto* layout = new QGridLayout(&window);
        auto* opener = new QPushButton("S", &window);
        opener->setObjectName("S");
        auto* after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(opener, 0, 0);
        layout->addWidget(after, 0, 1);
        layout->setRowStretch(1, 1);
        auto* grid = new WatchedGrid(&window);
        grid->makeDropDown();
        setDropDownInTabOrder(grid, c.inTabOrder);
        QObject::connect(opener, &QPushButton::clicked, grid, [grid, opener] { grid->openUnder(opener); });
        window.resize(320, 260);
        window.show();
        ASSERT_TRUE(activateByWindowManager(&window));
        opener->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return opener->hasFocus() && hasKeyboardFocus(&window); })) << keysText();

        LateFocusIn late;
        ASSERT_TRUE(typeWithKeyboard({Qt::Key_Space}));
        ASSERT_TRUE(waitUntil([grid] { return grid->isVisible(); }))
            << "Space on S opened nothing: " << keysText();
        ASSERT_TRUE(late.waitUntilHandedOver(&window)) << keysText();
        EXPECT_TRUE(grid->isVisible()) << "it folded as the program heard late where the keys went";
        EXPECT_TRUE(grid->hasFocus()) << keysText();
        if (c.inTabOrder && grid->isVisible()) {
            EXPECT_TRUE(waitUntil([grid] { return hasKeyboardFocus(grid); })) << "not in it: " << keysText();
        }

        ASSERT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
        ASSERT_TRUE(late.waitUntilHandedOver(&window)) << keysText();
        // The window gets the keys back through the window manager, for a grid in its Tab order.
        EXPECT_TRUE(waitUntil([&] { return after->hasFocus() && hasKeyboardFocus(&window); }))
            << "after Tab, " << keysText();
        EXPECT_EQ(grid->isVisible(), c.inTabOrder) << "after Tab";
        window.hide();
    }
}

// Another application that takes the keyboard by a grab (a screen locker, another application's open
// menu) takes the keys from the program, which has no popup open to hold them by a grab of its own:
// the toolkit takes its windows for windows without the keys, and a drop-down open in its window's Tab
// order folds, as it folds when another application's window gets them. The grab over, the keys are
// the window's again.
TEST(DropDownOnX, AnotherApplicationsKeyboardGrabTakesTheKeysFromTheProgram) {
    ASSERT_TRUE(underWindowManager()) << "run on the test X display, through CTest";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    for (const bool gridOpen : {false, true}) {
        SCOPED_TRACE(gridOpen ? "a grid open in its window's Tab order" : "nothing open over the window");
        QDialog window;
        window.setObjectName("window");
        auto* layout = new QGridLayout(&window);
        auto* opener = new QPushButton("S", &window);
        opener->setObjectName("S");
        layout->addWidget(opener, 0, 0);
        layout->setRowStretch(1, 1);
        auto* grid = new ProcessorGrid(&window, 0);
        grid->makeDropDown();
        setDropDownInTabOrder(grid, true);
        window.resize(320, 260);
        window.show();
        ASSERT_TRUE(activateByWindowManager(&window));
        if (gridOpen) {
            grid->openUnder(opener);
            ASSERT_TRUE(waitUntil([grid] { return grid->isVisible() && hasKeyboardFocus(grid); }))
                << "the grid did not open with the keys";
        }
        // The toolkit lets the keys go once it is told they left: where they go after (the grid folds,
        // and the window manager or the program gives its window the X server's focus, which the grab
        // holds) is no longer the keys of the program.
        bool letGo = false;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &window, [&letGo](QWindow* now) {
            if (!now)
                letGo = true;
        });
        ASSERT_TRUE(other.grabKeyboard()) << "the other application did not get the keyboard";
        EXPECT_TRUE(waitUntil([&] { return letGo && !grid->isVisible(); }))
            << (letGo ? "the grid stayed open without the keys"
                      : "the toolkit still takes the keys for the program's");
        other.ungrabKeyboard();
        EXPECT_TRUE(waitUntil([&] {
            return QApplication::activeWindow() == &window && hasKeyboardFocus(&window);
        })) << "the keys did not come back to the window";
        window.hide();
    }
}

} // namespace
} // namespace quellsim::test
