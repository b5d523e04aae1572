// The multiplication dialogs: what OK scales, the arrival-rate warning, Esc and Cancel, and the
// target staying the workload or LPAR that was chosen.
#include "model/row_ops.h"
#include "screens/general/multiplier_dialogs.h"
#include "screens_fixture.h"
#include "shell/screen_fit.h"
#include "support/fit_checks.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// The interval of 0.01 is set before the screens are filled, so the configuration screen shows
// "0.0100" and a small arrival rate is enough to trigger the warning.
class MultiplierTest : public ScreensTest {
  protected:
    MultiplierTest() {
        app.model.configuration.timeInterval = 0.01;
        fillAll();
    }
    // Finds the field named "<name>_<row>", where row is the place on the shown page, not the
    // workload or LPAR number.
    QLineEdit* field(QWidget* screen, const char* name, int row) {
        return child<QLineEdit>(screen, QString("%1_%2").arg(name).arg(row));
    }
    // Types a factor into an open dialog and presses Enter.
    void enterFactor(MultiplierDialog* dialog, const QString& factor) {
        // Both checks are ASSERTs, so a dialog that failed to open or was already hidden stops the
        // test before Enter is pressed into nothing.
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        dialog->multfactor()->setText(factor);
        QTest::keyClick(dialog->multfactor(), Qt::Key_Return);
    }
    // The registry returns the one Multplier, so opening it again for any row hands back the same
    // object. The tests rely on this when they reuse an earlier pointer.
    Multplier* workloadDialog(int row) {
        child<QPushButton>(s2(), QString("mult_%1").arg(row))->click();
        return registry->find<Multplier>();
    }
    // k is the number the warning shows; the paging test shows it is the row's place plus one, not
    // the workload number.
    std::string warning(int k) {
        return "New Arrival Rate for Workload # " + std::to_string(k) +
               " Exceeds Maximum Recommended Rate for this Time Interval. Adjust Time Interval?";
    }
};

// Factor 1 still rewrites "20" as "20.00". Factor 2.5 then gives 50.00 in the field, while the
// model keeps 2 because only the page was changed. The 2.50 is offered again when the dialog opens
// for another row.
TEST_F(MultiplierTest, WorkloadFactorScalesTheShownFieldAndIsRemembered) {
    field(s2(), "arriv", 1)->setText("20");
    Multplier* dialog = workloadDialog(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Workload Multiplication Factor for Workload # 2");
    EXPECT_EQ(dialog->multfactor()->text(), "1.00");
    enterFactor(dialog, "1");
    EXPECT_EQ(field(s2(), "arriv", 1)->text(), "20.00"); // rewritten in the dialog's format
    EXPECT_FALSE(dialog->isVisible());
    workloadDialog(1);
    enterFactor(dialog, "2.5");
    EXPECT_EQ(field(s2(), "arriv", 1)->text(), "50.00");
    EXPECT_EQ(app.model.workloads[2].arrivalRate, 2); // the page is the working copy
    EXPECT_EQ(app.model.changed, 1);
    EXPECT_EQ(workloadDialog(3)->multfactor()->text(), "2.50");
    EXPECT_TRUE(port.messages.empty());
}

// Both the upper- and lower-case batch type scale the user count, here 2.5 × 1000 = 2500.00. The
// arrival rate stays as typed, and no warning is shown even for a large factor.
TEST_F(MultiplierTest, BatchWorkloadsScaleUsersAndNeverWarn) {
    for (const char* type : {"B", "b"}) {
        SCOPED_TRACE(type);
        field(s2(), "type", 0)->setText(type);
        field(s2(), "numterm", 0)->setText("2.5");
        field(s2(), "arriv", 0)->setText("100");
        enterFactor(workloadDialog(0), "1000");
        EXPECT_EQ(field(s2(), "numterm", 0)->text(), "2500.00");
        EXPECT_EQ(field(s2(), "arriv", 0)->text(), "100");
        EXPECT_TRUE(port.messages.empty());
    }
}

// 100 × 2 = 200 arrivals at an interval of 0.0100 gives one Yes/No warning for workload 1.
// Answering Yes leaves the interval at 0.0025, and answering No keeps 0.0100.
TEST_F(MultiplierTest, TooHighArrivalRateOffersToHalveTheInterval) {
    struct Case {
        Answer answer;
        const char* interval;
    } cases[] = {{Answer::Yes, "0.0025"}, {Answer::No, "0.0100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        port.messages.clear();
        s1()->interval()->setText("0.0100");
        field(s2(), "arriv", 0)->setText("100");
        port.answers = {c.answer};
        enterFactor(workloadDialog(0), "2");
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "Warning");
        EXPECT_EQ(port.messages[0].text, warning(1));
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(s1()->interval()->text(), c.interval);
        EXPECT_EQ(field(s2(), "arriv", 0)->text(), "200.00"); // applied either way
    }
}

// The interval the warning halves is shown with the digits it has, so storing the screen for a
// run or a save, and showing the model again, keep it exactly.
TEST_F(MultiplierTest, AHalvedIntervalSurvivesItsFieldAndTheStore) {
    // Factors 2, 5 and 50 lead to intervals of 0.0025, 0.00125 and 0.00015625. Each is expected
    // back unchanged after storing, after overwriting the field and refilling it from the model,
    // and after storing again.
    const struct {
        const char* factor;
        const char* shown;
        double interval;
    } cases[] = {{"2", "0.0025", 0.0025}, {"5", "0.00125", 0.00125}, {"50", "0.00015625", 0.00015625}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        s1()->interval()->setText("0.0100");
        field(s2(), "arriv", 0)->setText("100");
        port.answers = {Answer::Yes};
        enterFactor(workloadDialog(0), c.factor);
        EXPECT_EQ(s1()->interval()->text(), c.shown);
        EXPECT_EQ(app.model.configuration.timeInterval, c.interval);
        StoreAndValidateModel(app);
        EXPECT_EQ(app.run.statusCode, 0);
        EXPECT_EQ(app.model.configuration.timeInterval, c.interval);
        s1()->interval()->setText("0.0100");
        // The field was overwritten with 0.0100 just before, so the expected text can only come
        // from the fill writing the model's interval.
        FillConfigurationScreen(app);
        EXPECT_EQ(s1()->interval()->text(), c.shown);
        StoreAndValidateModel(app);
        EXPECT_EQ(app.model.configuration.timeInterval, c.interval);
    }
}

// With an empty, zero, non-numeric or negative interval, the rate is still scaled (100 × 1000) and
// the interval field is left as typed. The test needs Enter to return without any warning.
TEST_F(MultiplierTest, AnIntervalThatIsNoPositiveNumberGivesNoWarningAndNoHang) {
    for (const char* interval : {"", "0", "abc", "-0.01"}) {
        SCOPED_TRACE(interval);
        s1()->interval()->setText(interval);
        field(s2(), "arriv", 0)->setText("100");
        enterFactor(workloadDialog(0), "1000");
        EXPECT_TRUE(port.messages.empty());
        EXPECT_EQ(s1()->interval()->text(), interval);
        EXPECT_EQ(field(s2(), "arriv", 0)->text(), "100000.00");
    }
}

// Each of the three factors closes the dialog without scaling the rate, yet it is kept as the last
// factor, which ends as -2. A remembered 0 is then shown as ".00".
TEST_F(MultiplierTest, FactorsOfZeroOrLettersChangeNothingButAreRemembered) {
    for (const char* factor : {"abc", "0", "-2"}) {
        SCOPED_TRACE(factor);
        enterFactor(workloadDialog(0), factor);
        EXPECT_EQ(field(s2(), "arriv", 0)->text(), "1.00");
        EXPECT_FALSE(registry->find<Multplier>()->isVisible());
    }
    EXPECT_EQ(app.multiplier.lastFactor, -2);
    app.multiplier.lastFactor = 0;
    EXPECT_EQ(workloadDialog(0)->multfactor()->text(), ".00");
}

TEST_F(MultiplierTest, EscHidesAndCancelClosesWithoutApplyingOrRemembering) {
    Multplier* dialog = workloadDialog(0);
    dialog->multfactor()->setText("3");
    // Esc only hides the dialog: the registry still returns the same object, and the 3 is not
    // applied.
    QTest::keyClick(dialog->multfactor(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(registry->find<Multplier>(), dialog);
    workloadDialog(0)->multfactor()->setText("3");
    dialog->cancelButton()->click();
    // Cancel's deletion has to be carried out before the registry can be expected to find no
    // dialog.
    flushDeletes();
    EXPECT_EQ(registry->find<Multplier>(), nullptr);
    EXPECT_EQ(field(s2(), "arriv", 0)->text(), "1.00");
    EXPECT_EQ(app.multiplier.lastFactor, 1.0);
    // Opened again after Cancel, it is a new dialog with the remembered factor.
    EXPECT_EQ(workloadDialog(0)->multfactor()->text(), "1.00");
}

TEST_F(MultiplierTest, TheChosenWorkloadIsScaledWhateverPageIsShownThen) {
    // Page 2 starts at workload 21 here. The dialog opened on row 0 of page 1 still scales
    // workload 1 in the model after the page changes, and it leaves the workload 21 now shown in
    // that row alone.
    fillWorkloads(app.model, 25);
    fillAll();
    Multplier* dialog = workloadDialog(0); // workload 1
    s2()->nextButton()->click();
    ASSERT_EQ(s2()->firstShown(), 21);
    enterFactor(dialog, "3");
    EXPECT_EQ(app.model.workloads[1].arrivalRate, 3);
    EXPECT_EQ(field(s2(), "arriv", 0)->text(), "21.00"); // workload 21 untouched
    EXPECT_EQ(app.model.workloads[21].arrivalRate, 21);

    // On the second page the caption names the workload, the warning the row's place.
    workloadDialog(0);
    EXPECT_EQ(dialog->windowTitle(), "Workload Multiplication Factor for Workload # 21");
    // 21 × 10 = 210 arrivals at an interval of 0.01 triggers the warning. Its number is the row's
    // place, 1, even though the caption says 21.
    enterFactor(dialog, "10");
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, warning(1));
    // A deleted workload before it: the dialog follows its workload to its new number.
    workloadDialog(4); // workload 25
    // Deleting the first row, workload 21, moves workload 25 up to place 3. Factor 2 then doubles
    // its 25 to 50.00 in that row.
    child<QPushButton>(s2(), "del_0")->click();
    enterFactor(dialog, "2");
    EXPECT_EQ(s2()->row(3).wklname->text(), "WKL25");
    EXPECT_EQ(field(s2(), "arriv", 3)->text(), "50.00");
}

TEST_F(MultiplierTest, FieldHelpOfEachDialog) {
    // The "multsys" button opens the whole-model dialog, whose help names no workload; the
    // per-workload and per-LPAR dialogs name the row's number.
    child<QPushButton>(s2(), "multsys")->click();
    Multall* all = registry->find<Multall>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(
        f1Lines(all, all->multfactor()),
        (std::vector<std::string>{"Field Name => Multiplication Factor", " ",
                                  "Description => Multiplication Factor to be applied to each workload in "
                                  "model LPAR"}));
    Multplier* one = workloadDialog(3);
    EXPECT_EQ(f1Lines(one, one->multfactor()).front(),
              "Field Name => Multiplication Factor - (Workload # 4)");
    child<QPushButton>(s3(), "mult_2")->click();
    Multlpar* lpar = registry->find<Multlpar>();
    ASSERT_NE(lpar, nullptr);
    EXPECT_EQ(f1Lines(lpar, lpar->multfactor()),
              (std::vector<std::string>{"Field Name => Multiplication Factor - (LPAR # 3)", " ",
                                        "Description => Multiplication Factor to be applied to this LPAR"}));
}

TEST_F(MultiplierTest, WholeModelScalesEveryWorkloadAskingAgainstTheIntervalLeft) {
    // Workloads 1 and 3 are typed at 100 arrivals, and workload 2 is a batch workload with 2.5
    // users. With factor 2, workload 1 reaches 200 and triggers the one warning. After Yes the
    // interval is 0.0025, so workload 3's 200 raises no second question, and the batch workload's
    // users double to 5 while its rate of 2 stays.
    fillWorkloads(app.model, 3);
    app.model.workloads[2].transactionType = "B";
    app.model.workloads[2].userCount = 2.5f;
    fillAll();
    field(s2(), "arriv", 0)->setText("100"); // stored before the model is scaled
    field(s2(), "arriv", 2)->setText("100");
    child<QPushButton>(s2(), "multsys")->click();
    Multall* dialog = registry->find<Multall>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Multiplier");
    port.answers = {Answer::Yes};
    enterFactor(dialog, "2");
    // After Yes for workload 1 the interval 0.0025 holds workload 3's 200 arrivals too.
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].text, warning(1));
    EXPECT_EQ(s1()->interval()->text(), "0.0025");
    EXPECT_EQ(app.model.workloads[1].arrivalRate, 200);
    EXPECT_FLOAT_EQ(app.model.workloads[2].userCount, 5.0f);
    EXPECT_EQ(app.model.workloads[2].arrivalRate, 2);
    EXPECT_EQ(app.model.workloads[3].arrivalRate, 200);
    EXPECT_EQ(field(s2(), "arriv", 2)->text(), "200.00");

    // After No each workload whose rate is too high is asked about.
    port.messages.clear();
    // Factor 10 gives 2000 for workloads 1 and 3. Each No leaves the interval, so both are asked
    // about and the batch workload is not.
    port.answers = {Answer::No, Answer::No};
    child<QPushButton>(s2(), "multsys")->click();
    enterFactor(dialog, "10");
    ASSERT_EQ(port.messages.size(), 2u);
    EXPECT_EQ(port.messages[1].text, warning(3));
    EXPECT_EQ(s1()->interval()->text(), "0.0025");
}

TEST_F(MultiplierTest, LparMipsOfTheChosenLpar) {
    fillLpars(app.model, 20);
    fillAll();
    // Row 1 is LPAR 2, with 200 MIPS. Factor 1.5 shows 300.00 on the page while the model still
    // holds 200.
    child<QPushButton>(s3(), "mult_1")->click();
    Multlpar* dialog = registry->find<Multlpar>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "MIPS Multiplication Factor for LPAR #  2");
    enterFactor(dialog, "1.5");
    EXPECT_EQ(field(s3(), "LPMIPS", 1)->text(), "300.00");
    EXPECT_EQ(app.model.lpars[2].mips, 200); // the page is the working copy
    // Paging under the open dialog: LPAR 2 is still the one scaled, in the model now.
    child<QPushButton>(s3(), "mult_1")->click();
    s3()->nextButton()->click();
    enterFactor(dialog, "2");
    // Paging stored the page's 300 into the model before the dialog scaled it, so factor 2 makes
    // 600 there. The row now shown in place 1 is not changed.
    EXPECT_EQ(app.model.lpars[2].mips, 600);
    EXPECT_EQ(field(s3(), "LPMIPS", 1)->text(), "1700.00");
}

TEST_F(MultiplierTest, SpecialtyLparScreensScaleTheirOwnTable) {
    app.model.xeta.lparRows = 3;
    app.model.xetaLpars[2].mips = 40;
    QWidget xlparscr;
    QLineEdit shown("40.00", &xlparscr);
    struct Case {
        bool onScreen;
        double model;
        const char* text;
    } cases[] = {{true, 40, "60.00"}, {false, 60, "60.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onScreen);
        // The lambda returns the shown field only when `onScreen` is set and the number is 2.
        // Otherwise the factor is applied to the XETA table itself, here 40 × 1.5 = 60.
        openLparMultiplier(app, &xlparscr, kXetaType, 1, 2,
                           [&](int number) { return c.onScreen && number == 2 ? &shown : nullptr; });
        enterFactor(registry->find<Multlpar>(), "1.5");
        // In the first case only the shown field changes, so the table keeps 40. In the second
        // case the field still shows 60.00 from the first case.
        EXPECT_EQ(app.model.xetaLpars[2].mips, c.model);
        EXPECT_EQ(shown.text(), c.text);
        EXPECT_EQ(app.model.lpars[2].mips, 200); // the general LPAR is not touched
        EXPECT_EQ(field(s3(), "LPMIPS", 1)->text(), "200.00");
    }
    registry->unload<Multlpar>();
    flushDeletes();
}

// The caption names the workload or the LPAR at its end, where a title bar too narrow cuts it:
// on each common screen the dialog is as wide as its caption needs at the program's font.
TEST_F(MultiplierTest, EachDialogIsAsWideAsItsCaptionNeeds) {
    ShippedFont font;
    fillLpars(app.model, 20);
    fillAll();
    // The expected caption width is measured with the application font that is in effect while
    // `font` is in scope.
    const QFontMetrics metrics(QApplication::font());
    for (const ScreenArea& area : kCommonScreens) {
        SCOPED_TRACE(screenName(area));
        // Each common screen size sets its own scale before the dialogs are opened, so their
        // widths are checked at that scale.
        app.scale = screenScaleFor(area);
        struct Case {
            const char* button;
            QWidget* screen;
            QString caption;
        } cases[] = {{"mult_0", s2(), "Workload Multiplication Factor for Workload # 1"},
                     {"mult_1", s3(), "MIPS Multiplication Factor for LPAR #  2"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            child<QPushButton>(c.screen, c.button)->click();
            auto* multiplier = c.screen == s2() ? static_cast<MultiplierDialog*>(registry->find<Multplier>())
                                                : static_cast<MultiplierDialog*>(registry->find<Multlpar>());
            ASSERT_NE(multiplier, nullptr);
            EXPECT_EQ(multiplier->windowTitle(), c.caption);
            // The dialog must be at least as wide as the caption's text plus the title-bar
            // allowance, and no wider than the screen's available width.
            EXPECT_GE(multiplier->width(), metrics.horizontalAdvance(c.caption) + kTitleBarAllowance);
            EXPECT_LE(multiplier->width(), area.availableWidth);
        }
        // Each screen size makes its dialogs afresh, at its own scale.
        registry->unload<Multplier>();
        registry->unload<Multlpar>();
        flushDeletes();
    }
}

} // namespace
} // namespace quellsim::test
