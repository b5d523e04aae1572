// The LPAR definition screen: pages, Delete, Repeat, Select, the logical-CP cap and field help.
#include <QRadioButton>

#include "screens_fixture.h"

namespace quellsim::test {
namespace {

using LparScreenTest = ScreensTest;

// A row counts as shown when its LPNUM field is visible; the loop covers all kRows places on the
// page.
int rowsShown(Screen3s* s) {
    int shown = 0;
    for (int r = 0; r < Screen3s::kRows; ++r)
        if (!s->row(r).LPNUM->isHidden())
            ++shown;
    return shown;
}

TEST_F(LparScreenTest, PagesBackAndNext) {
    struct Case {
        int rows, first;
        int shownFirst, shown;
        bool buttons, back, next;
    } cases[] = {
        {15, 1, 1, 15, false, false, false},
        {16, 1, 1, 15, true, false, true},
        {16, 16, 16, 1, true, true, false},
        {46, 31, 31, 15, true, true, true},
        {45, 31, 31, 15, true, true, false},
        {20, 46, 16, 5, true, true, false}, // a page beyond the rows in use shows the last page
        {0, 1, 1, 1, false, false, false},  // no rows in use still shows LPAR 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.rows << " first " << c.first);
        fillLpars(app.model, c.rows);
        // The page is filled directly at `first`, without clicking through Next, so start
        // positions that no button could reach are tested too.
        FillLparScreenPage(app, c.first);
        EXPECT_EQ(s3()->firstShown(), c.shownFirst);
        EXPECT_EQ(rowsShown(s3()), c.shown);
        EXPECT_EQ(!s3()->nextButton()->isHidden(), c.buttons);
        if (c.buttons) {
            EXPECT_EQ(s3()->backButton()->isEnabled(), c.back);
            EXPECT_EQ(s3()->nextButton()->isEnabled(), c.next);
        }
    }
    // The last case had 0 rows, and afterwards one row is counted as in use, matching the LPAR 1
    // row the screen still shows.
    EXPECT_EQ(app.model.configuration.lparRows, 1);
}

// Values come back as the fields hold them: a weight of 33.33 is stored as 33.3 and an overhead of
// 0.05 is stored as 0. LPAR 1's hidden MIPS field still stores 100.
TEST_F(LparScreenTest, LparOneHasNoMipsAndRoundTripsThroughTheMasks) {
    app.model.lpars[2].weight = 33.33f;
    app.model.configuration.lparOverhead = 0.05;
    fillAll();
    EXPECT_TRUE(child(s3(), "LPMIPS_0")->isHidden());
    EXPECT_TRUE(child(s3(), "mult_0")->isHidden());
    EXPECT_FALSE(child(s3(), "lpdel_0")->isHidden());
    EXPECT_FALSE(child(s3(), "LPMIPS_1")->isHidden());
    StoreLparScreenPage(app);
    EXPECT_FLOAT_EQ(app.model.lpars[2].weight, 33.3f);
    EXPECT_EQ(app.model.configuration.lparOverhead, 0);
    EXPECT_EQ(app.model.lpars[1].mips, 100);
}

// Row 1 is LPAR 2: typing 9 logical CPs stores 8, and the field is rewritten as " 8". The second
// option of row 2 stores capped "N" for LPAR 3. Storing the page on its own must not set the
// changed flag.
TEST_F(LparScreenTest, StoreCapsLogicalCpsAndKeepsTheChangedFlag) {
    fillAll();
    child<QLineEdit>(s3(), "LCPUNUM_1")->setText("9");
    child<QRadioButton>(s3(), "Option2_2")->click();
    app.model.changed = 0;
    StoreLparScreenPage(app);
    EXPECT_FLOAT_EQ(app.model.lpars[2].logicalCpus, 8.0f);
    EXPECT_EQ(child<QLineEdit>(s3(), "LCPUNUM_1")->text(), " 8");
    EXPECT_EQ(app.model.lpars[3].capped.str(), "N");
    EXPECT_EQ(app.model.changed, 0);
}

TEST_F(LparScreenTest, LeavingLogicalCpsCapsAtTheTypedCpuCount) {
    fillAll();
    // The CPU count is only typed on the configuration screen, not stored, yet leaving the
    // logical-CP field caps 6 at that 4.
    s1()->numcpus()->setEditText("4");
    QLineEdit* cpus = child<QLineEdit>(s3(), "LCPUNUM_0");
    focus(s3(), cpus);
    cpus->setText("6");
    QTest::keyClick(cpus, Qt::Key_Tab);
    EXPECT_EQ(cpus->text(), "4.00");
}

// 16 LPARs put only LPAR 16 on page 2. Deleting it leaves exactly one full page, so Next is
// hidden. Repeating row 14, which is LPAR 15, makes 16 rows again and needs the second page.
TEST_F(LparScreenTest, DeleteAndRepeat) {
    fillLpars(app.model, 16);
    fillAll();
    s3()->nextButton()->click();
    ASSERT_EQ(s3()->firstShown(), 16);
    // Deleting the only row of page 2 goes back to page 1.
    child<QPushButton>(s3(), "lpdel_0")->click();
    EXPECT_EQ(app.model.configuration.lparRows, 15);
    EXPECT_EQ(s3()->firstShown(), 1);
    EXPECT_TRUE(s3()->nextButton()->isHidden());
    EXPECT_EQ(s1()->numlpars()->currentText(), "15");
    // Repeating LPAR 15 on a full first page puts the copy on page 2.
    child<QPushButton>(s3(), "lprep_14")->click();
    EXPECT_EQ(app.model.configuration.lparRows, 16);
    EXPECT_EQ(app.model.lpars[16].name, "LP15");
    EXPECT_FALSE(s3()->nextButton()->isHidden());
}

// Deleting the only LPAR, and repeating when 60 rows are in use, are both refused with only a
// beep. The typed name shows that the page was not stored either.
TEST_F(LparScreenTest, RefusedOperationsOnlyBeep) {
    struct Case {
        int rows;
        const char* button;
    } cases[] = {{1, "lpdel_0"}, {60, "lprep_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        fillLpars(app.model, c.rows);
        fillAll();
        child<QLineEdit>(s3(), "lpnm_0")->setText("typed");
        const int beeps = port.beeps;
        child<QPushButton>(s3(), c.button)->click();
        EXPECT_EQ(port.beeps, beeps + 1);
        EXPECT_EQ(app.model.configuration.lparRows, c.rows);
        EXPECT_EQ(app.model.lpars[1].name, "LP1"); // nothing stored
    }
}

// app.rows.lpar holds the selected LPAR's zero-based place, so 4 is LP5. Repeating LPAR 1 inserts
// a row before LP5 and moves the selection from 3 back to 4. Repeating LP5 puts its copy after it,
// so the selection stays at 4. Clicking the same select button again clears the selection to -1.
TEST_F(LparScreenTest, SelectionHighlightsTogglesAndStaysWithTheSelectedLpar) {
    fillLpars(app.model, 6);
    fillAll();
    child<QPushButton>(s3(), "lpsel_4")->click();
    EXPECT_EQ(app.rows.lpar, 4);
    EXPECT_TRUE(FieldConventions::of(s3()->row(4).lpnm)->rowSelected());
    // Deleting LPAR 2 moves the selected LP5 up to number 4, and the highlight with it.
    child<QPushButton>(s3(), "lpdel_1")->click();
    EXPECT_EQ(app.rows.lpar, 3);
    EXPECT_EQ(s3()->row(3).lpnm->text(), "LP5");
    EXPECT_TRUE(FieldConventions::of(s3()->row(3).lpnm)->rowSelected());
    EXPECT_FALSE(FieldConventions::of(s3()->row(4).lpnm)->rowSelected());
    // Repeating LPAR 1 moves it down again; repeating the selected one leaves it where it is.
    child<QPushButton>(s3(), "lprep_0")->click();
    EXPECT_EQ(app.rows.lpar, 4);
    child<QPushButton>(s3(), "lprep_4")->click();
    EXPECT_EQ(app.rows.lpar, 4);
    // The selection is zero-based, hence the +1 to reach the model's LPAR number.
    EXPECT_EQ(app.model.lpars[app.rows.lpar + 1].name, "LP5");
    child<QPushButton>(s3(), "lpsel_4")->click();
    EXPECT_EQ(app.rows.lpar, -1);
    EXPECT_FALSE(FieldConventions::of(s3()->row(4).lpnm)->rowSelected());
}

TEST_F(LparScreenTest, SelectKeepsWhatWasTypedOnThePage) {
    fillAll();
    child<QLineEdit>(s3(), "lpnm_2")->setText("typed");
    // Selecting stores the page before it changes the highlight, so the typed name reaches LPAR 3
    // and stays in its field.
    child<QPushButton>(s3(), "lpsel_0")->click();
    EXPECT_EQ(child<QLineEdit>(s3(), "lpnm_2")->text(), "typed");
    EXPECT_EQ(app.model.lpars[3].name, "typed");
}

// After the delete only 2 rows are in use, so a selection at place 2 would point past the end; it
// has to be cleared.
TEST_F(LparScreenTest, DeletingTheSelectedLastLparLeavesNoStaleSelection) {
    fillAll();
    child<QPushButton>(s3(), "lpsel_2")->click();
    ASSERT_EQ(app.rows.lpar, 2);
    child<QPushButton>(s3(), "lpdel_2")->click();
    EXPECT_EQ(app.model.configuration.lparRows, 2);
    EXPECT_EQ(app.rows.lpar, -1);
}

// On the page starting at LPAR 16, row 2 is LPAR 18. The name help uses that number, while the
// weight and delete help number the row by its place, 3. The number takes two places, so 3 appears
// as " 3".
TEST_F(LparScreenTest, FieldHelpNumbersRowsByPlaceAndNamesByLpar) {
    fillLpars(app.model, 20);
    fillAll();
    s3()->nextButton()->click();
    EXPECT_EQ(f1Lines(s3(), child(s3(), "lpwt_2")),
              (std::vector<std::string>{"Field Name => WEIGHTING FACTOR - (LPAR # 3)", " ",
                                        "Description => The Weighting Factor for this LPAR"}));
    EXPECT_EQ(f1Lines(s3(), child(s3(), "lpnm_2")).front(), "Field Name =>LPAR Name - (LPAR #18)");
    EXPECT_EQ(f1Lines(s3(), child(s3(), "lpdel_2")).front(), "Field Name => Delete Pushbutton - (LPAR # 3)");
}

// Unlike the specialty pages, moving into a MIPS field is no edit here; the weight of any row but
// the first is. The MIPS help names the LPARs that take MIPS on this screen.
TEST_F(LparScreenTest, WeightFocusCountsAsAnEditAndMipsHelpSaysWhichLparsTakeMips) {
    // Focus moving into a MIPS field, or into the first row's weight, leaves the flag at 0; only
    // the weight of a later row sets it.
    fillLpars(app.model, 20);
    fillAll();
    app.model.changed = 0;
    focus(s3(), child<QLineEdit>(s3(), "LPMIPS_2"));
    focus(s3(), child<QLineEdit>(s3(), "lpwt_0"));
    EXPECT_EQ(app.model.changed, 0);
    focus(s3(), child<QLineEdit>(s3(), "lpwt_2"));
    EXPECT_EQ(app.model.changed, 1);
    const std::vector<std::string> help = f1Lines(s3(), child(s3(), "LPMIPS_2"));
    // The MIPS help is five lines long, and its fourth line names LPARs 2 through 30.
    ASSERT_EQ(help.size(), 5u);
    EXPECT_EQ(help[0], "Field Name => MIPS - (LPAR # 3)");
    EXPECT_EQ(help[3], "MIPS can only be entered for LPARS # 2 thru 30. The model always runs as");
}

} // namespace
} // namespace quellsim::test
