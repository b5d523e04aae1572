/*
 * Checks the enabled, visible and checked state of the main window's menu actions, found by object
 * name, at start-up and after two Save As calls plus a toggle of mntab. Both tests build their
 * expected list from commonStates and append only the items whose state differs between them. They
 * then hand the list to expectStates, which labels each mismatch with the moment it was taken.
 */
#include <QMenu>

#include "shell_fixture.h"

namespace quellsim::test {
namespace {

// Which items can be used. Items whose windows the program does not have yet stay visible
// but disabled; the recent-file items appear as files are read or saved (a hidden item cannot
// be used either).
struct ItemState {
    const char* name;
    bool enabled;
    bool visible;
    bool checked;
};

// A missing action ends the whole check at once, because ASSERT_NE returns from this function and
// the later items go unchecked; `when` only labels the failure messages.
void expectStates(Mdistart& w, const std::vector<ItemState>& states, const char* when) {
    for (const ItemState& s : states) {
        auto* a = w.findChild<QAction*>(s.name);
        ASSERT_NE(a, nullptr) << s.name;
        EXPECT_EQ(a->isEnabled(), s.enabled) << when << ": " << s.name << " enabled";
        EXPECT_EQ(a->isVisible(), s.visible) << when << ": " << s.name << " visible";
        EXPECT_EQ(a->isChecked(), s.checked) << when << ": " << s.name << " checked";
    }
}

// States shared by both tests; mntab and the four mnfname items are left out because they differ
// between them. mnrecent and mnabout are the only entries here expected disabled.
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
        {"mnuhelp", true, true, false},   {"mnabout", false, true, false},  {"mnuh1", true, true, false},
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
    // Before any file is read or saved, every recent-file slot is both hidden and disabled.
    for (const char* recent : {"mnfname_0", "mnfname_1", "mnfname_2", "mnfname_3"})
        states.push_back({recent, false, false, false});
    expectStates(w, states, "after start-up");
}

TEST_F(MenuStateTest, ItemsAfterTwoSavesAndExpandedTabOn) {
    Mdistart& w = start();
    // Each Save As takes the next answer in order: the first save writes one, the second writes
    // two.
    dialogs.answers = {(root / "one").string(), (root / "two").string()};
    action("mnas")->trigger();
    action("mnas")->trigger();
    action("mntab")->trigger();
    auto states = commonStates();
    states.push_back({"mntab", true, true, true});
    // The latest save comes first and is the checked slot; with only two saves made, slots 2 and 3
    // stay hidden and disabled.
    states.push_back({"mnfname_0", true, true, true});
    states.push_back({"mnfname_1", true, true, false});
    states.push_back({"mnfname_2", false, false, false});
    states.push_back({"mnfname_3", false, false, false});
    expectStates(w, states, "after two saves, Expanded Tab on");
    // The saved name gains a .SIM extension, so the answer two becomes two.SIM under root.
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), (root / "two.SIM").string());
    EXPECT_EQ(action("mnfname_1")->text().toStdString(), (root / "one.SIM").string());
}

} // namespace
} // namespace quellsim::test
