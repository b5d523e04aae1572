// The program's windows as a window manager treats them on a real X display: which window it
// keeps in front after a person's click, and where the frames it adds come to lie. The offscreen
// platform has no window manager, so these run only on the test X display (Xvfb with openbox).

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <utility>

#include "miwizard/ui/cputablwiz.h"
#include "miwizard/ui/mirunwiz1.h"
#include "miwizard/ui/specialty_cputablwiz.h"
#include "model/model_file.h"
#include "modelbuild/ui/build2.h"
#include "multiimage/ui/incllpar.h"
#include "multiimage/ui/multiim.h"
#include "reports/results_report_input.h"
#include "reports/ui/results_output.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/file_picker.h"
#include "shell/processor_grid.h"
#include "shell/program_commands.h"
#include "shell/qt_user_port.h"
#include "shell/tool_window.h"
#include "shell/wizard_processor_grid.h"
#include "shell_fixture.h"
#include "support/image_model.h"
#include "support/modal_script.h"
#include "support/multi_image_screen.h"
#include "support/shown_window.h"
#include "support/space_controls.h"
#include "support/widget_lookup.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

std::string text(const QRect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string nameOf(const QWidget* w) {
    return w ? w->objectName().toStdString() : "none";
}

class WindowManagerTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(underWindowManager()) << "these tests need an X display with a window manager";
        // The shipped help text, whose categories fill the help window.
        std::filesystem::copy_file(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "QLSMOD.HLP",
                                   dataFolder / "QLSMOD.HLP",
                                   std::filesystem::copy_options::overwrite_existing);
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // The lowest point of the main window's menu bar on the screen.
    int menuBarBottom() const {
        QMenuBar* bar = window->menuBar();
        return bar->mapToGlobal(QPoint(0, bar->height() - 1)).y();
    }
    // Shown, framed by the window manager and settled.
    QWidget* settled(const char* name) {
        QWidget* w = shownWindow(name);
        EXPECT_NE(w, nullptr) << name << " is not shown";
        if (w) {
            EXPECT_TRUE(waitForWindowManager(w)) << name << " not settled by the window manager";
        }
        return w;
    }
    // Whether the window manager has made `w` the active window.
    static bool activeIs(const QWidget* w) { return QApplication::activeWindow() == w; }
};

// A point of `window` that no part of `cover`, frame included, hides.
std::optional<QPoint> uncoveredPoint(const QWidget* window, const QWidget* cover) {
    const QRect inside = window->geometry().adjusted(10, 10, -10, -10);
    const QRect hidden = framedGeometry(cover).adjusted(-5, -5, 5, 5);
    for (int x = inside.left(); x <= inside.right(); x += 20)
        for (int y = inside.top(); y <= inside.bottom(); y += 20)
            if (!hidden.contains(QPoint(x, y)))
                return QPoint(x, y);
    return std::nullopt;
}

// A multi-image Run goes on under the maximised multi-image screen, which stays open: a click on
// the screen while an image runs leaves the run monitor in front, in sight. (The monitor belonged
// to the main window beside the screen, and the window manager raised the screen clicked over it.)
TEST_F(WindowManagerTest, TheRunMonitorStaysInFrontOfTheMultiImageScreenClickedDuringItsRun) {
    action("mnumi")->trigger();
    Multiim* s = app().screens->find<Multiim>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(waitForWindowManager(s));
    const auto path = [this](const char* file) { return QString::fromStdString((root / file).string()); };
    named<QLineEdit>(s, "inpimage", 0)
        ->setText(QString::fromStdString(writeImageModel(root / "a.sim", "SYSA", "SYSB", 20)));
    named<QLineEdit>(s, "inpimage", 1)
        ->setText(QString::fromStdString(writeImageModel(root / "b.sim", "SYSB", "SYSA", 10)));
    named<QLineEdit>(s, "outpimage", 0)->setText(path("outa"));
    named<QLineEdit>(s, "outpimage", 1)->setText(path("outb"));
    named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
    named<QLineEdit>(s, "CPUSPEED")->setText("100");
    named<QLineEdit>(s, "NUMCPUS")->setText("4");
    ModalScript script;
    for (const char* dialog : {"incllpar", "milpar"})
        script.answers[dialog] = [](QWidget* w) {
            QTest::mouseClick(named<QPushButton>(w, "Command1"), Qt::LeftButton);
        };

    // While the Run goes on with the monitor in sight: a click on the screen beside the monitor.
    bool clicked = false;
    std::string stacking;
    QTimer duringRun;
    duringRun.setInterval(5);
    QObject::connect(&duringRun, &QTimer::timeout, [&] {
        Srunfrmm* monitor = loadedRunMonitor(app());
        if (clicked || !monitor || !monitor->isVisible() || !app().multiImage.runActive)
            return;
        clicked = true;
        duringRun.stop();
        ASSERT_TRUE(waitForWindowManager(monitor));
        const std::optional<QPoint> beside = uncoveredPoint(s, monitor);
        ASSERT_TRUE(beside) << "the monitor " << text(framedGeometry(monitor)) << " covers the screen";
        ASSERT_TRUE(clickWithPointer(*beside));
        // The window manager activates the window clicked, and stacks it as it keeps it. The keys stay
        // in a window the person sees: the screen's, or the monitor's where the screen's field with
        // the focus (its Run, clicked) lies under the monitor.
        EXPECT_TRUE(windowManagerCaughtUp() && toolkitCaughtUp(s));
        EXPECT_TRUE(waitUntil([&] {
            return (hasKeyboardFocus(s) || hasKeyboardFocus(monitor)) && keysOutOfSight().empty();
        })) << keysText()
            << "; " << keysOutOfSight();
        EXPECT_TRUE(waitForWindowManager(s)) << placeText(s);
        EXPECT_TRUE(stackedAbove(monitor, s)) << stackingText();
        stacking = stackingText();
    });
    duringRun.start();
    QTest::mouseClick(named<QPushButton>(s, "Run"), Qt::LeftButton);
    duringRun.stop();
    EXPECT_TRUE(clicked) << "no run monitor came up";
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().title, "Run Completed") << "the Run did not end as it should";
}

// Runs `act` once, from the event loop, at the first event of a shown run monitor while a run is in
// progress.
class OnRunMonitorDuringRun : public QObject {
  public:
    OnRunMonitorDuringRun(const AppContext& app, std::function<void()> act)
        : app_(app), act_(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ~OnRunMonitorDuringRun() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent*) override {
        auto* monitor = qobject_cast<Srunfrmm*>(watched);
        if (act_ && monitor && monitor->isVisible() && app_.run.runsInProgress > 0)
            QTimer::singleShot(0, this, std::exchange(act_, {}));
        return false;
    }

  private:
    const AppContext& app_;
    std::function<void()> act_;
};

// The multi-image run wizard stays open beside its images' runs as the multi-image screen does: a
// click on the wizard while an image runs leaves the run monitor in front, in sight.
TEST_F(WindowManagerTest, TheRunMonitorStaysInFrontOfTheMultiImageWizardClickedDuringItsRun) {
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitForWindowManager(w));
    w->inpimage(0)->setText(QString::fromStdString(writeImageModel(root / "a.sim", "SYSA", "SYSB", 20)));
    w->inpimage(1)->setText(QString::fromStdString(writeImageModel(root / "b.sim", "SYSB", "SYSA", 10)));
    w->wruntime()->setText("10");
    Cputablwiz* candidates = app().screens->find<Cputablwiz>();
    ASSERT_NE(candidates, nullptr);
    candidates->setRowText(0, {"TARGET", "100", "4"});
    ModalScript script;
    for (const char* step : {"incllpar", "milpar"})
        script.answers[step] = [](QWidget* s) {
            QTest::mouseClick(named<QPushButton>(s, "Command1"), Qt::LeftButton);
        };
    script.answers["ngrowth"] = [](QWidget* g) {
        QTest::mouseClick(named<QPushButton>(g, "OK"), Qt::LeftButton);
    };
    // No results destination: the wizard ends after the images' runs.
    script.answers["printquest"] = [](QWidget* p) { p->close(); };

    // While the first image runs with the monitor in sight: a click on the wizard beside it. The run
    // lets events through at every step, so that the click comes while it goes on.
    app().runEventTurnSeconds = 0;
    bool clicked = false;
    OnRunMonitorDuringRun duringRun(app(), [&] {
        Srunfrmm* monitor = loadedRunMonitor(app());
        ASSERT_TRUE(monitor && monitor->isVisible() && app().run.runsInProgress > 0) << "no image run";
        clicked = true;
        ASSERT_TRUE(waitForWindowManager(monitor));
        const std::optional<QPoint> beside = uncoveredPoint(w, monitor);
        ASSERT_TRUE(beside) << "the monitor " << text(framedGeometry(monitor)) << " covers the wizard";
        ASSERT_TRUE(clickWithPointer(*beside));
        // The window manager activates the window clicked, and stacks it as it keeps it. The keys stay
        // in a window the person sees: the wizard's, or the monitor's where the wizard's field with
        // the focus (its Run, clicked) lies under the monitor.
        EXPECT_TRUE(windowManagerCaughtUp() && toolkitCaughtUp(w));
        EXPECT_TRUE(waitUntil([&] {
            return (hasKeyboardFocus(w) || hasKeyboardFocus(monitor)) && keysOutOfSight().empty();
        })) << keysText()
            << "; " << keysOutOfSight();
        waitForWindowManager(w);
        EXPECT_TRUE(stackedAbove(monitor, w)) << stackingText();
    });
    QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);
    EXPECT_TRUE(clicked) << "no run monitor came up";
    EXPECT_NE(std::find(script.seen.begin(), script.seen.end(), "printquest"), script.seen.end())
        << "the wizard did not run its images";
}

// A processor grid open on a definition screen inside the main window (Configuration, XETA
// Configuration; opened by a click on its S or by Space there) folds as the keys go to another
// application, as the grids of the program's other windows fold: it stayed open over the screen's
// fields. Back in the main window, the focus is on the S that opened it.
TEST_F(WindowManagerTest, AGridOpenOnADefinitionScreenFoldsWhenAnotherApplicationTakesTheKeys) {
    // A start-up model with XETA CPs, whose configuration screen is open to the person.
    window.reset();
    Model start = specialtyImageModel("PROD", "TEST");
    ASSERT_FALSE(writeModelFile(start, defaultSim()).has_value());
    startMaximised();
    ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
    const QRect screen = window->screen()->availableGeometry();
    OtherApplication other(QRect(screen.right() - 180, screen.bottom() - 120, 140, 80));
    ASSERT_TRUE(other.shown()) << "the other application's window did not come up";
    const struct {
        const char* screen;
        const char* menuItem;
        bool bySpace; // else by a click
    } cases[] = {
        {"screen1s", "mnscr1", false},
        {"screen1s", "mnscr1", true},
        {"xconfig", "mnxConfig", false},
        {"xconfig", "mnxConfig", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.bySpace ? ", opened by Space" : ", opened by a click"));
        action(c.menuItem)->trigger();
        auto* s = window->findChild<QWidget*>(c.screen);
        ASSERT_TRUE(s && s->isVisible()) << c.screen << " is not shown";
        auto* sel = named<QPushButton>(s, "sel");
        auto* grid = s->findChild<ProcessorGrid*>();
        ASSERT_TRUE(sel && grid);
        ASSERT_TRUE(activateByWindowManager(window.get()));
        if (c.bySpace) {
            sel->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(waitUntil([&] { return sel->hasFocus() && hasKeyboardFocus(window.get()); }))
                << keysText();
            ASSERT_TRUE(typeWithKeyboard({Qt::Key_Space}));
        } else {
            ASSERT_TRUE(clickWithPointer(sel->mapToGlobal(sel->rect().center())));
        }
        ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->hasFocus(); }))
            << "the grid did not open";
        ASSERT_TRUE(other.use()) << "the other application did not get the keys: " << keysText()
                                 << (grid->isVisible() ? "; the grid is open" : "; the grid folded");
        EXPECT_TRUE(waitUntil([&] { return !grid->isVisible(); }))
            << "the grid stayed open with the keys in the other application";
        ASSERT_TRUE(activateByWindowManager(window.get()));
        EXPECT_FALSE(grid->isVisible()) << "the grid opened again";
        EXPECT_EQ(QApplication::focusWidget(), sel) << nameOf(QApplication::focusWidget());
    }
}

// Counts the times `window` is made active.
struct ActivationCounter : QObject {
    explicit ActivationCounter(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
    int count = 0;
};

// OK clicked on a choice screen of the multi-image run wizard with its grid open hides the screen;
// shown again, the screen comes up with its grid open under the S that opened it, and the grid has
// the keys: the keys a person types pick in it, and the screen has them back on the row picked for.
TEST_F(WindowManagerTest, AChoiceScreenBackWithItsGridOpenHasTheKeys) {
    // The shipped table: processors that XETA CPs can be had for.
    window.reset();
    useShippedProcessorTable();
    startMaximised();
    ASSERT_TRUE(waitForWindowManager(window.get()));
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitForWindowManager(w));
    const auto showChoices = [&](const std::function<void(SpecialtyCputablwiz*)>& inside) {
        whileModal([&] { named<QPushButton>(w, "xprocdspl")->click(); }, "xcputablwiz",
                   [&](QWidget* modal) {
                       auto* screen = qobject_cast<SpecialtyCputablwiz*>(modal);
                       ASSERT_NE(screen, nullptr);
                       ASSERT_TRUE(waitForWindowManager(screen));
                       inside(screen);
                       if (screen->isVisible())
                           closeModal(screen);
                   });
    };
    // OK where the grid, open, leaves it in sight.
    const auto okWithTheGridOpen = [&](SpecialtyCputablwiz* screen) {
        if (!screen->grid()->isVisible())
            QTest::mouseClick(screen->row(0).sel, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return screen->grid()->isVisible(); }));
        QPushButton* ok = named<QPushButton>(screen, "OK");
        const QRect grid = framedGeometry(screen->grid()).adjusted(-2, -2, 2, 2);
        std::optional<QPoint> onOk;
        for (int x = 2; x < ok->width() - 2 && !onOk; x += 4)
            if (const QPoint at = ok->mapToGlobal(QPoint(x, ok->height() / 2)); !grid.contains(at))
                onOk = at;
        ASSERT_TRUE(onOk) << "the grid covers OK";
        ASSERT_TRUE(clickWithPointer(*onOk));
        EXPECT_TRUE(waitUntil([&] { return !screen->isVisible(); })) << "OK did not hide the screen";
    };
    const auto gridHasTheKeys = [](SpecialtyCputablwiz* s) {
        return s->grid()->isVisible() && QApplication::focusWidget() == s->grid() &&
               (hasKeyboardFocus(s->grid()) || hasKeyboardFocus(s));
    };
    showChoices([&](SpecialtyCputablwiz* screen) {
        ASSERT_TRUE(waitUntil([&] { return activeIs(screen); }));
        screen->choose(0, true);
        okWithTheGridOpen(screen);
    });
    SpecialtyCputablwiz* screen = app().screens->find<Xcputablwiz>();
    ASSERT_NE(screen, nullptr);
    const QString before = screen->row(0).CPUDESCR->text();
    bool open = false;
    bool underItsS = false;
    showChoices([&](SpecialtyCputablwiz* s) {
        // The grid, a window of its own beside its screen, has the X server's keys.
        open = waitUntil([&] { return gridHasTheKeys(s); });
        QPushButton* sel = s->row(0).sel;
        underItsS = s->grid()->geometry().topLeft() == sel->mapToGlobal(QPoint(0, sel->height()));
        // The window manager may hand the screen the keys once more, late, with no act of the
        // person's and as of a time the program has not yet heard of (a modal window asks it for
        // them again as it is mapped, which a loaded machine may answer after the grid opened):
        // the keys go back to the grid, and the X server takes the grid's asking for them as
        // newer than the window manager's handing.
        ActivationCounter activations(s);
        ASSERT_TRUE(giveKeysAsOfNow(s));
        EXPECT_TRUE(waitUntil([&] { return activations.count > 0 && gridHasTheKeys(s); }))
            << "a late activation of the screen took the keys from the grid: " << activations.count
            << " activations, focus on " << nameOf(QApplication::focusWidget());
        // The toolkit's own request to make the screen active comes back to it after the grid took
        // the keys (it asks as the keys leave the wizard that the screen blocks, and as it maps the
        // screen): it takes the screen as having the keys the X server keeps in the grid, and is told
        // where they are, so that what is typed goes to the grid.
        const int activationsBefore = activations.count;
        ASSERT_TRUE(sendToolkitsOwnActivation(s));
        EXPECT_TRUE(waitUntil([&] {
            return activations.count > activationsBefore && gridHasTheKeys(s) && hasKeyboardFocus(s->grid());
        })) << "the toolkit took the screen as active while the grid had the keys: "
            << activations.count - activationsBefore << " activations, focus on "
            << nameOf(QApplication::focusWidget());
        ASSERT_TRUE(typeWithKeyboard({Qt::Key_Down, Qt::Key_Space}));
        EXPECT_TRUE(waitUntil([&] { return !s->grid()->isVisible(); })) << "the space bar did not pick";
        EXPECT_NE(s->row(0).CPUDESCR->text(), before) << "the keys did not reach the grid";
        EXPECT_TRUE(waitUntil([&] { return activeIs(s); }));
        EXPECT_EQ(nameOf(QApplication::focusWidget()), "CPUDESCR_0");
        okWithTheGridOpen(s);
    });
    EXPECT_TRUE(open) << "the grid did not open with its screen active";
    EXPECT_TRUE(underItsS);
    // Back with its grid open once more, a click on a field of the screen, the person's first act,
    // gives the keys to the screen, on that field; the grid stays open.
    showChoices([&](SpecialtyCputablwiz* s) {
        ASSERT_TRUE(waitUntil([&] { return gridHasTheKeys(s); })) << "the grid did not open with the keys";
        QLineEdit* count = s->row(0).NUMCPUS;
        ASSERT_TRUE(clickWithPointer(count->mapToGlobal(count->rect().center())));
        EXPECT_TRUE(waitUntil([&] {
            return activeIs(s) && QApplication::focusWidget() == count && hasKeyboardFocus(s);
        })) << "the click left the keys on "
            << nameOf(QApplication::focusWidget());
        EXPECT_TRUE(s->grid()->isVisible());
    });
}

// A tool window brought forward is raised in front of the main window and every other window:
// here the window with the keys, covered by a window shown over it without them (as a run
// monitor is shown at a run's start), where activating it changes nothing.
TEST_F(WindowManagerTest, AToolWindowBroughtForwardIsRaisedInFront) {
    app().model.changed = 0;
    action("mnmerge")->trigger();
    QWidget* merge = settled("merge");
    action("mnuwiz")->trigger();
    QWidget* wizard = settled("runwizard");
    ASSERT_TRUE(merge && wizard);
    bringForward(merge);
    ASSERT_TRUE(waitUntil([&] { return activeIs(merge) && stackingOrder().back() == merge; }))
        << stackingText() << ", active " << nameOf(QApplication::activeWindow());
    wizard->raise();
    ASSERT_TRUE(waitUntil([&] { return stackedAbove(wizard, merge); })) << stackingText();
    ASSERT_TRUE(activeIs(merge));
    bringForward(merge);
    EXPECT_TRUE(waitUntil([&] { return stackingOrder().back() == merge; }))
        << stackingText() << ", active " << nameOf(QApplication::activeWindow());
    EXPECT_TRUE(stackedAbove(merge, window.get())) << stackingText();
    EXPECT_TRUE(activeIs(merge)) << nameOf(QApplication::activeWindow());
}

// A message box that the window manager frames only long after it came up (on a busy machine, as
// the first box of a run of the program may be) stands over the middle of its window once framed,
// as every later box does: placed before its frame was known, it stood off by its title bar.
TEST_F(WindowManagerTest, AMessageBoxFramedLateStandsOverTheMiddleOfItsWindow) {
    QtUserPort user(window.get());
    ASSERT_TRUE(waitUntil([&] { return activeIs(window.get()); })) << nameOf(QApplication::activeWindow());
    HeldWindowManager held;
    ASSERT_TRUE(held.held()) << "the window manager's process is not known: run the test through CTest";
    QRect box, over;
    std::string place;
    whileModal([&] { user.message(kOpenPromptTitle, kSavePromptText, MessageButtons::YesNoCancel); },
               "messageBox",
               [&](QWidget* shown) {
                   // Framed a second after it came up.
                   QTest::qWait(1000);
                   held.release();
                   EXPECT_TRUE(waitForWindowManager(shown)) << placeText(shown);
                   box = framedGeometry(shown);
                   over = framedGeometry(window.get());
                   place = placeText(shown);
                   qobject_cast<QMessageBox*>(shown)->buttons().front()->click();
               });
    ASSERT_FALSE(box.isEmpty()) << "no message box came up";
    const QPoint off = box.center() - over.center();
    EXPECT_LE(std::abs(off.x()), 1) << text(box) << " over " << text(over) << "; " << place;
    EXPECT_LE(std::abs(off.y()), 1) << text(box) << " over " << text(over) << "; " << place;
}

// Escape held down on the X server's keyboard on the open error of the print option screen: the
// box goes at the first press, and the repeats the X server then sends to the screen behind it
// (which the toolkit leaves unmarked as repeats as often as not) leave that screen up, with the
// destination chosen.
TEST_F(WindowManagerTest, EscapeHeldOnAMessageBoxLeavesTheWindowBehindItUp) {
    QtUserPort user(window.get());
    app().port = &user;
    const auto scriptedAgain = qScopeGuard([this] { app().port = &port; });
    // Never left held down for the tests after, whatever fails.
    const auto letGo = qScopeGuard([] { keyOnKeyboard(Qt::Key_Escape, false); });
    bool boxCame = false;
    bool stayed = false;
    whileModal([&] { showResultsPrintOptions(app(), MonitorTimes{}, window.get()); }, "printquest",
               [&](QWidget* screen) {
                   ASSERT_TRUE(waitForWindowManager(screen)) << placeText(screen);
                   const auto missing = root / "no such folder";
                   named<QLineEdit>(screen, "fntext")
                       ->setText(QString::fromStdString((missing / "SIM.PRT").string()));
                   named<QLineEdit>(screen, "fnnumeric")
                       ->setText(QString::fromStdString((missing / "SIM.NUM").string()));
                   whileModal([&] { named<QPushButton>(screen, "Command1")->click(); }, "messageBox",
                              [&](QWidget* box) {
                                  boxCame = true;
                                  ASSERT_TRUE(waitForWindowManager(box)) << placeText(box);
                                  ASSERT_TRUE(waitUntil([box] {
                                      return hasKeyboardFocus(box) && box->isActiveWindow();
                                  })) << "the box does not have the keys";
                                  // Down: the box goes at once.
                                  EXPECT_TRUE(keyOnKeyboard(Qt::Key_Escape, true));
                                  EXPECT_TRUE(waitUntil([box] { return !box->isVisible(); }, 5000))
                                      << "the held key did not answer the box";
                              });
                   // Held on for a second and a half, the X server repeating it meanwhile.
                   QTest::qWait(1500);
                   EXPECT_TRUE(keyOnKeyboard(Qt::Key_Escape, false));
                   QTest::qWait(200);
                   stayed = screen->isVisible();
                   if (screen->isVisible())
                       closeModal(screen);
               });
    EXPECT_TRUE(boxCame) << "no open error came";
    EXPECT_TRUE(stayed) << "the held key cancelled the print option screen behind the box";
}

// Space held down on the X server's keyboard, three times over, on each control Space acts on: each
// hold acts once, as the key comes up. The X server repeats the key meanwhile, and the toolkit marks
// as repeats only those whose press it finds already waiting as it reads their release.
TEST_F(WindowManagerTest, SpaceHeldOnTheKeyboardActsOnceForEachHold) {
    // Never left held down for the tests after, whatever fails.
    const auto letGo = qScopeGuard([] { keyOnKeyboard(Qt::Key_Space, false); });
    // The presses of Space the X server sends the program, its repeats' included.
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched) &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space && e->spontaneous())
                ++count;
            return false;
        }
    } presses;
    qApp->installEventFilter(&presses);
    SpaceControls c;
    c.window.show();
    ASSERT_TRUE(waitForWindowManager(&c.window)) << placeText(&c.window);
    ASSERT_TRUE(activateByWindowManager(&c.window));
    ASSERT_TRUE(waitUntil([&c] { return hasKeyboardFocus(&c.window); }))
        << "the window does not have the keys";
    for (const SpaceControls::Control& control : c.controls()) {
        SCOPED_TRACE(control.name);
        control.control->setFocus();
        for (int hold = 1; hold <= 3; ++hold) {
            const int pressesBefore = presses.count;
            ASSERT_TRUE(keyOnKeyboard(Qt::Key_Space, true));
            QTest::qWait(900);
            EXPECT_EQ(*control.acts, hold - 1) << "hold " << hold << " acted before the key came up";
            ASSERT_TRUE(keyOnKeyboard(Qt::Key_Space, false));
            EXPECT_TRUE(waitUntil([&] { return *control.acts >= hold; }, 2000))
                << "hold " << hold << " did not act";
            QTest::qWait(100);
            EXPECT_EQ(*control.acts, hold) << "after hold " << hold;
            EXPECT_GT(presses.count - pressesBefore, 1) << "the X server did not repeat the key";
        }
    }
    EXPECT_TRUE(c.box->isChecked());
    EXPECT_TRUE(c.option->isChecked());
}

// The run monitor, which fits below the main window's menu bar only with the frame the window
// manager really gives it, lies there once framed, however long after its showing that comes: the
// usual allowance for a frame, larger, put its title bar over the menu bar at its first showing.
TEST_F(WindowManagerTest, ARunMonitorFramedLateLiesBelowTheMenuBar) {
    Srunfrmm* monitor = runMonitor(app());
    ResetRunMonitor(app());
    {
        HeldWindowManager held;
        ASSERT_TRUE(held.held()) << "the window manager's process is not known: run the test through CTest";
        monitor->show();
        // Framed a second and a half after its showing.
        QTest::qWait(1500);
    }
    ASSERT_TRUE(waitForWindowManager(monitor)) << placeText(monitor);
    const QRect frame = framedGeometry(monitor);
    EXPECT_GT(frame.top(), menuBarBottom())
        << text(frame) << ", the menu bar ends at y = " << menuBarBottom();
    EXPECT_TRUE(monitor->screen()->availableGeometry().contains(frame)) << text(frame);
}

// A help window opened from a dialog over the main window lies below the main window's menu bar,
// its title bar included, as every window the program places does.
TEST_F(WindowManagerTest, AHelpWindowLiesBelowTheMenuBar) {
    const auto extracts = root / "extracts";
    std::filesystem::create_directories(extracts);
    writeFile(extracts / "SPECIALTY.RPT", "");
    const struct {
        const char* from;
        std::function<void(const std::function<void(QWidget*)>& inside)> open;
    } cases[] = {
        {"the LPAR inclusion dialog",
         [this](const std::function<void(QWidget*)>& inside) {
             Incllpar* dialog = app().screens->get<Incllpar>();
             InclusionList list;
             list.title = "Select LPARs for ";
             list.processorType = "General Purpose CPs";
             list.names = {"SYSA", "SYSB"};
             list.preset = {false, false};
             dialog->fill(list);
             whileModal([&] { dialog->exec(); }, "incllpar", inside);
         }},
        {"a Build option step",
         [this](const std::function<void(QWidget*)>& inside) {
             action("mnbuild")->trigger();
             Build2* build = app().screens->find<Build2>();
             ASSERT_NE(build, nullptr);
             ASSERT_TRUE(waitForWindowManager(build));
             whileModal([&] { named<QPushButton>(build, "xreport")->click(); }, "xetaopt", inside);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Each window is closed whatever its checks find: an answer that stopped short would leave
        // it up to be answered again.
        c.open([&](QWidget* dialog) {
            EXPECT_TRUE(waitForWindowManager(dialog)) << placeText(dialog);
            whileModal([&] { named<QPushButton>(dialog, "help")->click(); }, "helpform",
                       [&](QWidget* help) {
                           EXPECT_TRUE(waitForWindowManager(help)) << placeText(help);
                           const QRect frame = framedGeometry(help);
                           EXPECT_GT(frame.top(), menuBarBottom())
                               << text(frame) << ", the menu bar ends at y = " << menuBarBottom();
                           EXPECT_TRUE(help->screen()->availableGeometry().contains(frame)) << text(frame);
                           closeModal(help);
                       });
            closeModal(dialog);
        });
        hideOtherWindows();
    }
}

// In Expanded Tab mode an open file picker is a window of its own over Multiple Run, in that
// window's Tab order. Typed on the keyboard: the keys go to the picker as Tab goes into it and back
// to Multiple Run as Tab leaves it and as Escape folds it, in the X server too, and the picker stays
// over its window while it is open, also after a click on that window.
TEST_F(WindowManagerTest, TabGoesIntoAnOpenPickerAndOutOfItToItsWindow) {
    action("mntab")->trigger();
    ASSERT_EQ(app().view.expandedTab, 1);
    bool checked = false;
    whileModal(
        [&] { action("mnmrun")->trigger(); }, "smultiru",
        [&](QWidget* modal) {
            checked = true;
            auto closing = qScopeGuard([modal] { closeModal(modal); });
            ASSERT_TRUE(waitForWindowManager(modal));
            ASSERT_TRUE(waitUntil([&] { return activeIs(modal); })) << nameOf(QApplication::activeWindow());
            auto* opener = modal->findChild<QPushButton*>("fileptr_2");
            auto* picker = modal->findChild<FilePicker*>();
            ASSERT_TRUE(opener && picker);
            opener->setFocus(Qt::TabFocusReason);
            // Where the keys are after typing `key`, once they are on `expected` (or the wait is over).
            auto keysAfter = [&](Qt::Key key, const QWidget* expected) {
                EXPECT_TRUE(typeWithKeyboard({key}));
                (void)waitUntil([expected] {
                    return QApplication::focusWidget() == expected && expected->isActiveWindow() &&
                           hasKeyboardFocus(expected->window());
                });
                return "the keys are in " + nameOf(QApplication::activeWindow()) + ", on " +
                       nameOf(QApplication::focusWidget());
            };
            const std::string onVol = "the keys are in filePicker, on vollab";
            ASSERT_EQ(keysAfter(Qt::Key_Space, picker->driveLabel()), onVol);
            EXPECT_TRUE(waitUntil([&] { return drawnAbove(picker, modal); }));
            // On through the picker's seven other Tab stops to its file type box, then out of it.
            const char* stops[] = {"Drive1", "pathlab", "Dir1", "filelab", "File1", "ftlabel", "fttext"};
            for (const char* stop : stops)
                EXPECT_EQ(keysAfter(Qt::Key_Tab, picker->findChild<QWidget*>(stop)),
                          std::string("the keys are in filePicker, on ") + stop);
            auto* rowOne = modal->findChild<QWidget*>("label2_0");
            EXPECT_EQ(keysAfter(Qt::Key_Tab, rowOne), "the keys are in smultiru, on label2_0");
            EXPECT_TRUE(picker->isVisible());
            EXPECT_TRUE(drawnAbove(picker, modal));
            // A click on row 1's name, which the picker does not cover.
            auto* nameOne = modal->findChild<QWidget*>("mcnames_0");
            ASSERT_TRUE(clickWithPointer(nameOne->mapToGlobal(nameOne->rect().center())));
            EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == nameOne; }))
                << nameOf(QApplication::focusWidget());
            EXPECT_TRUE(picker->isVisible());
            EXPECT_TRUE(waitUntil([&] { return drawnAbove(picker, modal); }));
            EXPECT_EQ(keysAfter(Qt::Key_Backtab, rowOne), "the keys are in smultiru, on label2_0");
            EXPECT_EQ(keysAfter(Qt::Key_Backtab, picker->patternBox()),
                      "the keys are in filePicker, on fttext");
            EXPECT_EQ(keysAfter(Qt::Key_Escape, opener), "the keys are in smultiru, on fileptr_2");
            EXPECT_FALSE(picker->isVisible());

            // Shift+Tab into the open picker and Escape typed at once, and Tab: the keys stay in
            // Multiple Run and go on there; none goes to the folded picker.
            EXPECT_EQ(keysAfter(Qt::Key_Space, picker->driveLabel()), onVol);
            picker->patternBox()->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(keysAfter(Qt::Key_Tab, rowOne), "the keys are in smultiru, on label2_0");
            EXPECT_TRUE(typeWithKeyboard({Qt::Key_Backtab, Qt::Key_Escape}));
            EXPECT_TRUE(waitUntil([&] { return !picker->isVisible() && hasKeyboardFocus(modal); }));
            QWidget* before = QApplication::focusWidget();
            EXPECT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
            EXPECT_TRUE(waitUntil([&] {
                QWidget* f = QApplication::focusWidget();
                return f && f != before && f->window() == modal;
            })) << "the Tab after went to "
                << nameOf(QApplication::focusWidget()) << " from " << nameOf(before);
        });
    EXPECT_TRUE(checked);
}

// Multiple Run closed without being unloaded, its picker used once as a popup outside Expanded Tab
// mode, takes the mode turned on meanwhile when it is shown again: its picker is then in its Tab
// order, Space on an S gives the picker the keys in the X server too, and Tab goes on through it.
TEST_F(WindowManagerTest, APickerUsedBeforeExpandedTabModeTakesTheKeysInIt) {
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "in Expanded Tab mode" : "before it");
        if (expanded)
            action("mntab")->trigger();
        ASSERT_EQ(app().view.expandedTab, expanded ? 1 : 0);
        bool checked = false;
        whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
                   [&](QWidget* modal) {
                       checked = true;
                       auto closing = qScopeGuard([modal] { closeModal(modal); });
                       ASSERT_TRUE(waitForWindowManager(modal));
                       ASSERT_TRUE(waitUntil([&] { return activeIs(modal); }))
                           << nameOf(QApplication::activeWindow());
                       auto* opener = modal->findChild<QPushButton*>("fileptr_2");
                       auto* picker = modal->findChild<FilePicker*>();
                       ASSERT_TRUE(opener && picker);
                       opener->setFocus(Qt::TabFocusReason);
                       ASSERT_TRUE(typeWithKeyboard({Qt::Key_Space}));
                       ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
                       if (!expanded) {
                           EXPECT_TRUE(typeWithKeyboard({Qt::Key_Escape}));
                           EXPECT_TRUE(waitUntil([&] { return !picker->isVisible(); }));
                           return;
                       }
                       const auto keysOn = [&](const char* stop) {
                           QWidget* expected = picker->findChild<QWidget*>(stop);
                           return waitUntil([&] {
                               return QApplication::focusWidget() == expected && hasKeyboardFocus(picker);
                           });
                       };
                       EXPECT_TRUE(keysOn("vollab"))
                           << "the keys are in " << nameOf(QApplication::activeWindow()) << ", on "
                           << nameOf(QApplication::focusWidget());
                       EXPECT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
                       EXPECT_TRUE(keysOn("Drive1"))
                           << "the keys are in " << nameOf(QApplication::activeWindow()) << ", on "
                           << nameOf(QApplication::focusWidget());
                   });
        EXPECT_TRUE(checked);
    }
}

} // namespace
} // namespace quellsim::test
