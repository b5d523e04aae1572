// Where the keys go when a window of the program that has them closes, for a person who uses another
// application beside the program: the window manager hands them to the window used last before the
// one that closed, which is then the other application's. They go back to the program's window the
// person came from, whatever was used in between; a key typed next lands there, never in the other
// application. On the test X display only, where a window manager and a second X client are real.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <string>

#include "miwizard/ui/mirunwiz1.h"
#include "modelbuild/ui/build2.h"
#include "run/run_monitor.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/qt_user_port.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "shell_fixture.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

std::string windowName(const QWidget* w) {
    return w ? w->objectName().toStdString() : "none";
}

// The last window of the program the window system handed a key typed on the keyboard.
struct KeysReceived : QObject {
    KeysReceived() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && e->spontaneous())
            if (auto* handle = qobject_cast<QWindow*>(watched)) {
                window = handle;
                ++count;
            }
        return false;
    }
    QWindow* window = nullptr;
    int count = 0;
};

class KeysBackTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(underWindowManager()) << "these tests need an X display with a window manager";
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Where the keys are, for a failure message.
    static std::string keysText(OtherApplication& other) {
        return other.hasKeys() ? "the keys are in the other application" : quellsim::test::keysText();
    }

    // A click on the title bar of `w`, as a person turns back to it; whether it has the keys then.
    static bool turnBackTo(QWidget* w) {
        const QRect frame = framedGeometry(w);
        const std::optional<QMargins> edges = frameExtents(w);
        if (!edges)
            return false;
        return clickWithPointer(QPoint(frame.center().x(), frame.top() + edges->top() / 2)) &&
               waitUntil([w] { return hasKeyboardFocus(w) && QApplication::activeWindow() == w; });
    }
};

// The click on the close box at the right end of the title bar of `w`.
void clickCloseBox(QWidget* w) {
    const QRect frame = framedGeometry(w);
    const std::optional<QMargins> edges = frameExtents(w);
    ASSERT_TRUE(edges) << "not framed";
    // The button is as high as the title bar less its padding, and as wide.
    EXPECT_TRUE(clickWithPointer(QPoint(frame.right() - edges->top() / 2, frame.top() + edges->top() / 2)));
}

// The run monitor as a run leaves it at its end, its Return enabled, shown.
Srunfrmm* monitorAtRunEnd(AppContext& app) {
    ResetRunMonitor(app);
    Srunfrmm* monitor = runMonitor(app);
    monitor->view().enabled[kReturnButton] = true;
    monitor->render();
    monitor->show();
    return monitor;
}

void clickButton(QWidget* w, const char* name) {
    auto* button = w->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(clickWithPointer(button->mapToGlobal(button->rect().center())));
}

// With another application used in between, each kind of window of the program that closes gives the
// keys back to the window the person came from: a screen closed by Escape, by its Cancel and by its
// close box, a dialog, a message box, a CPU Selection Form, the run monitor after either run wizard.
TEST_F(KeysBackTest, AWindowThatClosesGivesTheKeysBackToTheWindowThePersonCameFrom) {
    app().model.changed = 0;
    const QRect screen = window->screen()->availableGeometry();
    // In the lower right corner, clear of the title bars of the windows that come up in the middle.
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    // The program's own message boxes where the case asks for one; the scripted answers elsewhere.
    QtUserPort boxes(window.get());
    const auto scriptedAgain = qScopeGuard([this] { app().port = &port; });

    Mirunwiz1* wizard = nullptr;
    const auto openWizard = [&] {
        if (!wizard || !wizard->isVisible()) {
            action("mnmiwiz")->trigger();
            wizard = app().screens->find<Mirunwiz1>();
        }
        return wizard;
    };
    using Inside = std::function<void(QWidget*)>;
    const struct {
        const char* what;
        // Opens the window and calls `inside` with it while it is up.
        std::function<void(const Inside& inside)> open;
        // Closes it as a person does.
        std::function<void(QWidget*)> close;
        // The window the keys go back to.
        std::function<QWidget*()> cameFrom;
    } cases[] = {
        {"Model Build closed by Escape",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             inside(shownWindow("build2"));
         },
         [](QWidget*) { EXPECT_TRUE(typeWithKeyboard({Qt::Key_Escape})); }, [&] { return window.get(); }},
        {"Model Build closed by its Cancel",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             inside(shownWindow("build2"));
         },
         [](QWidget* w) { clickButton(w, "cancel"); }, [&] { return window.get(); }},
        {"Model Build closed by its close box",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             inside(shownWindow("build2"));
         },
         clickCloseBox, [&] { return window.get(); }},
        {"the Run Wizard closed by Escape",
         [&](const Inside& inside) {
             action("mnuwiz")->trigger();
             inside(shownWindow("runwizard"));
         },
         [](QWidget*) { EXPECT_TRUE(typeWithKeyboard({Qt::Key_Escape})); }, [&] { return window.get(); }},
        {"the Multiple Run dialog closed by Escape",
         [&](const Inside& inside) { whileModal([&] { action("mnmrun")->trigger(); }, "smultiru", inside); },
         [](QWidget*) { EXPECT_TRUE(typeWithKeyboard({Qt::Key_Escape})); }, [&] { return window.get(); }},
        {"a Build step closed by its OK",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             QWidget* build = shownWindow("build2");
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             whileModal([&] { named<QPushButton>(build, "xreport")->click(); }, "xetaopt", inside);
         },
         [](QWidget* w) { clickButton(w, "OK"); }, [] { return shownWindow("build2"); }},
        {"a message box over the Multi Image Run Wizard answered by Return",
         [&](const Inside& inside) {
             Mirunwiz1* w = openWizard();
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(waitForWindowManager(w));
             ASSERT_TRUE(activateByWindowManager(w));
             // A count out of range: the wizard says so.
             named<QComboBox>(w, "numprocs")->setEditText("9");
             app().port = &boxes;
             whileModal([&] { named<QPushButton>(w, "procdspl")->click(); }, "messageBox", inside);
             app().port = &port;
             named<QComboBox>(w, "numprocs")->setEditText("1");
         },
         [](QWidget*) { EXPECT_TRUE(typeWithKeyboard({Qt::Key_Return})); }, [&] { return wizard; }},
        {"the run monitor after a Run Wizard's run, closed by its Return",
         [&](const Inside& inside) { inside(monitorAtRunEnd(app())); },
         [](QWidget* w) { clickButton(w, "breturn"); }, [&] { return window.get(); }},
        {"the run monitor after a Multi Image Run Wizard's run, closed by its Return",
         [&](const Inside& inside) {
             Mirunwiz1* w = openWizard();
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(waitForWindowManager(w));
             ASSERT_TRUE(activateByWindowManager(w));
             // The wizard stays open beside its images' runs, their monitor in front of it.
             const RunsStartedFrom from(app(), w);
             inside(monitorAtRunEnd(app()));
         },
         [](QWidget* w) { clickButton(w, "breturn"); }, [&] { return wizard; }},
        {"a CPU Selection Form closed by its OK",
         [&](const Inside& inside) {
             Mirunwiz1* w = openWizard();
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(waitForWindowManager(w));
             ASSERT_TRUE(activateByWindowManager(w));
             whileModal([&] { named<QPushButton>(w, "procdspl")->click(); }, "cputablwiz", inside);
         },
         [](QWidget* w) { clickButton(w, "OK"); }, [&] { return wizard; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing to save first.
        app().model.changed = 0;
        // The person starts in the main window, whatever the case before left.
        if (!hasKeyboardFocus(window.get())) {
            ASSERT_TRUE(turnBackTo(window.get())) << keysText(other);
        }
        QPointer<QWidget> closed;
        bool wentAway = false;
        c.open([&](QWidget* w) {
            ASSERT_NE(w, nullptr) << "it did not come up";
            closed = w;
            // Closed whatever the checks find: a modal window left up would be answered again.
            const auto closing = qScopeGuard([&closed] {
                if (closed && closed->isVisible())
                    closeModal(closed);
            });
            ASSERT_TRUE(waitForWindowManager(w)) << placeText(w);
            ASSERT_TRUE(activateByWindowManager(w));
            ASSERT_TRUE(other.use()) << "the other application did not get the keys";
            ASSERT_TRUE(turnBackTo(w))
                << "a click on its title bar did not bring the keys back: " << keysText(other);
            c.close(w);
            wentAway = waitUntil([&] { return !closed || !closed->isVisible(); });
            EXPECT_TRUE(wentAway) << "it did not close";
        });
        if (!wentAway) {
            hideOtherWindows();
            continue;
        }
        QWidget* back = c.cameFrom();
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(waitUntil([&] { return hasKeyboardFocus(back) && QApplication::activeWindow() == back; }))
            << keysText(other) << ", active " << windowName(QApplication::activeWindow()) << ", expected in "
            << windowName(back);
        // The window manager is done with the window that closed: the keys stay.
        ASSERT_TRUE(windowManagerCaughtUp());
        EXPECT_TRUE(hasKeyboardFocus(back)) << keysText(other);
        // The next key lands in the program, in that window.
        KeysReceived received;
        const int otherBefore = other.keysTyped();
        ASSERT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
        EXPECT_TRUE(waitUntil([&] { return received.count > 0 || other.keysTyped() > otherBefore; }));
        EXPECT_EQ(other.keysTyped(), otherBefore)
            << "a key meant for the program went to the other application";
        EXPECT_EQ(received.window, back->windowHandle()) << "the key went to another window of the program";
        hideOtherWindows();
    }
}

} // namespace
} // namespace quellsim::test
