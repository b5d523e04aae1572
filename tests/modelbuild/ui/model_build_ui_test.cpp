// A whole model build through the screens: from the Build menu through the seven steps, the
// workload marks and the LPAR review to the calibration screen with the measured targets.

#include <QListWidget>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWindow>
#include <gmock/gmock.h>

#include "build_ui_fixture.h"
#include "common/number_format.h"
#include "extract/writers/goal_extracts.h"
#include "model/model_file.h"
#include "model/specialty_config.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build_flow.h"
#include "modelbuild/workload_selection.h"
#include "reports/ui/wprintquest.h"
#include "run/ui/calibrat.h"
#include "screens/general/general_screens.h"
#include "shell/file_picker.h"
#include "shell/focus_frame_style.h"
#include "shell/processor_grid.h"
#include "shell/tool_window.h"
#include "support/modal_script.h"
#include "support/pixel_difference.h"
#include "support/shown_window.h"

namespace quellsim::test {
namespace {

class ModelBuildTest : public BuildUiTest {
  protected:
    void SetUp() override {
        BuildUiTest::SetUp();
        start();
        app().model.changed = 0;
        extracts = root / "extracts";
        std::filesystem::create_directories(extracts);
        writeFile(extracts / "LPAR.RPT",
                  lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                 {"12/01/2026", "10.00.00", {40, 10, 50}}}));
        writeFile(extracts / "WKL.RPT",
                  compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                        workloadRow("09.45.00", "NIGHTLY", 2, 1, 100, 8),
                                        workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                        workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
    }

    // The XETA and YOTA extracts of PROD and TEST, as XETA.RPT and YOTA.RPT.
    void writeSpecialtyExtracts() {
        for (const char* type : {"XETA", "YOTA"})
            writeFile(extracts / (std::string(type) + ".RPT"),
                      lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {5, 1, 6}},
                                                     {"12/01/2026", "10.00.00", {6, 2, 8}}}));
    }
    // The LPAR extract of 18 LPARs, PROD, LP2 to LP18 and the unassigned figure: the general LPAR
    // review shows them on two pages, the second from LPAR 16.
    void writeEighteenLpars() {
        std::vector<std::string> names{"PROD"};
        std::vector<double> at0945{30}, at1000{40};
        for (int i = 2; i <= 18; ++i) {
            names.push_back("LP" + std::to_string(i));
            at0945.push_back(1);
            at1000.push_back(1);
        }
        at0945.push_back(60);
        at1000.push_back(75);
        writeFile(extracts / "LPAR.RPT", lparExtract(names, {{"12/01/2026", "09.45.00", at0945},
                                                             {"12/01/2026", "10.00.00", at1000}}));
    }

    // Step 7 for PROD in the 10:00 interval of the extracts, its window active; null when it did
    // not come up. With `specialties`, steps 3 and 4 take XETA.RPT and YOTA.RPT.
    Wkldsel* openStepSeven(bool specialties = false) {
        Build2* b = openBuild();
        if (!b)
            return nullptr;
        b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        if (specialties) {
            chooseSpecialtyReport(b, "xreport", extracts / "XETA.RPT");
            chooseSpecialtyReport(b, "yreport", extracts / "YOTA.RPT");
        }
        click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        if (!d)
            return nullptr;
        d->pick(2, 3);
        click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        // The selection is a window of the build screen, and the toolkit counts it as active while
        // the build screen is: it is waited for as the window the keys go to.
        return w && QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); })
                   ? w
                   : nullptr;
    }

    // The grid row (1-based) whose workload column shows `name`.
    int rowNamed(Wkldsel* w, const char* name) {
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 1) && w->grid()->item(r, 1)->text().trimmed() == name)
                return r + 1;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    void markAs(Wkldsel* w, const char* name, int option) {
        const int row = rowNamed(w, name);
        whileModal([&] { w->toggleMark(row); },
                   [&](QWidget* dialog) {
                       child<QRadioButton>(dialog, QString("Option%1").arg(option))->click();
                       click(dialog, "Command1");
                   });
    }

    // Steps 1, 2 and 5 typed: the processor, and the LPAR and workload extracts by name.
    void typeProcessorAndExtracts(Build2* b, const char* workloads) {
        b->cpudescr()->setText("Q900-A4");
        b->cpuspeed()->setText("150.00");
        b->numcpus()->setEditText("4");
        b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
        b->wkltext()->setText(QString::fromStdString((extracts / workloads).string()));
    }

    // Answers a specialty report step (`xreport`, `yreport`) with "no report of this type".
    void withoutReport(Build2* b, const char* step) {
        whileModal([&] { click(b, step); },
                   [&](QWidget* dialog) {
                       child<QRadioButton>(dialog, "Option2")->click();
                       click(dialog, "OK");
                   });
    }

    // Answers each LPAR review screen of the Build with `review` as it comes up. The script's
    // timers go with it at the end of the test, so none fires in a later one.
    void answerReviews(ModalScript& script, const std::function<void(BuildLparScreen*)>& review) {
        for (const char* name : {"lparscr", "xblparscr", "yblparscr"})
            script.answers[name] = [review](QWidget* modal) {
                auto* screen = qobject_cast<BuildLparScreen*>(modal);
                ASSERT_NE(screen, nullptr);
                review(screen);
            };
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
        withoutReport(b, step);
    // Step 6: PROD in the 10:00 interval.
    click(b, "seldatim");
    Datimsel* d = screens().find<Datimsel>();
    ASSERT_NE(d, nullptr);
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
    // The grid shows what the selection's records hold, which the workload analysis prints.
    EXPECT_EQ(tableCellTexts(*w->grid(), true), workloadGridCells(app().build));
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
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const Model& m = app().model;
    EXPECT_EQ(m.fileName, "Build.Sim");
    EXPECT_EQ(m.changed, 1);
    EXPECT_EQ(m.configuration.cpuCount, 4);
    EXPECT_EQ(screens().find<Wkldsel>(), nullptr);
    Calibrat* cal = screens().find<Calibrat>();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(text(child<QLineEdit>(cal, "numint")), "100");
    // Each built workload's target is its measured busy.
    ASSERT_GE(m.configuration.workloadCount, 2);
    for (int i = 1; i <= m.configuration.workloadCount && i <= 20; ++i) {
        SCOPED_TRACE(i);
        const double measured = app().calibration.measuredBusy[kGeneralType][i];
        EXPECT_EQ(text(child<QLineEdit>(cal, QString("ctarg_%1").arg(i - 1))),
                  formatMask(measured, "##0.00"));
        EXPECT_EQ(text(child<QLineEdit>(cal, QString("wklnam_%1").arg(i - 1))), m.workloads[i].name.str());
    }
    EXPECT_GT(app().calibration.measuredBusy[kGeneralType][1], 0);
}

// The build screen is the Build's window, in front of the main window while it is open; the
// interval and workload selections it opens belong to it in the same way and stay in front of it.
// Each is a transient window of its owner, which the window manager keeps in front of the owner.
TEST_F(ModelBuildTest, TheBuildScreenAndItsSelectionsStayInFrontOfTheirOwners) {
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    ASSERT_NE(b->windowHandle(), nullptr);
    EXPECT_EQ(b->windowHandle()->transientParent(), window->windowHandle());
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    click(b, "seldatim");
    Datimsel* d = screens().find<Datimsel>();
    ASSERT_TRUE(d && d->isVisible());
    ASSERT_NE(d->windowHandle(), nullptr);
    EXPECT_EQ(d->windowHandle()->transientParent(), b->windowHandle());
    d->pick(2, 3);
    click(b, "selwkl");
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), b->windowHandle());
    // The selection shown is the window the keys go to, on its grid.
    EXPECT_TRUE(QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }));
    EXPECT_EQ(QApplication::focusWidget(), w->grid());
}

// Step 7 opens on the grid, where a person starts, and shows where the keys act: a Space marks
// the highlighted row (its type dialog comes up) and builds nothing.
TEST_F(ModelBuildTest, StepSevenOpensWithTheFocusShownOnTheGrid) {
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), w->grid());
    // The style draws a focus frame on the control with the focus only when it is told the focus
    // is the keyboard's; a button reached by the keys later shows it as well.
    for (QWidget* focused : {static_cast<QWidget*>(w->grid()), child<QWidget>(w, "Command3")}) {
        SCOPED_TRACE(focused->objectName().toStdString());
        focused->setFocus(Qt::OtherFocusReason);
        QStyleOption option;
        option.initFrom(focused);
        EXPECT_TRUE(option.state & QStyle::State_HasFocus);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
    }
    // Tab leaves the grid for the buttons; the focus is seen there too.
    w->grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->grid(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(w, "Command1"));
    w->grid()->setFocus(Qt::OtherFocusReason);
    const int row = w->grid()->currentRow() + 1;
    port.messages.clear();
    whileModal([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); },
               [&](QWidget* dialog) {
                   EXPECT_EQ(dialog->objectName().toStdString(), "seltype");
                   click(dialog, "Command2");
               });
    EXPECT_TRUE(port.messages.empty()) << port.messages.front().text;
    EXPECT_FALSE(app().build.selection.rows[static_cast<std::size_t>(row - 1)].marked)
        << "Cancel unmarked it";
    EXPECT_TRUE(w->isVisible()) << "nothing was built";
}

// Step 7 opens with the focus on the grid, and shows it: the current cell is framed on its
// highlighted row in a colour that stands out from the highlight, and the frame goes when Tab takes
// the focus on to the Build button.
TEST_F(ModelBuildTest, StepSevenFramesTheFocusSoThatAPersonSeesIt) {
    // The program's style, as its start-up sets it, for this test only.
    struct ProgramStyle {
        QString shipped = QApplication::style()->name();
        ProgramStyle() { useFocusFrameStyle(); }
        ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(shipped)); }
    } style;
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    QTableWidget* grid = w->grid();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    const QRect cell = grid->visualRect(grid->currentIndex());
    ASSERT_TRUE(cell.isValid());
    const QImage gridFocused = grid->viewport()->grab().toImage();

    auto* buildButton = child<QPushButton>(w, "Command1");
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buildButton);
    EXPECT_GE(largestDifference(gridFocused, grid->viewport()->grab().toImage(), cell), kFrameSeen);
}

// The type dialog of Step 7 opens with the row's name in its box, without the blanks that pad it
// to eight characters, and the box takes a new name typed at once: up to eight characters of it,
// which is the name the model is built with.
TEST_F(ModelBuildTest, ANameTypedInTheTypeDialogIsTheNameBuilt) {
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    const int row = rowNamed(w, "ONLINE");
    ASSERT_GT(row, 0);

    QString shown;
    whileModal(
        [&] {
            // A click on the row marks it and asks its type and name.
            const QRect cell = w->grid()->visualItemRect(w->grid()->item(row - 1, 1));
            QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        },
        [&](QWidget* dialog) {
            auto* box = child<QLineEdit>(dialog, "swklname");
            ASSERT_NE(box, nullptr);
            shown = box->text();
            // The window system makes the dialog active; its box takes the focus, and what is typed
            // goes there.
            QApplication::setActiveWindow(dialog);
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClicks(QApplication::focusWidget(), "PAYDAY12X");
            EXPECT_EQ(box->text().toStdString(), "PAYDAY12") << "the ninth character is refused";
            click(dialog, "Command1");
        });
    EXPECT_EQ(shown.toStdString(), "ONLINE");

    ModalScript reviews;
    answerReviews(reviews, [&](BuildLparScreen* review) { click(review, "Command1"); });
    click(w, "Command1");
    QApplication::processEvents();
    const Model& m = app().model;
    std::vector<std::string> built;
    for (int i = 1; i <= m.configuration.workloadCount; ++i)
        built.push_back(m.workloads[i].name.trimmed());
    EXPECT_THAT(built, ::testing::Contains("PAYDAY12"));
    EXPECT_THAT(built, ::testing::Not(::testing::Contains("ONLINE")));
}

// The calibration run at a Build's end is started from Model Build, which stays open beside it: the
// run monitor stays in front of Model Build (and gives the keys back to it as it closes), as a run
// started from a run wizard's window does. It belonged to the main window, behind Model Build.
TEST_F(ModelBuildTest, TheCalibrationRunAtABuildsEndIsModelBuilds) {
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    Build2* b = screens().find<Build2>();
    ASSERT_NE(b, nullptr);
    markAs(w, "ONLINE", 1);
    ModalScript reviews;
    answerReviews(reviews, [&](BuildLparScreen* review) { click(review, "Command1"); });
    click(w, "Command1");
    QApplication::processEvents();
    Calibrat* cal = screens().find<Calibrat>();
    ASSERT_TRUE(cal && cal->isVisible());
    ASSERT_TRUE(b->isVisible());
    // Passes of a second.
    child<QLineEdit>(cal, "numint")->setText("1");
    click(cal, "Command2");
    EXPECT_EQ(app().run.calibrationRun, 1);
    QWidget* monitor = shownWindow("srunfRMM");
    ASSERT_NE(monitor, nullptr);
    const auto name = [](const QWidget* w) { return w ? w->objectName().toStdString() : "none"; };
    EXPECT_EQ(keptInFrontOf(monitor), b) << "kept in front of " << name(keptInFrontOf(monitor));
    // Restarted from the monitor, the run is still the Build's.
    auto* restart = monitor->findChild<QPushButton*>("bcontinue");
    ASSERT_TRUE(restart && restart->isEnabled());
    click(monitor, "bcontinue");
    EXPECT_EQ(keptInFrontOf(monitor), b) << "restarted: kept in front of " << name(keptInFrontOf(monitor));
}

// Model Build stays open beside the calibration run at a Build's end, and its steps stay at the
// person's hand; but a Build pressed while a run goes on would replace the model the run simulates
// (and the run's end would write its path lengths into the model built): it is refused with a beep,
// the selection stays open, and nothing is built or reviewed.
TEST_F(ModelBuildTest, ABuildPressedWhileARunGoesOnIsRefused) {
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    Build2* b = screens().find<Build2>();
    ASSERT_NE(b, nullptr);
    markAs(w, "ONLINE", 1);
    int reviews = 0;
    ModalScript script;
    answerReviews(script, [&](BuildLparScreen* review) {
        ++reviews;
        click(review, "Command1");
    });
    click(w, "Command1");
    ASSERT_EQ(reviews, 1);
    Calibrat* cal = screens().find<Calibrat>();
    ASSERT_TRUE(cal && cal->isVisible());
    child<QLineEdit>(cal, "numint")->setText("1");
    port.messages.clear();
    const int beepsBefore = port.beeps;
    bool pressed = false;
    // At the run's first turn for events: Step 7 again, a mark, and the Build pressed.
    QTimer::singleShot(0, cal, [&] {
        ASSERT_GT(app().run.runsInProgress, 0) << "the run was over before the Build was pressed";
        click(b, "selwkl");
        Wkldsel* again = screens().find<Wkldsel>();
        ASSERT_TRUE(again && again->isVisible()) << "Step 7 did not come up during the run";
        markAs(again, "NIGHTLY", 1);
        click(again, "Command1");
        pressed = true;
        EXPECT_EQ(port.beeps, beepsBefore + 1);
        EXPECT_TRUE(again->isVisible()) << "the selection closed as after a Build";
    });
    click(cal, "Command2");
    ASSERT_TRUE(pressed);
    EXPECT_EQ(reviews, 1) << "an LPAR review came up for a Build during the run";
    for (const auto& m : port.messages)
        EXPECT_NE(m.title, "Build") << m.text;
    // The model is the one built before the run: ONLINE, not NIGHTLY.
    std::vector<std::string> modelled;
    for (int i = 1; i <= app().model.configuration.workloadCount; ++i)
        modelled.push_back(app().model.workloads[i].name.trimmed());
    EXPECT_THAT(modelled, ::testing::Not(::testing::Contains("NIGHTLY")));
}

// Step 7 reads the workload report's rows of the date and time picked in Step 6 (within 30
// seconds): a report of another date or time has none, and Step 7 ends with its message, showing
// no selection. The system is not compared (the LPAR extract names LPARs, not systems): the rows of
// another system measured at that time are taken.
TEST_F(ModelBuildTest, StepSevenTakesTheWorkloadReportsRowsOfThePickedDateAndTime) {
    const auto at = [](const char* date, const char* time, const char* sysid = "SYS1") {
        std::vector<CompatibilityWorkloadRow> rows{workloadRow(time, "ONLINE", 1, 1, 250, 25, date),
                                                   workloadRow(time, "NIGHTLY", 2, 1, 100, 10, date)};
        for (auto& r : rows)
            r.sysid = sysid;
        return compatibilityExtract(rows);
    };
    const std::string none = "No Matches Found in Workload Report File!";
    const struct {
        const char* what;
        std::string report;
        std::string message; // empty: the selection comes up
    } cases[] = {
        {"another date", at("12/02/2026", "10.00.00"), none},
        {"31 seconds later", at("12/01/2026", "10.00.31"), none},
        {"31 seconds earlier", at("12/01/2026", "09.59.29"), none},
        {"the interval before", at("12/01/2026", "09.45.00"), none},
        {"30 seconds later", at("12/01/2026", "10.00.30"), ""},
        {"another system at the picked time", at("12/01/2026", "10.00.00", "SYS9"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(extracts / "OTHER.RPT", c.report);
        Build2* b = openBuild();
        ASSERT_NE(b, nullptr);
        typeProcessorAndExtracts(b, "OTHER.RPT");
        click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        ASSERT_NE(d, nullptr);
        d->pick(2, 3); // PROD, 12/01/2026 10.00.00
        port.messages.clear();
        click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        if (c.message.empty()) {
            EXPECT_TRUE(port.messages.empty()) << port.messages[0].text;
            EXPECT_TRUE(w && w->isVisible());
        } else {
            ASSERT_EQ(port.messages.size(), 1u);
            EXPECT_EQ(port.messages[0].title, "Error");
            EXPECT_EQ(port.messages[0].text, c.message);
            EXPECT_TRUE(!w || !w->isVisible());
        }
        click(b, "cancel");
    }
}

// With XETA CPs the XETA LPARs are reviewed after the general ones, capped at the XETA step's count.
TEST_F(ModelBuildTest, XetaLparsAreReviewedAfterTheGeneralOnes) {
    writeFile(extracts / "XETA.RPT", lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {5, 1, 6}},
                                                                    {"12/01/2026", "10.00.00", {6, 2, 8}}}));
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    b->cputext()->setText(QString::fromStdString((extracts / "LPAR.RPT").string()));
    b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
    chooseXetaReport(b, extracts / "XETA.RPT");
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
    ModalScript reviews;
    answerReviews(reviews, [&](BuildLparScreen* review) {
        reviewed.push_back(review->objectName().toStdString());
        if (review->type() == kXetaType) {
            EXPECT_EQ(review->row(0).lpnm->text().toStdString(), "PROD");
            review->row(1).LCPUNUM->setText("9");
        }
        click(review, "Command1");
    });
    click(w, "Command1");
    QApplication::processEvents();
    EXPECT_EQ(reviewed, (std::vector<std::string>{"lparscr", "xblparscr"}));
    EXPECT_EQ(app().model.xeta.available, 1);
    EXPECT_EQ(app().model.xeta.cpuCount, 2);
    ASSERT_GE(app().model.xeta.lparRows, 2);
    EXPECT_EQ(app().model.xetaLpars[2].logicalCpus, 2.0f);
    ASSERT_NE(screens().find<Calibrat>(), nullptr);
}

// The XETA and YOTA LPARs are reviewed on screens of their own, modal and maximised, after the
// general ones, which are modal as well.
TEST_F(ModelBuildTest, TheReviewScreensComeUpModalTheSpecialtyOnesMaximised) {
    writeSpecialtyExtracts();
    Wkldsel* w = openStepSeven(true);
    ASSERT_TRUE(w && w->isVisible());
    markAs(w, "ONLINE", 1);

    struct Shown {
        std::string name;
        bool modal, maximised;
    };
    std::vector<Shown> shown;
    ModalScript reviews;
    answerReviews(reviews, [&](BuildLparScreen* review) {
        QApplication::processEvents();
        shown.push_back({review->objectName().toStdString(),
                         review->isModal() && QApplication::activeModalWidget() == review,
                         review->isMaximized()});
        click(review, "Command1");
    });
    click(w, "Command1");
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.modal);
        if (s.name != "lparscr") {
            EXPECT_TRUE(s.maximised);
        }
    }
    EXPECT_EQ(shown[1].name, "xblparscr");
    EXPECT_EQ(shown[2].name, "yblparscr");
}

// On the general LPAR review of a Build with 18 LPARs, an edit on page 1 stored by Next is what
// File > Save As saves after the screen is closed, by its close box as well as by OK. The close box
// drops the edit of the page it shows; OK stores it.
TEST_F(ModelBuildTest, WhatNextStoredIsSavedHoweverTheReviewCloses) {
    writeEighteenLpars();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "close box");
        closeBuildScreens(app());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Wkldsel* w = openStepSeven();
        ASSERT_NE(w, nullptr);
        markAs(w, "ONLINE", 1);
        ModalScript reviews;
        answerReviews(reviews, [&](BuildLparScreen* review) {
            review->row(1).lpwt->setText("77");
            click(review, "Next");
            ASSERT_EQ(review->row(0).LPNUM->text().toStdString(), "16");
            review->row(0).lpwt->setText("66");
            if (ok)
                click(review, "Command1");
            else
                review->close();
        });
        click(w, "Command1");
        QApplication::processEvents();
        ASSERT_EQ(reviews.seen, std::vector<QString>{"lparscr"});
        ASSERT_EQ(app().model.configuration.lparRows, 18);

        const auto file = root / (ok ? "ok.sim" : "closed.sim");
        dialogs.answers = {file.string()};
        action("mnas")->trigger();
        Model saved;
        saved.fileName = file.string();
        ASSERT_TRUE(ReadModelFile(saved, port, false).ok);
        EXPECT_EQ(saved.lpars[2].name, "LP2");
        EXPECT_EQ(saved.lpars[2].weight, 77.0f) << "page 1, stored by Next";
        EXPECT_EQ(saved.lpars[16].weight, ok ? 66.0f : 50.0f) << "page 2";
    }
}

// A Build with XETA and YOTA whose general review ends on its second page leaves the general LPAR
// screen at that page: the XETA and YOTA reviews refresh their own type's screens, whether they
// end by OK or by their close box, and leave the general ones as the general review left them.
TEST_F(ModelBuildTest, TheSpecialtyReviewsLeaveTheGeneralLparScreenAtThePageReviewed) {
    writeEighteenLpars();
    writeSpecialtyExtracts();
    for (const bool specialtyOk : {true, false}) {
        SCOPED_TRACE(specialtyOk ? "XETA and YOTA reviews: OK" : "XETA and YOTA reviews: close box");
        closeBuildScreens(app());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The model built before is not saved.
        if (app().model.changed == 1)
            port.answers = {Answer::No};
        Wkldsel* w = openStepSeven(true);
        ASSERT_TRUE(w && w->isVisible());
        markAs(w, "ONLINE", 1);
        ModalScript reviews;
        answerReviews(reviews, [&](BuildLparScreen* review) {
            if (review->objectName() == "lparscr") {
                click(review, "Next");
                ASSERT_EQ(review->row(0).LPNUM->text().toStdString(), "16");
                click(review, "Command1");
            } else if (specialtyOk) {
                click(review, "Command1");
            } else {
                review->close();
            }
        });
        click(w, "Command1");
        QApplication::processEvents();
        ASSERT_EQ(reviews.seen, (std::vector<QString>{"lparscr", "xblparscr", "yblparscr"}));
        auto* lpars = screens().find<Screen3s>();
        ASSERT_NE(lpars, nullptr);
        EXPECT_EQ(lpars->firstShown(), 16);
        EXPECT_EQ(child<QLineEdit>(lpars, "lpnm_0")->text().trimmed().toStdString(), "LP16");
    }
}

// A Build keeps the LPARs its review showed, whichever way the model goes on from the Build: File >
// Save As writes them, and a run and the calibration run from the Build's calibration screen take
// them. The chosen LPAR alone among its type's LPAR columns, or an LPAR extract of the total alone,
// makes LPAR 1 and an "Other" LPAR with the rest of the type's busy; two columns stay two LPARs.
// Every type's total is 90 % of its CPs, so each multiprocessor ratio is 1 and an LPAR's MIPS are
// its busy times the type's speed and CPs.
TEST_F(ModelBuildTest, TheLparsReviewedAreTheLparsSavedAndRun) {
    enum class Then { SaveAsAndRun, CalibrationRun };
    const struct {
        const char* what;
        int type;                         // the type whose extract has the columns below
        std::vector<std::string> columns; // none: the general extract of the total alone
        Then then;
        const char* second; // LPAR 2's name
        double busy;        // LPAR 2's share of the type's CPs, in percent
    } cases[] = {
        {"the only LPAR column", kGeneralType, {"PROD"}, Then::SaveAsAndRun, "Other", 30},
        {"the total alone", kGeneralType, {}, Then::SaveAsAndRun, "Other", 0},
        {"the only XETA column", kXetaType, {"PROD"}, Then::SaveAsAndRun, "Other", 40},
        {"the only YOTA column", kYotaType, {"PROD"}, Then::SaveAsAndRun, "Other", 40},
        {"two LPAR columns", kGeneralType, {"PROD", "TEST"}, Then::SaveAsAndRun, "TEST", 30},
        {"the only LPAR column, calibrated", kGeneralType, {"PROD"}, Then::CalibrationRun, "Other", 30},
        {"the only XETA column, calibrated", kXetaType, {"PROD"}, Then::CalibrationRun, "Other", 40},
        {"the only YOTA column, calibrated", kYotaType, {"PROD"}, Then::CalibrationRun, "Other", 40},
    };
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closeBuildScreens(app());
        if (QWidget* monitor = shownWindow("srunfRMM"))
            click(monitor, "breturn");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The model of the case before is not saved.
        if (app().model.changed == 1)
            port.answers = {Answer::No};

        // The general LPARs: PROD at 60 % and TEST at 20 % of the 90 % (the rest goes to TEST),
        // unless the case's columns are general ones. The specialty type of the case: PROD at 50 %.
        const bool general = c.type == kGeneralType;
        if (general && c.columns.empty()) {
            writeFile(extracts / "LPAR.RPT", singleImageExtract({{"12/01/2026", "09.45.00", {40}},
                                                                 {"12/01/2026", "10.00.00", {90}}}));
        } else if (general && c.columns.size() == 1) {
            writeFile(extracts / "LPAR.RPT", lparExtract({"PROD"}, {{"12/01/2026", "09.45.00", {30, 40}},
                                                                    {"12/01/2026", "10.00.00", {60, 90}}}));
        } else {
            writeFile(extracts / "LPAR.RPT",
                      lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                                     {"12/01/2026", "10.00.00", {60, 20, 90}}}));
        }
        if (!general)
            writeFile(extracts / "SPEC.RPT", lparExtract(c.columns, {{"12/01/2026", "09.45.00", {5, 6}},
                                                                     {"12/01/2026", "10.00.00", {50, 90}}}));

        Build2* b = openBuild();
        ASSERT_NE(b, nullptr);
        typeProcessorAndExtracts(b, "WKL.RPT");
        // Steps 3 and 4: Y with two CPs for the case's type, N for the other (the steps stay loaded
        // with the answers of the case before).
        for (int type : {kXetaType, kYotaType}) {
            const char* step = type == kXetaType ? "xreport" : "yreport";
            if (type == c.type) {
                chooseSpecialtyReport(b, step, extracts / "SPEC.RPT");
                continue;
            }
            withoutReport(b, step);
        }
        click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        ASSERT_NE(d, nullptr);
        d->pick(2, 3);
        click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        ASSERT_TRUE(w && w->isVisible()) << (port.messages.empty() ? "" : port.messages.back().text);
        markAs(w, "ONLINE", 1);
        ModalScript reviews;
        std::vector<std::string> secondRows;
        answerReviews(reviews, [&](BuildLparScreen* review) {
            secondRows.push_back(review->row(1).lpnm->text().toStdString());
            click(review, "Command1");
        });
        click(w, "Command1");
        QApplication::processEvents();
        ASSERT_EQ(reviews.seen.size(), general ? 1u : 2u);
        // The review showed LPAR 2 as it is then saved and run.
        EXPECT_EQ(secondRows.back(), c.second);

        const Model& m = app().model;
        const double speed = general ? m.configuration.cpuSpeed : specialtyConfiguration(m, c.type).cpuSpeed;
        const int cpus = general ? m.configuration.cpuCount : specialtyConfiguration(m, c.type).cpuCount;
        ASSERT_EQ(cpus, general ? 4 : 2);
        const double mips = c.busy * speed * cpus / 100;
        // The type's LPARs in `model`: two, LPAR 2 with its MIPS.
        const auto expectTwoLpars = [&](const Model& model, const char* where) {
            SCOPED_TRACE(where);
            const int count =
                general ? model.configuration.lparCount : specialtyConfiguration(model, c.type).lparCount;
            const int rows =
                general ? model.configuration.lparRows : specialtyConfiguration(model, c.type).lparRows;
            EXPECT_EQ(count, 2);
            EXPECT_EQ(rows, 2);
            const LparTable& lpars = lparTable(model, c.type);
            if (!c.columns.empty()) {
                EXPECT_EQ(lpars[1].name, "PROD");
            }
            EXPECT_EQ(lpars[2].name, c.second);
            EXPECT_NEAR(lpars[2].mips, mips, 0.005);
        };

        if (c.then == Then::SaveAsAndRun) {
            const auto file = root / ("built" + std::to_string(++saved) + ".sim");
            dialogs.answers = {file.string()};
            port.messages.clear();
            action("mnas")->trigger();
            ASSERT_FALSE(port.messages.empty());
            ASSERT_EQ(port.messages.back().title, "Save Model") << port.messages.back().text;
            Model written;
            written.fileName = file.string();
            ASSERT_TRUE(ReadModelFile(written, port, false).ok);
            expectTwoLpars(written, "saved");
            if (general) {
                // The LPAR screen's menu item applies the counts shown before it shows the LPARs.
                action("mnscr3")->trigger();
                expectTwoLpars(m, "LPAR screen");
                EXPECT_EQ(text(child<QLineEdit>(screens().get<Screen3s>(), "lpnm_1")), c.second);
            }
            // A short run of what the definition screens show: the model it simulates is the one
            // gathered from them.
            child<QLineEdit>(screens().get<Screen1s>(), "TOTIME")->setText("1");
            port.messages.clear();
            action("mnsrun")->trigger();
            ASSERT_FALSE(port.messages.empty());
            EXPECT_EQ(port.messages.back().title, "End Of Processing") << port.messages.back().text;
            expectTwoLpars(m, "run");
        } else {
            Calibrat* cal = screens().find<Calibrat>();
            ASSERT_TRUE(cal && cal->isVisible());
            // One pass of a second: the run is stopped once it has begun.
            child<QLineEdit>(cal, "numint")->setText("1");
            QObject stopping;
            std::function<void()> stop;
            stop = [&] {
                QWidget* monitor = shownWindow("srunfRMM");
                auto* button = monitor ? monitor->findChild<QPushButton*>("bstop") : nullptr;
                if (button && button->isEnabled())
                    button->click();
                else
                    QTimer::singleShot(10, &stopping, stop);
            };
            QTimer::singleShot(0, &stopping, stop);
            port.messages.clear();
            click(cal, "Command2");
            EXPECT_EQ(app().run.calibrationRun, 1);
            expectTwoLpars(m, "calibration run");
        }
    }
}

// A goal-mode workload extract with both specialty pairs, as the extraction writes it.
std::string goalExtractWithBothPairs(const std::vector<GoalWorkloadRow>& rows) {
    std::string scratch = goalWorkloadScratchHeader(GoalVariant::Kpx);
    std::vector<ExtractedServiceClass> known;
    for (const GoalWorkloadRow& r : rows) {
        scratch += goalWorkloadScratchRecord(r, GoalVariant::Kpx);
        bool seen = false;
        for (const auto& k : known)
            seen = seen || (k.serviceClass == r.serviceClass && k.period == r.period);
        if (!seen)
            known.push_back({r.serviceClass, r.period, r.priority});
    }
    return goalWorkloadExtract(scratch, known, GoalColumnSet::BothPairs, GoalVariant::Kpx);
}

GoalWorkloadRow goalRow(const char* time, const char* name, int importance, float total, double xeta,
                        double yota) {
    GoalWorkloadRow r;
    r.sysid = "SYS1";
    r.date = "12/01/2026";
    r.time = time;
    r.workload = std::string(name) + std::string(8 - std::string(name).size(), ' ');
    r.serviceClass = r.workload;
    r.period = 1;
    r.priority = static_cast<std::int16_t>(importance);
    r.cpuPercent = total;
    r.totalPercent = total;
    r.xetaOnGeneral = 0;
    r.xetaPercent = xeta;
    r.yotaOnGeneral = 0;
    r.yotaPercent = yota;
    r.mpl = 2;
    r.transactionRate = 10;
    r.responseTime = 0.02;
    return r;
}

// A busy extract of PROD and TEST with the intervals' figures, and its companion with a row for
// each: 1 logical CP, weight 1 and no capping for both LPARs at 09:45, the given definitions
// (logical CPs, weight, capping of PROD, then of TEST) at 10:00. No figures at 09:45: the type's
// LPARs were not in that interval's partition data, and neither file has a row for it.
void writeLparPair(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<double>& at0945, const std::vector<double>& at1000,
                   const std::vector<std::tuple<float, float, const char*>>& definitions) {
    const std::vector<std::string> names{"PROD    ", "TEST    "};
    std::vector<LparRow> rows;
    std::string companion = lparCompanionHeader(LparHeaderVariant::AllShared, names, true);
    if (!at0945.empty()) {
        rows.push_back({"12/01/2026", "09.45.00", at0945});
        companion += lparRowStart("SYS1", "12/01/2026", "09.45.00");
        for (int i = 0; i < 2; ++i)
            companion += printItem(1.0f) + "," + printItem(1.0f) + ",NO ,";
        companion += quotedItem("X") + "\r\n";
    }
    rows.push_back({"12/01/2026", "10.00.00", at1000});
    writeFile(folder / (name + ".RPT"), lparExtract(names, rows));
    companion += lparRowStart("SYS1", "12/01/2026", "10.00.00");
    for (const auto& [cpus, weight, capping] : definitions)
        companion += printItem(cpus) + "," + printItem(weight) + "," + capping + ",";
    writeFile(folder / (name + ".LPR"), companion + quotedItem("X") + "\r\n");
}

// Both specialty types: the two option steps pick their processors from the grid and their
// extracts with the picker, and the three review screens come up in turn. The model gets both
// processors, three LPAR tables with the measured definitions and MIPS, and the measured busy of
// every type as its calibration targets.
TEST_F(ModelBuildTest, XetaAndYotaFromTheOptionStepsToTheCalibrationScreen) {
    // Every type's total is 90 % of its CPs at the interval, so each multiprocessor ratio is 1.
    writeLparPair(extracts, "LPAR", {30, 10, 40}, {60, 30, 90}, {{4, 70, "NO "}, {2, 30, "YES"}});
    writeLparPair(extracts, "XETA", {5, 1, 6}, {50, 30, 90}, {{2, 60, "NO "}, {1, 40, "NO "}});
    // The YOTA files have no 09:45 row: the picked row's position is not that of its YOTA row.
    writeLparPair(extracts, "YOTA", {}, {40, 20, 90}, {{2, 80, "YES"}, {1, 20, "NO "}});
    writeFile(extracts / "WGL.RPT", goalExtractWithBothPairs({goalRow("09.45.00", "ONLINE", 1, 20, 1, 1),
                                                              goalRow("10.00.00", "ONLINE", 1, 40, 30, 20),
                                                              goalRow("10.00.00", "BATCH", 2, 15, 10, 10)}));

    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    typeProcessorAndExtracts(b, "WGL.RPT");

    // Steps 3 and 4: "Y", a processor of two CPs from the type's grid, the extract from the picker.
    const struct {
        const char* step;
        int gridRow; // of the type's capable list
        const char* description;
        const char* speed;
        const char* file;
    } steps[] = {{"xreport", 2, "Q226-T11", "482.00", "XETA.RPT"},
                 {"yreport", 2, "Q334-V21", "650.00", "YOTA.RPT"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        whileModal([&] { click(b, s.step); },
                   [&](QWidget* dialog) {
                       auto* step = qobject_cast<OptionStep*>(dialog);
                       ASSERT_NE(step, nullptr);
                       EXPECT_EQ(step->objectName().toStdString(),
                                 std::string(s.step) == "xreport" ? "xetaopt" : "yotaopt");
                       child<QRadioButton>(step, "Option1")->click();
                       if (step->type() == kXetaType)
                           child<QRadioButton>(step, "Option3")->click(); // crossover
                       click(step, "sel");
                       ASSERT_TRUE(step->grid()->isVisible());
                       QTest::mouseClick(
                           step->grid()->viewport(), Qt::LeftButton, {},
                           step->grid()->visualItemRect(step->grid()->item(s.gridRow - 1, 1)).center());
                       EXPECT_EQ(text(step->cpudescr()).substr(0, 8), s.description);
                       EXPECT_EQ(text(step->cpuspeed()), s.speed);
                       EXPECT_EQ(step->numcpus()->currentText().toStdString(), " 2");
                       click(step, "xreport");
                       ASSERT_TRUE(step->picker()->setFolderPath(QString::fromStdString(extracts.string())));
                       auto items = step->picker()->fileList()->findItems(s.file, Qt::MatchExactly);
                       ASSERT_EQ(items.size(), 1);
                       step->picker()->fileList()->itemClicked(items[0]);
                       EXPECT_EQ(text(step->reportText()), (extracts / s.file).string());
                       click(step, "OK");
                   });
    }
    EXPECT_EQ(text(b->xetatext()), (extracts / "XETA.RPT").string());
    EXPECT_EQ(text(b->yotatext()), (extracts / "YOTA.RPT").string());
    EXPECT_TRUE(b->xetatext()->isEnabled());
    EXPECT_TRUE(b->yotatext()->isEnabled());

    // Steps 6 and 7: PROD at 10:00, ONLINE as a multi-task workload and BATCH as batch.
    click(b, "seldatim");
    ASSERT_NE(screens().find<Datimsel>(), nullptr);
    screens().find<Datimsel>()->pick(2, 3);
    port.messages.clear();
    click(b, "selwkl");
    Wkldsel* w = screens().find<Wkldsel>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << (port.messages.empty() ? "" : port.messages[0].text);
    markAs(w, "ONLINE", 1);
    markAs(w, "BATCH", 3);

    // Build: every review screen in turn shows the chosen LPAR first and is answered with OK.
    std::vector<std::string> reviewed;
    std::vector<std::string> firstRows;
    ModalScript reviews;
    answerReviews(reviews, [&](BuildLparScreen* review) {
        reviewed.push_back(review->objectName().toStdString());
        firstRows.push_back(review->row(0).lpnm->text().toStdString() + " " +
                            review->row(0).LCPUNUM->text().trimmed().toStdString() + " / " +
                            review->row(1).lpnm->text().toStdString() + " " +
                            review->row(1).LCPUNUM->text().trimmed().toStdString());
        click(review, "Command1");
    });
    port.messages.clear();
    click(w, "Command1");
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& m : port.messages)
        EXPECT_EQ(m.title, "Build") << m.text;
    EXPECT_EQ(reviewed, (std::vector<std::string>{"lparscr", "xblparscr", "yblparscr"}));
    EXPECT_EQ(firstRows, (std::vector<std::string>{"PROD 4.00 / TEST 2.00", "PROD 2.00 / TEST 1.00",
                                                   "PROD 2.00 / TEST 1.00"}));
    ASSERT_NE(screens().find<Calibrat>(), nullptr);

    const Model& m = app().model;
    EXPECT_EQ(m.fileName, "Build.Sim");
    EXPECT_EQ(m.xeta.available, 1);
    EXPECT_EQ(m.xeta.crossover, 1);
    EXPECT_EQ(m.xeta.honorPriority, 0);
    EXPECT_EQ(TrimTrailingBlanks(m.xeta.cpuDescription.str()), "Q226-T11");
    EXPECT_DOUBLE_EQ(m.xeta.cpuSpeed, 482);
    EXPECT_EQ(m.xeta.cpuCount, 2);
    EXPECT_EQ(m.yota.available, 1);
    EXPECT_EQ(TrimTrailingBlanks(m.yota.cpuDescription.str()), "Q334-V21");
    EXPECT_DOUBLE_EQ(m.yota.cpuSpeed, 650);
    EXPECT_EQ(m.yota.cpuCount, 2);

    // The LPAR tables: definitions from each type's companion, MIPS = busy x speed x CPs / 100,
    // the rest of the type's total on TEST, the last other LPAR. General LPAR 1 has no MIPS of its
    // own: the simulator works out the modelled partition's capacity.
    const struct {
        int type;
        int rows;
        float prodCpus, prodWeight;
        const char* prodCapped;
        double prodMips;
        float testCpus, testWeight;
        const char* testCapped;
        double testMips;
    } tables[] = {
        {kGeneralType, 2, 4, 70, "N", -1, 2, 30, "Y", 30 * 6 + (90 - 60 - 30) * 6},
        {kXetaType, 2, 2, 60, "N", 50 * 9.64, 1, 40, "N", (30 + (90 - 50 - 30)) * 9.64},
        {kYotaType, 2, 2, 80, "Y", 40 * 13, 1, 20, "N", (20 + (90 - 40 - 20)) * 13},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.type);
        const LparTable& lpars = lparTable(m, t.type);
        EXPECT_EQ(t.type == kGeneralType ? m.configuration.lparRows
                                         : specialtyConfiguration(m, t.type).lparRows,
                  t.rows);
        EXPECT_EQ(lpars[1].name, "PROD");
        EXPECT_EQ(lpars[1].logicalCpus, t.prodCpus);
        EXPECT_EQ(lpars[1].weight, t.prodWeight);
        EXPECT_EQ(lpars[1].capped.str(), t.prodCapped);
        if (t.prodMips >= 0) {
            EXPECT_NEAR(lpars[1].mips, t.prodMips, 1e-9);
        }
        EXPECT_EQ(lpars[2].name, "TEST");
        EXPECT_EQ(lpars[2].logicalCpus, t.testCpus);
        EXPECT_EQ(lpars[2].weight, t.testWeight);
        EXPECT_EQ(lpars[2].capped.str(), t.testCapped);
        EXPECT_NEAR(lpars[2].mips, t.testMips, 1e-9);
    }

    // Workloads in walk order: the uncaptured time as Fill (general 60 - 55, XETA 50 - 40,
    // YOTA 40 - 30), ONLINE, BATCH. Each type's target is its CP count times the busy.
    ASSERT_EQ(m.configuration.workloadCount, 3);
    EXPECT_EQ(TrimTrailingBlanks(m.workloads[1].name.str()), "Fill");
    EXPECT_EQ(TrimTrailingBlanks(m.workloads[2].name.str()), "ONLINE");
    EXPECT_EQ(TrimTrailingBlanks(m.workloads[3].name.str()), "BATCH");
    EXPECT_EQ(m.workloads[3].transactionType.str(), "B");
    const double targets[3][3] = {
        {4 * 5, 4 * 40, 4 * 15}, {2 * 10, 2 * 30, 2 * 10}, {2 * 10, 2 * 20, 2 * 10}};
    const double tolerances[3][3] = {{2, 5, 2}, {2, 2, 2}, {2, 2, 2}};
    const CalibrationSettings& cal = app().calibration;
    for (int type : {kGeneralType, kXetaType, kYotaType})
        for (int wl = 1; wl <= 3; ++wl) {
            SCOPED_TRACE(std::to_string(type) + " workload " + std::to_string(wl));
            EXPECT_NEAR(cal.target[type][wl], targets[type][wl - 1], 1e-4);
            EXPECT_EQ(cal.maxDifference[type][wl], tolerances[type][wl - 1]);
        }
    // Both specialty path lengths reach the model: ONLINE's XETA and YOTA shares are its XETA and
    // YOTA MIPS over all its MIPS.
    const Workload& online = m.workloads[2];
    const double g = 40 * 150 * 4, x = 30 * 482 * 2, y = 20 * 650 * 2;
    EXPECT_NEAR(online.xetaPathLength / online.pathLength, x / g, 1e-9);
    EXPECT_NEAR(online.yotaPathLength / online.pathLength, y / g, 1e-9);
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
    EXPECT_EQ(app().run.statusCode, 1);
    EXPECT_FALSE(port.messages.empty());
    Wkldsel* w = screens().find<Wkldsel>();
    EXPECT_TRUE(w == nullptr || !w->isVisible());
}

// A Build the analyst's answer or the core stops: no review, the model as it was, the selection
// still open for other marks. Each case picks an LPAR of the 10:00 interval, marks `mark` (or
// nothing), answers the question about a negative uncaptured time with `answer` and expects
// the Build to end on the message `title`, `text`.
TEST_F(ModelBuildTest, AStoppedBuildLeavesTheModelAsItWas) {
    // PROD and an LPAR without busy at 10:00, beside the workloads' 35 %.
    writeFile(extracts / "IDLE.RPT",
              lparExtract({"PROD", "IDLE"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                             {"12/01/2026", "10.00.00", {40, 0, 40}}}));
    const struct {
        const char* what;
        const char* lparFile;
        const char* mark; // nullptr: no row marked
        Answer answer;
        std::size_t messages;
        const char* title;
        const char* text;
    } cases[] = {
        // TEST: 10 % busy under 35 % of workloads.
        {"Cancel at the question", "LPAR.RPT", "ONLINE", Answer::Cancel, 1, "Warning",
         "Uncaptured time is a negative value, Continue or Cancel Build?"},
        // IDLE: the workloads' 35 % less the uncaptured -35 % leave no busy for a Fill workload.
        {"nothing to build", "IDLE.RPT", nullptr, Answer::Ok, 2, "Model Build Error",
         "No Workload to Build..Mark a Workload or Choose an Interval in which the LPAR was Busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closeBuildScreens(app());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Build2* b = openBuild();
        ASSERT_NE(b, nullptr);
        const std::string fileBefore = app().model.fileName;
        const Model& m = app().model;
        const std::string workloadBefore = m.workloads[1].name.str();
        const int countBefore = m.configuration.workloadCount;
        b->numcpus()->setEditText("7");
        b->cputext()->setText(QString::fromStdString((extracts / c.lparFile).string()));
        b->wkltext()->setText(QString::fromStdString((extracts / "WKL.RPT").string()));
        click(b, "seldatim");
        Datimsel* d = screens().find<Datimsel>();
        ASSERT_NE(d, nullptr);
        d->pick(2, 4);
        click(b, "selwkl");
        Wkldsel* w = screens().find<Wkldsel>();
        ASSERT_NE(w, nullptr);
        if (c.mark)
            markAs(w, c.mark, 1);
        port.messages.clear();
        port.answers = {c.answer};
        // A Build that went on would show its review screens: answered, so that the test ends.
        ModalScript reviews;
        answerReviews(reviews, [&](BuildLparScreen* review) { click(review, "Command1"); });
        click(w, "Command1");
        EXPECT_TRUE(reviews.seen.empty());
        ASSERT_EQ(port.messages.size(), c.messages);
        EXPECT_EQ(port.messages[0].title, "Warning");
        EXPECT_EQ(port.messages.back().title, c.title);
        EXPECT_EQ(port.messages.back().text, c.text);
        for (const auto& message : port.messages)
            EXPECT_NE(message.title, "Build") << message.text;
        EXPECT_EQ(app().model.fileName, fileBefore);
        EXPECT_EQ(m.workloads[1].name.str(), workloadBefore);
        EXPECT_EQ(m.configuration.workloadCount, countBefore);
        EXPECT_NE(m.configuration.cpuCount, 7);
        EXPECT_EQ(app().model.changed, 0);
        EXPECT_EQ(screens().find<Wkldsel>(), w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(screens().find<Calibrat>(), nullptr);
    }
}

// The text of a grid cell shows whole: the room the view gives the cell holds what the cell's
// delegate asks for its text and the style's margins, measured as the view lays the text out.
::testing::AssertionResult cellShowsWhole(const QTableWidget* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.widget = grid;
    option.font = grid->font();
    option.rect = grid->visualRect(index);
    const int needed = grid->itemDelegateForIndex(index)->sizeHint(option, index).width();
    const int room = option.rect.width();
    if (needed <= room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << index.data().toString().toStdString() << "\" needs "
                                         << needed << " px, its cell has " << room;
}

// A marked row shows its mark and its type whole in the first column, whichever type was chosen:
// the widest, M, as well as S and B.
TEST_F(ModelBuildTest, TheMarkColumnShowsEveryTypeWhole) {
    Wkldsel* w = openStepSeven();
    ASSERT_NE(w, nullptr);
    QTableWidget* grid = w->grid();
    const int row = rowNamed(w, "ONLINE");
    ASSERT_GT(row, 0);
    const struct {
        int option;
        const char* mark;
    } cases[] = {{1, "X M"}, {2, "X S"}, {3, "X B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        markAs(w, "ONLINE", c.option);
        ASSERT_EQ(grid->item(row - 1, 0)->text().toStdString(), c.mark);
        EXPECT_TRUE(cellShowsWhole(grid, row - 1, 0));
        w->toggleMark(row);
        ASSERT_FALSE(app().build.selection.rows[static_cast<std::size_t>(row - 1)].marked);
    }
}

} // namespace
} // namespace quellsim::test
