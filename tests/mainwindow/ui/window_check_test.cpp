// Every window and dialog of the program, opened through its menu item or its parent's button
// (the LPAR chooser and the message boxes as the extraction and the program open them) on the
// screen the offscreen platform was given, shows what a person needs: it lies within the screen
// with the title bar a window manager adds, its caption fits that title bar, every text and
// every figure in a text box is whole at the shipped font, a pick grid shows whole rows, no two
// controls overlap, every radio choice has its own indicator and Tab reaches every field.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "extract/ui/extract_screen.h"
#include "extract/ui/lparsel.h"
#include "model/model_file.h"
#include "model/processor_table.h"
#include "modelbuild/build_fixtures.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/datimsel.h"
#include "modelbuild/ui/wkldsel.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/graphs.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "shell/file_picker.h"
#include "shell/qt_user_port.h"
#include "shell/screen_fit.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/double_click_end.h"
#include "support/modal_script.h"
#include "support/multi_image_screen.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"
#include "support/window_check.h"
#include "support/x_window_manager.h"

namespace quellsim::test {
namespace {

class WindowCheckTest : public ShellTest {
  protected:
    // The program's temporary folder is named after the test program; a short name keeps the
    // folder lists within a usual folder name's length.
    static void SetUpTestSuite() { QCoreApplication::setApplicationName("qs"); }
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped help text, whose lines are the longest the viewer shows.
        std::filesystem::copy_file(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "QLSMOD.HLP",
                                   dataFolder / "QLSMOD.HLP",
                                   std::filesystem::copy_options::overwrite_existing);
        writeFile(dataFolder / "CPUMIPSZ.DAT", "Q118-K40           1     63.0\r\n"
                                               "Q900-A4            4    600.0\r\n"
                                               "Q334-V20           1   650.0 XY\r\n");
        // Names a file list must tell apart.
        for (const char* name :
             {"analyst.sim", "analyst_cal.SIM", "orders.txt", "orders_2027_q4.txt", "hang_page_fault.sim",
              "hang_page_faults.sim", "prod.CPU#1.Q900-A4.Yearly1@10%-Growth #1.SIM"})
            writeFile(programFolder / name, "");
        startMaximised();
        ASSERT_TRUE(waitForWindowManager(window.get())) << placeText(window.get());
    }
    void TearDown() override {
        const Problems moved = watch.problems();
        EXPECT_TRUE(moved.empty()) << "at " << screenSize() << ":\n" << joined(moved);
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // Checks a shown window; a window still being mended elsewhere only reports.
    void check(QWidget* w, const QString& step = {}) {
        ASSERT_NE(w, nullptr) << step.toStdString();
        // On a display with a window manager: as it has placed, framed and maximised the window, however
        // long that takes; a window looked at before would be checked at a size and place it leaves.
        EXPECT_TRUE(waitForWindowManager(w->window()))
            << step.toStdString() << ": not placed by the window manager: " << placeText(w->window());
        QApplication::processEvents();
        // What the window opened with, before the checks move the focus.
        Problems problems = opened.insert(w).second ? openingProblems(w) : Problems{};
        const Problems moved = watch.problems();
        problems.insert(problems.end(), moved.begin(), moved.end());
        const Problems found = windowProblems(w);
        problems.insert(problems.end(), found.begin(), found.end());
        // A picker or grid the checks' Tab round folded, measured before the test goes on.
        const Problems folded = watch.problems();
        problems.insert(problems.end(), folded.begin(), folded.end());
        checked.insert(w->objectName());
        if (problems.empty())
            return;
        const std::string where = step.isEmpty() ? std::string() : " (" + step.toStdString() + ")";
        ADD_FAILURE() << "at " << screenSize() << where << ":\n" << joined(problems);
    }
    // Waits, on a display with a window manager, until it has placed and framed the window of `w`:
    // a picker or grid opened before that would be blamed for the window manager's move.
    static void settle(QWidget* w) {
        EXPECT_TRUE(waitForWindowManager(w->window())) << placeText(w->window());
    }
    // A model file of two general LPARs with XETA and YOTA processors to choose, for the
    // steps that read a model.
    QString twoLparModel(const char* file) {
        Model m = makeModel(2, 100, 0.01, 10);
        addLpar(m, kGeneralType, 1, 50, 0);
        addLpar(m, kGeneralType, 1, 50, 20);
        m.lpars[1].name = "PROD";
        m.lpars[2].name = "TEST";
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10});
        const auto path = root / file;
        EXPECT_FALSE(writeModelFile(m, path).has_value());
        return QString::fromStdString(path.string());
    }
    // The child window in front in the main window's work area.
    QWidget* frontScreen() {
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    static std::string screenSize() {
        const QRect r = QGuiApplication::primaryScreen()->geometry();
        return std::to_string(r.width()) + "x" + std::to_string(r.height());
    }

    std::set<QString> checked;
    std::set<const QWidget*> opened;
    PickerWatch watch;
};

TEST_F(WindowCheckTest, TheScreenAndFontAreTheOnesAsked) {
    // The size CTest asked the offscreen platform for, and the shipped font it measures with.
    const QByteArray asked = qgetenv("QUELLSIM_SCREEN_SIZE");
    if (!asked.isEmpty()) {
        EXPECT_EQ(screenSize(), asked.toStdString());
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(placementProblems(window.get()), Problems{});
}

TEST_F(WindowCheckTest, TheDefinitionScreensOfTheMenus) {
    for (const char* item : {"mnscr1", "mnscr2", "mnscr3", "mnxConfig", "mnXWklds", "mnXLPARs", "mnYconfig",
                             "mnYWklds", "mnylpars"}) {
        QAction* a = action(item);
        ASSERT_NE(a, nullptr) << item;
        if (!a->isEnabled())
            continue;
        a->trigger();
        QWidget* screen = frontScreen();
        check(screen, item);
        // Every pick grid or picker a screen's "S" buttons open, open: the screen still lies within
        // the main window, and what was on it stays where it was.
        for (QPushButton* s : screen->findChildren<QPushButton*>()) {
            if (s->text() != "S" || !s->isVisible() || !s->isEnabled())
                continue;
            std::vector<QWidget*> hidden;
            for (QWidget* part : screen->findChildren<QWidget*>())
                if ((part->inherits("quellsim::PickGrid") || part->inherits("quellsim::FilePicker")) &&
                    !part->isVisible())
                    hidden.push_back(part);
            s->click();
            QApplication::processEvents();
            for (QWidget* part : hidden) {
                if (!part->isVisible())
                    continue;
                check(screen, QString("%1, %2 opened by %3").arg(item, part->objectName(), s->objectName()));
                // Folded as a person folds it: Escape in the grid, a pick in the picker.
                if (auto* picker = qobject_cast<FilePicker*>(part))
                    picker->close();
                else
                    QTest::keyClick(part, Qt::Key_Escape);
                check(screen, QString("%1, %2 folded").arg(item, part->objectName()));
            }
        }
    }
}

TEST_F(WindowCheckTest, TheToolWindowsOfTheMenus) {
    action("mnmerge")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "merge" && w->isVisible())
            check(w, "mnmerge");

    action("mnucalib")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "calibrat" && w->isVisible())
            check(w, "mnucalib");

    action("mnuh1")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "helpform" && w->isVisible())
            check(w, "mnuh1");
    EXPECT_TRUE(checked.count("merge") && checked.count("calibrat") && checked.count("helpform"));
}

TEST_F(WindowCheckTest, TheExtractionScreenAndItsPickers) {
    action("mnextract")->trigger();
    QWidget* extract = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "extract")
            extract = w;
    ASSERT_NE(extract, nullptr);
    for (int type : {0, 1, 2}) {
        named<QRadioButton>(extract, "Option1", type)->click();
        check(extract, QString("report type %1").arg(type));
        for (const char* button : {"kpxin", "ipsin", "icsin", "rep1out", "rep2out", "rep3out"}) {
            auto* b = named<QPushButton>(extract, button);
            if (!b || !b->isVisible())
                continue;
            b->click();
            check(extract, QString("report type %1, picker of %2").arg(type).arg(button));
            extract->findChild<FilePicker*>()->close();
            check(extract, QString("report type %1, picker of %2 folded").arg(type).arg(button));
        }
    }
}

TEST_F(WindowCheckTest, TheMultipleRunScreenAndItsPicker) {
    whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
               [&](QWidget* modal) {
                   check(modal, "mnmrun");
                   named<QPushButton>(modal, "fileptr", 0)->click();
                   check(modal, "mnmrun, picker of row 1");
                   closeModal(modal);
               });
}

TEST_F(WindowCheckTest, TheRunWindows) {
    // A single run to its end: the monitor; its Print opens the print options.
    action("mnsrun")->trigger();
    Srunfrmm* monitor = runMonitor(app());
    ASSERT_TRUE(monitor->isVisible());
    check(monitor, "mnsrun");
    whileModal([&] { monitor->button(kPrintButton)->click(); }, "printquest",
               [&](QWidget* modal) {
                   check(modal, "Print");
                   closeModal(modal);
               });
}

TEST_F(WindowCheckTest, TheWizardsAndTheMultiImageScreen) {
    for (const char* item : {"mnuwiz", "mnumi"}) {
        action(item)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == window.get())
                continue;
            if (w->objectName() == "runwizard") {
                // The wizard opens in the middle of the screen, not where a window manager
                // would put a new window: looked at where it stands once the window manager and the
                // program have placed it.
                settle(w);
                const QRect available = w->screen()->availableGeometry();
                const QRect frame = shownFrame(w);
                if (frame.width() <= available.width()) {
                    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 4) << screenSize();
                }
                if (frame.height() <= available.height()) {
                    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), kWindowFrameAllowance)
                        << screenSize();
                }
            }
            if (w->objectName() == "runwizard" || w->objectName() == "multiim")
                check(w, item);
        }
    }
    EXPECT_TRUE(checked.count("runwizard") && checked.count("multiim"));
}

// A multi-image Run of two images with XETA and YOTA LPARs: the inclusion dialog and the LPAR
// screens it leads to, one for each type, with an LPAR's MIPS of 100.00.
TEST_F(WindowCheckTest, TheMultiImageRunDialogs) {
    action("mnumi")->trigger();
    Multiim* s = app().screens->find<Multiim>();
    ASSERT_NE(s, nullptr);
    fillForSpecialtyRun(s, root);
    ModalScript script;
    for (const char* name : {"incllpar", "milpar", "xmilpar", "ymilpar"})
        script.answers[name] = [&](QWidget* modal) {
            check(modal, "Run");
            // The MIPS of an LPAR as a person types it.
            if (auto* mips = named<QLineEdit>(modal, "LPMIPS", 0)) {
                mips->setText("100.00");
                check(modal, "Run, MIPS 100.00 typed");
            }
            named<QPushButton>(modal, "Command1")->click();
        };
    named<QPushButton>(s, "Run")->click();
    EXPECT_TRUE(checked.count("incllpar") && checked.count("milpar") && checked.count("xmilpar") &&
                checked.count("ymilpar"));
}

// The model build's screens from the Build menu, with two extracts to read: the build screen and
// its picker, the option steps, the interval and workload selections and the type dialog.
TEST_F(WindowCheckTest, TheBuildScreens) {
    const auto extracts = root / "extracts";
    std::filesystem::create_directories(extracts);
    writeFile(extracts / "LPAR.RPT",
              lparExtract({"PROD", "TEST"}, {{"12/01/2026", "09.45.00", {30, 10, 40}},
                                             {"12/01/2026", "10.00.00", {40, 10, 50}}}));
    writeFile(extracts / "WKL.RPT",
              compatibilityExtract({workloadRow("09.45.00", "ONLINE", 1, 1, 250, 20),
                                    workloadRow("10.00.00", "ONLINE", 1, 1, 250, 25),
                                    workloadRow("10.00.00", "NIGHTLY", 2, 1, 100, 10)}));
    app().model.changed = 0;
    action("mnbuild")->trigger();
    QApplication::processEvents();
    Build2* b = app().screens->find<Build2>();
    ASSERT_NE(b, nullptr);
    check(b, "mnbuild");
    b->cpudescr()->setText("Q900-A4");
    b->cpuspeed()->setText("150.00");
    b->numcpus()->setEditText("4");
    for (const auto& [step, file] : {std::pair{"cpureport", "LPAR.RPT"}, std::pair{"wklreport", "WKL.RPT"}}) {
        named<QPushButton>(b, step)->click();
        ASSERT_TRUE(b->picker()->setFolderPath(QString::fromStdString(extracts.string())));
        check(b, QString("picker of %1").arg(step));
        auto items = b->picker()->fileList()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        emit b->picker()->fileList()->itemClicked(items[0]);
    }
    for (const auto& stepAndDialog : {std::pair{"xreport", "xetaopt"}, std::pair{"yreport", "yotaopt"}}) {
        // Named, not a structured binding: older clang cannot capture a binding in a lambda.
        const char* step = stepAndDialog.first;
        const char* dialog = stepAndDialog.second;
        whileModal([&] { named<QPushButton>(b, step)->click(); }, dialog,
                   [&](QWidget* modal) {
                       check(modal, step);
                       named<QRadioButton>(modal, "Option2")->click();
                       named<QPushButton>(modal, "OK")->click();
                   });
    }
    named<QPushButton>(b, "seldatim")->click();
    Datimsel* d = app().screens->find<Datimsel>();
    ASSERT_NE(d, nullptr);
    check(d, "seldatim");
    d->pick(2, 3);
    named<QPushButton>(b, "selwkl")->click();
    Wkldsel* w = app().screens->find<Wkldsel>();
    ASSERT_TRUE(w && w->isVisible());
    check(w, "selwkl");
    // A marked row shows its mark and type in the first column.
    for (int row = 1; row <= w->grid()->rowCount(); ++row) {
        if (!w->grid()->item(row - 1, 1) || w->grid()->item(row - 1, 1)->text().trimmed() != "ONLINE")
            continue;
        whileModal([&] { w->toggleMark(row); }, "seltype",
                   [&](QWidget* modal) {
                       check(modal, "a row marked");
                       named<QRadioButton>(modal, "Option2")->click();
                       named<QPushButton>(modal, "Command1")->click();
                   });
    }
    check(w, "a row marked");
    // Its Print: the print options of the workload analysis, a window of their own.
    named<QPushButton>(w, "Command3")->click();
    QWidget* print = shownWindow("wprintquest");
    ASSERT_NE(print, nullptr);
    check(print, "Print");
    print->close();
    // Build: the review of the built model's LPARs.
    ModalScript script;
    for (const char* name : {"lparscr", "xblparscr", "yblparscr"})
        script.answers[name] = [&](QWidget* modal) {
            check(modal, "Build");
            named<QPushButton>(modal, "Command1")->click();
        };
    named<QPushButton>(w, "Command1")->click();
    EXPECT_TRUE(checked.count("lparscr"));
}

// The extraction's LPAR chooser, as an extraction opens it over the extraction screen: for a
// few LPARs and for the most it holds.
TEST_F(WindowCheckTest, TheLparChooser) {
    action("mnextract")->trigger();
    QWidget* extract = shownWindow("extract");
    ASSERT_NE(extract, nullptr);
    for (int count : {2, Lparsel::kRows}) {
        std::vector<ExtractedLpar> lpars;
        for (int i = 0; i < count; ++i)
            lpars.push_back(
                {QString("LPAR%1").arg(i + 1, 4, 10, QChar('0')).toStdString(), i % 2 ? "SHR" : "DED", 2});
        QtLparChooser chooser(&app().scale, app().view, extract);
        LparChooserResult result;
        ModalScript script;
        script.answers["lparsel"] = [&](QWidget* modal) {
            check(modal, QString("%1 LPARs").arg(count));
            named<QPushButton>(modal, "Cancel")->click();
        };
        chooser.choose(kGeneralType, lpars, result);
        EXPECT_EQ(script.seen, std::vector<QString>{"lparsel"});
    }
}

// The multiplication dialogs of the workload and LPAR screens, each with the caption it is
// given for its row.
TEST_F(WindowCheckTest, TheMultiplierDialogs) {
    dialogs.answers.push_back(twoLparModel("two.sim").toStdString());
    action("mnopen")->trigger();
    const struct {
        const char* menu;
        const char* button;
        const char* dialog;
    } cases[] = {{"mnscr2", "mult_0", "multplier"},
                 {"mnscr2", "multsys", "multall"},
                 {"mnscr3", "mult_1", "multlpar"}};
    for (const auto& c : cases) {
        action(c.menu)->trigger();
        auto* button = named<QPushButton>(frontScreen(), c.button);
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        QWidget* dialog = shownWindow(c.dialog);
        ASSERT_NE(dialog, nullptr) << c.dialog;
        check(dialog, c.button);
        named<QPushButton>(dialog, "cancel")->click();
        QApplication::processEvents();
    }
}

// The help of a field (F1), with the lines of the workload screen's fields, the longest.
TEST_F(WindowCheckTest, TheFieldHelp) {
    action("mnscr2")->trigger();
    QWidget* screen = frontScreen();
    ASSERT_NE(screen, nullptr);
    int shown = 0;
    for (QLineEdit* field : screen->findChildren<QLineEdit*>()) {
        if (!field->isVisible() || field->isReadOnly() || !field->objectName().endsWith("_0"))
            continue;
        whileModal([&] { QTest::keyClick(field, Qt::Key_F1); }, "fieldhlp",
                   [&](QWidget* modal) {
                       ++shown;
                       check(modal, "F1 in " + field->objectName());
                       closeModal(modal);
                   });
    }
    EXPECT_GT(shown, 3);
}

// The message box with the program's messages: a short title over a long question, a title
// longer than its text, three buttons, the file a file error names.
TEST_F(WindowCheckTest, TheMessageBoxes) {
    QtUserPort user(window.get());
    const struct {
        const char* title;
        const char* text;
        MessageButtons buttons;
    } cases[] = {
        {"??", "You selected at least 1 Time Interval but 0 Growth Rates, Continue Processing?",
         MessageButtons::YesNo},
        {"End Of Processing", "Processing Completed, Press OK to Continue.", MessageButtons::Ok},
        {"Open New Model", "Model has changed. Save Model first? ", MessageButtons::YesNoCancel},
        {"Merge", "Merge Successfully Completed", MessageButtons::Ok},
        {"Error!", "Number Of General CPUs cannot be 0. ", MessageButtons::Ok},
    };
    for (const auto& c : cases)
        whileModal([&] { user.message(c.title, c.text, c.buttons); }, "messageBox",
                   [&](QWidget* modal) {
                       check(modal, c.title);
                       closeModal(modal);
                   });
    const std::string missing = (root / "share" / "NOFILE.DAT").string();
    whileModal([&] { user.message("ERROR OPENING <" + missing + ">", "File not found"); }, "messageBox",
               [&](QWidget* modal) {
                   check(modal, "a file error");
                   closeModal(modal);
               });
}

// The run monitor's two graphs: the selection of the performance graph, and each graph in the
// monitor's place.
TEST_F(WindowCheckTest, TheGraphWindows) {
    action("mnsrun")->trigger();
    Srunfrmm* monitor = runMonitor(app());
    ASSERT_TRUE(monitor->isVisible());
    whileModal([&] { openPerformanceGraph(app(), monitor); }, "sgraphin",
               [&](QWidget* modal) {
                   check(modal, "Graph 1");
                   named<QPushButton>(modal, "Command2")->click();
               });
    QWidget* performance = shownWindow("sgraphou");
    ASSERT_NE(performance, nullptr);
    check(performance, "Graph 1");
    closeGraphs(app());
    openUtilizationGraph(app(), monitor);
    QWidget* utilization = shownWindow("sgrapho2");
    ASSERT_NE(utilization, nullptr);
    check(utilization, "Graph 2");
    closeGraphs(app());
}

// The run wizard with its processor grid open for one and for two processor rows, its growth
// screen and its LPAR steps: the general one and the XETA and YOTA ones it leads to.
TEST_F(WindowCheckTest, TheRunWizardSteps) {
    action("mnuwiz")->trigger();
    QWidget* w = shownWindow("runwizard");
    ASSERT_NE(w, nullptr);
    settle(w);
    named<QPushButton>(w, "sel", 0)->click();
    check(w, "grid open, one row");
    // A row added grows the window, which keeps no room for it; it settles before the next click.
    named<QPushButton>(w, "rep", 0)->click();
    QApplication::processEvents();
    settle(w);
    named<QPushButton>(w, "sel", 1)->click();
    check(w, "grid open, two rows");
    named<QPushButton>(w, "del", 1)->click();
    named<QLineEdit>(w, "basename")->setText(twoLparModel("wizard.sim"));
    named<QComboBox>(w, "numgr")->setEditText("2");
    whileModal([&] { named<QPushButton>(w, "tabldspl")->click(); }, "ngrowth",
               [&](QWidget* modal) {
                   check(modal, "growth rates");
                   closeModal(modal);
               });
    ModalScript script;
    script.answers["lparwiz"] = [&](QWidget* step) {
        check(step, "Run");
        named<QRadioButton>(step, "opt1")->click();
        named<QRadioButton>(step, "Opt3")->click();
        check(step, "XETA and YOTA CPs");
        named<QPushButton>(step, "OK")->click();
        step->close();
    };
    // The XETA step goes on to the YOTA step; the YOTA step's close box ends the Run.
    script.answers["xlparwiz"] = [&](QWidget* step) {
        check(step, "XETA CPs");
        named<QPushButton>(step, "sel")->click();
        check(step, "XETA CPs, grid open");
        named<QPushButton>(step, "Command1")->click();
    };
    script.answers["ylparwiz"] = [&](QWidget* step) {
        check(step, "YOTA CPs");
        step->close();
    };
    named<QPushButton>(w, "Run")->click();
    EXPECT_TRUE(checked.count("lparwiz") && checked.count("xlparwiz") && checked.count("ylparwiz"));
}

// The multi-image run wizard and its three processor screens, each with its grid open.
TEST_F(WindowCheckTest, TheMultiImageWizardScreens) {
    action("mnmiwiz")->trigger();
    QWidget* w = shownWindow("mirunwiz1");
    ASSERT_NE(w, nullptr);
    check(w, "mnmiwiz");
    const std::pair<const char*, const char*> screens[] = {
        {"procdspl", "cputablwiz"}, {"xprocdspl", "xcputablwiz"}, {"yprocdspl", "ycputablwiz"}};
    for (const auto& buttonAndScreen : screens) {
        // Named, not a structured binding: older clang cannot capture a binding in a lambda.
        const char* button = buttonAndScreen.first;
        const char* screen = buttonAndScreen.second;
        const QString step = screen;
        whileModal([&] { named<QPushButton>(w, button)->click(); }, screen,
                   [&](QWidget* modal) {
                       check(modal, step);
                       named<QPushButton>(modal, "sel", 0)->click();
                       check(modal, step + " with its grid open");
                       closeModal(modal);
                   });
    }
}

// The text check on a list line too long for its list: a line whose end is cut is reported; a
// line that loses its middle and keeps its end is reported only where the window could grow on
// its screen to show it whole, a file picker's as any other.
TEST(WindowCheckOfListLines, ALineMayLoseItsMiddleOnlyWhereTheScreenHasNoRoom) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QString scenario = "production_2027_plan.CPU#1.Q334-V20.Year1@10%-Growth #2.SIM";
    // A scenario of a baseline with a short name: a picker beside its folder list has room for it
    // on every screen.
    const QString baseline = "Build.CPU#1.Q334-V20.Year1@10%-Growth #2.SIM";
    // As long as a file name may be, and wider than any of the screens.
    const QString endless = QString("CAPACITY_PLAN_").repeated(17) + "#2.SIM";
    enum Lines { kEndCut, kMiddleLeftOut, kPicker };
    const struct {
        const char* what;
        Lines lines;      // a plain list that cuts a line's end or leaves out its middle, or the
                          // program's picker, whose lists leave out the middle
        bool wholeScreen; // the window (the picker) as wide as the screen
        QString name;
        const char* reported; // what the problem line says, or null for none
    } cases[] = {
        {"a plain list cuts the end", kEndCut, false, scenario, "px, has"},
        {"a plain list as wide as the screen cuts the end", kEndCut, true, endless, "px, has"},
        {"the middle left out in a window that could grow", kMiddleLeftOut, false, scenario,
         "shortened, though the screen"},
        {"the middle left out of a name longer than the screen", kMiddleLeftOut, true, endless, nullptr},
        {"the middle left out in a picker that could grow", kPicker, false, baseline,
         "shortened, though the screen"},
        {"the middle left out in a picker, of a name longer than the screen", kPicker, true, endless,
         nullptr},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FilePickerState state;
    ViewOptions view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(QDir(dir.path()).filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        QListWidget* list = nullptr;
        if (c.lines != kPicker) {
            list = new QListWidget(&window);
            list->setTextElideMode(c.lines == kMiddleLeftOut ? Qt::ElideMiddle : Qt::ElideRight);
            list->addItem(c.name);
            // A line as wide as the list, as the picker's lines are, so that it is drawn
            // shortened rather than scrolled.
            if (c.lines == kMiddleLeftOut)
                list->item(0)->setSizeHint(QSize(150, list->fontMetrics().height() + 4));
            layout->addWidget(list);
        }
        window.setFixedWidth(c.wholeScreen ? available.width() - kFrameLeft - kFrameRight : 300);
        window.show();
        window.move(available.topLeft());
        if (c.lines == kPicker) {
            // Over the window, as wide as the name needs up to the screen's width.
            auto* picker = new FilePicker(state, view, &window);
            ASSERT_TRUE(picker->setFolderPath(dir.path()));
            picker->open("*.SIM");
            list = picker->fileList();
            if (c.wholeScreen) {
                EXPECT_EQ(picker->width(), picker->screen()->availableGeometry().width());
            }
        }
        // The list narrower than the name, whatever room the window has; the picker's as wide
        // as the screen allows.
        if (c.lines != kPicker || !c.wholeScreen)
            list->setFixedWidth(200);
        QApplication::processEvents();
        std::string said;
        for (const std::string& line : textProblems(list->window()))
            if (line.find("File1 line") != std::string::npos || line.find("QListWidget") != std::string::npos)
                said += line;
        if (c.reported) {
            EXPECT_NE(said.find(c.reported), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        file.remove();
    }
}

// The blank-area rule on small windows of each kind: a room a window keeps empty (a band under its
// buttons, a panel beside its rows) is found; the spacing of a well-filled window is not: the
// flanks of content centred in a small dialog, the strip beside a message's button, a framed
// list with few rows, and any blank area of a maximised window.
TEST(WindowCheckOfBlankAreas, ARoomKeptEmptyIsFoundAndSpacingIsNot) {
    enum Shape { kBandUnderButtons, kPanelBesideRows, kCentred, kMessage, kFramedRows, kMaximisedBand };
    const struct {
        const char* what;
        Shape shape;
        bool reported;
    } cases[] = {
        {"a band kept under the buttons", kBandUnderButtons, true},
        {"a panel kept beside the rows", kPanelBesideRows, true},
        {"a field and buttons centred in a small dialog", kCentred, false},
        {"a message over its button", kMessage, false},
        {"a framed list of two rows beside its text", kFramedRows, false},
        {"a band in a maximised window", kMaximisedBand, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        // A part that keeps its room while it is hidden.
        auto keptRoom = [&window](QSize size) {
            auto* room = new QWidget(&window);
            room->setFixedSize(size);
            QSizePolicy policy = room->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            room->setSizePolicy(policy);
            room->hide();
            return room;
        };
        auto buttonRow = [&window](QBoxLayout* into) {
            auto* row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(new QPushButton("OK", &window));
            row->addWidget(new QPushButton("Cancel", &window));
            row->addStretch();
            into->addLayout(row);
        };
        switch (c.shape) {
        case kBandUnderButtons:
        case kMaximisedBand:
            for (int i = 0; i < 4; ++i)
                layout->addWidget(new QLineEdit(&window));
            buttonRow(layout);
            layout->addWidget(keptRoom({400, 200}));
            break;
        case kPanelBesideRows: {
            auto* body = new QHBoxLayout;
            auto* rows = new QVBoxLayout;
            for (int i = 0; i < 12; ++i)
                rows->addWidget(new QLineEdit(&window));
            body->addLayout(rows);
            body->addWidget(keptRoom({300, 300}));
            layout->addLayout(body);
            buttonRow(layout);
            break;
        }
        case kCentred: {
            auto* caption = new QLineEdit("Workload Multiplication Factor for Workload # 1", &window);
            caption->setReadOnly(true);
            caption->setFrame(false);
            layout->addWidget(caption);
            auto* field = new QHBoxLayout;
            field->addStretch();
            field->addWidget(new QLineEdit("1.00", &window));
            field->addStretch();
            layout->addLayout(field);
            buttonRow(layout);
            window.resize(480, 200);
            break;
        }
        case kMessage: {
            layout->addWidget(new QLabel("Model has changed. Save Model first? ", &window));
            auto* row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(new QPushButton("OK", &window));
            layout->addLayout(row);
            window.resize(600, 80);
            break;
        }
        case kFramedRows: {
            auto* body = new QHBoxLayout;
            auto* text =
                new QLabel("Choose the LPAR\nto be modelled\nby a double click\non its name.", &window);
            text->setMinimumHeight(260);
            body->addWidget(text);
            auto* rows = new QWidget;
            auto* grid = new QVBoxLayout(rows);
            for (int i = 0; i < 2; ++i)
                grid->addWidget(new QLineEdit(&window));
            grid->addStretch();
            auto* area = new QScrollArea(&window);
            area->setWidget(rows);
            area->setWidgetResizable(true);
            body->addWidget(area, 3);
            layout->addLayout(body);
            buttonRow(layout);
            window.resize(640, 300);
            break;
        }
        }
        if (c.shape == kMaximisedBand)
            window.showMaximized();
        else
            window.show();
        QApplication::processEvents();
        const Problems found = blankProblems(&window);
        EXPECT_EQ(!found.empty(), c.reported) << joined(found);
        if (c.reported && !found.empty()) {
            EXPECT_NE(found.front().find("a blank area of"), std::string::npos) << found.front();
        }
    }
}

// Every file picker opened on a folder of long names, as the run wizard makes them for a baseline
// of twenty characters, two of them differing only at their ends: each list line shows its whole
// name, or where the screen has no room for it, its end. After a pick the window gives back the
// room it took for the picker.
TEST_F(WindowCheckTest, ThePickersWithLongNames) {
    const auto folder = root / "plans";
    std::filesystem::create_directories(folder / "capacity_plans_2027_first_half");
    std::filesystem::create_directories(folder / "capacity_plans_2027_second_half");
    for (const char* stem : {"production_2027_plan.CPU#1.Q334-V20.Year1@10%-Growth #1",
                             "production_2027_plan.CPU#1.Q334-V20.Year1@10%-Growth #2",
                             "Build.CPU#1.Q334-V20.Year1@10%-Growth #1", "bad_legacy_truncated_lpars", "a"})
        for (const char* kind : {".SIM", ".RPT", ".txt"})
            writeFile(folder / (std::string(stem) + kind), "");
    const QString plans = QString::fromStdString(folder.string());
    const struct {
        const char* menu;
        const char* window;
        const char* button;
        int index;
    } cases[] = {
        {"mnuwiz", "runwizard", "fileptr", -1}, {"mnumi", "multiim", "infptr", 0},
        {"mnmiwiz", "mirunwiz1", "infptr", 0},  {"mnextract", "extract", "kpxin", -1},
        {"mnbuild", "build2", "cpureport", -1}, {"mnmerge", "merge", "fileptr", 0},
        {"mnmrun", "smultiru", "fileptr", 0},
    };
    for (const auto& c : cases) {
        const QString step = QString("%1, picker of %2").arg(c.window, c.button);
        auto inside = [&](QWidget* w) {
            settle(w);
            const QSize before = w->window()->size();
            named<QPushButton>(w, c.button, c.index)->click();
            FilePicker* picker = w->findChild<FilePicker*>();
            ASSERT_NE(picker, nullptr) << c.window;
            ASSERT_TRUE(picker->setFolderPath(plans));
            QApplication::processEvents();
            EXPECT_GE(picker->fileList()->count(), 4) << step.toStdString();
            check(w, step + " with long names");
            // A pick by Enter on the second of the two names that differ at their ends.
            QListWidget* files = picker->fileList();
            const auto second = files->findItems("Growth #2", Qt::MatchContains);
            ASSERT_EQ(second.size(), 1) << step.toStdString();
            files->setFocus();
            files->setCurrentItem(second[0]);
            QTest::keyClick(files, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_FALSE(picker->isVisible()) << step.toStdString();
            if (!w->window()->isMaximized()) {
                EXPECT_EQ(w->window()->size(), before) << step.toStdString() << " at " << screenSize()
                                                       << ": the room taken for the picker is given back";
            }
        };
        if (std::string(c.window) == "smultiru") {
            whileModal([&] { action(c.menu)->trigger(); }, c.window,
                       [&](QWidget* modal) {
                           inside(modal);
                           closeModal(modal);
                       });
            continue;
        }
        action(c.menu)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        if (!w)
            if (auto* screen = app().screens->find<Build2>(); screen && std::string(c.window) == "build2")
                w = screen;
        ASSERT_NE(w, nullptr) << c.window;
        inside(w);
        w->window()->hide();
    }
}

// Where the named controls of a window stand on the screen.
std::map<QString, QPoint> placesOf(QWidget* window, const QStringList& names) {
    std::map<QString, QPoint> places;
    for (const QString& name : names)
        if (QWidget* w = named(window, name))
            places[name] = w->mapToGlobal(QPoint(0, 0));
    return places;
}

// The build's XETA and YOTA steps with their processor grid and their report file picker open and
// closed: whatever is open, the step lies within the screen; a part that folds gives back the room
// it took, and the fields stay where they were, so that a click aimed at one just after a pick
// lands on it.
TEST_F(WindowCheckTest, TheBuildOptionStepsWithTheirGridAndPickerOpenAndClosed) {
    const auto extracts = root / "extracts";
    std::filesystem::create_directories(extracts);
    writeFile(extracts / "SPECIALTY.RPT", "");
    action("mnbuild")->trigger();
    QApplication::processEvents();
    Build2* b = app().screens->find<Build2>();
    ASSERT_NE(b, nullptr);
    for (const auto& stepAndDialog : {std::pair{"xreport", "xetaopt"}, std::pair{"yreport", "yotaopt"}}) {
        const QString step = stepAndDialog.first;
        const QString box = step == "xreport" ? "xetatext" : "yotatext";
        whileModal([&] { named<QPushButton>(b, step)->click(); }, stepAndDialog.second,
                   [&](QWidget* modal) {
                       const QStringList fields{"label1_2", "cpudescr", "sel", "CPUSPEED",
                                                "numcpus",  "xreport",  box};
                       named<QRadioButton>(modal, "Option1")->click();
                       QApplication::processEvents();
                       check(modal, step + ", CPs available");
                       const QSize folded = modal->size();
                       auto* grid = named<QTableWidget>(modal, "cputable");
                       ASSERT_NE(grid, nullptr);
                       // Closed by Escape, then by a click on a row.
                       for (const bool byPick : {false, true}) {
                           const QString how = byPick ? "a pick" : "Escape";
                           named<QPushButton>(modal, "sel")->click();
                           check(modal, step + ", grid open");
                           // The check's Tab round closed the grid.
                           named<QPushButton>(modal, "sel")->click();
                           QApplication::processEvents();
                           ASSERT_TRUE(grid->isVisible());
                           const auto places = placesOf(modal, fields);
                           if (byPick)
                               QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                                 grid->visualItemRect(grid->item(0, 1)).center());
                           else
                               QTest::keyClick(grid, Qt::Key_Escape);
                           QApplication::processEvents();
                           ASSERT_FALSE(grid->isVisible());
                           // A window folded by a click keeps its room for a double click's second
                           // click.
                           if (byPick) {
                               ASSERT_TRUE(waitForDoubleClickEnd());
                           }
                           EXPECT_EQ(modal->size(), folded) << screenSize() << " " << step.toStdString()
                                                            << ", grid closed by " << how.toStdString();
                           EXPECT_EQ(placesOf(modal, fields), places)
                               << screenSize() << " " << step.toStdString() << ", grid closed by "
                               << how.toStdString();
                           check(modal, step + ", grid closed by " + how);
                       }
                       auto* picker = modal->findChild<FilePicker*>();
                       ASSERT_NE(picker, nullptr);
                       named<QPushButton>(modal, "xreport")->click();
                       ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(extracts.string())));
                       check(modal, step + ", picker open");
                       // The check's Tab round folded the picker.
                       named<QPushButton>(modal, "xreport")->click();
                       QApplication::processEvents();
                       ASSERT_TRUE(picker->isVisible());
                       const auto places = placesOf(modal, fields);
                       const auto items = picker->fileList()->findItems("SPECIALTY.RPT", Qt::MatchExactly);
                       ASSERT_EQ(items.size(), 1);
                       const QPoint file = picker->fileList()->visualItemRect(items[0]).center();
                       QTest::mouseClick(picker->fileList()->viewport(), Qt::LeftButton, {}, file);
                       ASSERT_FALSE(picker->isVisible());
                       // The window keeps its size for a double-click's second click, then gives
                       // the room back.
                       EXPECT_TRUE(modal->rect().contains(
                           modal->mapFromGlobal(picker->fileList()->viewport()->mapToGlobal(file))));
                       ASSERT_TRUE(waitForDoubleClickEnd());
                       EXPECT_TRUE(named<QLineEdit>(modal, box)->text().endsWith("SPECIALTY.RPT"));
                       EXPECT_EQ(modal->size(), folded) << screenSize() << " " << step.toStdString();
                       EXPECT_EQ(placesOf(modal, fields), places)
                           << screenSize() << " " << step.toStdString();
                       check(modal, step + ", picker folded by a pick");
                       named<QPushButton>(modal, "OK")->click();
                   });
    }
}

// The shipped processor table's lines.
std::vector<std::string> shippedProcessorTable() {
    std::ifstream in(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "CPUMIPSZ.DAT");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

// The multi-image screen's three processor grids, open over the shipped table: whole rows, and
// columns that fill the grid.
TEST_F(WindowCheckTest, TheMultiImageScreenWithItsGridsOpen) {
    const std::vector<std::string> table = shippedProcessorTable();
    ASSERT_GT(table.size(), 20u);
    ASSERT_FALSE(loadProcessorTable(table, app().processors).has_value());
    action("mnumi")->trigger();
    QWidget* s = shownWindow("multiim");
    ASSERT_NE(s, nullptr);
    settle(s);
    named<QRadioButton>(s, "Option1")->click();
    named<QRadioButton>(s, "Option3")->click();
    for (const char* button : {"sel", "xsel", "ysel"}) {
        named<QPushButton>(s, button)->click();
        check(s, QString("grid of %1 open").arg(button));
    }
    EXPECT_TRUE(checked.count("multiim"));
}

// A processor table of wide descriptions (twelve wide letters): no processor grid, open, makes
// its window wider than the screen, and every text it shows is whole.
TEST_F(WindowCheckTest, TheProcessorGridsOfATableOfWideDescriptions) {
    std::vector<std::string> table{"Q118-K40           1     63.0", "Q334-V20           1   650.0 XY"};
    const char* wide[] = {"QWWWWWWWWWWW", "MWWWWWWWWWWW", "WWWWWWWWWWWW"};
    for (int i = 0; i < 24; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%-12s      %2d%8.1f XY", wide[i % 3], i + 1, 99999.9 - i);
        table.push_back(line);
    }
    ASSERT_FALSE(loadProcessorTable(table, app().processors).has_value());
    ASSERT_EQ(app().processors.xeta.rowCount(), 25);

    action("mnuwiz")->trigger();
    QWidget* wizard = shownWindow("runwizard");
    ASSERT_NE(wizard, nullptr);
    settle(wizard);
    named<QPushButton>(wizard, "sel", 0)->click();
    check(wizard, "wide descriptions, grid open");
    wizard->hide();

    action("mnmiwiz")->trigger();
    QWidget* mi = shownWindow("mirunwiz1");
    ASSERT_NE(mi, nullptr);
    const std::pair<const char*, const char*> screens[] = {
        {"procdspl", "cputablwiz"}, {"xprocdspl", "xcputablwiz"}, {"yprocdspl", "ycputablwiz"}};
    for (const auto& buttonAndScreen : screens) {
        const char* button = buttonAndScreen.first;
        const QString screen = buttonAndScreen.second;
        whileModal([&] { named<QPushButton>(mi, button)->click(); }, screen,
                   [&](QWidget* modal) {
                       settle(modal);
                       named<QPushButton>(modal, "sel", 0)->click();
                       check(modal, screen + ", wide descriptions, grid open");
                       closeModal(modal);
                   });
    }
    mi->hide();

    action("mnbuild")->trigger();
    QApplication::processEvents();
    Build2* b = app().screens->find<Build2>();
    ASSERT_NE(b, nullptr);
    settle(b);
    named<QPushButton>(b, "sel")->click();
    check(b, "wide descriptions, grid open");
    for (const auto& stepAndDialog : {std::pair{"xreport", "xetaopt"}, std::pair{"yreport", "yotaopt"}}) {
        const QString step = stepAndDialog.first;
        whileModal([&] { named<QPushButton>(b, step)->click(); }, stepAndDialog.second,
                   [&](QWidget* modal) {
                       // Maximised: looked at once it has taken its size.
                       ASSERT_EQ(shownWindow(modal->objectName()), modal);
                       settle(modal);
                       named<QRadioButton>(modal, "Option1")->click();
                       named<QPushButton>(modal, "sel")->click();
                       check(modal, step + ", wide descriptions, grid open");
                       named<QPushButton>(modal, "OK")->click();
                   });
    }
    b->hide();

    action("mnumi")->trigger();
    QWidget* multi = shownWindow("multiim");
    ASSERT_NE(multi, nullptr);
    settle(multi);
    named<QPushButton>(multi, "sel")->click();
    check(multi, "wide descriptions, grid open");
    for (const char* name :
         {"runwizard", "cputablwiz", "xcputablwiz", "ycputablwiz", "build2", "xetaopt", "yotaopt", "multiim"})
        EXPECT_TRUE(checked.count(name)) << name;
}

} // namespace
} // namespace quellsim::test
