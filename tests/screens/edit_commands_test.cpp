// The Edit menu's Copy, Cut and Insert on the workload and general LPAR tables.
#include "screens/general/edit_commands.h"
#include "screens_fixture.h"

namespace quellsim::test {
namespace {

// Every test starts with all screens filled from the fixture's model, so a command always meets
// rows that the screens show.
class EditCommandsTest : public ScreensTest {
  protected:
    EditCommandsTest() { fillAll(); }
    // The second argument names the window that counts as the one in front: "screen1s",
    // "screen2s", "screen3s", "xlparscr" and "mdistart" all appear in the cases below.
    void run(EditCommand command, const char* active) { runEditCommand(app, command, active); }
    // Clicks the button named "<button>_<row>". The row is the place on the shown page, counted
    // from 0, so "sel_4" on the first page selects workload 5 and sets app.rows.workload to 4.
    void select(QWidget* screen, const char* button, int row) {
        child<QPushButton>(screen, QString("%1_%2").arg(button).arg(row))->click();
    }
    // Both bounds are included and are model indexes, which the tests use as workload numbers from
    // 1. Names are trimmed, so padding in the stored field does not affect the comparison.
    std::vector<std::string> workloadNames(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(app.model.workloads[i].name.trimmed());
        return out;
    }
    // Clearing the list afterwards lets a later check in the same test, or the next table case,
    // start again from no messages.
    void expectOnlyMessage(const char* title, const char* text) {
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, title);
        EXPECT_EQ(port.messages[0].text, text);
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::Ok);
        port.messages.clear();
    }
};

// Trace with 10 workloads: row 4 is workload 5, and its typed name TYPED5 is stored before the
// copy. Row 7 is workload 8, so Insert puts the copy at 9 and moves 9 and 10 to 10 and 11.
TEST_F(EditCommandsTest, CopyFiveInsertAfterEightAndTheSelectionIsGone) {
    fillWorkloads(app.model, 10);
    fillAll();
    select(s2(), "sel", 4);
    child<QLineEdit>(s2(), "wklname_4")->setText("TYPED5"); // stored by the command
    run(EditCommand::Copy, "screen2s");
    EXPECT_EQ(app.rows.workload, 4); // Copy keeps the selection
    select(s2(), "sel", 7);
    // Resetting the flag here means the later check can only pass if Insert itself set it.
    app.model.changed = 0;
    run(EditCommand::Insert, "screen2s");
    EXPECT_EQ(app.model.configuration.workloadCount, 11);
    EXPECT_EQ(workloadNames(8, 11), (std::vector<std::string>{"WKL8", "TYPED5", "WKL9", "WKL10"}));
    EXPECT_EQ(s2()->row(8).wklname->text(), "TYPED5");
    EXPECT_EQ(s1()->numwkl()->currentText(), "11");
    EXPECT_EQ(app.model.changed, 1);
    EXPECT_EQ(app.rows.workload, -1);
    EXPECT_TRUE(port.messages.empty());
    // A second Insert needs a new selection.
    run(EditCommand::Insert, "screen2s");
    expectOnlyMessage("Invalid Function", "One Workload must be Selected to use Edit Function");
    EXPECT_EQ(app.model.configuration.workloadCount, 11);
}

// Workloads 1 to 5 carry path lengths 11..15 and 21..25. Cutting workload 2 moves workload 3 and
// its 13 and 23 into slot 2. Inserting after row 3, which is now workload 4, puts WKL2 back at 5
// with 12 and 22.
TEST_F(EditCommandsTest, CutKeepsSpecialtyPathLengthsWithTheirWorkloads) {
    for (int n = 1; n <= 5; ++n) {
        app.model.workloads[n].xetaPathLength = 10 + n;
        app.model.workloads[n].yotaPathLength = 20 + n;
    }
    select(s2(), "sel", 1);
    run(EditCommand::Cut, "screen2s");
    EXPECT_EQ(workloadNames(1, 4), (std::vector<std::string>{"WKL1", "WKL3", "WKL4", "WKL5"}));
    EXPECT_EQ(app.model.workloads[2].xetaPathLength, 13);
    EXPECT_EQ(app.model.workloads[2].yotaPathLength, 23);
    // Only four rows are in use after the cut, so the fifth row's number field is hidden.
    EXPECT_TRUE(s2()->row(4).wklnum->isHidden());
    EXPECT_EQ(s1()->numwkl()->currentText(), "4");
    select(s2(), "sel", 3);
    run(EditCommand::Insert, "screen2s");
    EXPECT_EQ(app.model.workloads[5].name.trimmed(), "WKL2");
    EXPECT_EQ(app.model.workloads[5].xetaPathLength, 12);
    EXPECT_EQ(app.model.workloads[5].yotaPathLength, 22);
}

// Each case is a refused command. It must show its reason with only an OK button, beep only where
// `beep` is set, and leave the counts, the stored names and both clipboards as they were.
TEST_F(EditCommandsTest, RefusalsShowWhyBeepWhereDueAndChangeNothing) {
    struct Case {
        const char* what;
        const char* active;
        EditCommand command;
        int workloads;
        std::int16_t workloadSelection, lparSelection;
        const char* title;
        const char* text;
        bool beep;
    } cases[] = {
        {"configuration screen", "screen1s", EditCommand::Copy, 5, 0, 1, "Invalid Function",
         "Edit Function only Valid for Workload and LPAR Screens", false},
        {"last workload", "screen2s", EditCommand::Cut, 1, 0, 1, "Invalid",
         "Cannot Cut last remaining Workload", true},
        {"empty clipboard", "screen2s", EditCommand::Insert, 5, 0, 1, "Invalid",
         "No Workloads copied to Clipboard", true},
        // A selection beyond the rows in use (the count was lowered) is no selection.
        {"stale workload", "screen2s", EditCommand::Insert, 5, 7, 1, "Invalid Function",
         "One Workload must be Selected to use Edit Function", false},
        {"stale LPAR", "screen3s", EditCommand::Cut, 5, 0, 9, "Invalid Function",
         "One LPAR must be Selected to use Edit Function", false},
        {"LPAR 1", "screen3s", EditCommand::Copy, 5, 0, 0, "Invalid", "Cannot Cut/Copy LPAR # 1", false},
        {"main window", "mdistart", EditCommand::Insert, 5, 0, 1, "Invalid", "No LPARs copied to Clipboard",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fillWorkloads(app.model, c.workloads);
        fillAll();
        // Text typed into row 0 is the probe for "nothing stored": if a refused command stored the
        // page, workload 1 would no longer be WKL1.
        child<QLineEdit>(s2(), "wklname_0")->setText("typed");
        app.rows.workload = c.workloadSelection;
        app.rows.lpar = c.lparSelection;
        const int beeps = port.beeps;
        run(c.command, c.active);
        expectOnlyMessage(c.title, c.text);
        EXPECT_EQ(port.beeps, beeps + (c.beep ? 1 : 0));
        EXPECT_EQ(app.model.configuration.workloadCount, c.workloads);
        EXPECT_EQ(app.model.configuration.lparRows, 3);
        EXPECT_EQ(app.model.workloads[1].name.trimmed(), "WKL1"); // nothing stored
        // Both full flags are summed, so a single check covers both clipboards staying empty.
        EXPECT_EQ(app.workloadClipboard.full + app.lparClipboard.full, 0);
    }
}

// With 16 LPARs, the second page holds only LPAR 16. Cutting it leaves 15 rows in use, which fit
// on one page, so the screen goes back to the page starting at LPAR 1. lparCount stays 16 while
// lparRows drops.
TEST_F(EditCommandsTest, LparCutOfTheLastPagesOnlyLparShowsThePageBefore) {
    fillLpars(app.model, 16);
    fillAll();
    s3()->nextButton()->click();
    select(s3(), "lpsel", 0);
    run(EditCommand::Cut, "screen3s");
    EXPECT_EQ(app.model.configuration.lparRows, 15);
    EXPECT_EQ(app.model.configuration.lparCount, 16);
    EXPECT_EQ(s1()->numlpars()->currentText(), "15");
    EXPECT_EQ(s3()->firstShown(), 1);
    EXPECT_EQ(app.rows.lpar, -1);
    EXPECT_EQ(app.lparClipboard.name, "LP16");
    // Insert after LPAR 1 makes the record LPAR 2; an XETA screen in front edits the general table.
    select(s3(), "lpsel", 0);
    // Row 0 on the first page is LPAR 1, so the clipboard record becomes LPAR 2 and LP2 moves down
    // to 3.
    run(EditCommand::Insert, "xlparscr");
    EXPECT_EQ(app.model.lpars[2].name, "LP16");
    EXPECT_EQ(app.model.lpars[3].name, "LP2");
    EXPECT_EQ(s3()->row(1).lpnm->text(), "LP16");
    EXPECT_EQ(app.model.configuration.lparRows, 16);
}

TEST_F(EditCommandsTest, AnLparDeletedBeforeTheSelectedOneLeavesCutOnTheSelectedLpar) {
    fillLpars(app.model, 6);
    fillAll();
    select(s3(), "lpsel", 4); // LP5
    select(s3(), "lpdel", 1); // LP2 goes; LP5 becomes LPAR 4
    // After the delete the list is LP1, LP3, LP4, LP5, LP6. Cut must take LP5, now the fourth
    // LPAR, which leaves LP6 in slot 4.
    run(EditCommand::Cut, "screen3s");
    EXPECT_EQ(app.lparClipboard.name, "LP5");
    EXPECT_EQ(app.model.lpars[4].name, "LP6");
}

} // namespace
} // namespace quellsim::test
