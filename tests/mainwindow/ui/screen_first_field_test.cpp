// A definition screen that comes up is ready to type: at start-up, from its menu item, from the
// item again after another screen, and after a run, the keys a person types at once land in the
// screen's first field.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "model/model_file.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// How the screen comes up.
enum class Way {
    StartUp,       // the program starts on it
    Menu,          // its menu item
    MenuAgain,     // its menu item, another screen's, and its own again
    AfterRunReturn // a Single Run, ended with the run monitor's Return
};

struct Case {
    Way way;
    const char* item; // the menu item that shows the screen (none at start-up or after a run)
    const char* screen;
    const char* field; // its first field, where typing lands
    int index;
};

const Case kCases[] = {
    {Way::StartUp, nullptr, "screen1s", "TITLE", -1},
    {Way::AfterRunReturn, nullptr, "screen1s", "TITLE", -1},
    {Way::Menu, "mnscr2", "screen2s", "wklname", 0},
    {Way::MenuAgain, "mnscr2", "screen2s", "wklname", 0},
    {Way::Menu, "mnscr3", "screen3s", "lpohper", -1},
    {Way::MenuAgain, "mnscr3", "screen3s", "lpohper", -1},
    {Way::MenuAgain, "mnscr1", "screen1s", "TITLE", -1},
    // The specialty screens: the availability Y of the configuration screens, the first path
    // length (the name beside it is locked), the LPAR overhead.
    {Way::Menu, "mnxConfig", "xconfig", "Option1", -1},
    {Way::MenuAgain, "mnxConfig", "xconfig", "Option1", -1},
    {Way::Menu, "mnXWklds", "xworkl", "plnth", 0},
    {Way::Menu, "mnXLPARs", "xlparscr", "lpohper", -1},
    {Way::MenuAgain, "mnXLPARs", "xlparscr", "lpohper", -1},
    {Way::Menu, "mnYconfig", "yconfig", "Option1", -1},
    {Way::Menu, "mnYWklds", "yworkl", "plnth", 0},
    {Way::MenuAgain, "mnYWklds", "yworkl", "plnth", 0},
    {Way::Menu, "mnylpars", "ylparscr", "lpohper", -1},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.screen;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* ways[] = {"start_up", "menu", "menu_again", "after_run"};
    return std::string(info.param.screen) + "_" + ways[static_cast<int>(info.param.way)];
}

class ScreenFirstFieldTest : public ShellTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The start-up model: two workloads, two LPARs of each kind, XETA and YOTA CPs.
        Model m = makeModel(2, 100, 0.01, 2);
        for (int type : {kGeneralType, kXetaType, kYotaType}) {
            addLpar(m, type, 1, 50, 0);
            addLpar(m, type, 1, 50, 20);
        }
        m.xeta.available = 1;
        m.xeta.cpuDescription = "Q118-K40";
        m.xeta.cpuCount = 1;
        m.xeta.lparRows = 2;
        m.yota.available = 1;
        m.yota.cpuDescription = "Q118-K40";
        m.yota.cpuCount = 1;
        m.yota.lparRows = 2;
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10});
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 5});
        ASSERT_FALSE(writeModelFile(m, defaultSim()).has_value());
        startMaximised();
        ASSERT_TRUE(makeActive(window.get()));
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }
    void show(const char* item) {
        action(item)->trigger();
        QApplication::processEvents();
    }
};

TEST_P(ScreenFirstFieldTest, TypingLandsInTheFirstField) {
    const Case& c = GetParam();
    switch (c.way) {
    case Way::StartUp:
        break;
    case Way::Menu:
        show(c.item);
        break;
    case Way::MenuAgain:
        show(c.item);
        show(std::string(c.item) == "mnscr2" ? "mnscr3" : "mnscr2");
        show(c.item);
        break;
    case Way::AfterRunReturn: {
        // Run from the Workloads screen; the monitor's Return brings the configuration screen.
        show("mnscr2");
        show("mnsrun");
        QPointer<QWidget> monitor = shownWindow("srunfRMM");
        ASSERT_NE(monitor, nullptr);
        auto* back = named<QPushButton>(monitor, "breturn");
        ASSERT_TRUE(back && back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
        // Return unloads the monitor.
        ASSERT_TRUE(monitor.isNull() || !monitor->isVisible());
        ASSERT_TRUE(makeActive(window.get()));
        break;
    }
    }
    QWidget* screen = window->findChild<QWidget*>(c.screen);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    ASSERT_EQ(window->mdiArea()->activeSubWindow()->widget(), screen);
    QWidget* field = named<QWidget>(screen, c.field, c.index);
    ASSERT_NE(field, nullptr);

    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, field) << "the focus is on " << (focus ? focus->objectName().toStdString() : "nothing");
    // Typed at once, with no click or Tab first, the keys land in a text field.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        const QString before = edit->text();
        QTest::keyClicks(nullptr, "7");
        EXPECT_EQ(edit->text(), before + "7");
    }
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, ScreenFirstFieldTest, ::testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace quellsim::test
