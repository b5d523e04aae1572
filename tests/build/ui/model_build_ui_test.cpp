// A whole model build through the screens: from the Build menu through the seven steps, the
// workload marks and the LPAR review to the calibration screen with the measured targets.

#include <QListWidget>
#include <QRadioButton>

#include "build/build_fixtures.h"
#include "build_ui_fixture.h"
#include "common/number_format.h"
#include "run/ui/calibrat.h"
#include "screens/general/general_screens.h"
#include "shell/file_picker.h"

namespace quellsim::test {
namespace {

// The fixture starts the app and writes two extracts into a fresh folder. One is an LPAR report of
// PROD and TEST over the 09:45 and 10:00 intervals; the other is a workload report with ONLINE and
// NIGHTLY in both intervals.
class ModelBuildTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        // The changed flag is cleared so that the tests can tell whether a Build set it (1 after a
        // Build, still 0 after a cancelled one).
        app().model.changed = 0;
        extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        // The 10:00 figures of this extract come back as the 40.00 and 50.00 busy boxes checked in
        // the first test.
        writeFile(extracts / "LPAR.RPT",
                  lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                 {"12/01/2026", "10.00.00", {40, 10, 50}}}));
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("09.45.00", "NIGHTLY", 2, 1, 100, 8),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                        workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
    }

    // The grid row (1-based) whose workload column shows `name`.
    int rowNamed(Wkldsel* w, const char* name) {
        // Grid rows run from 0, with the workload name in column 1; the result runs from 1, which
        // is the numbering toggleMark takes. A missing name records a failure and returns 0.
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1) && w->grid()->item(r, 1)->text().trimmed() == name)
                return r + 1;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    void markAs(Wkldsel* w, const char* name, int option) {
        const int row = rowNamed(w, name);
        // Toggling a mark raises a modal dialog, which the second callback answers by choosing
        // OptionN and pressing Command1.
        whileModal([&] { w->toggleMark(row); },
                   [&](QWidget* dialog) {
                       child<QRadioButton>(dialog, QString("Option%1").arg(option))->click();
                       click(dialog, "Command1");
                   });
    }

    std::filesystem::path extracts;
};

TEST_F(ModelBuildTest, FromTwoExtractsToTheCalibrationScreen) {
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    // Step 1: the processor typed.
    b->cpudescr()->setText("Q900-A4");
    b->cpuspeed()->setText("150.00");
    b->numcpus()->setEditText("4");
    // Steps 2 and 5: the report files from the picker.
    for (const auto& [step, file] : {std::pair{"cpureport", "LPAR.RPT"}, std::pair{"wklreport", "WKL.RPT"}}) {
        click(b, step);
        ASSERT_TRUE(b->picker()->setFolderPath(QString::fromStdString(extracts.string())));
        auto items = b->picker()->fileList()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        b->picker()->fileList()->itemClicked(items[0]);
    }
    // Steps 3 and 4: no XETA, no YOTA.
    for (const char* step : {"xreport", "yreport"})
        whileModal([&] { click(b, step); },
                   [&](QWidget* dialog) {
                       // Option2 answers no to the question of XETA or YOTA CPs.
                       child<QRadioButton>(dialog, "Option2")->click();
                       click(dialog, "OK");
                   });
    // Step 6: PROD in the 10:00 interval.
    click(b, "seldatim");
    Datimsel* d = screens().find<Datimsel>();
    ASSERT_NE(d, nullptr);
    // Column 3 picks PROD here; pick(2, 4) in the cancel test picks TEST.
    d->pick(2, 3);
    EXPECT_EQ(text(child<QLineEdit>(b, "lpnlab")), "PROD");
    // Step 7: the interval's workloads.
    port.messages.clear();
    click(b, "selwkl");
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << (port.messages.empty() ? "" : port.messages[0].text);
    EXPECT_EQ(w->windowTitle().toStdString(), "Workload Selection Screen for PROD LPAR");
    EXPECT_EQ(text(child<QLineEdit>(w, "lcpbsy")), "40.00");
    EXPECT_EQ(text(child<QLineEdit>(w, "tcpbsy")), "50.00");
    markAs(w, "ONLINE", 1);
    markAs(w, "NIGHTLY", 3);
    // Print offers the workload analysis of the grid as it stands.
    click(w, "Command3");
    QWidget* print = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "wprintquest" && top->isVisible())
            print = top;
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->windowTitle().toStdString(), "Workload Analysis Print Option Screen");
    print->close();

    // Build: the review of the general LPARs, then the calibration screen.
    port.messages.clear();
    bool reviewed = false;
    // Command1 builds, and the modal that comes up must be the general review "lparscr" with PROD
    // in row 0. Its Command1 confirms it.
    whileModal([&] { click(w, "Command1"); },
               [&](QWidget* modal) {
                   auto* review = qobject_cast<BuildLparScreen*>(modal);
                   ASSERT_NE(review, nullptr);
                   EXPECT_EQ(review->objectName().toStdString(), "lparscr");
                   EXPECT_EQ(review->row(0).lpnm->text().toStdString(), "PROD");
                   reviewed = true;
                   click(review, "Command1");
               });
    EXPECT_TRUE(reviewed);
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages[0].title, "Build");
    EXPECT_EQ(port.messages[0].text, "Build Complete..Press OK to Adjust LPAR Definitions");
    // Posted events and deferred deletes are flushed so that the closed selection screen is gone
    // before find<Wkldsel> is checked.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const Model& m = app().model;
    EXPECT_EQ(m.fileName, "Build.Sim");
    EXPECT_EQ(m.changed, 1);
    // The 4 CPs come from the box typed in step 1.
    EXPECT_EQ(m.configuration.cpuCount, 4);
    EXPECT_EQ(screens().find<Wkldsel>(), nullptr);
    Calibrat* cal = screens().find<Calibrat>();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(text(child<QLineEdit>(cal, "numint")), "100");
    // Each built workload's target is its measured busy.
    ASSERT_GE(m.configuration.workloadCount, 2);
    // At most 20 calibration rows are checked. Workload i sits in row i - 1, with its target shown
    // through "##0.00" of its measured busy.
    for (int i = 1; i <= m.configuration.workloadCount && i <= 20; ++i) {
        SCOPED_TRACE(i);
        const double measured = app().calibration.measuredBusy[kGeneralType][i];
        EXPECT_EQ(text(child<QLineEdit>(cal, QString("ctarg_%1").arg(i - 1))),
                  formatMask(measured, "##0.00"));
        EXPECT_EQ(text(child<QLineEdit>(cal, QString("wklnam_%1").arg(i - 1))), m.workloads[i].name.str());
    }
    EXPECT_GT(app().calibration.measuredBusy[kGeneralType][1], 0);
}

// With XETA CPs the XETA LPARs are reviewed after the general ones, capped at the XETA step's count.
TEST_F(ModelBuildTest, XetaLparsAreReviewedAfterTheGeneralOnes) {
    writeFile(extracts / "XETA.RPT", lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {5, 1, 6}},
                                                                    {"12/01/2026", "10.00.00", {6, 2, 8}}}));
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    // This test types the report paths into the step boxes instead of going through the picker.
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    whileModal([&] { click(b, "xreport"); },
               [&](QWidget* dialog) {
                   auto* step = qobject_cast<OptionStep*>(dialog);
                   ASSERT_NE(step, nullptr);
                   child<QRadioButton>(step, "Option1")->click();
                   // The XETA step is given 2 CPs, and that count later caps the XETA review.
                   step->numcpus()->setEditText("2");
                   step->reportText()->setText(QString::fromStdString((extracts / "XETA.RPT").string()));
                   click(step, "OK");
               });
    EXPECT_EQ(text(b->xetatext()), (extracts / "XETA.RPT").string());
    click(b, "seldatim");
    ASSERT_NE(screens().find<Datimsel>(), nullptr);
    screens().find<Datimsel>()->pick(2, 3);
    click(b, "selwkl");
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    markAs(w, "ONLINE", 1);

    // Each review screen in turn, answered with OK as it comes up.
    std::vector<std::string> reviewed;
    // The Build raises its review screens one after another, so a timer polls again every 10 ms
    // until the calibration screen exists. Each active review is recorded and confirmed. In the
    // XETA review, LPAR 2 is given 9 logical CPs, more than the 2 XETA CPs.
    std::function<void()> poll = [&] {
        if (auto* review = qobject_cast<BuildLparScreen*>(QApplication::activeModalWidget())) {
            reviewed.push_back(review->objectName().toStdString());
            if (review->type() == kXetaType) {
                EXPECT_EQ(review->row(0).lpnm->text().toStdString(), "PROD");
                review->row(1).LCPUNUM->setText("9");
            }
            click(review, "Command1");
        }
        if (!screens().find<Calibrat>())
            QTimer::singleShot(10, poll);
    };
    QTimer::singleShot(0, poll);
    click(w, "Command1");
    QApplication::processEvents();
    // The general review comes first and the XETA review second. LPAR 2 being stored as 2.0 shows
    // that the typed 9 was capped at the step's count.
    EXPECT_EQ(reviewed, (std::vector<std::string>{"lparscr", "xblparscr"}));
    EXPECT_EQ(app().model.xeta.available, 1);
    EXPECT_EQ(app().model.xeta.cpuCount, 2);
    ASSERT_GE(app().model.xeta.lparRows, 2);
    EXPECT_EQ(app().model.xetaLpars[2].logicalCpus, 2.0f);
    ASSERT_NE(screens().find<Calibrat>(), nullptr);
}

// A workload extract the load refuses leaves the selection screen hidden; the loader said why.
TEST_F(ModelBuildTest, RefusedWorkloadLoadShowsNoSelection) {
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "MISSING.RPT").string()));
    click(b, "seldatim");
    ASSERT_NE(screens().find<Datimsel>(), nullptr);
    screens().find<Datimsel>()->pick(2, 3);
    port.messages.clear();
    click(b, "selwkl");
    // Status 1 and a message show that the load of the missing file was refused.
    EXPECT_EQ(app().run.statusCode, 1);
    EXPECT_FALSE(port.messages.empty());
    Wkldsel* w = screens().find<Wkldsel>();
    EXPECT_TRUE(w == nullptr || !w->isVisible());
}

// Cancel at the Build's question about a negative uncaptured time stops the Build: no review,
// the model as it was, the selection still open for other marks.
TEST_F(ModelBuildTest, CancelledBuildLeavesTheModelAsItWas) {
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    const std::string fileBefore = app().model.fileName;
    const Model& m = app().model;
    const std::string workloadBefore = m.workloads[1].name.str();
    const int countBefore = m.configuration.workloadCount;
    // The 7 CPs typed here must not reach the model, which is checked after the cancel.
    b->numcpus()->setEditText("7");
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    click(b, "seldatim");
    Datimsel* d = screens().find<Datimsel>();
    ASSERT_NE(d, nullptr);
    d->pick(2, 4); // TEST: 10 % busy under 35 % of workloads
    click(b, "selwkl");
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_NE(w, nullptr);
    markAs(w, "ONLINE", 1);
    port.messages.clear();
    // The queued Cancel answers the warning, which must be the only message shown.
    port.answers = {Answer::Cancel};
    click(w, "Command1");
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages[0].title, "Warning");
    EXPECT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(app().model.fileName, fileBefore);
    EXPECT_EQ(m.workloads[1].name.str(), workloadBefore);
    EXPECT_EQ(m.configuration.workloadCount, countBefore);
    EXPECT_NE(m.configuration.cpuCount, 7);
    EXPECT_EQ(app().model.changed, 0);
    // The same selection screen stays open and visible, and no calibration screen has been
    // created.
    EXPECT_EQ(screens().find<Wkldsel>(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(screens().find<Calibrat>(), nullptr);
}

} // namespace
} // namespace quellsim::test
