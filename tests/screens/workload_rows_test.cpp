// The workload screen's row buttons: Delete, Repeat, Select and their field help.
#include "screens_fixture.h"

namespace quellsim::test {
namespace {

// Fixture helpers: click finds a row button by its object name, which joins the button name and
// the zero-based row on the page, so "del" and 1 gives "del_1"; names reads model workloads from
// and to inclusive, trimmed; highlighted takes the row's arriv field as the witness of row
// selection.
class WorkloadRowsTest : public ScreensTest {
  protected:
    void click(const char* name, int row) {
        child<QPushButton>(s2(), QString("%1_%2").arg(name).arg(row))->click();
    }
    // Model workloads are numbered from 1 here, so names(1, 4) is the first four workloads; from
    // greater than to gives an empty vector.
    std::vector<std::string> names(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(app.model.workloads[i].name.trimmed());
        return out;
    }
    bool highlighted(int row) { return FieldConventions::of(s2()->row(row).arriv)->rowSelected(); }
};

TEST_F(WorkloadRowsTest, DeleteAndRepeatMoveWholeWorkloadsRefillAndClearTheSelection) {
    // A distinct value per workload in a field this screen does not show, so old workload 3's 103
    // reveals where the whole record moved.
    for (int n = 1; n <= 6; ++n)
        app.model.workloads[n].xetaPathLength = 100 + n;
    fillAll();
    click("sel", 4);
    ASSERT_EQ(app.rows.workload, 4);
    // What was typed on the page goes with its workload.
    child<QLineEdit>(s2(), "arriv_3")->setText("44");
    // Row 1 of the first page is the second workload, WKL2; the text typed in row 3 must be stored
    // before the records shift.
    click("del", 1);
    EXPECT_EQ(app.model.configuration.workloadCount, 4);
    EXPECT_EQ(names(1, 4), (std::vector<std::string>{"WKL1", "WKL3", "WKL4", "WKL5"}));
    // Old WKL4, shown in row 3 where 44 was typed, is now workloads[3] and carries the typed rate
    // with it.
    EXPECT_EQ(app.model.workloads[3].arrivalRate, 44);
    EXPECT_EQ(app.model.workloads[2].xetaPathLength, 103);
    EXPECT_EQ(s2()->row(1).wklname->text(), "WKL3");
    // Only four workloads remain, so the fifth row's number is hidden, and screen 1's workload
    // count follows the new count.
    EXPECT_TRUE(s2()->row(4).wklnum->isHidden());
    EXPECT_EQ(s1()->numwkl()->currentText(), "4");
    EXPECT_EQ(app.rows.workload, -1);
    EXPECT_FALSE(highlighted(3));

    click("sel", 0);
    // Repeat on row 3 (WKL5) inserts the copy right after it and clears the selection made just
    // before, as Delete did.
    click("rep", 3);
    EXPECT_EQ(app.model.configuration.workloadCount, 5);
    EXPECT_EQ(names(1, 5), (std::vector<std::string>{"WKL1", "WKL3", "WKL4", "WKL5", "WKL5"}));
    EXPECT_EQ(s2()->row(4).wklname->text(), "WKL5");
    EXPECT_EQ(s1()->numwkl()->currentText(), "5");
    EXPECT_EQ(app.rows.workload, -1);
    EXPECT_FALSE(highlighted(0));
}

// Each refused case types into row 0 first: a beep is the only effect, so the count is unchanged
// and the typed text is not stored either.
TEST_F(WorkloadRowsTest, RefusedDeleteAndRepeatOnlyBeep) {
    struct Case {
        const char* what;
        int count, limit;
        const char* button;
    } cases[] = {
        {"the only workload", 1, 40, "del"},
        {"at the limit", 40, 40, "rep"},
        {"at a small screen's limit", 15, 15, "rep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.model.workloadLimit = static_cast<std::int16_t>(c.limit);
        fillWorkloads(app.model, c.count);
        fillAll();
        child<QLineEdit>(s2(), "wklname_0")->setText("typed");
        // Beeps are compared with the count before the click, so earlier cases do not matter.
        const int beeps = port.beeps;
        click(c.button, 0);
        EXPECT_EQ(port.beeps, beeps + 1);
        EXPECT_EQ(app.model.configuration.workloadCount, c.count);
        EXPECT_EQ(app.model.workloads[1].name.trimmed(), "WKL1"); // nothing stored
    }
    // One below the limit Repeat works once.
    fillWorkloads(app.model, 14);
    fillAll();
    // The limit of 15 is left over from the last case, so with 14 workloads Repeat on the last row
    // reaches it.
    click("rep", 13);
    EXPECT_EQ(app.model.configuration.workloadCount, 15);
}

// Twenty-one workloads put workload 21 alone on the second page; deleting it leaves 20, which the
// first page holds, so that page is shown in full and the Next button goes.
TEST_F(WorkloadRowsTest, DeletingTheOnlyWorkloadOfTheSecondPageShowsTheFirst) {
    fillWorkloads(app.model, 21);
    fillAll();
    s2()->nextButton()->click();
    ASSERT_EQ(s2()->firstShown(), 21);
    click("del", 0);
    EXPECT_EQ(app.model.configuration.workloadCount, 20);
    EXPECT_EQ(s2()->firstShown(), 1);
    EXPECT_FALSE(s2()->row(19).wklnum->isHidden());
    EXPECT_TRUE(s2()->nextButton()->isHidden());
}

// Selecting row 4 moves the selection off row 2, and a second click on row 4 clears it to -1; each
// click also stores the page, so row 1's typed name reaches workloads[2] and is still shown after
// the refill.
TEST_F(WorkloadRowsTest, SelectTogglesOneWorkloadAndKeepsWhatWasTyped) {
    fillAll();
    click("sel", 2);
    click("sel", 4);
    EXPECT_EQ(app.rows.workload, 4);
    EXPECT_FALSE(highlighted(2));
    EXPECT_TRUE(highlighted(4));
    child<QLineEdit>(s2(), "wklname_1")->setText("typed");
    click("sel", 4);
    EXPECT_EQ(app.rows.workload, -1);
    EXPECT_FALSE(highlighted(4));
    click("sel", 0);
    EXPECT_EQ(child<QLineEdit>(s2(), "wklname_1")->text(), "typed");
    EXPECT_EQ(app.model.workloads[2].name.trimmed(), "typed");
}

// On the second page the button help counts the row's place on the page from 1, so del_0 says
// Workload # 1 although it is workload 21.
TEST_F(WorkloadRowsTest, ButtonHelpNumbersTheRowByItsPlaceOnThePage) {
    fillWorkloads(app.model, 25);
    fillAll();
    s2()->nextButton()->click();
    EXPECT_EQ(f1Lines(s2(), child(s2(), "del_0")),
              (std::vector<std::string>{"Field Name => Delete Pushbutton - (Workload # 1)", " ",
                                        "Description => Click or press enter to delete this workload"}));
    EXPECT_EQ(f1Lines(s2(), child(s2(), "mult_2")),
              (std::vector<std::string>{
                  "Field Name => Multiply Pushbutton - (Workload # 3)", " ",
                  "Description => Click or press enter to display multiplication screen for this workload"}));
    EXPECT_EQ(f1Lines(s2(), child(s2(), "rep_1")).front(),
              "Field Name => Repeat Pushbutton - (Workload # 2)");
    EXPECT_EQ(f1Lines(s2(), child(s2(), "sel_4")).front(),
              "Field Name => Select Pushbutton - (Workload # 5)");
}

} // namespace
} // namespace quellsim::test
