// The windows the analyst works in beside the maximised main window, on the screen the offscreen
// platform was given: the run wizards, Merge and the build screen belong to the main window as its
// dialogs do, so that the window manager keeps them in front of it, and lie below its menu bar; a
// message box stands over the middle of the window it speaks for.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "miwizard/ui/candidate_screen.h"
#include "modelbuild/ui/wkldsel.h"
#include "run/ui/graphs.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/qt_user_port.h"
#include "shell/screen_fit.h"
#include "shell/tool_window.h"
#include "shell/wizard_processor_grid.h"
#include "shell_fixture.h"
#include "support/double_click_end.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"
#include "support/window_check.h"
#include "support/x_window_manager.h"
#include "wizard/ui/runwizard.h"

namespace quellsim::test {
namespace {

std::string text(const QRect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The window with the frame a window manager adds: as the window manager framed it on a display
// with one, else with openbox's frame around where the offscreen platform has it.
QRect withFrame(const QWidget* w) {
    if (underWindowManager()) {
        EXPECT_TRUE(waitForWindowManager(w)) << placeText(w);
        return framedGeometry(w);
    }
    return QRect(w->frameGeometry().topLeft(),
                 w->size() + QSize(kFrameLeft + kFrameRight, kFrameTop + kFrameBottom));
}

// `w` with its frame once its size has settled: the layout resizes the window at the next turn, and
// the platform tells the window its new size at a turn after that (under a window manager withFrame
// waits for it to settle).
QRect settled(QWidget* w) {
    for (int turn = 0; turn < 10; ++turn) {
        const QRect was = w->geometry();
        QApplication::processEvents();
        if (turn > 0 && w->geometry() == was)
            break;
    }
    return withFrame(w);
}

// The person drags the top edge of the window `w` up by `by` pixels, or down where `by` is less than 0
// (the window manager stops it at the window's least size); offscreen, where nothing but the program
// sizes a window, the program stands for the person.
void resizeAsThePerson(QWidget* w, int by) {
    const int height = w->height();
    if (underWindowManager()) {
        const QRect frame = withFrame(w);
        const QPoint edge(frame.center().x(), frame.top());
        ASSERT_TRUE(dragWithPointer(edge, edge - QPoint(0, by)));
        ASSERT_TRUE(waitUntil([&] { return w->height() != height; })) << "the drag sized nothing";
    } else {
        w->resize(w->width(), height + by);
    }
    settled(w);
}

// Shows `w` in front and waits, under a window manager, until it has made it the active window: the
// toolkit's own word for it would be taken back by the window manager's answer to an earlier request
// still on its way (the focus a hidden window gave back), and a message box then belongs to another
// window. Offscreen the toolkit's word is all there is.
void activate(QWidget* w) {
    if (underWindowManager()) {
        EXPECT_TRUE(waitForWindowManager(w)) << placeText(w);
        EXPECT_TRUE(activateByWindowManager(w))
            << w->objectName().toStdString() << " did not become the active window";
        return;
    }
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

class ToolWindowTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped processor table: the run wizard's grid has more rows than a screen shows.
        useShippedProcessorTable();
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    QRect available() const { return window->screen()->availableGeometry(); }
    // The usable area below the main window's menu bar.
    QRect belowMenuBar() const {
        QMenuBar* bar = window->menuBar();
        QRect area = available();
        area.setTop(bar->mapToGlobal(QPoint(0, bar->height())).y());
        return area;
    }
    static QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    // Opens the CPU Selection Form of the Multi Image Run Wizard `wizard` with `rows` rows and runs
    // `inside` on it while it is up; then closes it by its OK where `byOk`, else as a window is
    // closed.
    static void openCpuSelectionForm(QWidget* wizard, int rows, const std::function<void(QWidget*)>& inside,
                                     bool byOk) {
        named<QComboBox>(wizard, "numprocs")->setEditText(QString::number(rows));
        whileModal([&] { named<QPushButton>(wizard, "procdspl")->click(); }, "cputablwiz",
                   [&](QWidget* form) {
                       ASSERT_TRUE(waitForWindowManager(form)) << placeText(form);
                       inside(form);
                       if (byOk)
                           named<QPushButton>(form, "OK")->click();
                       else
                           closeModal(form);
                   });
    }
};

// Run > Run Wizard, Run > Multi Image Run Wizard, Merge and Build: the window is a dialog of the
// main window (a transient window of it, which the window manager keeps in front of it when the
// analyst clicks the main window) and comes up below the main window's menu bar.
TEST_F(ToolWindowTest, TheToolWindowsAreDialogsOfTheMainWindowBelowItsMenuBar) {
    const struct {
        const char* menuItem;
        const char* window;
    } cases[] = {
        {"mnuwiz", "runwizard"}, {"mnmiwiz", "mirunwiz1"}, {"mnmerge", "merge"}, {"mnbuild", "build2"}};
    // Nothing to save first.
    app().model.changed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        action(c.menuItem)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->parentWidget(), window.get());
        const Qt::WindowType type = w->windowType();
        EXPECT_TRUE(type == Qt::Dialog || type == Qt::Tool) << "window type " << type;
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), window->windowHandle());
        // Under a window manager: where it stands once framed, as the toolkit then knows it.
        EXPECT_TRUE(waitForWindowManager(w)) << placeText(w);
        EXPECT_TRUE(belowMenuBar().contains(shownFrame(w)))
            << text(shownFrame(w)) << " outside " << text(belowMenuBar());
        w->hide();
    }
}

// The windows of their own that the analyst works in beside the main window or that a run shows
// (the extraction, the multi-image Run, the run monitor and its graphs, the calibration screen
// from the menu and at a Build's end) belong to the main window as its dialogs do, and are kept in
// front of it; the calibration screen at a Build's end, the Build's last step, in front of the Build
// screen. All but the calibration screen keep their minimise and maximise buttons.
TEST_F(ToolWindowTest, TheProgramsOtherWindowsStayInFrontOfTheMainWindow) {
    action("mnsrun")->trigger();
    Srunfrmm* monitor = runMonitor(app());
    ModalScript script;
    script.answers["sgraphin"] = [](QWidget* selection) {
        named<QPushButton>(selection, "Command2")->click();
    };
    const struct {
        const char* window;
        std::function<void()> open;
        bool sizeButtons = true;
        // The window it is kept in front of, where not the main window.
        const char* keptInFrontOf = nullptr;
    } cases[] = {
        {"extract", [&] { action("mnextract")->trigger(); }},
        {"multiim", [&] { action("mnumi")->trigger(); }},
        {"srunfRMM", [&] { monitor->show(); }},
        {"sgraphou", [&] { openPerformanceGraph(app(), monitor); }},
        {"sgrapho2", [&] { openUtilizationGraph(app(), monitor); }},
        // At a Build's end, opened while the Build screen is the active window.
        {"calibrat",
         [&] {
             action("mnbuild")->trigger();
             QApplication::processEvents();
             openCalibrationFromBuild(app(), shownWindow("build2"));
         },
         false, "build2"},
        {"calibrat", [&] { action("mnucalib")->trigger(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.open();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowType(), Qt::Dialog);
        EXPECT_EQ(w->parentWidget(), window.get());
        ASSERT_NE(w->windowHandle(), nullptr);
        QWidget* owner = c.keptInFrontOf ? shownWindow(c.keptInFrontOf) : window.get();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), owner->windowHandle());
        if (c.sizeButtons) {
            EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        }
        closeGraphs(app());
        if (w != monitor)
            w->hide();
    }
}

// The run monitor of a run, as a run shows it before its end maximises it, is placed by the
// program wholly within the usable area below the main window's menu bar, its title bar included:
// left to the window manager, it came up with its lower edge beyond a 1024x768 screen.
TEST_F(ToolWindowTest, TheRunMonitorComesUpWithinTheScreenBelowTheMenuBar) {
    Srunfrmm* monitor = runMonitor(app());
    monitor->show();
    QApplication::processEvents();
    EXPECT_TRUE(monitor->testAttribute(Qt::WA_Moved)) << "left to the window manager";
    const QRect withTitleBar = withFrame(monitor);
    EXPECT_TRUE(belowMenuBar().contains(withTitleBar))
        << text(withTitleBar) << " outside " << text(belowMenuBar());
}

// The run monitor of a run started from a window that stays open beside it (the multi-image
// screen) belongs to that window for the window manager, which keeps it in front of that window,
// and to the main window again once that window goes; whether the monitor was shown before or
// not. Naming its owner leaves the main window's parts alone: none becomes a window of the window
// system of its own, which would take the activation and the focus apart from the main window.
TEST_F(ToolWindowTest, ARunMonitorKeptInFrontOfItsStartWindowLeavesTheMainWindowsPartsAlone) {
    const struct {
        const char* how;
        bool shownBefore;
    } cases[] = {{"monitor hidden while kept", false}, {"monitor shown while kept", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Srunfrmm* monitor = runMonitor(app());
        ResetRunMonitor(app());
        if (c.shownBefore) {
            monitor->show();
            QApplication::processEvents();
        }
        auto from = std::make_unique<QWidget>();
        from->setObjectName("startWindow");
        from->show();
        QApplication::processEvents();
        keepInFrontOf(monitor, from.get());
        monitor->show();
        QApplication::processEvents();
        ASSERT_NE(monitor->windowHandle(), nullptr);
        EXPECT_EQ(monitor->windowHandle()->transientParent(), from->windowHandle());
        std::string ownWindows;
        for (const QWidget* part : window->findChildren<QWidget*>())
            if (!part->isWindow() && part->internalWinId())
                ownWindows +=
                    " " + part->objectName().toStdString() + " (" + part->metaObject()->className() + ")";
        EXPECT_EQ(ownWindows, "") << "parts of the main window that became windows of their own";
        from.reset();
        QApplication::processEvents();
        EXPECT_TRUE(monitor->isVisible());
        EXPECT_EQ(monitor->windowHandle()->transientParent(), window->windowHandle());
        unloadRunMonitor(app());
        QApplication::processEvents();
    }
}

// Run > Multiple Run, a dialog of the main window, comes up wholly below the main window's menu
// bar, its title bar included: centred over the main window, its 25 rows put its title bar over
// the menu bar of a 768-pixel screen.
TEST_F(ToolWindowTest, TheMultipleRunScreenComesUpBelowTheMenuBar) {
    ModalScript script;
    bool seen = false;
    script.answers["smultiru"] = [&](QWidget* screen) {
        seen = true;
        const QRect withTitleBar = withFrame(screen);
        EXPECT_TRUE(belowMenuBar().contains(withTitleBar))
            << text(withTitleBar) << " outside " << text(belowMenuBar());
        // Under a window manager the maximised main window's own title bar takes that much more
        // from the room below its menu bar (offscreen, where it has none, that room is counted
        // without it); the screen still fits there.
        EXPECT_LE(withTitleBar.height(),
                  belowMenuBar().height() - (underWindowManager() ? 0 : kMaximisedTitleBar))
            << text(withTitleBar) << " taller than the room below " << text(belowMenuBar());
        named<QPushButton>(screen, "Command2")->click();
    };
    action("mnmrun")->trigger();
    EXPECT_TRUE(seen) << "Multiple Run did not come up";
}

// The run wizard stays where it stood, below the menu bar, while its processor grid is open and
// after it closes, by a pick or by Escape: the grid fits in the wizard's room below the menu bar.
TEST_F(ToolWindowTest, TheRunWizardStaysBelowTheMenuBarWithItsProcessorGridOpenAndClosed) {
    const struct {
        const char* how;
        std::function<void(WizardProcessorGrid*)> close;
    } cases[] = {
        {"Escape", [](WizardProcessorGrid* grid) { QTest::keyClick(grid, Qt::Key_Escape); }},
        {"a pick",
         [](WizardProcessorGrid* grid) {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualItemRect(grid->item(0, 1)).center());
         }},
    };
    action("mnuwiz")->trigger();
    auto* w = qobject_cast<Runwizard*>(shownWindow("runwizard"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitForWindowManager(w)) << placeText(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QRect before = shownFrame(w);
        QTest::mouseClick(named<QPushButton>(w, "sel", 0), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(w->grid()->isVisible());
        const QRect open = shownFrame(w);
        EXPECT_EQ(open, before) << text(open) << " with the grid, " << text(before) << " before";
        EXPECT_TRUE(belowMenuBar().contains(open)) << text(open) << " outside " << text(belowMenuBar());
        c.close(w->grid());
        QApplication::processEvents();
        ASSERT_FALSE(w->grid()->isVisible());
        // A window folded by a click keeps its room for a double click's second click.
        ASSERT_TRUE(waitForDoubleClickEnd());
        EXPECT_EQ(shownFrame(w), before) << text(shownFrame(w)) << " after the grid, " << text(open)
                                         << " with it, " << text(before) << " before";
        EXPECT_TRUE(belowMenuBar().contains(shownFrame(w)))
            << text(shownFrame(w)) << " outside " << text(belowMenuBar());
    }
}

// A window that grows while it is shown keeps its whole frame on the screen below the main window's
// menu bar, moving up as it grows, with its buttons in reach: the Run Wizard a processor row for each
// Repeat up to its 8, the Multi Image Run Wizard an image for each up to its 10, a CPU Selection Form
// a row for each up to its 8. Each opened where it opens, its layout kept its top where it stood and
// put the lower rows and the buttons beyond a 768-pixel screen. As its rows are deleted again, it
// shrinks with them to the height it opened with, where it stands: it kept its height and showed a
// large empty area under the last row.
TEST_F(ToolWindowTest, AWindowThatGrowsKeepsItsWholeFrameBelowTheMenuBarAndShrinksAgain) {
    const auto inside = [&](QWidget* w, const char* repeat, const char* remove, int repeats,
                            std::vector<const char*> buttons) {
        QPushButton* again = w->findChild<QPushButton*>(repeat);
        QPushButton* away = w->findChild<QPushButton*>(remove);
        ASSERT_NE(again, nullptr) << repeat;
        ASSERT_NE(away, nullptr) << remove;
        const QRect first = withFrame(w);
        ASSERT_TRUE(belowMenuBar().contains(first)) << text(first) << " outside " << text(belowMenuBar());
        const auto buttonsInReach = [&](const QRect& frame) {
            for (const char* name : buttons) {
                QWidget* button = w->findChild<QPushButton*>(name);
                ASSERT_NE(button, nullptr) << name;
                const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(button->isVisible() && frame.contains(place) && available().contains(place))
                    << name << " at " << text(place) << " in " << text(frame);
            }
        };
        QRect before = first;
        for (int n = 1; n <= repeats; ++n) {
            SCOPED_TRACE("after Repeat " + std::to_string(n));
            again->click();
            const QRect now = settled(w);
            EXPECT_TRUE(belowMenuBar().contains(now)) << text(now) << " outside " << text(belowMenuBar());
            EXPECT_LE(now.top(), before.top()) << text(now) << ", before " << text(before);
            before = now;
        }
        EXPECT_GT(before.height(), first.height()) << "it did not grow: " << text(before);
        buttonsInReach(before);
        const QRect grown = before;
        for (int n = 1; n <= repeats; ++n) {
            SCOPED_TRACE("after Delete " + std::to_string(n));
            away->click();
            const QRect now = settled(w);
            EXPECT_TRUE(belowMenuBar().contains(now)) << text(now) << " outside " << text(belowMenuBar());
            EXPECT_EQ(now.top(), grown.top()) << text(now) << ", grown " << text(grown);
            EXPECT_LE(now.height(), before.height()) << text(now) << ", before " << text(before);
            before = now;
        }
        EXPECT_EQ(before.size(), first.size())
            << text(before) << " with its rows deleted, " << text(first) << " as it opened";
        buttonsInReach(before);
    };
    const std::vector<const char*> wizardButtons{"Run", "cancel", "Help"};
    // Nothing to save first.
    app().model.changed = 0;
    const struct {
        const char* what;
        const char* menuItem;
        const char* window;
    } wizards[] = {{"the Run Wizard", "mnuwiz", "runwizard"},
                   {"the Multi Image Run Wizard", "mnmiwiz", "mirunwiz1"}};
    for (const auto& c : wizards) {
        SCOPED_TRACE(c.what);
        action(c.menuItem)->trigger();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        const bool runWizard = std::string(c.window) == "runwizard";
        if (runWizard)
            inside(w, "rep_0", "del_0", 7, wizardButtons);
        else
            inside(w, "imrep_0", "imdel_0", 8, wizardButtons);
        if (!runWizard) {
            SCOPED_TRACE("its CPU Selection Form");
            whileModal([&] { named<QPushButton>(w, "procdspl")->click(); }, "cputablwiz",
                       [&](QWidget* form) {
                           inside(form, "rep_0", "del_0", 7, {"OK"});
                           closeModal(form);
                       });
        }
        w->hide();
    }
}

// A CPU Selection Form opened with eight rows shrinks with them as they are deleted, to the height a
// form of one row opens at: it kept the height of its eight rows around a single one, the rows it
// opened with having been laid out before it was shown rather than grown while it was.
TEST_F(ToolWindowTest, ACpuSelectionFormOpenedWithManyRowsShrinksAsTheyGo) {
    // Nothing to save first.
    app().model.changed = 0;
    action("mnmiwiz")->trigger();
    QWidget* wizard = shownWindow("mirunwiz1");
    ASSERT_NE(wizard, nullptr);
    const auto openWith = [&](int rows, const std::function<void(QWidget*)>& inside) {
        openCpuSelectionForm(wizard, rows, inside, false);
    };
    int oneRow = 0;
    openWith(1, [&](QWidget* form) { oneRow = form->height(); });
    ASSERT_GT(oneRow, 0);
    openWith(CandidateProcessorScreen::kRows, [&](QWidget* form) {
        const QRect opened = withFrame(form);
        ASSERT_GT(form->height(), oneRow) << "eight rows opened no taller than one";
        auto* remove = named<QPushButton>(form, "del", 0);
        for (int n = 1; n < CandidateProcessorScreen::kRows; ++n) {
            SCOPED_TRACE("after Delete " + std::to_string(n));
            const int before = form->height();
            remove->click();
            const QRect now = settled(form);
            EXPECT_LT(form->height(), before) << text(now);
            EXPECT_EQ(now.top(), opened.top()) << text(now) << ", opened " << text(opened);
        }
        EXPECT_EQ(form->height(), oneRow) << "one row left of eight";
    });
    wizard->hide();
}

// A CPU Selection Form opens at the height of the rows it has as it opens, whatever it had when it was
// last shown: opened with eight rows, then with one, it kept the height of the eight around the one,
// also as a row was repeated and deleted; and one the person had made taller when it was last open
// kept that height as rows grew and went, rather than the height it opens at now.
TEST_F(ToolWindowTest, ACpuSelectionFormOpensAtTheHeightOfItsRowsWhateverItHadWhenLastShown) {
    // Nothing to save first.
    app().model.changed = 0;
    action("mnmiwiz")->trigger();
    QWidget* wizard = shownWindow("mirunwiz1");
    ASSERT_NE(wizard, nullptr);
    const auto openWith = [&](int rows, const std::function<void(QWidget*)>& inside) {
        openCpuSelectionForm(wizard, rows, inside, true);
    };
    int oneRow = 0;
    openWith(1, [&](QWidget* form) { oneRow = form->height(); });
    ASSERT_GT(oneRow, 0);
    const struct {
        const char* how;
        int rows; // as it was last shown
        // Made taller by the person while it was, then given a row: the height the person gave it is
        // then the height it keeps of its own while it is up.
        bool enlarged;
    } cases[] = {
        {"last shown with eight rows", CandidateProcessorScreen::kRows, false},
        {"made taller by the person when last shown", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        openWith(c.rows, [&](QWidget* form) {
            ASSERT_GT(form->height(), oneRow) << c.rows << " rows opened no taller than one";
            if (!c.enlarged)
                return;
            resizeAsThePerson(form, 80);
            const int enlarged = form->height();
            named<QPushButton>(form, "rep", 0)->click();
            settled(form);
            ASSERT_EQ(form->height(), enlarged) << "a row added changed the height the person gave it";
        });
        openWith(1, [&](QWidget* form) {
            EXPECT_EQ(form->height(), oneRow) << "opened with one row";
            // The rows grow and go again.
            for (const char* button : {"rep", "rep", "del", "del"}) {
                named<QPushButton>(form, button, 0)->click();
                settled(form);
            }
            EXPECT_EQ(form->height(), oneRow) << "one row left after two were repeated and deleted";
        });
    }
    wizard->hide();
}

// A window of the main window with a part its layout holds, which the program makes larger while the
// window is shown, as rows or parts coming up do.
struct GrowingDialog {
    explicit GrowingDialog(QWidget* owner) : window(owner) {
        window.setObjectName("growingDialog");
        window.setWindowTitle("Growing");
        auto* layout = new QVBoxLayout(&window);
        part = new QWidget(&window);
        part->setMinimumSize(200, 100);
        layout->addWidget(part);
    }
    QDialog window;
    QWidget* part;
};

// A window the program grows while it is shown keeps its whole frame on the screen whichever way it
// grows: grown in width alone past the screen's right edge, it moves left; grown taller than the
// room below the main window's menu bar, it covers the menu bar and keeps its lower edge, with its
// buttons, on the screen. One placed by the program at that height lies there too.
TEST_F(ToolWindowTest, AWindowGrownByTheProgramKeepsItsFrameOnTheScreenWhicheverWayItGrows) {
    const struct {
        const char* how;
        // The window's new size, from the room it has below the menu bar, the screen's usable area
        // and what its frame adds to its size.
        std::function<QSize(const QRect& belowMenuBar, const QRect& screen, const QSize& frame)> grow;
        // Its frame lies over the menu bar once grown.
        bool coversMenuBar;
        // Grown while it is hidden, and placed again by the program as it is shown anew.
        bool placedAnew = false;
    } cases[] = {
        {"in width alone, past the right edge",
         [](const QRect& room, const QRect&, const QSize&) { return QSize(room.width() / 2 + 100, 100); },
         false},
        {"taller than the room below the menu bar",
         [](const QRect& room, const QRect& screen, const QSize& frame) {
             // Half the menu bar's height more than the room.
             return QSize(200, room.height() - frame.height() + (room.top() - screen.top()) / 2);
         },
         true},
        {"placed taller than the room below the menu bar",
         [](const QRect& room, const QRect& screen, const QSize& frame) {
             return QSize(200, room.height() - frame.height() + (room.top() - screen.top()) / 2);
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        GrowingDialog d(window.get());
        // In the lower right corner of the room below the menu bar.
        d.window.adjustSize();
        const QRect room = belowMenuBar();
        d.window.move(room.right() - room.width() / 2, room.top() + room.height() / 2);
        d.window.show();
        const QRect first = withFrame(&d.window);
        ASSERT_TRUE(room.contains(first)) << text(first) << " outside " << text(room);
        const QSize frame = first.size() - d.window.size();
        const QSize around = d.window.size() - d.part->size();
        if (c.placedAnew)
            d.window.hide();
        d.part->setMinimumSize(c.grow(room, available(), frame) - around);
        if (c.placedAnew) {
            d.window.adjustSize();
            centreOnScreen(&d.window);
            d.window.show();
        }
        for (int turn = 0; turn < 10; ++turn)
            QApplication::processEvents();
        const QRect grown = withFrame(&d.window);
        EXPECT_TRUE(d.window.width() > first.width() - frame.width() ||
                    d.window.height() > first.height() - frame.height())
            << "it did not grow: " << text(grown);
        const QRect area = c.coversMenuBar ? available() : room;
        EXPECT_TRUE(area.contains(grown)) << text(grown) << " outside " << text(area);
    }
}

// As its rows go, a window shrinks with them only as far as they set its size: one opened at the size
// of its rows shrinks below the size it opened at as they go below the rows it opened with; one opened
// taller than its rows need comes back to the size it opened at, also after rows grew it past that size
// meanwhile; and one the person made taller keeps the person's size, whether rows grew it past that
// size after or before. One the person made taller and then dragged back to the least size its rows
// allow stays at that size: it grew back to the height the person had given it before.
TEST_F(ToolWindowTest, AWindowShrinksWithItsRowsNoFurtherThanTheSizeItHasApartFromThem) {
    // The rows' height as the window opens, as more rows grow it past every size below, as some of
    // them go, and as the rows left after deleting.
    constexpr int kOpenRows = 100, kGrownRows = 300, kSomeGoneRows = 200, kFewerRows = 60;
    // How much taller than its rows the window is opened or made by the person.
    constexpr int kTaller = 80;
    enum class Person { Leaves, EnlargesFirst, EnlargesOnceGrown, EnlargesThenDragsBack };
    const struct {
        const char* how;
        int openedTaller;
        Person person;
    } cases[] = {
        {"opened at the size of its rows", 0, Person::Leaves},
        {"opened taller than its rows need", kTaller, Person::Leaves},
        {"made taller by the person, then grown by rows", 0, Person::EnlargesFirst},
        {"grown by rows, then made taller by the person", 0, Person::EnlargesOnceGrown},
        {"made taller by the person, then dragged back to its least size", 0, Person::EnlargesThenDragsBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        GrowingDialog d(window.get());
        const auto enlargeAsThePerson = [&d] { resizeAsThePerson(&d.window, kTaller); };
        d.part->setMinimumHeight(kOpenRows);
        d.window.adjustSize();
        const int rowsHeight = d.window.height();
        d.window.resize(d.window.width(), rowsHeight + c.openedTaller);
        // Low enough for the person to drag its top edge up.
        const QRect room = belowMenuBar();
        d.window.move(room.left() + 100, room.top() + 150);
        d.window.show();
        const QRect opened = settled(&d.window);
        ASSERT_EQ(d.window.height(), rowsHeight + c.openedTaller) << text(opened);
        if (c.person == Person::EnlargesFirst)
            enlargeAsThePerson();
        if (HasFatalFailure())
            return;
        // The height it has apart from its rows.
        int ownHeight = d.window.height();
        d.part->setMinimumHeight(kGrownRows);
        settled(&d.window);
        ASSERT_GT(d.window.height(), ownHeight) << "the rows did not grow it";
        if (c.person == Person::EnlargesOnceGrown || c.person == Person::EnlargesThenDragsBack) {
            enlargeAsThePerson();
            if (HasFatalFailure())
                return;
            ownHeight = d.window.height();
        }
        if (c.person == Person::EnlargesThenDragsBack) {
            // Some rows go while it stands taller than they need: it keeps the person's height.
            d.part->setMinimumHeight(kSomeGoneRows);
            settled(&d.window);
            ASSERT_EQ(d.window.height(), ownHeight) << "some rows went";
            // Dragged down by more than it can go.
            resizeAsThePerson(&d.window, -(ownHeight - d.window.minimumHeight() + kTaller));
            if (HasFatalFailure())
                return;
            ASSERT_EQ(d.window.height(), d.window.minimumHeight()) << "not dragged back to its least size";
            ownHeight = d.window.height();
        }
        d.part->setMinimumHeight(kFewerRows);
        const QRect shrunk = settled(&d.window);
        const int fewerRowsHeight = rowsHeight - (kOpenRows - kFewerRows);
        const int expected = c.openedTaller > 0 || c.person != Person::Leaves ? ownHeight : fewerRowsHeight;
        EXPECT_EQ(d.window.height(), expected)
            << text(shrunk) << " with fewer rows, " << text(opened) << " as it opened; " << fewerRowsHeight
            << " high for its rows";
    }
}

// A size the window system gives a window (the person dragging its top edge up over the main
// window's menu bar) is theirs: the window stays as they left it, and is not moved back below the menu
// bar as a window the program grew is. Only a window manager gives a window a size of its own.
TEST_F(ToolWindowTest, AWindowSizedByTheWindowSystemStaysWhereItStands) {
    if (!underWindowManager())
        GTEST_SKIP() << "only a window manager sizes a window";
    GrowingDialog d(window.get());
    d.window.adjustSize();
    const QRect room = belowMenuBar();
    d.window.move(room.left() + 100, room.top() + 100);
    d.window.show();
    const QRect first = withFrame(&d.window);
    ASSERT_TRUE(room.contains(first)) << text(first) << " outside " << text(room);
    // The frame's top edge, over the middle of the title bar, up to the middle of the menu bar.
    const QPoint edge(first.center().x(), first.top());
    const int height = d.window.height();
    ASSERT_TRUE(dragWithPointer(edge, QPoint(edge.x(), (available().top() + room.top()) / 2)));
    ASSERT_TRUE(waitUntil([&] { return d.window.height() > height; })) << "the drag sized nothing";
    const QRect sized = withFrame(&d.window);
    EXPECT_LT(sized.top(), room.top()) << text(sized) << ", before " << text(first);
    EXPECT_EQ(sized.bottom(), first.bottom()) << text(sized) << ", before " << text(first);
}

// A message box stands over the middle of the window it speaks for, whatever that window holds
// at its lower edge: the maximised run monitor full of rows at the end of a run, the Build's
// workload selection with its Build, Print and Cancel buttons, the main window with a file error.
TEST_F(ToolWindowTest, AMessageBoxStandsOverTheMiddleOfItsWindow) {
    QtUserPort user(window.get());
    AppContext& a = app();
    a.model.configuration.workloadCount = 20;
    for (int i = 1; i <= 20; ++i)
        a.model.workloads[i].name = "WKL" + std::to_string(i);
    const struct {
        const char* title;
        const char* text;
        MessageButtons buttons;
        std::function<QWidget*()> window;
    } cases[] = {
        {"End Of Processing", "Processing Completed, Press OK to Continue.", MessageButtons::Ok,
         [&]() -> QWidget* {
             Srunfrmm* monitor = runMonitor(a);
             ResetRunMonitor(a);
             monitor->showMaximized();
             return monitor;
         }},
        {"Warning", "XETA Uncaptured time is a negative value, Continue or Cancel Build?",
         MessageButtons::OkCancel,
         [&]() -> QWidget* {
             Wkldsel* selection = a.screens->get<Wkldsel>();
             selection->showMaximized();
             return selection;
         }},
        {"ERROR OPENING <NOFILE.SIM>", "File not found", MessageButtons::Ok,
         [&]() -> QWidget* { return window.get(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget* speaksFor = c.window();
        activate(speaksFor);
        QRect box, over;
        QPointer<QWidget> parent;
        // The box settles at the next turn after it is shown.
        std::function<void()> poll = [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible()) {
                QTimer::singleShot(5, poll);
                return;
            }
            QTimer::singleShot(20, [&, shown] {
                // A window manager frames the box in its own time, and the box is centred again.
                EXPECT_TRUE(waitForWindowManager(shown)) << placeText(shown);
                box = shownFrame(shown);
                over = shownFrame(speaksFor);
                parent = shown->parentWidget();
                shown->buttons().front()->click();
            });
        };
        QTimer::singleShot(0, poll);
        user.message(c.title, c.text, c.buttons);
        ASSERT_FALSE(box.isEmpty()) << "no message box came up";
        EXPECT_EQ(parent.data(), speaksFor);
        const QPoint off = box.center() - over.center();
        EXPECT_LE(std::abs(off.x()), 1) << text(box) << " over " << text(over);
        EXPECT_LE(std::abs(off.y()), 1) << text(box) << " over " << text(over);
        EXPECT_TRUE(available().contains(box)) << text(box) << " outside " << text(available());
        if (speaksFor != window.get())
            speaksFor->hide();
    }
}

// The window manager may carry out the monitor's maximising at the end of a run only after the
// message came up; the message then moves with the monitor's middle.
TEST_F(ToolWindowTest, AMessageBoxStaysOverTheMiddleOfAWindowMaximisedWhileItIsUp) {
    QtUserPort user(window.get());
    Srunfrmm* monitor = runMonitor(app());
    ResetRunMonitor(app());
    monitor->showNormal();
    monitor->setGeometry(QRect(available().topLeft() + QPoint(10, 400), QSize(700, 250)));
    activate(monitor);
    QRect box, over;
    std::function<void()> poll = [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible()) {
            QTimer::singleShot(5, poll);
            return;
        }
        QTimer::singleShot(20, [&, shown] {
            monitor->showMaximized();
            QTimer::singleShot(20, [&, shown] {
                EXPECT_TRUE(waitForWindowManager(monitor)) << placeText(monitor);
                EXPECT_TRUE(waitForWindowManager(shown)) << placeText(shown);
                box = shownFrame(shown);
                over = shownFrame(monitor);
                shown->buttons().front()->click();
            });
        });
    };
    QTimer::singleShot(0, poll);
    user.message("End Of Processing", "Processing Completed, Press OK to Continue.");
    ASSERT_FALSE(box.isEmpty()) << "no message box came up";
    ASSERT_EQ(over, shownFrame(monitor));
    const QPoint off = box.center() - over.center();
    EXPECT_LE(off.manhattanLength(), 2) << text(box) << " over " << text(over);
}

} // namespace
} // namespace quellsim::test
