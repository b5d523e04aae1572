// The XETA and YOTA definition screens: configuration fills and rules, the processor grid, the
// path-length pages and the LPAR pages with their row operations.
#include <QRadioButton>
#include <QTableWidget>

#include "model/specialty_config.h"
#include "screens/general/multiplier_dialogs.h"
#include "screens_fixture.h"
#include "shell/processor_grid.h"
#include "support/field_look.h"
#include "support/grid_keys.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// Sets one specialty type up as available, with a description that differs by type so each check
// can tell XETA from YOTA. It fills every LPAR slot up to kMaxLpars, not only the first lparRows.
// Rows that appear when a count grows therefore carry known names such as "XL4".
void fillSpecialty(Model& m, int type, int lparRows) {
    SpecialtyConfiguration& s = specialtyConfiguration(m, type);
    s.available = 1;
    s.cpuDescription = type == kXetaType ? "QX-8" : "QY-6";
    s.cpuSpeed = 300;
    s.cpuCount = 8;
    s.lparCount = static_cast<std::int16_t>(lparRows);
    s.lparRows = static_cast<std::int16_t>(lparRows);
    s.lparOverhead = 7;
    LparTable& t = lparTable(m, type);
    // Weights and MIPS grow with the slot number. For example, LPAR 3 gets weight 15 and MIPS 30;
    // the X-button test scales that 30 by 1.5 to 45.
    for (int i = 1; i <= kMaxLpars; ++i) {
        t[i].name = (type == kXetaType ? "XL" : "YL") + std::to_string(i);
        t[i].logicalCpus = 2;
        t[i].weight = 5.0f * i;
        t[i].mips = 10.0 * i;
        t[i].capped = "N";
    }
    // Gives workload i a XETA path length of i and a YOTA path length of 2i. For example, workload
    // 2 gets 2.0 and 4.0. Later checks such as "4.0000" after a delete rest on this.
    for (int i = 1; i <= kMaxWorkloads; ++i)
        (type == kXetaType ? m.workloads[i].xetaPathLength : m.workloads[i].yotaPathLength) =
            (type == kXetaType ? 1.0 : 2.0) * i;
}

// Adds both specialty types, each with 3 LPAR rows, to the general model of ScreensTest.
class SpecialtyScreensTest : public ScreensTest {
  protected:
    SpecialtyScreensTest() {
        fillSpecialty(app.model, kXetaType, 3);
        fillSpecialty(app.model, kYotaType, 3);
        // The general overhead is 5, while each specialty overhead is 7. A check can then see
        // which of the two a screen shows or stores.
        app.model.configuration.lparOverhead = 5;
    }
    // Fills the general screens first, then both specialty configuration screens. It clears the
    // changed flag afterwards, so a test sees only the changes its own steps make.
    void fillEverything() {
        fillAll();
        FillXetaConfigurationScreen(app);
        FillYotaConfigurationScreen(app);
        app.model.changed = 0;
    }
    // Each accessor looks up the screen of the given type, XETA or YOTA.
    SpecialtyConfigScreen* config(int type) { return specialtyConfigScreen(app, type); }
    SpecialtyWorkloadScreen* workloads(int type) { return specialtyWorkloadScreen(app, type); }
    SpecialtyLparScreen* lpars(int type) { return specialtyLparScreen(app, type); }

    // Types a text into a field or count box and leaves it with Tab.
    void typeInto(QWidget* screen, QWidget* field, const QString& text) {
        // Selecting all first makes the typed text replace the shown value instead of adding to
        // it. The Tab press makes the field's leave handling run, which is where the screens check
        // and store a value.
        focus(screen, field);
        auto* edit = qobject_cast<QLineEdit*>(field);
        // An editable combo box takes its selection through its line edit, so the count boxes are
        // handled through that line edit.
        if (auto* combo = qobject_cast<QComboBox*>(field))
            edit = combo->lineEdit();
        edit->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Counts the rows out of kRows whose LPAR number is visible, which is how many LPAR rows the
    // page currently shows.
    int lparRowsShown(SpecialtyLparScreen* s) {
        int shown = 0;
        for (int r = 0; r < SpecialtyLparScreen::kRows; ++r)
            shown += s->row(r).LPNUM->isHidden() ? 0 : 1;
        return shown;
    }
};

// Each case refills the model first. A case for a type that is not available leaves that type's
// defaults in the model, and those defaults would otherwise carry into the next case.
TEST_F(SpecialtyScreensTest, FillShowsTheConfigurationOrTheDefaultsOfATypeNotAvailable) {
    struct Case {
        int type;
        bool available;
        const char* description;
        const char* speed;
        const char* cpus;
    } cases[] = {
        {kXetaType, true, "QX-8                ", "300.00", "8"},
        {kXetaType, false, "Q226-T10            ", "482.00", "1"},
        {kYotaType, true, "QY-6                ", "300.00", "8"},
        {kYotaType, false, "Q334-V20            ", "650.00", "1"},
    };
    // Descriptions are padded to 20 characters and speeds are shown with two decimals. With the
    // type not available, the screen and the model both show the type's defaults and a CPU count
    // of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " available " << c.available);
        fillSpecialty(app.model, c.type, 3);
        specialtyConfiguration(app.model, c.type).available = c.available ? 1 : 0;
        // With the LPAR count set to 0, the count box must show "0" whether the type is available
        // or not.
        specialtyConfiguration(app.model, c.type).lparCount = 0;
        FillSpecialtyConfigurationScreen(app, c.type);
        SpecialtyConfigScreen* s = config(c.type);
        EXPECT_EQ(s->cpudescr()->text().toStdString(), c.description);
        EXPECT_EQ(s->cpuspeed()->text().toStdString(), c.speed);
        EXPECT_EQ(s->numcpus()->currentText().toStdString(), c.cpus);
        EXPECT_EQ(s->numlpars()->currentText(), "0");
        EXPECT_EQ(s->availability()->yesChosen(), c.available);
        // Only the fields that describe the processor follow the Y/N choice. The line at 258 and
        // the availability pair stay enabled, so the user can switch the type back on.
        for (QWidget* w : {static_cast<QWidget*>(s->cpudescr()), static_cast<QWidget*>(s->cpuspeed()),
                           static_cast<QWidget*>(s->numcpus()), static_cast<QWidget*>(s->numlpars()),
                           child(s, "sel"), child(s, "label1_1"), child(s, "label1_4")})
            EXPECT_EQ(w->isEnabled(), c.available) << w->objectName().toStdString();
        EXPECT_TRUE(child(s, "label1_0")->isEnabled());
        EXPECT_TRUE(s->availability()->isEnabled());
        // A type not available keeps the defaults in the model too.
        const SpecialtyConfiguration& cfg = specialtyConfiguration(app.model, c.type);
        EXPECT_EQ(cfg.cpuDescription.str(), c.description);
        // The fill also puts the first pages of the type's workload and LPAR screens up.
        EXPECT_EQ(workloads(c.type)->firstShown(), 1);
        EXPECT_EQ(lpars(c.type)->firstShown(), 1);
        // The LPAR screen shows the specialty overhead of 7, not the general 5.
        EXPECT_EQ(lpars(c.type)->lpohper()->text(), "7");
    }
    // Only the XETA screen has the crossover pair; the YOTA screen has neither the pair nor an
    // Option3 button.
    EXPECT_EQ(config(kYotaType)->crossover(), nullptr);
    EXPECT_EQ(config(kYotaType)->findChild<QWidget*>("Option3"), nullptr);
}

// A type set to N greys out its configuration screen's fields, the count boxes too: they look
// switched off, not blue on white as a field that takes typing; Y shows them as fields again.
TEST_F(SpecialtyScreensTest, FieldsOfATypeSetToNLookSwitchedOff) {
    fillEverything();
    for (int type : {kXetaType, kYotaType}) {
        SCOPED_TRACE(type == kXetaType ? "XETA" : "YOTA");
        SpecialtyConfigScreen* s = config(type);
        // The focus, whose red would hide the blue, on the Y/N pair.
        focus(s, s->availability()->yes());
        // The sequence N, Y, N checks both directions and that greying out works again after a Y.
        for (const bool on : {false, true, false}) {
            SCOPED_TRACE(on ? "Y" : "N");
            // Option1 is Y and Option2 is N.
            child<QRadioButton>(s, on ? "Option1" : "Option2")->click();
            for (QWidget* field :
                 {static_cast<QWidget*>(s->cpudescr()), static_cast<QWidget*>(s->cpuspeed()),
                  static_cast<QWidget*>(s->numcpus()), static_cast<QWidget*>(s->numlpars())}) {
                SCOPED_TRACE(field->objectName().toStdString());
                ASSERT_TRUE(field->isVisible());
                EXPECT_EQ(field->isEnabled(), on);
                expectLooksTyping(field, on);
            }
        }
    }
}

TEST_F(SpecialtyScreensTest, AvailabilityAndXetaOptionsWriteTheModelAtOnce) {
    fillEverything();
    SpecialtyConfigScreen* x = config(kXetaType);
    // The typed speed is not stored. It is used only to show that switching off and on again keeps
    // the text on the screen.
    x->cpuspeed()->setText("123.00");
    app.model.changed = 0;
    // Choosing N writes availability 0 to the model and sets the changed flag at once, without any
    // store step.
    child<QRadioButton>(x, "Option2")->click();
    EXPECT_EQ(app.model.xeta.available, 0);
    EXPECT_EQ(app.model.changed, 1);
    EXPECT_FALSE(x->cpuspeed()->isEnabled());
    child<QRadioButton>(x, "Option1")->click();
    EXPECT_EQ(app.model.xeta.available, 1);
    EXPECT_EQ(x->cpuspeed()->text(), "123.00"); // N then Y keeps what was there
    EXPECT_TRUE(x->cpuspeed()->isEnabled());

    // With crossover N the honour-priority pair can still be set.
    EXPECT_FALSE(x->crossover()->yesChosen());
    EXPECT_TRUE(child(x, "Option5")->isEnabled());
    child<QRadioButton>(x, "Option5")->click();
    EXPECT_EQ(app.model.xeta.honorPriority, 1);
    child<QRadioButton>(x, "Option3")->click();
    EXPECT_EQ(app.model.xeta.crossover, 1);
    child<QRadioButton>(x, "Option4")->click();
    EXPECT_EQ(app.model.xeta.crossover, 0);
    EXPECT_EQ(app.model.xeta.honorPriority, 1);
}

TEST_F(SpecialtyScreensTest, ProcessorGridPicksByMouseIntoTheModelAndBySpaceIntoTheFields) {
    // Rows 0 and 2 share the description QX-4, and row 1 has a blank CPU count. The total of 880.0
    // MIPS over 4 CPUs gives the speed of 220.00 that the checks expect.
    for (const char* d : {"QX-4", "QX-BLANK", "QX-4"}) {
        ProcessorRow row;
        row.description = d;
        row.cpuCount = std::string(d) == "QX-BLANK" ? "  " : " 4";
        row.totalMips = "   880.0";
        app.processors.xeta.add(row);
    }
    app.model.xeta.cpuDescription = "QX-4";
    fillEverything();
    SpecialtyConfigScreen* x = config(kXetaType);
    // Load puts the last row of that description on top, the S button the first.
    EXPECT_EQ(x->cputable()->currentRow(), 2);
    x->cpudescr()->setText("QX-4");
    child<QPushButton>(x, "sel")->click();
    EXPECT_FALSE(x->cputable()->isHidden());
    EXPECT_EQ(app.processors.currentRow, 1);

    // A row whose count is blank picks nothing, by mouse or by space.
    for (bool mouse : {true, false}) {
        x->cputable()->show();
        x->cputable()->setCurrentCell(1, 0);
        if (mouse)
            emit x->cputable()->cellClicked(1, 0);
        else
            QTest::keyClick(x->cputable(), Qt::Key_Space);
        EXPECT_TRUE(x->cputable()->isHidden());
        EXPECT_EQ(x->numcpus()->currentText(), "8");
        EXPECT_EQ(app.model.xeta.cpuCount, 8);
    }

    // The space pick fills the fields only: count " 4", speed 880.0 / 4 = 220.00 and the
    // description padded to 12. The model keeps 8 CPUs and speed 300.
    x->cputable()->show();
    x->cputable()->setCurrentCell(0, 0);
    focus(x, x->cputable());
    QTest::keyClick(x->cputable(), Qt::Key_Space);
    EXPECT_EQ(x->numcpus()->currentText(), " 4");
    EXPECT_EQ(x->cpuspeed()->text(), "220.00");
    EXPECT_EQ(x->cpudescr()->text(), "QX-4        ");
    EXPECT_EQ(app.model.xeta.cpuCount, 8); // the space bar leaves the model to the next store
    EXPECT_EQ(app.model.xeta.cpuSpeed, 300);

    // A mouse pick writes the model at once. The description there is padded to 20, not 12, and
    // the changed flag is set.
    x->cputable()->show();
    x->cputable()->setCurrentCell(2, 0);
    emit x->cputable()->cellClicked(2, 0);
    EXPECT_EQ(app.model.xeta.cpuCount, 4);
    EXPECT_EQ(app.model.xeta.cpuSpeed, 220);
    EXPECT_EQ(app.model.xeta.cpuDescription, "QX-4                ");
    EXPECT_EQ(app.model.changed, 1);
}

// The three rows give row 1 a speed of 3181.2 / 8 = 397.65, which is the speed checked after the
// pick.
TEST_F(SpecialtyScreensTest, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    // The CPU counts start with blanks: a search on the space would move to the next row.
    for (ProcessorList* list : {&app.processors.xeta, &app.processors.yota})
        for (ProcessorRow row :
             {ProcessorRow{"Q226-T14", " 6", "  2530.5"}, ProcessorRow{"Q226-T15", " 8", "  3181.2"},
              ProcessorRow{"Q334-V20", " 1", "   650.0"}})
            list->add(row);
    fillEverything();
    for (int type : {kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        SpecialtyConfigScreen* screen = config(type);
        QPushButton* sel = openGridFromSel(screen);
        ASSERT_TRUE(screen->cputable()->isVisible());
        // Picks row 1 through the space bar. The table must then close and the focus must return
        // to the S button that opened it.
        spacePick(screen->cputable(), 1, 1);
        EXPECT_EQ(screen->cpudescr()->text(), "Q226-T15    ");
        EXPECT_EQ(screen->numcpus()->currentText(), " 8");
        EXPECT_EQ(screen->cpuspeed()->text(), "397.65");
        EXPECT_TRUE(screen->cputable()->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), sel);
        screen->hide();
    }
}

// LPARs 1 to 40 each have 6 logical CPUs. The page starting at 31 is shown so the test can see
// whether a count change refills it.
TEST_F(SpecialtyScreensTest, CpuCountIsKeptInRangeAndLowersLogicalCps) {
    app.model.yota.lparRows = app.model.yota.lparCount = 40;
    for (int i = 1; i <= 40; ++i)
        app.model.yotaLpars[i].logicalCpus = 6;
    fillEverything();
    SpecialtyConfigScreen* y = config(kYotaType);
    FillYotaLparScreenPage(app, 31);
    // The cases run in order on the same screen, so each starts from the count the previous one
    // left. The count is kept between 1 and 64. A value that cannot be read shows as " 1".
    struct Case {
        const char* typed;
        const char* shown;
        float logical;
        int page;
    } cases[] = {
        {"70", "64", 6, 31},   // lowers nothing, refills nothing
        {"1E10", "64", 6, 31}, // far out of range ends at the limit
        {"4", "4", 4, 16},     // lowered: the page starting at 16 comes back
        {"0", " 1", 1, 16},    {"abc", " 1", 1, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(y, y->numcpus(), c.typed);
        EXPECT_EQ(y->numcpus()->currentText().toStdString(), c.shown);
        EXPECT_EQ(app.model.yotaLpars[40].logicalCpus, c.logical);
        EXPECT_EQ(lpars(kYotaType)->firstShown(), c.page);
    }
    // Lowering the YOTA count leaves the XETA LPARs at their filled 2 logical CPUs.
    EXPECT_EQ(app.model.xetaLpars[1].logicalCpus, 2); // the other type is not touched
}

TEST_F(SpecialtyScreensTest, LparCountGrowsByCopiesAndEndsAtSixty) {
    fillEverything();
    SpecialtyConfigScreen* x = config(kXetaType);
    // Growing from 3 to 5 rows copies the last row, now named THIRD, into LPARs 4 and 5. LPAR 2
    // keeps its own name.
    app.model.xetaLpars[3].name = "THIRD";
    typeInto(x, x->numlpars(), "5");
    EXPECT_EQ(app.model.xeta.lparRows, 5);
    EXPECT_EQ(app.model.xetaLpars[4].name, "THIRD");
    EXPECT_EQ(app.model.xetaLpars[5].name, "THIRD");
    EXPECT_EQ(app.model.xetaLpars[2].name, "XL2");
    EXPECT_EQ(lparRowsShown(lpars(kXetaType)), 5);
    struct Case {
        const char* typed;
        const char* shown;
        int rows;
    } cases[] = {
        {"3", "3", 3}, {"0", "0", 1}, {"75", "60", 60}, {"2", "2", 2}, {"65537", "60", 60}, {"-2", "0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(x, x->numlpars(), c.typed);
        EXPECT_EQ(x->numlpars()->currentText().toStdString(), c.shown);
        EXPECT_EQ(app.model.xeta.lparRows, c.rows);
        EXPECT_EQ(lpars(kXetaType)->firstShown(), 1);
    }
    // Grown from a single row, every new row repeats LPAR 1.
    EXPECT_EQ(app.model.xetaLpars[5].name, "XL1");
    // The count as entered is the gathering's: still 3 until then.
    EXPECT_EQ(app.model.xeta.lparCount, 3);
}

// There are 23 workloads, so the second page holds workloads 21 to 23. YOTA path lengths are 2i,
// so row 0 shows "2.0000", and a path length of 0 shows ".0000".
TEST_F(SpecialtyScreensTest, WorkloadPagesShowTheTypesPathLength) {
    fillWorkloads(app.model, 23);
    fillSpecialty(app.model, kYotaType, 3);
    app.model.workloads[2].transactionType = "B";
    app.model.workloads[2].userCount = 2.5f;
    app.model.workloads[3].yotaPathLength = 0;
    // The user count is shown as "2.50" for the type-B workload. For the type-M workload, 12.6 is
    // shown as "13".
    app.model.workloads[4].userCount = 12.6f;
    app.model.workloads[4].transactionType = "M";
    fillEverything();
    SpecialtyWorkloadScreen* y = workloads(kYotaType);
    EXPECT_EQ(child<QLineEdit>(y, "plnth_0")->text(), "2.0000");
    EXPECT_EQ(child<QLineEdit>(y, "plnth_2")->text(), ".0000");
    EXPECT_EQ(child<QLineEdit>(y, "numterm_1")->text(), "2.50");
    EXPECT_EQ(child<QLineEdit>(y, "numterm_3")->text(), "13");
    EXPECT_EQ(child<QLineEdit>(y, "wklname_0")->text(), "WKL1");
    EXPECT_EQ(child<QLineEdit>(workloads(kXetaType), "plnth_0")->text(), "1.0000");
    EXPECT_EQ(y->nextButton()->text(), "Next");
    EXPECT_FALSE(y->nextButton()->isHidden());
    // The arrival rate on a path-length screen is not editable.
    EXPECT_FALSE(child<QLineEdit>(y, "arriv_0")->isEnabled());

    // Next pages this screen and the general one, not the other specialty screen.
    y->nextButton()->click();
    // Pages hold 20 workloads, so the second page starts at 21. The XETA screen stays on page 1.
    EXPECT_EQ(y->firstShown(), 21);
    EXPECT_EQ(s2()->firstShown(), 21);
    EXPECT_EQ(workloads(kXetaType)->firstShown(), 1);
    EXPECT_EQ(y->nextButton()->text(), "Back");
    // The last page shows 3 rows. The button reads Back and sits directly below the last visible
    // row, row 2.
    EXPECT_TRUE(y->row(3).wklnum->isHidden());
    EXPECT_EQ(y->nextButton()->y(), y->row(2).wklname->geometry().bottom() + 1);
    // With the general screen on page 2 but this one on page 1, Next brings both to page 1.
    workloads(kXetaType)->nextButton()->click();
    EXPECT_EQ(s2()->firstShown(), 1);
    EXPECT_EQ(workloads(kXetaType)->firstShown(), 1);

    // Up to 20 workloads: one page, no button; a page beyond them shows no row.
    fillWorkloads(app.model, 20);
    FillYotaWorkloadScreenPage(app, 1);
    EXPECT_TRUE(y->nextButton()->isHidden());
    FillYotaWorkloadScreenPage(app, 21);
    EXPECT_TRUE(y->row(0).wklnum->isHidden());
    EXPECT_TRUE(y->nextButton()->isHidden());
}

// Row 1 is workload 2. Both the general arrival rate and the XETA path length are stored by the
// paging before the pages change.
TEST_F(SpecialtyScreensTest, PagingAPathLengthScreenKeepsWhatWasTypedOnTheGeneralScreen) {
    fillWorkloads(app.model, 25);
    fillEverything();
    // Typed on the general workload screen, not yet stored, then paged from a specialty screen.
    s2()->row(1).arriv->setText("77.00");
    child<QLineEdit>(workloads(kXetaType), "plnth_1")->setText("9.5");
    workloads(kXetaType)->nextButton()->click();
    EXPECT_EQ(app.model.workloads[2].arrivalRate, 77.0);
    EXPECT_EQ(app.model.workloads[2].xetaPathLength, 9.5);
    EXPECT_EQ(s2()->firstShown(), 21);
}

// After Next, row 1 is workload 22, whose XETA path length is 22 from fillSpecialty.
TEST_F(SpecialtyScreensTest, PathLengthReachesTheModelWhenLeft) {
    fillWorkloads(app.model, 25);
    fillEverything();
    SpecialtyWorkloadScreen* x = workloads(kXetaType);
    x->nextButton()->click();
    app.model.changed = 0;
    // Moving through a box without typing stores its shown value and changes nothing.
    focus(x, x->row(1).plnth);
    QTest::keyClick(x->row(1).plnth, Qt::Key_Tab);
    EXPECT_EQ(app.model.workloads[22].xetaPathLength, 22);
    EXPECT_EQ(app.model.changed, 0);
    // Only the leading number is kept: "1.25x" stores 1.25, and "abc" stores 0. A value that
    // differs sets the changed flag.
    typeInto(x, x->row(1).plnth, "1.25x");
    EXPECT_EQ(app.model.workloads[22].xetaPathLength, 1.25);
    typeInto(x, x->row(2).plnth, "abc");
    EXPECT_EQ(app.model.workloads[23].xetaPathLength, 0);
    EXPECT_EQ(app.model.changed, 1);
    // Enter is no line break and does not leave the box.
    focus(x, x->row(0).plnth);
    QTest::keyClick(x->row(0).plnth, Qt::Key_Return);
    EXPECT_TRUE(x->row(0).plnth->hasFocus());

    // Row 0 of the second page is workload 21. The path-length help names the workload number,
    // unlike the LPAR help at 728, which names the row.
    const auto lines = f1Lines(x, x->row(0).plnth);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Field Name =>Path Length - (Workload #21)");
    EXPECT_EQ(lines[3], "For batch workloads, this is the average # of instructions between I/O operations.");
}

TEST_F(SpecialtyScreensTest, NamesTypedOnTheGeneralScreenShowOnBothPathLengthScreens) {
    fillEverything();
    // The name has not been stored, yet both specialty screens already show it in the same row.
    s2()->row(2).wklname->setText("NEWNAME");
    EXPECT_EQ(workloads(kXetaType)->row(2).wklname->text(), "NEWNAME");
    EXPECT_EQ(workloads(kYotaType)->row(2).wklname->text(), "NEWNAME");
}

TEST_F(SpecialtyScreensTest, WorkloadRowButtonsRefillThePathLengthPages) {
    fillEverything();
    // Deleting workload 1 leaves 4 workloads, and both specialty pages refill. Row 0 becomes
    // workload 2, with a YOTA path length of 2 × 2 = 4.0000, and row 4 is hidden.
    child<QPushButton>(s2(), "del_0")->click();
    EXPECT_EQ(app.model.configuration.workloadCount, 4);
    for (int type : {kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(workloads(type)->row(0).wklname->text(), "WKL2");
        EXPECT_TRUE(workloads(type)->row(4).wklnum->isHidden());
    }
    EXPECT_EQ(workloads(kYotaType)->row(0).plnth->text(), "4.0000");
}

TEST_F(SpecialtyScreensTest, LparPagesFillAndStoreTheTypesTable) {
    // The XETA CPU count is 4, which caps the logical CPUs stored below. LPAR 2's MIPS has three
    // decimals, to show rounding on display.
    app.model.xeta.cpuCount = 4;
    app.model.xetaLpars[2].mips = 12.345;
    app.model.xetaLpars[3].capped = "Y";
    fillEverything();
    SpecialtyLparScreen* x = lpars(kXetaType);
    EXPECT_EQ(x->lpohper()->text(), "7");
    // LPAR 1 has no MIPS box and no X button. The other rows do.
    EXPECT_TRUE(x->row(0).LPMIPS->isHidden());
    EXPECT_TRUE(x->row(0).mult->isHidden());
    EXPECT_FALSE(x->row(1).LPMIPS->isHidden());
    EXPECT_EQ(x->row(1).LPMIPS->text(), "12.35");
    EXPECT_TRUE(x->row(2).capping->yesChosen());
    EXPECT_EQ(lparRowsShown(x), 3);
    EXPECT_TRUE(x->nextButton()->isHidden());

    // Row 0 (LPAR 1) asks for 5 logical CPUs, more than the count of 4. Row 1 asks for exactly 4.
    x->row(0).LCPUNUM->setText("5");
    x->row(1).LCPUNUM->setText("4");
    x->row(1).lpnm->setText("RENAMED");
    x->row(1).capping->yes()->setChecked(true);
    x->lpohper()->setText("2.4");
    app.model.changed = 0;
    // The page store itself leaves the changed flag at 0. The over-count value is stored as 4 and
    // rewritten on the screen as " 4".
    StoreXetaLparScreenPage(app);
    EXPECT_EQ(app.model.changed, 0);
    EXPECT_EQ(app.model.xetaLpars[1].logicalCpus, 4.0f);
    EXPECT_EQ(x->row(0).LCPUNUM->text(), " 4");
    EXPECT_EQ(x->row(1).LCPUNUM->text(), "4"); // at the count: kept as typed
    EXPECT_EQ(app.model.xetaLpars[2].name, "RENAMED");
    EXPECT_EQ(app.model.xetaLpars[2].capped, "Y");
    // The MIPS value is stored from its shown text, so 12.345 comes back as 12.35.
    EXPECT_EQ(app.model.xetaLpars[2].mips, 12.35);
    EXPECT_EQ(app.model.xetaLpars[1].mips, 10); // LPAR 1's hidden box holds the model's value
    EXPECT_EQ(app.model.xeta.lparOverhead, 2.4);
    EXPECT_EQ(app.model.configuration.lparOverhead, 5); // the general overhead is another's
    EXPECT_EQ(app.model.yotaLpars[2].name, "YL2");
}

TEST_F(SpecialtyScreensTest, LparPagesBackAndNext) {
    // With 31 rows and 15 rows per page, the pages start at 1, 16 and 31.
    app.model.yota.lparRows = 31;
    fillEverything();
    SpecialtyLparScreen* y = lpars(kYotaType);
    EXPECT_TRUE(y->nextButton()->isEnabled());
    EXPECT_FALSE(y->backButton()->isEnabled());
    y->row(0).lpnm->setText("TYPED");
    y->nextButton()->click();
    EXPECT_EQ(app.model.yotaLpars[1].name, "TYPED"); // stored before paging
    EXPECT_EQ(y->firstShown(), 16);
    y->nextButton()->click();
    EXPECT_EQ(y->firstShown(), 31);
    EXPECT_EQ(lparRowsShown(y), 1);
    EXPECT_FALSE(y->nextButton()->isEnabled());
    // The last page shows only LPAR 31. The disabled Next button moves up directly under row 0.
    EXPECT_EQ(y->nextButton()->y(), y->row(0).lpnm->geometry().bottom() + 1);
    const int beeps = port.beeps;
    // A clicked signal sent to a disabled button beeps once and does not change the page. The same
    // happens for Back on the first page at 610.
    emit y->nextButton()->clicked();
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_EQ(y->firstShown(), 31);
    y->backButton()->click();
    y->backButton()->click();
    EXPECT_EQ(y->firstShown(), 1);
    emit y->backButton()->clicked();
    EXPECT_EQ(port.beeps, beeps + 2);
}

TEST_F(SpecialtyScreensTest, DeleteAndRepeatKeepTheCountBoxInStep) {
    app.model.xeta.lparRows = 5;
    fillEverything();
    SpecialtyLparScreen* x = lpars(kXetaType);
    // The weight typed for LPAR 5 is not stored yet. The repeat must store it before shifting the
    // rows.
    x->row(4).lpwt->setText("99.0");
    app.model.changed = 0;
    // Repeating LPAR 3 inserts a copy of it as LPAR 4 and moves LPARs 4 and 5 down to 5 and 6. The
    // count box on the configuration screen follows and shows 6.
    x->row(2).lprep->click(); // LPAR 3 of 5
    EXPECT_EQ(app.model.xeta.lparRows, 6);
    EXPECT_EQ(config(kXetaType)->numlpars()->currentText(), "6");
    EXPECT_EQ(app.model.xetaLpars[4].name, "XL3");
    EXPECT_EQ(app.model.xetaLpars[6].weight, 99.0f); // typed before, stored, moved down
    EXPECT_EQ(x->row(3).lpnm->text(), "XL3");
    EXPECT_EQ(app.model.changed, 1);

    // Deleting LPAR 1 moves every row up one. The new first row hides its MIPS box, as LPAR 1
    // always does here.
    x->row(0).lpdel->click(); // LPAR 1 goes; the former LPAR 2 is the modelled partition
    EXPECT_EQ(app.model.xeta.lparRows, 5);
    EXPECT_EQ(app.model.xetaLpars[1].name, "XL2");
    EXPECT_TRUE(x->row(0).LPMIPS->isHidden());
    EXPECT_EQ(config(kXetaType)->numlpars()->currentText(), "5");

    // The limits beep and store nothing.
    app.model.xeta.lparRows = 1;
    FillXetaLparScreenPage(app, 1);
    x->row(0).lpnm->setText("NOT STORED");
    const int beeps = port.beeps;
    x->row(0).lpdel->click();
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_EQ(app.model.xeta.lparRows, 1);
    EXPECT_EQ(app.model.xetaLpars[1].name, "XL2");
    app.model.xeta.lparRows = 60;
    FillXetaLparScreenPage(app, 1);
    x->row(0).lpnm->setText("NOT STORED");
    x->row(0).lprep->click();
    EXPECT_EQ(port.beeps, beeps + 2);
    EXPECT_EQ(app.model.xeta.lparRows, 60);
    EXPECT_EQ(app.model.xetaLpars[1].name, "XL2");

    // Delete of LPAR 16 of 16, alone on its page, goes back to the first page.
    app.model.xeta.lparRows = 16;
    FillXetaLparScreenPage(app, 16);
    x->row(0).lpdel->click();
    EXPECT_EQ(x->firstShown(), 1);
    EXPECT_TRUE(x->nextButton()->isHidden());
    EXPECT_EQ(config(kXetaType)->numlpars()->currentText(), "15");
}

TEST_F(SpecialtyScreensTest, LogicalCpsAreCappedAtTheTypedCpuCount) {
    fillEverything();
    SpecialtyLparScreen* y = lpars(kYotaType);
    // The XETA count of 20 must not affect the YOTA LPAR page, which is capped by its own
    // configuration screen.
    config(kXetaType)->numcpus()->setEditText("20");
    struct Case {
        const char* cpus;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"8", "12", "8.00"}, {"8", "8", "8"},  {"8", "7.5", "7.5"},
        {"8", "abc", "abc"}, {"", "12", "12"}, // an empty CP count is no count of 0
        {"x", "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cpus) + " / " + c.typed);
        config(kYotaType)->numcpus()->setEditText(c.cpus);
        typeInto(y, y->row(1).LCPUNUM, c.typed);
        EXPECT_EQ(y->row(1).LCPUNUM->text().toStdString(), c.shown);
    }
}

// An empty CPU count is gathered as 0. LPAR 1 keeps 2 logical CPUs, and LPAR 2 keeps the typed 3
// instead of being capped to 0.
TEST_F(SpecialtyScreensTest, AnEmptyCpuCountGatheredCapsNoLogicalCps) {
    fillEverything();
    config(kXetaType)->numcpus()->setEditText("");
    lpars(kXetaType)->row(1).LCPUNUM->setText("3");
    StoreAndValidateModel(app);
    EXPECT_EQ(app.model.xeta.cpuCount, 0);
    EXPECT_EQ(app.model.xetaLpars[1].logicalCpus, 2.0f);
    EXPECT_EQ(app.model.xetaLpars[2].logicalCpus, 3.0f);
}

TEST_F(SpecialtyScreensTest, TheXButtonScalesTheMipsShownOnItsOwnScreen) {
    fillEverything();
    SpecialtyLparScreen* y = lpars(kYotaType);
    EXPECT_TRUE(y->row(0).mult->isHidden());
    app.model.changed = 0;
    // Row 2 is LPAR 3, whose YOTA MIPS is 30. The dialog title names that LPAR number.
    y->row(2).mult->click();
    auto* dialog = registry->find<Multlpar>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "MIPS Multiplication Factor for LPAR #  3");
    EXPECT_EQ(app.model.changed, 1); // set by opening it, whatever comes next
    dialog->multfactor()->setText("1.5");
    // Return applies the factor 1.5 to the shown value only, so the box shows 45.00. The model of
    // both types keeps 30 until the page store at 707 writes 45.
    QTest::keyClick(dialog->multfactor(), Qt::Key_Return);
    EXPECT_EQ(y->row(2).LPMIPS->text(), "45.00");
    EXPECT_EQ(app.model.yotaLpars[3].mips, 30); // the page is the working copy
    EXPECT_EQ(app.model.xetaLpars[3].mips, 30);
    EXPECT_EQ(lpars(kXetaType)->row(2).LPMIPS->text(), "30.00");
    StoreYotaLparScreenPage(app);
    EXPECT_EQ(app.model.yotaLpars[3].mips, 45);
    registry->unload<Multlpar>();
    flushDeletes();
}

TEST_F(SpecialtyScreensTest, FocusHelpAndTheFirstRowsCapping) {
    app.model.xeta.lparRows = 20;
    fillEverything();
    SpecialtyLparScreen* x = lpars(kXetaType);
    // The page starting at 16 shows LPARs 16 to 20. Here row 0 has a visible MIPS box, unlike on
    // page 1.
    FillXetaLparScreenPage(app, 16);
    app.model.changed = 0;
    // Entering row 0's weight and MIPS boxes leaves the changed flag at 0. Entering row 2's MIPS
    // box sets it.
    focus(x, x->row(0).lpwt);
    focus(x, x->row(0).LPMIPS);
    EXPECT_EQ(app.model.changed, 0);
    focus(x, x->row(2).LPMIPS);
    EXPECT_EQ(app.model.changed, 1);

    // Help numbers the row by its place on the page, not by the LPAR.
    auto lines = f1Lines(x, x->row(2).lpwt);
    ASSERT_FALSE(lines.empty());
    // Row 2 on this page is LPAR 18, yet the help names LPAR # 3.
    EXPECT_EQ(lines[0], "Field Name => WEIGHTING FACTOR - (LPAR # 3)");
    // The logical-CPU help has 3 lines, and the last one describes the field.
    lines = f1Lines(x, x->row(0).LCPUNUM);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Description => # of logical CPUs allocated to this LPAR");

    // "N" chosen in the first row of the general LPAR screen is chosen on the XETA page.
    FillXetaLparScreenPage(app, 1);
    // Every capping pair is set to Y first, so the click on N in the general screen's first row is
    // the only change. That click then turns both specialty first rows to N.
    x->row(0).capping->choose(true);
    s3()->row(0).capping->choose(true);
    s3()->row(0).capping->no()->click();
    EXPECT_FALSE(x->row(0).capping->yesChosen());
    EXPECT_FALSE(lpars(kYotaType)->row(0).capping->yesChosen());
}

TEST_F(SpecialtyScreensTest, GatheringStoresTheSpecialtyScreensAndKeepsTheChangedFlag) {
    fillWorkloads(app.model, 30);
    fillEverything();
    SpecialtyConfigScreen* x = config(kXetaType);
    // The description is longer than the 18 characters kept. Gathering keeps 18 and pads the
    // stored value to 20.
    x->cpudescr()->setText("A DESCRIPTION LONGER THAN EIGHTEEN");
    x->cpuspeed()->setText("250.5");
    x->numcpus()->setEditText("6");
    x->numlpars()->setEditText("0");
    child<QRadioButton>(x, "Option3")->click();
    // Paging the XETA workload screen shows workloads 21 to 30, so plnth_0 is workload 21.
    workloads(kXetaType)->nextButton()->click();
    child<QLineEdit>(workloads(kXetaType), "plnth_0")->setText("42");
    lpars(kYotaType)->lpohper()->setText("9");
    lpars(kYotaType)->row(2).lpnm->setText("Y3");
    // The model's count of 3 differs from the box's "0", so the check at 764 shows that gathering
    // takes the box.
    app.model.xeta.lparCount = 3;
    app.model.changed = 0;

    // A successful gathering stores every specialty screen and leaves the changed flag as it found
    // it, at 0. Workload 1, which is not on the shown page, keeps its path length of 1.
    StoreAndValidateModel(app);
    EXPECT_EQ(app.run.statusCode, 0);
    EXPECT_EQ(app.model.changed, 0);
    EXPECT_EQ(app.model.xeta.cpuDescription, "A DESCRIPTION LONG  ");
    EXPECT_EQ(app.model.xeta.cpuSpeed, 250.5);
    EXPECT_EQ(app.model.xeta.cpuCount, 6);
    EXPECT_EQ(app.model.xeta.lparCount, 0);
    EXPECT_EQ(app.model.xeta.crossover, 1);
    EXPECT_EQ(app.model.workloads[21].xetaPathLength, 42);
    EXPECT_EQ(app.model.workloads[1].xetaPathLength, 1); // not on the page shown
    EXPECT_EQ(app.model.yota.lparOverhead, 9);
    EXPECT_EQ(app.model.yotaLpars[3].name, "Y3");
}

// Only the general screens were filled. Gathering must then take the specialty values from the
// model, so the XETA description keeps its 20-character padding.
TEST_F(SpecialtyScreensTest, GatheringFillsScreensNeverFilledFromTheModel) {
    fillAll();
    app.model.xeta.lparCount = 0;
    app.model.yota.cpuCount = 5;
    StoreAndValidateModel(app);
    EXPECT_EQ(app.model.xeta.lparCount, 0);
    EXPECT_EQ(app.model.yota.cpuCount, 5);
    EXPECT_EQ(app.model.xeta.cpuDescription, "QX-8                ");
    EXPECT_EQ(app.model.changed, 0);
}

TEST_F(SpecialtyScreensTest, CountSyncAppliesTheSpecialtyLparCounts) {
    fillEverything();
    config(kXetaType)->numlpars()->setEditText("5");
    // The YOTA count reads 0, and the model still keeps 1 row. A count of 99 is limited to 60, and
    // the box is rewritten to match.
    config(kYotaType)->numlpars()->setEditText("abc"); // no number reads 0, as the gathering reads it
    SyncModelCounts(app);
    // Growing from 3 to 5 rows copies LPAR 3 into LPARs 4 and 5, and the LPAR page shows 5 rows.
    EXPECT_EQ(app.model.xeta.lparRows, 5);
    EXPECT_EQ(app.model.xetaLpars[5].name, "XL3");
    EXPECT_EQ(lparRowsShown(lpars(kXetaType)), 5);
    EXPECT_EQ(app.model.yota.lparRows, 1);
    config(kYotaType)->numlpars()->setEditText("99");
    SyncModelCounts(app);
    EXPECT_EQ(app.model.yota.lparRows, 60);
    EXPECT_EQ(config(kYotaType)->numlpars()->currentText(), "60");

    // A grown workload count refills the path-length pages too.
    s1()->numwkl()->setEditText("7");
    SyncModelCounts(app);
    EXPECT_FALSE(workloads(kXetaType)->row(6).wklnum->isHidden());
    EXPECT_FALSE(workloads(kYotaType)->row(6).wklnum->isHidden());
}

TEST_F(SpecialtyScreensTest, ASaveReadsTheSpecialtyLparBoxAsItsOwnRuleDoes) {
    // Saved without leaving the box: the count sync and the gathering take the same count, and
    // the LPAR added is a copy of the last one, not a stale row.
    fillEverything();
    // Slots 4 and up are marked STALE, so a grown row taken from them instead of copied would
    // show.
    for (int i = 4; i <= kMaxLpars; ++i)
        app.model.xetaLpars[i].name = "STALE";
    // "4x" reads as 4 in both the count sync and the gathering. The new LPAR 4 is a copy of LPAR
    // 3.
    config(kXetaType)->numlpars()->setEditText("4x");
    SyncModelCounts(app);
    StoreAndValidateModel(app);
    ASSERT_EQ(app.run.statusCode, 0);
    EXPECT_EQ(app.model.xeta.lparCount, 4);
    EXPECT_EQ(app.model.xeta.lparRows, 4);
    EXPECT_EQ(app.model.xetaLpars[4].name, "XL3");
}

TEST_F(SpecialtyScreensTest, ExpandedTabSwitchesTheXetaScreensOnly) {
    fillEverything();
    // A control counts as a tab stop when its focus policy is Qt::StrongFocus.
    auto tabStop = [](QWidget* w) { return w->focusPolicy() == Qt::StrongFocus; };
    // Turning expanded tab on makes the listed XETA labels and LPAR numbers tab stops. The
    // workload label1_3 and the YOTA controls stay as they were, and turning it off removes the
    // XETA stops again.
    applyExpandedTab(app, true);
    EXPECT_TRUE(tabStop(child(config(kXetaType), "label1_6")));
    EXPECT_TRUE(tabStop(child(workloads(kXetaType), "label1_2")));
    EXPECT_FALSE(tabStop(child(workloads(kXetaType), "label1_3")));
    EXPECT_TRUE(tabStop(child(lpars(kXetaType), "LPNUM_4")));
    EXPECT_FALSE(tabStop(child(config(kYotaType), "label1_1")));
    EXPECT_FALSE(tabStop(child(lpars(kYotaType), "label1_1")));
    applyExpandedTab(app, false);
    EXPECT_FALSE(tabStop(child(config(kXetaType), "label1_6")));
    EXPECT_FALSE(tabStop(child(workloads(kXetaType), "label1_2")));
    EXPECT_FALSE(tabStop(child(lpars(kXetaType), "LPNUM_4")));
}

// What a run asks of the workload screens of each type: the first workload shown and a corrected
// path length, only on a screen that is loaded; nothing is created for the run.
TEST_F(SpecialtyScreensTest, ARunWritesPathLengthsOnlyIntoLoadedWorkloadScreens) {
    // Before any fill, each type reports first shown 0. Writing a path length then creates none of
    // the three workload screens.
    fillWorkloads(app.model, 25);
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(workloadScreenFirstShown(app, type), 0);
        showWorkloadPathLength(app, type, 0, "9.0000");
    }
    EXPECT_EQ(registry->find<Screen2s>(), nullptr);
    EXPECT_EQ(registry->find<Xworkl>(), nullptr);
    EXPECT_EQ(registry->find<Yworkl>(), nullptr);

    // The general and YOTA screens are on the page starting at 21, and the XETA screen is on page
    // 1. The first shown workload reported for each type must follow its own screen.
    FillWorkloadScreenPage(app, 21);
    FillXetaWorkloadScreenPage(app, 1);
    FillYotaWorkloadScreenPage(app, 21);
    const struct {
        int type;
        int first;
        QLineEdit* row1;
        QLineEdit* row0;
    } cases[] = {
        {kGeneralType, 21, registry->get<Screen2s>()->row(1).plnth, registry->get<Screen2s>()->row(0).plnth},
        {kXetaType, 1, registry->get<Xworkl>()->row(1).plnth, registry->get<Xworkl>()->row(0).plnth},
        {kYotaType, 21, registry->get<Yworkl>()->row(1).plnth, registry->get<Yworkl>()->row(0).plnth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString row0 = c.row0->text();
        EXPECT_EQ(workloadScreenFirstShown(app, c.type), c.first);
        // Row 1 receives a value that differs by type. A row index of kRows lies past the page and
        // writes nothing, and row 0 keeps its earlier text.
        showWorkloadPathLength(app, c.type, 1, std::to_string(c.type) + ".2500");
        showWorkloadPathLength(app, c.type, Screen2s::kRows, "7.0000"); // past the page: nothing
        EXPECT_EQ(c.row1->text().toStdString(), std::to_string(c.type) + ".2500");
        EXPECT_EQ(c.row0->text(), row0);
    }
}

} // namespace
} // namespace quellsim::test
