// Where the keys go when a window of the program that has them closes, for a person who uses another
// application beside the program: the window manager hands them to the window used last before the
// one that closed, which is then the other application's. They go back to the program's window the
// person came from, whatever was used in between, and that window comes in front of the other
// application, where the person sees it and a click aimed at it lands; a key typed next lands there,
// never in the other application. On the test X display only, where a window manager and a second X
// client are real.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "miwizard/ui/mirunwiz1.h"
#include "model/model_file.h"
#include "modelbuild/ui/build2.h"
#include "run/run_monitor.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/drop_down.h"
#include "shell/processor_grid.h"
#include "shell/qt_user_port.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "shell/window_keys.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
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
        // A start-up model a calibration run can run: one CP of 100 MIPS with one online workload.
        Model startUp = makeModel(1, 100, 0.01, 2);
        addWorkload(startUp, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
        ASSERT_FALSE(writeModelFile(startUp, defaultSim()).has_value());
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
// keys back to the window the person came from, which comes in front of the other application: a
// screen closed by Escape, by its Cancel and by its close box, a dialog by its OK and by its close
// box, a message box, a CPU Selection Form, the run monitor after either run wizard and after the
// Build's calibration run. Each window is kept in front of the window it belongs to, the one the keys
// go back to; a modal one brings that window forward with it as the person turns back to it.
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
        {"a Build step closed by its close box",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             QWidget* build = shownWindow("build2");
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             whileModal([&] { named<QPushButton>(build, "yreport")->click(); }, "yotaopt", inside);
         },
         clickCloseBox, [] { return shownWindow("build2"); }},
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
        {"the run monitor after the Build's calibration run, closed by its Return",
         [&](const Inside& inside) {
             action("mnbuild")->trigger();
             QWidget* build = shownWindow("build2");
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             ASSERT_TRUE(activateByWindowManager(build));
             // The Build's end: the calibration screen, whose run the person starts.
             app().commands->openCalibrationFromBuild(build);
             QWidget* calibration = shownWindow("calibrat");
             ASSERT_NE(calibration, nullptr);
             ASSERT_TRUE(waitForWindowManager(calibration));
             named<QLineEdit>(calibration, "ctarg", 0)->setText("25");
             named<QLineEdit>(calibration, "numint")->setText("1");
             named<QPushButton>(calibration, "Command2")->click();
             Srunfrmm* monitor = loadedRunMonitor(app());
             ASSERT_TRUE(monitor && monitor->isVisible()) << "no run";
             inside(monitor);
         },
         [](QWidget* w) { clickButton(w, "breturn"); }, [] { return shownWindow("build2"); }},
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
            QWidget* belongsTo = c.cameFrom();
            ASSERT_NE(belongsTo, nullptr);
            EXPECT_EQ(transientForText(w), windowName(belongsTo)) << "the window it is kept in front of";
            if (w->isModal()) {
                EXPECT_TRUE(windowManagerCaughtUp());
                EXPECT_TRUE(other.below(belongsTo))
                    << windowName(belongsTo) << " stayed under the other application: " << stackingText();
            }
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
        // The window manager is done with the window that closed: the keys stay, in the window in
        // front.
        ASSERT_TRUE(windowManagerCaughtUp());
        EXPECT_TRUE(hasKeyboardFocus(back)) << keysText(other);
        EXPECT_TRUE(other.below(back))
            << windowName(back) << " stands under the other application: " << stackingText();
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

// The windows of a case of where the keys go, made as the program makes its own: dialogs of a
// window, and windows and forms of none. They go at the end of the case.
class CaseWindows {
  public:
    // A dialog of `owner`, or a dialog of no window (a form the program keeps for the session) where
    // that is null.
    QDialog* dialog(const char* name, QWidget* owner) {
        return named(std::make_unique<QDialog>(owner), name);
    }
    // A window of its own, of no window.
    QWidget* window(const char* name) { return named(std::make_unique<QWidget>(), name); }
    ~CaseWindows() {
        // The last made go first: a dialog goes before its owner.
        while (!made_.empty())
            made_.pop_back();
    }

  private:
    template <class W> W* named(std::unique_ptr<W> w, const char* name) {
        w->setObjectName(name);
        w->setWindowTitle(name);
        w->resize(260, 120);
        W* made = w.get();
        made_.push_back(std::move(w));
        return made;
    }
    std::vector<std::unique_ptr<QWidget>> made_;
};

// Shown, framed and made the active window by the window manager.
[[nodiscard]] bool shownAndActive(QWidget* w) {
    w->show();
    return waitForWindowManager(w) && activateByWindowManager(w);
}

// Where the keys go as a window of the program closes, rule by rule. The program closes it (as it
// closes a window at a run's end, or a step it is done with) at a moment the case chooses, and the
// keys are where the rule says at once, as it hides, and stay there once the window manager is done;
// the window that has them stands in front of the other application, and the key typed next reaches
// it. A window that hides while the keys are elsewhere takes nothing from there.
TEST_F(KeysBackTest, TheKeysGoWhereTheRulesSayAsTheProgramClosesAWindow) {
    const QRect screen = window->screen()->availableGeometry();
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    const struct {
        const char* what;
        // Sets the case's windows up and closes the one that closes; the window the keys then go
        // to, null for the other application.
        std::function<void(CaseWindows&, QWidget*& keysIn)> close;
    } cases[] = {
        {"a window that closes while the person types in another application",
         [&](CaseWindows& made, QWidget*& keysIn) {
             QDialog* w = made.dialog("closing", window.get());
             ASSERT_TRUE(shownAndActive(w));
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             w->hide();
             keysIn = nullptr;
         }},
        {"a dialog of a window, shown while the keys were in the main window",
         [&](CaseWindows& made, QWidget*& keysIn) {
             QDialog* owner = made.dialog("owner", window.get());
             ASSERT_TRUE(shownAndActive(owner));
             ASSERT_TRUE(activateByWindowManager(window.get()));
             QDialog* w = made.dialog("closing", owner);
             ASSERT_TRUE(shownAndActive(w));
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             ASSERT_TRUE(turnBackTo(w)) << keysText(other);
             w->hide();
             keysIn = owner;
         }},
        {"a window that has the keys while a modal window is up",
         [&](CaseWindows& made, QWidget*& keysIn) {
             QDialog* w = made.dialog("closing", window.get());
             ASSERT_TRUE(shownAndActive(w));
             QDialog* modal = made.dialog("modal", window.get());
             modal->setModal(true);
             ASSERT_TRUE(shownAndActive(modal));
             // The window manager hands the keys to the window under the modal one (as a person's
             // click there may), and the program closes that window at once.
             ASSERT_TRUE(giveKeysAsOfNow(w));
             w->hide();
             keysIn = modal;
         }},
        {"a window of no window, shown while the keys were in another application",
         [&](CaseWindows& made, QWidget*& keysIn) {
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             QWidget* w = made.window("closing");
             w->show();
             ASSERT_TRUE(waitForWindowManager(w));
             ASSERT_TRUE(turnBackTo(w)) << keysText(other);
             w->hide();
             keysIn = window.get();
         }},
        {"a window the window manager gives the keys back to as it goes (a click on it that a busy "
         "window manager gets to only then)",
         [&](CaseWindows& made, QWidget*& keysIn) {
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             QWidget* w = made.window("closing");
             w->show();
             ASSERT_TRUE(waitForWindowManager(w));
             ASSERT_TRUE(turnBackTo(w)) << keysText(other);
             // Told after the program, which hands the keys on as the window hides, and before the
             // toolkit takes the window off the screen: the window manager's request for the click,
             // no older than the program's hand-over, may reach the X server then.
             bool asked = false;
             QObject::connect(w->windowHandle(), &QWindow::visibleChanged, w, [w, &asked](bool visible) {
                 if (visible)
                     return;
                 asked = true;
                 // Refused where the window is off the screen already.
                 static_cast<void>(giveKeysAsOfNow(w));
             });
             w->hide();
             ASSERT_TRUE(asked) << "the window manager's request was not made as the window went";
             keysIn = window.get();
         }},
        {"a form of no window, shown from one window and then from another",
         [&](CaseWindows& made, QWidget*& keysIn) {
             QDialog* first = made.dialog("first", window.get());
             QDialog* second = made.dialog("second", window.get());
             QDialog* form = made.dialog("form", nullptr);
             for (QDialog* from : {first, second}) {
                 ASSERT_TRUE(shownAndActive(from));
                 ASSERT_TRUE(shownAndActive(form));
                 EXPECT_EQ(transientForText(form), windowName(from)) << "the window it is kept in front of";
                 if (from == first) {
                     form->hide();
                     ASSERT_TRUE(waitUntil([first] { return hasKeyboardFocus(first); })) << keysText(other);
                 }
             }
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             ASSERT_TRUE(turnBackTo(form)) << keysText(other);
             form->hide();
             keysIn = second;
         }},
        {"a window shown from a window the person has since minimised",
         [&](CaseWindows& made, QWidget*& keysIn) {
             QWidget* from = made.window("from");
             ASSERT_TRUE(shownAndActive(from));
             QWidget* w = made.window("closing");
             ASSERT_TRUE(shownAndActive(w));
             from->showMinimized();
             ASSERT_TRUE(windowManagerCaughtUp());
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             ASSERT_TRUE(turnBackTo(w)) << keysText(other);
             w->hide();
             keysIn = window.get();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!hasKeyboardFocus(window.get())) {
            ASSERT_TRUE(turnBackTo(window.get())) << keysText(other);
        }
        CaseWindows made;
        QWidget* keysIn = nullptr;
        c.close(made, keysIn);
        if (HasFatalFailure())
            return;
        const auto keysWhereTheRuleSays = [&] { return keysIn ? hasKeyboardFocus(keysIn) : other.hasKeys(); };
        const std::string where = keysIn ? windowName(keysIn) : "the other application";
        EXPECT_TRUE(keysWhereTheRuleSays())
            << "as it closed, " << keysText(other) << ", expected in " << where;
        ASSERT_TRUE(windowManagerCaughtUp());
        EXPECT_TRUE(keysWhereTheRuleSays()) << keysText(other) << ", expected in " << where;
        if (keysIn) {
            EXPECT_TRUE(other.below(keysIn))
                << where << " stands under the other application: " << stackingText();
        } else {
            EXPECT_FALSE(other.below(window.get())) << "the program came in front: " << stackingText();
        }
        // The next key lands where the keys are.
        KeysReceived received;
        const int otherBefore = other.keysTyped();
        ASSERT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
        EXPECT_TRUE(waitUntil([&] { return received.count > 0 || other.keysTyped() > otherBefore; }));
        if (keysIn) {
            EXPECT_EQ(other.keysTyped(), otherBefore)
                << "a key meant for the program went to the other application";
            EXPECT_EQ(received.window, keysIn->windowHandle())
                << "the key went to another window of the program";
        } else {
            EXPECT_EQ(received.count, 0) << "a key meant for the other application went to the program";
            EXPECT_EQ(other.keysTyped(), otherBefore + 1);
        }
    }
}

// The keys handed on as a window of the program closes with them, and the window's leaving the screen,
// are one step for the X server: made while it holds every other client off, with the look at where
// the keys are. What another client asks meanwhile (a window manager late with a click on the
// window, say) the X server carries out as soon as it is let go, the window off the screen by then,
// and it is refused: the window never ends with the keys, which stay in the program. Where the keys
// went to another application just before the hold, the program takes nothing from there. Each case
// acts as the program holds the X server for the hand-over, before it has looked at anything; the
// other client's answer is waited for as the program lets the X server go, before it asks anything
// more of it.
TEST_F(KeysBackTest, TheKeysGoOnAndTheWindowLeavesTheScreenInOneStepOfTheXServer) {
    const QRect screen = window->screen()->availableGeometry();
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    const auto noMoreCalls = qScopeGuard([] { whileXServerHeldForKeys({}); });
    const struct {
        const char* what;
        // Done while the X server is held for the hand-over.
        std::function<void(QWidget* closing)> whileHeld;
        // Whether another client asked for the keys for the closing window meanwhile.
        bool asked;
    } cases[] = {
        {"another client asks for the keys for the window meanwhile",
         [&](QWidget* closing) {
             // The hold is in force once the X server has carried out the program's requests.
             ASSERT_TRUE(programsRequestsCarriedOut());
             ASSERT_TRUE(other.askKeysFor(closing));
         },
         true},
        {"another application took the keys just before the hold",
         [&](QWidget*) { ASSERT_TRUE(other.takeKeysInProgramsTurn()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!hasKeyboardFocus(window.get())) {
            ASSERT_TRUE(turnBackTo(window.get())) << keysText(other);
        }
        CaseWindows made;
        QDialog* closing = made.dialog("closing", window.get());
        ASSERT_TRUE(shownAndActive(closing));
        int held = 0;
        int letGo = 0;
        std::optional<bool> given;
        whileXServerHeldForKeys(
            [&] {
                ++held;
                c.whileHeld(closing);
            },
            [&] {
                ++letGo;
                if (c.asked)
                    given = other.keysAskedGiven();
            });
        closing->hide();
        whileXServerHeldForKeys({});
        ASSERT_EQ(held, 1) << "the keys were not handed on under a hold of the X server";
        ASSERT_EQ(letGo, 1) << "the X server was not let go after the hand-over";
        if (HasFatalFailure())
            return;
        if (c.asked) {
            EXPECT_EQ(given, std::optional<bool>(false))
                << "the X server handed the keys to the window as it was let go (or did not answer)";
        }
        // Where the keys are then: the main window the person came from, or the other application.
        const auto keysWhereTheyBelong = [&] { return c.asked ? hasKeyboardFocus(window.get()) : other.hasKeys(); };
        EXPECT_TRUE(keysWhereTheyBelong()) << "as it closed, " << keysText(other);
        ASSERT_TRUE(windowManagerCaughtUp());
        EXPECT_TRUE(keysWhereTheyBelong()) << keysText(other);
    }
}

// A window with an S button that opens a processor grid under it, a drop-down in the window's Tab
// order (as the file picker is in Expanded Tab mode), which has the keys while it is open.
struct GridWindow {
    explicit GridWindow(QDialog* w) : window(w) {
        auto* layout = new QGridLayout(w);
        opener = new QPushButton("S", w);
        opener->setObjectName("S");
        layout->addWidget(opener, 0, 0);
        layout->setRowStretch(1, 1);
        grid = new ProcessorGrid(w, 0);
        grid->setObjectName("grid");
        grid->makeDropDown();
        setDropDownInTabOrder(grid, true);
        w->resize(320, 260);
    }
    // Opens the grid, and waits until it has the keys.
    [[nodiscard]] bool open() const {
        grid->openUnder(opener);
        return waitUntil([this] { return grid->isVisible() && hasKeyboardFocus(grid); });
    }
    QDialog* window;
    QPushButton* opener;
    ProcessorGrid* grid;
};

// A dialog of no window (a form the program keeps for the session) is kept in front of the window
// it is opened from, as a dialog of that window, and placed over the middle of it: the window that
// had the keys as it was shown, or for a drop-down that had them, the window it drops down over,
// which the window manager keeps windows in front of. Where that cannot be (a window kept in front
// of the form itself), it belongs to the main window, and where the main window is minimised, to
// none: no window the person sees. A form shown again belongs to the window it is shown from now,
// whatever the windows it belonged to or opened before have done since.
TEST_F(KeysBackTest, AFormOfNoWindowBelongsToTheWindowItIsOpenedFrom) {
    const QRect screen = window->screen()->availableGeometry();
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    // Off the middle of the screen, where the forms shown from the main window come up.
    const QPoint aside(screen.left() + 40, screen.top() + 120);
    const struct {
        const char* what;
        // Sets the case's windows up and shows `form` as the program does; the window it then belongs
        // to, null for none.
        std::function<void(CaseWindows&, QDialog*& form, QWidget*& owner)> open;
    } cases[] = {
        {"shown while a drop-down had the keys",
         [&](CaseWindows& made, QDialog*& form, QWidget*& owner) {
             GridWindow from(made.dialog("gridWindow", window.get()));
             from.window->move(aside);
             ASSERT_TRUE(shownAndActive(from.window));
             ASSERT_TRUE(from.open()) << "the grid did not open with the keys: " << keysText(other);
             form = made.dialog("form", nullptr);
             form->show();
             owner = from.window;
         }},
        {"shown again from a window opened from one that it opened, that one hidden since",
         [&](CaseWindows& made, QDialog*& form, QWidget*& owner) {
             // Each shown from the one before: the second is kept in front of the form, the third in
             // front of the second.
             form = made.dialog("form", nullptr);
             QDialog* second = made.dialog("second", nullptr);
             QDialog* third = made.dialog("third", nullptr);
             third->move(aside);
             for (QDialog* next : {form, second, third})
                 ASSERT_TRUE(shownAndActive(next));
             second->hide();
             form->hide();
             ASSERT_TRUE(waitUntil([third] { return hasKeyboardFocus(third); })) << keysText(other);
             form->show();
             owner = third;
         }},
        {"shown again from a window kept in front of it",
         [&](CaseWindows& made, QDialog*& form, QWidget*& owner) {
             form = made.dialog("form", nullptr);
             QDialog* keptInFront = made.dialog("keptInFront", nullptr);
             keptInFront->move(aside);
             for (QDialog* next : {form, keptInFront})
                 ASSERT_TRUE(shownAndActive(next));
             form->hide();
             ASSERT_TRUE(waitUntil([keptInFront] { return hasKeyboardFocus(keptInFront); }))
                 << keysText(other);
             form->show();
             owner = window.get();
         }},
        {"shown while the main window is minimised, the keys in another application",
         [&](CaseWindows& made, QDialog*& form, QWidget*& owner) {
             window->showMinimized();
             ASSERT_TRUE(windowManagerCaughtUp());
             ASSERT_TRUE(other.use()) << "the other application did not get the keys";
             form = made.dialog("form", nullptr);
             form->show();
             owner = nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (window->isMinimized()) {
            window->showMaximized();
            ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
        }
        if (!hasKeyboardFocus(window.get())) {
            ASSERT_TRUE(turnBackTo(window.get())) << keysText(other);
        }
        CaseWindows made;
        QDialog* form = nullptr;
        QWidget* owner = nullptr;
        c.open(made, form, owner);
        if (HasFatalFailure())
            return;
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(waitForWindowManager(form)) << placeText(form);
        EXPECT_EQ(transientForText(form), owner ? windowName(owner) : "a window not shown")
            << "the window it is kept in front of";
        // The toolkit centres a form over the window it belongs to; a form shown for the first time
        // it places before its frame is known, by up to its title bar off.
        const std::optional<QMargins> frame = frameExtents(form);
        if (owner && frame) {
            const QPoint off = framedGeometry(form).center() - framedGeometry(owner).center();
            EXPECT_TRUE(std::abs(off.x()) <= frame->left() && std::abs(off.y()) <= frame->top())
                << "placed off the middle of " << windowName(owner) << " by (" << off.x() << ", " << off.y()
                << ")";
        }
    }
}

// The keys handed back to a drop-down open in its window's Tab order, as a dialog of it closes, come
// with the drop-down over its window: its window is raised for them (in front of any other application
// used meanwhile), and the drop-down after it, where the person sees it. A window manager may raise a
// window's frame above every other window, drop-downs included, which would leave the drop-down hidden
// under its window, with the keys; the test display's window manager raises a window no higher than
// the windows it manages, and the drop-down is put under its window here, as such a one leaves it.
TEST_F(KeysBackTest, ADropDownThatGetsTheKeysBackComesOverItsWindow) {
    CaseWindows made;
    GridWindow from(made.dialog("gridWindow", window.get()));
    ASSERT_TRUE(shownAndActive(from.window));
    ASSERT_TRUE(from.open()) << "the grid did not open with the keys: " << quellsim::test::keysText();
    QDialog* closing = made.dialog("closing", from.grid);
    ASSERT_TRUE(shownAndActive(closing));
    ASSERT_TRUE(from.grid->isVisible()) << "the grid folded as its dialog took the keys";
    from.grid->lower();
    ASSERT_TRUE(windowManagerCaughtUp());
    ASSERT_FALSE(drawnAbove(from.grid, from.window)) << "the grid is not under its window";
    closing->hide();
    EXPECT_TRUE(waitUntil([&] { return hasKeyboardFocus(from.grid); })) << quellsim::test::keysText();
    ASSERT_TRUE(windowManagerCaughtUp());
    EXPECT_TRUE(drawnAbove(from.grid, from.window)) << "the grid has the keys under its window";
}

} // namespace
} // namespace quellsim::test
