// The keys are always in a window of the program the person sees, whatever they do with the window
// manager: Alt+Tab and its reverse, a window picked in a task bar, a click on a window, another
// application closed or minimised while it has the keys. Each window of the program's own that can
// cover the main window is up over it, maximised and restored, with another application beside: the
// keys never go to the main window underneath, whose field a person could not see, and typing there
// changes nothing of it. A click on a field of the main window that the person sees takes them there.
// However the program is taken down and brought back, a modal window up comes back with the keys,
// in front, and a window that belongs to another stays in front of it.
// On the test X display only, where the window manager's Alt+Tab, stacking and keys are real (openbox's
// own bindings: Alt+Tab, Alt+Shift+Tab); where the keys are and which window is over which are asked
// of the X server.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "miwizard/ui/mirunwiz1.h"
#include "model/model_file.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/build_lpar_screen.h"
#include "modelbuild/ui/datimsel.h"
#include "run/ui/calibrat.h"
#include "run/ui/graphs.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/program_commands.h"
#include "shell/qt_user_port.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/image_model.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

using Inside = std::function<void(QWidget*)>;

std::string nameOfWindow(const QWidget* w) {
    return w ? w->objectName().toStdString() : "none";
}

// The fields of `window` a person types into, shown, where a key typed changes what they show.
std::vector<QWidget*> fieldsOf(QWidget* window) {
    std::vector<QWidget*> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const auto* line = qobject_cast<QLineEdit*>(w);
        const auto* box = qobject_cast<QComboBox*>(w);
        if (w->window() == window && w->isVisible() && w->isEnabled() &&
            ((line && !line->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget())) ||
             (box && box->isEditable())))
            fields.push_back(w);
    }
    return fields;
}

// Whether the X server has the keys in a window of the program.
bool keysInProgram() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->isVisible() && hasKeyboardFocus(w); });
}

// What a field shows.
QString fieldText(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* box = qobject_cast<const QComboBox*>(field))
        return box->currentText();
    return {};
}

// Where `w` lies on the screen, as the X server places its window.
QRect onScreen(const QWidget* w) {
    const QRect window = framedGeometry(w->window());
    const std::optional<QMargins> frame = frameExtents(w->window());
    const QPoint inside = window.topLeft() + (frame ? QPoint(frame->left(), frame->top()) : QPoint());
    return QRect(inside + w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

class KeysInSightTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(underWindowManager()) << "these tests need an X display with a window manager";
        // A start-up model the Build's calibration can run: one CP of 100 MIPS with an online workload.
        Model startUp = makeModel(1, 100, 0.01, 2);
        addWorkload(startUp, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
        ASSERT_FALSE(writeModelFile(startUp, defaultSim()).has_value());
        // The Build's two extracts: an interval of two LPARs and its workloads.
        extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "LPAR.RPT",
                  lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                 {"12/01/2026", "10.00.00", {40, 10, 50}}}));
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25)}));
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
        const QRect screen = window->screen()->availableGeometry();
        corner = QRect(screen.right() - 180, screen.bottom() - 120, 140, 80);
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Where the keys are, for a failure message.
    std::string keysNow() const {
        return other && other->hasKeys() ? "the keys are in the other application" : keysText();
    }

    // The other application beside the program, shown anew where it went.
    void otherBeside() {
        if (!other)
            other = std::make_unique<OtherApplication>(corner);
        ASSERT_TRUE(other->shown()) << "the other application's window did not come up";
    }

    // The Build's own window, its processor and extracts filled in.
    QWidget* buildScreen() {
        app().model.changed = 0;
        action("mnbuild")->trigger();
        auto* build = qobject_cast<Build2*>(shownWindow("build2"));
        if (!build)
            return nullptr;
        build->cpudescr()->setText("Q900-A4");
        build->cpuspeed()->setText("150.00");
        build->numcpus()->setEditText("4");
        named<QLineEdit>(build, "cputext")->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        named<QLineEdit>(build, "wkltext")->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        return build;
    }

    // The Build's workload selection, the Build's interval picked; null where it did not come up.
    QWidget* workloadSelection() {
        QWidget* build = buildScreen();
        if (!build)
            return nullptr;
        named<QPushButton>(build, "seldatim")->click();
        auto* interval = app().screens->find<Datimsel>();
        if (!interval)
            return nullptr;
        interval->pick(2, 3);
        named<QPushButton>(build, "selwkl")->click();
        return shownWindow("WKLDSEL");
    }

    // The run monitor once a Single Run of the start-up model has ended.
    QWidget* ranMonitor() {
        action("mnsrun")->trigger();
        Srunfrmm* monitor = runMonitor(app());
        return monitor && monitor->isVisible() ? monitor : nullptr;
    }

    // Waits until the window manager and the program are done with what the person did, and the
    // keys are where `settled` says.
    bool settledWith(const std::function<bool()>& settled) {
        return windowManagerCaughtUp() && toolkitCaughtUp(window.get()) &&
               waitUntil([&] { return programDrawnWhole() && settled(); }) && windowManagerCaughtUp() &&
               toolkitCaughtUp(window.get()) && settled();
    }
    // Whether every shown window of the program stands whole in its frame: the window manager may
    // still be drawing windows it restored.
    static bool programDrawnWhole() {
        const QWidgetList tops = QApplication::topLevelWidgets();
        return std::all_of(tops.begin(), tops.end(), [](const QWidget* top) {
            return !top->isVisible() || !top->windowHandle() || frameDrawnWhole(top);
        });
    }

    std::filesystem::path extracts;
    QRect corner;
    std::unique_ptr<OtherApplication> other;
};

// What a person does with the window manager, one after another, while they work in `w`, a window of
// the program's own over the main window. openbox hands the keys on by its own rules: Alt+Tab to the
// window that had them before, Alt+Shift+Tab to the one that had them longest ago, a window closed or
// minimised to the one that had them last; each act follows the one before it, which leaves the
// windows in that order.
struct PersonsAct {
    // Where the keys are after it.
    enum Landing {
        // In a window of the program the person sees, not the main window (whose field is under `w`).
        NotInTheMainWindow,
        // In the main window, on the field clicked.
        OnTheFieldClicked,
        // Wherever the window manager chose; where that is a window of the program, one they see.
        Anywhere,
    };
    const char* what;
    // Only where the main window shows beside `w` (not under it maximised).
    bool besideOnly;
    // `w` the window the person works in, `fieldBeside` a field of the main window beside it, if any.
    std::function<void(QWidget* w, QWidget* fieldBeside)> act;
    Landing landing;
    // The key typed next lands where the person sees it, never in the main window's field under `w`.
    bool typeNext = false;
};

// Each window of its own that can cover the main window, maximised and restored (where its title
// bar lets the person change that; else as it opens), the person working in it, the field with the
// focus of the main window under it: whatever the person does with the window manager, the keys are
// in a window they see, never in the main window underneath, and the key they type next changes
// nothing there. A click on a field of the main window they see takes the keys there, on that field.
TEST_F(KeysInSightTest, WhateverThePersonDoesWithTheWindowManagerTheKeysAreInAWindowTheySee) {
    otherBeside();
    const struct {
        const char* what;
        std::function<void(const Inside&)> open;
    } cases[] = {
        {"the extraction screen",
         [&](const Inside& in) {
             action("mnextract")->trigger();
             in(shownWindow("extract"));
         }},
        {"the multi-image screen",
         [&](const Inside& in) {
             action("mnumi")->trigger();
             in(shownWindow("multiim"));
         }},
        {"the Run Wizard",
         [&](const Inside& in) {
             action("mnuwiz")->trigger();
             in(shownWindow("runwizard"));
         }},
        {"the Multi Image Run Wizard",
         [&](const Inside& in) {
             action("mnmiwiz")->trigger();
             in(shownWindow("mirunwiz1"));
         }},
        {"Merge",
         [&](const Inside& in) {
             action("mnmerge")->trigger();
             in(shownWindow("merge"));
         }},
        {"Multiple Run",
         [&](const Inside& in) { whileModal([&] { action("mnmrun")->trigger(); }, "smultiru", in); }},
        {"the Model Build screen", [&](const Inside& in) { in(buildScreen()); }},
        {"the Build's interval selection",
         [&](const Inside& in) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             named<QPushButton>(build, "seldatim")->click();
             in(shownWindow("datimsel"));
         }},
        {"the Build's workload selection", [&](const Inside& in) { in(workloadSelection()); }},
        {"the Build's XETA option step",
         [&](const Inside& in) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             whileModal([&] { named<QPushButton>(build, "xreport")->click(); }, "xetaopt", in);
         }},
        {"the Build's XETA LPAR review",
         [&](const Inside& in) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             BuildLparScreen review(app(), kXetaType, build);
             whileModal([&] { review.exec(); }, "xblparscr", in);
         }},
        {"the Build's calibration screen",
         [&](const Inside& in) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             app().commands->openCalibrationFromBuild(build);
             in(shownWindow("calibrat"));
         }},
        {"the run monitor",
         [&](const Inside& in) {
             ResetRunMonitor(app());
             Srunfrmm* monitor = runMonitor(app());
             monitor->view().enabled[kReturnButton] = true;
             monitor->render();
             monitor->show();
             in(monitor);
         }},
        {"the performance graph's selection",
         [&](const Inside& in) {
             QWidget* monitor = ranMonitor();
             ASSERT_NE(monitor, nullptr);
             whileModal([&] { openPerformanceGraph(app(), monitor); }, "sgraphin", in);
         }},
        {"the performance graph",
         [&](const Inside& in) {
             QWidget* monitor = ranMonitor();
             ASSERT_NE(monitor, nullptr);
             ModalScript selection;
             selection.answers["sgraphin"] = [](QWidget* d) { named<QPushButton>(d, "Command2")->click(); };
             openPerformanceGraph(app(), monitor);
             in(shownWindow("sgraphou"));
         }},
        {"the utilisation graph",
         [&](const Inside& in) {
             QWidget* monitor = ranMonitor();
             ASSERT_NE(monitor, nullptr);
             openUtilizationGraph(app(), monitor);
             in(shownWindow("sgrapho2"));
         }},
        {"the results' print options",
         [&](const Inside& in) {
             auto* monitor = static_cast<Srunfrmm*>(ranMonitor());
             ASSERT_NE(monitor, nullptr);
             whileModal([&] { monitor->button(kPrintButton)->click(); }, "printquest", in);
         }},
        {"the workload analysis' print options",
         [&](const Inside& in) {
             QWidget* selection = workloadSelection();
             ASSERT_NE(selection, nullptr);
             named<QPushButton>(selection, "Command3")->click();
             in(shownWindow("wprintquest"));
         }},
    };
    const PersonsAct acts[] = {
        // The main window came up last before the window, the other application before that.
        {"the main window picked in a task bar", false,
         [&](QWidget*, QWidget*) {
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             EXPECT_TRUE(other->pickInTaskBar(window.get()));
         },
         PersonsAct::NotInTheMainWindow},
        {"Alt+Tab", false, [&](QWidget*, QWidget*) { EXPECT_TRUE(switchWindowsWithKeyboard()); },
         PersonsAct::NotInTheMainWindow, true},
        {"Alt+Shift+Tab from the other application", false,
         [&](QWidget*, QWidget*) {
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             EXPECT_TRUE(switchWindowsWithKeyboard(true));
         },
         PersonsAct::NotInTheMainWindow, true},
        {"a click on the main window's title bar", true,
         [&](QWidget*, QWidget*) {
             const QRect frame = framedGeometry(window.get());
             const std::optional<QMargins> edges = frameExtents(window.get());
             EXPECT_TRUE(edges) << "the main window is not framed";
             if (edges) {
                 EXPECT_TRUE(clickWithPointer(QPoint(frame.left() + 40, frame.top() + edges->top() / 2)));
             }
         },
         PersonsAct::NotInTheMainWindow},
        {"a click on a field of the main window beside the window", true,
         [&](QWidget*, QWidget* beside) { EXPECT_TRUE(clickWithPointer(onScreen(beside).center())); },
         PersonsAct::OnTheFieldClicked},
        {"a click on a field of the main window beside the window, handed to the program after the "
         "window manager's handing of the keys (as a busy machine may)",
         true,
         [&](QWidget*, QWidget* beside) {
             // The window manager hands the main window the keys as it is clicked: they go on to the
             // window over its field with the focus.
             EXPECT_TRUE(giveKeysAsOfNow(window.get()));
             EXPECT_TRUE(settledWith([&] { return keysInProgram() && !hasKeyboardFocus(window.get()); }))
                 << keysNow();
             QTest::mouseClick(beside, Qt::LeftButton, {}, beside->rect().center());
         },
         PersonsAct::OnTheFieldClicked},
        {"the other application closed while it has the keys", false,
         [&](QWidget*, QWidget*) {
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             other.reset();
         },
         PersonsAct::Anywhere},
        {"the other application minimised while it has the keys", false,
         [&](QWidget*, QWidget*) {
             otherBeside();
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             EXPECT_TRUE(other->minimise());
         },
         PersonsAct::Anywhere},
        // The window manager takes a window down with the window it belongs to (the main window) and
        // brings it back with it, in its own order.
        {"the window minimised (the main window goes with it), then the main window picked in a task bar",
         false,
         [&](QWidget* w, QWidget*) {
             EXPECT_TRUE(minimiseByWindowManager(w)) << placeText(w);
             EXPECT_TRUE(minimisedByWindowManager(window.get())) << "the main window stayed up";
             EXPECT_TRUE(other->pickInTaskBar(window.get()));
         },
         PersonsAct::NotInTheMainWindow, true},
        {"the main window minimised by its own button, then picked in a task bar", false,
         [&](QWidget* w, QWidget*) {
             EXPECT_TRUE(minimiseByWindowManager(window.get())) << placeText(window.get());
             EXPECT_TRUE(minimisedByWindowManager(w)) << "the window stayed up";
             EXPECT_TRUE(other->pickInTaskBar(window.get()));
         },
         PersonsAct::NotInTheMainWindow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().model.changed = 0;
        c.open([&](QWidget* w) {
            ASSERT_NE(w, nullptr) << "it did not come up";
            // Closed whatever the checks find: a modal window left up would be answered again.
            const QPointer<QWidget> up = w;
            const auto closing = qScopeGuard([&up] {
                if (up && up->isVisible() && up->isModal())
                    closeModal(up);
            });
            ASSERT_TRUE(waitForWindowManager(w)) << placeText(w);
            const bool resizable = w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
            std::vector<bool> states{w->isMaximized()};
            if (resizable)
                states.push_back(!w->isMaximized());
            for (const bool maximised : states) {
                if (!up)
                    break;
                SCOPED_TRACE(maximised ? "maximised" : "restored");
                maximised ? w->showMaximized() : w->showNormal();
                ASSERT_TRUE(waitForWindowManager(w)) << placeText(w);
                ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
                // Maximised or restored, it stands wholly on the screen, where the person sees it.
                EXPECT_TRUE(w->screen()->availableGeometry().contains(framedGeometry(w))) << placeText(w);
                // The main window's field with the focus lies under the window, as a person leaves it
                // when they open the window from there.
                const QRect over = framedGeometry(w);
                const std::vector<QWidget*> fields = fieldsOf(window.get());
                QWidget* under = nullptr;
                QWidget* beside = nullptr;
                const QRect otherFrame = other ? other->frame() : QRect();
                // Beside it, where no other window covers the field (the window it was opened from).
                const auto uncovered = [&](const QRect& at) {
                    if (over.intersects(at) || otherFrame.intersects(at))
                        return false;
                    const QWidgetList tops = QApplication::topLevelWidgets();
                    return std::none_of(tops.begin(), tops.end(), [&](const QWidget* top) {
                        return top != window.get() && top != w && top->isVisible() &&
                               framedGeometry(top).intersects(at);
                    });
                };
                for (QWidget* f : fields) {
                    const QRect at = onScreen(f);
                    if (!under && over.contains(at))
                        under = f;
                    if (!beside && uncovered(at))
                        beside = f;
                }
                ASSERT_NE(under, nullptr) << "no field of the main window lies under it";
                for (const PersonsAct& a : acts) {
                    // The utilisation graph leaves as another window of the program takes the keys.
                    if (!up)
                        break;
                    if (a.besideOnly && (maximised || !beside))
                        continue;
                    SCOPED_TRACE(a.what);
                    otherBeside();
                    // The person left the main window on its field under the window (Tab took them
                    // there from a field they clicked beside it, where there is one), and works in the
                    // window.
                    if (beside && !w->isModal()) {
                        ASSERT_TRUE(clickWithPointer(onScreen(beside).center()));
                        ASSERT_TRUE(settledWith([&] {
                            return hasKeyboardFocus(window.get()) && QApplication::focusWidget() == beside;
                        })) << keysNow();
                    }
                    under->setFocus(Qt::TabFocusReason);
                    ASSERT_TRUE(activateByWindowManager(w)) << keysNow();
                    a.act(w, beside);
                    // A modal window's window manager hands the keys to it or to another application.
                    const PersonsAct::Landing landing = w->isModal() ? PersonsAct::Anywhere : a.landing;
                    const auto landed = [&] {
                        const bool inMain = hasKeyboardFocus(window.get());
                        switch (landing) {
                        case PersonsAct::NotInTheMainWindow:
                            return keysInProgram() && !inMain && keysOutOfSight().empty();
                        case PersonsAct::OnTheFieldClicked:
                            return inMain && QApplication::focusWidget() == beside;
                        case PersonsAct::Anywhere:
                            break;
                        }
                        return keysOutOfSight().empty();
                    };
                    EXPECT_TRUE(settledWith(landed)) << keysNow();
                    EXPECT_EQ(keysOutOfSight(), "");
                    if (a.typeNext) {
                        // Where the X server has the keys, a field that shows what is typed, if that
                        // is what has the focus there.
                        QWidget* seen = nullptr;
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (top->isVisible() && hasKeyboardFocus(top))
                                seen = top;
                        QWidget* typedInto = nullptr;
                        if (seen)
                            for (QWidget* f : fieldsOf(seen))
                                if (f == seen->focusWidget() || f->isAncestorOf(seen->focusWidget()))
                                    typedInto = f;
                        const QString before = fieldText(under);
                        const QString seenBefore = typedInto ? fieldText(typedInto) : QString();
                        ASSERT_TRUE(typeWithKeyboard({Qt::Key_X}));
                        EXPECT_TRUE(toolkitCaughtUp(w));
                        EXPECT_EQ(fieldText(under).toStdString(), before.toStdString())
                            << "a key typed went to the main window's field under " << nameOfWindow(w);
                        if (typedInto) {
                            EXPECT_NE(fieldText(typedInto).toStdString(), seenBefore.toStdString())
                                << "the key typed did not show in " << nameOfWindow(seen) << "'s field "
                                << typedInto->objectName().toStdString() << ", where the keys are";
                        }
                    }
                    if (HasFatalFailure())
                        return;
                }
            }
        });
        hideOtherWindows();
        if (window->isMinimized())
            window->showMaximized();
    }
}

// Two windows of the program's own up over the main window (Merge and the Run Wizard, each a window
// of the main window): where the keys come to a window whose field with the focus lies under the other
// one, they never stay there. The main window, given them back as the window the person came from
// closes, hands them on to the window over its field; a window of the two handed them by the window
// manager without being brought forward (the window used before another application that closes) comes
// in front of the other, with them; so does a window with the keys that the other one comes over,
// raised, moved or rolled down there.
TEST_F(KeysInSightTest, AWindowGivenTheKeysUnderAnotherWindowOfTheProgramNeverKeepsThemThere) {
    app().model.changed = 0;
    // The person works in Merge: its field with the focus, null (a failure) without one.
    const auto workInMerge = [&](QWidget* merge) {
        EXPECT_TRUE(activateByWindowManager(merge)) << keysNow();
        QWidget* field = merge->focusWidget();
        EXPECT_NE(field, nullptr);
        return field;
    };
    // The wizard moved to stand over `field`.
    const auto moveOver = [&](QWidget* wizard, const QWidget* field) {
        wizard->move(wizard->pos() + onScreen(field).center() - framedGeometry(wizard).center());
        EXPECT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
        EXPECT_TRUE(framedGeometry(wizard).intersects(onScreen(field))) << "the wizard is not over the field";
    };
    const struct {
        const char* what;
        // Done with Merge and the Run Wizard up; the window that then has the keys.
        std::function<QWidget*(QWidget* merge, QWidget* wizard)> act;
    } cases[] = {
        {"the Run Wizard closes, the main window's field under Merge",
         [&](QWidget* merge, QWidget* wizard) {
             // The person was on a field of the main window that Merge covers and the wizard does not
             // as they opened both.
             QWidget* under = nullptr;
             for (QWidget* f : fieldsOf(window.get())) {
                 const QRect at = onScreen(f);
                 if (!under && framedGeometry(merge).contains(at) && !framedGeometry(wizard).intersects(at))
                     under = f;
             }
             EXPECT_NE(under, nullptr) << "no field of the main window lies under Merge alone";
             if (!under)
                 return static_cast<QWidget*>(nullptr);
             hideOtherWindows();
             EXPECT_TRUE(settledWith([&] { return hasKeyboardFocus(window.get()); })) << keysNow();
             under->setFocus(Qt::TabFocusReason);
             action("mnmerge")->trigger();
             action("mnuwiz")->trigger();
             EXPECT_TRUE(waitForWindowManager(merge)) << placeText(merge);
             EXPECT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
             EXPECT_TRUE(activateByWindowManager(wizard)) << keysNow();
             EXPECT_TRUE(framedGeometry(merge).contains(onScreen(under))) << "Merge came up elsewhere";
             wizard->hide();
             return merge;
         }},
        {"the other application closes, the window used before it under the other window",
         [&](QWidget* merge, QWidget* wizard) {
             QWidget* field = workInMerge(merge);
             if (!field)
                 return static_cast<QWidget*>(nullptr);
             // The person goes to the other application; meanwhile the wizard comes over Merge's
             // field without the keys, as the program raises a window it shows. (Raised while Merge
             // has the keys, Merge would come in front of it at once.)
             otherBeside();
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             moveOver(wizard, field);
             wizard->raise();
             EXPECT_TRUE(settledWith([&] { return stackedAbove(wizard, merge); })) << stackingText();
             other.reset();
             return merge;
         }},
        {"the Run Wizard raised over Merge's field while Merge has the keys",
         [&](QWidget* merge, QWidget* wizard) {
             QWidget* field = workInMerge(merge);
             if (!field)
                 return static_cast<QWidget*>(nullptr);
             // Under Merge as it is moved there, then raised, as the program raises a window it shows.
             moveOver(wizard, field);
             wizard->raise();
             return merge;
         }},
        {"the Run Wizard raised over Merge's field by a pager while Merge has the keys",
         [&](QWidget* merge, QWidget* wizard) {
             QWidget* field = workInMerge(merge);
             if (!field)
                 return static_cast<QWidget*>(nullptr);
             moveOver(wizard, field);
             EXPECT_TRUE(settledWith([&] { return stackedAbove(merge, wizard); })) << stackingText();
             // Raised once the window manager has handled the request.
             EXPECT_TRUE(raiseByPager(wizard));
             EXPECT_TRUE(windowManagerCaughtUp());
             return merge;
         }},
        {"the Run Wizard rolled down by a pager over Merge's field while Merge has the keys",
         [&](QWidget* merge, QWidget* wizard) {
             QWidget* field = workInMerge(merge);
             if (!field)
                 return static_cast<QWidget*>(nullptr);
             // Rolled up to its title bar, the wizard stands over Merge's field in front of Merge, and
             // covers nothing of it: Merge keeps the keys. Rolled down, it changes nothing but the frame
             // round it.
             moveOver(wizard, field);
             EXPECT_TRUE(rollUpByPager(wizard, true));
             EXPECT_TRUE(raiseByPager(wizard));
             // (A window rolled up never stands whole in its frame.)
             EXPECT_TRUE(windowManagerCaughtUp() && toolkitCaughtUp(merge) &&
                         waitUntil([&] { return stackedAbove(wizard, merge) && hasKeyboardFocus(merge); }))
                 << keysNow() << "; " << stackingText();
             EXPECT_TRUE(rollUpByPager(wizard, false));
             return merge;
         }},
        {"the Run Wizard moved over Merge's field while Merge has the keys",
         [&](QWidget* merge, QWidget* wizard) {
             QWidget* field = workInMerge(merge);
             if (!field)
                 return static_cast<QWidget*>(nullptr);
             // The wizard in front of Merge, beside its field, while Merge keeps the keys: the person
             // went to the other application meanwhile, and the window manager handed the keys back
             // without bringing Merge forward.
             otherBeside();
             EXPECT_TRUE(other->use()) << "the other application did not get the keys";
             const QRect at = onScreen(field);
             const QRect frame = framedGeometry(wizard);
             wizard->move(wizard->pos() + QPoint(at.right() + 20 - frame.left(), 0));
             wizard->raise();
             EXPECT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
             EXPECT_TRUE(settledWith([&] { return stackedAbove(wizard, merge); })) << stackingText();
             EXPECT_FALSE(framedGeometry(wizard).intersects(at)) << "the wizard is over Merge's field";
             EXPECT_TRUE(giveKeysAsOfNow(merge));
             EXPECT_TRUE(settledWith([&] { return hasKeyboardFocus(merge); })) << keysNow();
             wizard->move(wizard->pos() + at.center() - framedGeometry(wizard).center());
             return merge;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        action("mnmerge")->trigger();
        QWidget* merge = shownWindow("merge");
        action("mnuwiz")->trigger();
        QWidget* wizard = shownWindow("runwizard");
        ASSERT_TRUE(merge && wizard);
        ASSERT_TRUE(waitForWindowManager(merge)) << placeText(merge);
        ASSERT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
        QWidget* expected = c.act(merge, wizard);
        if (HasFatalFailure() || !expected)
            return;
        EXPECT_TRUE(settledWith([&] { return hasKeyboardFocus(expected) && keysOutOfSight().empty(); }))
            << keysNow() << "; expected in " << nameOfWindow(expected);
        EXPECT_EQ(keysOutOfSight(), "");
        if (wizard->isVisible()) {
            EXPECT_TRUE(stackedAbove(expected, wizard)) << stackingText();
        }
        hideOtherWindows();
    }
}

// A message up over the main window, which blocks every other window of the program, and Merge and
// the Run Wizard up beside it, the wizard over Merge's field with the focus: whichever window of the
// program the keys come back to, the message takes them and stays in front of every window it blocks,
// and none of those comes forward (Merge over the wizard).
TEST_F(KeysInSightTest, AMessageUpTakesTheKeysAndStaysInFrontWhereverTheyComeBack) {
    app().model.changed = 0;
    const struct {
        const char* what;
        std::function<void(QWidget* merge)> act;
        // The windows under the message stay in their order: no window it blocks comes forward. (The
        // window manager brings minimised windows back in an order of its own.)
        bool orderKept;
    } cases[] = {
        {"the main window picked in a task bar",
         [&](QWidget*) { EXPECT_TRUE(other->pickInTaskBar(window.get())); }, true},
        {"the main window minimised by its own button, then picked in a task bar",
         [&](QWidget*) {
             EXPECT_TRUE(minimiseByWindowManager(window.get())) << placeText(window.get());
             EXPECT_TRUE(other->pickInTaskBar(window.get()));
         },
         false},
        {"the keys handed to Merge without its coming forward (the window used before an application "
         "that closed)",
         [&](QWidget* merge) { EXPECT_TRUE(giveKeysAsOfNow(merge)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        action("mnmerge")->trigger();
        QWidget* merge = shownWindow("merge");
        action("mnuwiz")->trigger();
        QWidget* wizard = shownWindow("runwizard");
        ASSERT_TRUE(merge && wizard);
        ASSERT_TRUE(waitForWindowManager(merge)) << placeText(merge);
        ASSERT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
        ASSERT_TRUE(activateByWindowManager(merge)) << keysNow();
        QWidget* field = merge->focusWidget();
        ASSERT_NE(field, nullptr);
        // The wizard comes over Merge's field while the person is in the other application.
        otherBeside();
        ASSERT_TRUE(other->use()) << "the other application did not get the keys";
        wizard->move(wizard->pos() + onScreen(field).center() - framedGeometry(wizard).center());
        wizard->raise();
        ASSERT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
        ASSERT_TRUE(settledWith([&] { return stackedAbove(wizard, merge); })) << stackingText();
        QMessageBox message(QMessageBox::Warning, "Warning", "A message over the main window", QMessageBox::Ok,
                            window.get());
        message.setObjectName("message");
        message.setModal(true);
        message.show();
        ASSERT_TRUE(waitForWindowManager(&message)) << placeText(&message);
        ASSERT_TRUE(settledWith([&] { return hasKeyboardFocus(&message); })) << keysNow();
        ASSERT_TRUE(other->use()) << "the other application did not get the keys";
        c.act(merge);
        EXPECT_TRUE(settledWith([&] {
            return hasKeyboardFocus(&message) && stackedAbove(&message, merge) && stackedAbove(&message, wizard) &&
                   (!c.orderKept || stackedAbove(wizard, merge));
        })) << keysNow() << "; " << stackingText();
        EXPECT_EQ(keysOutOfSight(), "");
        message.hide();
        hideOtherWindows();
        if (HasFatalFailure())
            return;
    }
}

// A modal window up (the print options, a message, the save question on Quit), the person takes the
// program off the screen and brings it back, as a person at the keyboard does with another application
// beside: down by the modal window's own minimise (as they work in it, or from a task bar as they work
// in the other application), by the main window's, or with every window at once (a desktop's "show
// desktop"); then, from the other application, back through the main window picked in a task bar, the
// modal window picked, the window it was opened from picked, or Alt+Tab. Each time the modal window is
// back shown, in front of every window of the program, with the keys, also where the window it belongs
// to is hidden by then (the Multiple Run screen, the run wizard, a window closed), which the window
// manager does not bring back; a key typed then (Escape) answers it.
TEST_F(KeysInSightTest, AModalWindowComesBackInFrontWithTheKeysHoweverTheProgramIsBroughtBack) {
    otherBeside();
    // The program's own message boxes where the case asks for one; the scripted answers elsewhere.
    QtUserPort boxes(window.get());
    const auto scriptedAgain = qScopeGuard([this] { app().port = &port; });
    const QString startUp = QString::fromStdString(defaultSim().string());
    // Called with the modal window while it is up, and the window it was opened from where that is
    // shown (null where it is hidden, or is the main window).
    using Up = std::function<void(QWidget*, QWidget*)>;
    const struct {
        const char* what;
        std::function<void(const Up&)> open;
    } modals[] = {
        {"the print options of a Multiple Run, the Multiple Run screen hidden",
         [&](const Up& up) {
             whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
                        [&](QWidget* multiple) {
                            named<QLineEdit>(multiple, "mcnames_0")->setText(startUp);
                            whileModal([&] { named<QPushButton>(multiple, "Command1")->click(); },
                                       "printquest", [&](QWidget* options) { up(options, nullptr); });
                            if (multiple->isVisible())
                                closeModal(multiple);
                        });
         }},
        {"the print options of the run monitor",
         [&](const Up& up) {
             auto* monitor = static_cast<Srunfrmm*>(ranMonitor());
             ASSERT_NE(monitor, nullptr);
             whileModal([&] { monitor->button(kPrintButton)->click(); }, "printquest",
                        [&](QWidget* options) { up(options, monitor); });
         }},
        {"the print options of the Run Wizard, the wizard hidden",
         [&](const Up& up) {
             action("mnuwiz")->trigger();
             QWidget* wizard = shownWindow("runwizard");
             ASSERT_NE(wizard, nullptr);
             named<QLineEdit>(wizard, "basename")->setText(startUp);
             ModalScript steps;
             steps.answers["lparwiz"] = [](QWidget* step) { named<QPushButton>(step, "OK")->click(); };
             whileModal([&] { named<QPushButton>(wizard, "Run")->click(); }, "printquest",
                        [&](QWidget* options) { up(options, nullptr); });
         }},
        {"the print options of the Multi Image Run Wizard, the wizard hidden",
         [&](const Up& up) {
             action("mnmiwiz")->trigger();
             auto* wizard = app().screens->find<Mirunwiz1>();
             ASSERT_TRUE(wizard && wizard->isVisible());
             wizard->inpimage(0)->setText(
                 QString::fromStdString(writeImageModel(root / "a.sim", "SYSA", "SYSB", 10)));
             wizard->inpimage(1)->setText(
                 QString::fromStdString(writeImageModel(root / "b.sim", "SYSB", "SYSA", 5)));
             wizard->wruntime()->setText("10");
             ModalScript steps;
             for (const char* step : {"incllpar", "milpar"})
                 steps.answers[step] = [](QWidget* s) { named<QPushButton>(s, "Command1")->click(); };
             steps.answers["ngrowth"] = [](QWidget* g) { named<QPushButton>(g, "OK")->click(); };
             whileModal([&] { named<QPushButton>(wizard, "Run")->click(); }, "printquest",
                        [&](QWidget* options) { up(options, nullptr); });
         }},
        {"a message over the Multiple Run screen (the model changed)",
         [&](const Up& up) {
             app().model.changed = 1;
             app().port = &boxes;
             whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
                        [&](QWidget* multiple) {
                            named<QLineEdit>(multiple, "mcnames_0")->setText(startUp);
                            whileModal([&] { named<QPushButton>(multiple, "Command1")->click(); },
                                       "messageBox", [&](QWidget* message) { up(message, multiple); });
                            closeModal(multiple);
                        });
             app().port = &port;
             app().model.changed = 0;
         }},
        {"a message over a window closed meanwhile",
         [&](const Up& up) {
             action("mnmerge")->trigger();
             QWidget* merge = shownWindow("merge");
             ASSERT_NE(merge, nullptr);
             ASSERT_TRUE(waitForWindowManager(merge)) << placeText(merge);
             merge->hide();
             QMessageBox message(QMessageBox::Warning, "Warning", "A message over a window closed",
                                 QMessageBox::Ok, merge);
             message.setObjectName("messageBox");
             whileModal([&] { message.exec(); }, "messageBox", [&](QWidget* shown) { up(shown, nullptr); });
         }},
        {"the save question on Quit",
         [&](const Up& up) {
             app().model.changed = 1;
             app().port = &boxes;
             whileModal([&] { action("mnquit")->trigger(); }, "messageBox",
                        [&](QWidget* question) { up(question, nullptr); });
             app().port = &port;
             app().model.changed = 0;
         }},
    };
    const struct {
        const char* what;
        std::function<bool(QWidget* modal)> down;
    } downs[] = {
        // The window manager hands the keys on to a window of the program left up, if any.
        {"minimised by its own button as the person works in it",
         [](QWidget* modal) { return askToMinimise(modal); }},
        {"minimised from a task bar as the person works in the other application",
         [&](QWidget* modal) { return other->use() && minimiseByWindowManager(modal); }},
        {"the main window minimised by its own button",
         [&](QWidget*) { return minimiseByWindowManager(window.get()); }},
        {"every window hidden at once (show desktop)", [](QWidget*) { return showDesktop(); }},
    };
    const struct {
        const char* what;
        // Only where the window the modal window was opened from is shown.
        bool openedFromOnly;
        std::function<bool(QWidget* modal, QWidget* openedFrom)> back;
    } backs[] = {
        {"the main window picked in a task bar", false,
         [&](QWidget*, QWidget*) { return other->pickInTaskBar(window.get()); }},
        {"the modal window picked in a task bar", false,
         [&](QWidget* modal, QWidget*) { return other->pickInTaskBar(modal); }},
        {"the window it was opened from picked in a task bar", true,
         [&](QWidget*, QWidget* from) { return other->pickInTaskBar(from); }},
        {"Alt+Tab from the other application", false,
         [](QWidget*, QWidget*) { return switchWindowsWithKeyboard(); }},
    };
    // Shown, in front of every other window of the program (each of which it blocks), with the keys as
    // the X server and the toolkit have them.
    const auto backInFront = [](QWidget* modal) {
        const std::vector<QWidget*> order = stackingOrder();
        return !minimisedByWindowManager(modal) && hasKeyboardFocus(modal) &&
               QGuiApplication::focusWindow() == modal->windowHandle() && !order.empty() &&
               order.back() == modal && keysOutOfSight().empty();
    };
    for (const auto& m : modals) {
        SCOPED_TRACE(m.what);
        app().model.changed = 0;
        m.open([&](QWidget* modal, QWidget* from) {
            ASSERT_NE(modal, nullptr) << "it did not come up";
            // Closed whatever the checks find: a modal window left up would be answered again.
            const QPointer<QWidget> up = modal;
            const auto closing = qScopeGuard([&up] {
                if (up && up->isVisible())
                    closeModal(up);
            });
            ASSERT_TRUE(waitForWindowManager(modal)) << placeText(modal);
            ASSERT_TRUE(settledWith([&] { return backInFront(modal); }))
                << keysNow() << "; " << stackingText();
            for (const auto& d : downs)
                for (const auto& b : backs) {
                    if (b.openedFromOnly && !from)
                        continue;
                    SCOPED_TRACE(std::string(d.what) + ", then " + b.what);
                    // The person works in the modal window, takes the program down, uses the other
                    // application and comes back.
                    ASSERT_TRUE(d.down(modal)) << placeText(modal);
                    // The program answers what the window manager did before the person goes on.
                    ASSERT_TRUE(settledWith([] { return true; }));
                    ASSERT_TRUE(other->use()) << "the other application did not get the keys";
                    ASSERT_TRUE(b.back(modal, from));
                    EXPECT_TRUE(settledWith([&] { return backInFront(modal); }))
                        << keysNow() << "; " << stackingText() << "; " << placeText(modal);
                    if (HasFailure())
                        return;
                }
            // What the person types goes to it: Escape answers it, as its Cancel does.
            ASSERT_TRUE(typeWithKeyboard({Qt::Key_Escape}));
            EXPECT_TRUE(waitUntil([&up] { return !up || !up->isVisible(); }))
                << "Escape did not answer it: " << keysNow();
        });
        hideOtherWindows();
        if (HasFailure())
            return;
    }
}

// A window that belongs to another (the Build's calibration screen and its LPAR review, a run wizard's
// growth rates page) stays in front of it however the person brings that window forward: a click on
// its title bar, or minimised by its own button (the window manager takes the program down with it)
// and brought back through itself picked in a task bar, the main window picked or Alt+Tab. It is never
// left under it, and the keys are where the person sees them: in it, where it is modal. The Build
// screen gone, its calibration screen stays in front of the main window.
TEST_F(KeysInSightTest, AWindowThatBelongsToAnotherStaysInFrontOfItAsThatOneComesForward) {
    otherBeside();
    // Called with the window while it is up and the window it belongs to.
    using Up = std::function<void(QWidget*, QWidget*)>;
    const struct {
        const char* what;
        std::function<void(const Up&)> open;
    } cases[] = {
        {"the Build's calibration screen",
         [&](const Up& up) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build)) << placeText(build);
             app().commands->openCalibrationFromBuild(build);
             QWidget* calibration = shownWindow("calibrat");
             up(calibration, build);
             if (!calibration)
                 return;
             // The Build screen gone (its Cancel), the calibration screen stays in front of the main
             // window, clicked or not.
             const QPointer<QWidget> gone = build;
             named<QPushButton>(build, "cancel")->click();
             ASSERT_TRUE(waitUntil([&] { return !gone; })) << "the Build screen stayed";
             ASSERT_TRUE(calibration->isVisible());
             ASSERT_TRUE(waitForWindowManager(calibration)) << placeText(calibration);
             EXPECT_EQ(transientForText(calibration), nameOfWindow(window.get()));
             const QRect frame = framedGeometry(window.get());
             const std::optional<QMargins> edges = frameExtents(window.get());
             ASSERT_TRUE(edges) << "the main window is not framed";
             ASSERT_TRUE(clickWithPointer(QPoint(frame.left() + 40, frame.top() + edges->top() / 2)));
             EXPECT_TRUE(settledWith([&] { return stackedAbove(calibration, window.get()); }))
                 << stackingText();
         }},
        {"the Build's XETA LPAR review",
         [&](const Up& up) {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build)) << placeText(build);
             BuildLparScreen review(app(), kXetaType, build);
             whileModal([&] { review.exec(); }, "xblparscr", [&](QWidget* shown) { up(shown, build); });
         }},
        {"the Run Wizard's growth rates page",
         [&](const Up& up) {
             action("mnuwiz")->trigger();
             QWidget* wizard = shownWindow("runwizard");
             ASSERT_NE(wizard, nullptr);
             ASSERT_TRUE(waitForWindowManager(wizard)) << placeText(wizard);
             whileModal([&] { named<QPushButton>(wizard, "tabldspl")->click(); }, "ngrowth",
                        [&](QWidget* page) { up(page, wizard); });
         }},
    };
    const struct {
        const char* what;
        std::function<bool(QWidget* owner)> act;
    } acts[] = {
        {"a click on the title bar of the window it belongs to",
         [](QWidget* owner) {
             const QRect frame = framedGeometry(owner);
             const std::optional<QMargins> edges = frameExtents(owner);
             return edges && clickWithPointer(QPoint(frame.left() + 40, frame.top() + edges->top() / 2));
         }},
        {"the window it belongs to minimised by its own button, then picked in a task bar",
         [&](QWidget* owner) {
             return minimiseByWindowManager(owner) && other->use() && other->pickInTaskBar(owner);
         }},
        {"the window it belongs to minimised by its own button, then the main window picked in a task bar",
         [&](QWidget* owner) {
             return minimiseByWindowManager(owner) && other->use() && other->pickInTaskBar(window.get());
         }},
        {"the window it belongs to minimised by its own button, then Alt+Tab from the other application",
         [&](QWidget* owner) {
             return minimiseByWindowManager(owner) && other->use() && switchWindowsWithKeyboard();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().model.changed = 0;
        c.open([&](QWidget* w, QWidget* owner) {
            ASSERT_NE(w, nullptr) << "it did not come up";
            // Closed whatever the checks find: a modal window left up would be answered again.
            const QPointer<QWidget> up = w;
            const auto closing = qScopeGuard([&up] {
                if (up && up->isVisible() && up->isModal())
                    closeModal(up);
            });
            ASSERT_TRUE(waitForWindowManager(w)) << placeText(w);
            for (const auto& a : acts) {
                SCOPED_TRACE(a.what);
                // The person works in the window, then in the other application.
                ASSERT_TRUE(activateByWindowManager(w)) << keysNow();
                ASSERT_TRUE(other->use()) << "the other application did not get the keys";
                ASSERT_TRUE(a.act(owner)) << placeText(owner);
                EXPECT_TRUE(settledWith([&] {
                    return stackedAbove(w, owner) && keysInProgram() && keysOutOfSight().empty() &&
                           (!w->isModal() || hasKeyboardFocus(w));
                })) << keysNow()
                    << "; " << stackingText();
                if (HasFailure())
                    return;
            }
        });
        hideOtherWindows();
        if (HasFailure())
            return;
    }
}

// On a busy machine the window manager may hand the keys to a window a modal window blocks (clicked, or
// picked by Alt+Tab) and get to nothing more for a while: the program hands them on to the modal window
// itself, and a key the person types then (Escape) answers it. The window blocked would drop it.
TEST_F(KeysInSightTest, AKeyTypedAsAWindowAModalOneBlocksGetsTheKeysAnswersTheModalWindow) {
    // The window the keys are handed to, once the modal window is up.
    using Blocked = std::function<QWidget*()>;
    Srunfrmm* monitor = nullptr;
    const struct {
        const char* what;
        std::function<void(const Inside&)> open;
        Blocked blocked;
    } cases[] = {
        {"a message over the main window, the keys handed to the main window",
         [&](const Inside& in) {
             QMessageBox message(QMessageBox::Warning, "Warning", "A message over the main window",
                                 QMessageBox::Ok, window.get());
             message.setObjectName("message");
             whileModal([&] { message.exec(); }, "message", in);
         },
         [&] { return window.get(); }},
        {"the print options of the run monitor, the keys handed to the monitor",
         [&](const Inside& in) {
             monitor = static_cast<Srunfrmm*>(ranMonitor());
             ASSERT_NE(monitor, nullptr);
             whileModal([&] { monitor->button(kPrintButton)->click(); }, "printquest", in);
         },
         [&]() -> QWidget* { return monitor; }},
        {"the print options of the run monitor, the keys handed to the main window",
         [&](const Inside& in) {
             monitor = static_cast<Srunfrmm*>(ranMonitor());
             ASSERT_NE(monitor, nullptr);
             whileModal([&] { monitor->button(kPrintButton)->click(); }, "printquest", in);
         },
         [&] { return window.get(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().model.changed = 0;
        c.open(
            [&](QWidget* modal) {
                ASSERT_NE(modal, nullptr) << "it did not come up";
                const QPointer<QWidget> up = modal;
                const auto closing = qScopeGuard([&up] {
                    if (up && up->isVisible())
                        closeModal(up);
                });
                ASSERT_TRUE(waitForWindowManager(modal)) << placeText(modal);
                ASSERT_TRUE(settledWith([&] { return hasKeyboardFocus(modal); })) << keysNow();
                QWidget* blocked = c.blocked();
                ASSERT_NE(blocked, nullptr);
                HeldWindowManager held;
                ASSERT_TRUE(held.held())
                    << "the window manager's process is not known: run the test through CTest";
                ASSERT_TRUE(giveKeysAsOfNow(blocked)) << keysNow();
                EXPECT_TRUE(waitUntil([&] { return hasKeyboardFocus(modal); })) << keysNow();
                ASSERT_TRUE(typeWithKeyboard({Qt::Key_Escape}));
                EXPECT_TRUE(waitUntil([&up] { return !up || !up->isVisible(); }))
                    << "the key typed did not reach it: " << keysNow();
            });
        hideOtherWindows();
        if (HasFailure())
            return;
    }
}

// On a busy machine a person may close a window of the program before the program has heard that the
// window manager showed it (a message answered at once, the Build's windows closed as its calibration
// screen comes up, keys typed ahead): the toolkit then asks the window manager late to make the window
// active, and takes the copy of its own request for the window's having the keys. The keys stay where
// the person sees them, and what they type next shows there, not in the window that went.
TEST_F(KeysInSightTest, AWindowClosedBeforeTheWindowManagerShowedItTakesNoKeyTyped) {
    app().model.changed = 0;
    const struct {
        const char* what;
        // Opens the window and closes it (or them) again, the window manager held up meanwhile.
        std::function<void()> openAndClose;
    } cases[] = {
        {"a message over the main window, answered at once",
         [&] {
             QMessageBox message(QMessageBox::Warning, "Warning", "A message", QMessageBox::Ok, window.get());
             message.setModal(true);
             message.show();
             EXPECT_TRUE(shownOnXUnheard(&message));
             message.hide();
             EXPECT_TRUE(toolkitCaughtUp(window.get()));
         }},
        {"the Build's screen and its calibration screen, closed as the calibration screen comes up",
         [&] {
             QWidget* build = buildScreen();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             app().commands->openCalibrationFromBuild(build);
             QWidget* calibration = app().screens->find<Calibrat>();
             ASSERT_NE(calibration, nullptr);
             EXPECT_TRUE(shownOnXUnheard(calibration));
             calibration->hide();
             build->hide();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hideOtherWindows();
        ASSERT_TRUE(activateByWindowManager(window.get())) << keysNow();
        const std::vector<QWidget*> fields = fieldsOf(window.get());
        ASSERT_FALSE(fields.empty());
        QWidget* field = fields.front();
        field->setFocus(Qt::TabFocusReason);
        c.openAndClose();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(settledWith([&] {
            return hasKeyboardFocus(window.get()) && QGuiApplication::focusWindow() == window->windowHandle();
        })) << keysNow() << "; the toolkit sends what is typed to "
            << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString()
                                               : std::string("no window"));
        const QString before = fieldText(field);
        ASSERT_TRUE(typeWithKeyboard({Qt::Key_X}));
        EXPECT_TRUE(toolkitCaughtUp(window.get()));
        EXPECT_NE(fieldText(field).toStdString(), before.toStdString())
            << "the key typed did not show in the main window's " << field->objectName().toStdString();
    }
}

} // namespace
} // namespace quellsim::test
