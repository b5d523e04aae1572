// The Edit menu in the running program: the child window in front decides what its commands
// act on, and an inserted workload survives a save and a new read.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "model/model_file.h"
#include "screens/general/general_screens.h"
#include "shell_fixture.h"
#include "support/widget_lookup.h"
#include "wizard/wizard_test_models.h"

namespace quellsim::test {
namespace {

using EditMenuTest = ShellTest;

TEST_F(EditMenuTest, CopyFiveSelectEightInsertAndFindTheCopyAsNineAfterReopening) {
    Mdistart& w = start();
    port.messages.clear(); // the missing default.sim
    // Ten workloads, named on the workload screen.
    auto* s1 = app().screens->get<Screen1s>();
    s1->numwkl()->setEditText("10");
    action("mnscr2")->trigger();
    auto* s2 = app().screens->get<Screen2s>();
    ASSERT_EQ(w.mdiArea()->currentSubWindow()->widget(), s2);
    for (int r = 0; r < 10; ++r)
        named<QLineEdit>(s2, "wklname", r)->setText(QString("W%1").arg(r + 1));
    named<QLineEdit>(s2, "arriv", 4)->setText("5.5");

    named<QPushButton>(s2, "sel", 4)->click();
    action("mncopy")->trigger();
    named<QPushButton>(s2, "sel", 7)->click();
    action("mninsert")->trigger();
    for (const auto& message : port.messages)
        ADD_FAILURE() << message.title << ": " << message.text;
    EXPECT_EQ(named<QLineEdit>(s2, "wklname", 8)->text(), "W5");

    const std::filesystem::path file = root / "eleven.SIM";
    dialogs.answers = {file.string()};
    action("mnas")->trigger();
    ASSERT_TRUE(std::filesystem::exists(file));
    // What is in memory no longer counts: the reopened file must bring the copy back.
    app().model.workloads[9] = Workload{};
    app().model.configuration.workloadCount = 1;
    dialogs.answers = {file.string()};
    action("mnopen")->trigger();
    const Model& m = app().model;
    ASSERT_EQ(m.configuration.workloadCount, 11);
    EXPECT_EQ(m.workloads[9].name.trimmed(), "W5");
    EXPECT_EQ(m.workloads[9].arrivalRate, 5.5);
    EXPECT_EQ(m.workloads[8].name.trimmed(), "W8");
    EXPECT_EQ(m.workloads[10].name.trimmed(), "W9");
    EXPECT_EQ(named<QLineEdit>(s2, "wklname", 8)->text(), "W5");
}

TEST_F(EditMenuTest, TheConfigurationScreenInFrontRefusesAndStartUpLeavesNothingToInsert) {
    Mdistart& w = start();
    port.messages.clear(); // the missing default.sim
    ASSERT_EQ(w.mdiArea()->currentSubWindow()->widget(), app().screens->get<Screen1s>());
    EXPECT_EQ(app().multiplier.lastFactor, 1.0);
    EXPECT_EQ(app().rows.workload, -1);
    action("mncut")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages.back().title, "Invalid Function");
    EXPECT_EQ(port.messages.back().text, "Edit Function only Valid for Workload and LPAR Screens");
    // The workload screen in front, its only workload selected: the clipboard is empty.
    action("mnscr2")->trigger();
    named<QPushButton>(app().screens->get<Screen2s>(), "sel", 0)->click();
    action("mninsert")->trigger();
    EXPECT_EQ(port.messages.back().text, "No Workloads copied to Clipboard");
    // The LPAR screen in front: the LPAR clipboard is empty too.
    action("mnscr3")->trigger();
    named<QPushButton>(app().screens->get<Screen3s>(), "lpsel", 0)->click();
    action("mninsert")->trigger();
    EXPECT_EQ(port.messages.back().text, "No LPARs copied to Clipboard");
}

// A model that reaches the screens comes with no row chosen: a row chosen on the model shown
// before means nothing in it, and Cut must not take one of its rows unasked.
TEST_F(EditMenuTest, AModelOpenedComesWithNoRowChosen) {
    // Three workloads and two LPARs.
    const std::filesystem::path file = root / "chosen.SIM";
    Model m = wizardBaseline();
    ASSERT_FALSE(writeModelFile(m, file).has_value());
    start();
    const struct {
        const char* screenItem;
        const char* selectButton;
        const std::int16_t& chosen;
        const char* refusal;
    } cases[] = {{"mnscr2", "sel", app().rows.workload, "One Workload must be Selected to use Edit Function"},
                 {"mnscr3", "lpsel", app().rows.lpar, "One LPAR must be Selected to use Edit Function"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenItem);
        dialogs.answers = {file.string()};
        action("mnopen")->trigger();
        action(c.screenItem)->trigger();
        QWidget* front = window->mdiArea()->currentSubWindow()->widget();
        named<QPushButton>(front, c.selectButton, 1)->click();
        ASSERT_EQ(c.chosen, 1);
        dialogs.answers = {file.string()};
        action("mnopen")->trigger();
        const Model before = app().model;
        action(c.screenItem)->trigger();
        port.messages.clear();
        action("mncut")->trigger();
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, c.refusal);
        EXPECT_EQ(app().model.configuration.workloadCount, before.configuration.workloadCount);
        EXPECT_EQ(app().model.configuration.lparRows, before.configuration.lparRows);
    }
}

} // namespace
} // namespace quellsim::test
