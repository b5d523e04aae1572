/*
 * Checks the enabled, visible and checked state of menu actions in the started shell: after
 * start-up, after two Save As commands with Expanded Tab switched on, and while a run is in
 * progress. expectStates finds each ItemState's action by object name and labels each mismatch
 * with when it was checked. commonStates holds the items that are the same in the first two tests;
 * each test adds the Expanded Tab item and the recent-file slots, whose state depends on what was
 * saved. The run test reads the menu from a zero-delay timer that fires during the run, then
 * checks that the run restored every item.
 */
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"

#include "shell_fixture.h"

namespace quellsim::test {
namespace {

// Which items can be used. The File menu's separator line is never usable; the recent-file items
// appear as files are read or saved (a hidden item cannot be used either).
struct ItemState {
    // Object name of the QAction to check.
    const char* name;
    bool enabled;
    bool visible;
    bool checked;
};

// ASSERT_NE here returns only from this helper, so a missing action skips the checks still to come
// in the list but does not end the test.
void expectStates(Mdistart& w, const std::vector<ItemState>& states, const char* when) {
    for (const ItemState& s : states) {
        auto* a = w.findChild<QAction*>(s.name);
        ASSERT_NE(a, nullptr) << s.name;
        EXPECT_EQ(a->isEnabled(), s.enabled) << when << ": " << s.name << " enabled";
        EXPECT_EQ(a->isVisible(), s.visible) << when << ": " << s.name << " visible";
        EXPECT_EQ(a->isChecked(), s.checked) << when << ": " << s.name << " checked";
    }
}

// Every item here is enabled, visible and unchecked, except "mnrecent": it is visible but disabled
// because no file has been read or saved yet.
std::vector<ItemState> commonStates() {
    return {
        {"mnfile", true, true, false},    {"mnopen", true, true, false},    {"mnsave", true, true, false},
        {"mnas", true, true, false},      {"mnrecent", false, true, false}, {"mnrun", true, true, false},
        {"mnsrun", true, true, false},    {"mnmrun", true, true, false},    {"mnucalib", true, true, false},
        {"mnuwiz", true, true, false},    {"mnumi", true, true, false},     {"mnmiwiz", true, true, false},
        {"mnscr1", true, true, false},    {"mnscr2", true, true, false},    {"mnscr3", true, true, false},
        {"mnxConfig", true, true, false}, {"mnXWklds", true, true, false},  {"mnXLPARs", true, true, false},
        {"mnYconfig", true, true, false}, {"mnYWklds", true, true, false},  {"mnylpars", true, true, false},
        {"mnedit", true, true, false},    {"mncopy", true, true, false},    {"mncut", true, true, false},
        {"mninsert", true, true, false},  {"mnextract", true, true, false}, {"mnbuild", true, true, false},
        {"mnmerge", true, true, false},   {"mnview", true, true, false},    {"mnquit", true, true, false},
        {"mnuhelp", true, true, false},   {"mnabout", true, true, false},   {"mnuh1", true, true, false},
        {"mnuh2", true, true, false},     {"mnuh3", true, true, false},     {"mnxhelp", true, true, false},
        {"mnyhlp", true, true, false},    {"mnehlp", true, true, false},    {"mnurhelp", true, true, false},
        {"mnehelp", true, true, false},   {"mnubuild", true, true, false},  {"mnuview", true, true, false},
        {"mnuhr", true, true, false},
    };
}

using MenuStateTest = ShellTest;

TEST_F(MenuStateTest, ItemsEnabledAfterStartUpWithTheBuiltInModel) {
    Mdistart& w = start();
    auto states = commonStates();
    states.push_back({"mntab", true, true, false});
    // The four recent-file slots all start hidden and disabled.
    for (const char* recent : {"mnfname_0", "mnfname_1", "mnfname_2", "mnfname_3"})
        states.push_back({recent, false, false, false});
    expectStates(w, states, "after start-up");
}

TEST_F(MenuStateTest, ItemsAfterTwoSavesAndExpandedTabOn) {
    Mdistart& w = start();
    // The two Save As commands use these answers in order. The file saved last, "two", becomes
    // mnfname_0 and is shown checked, and ".SIM" is added to each name, as the last two lines of
    // the test check.
    dialogs.answers = {(root / "one").string(), (root / "two").string()};
    action("mnas")->trigger();
    action("mnas")->trigger();
    action("mntab")->trigger();
    auto states = commonStates();
    states.push_back({"mntab", true, true, true});
    states.push_back({"mnfname_0", true, true, true});
    states.push_back({"mnfname_1", true, true, false});
    // With two files saved, only two slots are filled; the other two stay hidden.
    states.push_back({"mnfname_2", false, false, false});
    states.push_back({"mnfname_3", false, false, false});
    expectStates(w, states, "after two saves, Expanded Tab on");
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), (root / "two.SIM").string());
    EXPECT_EQ(action("mnfname_1")->text().toStdString(), (root / "one.SIM").string());
}

// While a run is in progress the commands that would start another run, read or build a model
// or end the program are off, and no close box of the program's windows acts (each refusal
// beeps); afterwards everything is as it was, a recent file that was usable included.
TEST_F(MenuStateTest, ARunLocksItsCommandsAndTheCloseBoxesUntilItEnds) {
    Mdistart& w = start();
    w.show();
    dialogs.answers = {(root / "one").string()};
    action("mnas")->trigger();
    ASSERT_TRUE(action("mnfname_0")->isEnabled());
    AppContext& a = app();
    // A zero turn length makes the run process events at its first step, so the single-shot timer
    // fires while the run is still in progress.
    a.runEventTurnSeconds = 0; // events at the first step
    const std::vector<QWidget*> windows = {&w,
                                           a.screens->get<Screen1s>(),
                                           a.screens->get<Screen2s>(),
                                           a.screens->get<Screen3s>(),
                                           specialtyConfigScreen(a, 1),
                                           specialtyWorkloadScreen(a, 1),
                                           specialtyLparScreen(a, 1),
                                           specialtyConfigScreen(a, 2),
                                           specialtyWorkloadScreen(a, 2),
                                           specialtyLparScreen(a, 2)};
    const struct {
        const char* name;
        // true: the run must disable this item; false: it must stay enabled during the run.
        bool lockedByRun;
    } items[] = {{"mnsrun", true},  {"mnmrun", true},     {"mnucalib", true},   {"mnuwiz", true},
                 {"mnumi", true},   {"mnmiwiz", true},    {"mnopen", true},     {"mnfname_0", true},
                 {"mnbuild", true}, {"mnquit", true},     {"mnsave", false},    {"mnas", false},
                 {"mnscr1", false}, {"mnxConfig", false}, {"mnextract", false}, {"mnmerge", false},
                 {"mntab", false},  {"mnuh1", false}};
    std::vector<std::string> wrongDuringRun;
    std::vector<std::string> closed;
    // -1 shows that the timer never fired; the beep check then fails instead of passing by chance.
    int refusalBeeps = -1;
    // Runs inside the run's own event processing. It records each item whose enabled state is
    // wrong, then tries every close box and counts the beeps. Each of the ten windows should
    // refuse once and beep once.
    QTimer::singleShot(0, [&] {
        for (const auto& item : items)
            if (action(item.name)->isEnabled() == item.lockedByRun)
                wrongDuringRun.push_back(item.name);
        const int before = port.beeps;
        for (QWidget* window : windows) {
            // A child window's close box closes its frame in the MDI area.
            auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
            // A child screen is closed through its QMdiSubWindow frame; the main window has no
            // frame and is closed directly. close() returns true only when the close is accepted.
            if ((frame ? frame->close() : window->close()))
                closed.push_back(window->objectName().toStdString());
        }
        refusalBeeps = port.beeps - before;
    });
    port.messages.clear();
    // trigger returns only after the run ends; the "End Of Processing" message shows that it
    // finished rather than being refused.
    action("mnsrun")->trigger();
    ASSERT_TRUE(std::any_of(port.messages.begin(), port.messages.end(),
                            [](const auto& m) { return m.title == "End Of Processing"; }));
    EXPECT_EQ(wrongDuringRun, std::vector<std::string>{});
    EXPECT_EQ(closed, std::vector<std::string>{});
    EXPECT_EQ(refusalBeeps, static_cast<int>(windows.size()));
    EXPECT_EQ(a.run.runsInProgress, 0);
    // After the run every item is enabled again, including the locked ones and the recent file.
    for (const auto& item : items)
        EXPECT_TRUE(action(item.name)->isEnabled()) << item.name << " after the run";
    EXPECT_TRUE(w.isVisible());
    // The configuration screen is still the same registered object, so the refused close did not
    // destroy it.
    EXPECT_EQ(a.screens->find<Screen1s>(), windows[1]);
}

} // namespace
} // namespace quellsim::test
