// The definition screens inside a main window: the close box and the Edit menu.
#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

#include "mainwindow/ui/main_program_commands.h"
#include "mainwindow/ui/main_window_states.h"
#include "screens/screens_fixture.h"

namespace quellsim::test {
namespace {

// Builds a bare main window named "mdistart" with an MDI area and an Edit action, and wires window
// states, a scripted user port, a screen registry and the program commands into one AppContext, so
// the definition screens run without the full shell. Three LPARs and three workloads fill page one
// of each screen.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        window.setObjectName("mdistart");
        auto* area = new QMdiArea(&window);
        window.setCentralWidget(area);
        edit = new QAction("&Edit", &window);
        edit->setObjectName("mnedit");
        window.addAction(edit);
        // The states object is given no other menu actions, so the Edit action is the only menu
        // state these tests can watch change.
        states = std::make_unique<MainWindowStates>(app, window, std::vector<QAction*>{}, edit);
        app.commandStates = states.get();
        app.port = &port;
        registry = std::make_unique<ScreenRegistry>(app, area);
        app.screens = registry.get();
        app.commands = &commands;
        fillLpars(app.model, 3);
        fillWorkloads(app.model, 3);
        // 0.01 is the largest interval validation accepts, as the message in the failed-check test
        // shows, so the model starts out valid.
        app.model.configuration.timeInterval = 0.01;
        app.model.configuration.totalRunTime = 60;
        app.model.configuration.secondsPerReport = 5;
        FillConfigurationScreen(app);
        FillWorkloadScreenPage(app, 1);
        FillLparScreenPage(app, 1);
        // The window is shown and made active so that focus changes reach the screens, which the
        // Edit-menu tests depend on.
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QMainWindow window;
    QAction* edit = nullptr;
    AppContext app;
    ScriptedUserPort port;
    std::unique_ptr<MainWindowStates> states;
    std::unique_ptr<ScreenRegistry> registry;
    // Declared after app, so app already exists when commands is built from it.
    MainProgramCommands commands{app};
};

// The quit command is replaced by a counter: the close box must call it exactly once and refuse
// the close, so the frame stays visible and the registry still holds the same Screen3s.
TEST_F(MainWindowTest, TheCloseBoxOfAChildWindowAsksTheQuitCommand) {
    int quits = 0;
    app.quitProgram = [&] { ++quits; };
    auto* sub = qobject_cast<QMdiSubWindow*>(registry->get<Screen3s>()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->show();
    sub->close();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(registry->find<Screen3s>(), registry->get<Screen3s>());
}

// Setting 0.5 breaks the .01-second limit: validation sets status 9, reports exactly one message
// and maximises the configuration screen's frame so the field can be corrected.
TEST_F(MainWindowTest, AFailedCheckBringsTheConfigurationScreenUpMaximised) {
    auto* s1 = registry->get<Screen1s>();
    s1->interval()->setText("0.5");
    StoreAndValidateModel(app);
    EXPECT_EQ(app.run.statusCode, 9);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, "Simulation Time Interval Cannot Be Greater Than .01 Seconds");
    EXPECT_TRUE(s1->parentWidget()->isMaximized());
}

// Focus decides the Edit menu's state: a logical-CP field on the LPAR screen switches it on, and
// focus on the configuration screen switches it off again.
TEST_F(MainWindowTest, LogicalCpsEnableTheEditMenuAndTheConfigurationScreenDisablesIt) {
    auto* s3 = registry->get<Screen3s>();
    auto* s1 = registry->get<Screen1s>();
    edit->setEnabled(false);
    s3->parentWidget()->show();
    auto* cpus = s3->findChild<QLineEdit*>("LCPUNUM_1");
    cpus->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(edit->isEnabled());
    s1->parentWidget()->show();
    s1->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(MainWindowTest, SelectingARowForTheEditCommandsEnablesTheEditMenu) {
    for (const char* button : {"sel_1", "lpsel_1"}) {
        SCOPED_TRACE(button);
        edit->setEnabled(false); // as the configuration screen leaves it
        // Button names starting with 's' belong to the workload screen (Screen2s); "lpsel_1"
        // belongs to the LPAR screen (Screen3s).
        QWidget* screen = button[0] == 's' ? static_cast<QWidget*>(registry->get<Screen2s>())
                                           : static_cast<QWidget*>(registry->get<Screen3s>());
        screen->parentWidget()->show();
        screen->findChild<QPushButton*>(button)->click();
        EXPECT_TRUE(edit->isEnabled());
    }
}

TEST_F(MainWindowTest, ProcessorGridShowsOnSelectAndHidesWhenLeft) {
    // Two processors are added so the grid has a row 1 to pick; the grid is loaded from them
    // before it is shown.
    for (const char* d : {"Q100", "Q200"})
        app.processors.all.add({d, " 2", "   100.0"});
    auto* s1 = registry->get<Screen1s>();
    s1->loadProcessorGrid();
    s1->parentWidget()->show();
    QTableWidget* grid = s1->cputable();
    auto* sel = s1->findChild<QPushButton*>("sel");
    sel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sel, Qt::Key_Return);
    ASSERT_FALSE(grid->isHidden());
    EXPECT_TRUE(grid->hasFocus());
    // Typing in a field whose keys hide the grid.
    s1->totime()->setFocus(Qt::TabFocusReason);
    // Moving focus to the total-time field is enough to hide the grid; no key has to be typed.
    EXPECT_TRUE(grid->isHidden());
    // The space bar picks the grid's current row.
    QTest::keyClick(sel, Qt::Key_Return);
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(s1->cpudescr()->text().trimmed(), "Q200");
    // Picking the grid's row 1 fills in both the description and the speed.
    EXPECT_EQ(s1->cpuspeed()->text(), "50.00");
    EXPECT_TRUE(grid->isHidden());
}

} // namespace
} // namespace quellsim::test
