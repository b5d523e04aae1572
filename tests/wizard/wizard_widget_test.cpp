// The run wizard's windows on the real widgets: the wizard screen, the growth-rate screen, the
// LPAR steps, and a whole wizard use from the Run menu through the run list driver.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "files/text_file.h"
#include "mainwindow/ui/main_program_commands.h"
#include "mainwindow/ui/model_commands.h"
#include "mainwindow/ui/run_menu.h"
#include "model/model_file.h"
#include "model/processor_table.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/screen1s.h"
#include "screens/general/screen2s.h"
#include "screens/general/screen3s.h"
#include "shell/app_context.h"
#include "shell/file_picker.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/wizard_processor_grid.h"
#include "support/field_look.h"
#include "support/file_text.h"
#include "support/fit_checks.h"
#include "support/grid_keys.h"
#include "support/lpar_row_checks.h"
#include "support/modal_script.h"
#include "support/scripted_user_port.h"
#include "support/text_room.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"
#include "wizard/ui/lparwiz.h"
#include "wizard/ui/ngrowth.h"
#include "wizard/ui/runwizard.h"
#include "wizard/ui/specialty_lpar_step.h"
#include "wizard/ui/wizard_lpar_rows.h"
#include "wizard/wizard_test_models.h"

namespace quellsim {
namespace {

using test::click;
using test::fileContents;
using test::flushDeletes;
using test::ModalScript;
using test::named;
using test::occurrences;

struct WizardFixture {
    test::ScratchFolder folder{"wizard_ui"};
    AppContext app;
    test::ScriptedUserPort port;
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    std::string baseline;
    std::string open;

    WizardFixture() {
        app.port = &port;
        app.screens = &registry;
        app.commands = &commands;
        EXPECT_FALSE(loadProcessorTable({"Q226-T10           2   964.0 X ", "BIG-8              8  1600.0 XY",
                                         "SMALL-1            1    50.0   "},
                                        app.processors)
                         .has_value());
        Model base = test::wizardBaseline();
        base.configuration.secondsPerReport = 5;
        baseline = folder.file("prod.SIM");
        EXPECT_FALSE(writeModelFile(base, baseline).has_value());
        Model opened = test::wizardBaseline();
        opened.configuration.title = "The open model";
        open = folder.file("open.SIM");
        EXPECT_FALSE(writeModelFile(opened, open).has_value());
        std::ofstream(folder.file("keep.SIM")) << "not the wizard's";
        app.model.fileName = open;
        EXPECT_TRUE(readModelIntoScreens(app));
    }
    ~WizardFixture() {
        app.reportFiles.closeAll();
        unloadRunMonitor(app);
        registry.unload<Runwizard>();
        registry.unload<Ngrowth>();
        registry.unload<Screen1s>();
        registry.unload<Screen2s>();
        registry.unload<Screen3s>();
        flushDeletes();
    }
    Runwizard* open_wizard() {
        runWizardCommand(app);
        return registry.find<Runwizard>();
    }
};

// The steps' rows show the names they are given (read-only) and take no MIPS.
TEST(WizardLparRowsTest, RowsTabThroughTheirFieldsAndEveryEditCounts) {
    AppContext app;
    QWidget owner;
    auto* grid = new QGridLayout(&owner);
    // The headings go under what the grid already holds, the rows under them.
    const int headRow = grid->rowCount();
    WizardLparRows rows(app, &owner, grid, [] { return QString("4"); });
    for (int r : {0, 14}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows.row(r).LPMIPS, nullptr);
        test::expectLparRowInOrder(rows.row(r), &owner, grid, headRow + 1 + r);
        EXPECT_TRUE(rows.row(r).lpnm->isReadOnly());
        test::expectLparRowEditsMarkChanged(rows.row(r), app);
    }
}

TEST(RunWizardScreen, FirstShowingHoldsTheModelAndTheConfigurationScreensProcessor) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Run Wizard");
    EXPECT_EQ(w->basename()->text().toStdString(), f.open);
    EXPECT_EQ(named<QComboBox>(w, "period")->currentText(), "Yearly");
    EXPECT_EQ(named<QComboBox>(w, "numyr")->currentText(), "0");
    EXPECT_EQ(named<QComboBox>(w, "numgr")->currentText(), "0");
    EXPECT_EQ(named<QLineEdit>(w, "wruntime")->text(), "400");
    Screen1s* s1 = f.registry.find<Screen1s>();
    EXPECT_EQ(w->row(0).cpudescr->text(), s1->cpudescr()->text());
    EXPECT_EQ(w->row(0).CPUSPEED->text(), s1->cpuspeed()->text());
    EXPECT_EQ(w->row(0).numcpus->text(), s1->numcpus()->currentText());
    for (int r = 1; r < Runwizard::kRows; ++r)
        EXPECT_FALSE(w->row(r).cpudescr->isVisible()) << r;
    EXPECT_FALSE(w->grid()->isVisible());
    EXPECT_EQ(f.app.model.originalFileName, f.open);
    EXPECT_EQ(w->row(2).del->toolTip(), "Select or press the Enter Key to Delete Processor # 3");

    // The baseline's picker lists models, and has no type box through which to list others.
    click(w, "fileptr");
    ASSERT_TRUE(w->picker()->isVisible());
    EXPECT_EQ(w->picker()->patternBox(), nullptr);
    EXPECT_EQ(w->picker()->filePattern(), "*.SIM");
}

// The ways of choosing the baseline in the picker, each with what it leaves of the wizard: a click
// starts afresh (growth percentages zeroed, the growth screen unloaded, the processor grid
// folded), a double click (or Enter, which picks as a double click does) zeroes the percentages
// but keeps the growth screen and an open processor grid, the space bar keeps the percentages and
// the growth screen and folds the grid; in Expanded Tab mode a click chooses nothing.
TEST(RunWizardScreen, EachWayOfChoosingTheBaselineKeepsOrDropsTheGrowthPlan) {
    enum class Way { Click, DoubleClick, Space, Enter };
    const struct {
        const char* what;
        Way way;
        int expandedTab;
        bool chosen;
        bool percentagesKept;
        bool growthScreenKept;
        bool gridOpen = false;  // the processor grid open over the picker before the choice
        bool gridShown = false; // and after it
    } cases[] = {
        {"click", Way::Click, 0, true, false, false},
        {"click in Expanded Tab mode", Way::Click, 1, false, true, true},
        {"double click in Expanded Tab mode", Way::DoubleClick, 1, true, false, true},
        {"space bar", Way::Space, 0, true, true, true},
        {"space bar in Expanded Tab mode", Way::Space, 1, true, true, true},
        {"click, the grid open", Way::Click, 0, true, false, false, true, false},
        // The first click lands outside the open grid, which folds it as a drop-down folds; Enter
        // is the way of the double click that reaches the list with the grid still open.
        {"double click in Expanded Tab mode, the grid open", Way::DoubleClick, 1, true, false, true, true,
         false},
        {"space bar, the grid open", Way::Space, 0, true, true, true, true, false},
        {"Enter, the grid open", Way::Enter, 0, true, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WizardFixture f;
        Runwizard* w = f.open_wizard();
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        f.app.view.expandedTab = c.expandedTab;
        f.app.growth.table(kGeneralType)[1][1] = 10;
        f.app.growth.table(kXetaType)[2][3] = 7.5f;
        f.registry.get<Ngrowth>(); // as a showing of the growth pages left it
        click(w, "fileptr");
        FilePicker* picker = w->picker();
        ASSERT_TRUE(picker->isVisible());
        ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(f.folder.path.string())));
        QListWidget* files = picker->fileList();
        const QList<QListWidgetItem*> items = files->findItems("prod.SIM", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QPoint at = files->visualItemRect(items[0]).center();
        const QString before = w->basename()->text();
        // The grid open over the open picker. A row's S folds the picker, so the grid is opened
        // itself: both drop-downs are then open, the grid over the picker, and what the choice in
        // the picker's list does to the grid is its own.
        if (c.gridOpen) {
            w->grid()->open();
            ASSERT_TRUE(w->grid()->isVisible());
            ASSERT_TRUE(picker->isVisible());
        }
        // A key pressed in the file list; with the grid open the list is not given the focus.
        const auto pressInList = [&](Qt::Key key) {
            if (!c.gridOpen)
                files->setFocus(Qt::OtherFocusReason);
            files->setCurrentItem(items[0]);
            QTest::keyClick(files, key);
        };
        switch (c.way) {
        case Way::Click:
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
            break;
        case Way::DoubleClick:
            // The first click of the pair, then the second one that makes it a double click. With
            // the grid open the clicks reach the picker as the window system gives them to its
            // window: the first one goes to the open grid, a popup, which folds.
            if (c.gridOpen) {
                QWidget* top = files->window();
                const QPoint inTop = files->viewport()->mapTo(top, at);
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inTop);
                QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, inTop);
            } else {
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
            }
            break;
        case Way::Space:
            pressInList(Qt::Key_Space);
            break;
        case Way::Enter:
            pressInList(Qt::Key_Return);
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(w->basename()->text(), c.chosen ? QString::fromStdString(f.baseline) : before);
        EXPECT_EQ(picker->isVisible(), !c.chosen);
        EXPECT_FLOAT_EQ(f.app.growth.percent(kGeneralType, 1, 1), c.percentagesKept ? 10 : 0);
        EXPECT_FLOAT_EQ(f.app.growth.percent(kXetaType, 2, 3), c.percentagesKept ? 7.5f : 0);
        EXPECT_EQ(f.registry.find<Ngrowth>() != nullptr, c.growthScreenKept);
        EXPECT_EQ(w->grid()->isVisible(), c.gridShown);
    }
}

// The wizard's windows on each common screen, their processor grid open: they fit the screen's
// width, and every caption, the widest processor name of the shipped table and every value of their
// count and choice boxes show whole.
TEST(RunWizardScreen, WindowsFitTheScreenAndShowCaptionsAndProcessorNamesWhole) {
    test::ShippedFont font;
    for (const ScreenArea& area : test::kCommonScreens) {
        SCOPED_TRACE(test::screenName(area));
        WizardFixture f;
        f.app.scale = screenScaleFor(area);
        f.app.wizard.processorNumber = 1;
        Runwizard* wizard = f.open_wizard();
        Ngrowth* growth = f.registry.get<Ngrowth>();
        SpecialtyLparStep xeta(f.app, kXetaType, {"Q510-Z75", "100", "4"}, nullptr);
        SpecialtyLparStep yota(f.app, kYotaType, {"Q510-Z75", "100", "4"}, nullptr);
        Lparwiz general(f.app, {"Q510-Z75", "100", "4"}, nullptr);
        struct Window {
            QWidget* window;
            std::vector<const char*> processorNames; // boxes that show a processor's name
        } windows[] = {{wizard, {"cpudescr_0"}},
                       {growth, {}},
                       {&general, {"lcpunm"}},
                       {&xeta, {"lcpunm", "cpudescr"}},
                       {&yota, {"lcpunm", "cpudescr"}}};
        for (const Window& w : windows) {
            const std::string name = w.window->objectName().toStdString();
            w.window->show();
            if (auto* sel = w.window->findChild<QPushButton*>(w.window == wizard ? "sel_0" : "sel"))
                QTest::mouseClick(sel, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_LE(w.window->width(), area.availableWidth) << name;
            if (auto* grid = w.window->findChild<QTableWidget*>(); grid && grid->isVisible()) {
                EXPECT_TRUE(test::columnsShowTheirTexts(grid)) << name;
            }
            for (QLineEdit* caption : w.window->findChildren<QLineEdit*>())
                if (caption->objectName().startsWith("label1_") ||
                    caption->objectName().startsWith("grlabel_")) {
                    EXPECT_TRUE(test::fits(caption, caption->text())) << name;
                }
            for (const char* box : w.processorNames) {
                auto* field = w.window->findChild<QLineEdit*>(box);
                EXPECT_TRUE(test::fits(field, test::widestShippedProcessorName(field->fontMetrics())))
                    << name << " " << box;
            }
            for (QComboBox* box : w.window->findChildren<QComboBox*>())
                if (box->isVisible()) {
                    EXPECT_TRUE(test::showsEveryValueWhole(box)) << name;
                }
            w.window->hide();
        }
    }
}

// The head of the processor list's button columns stands over both: D and R.
TEST(RunWizardScreen, DelRepHeadsTheDAndTheRColumn) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    auto* head = named<QLineEdit>(w, "label1", 7);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->text(), "Del/Rep");
    const QRect over(head->mapTo(w, QPoint(0, 0)), head->size());
    for (const char* column : {"del", "rep"}) {
        auto* button = named<QPushButton>(w, column, 0);
        const QRect under(button->mapTo(w, QPoint(0, 0)), button->size());
        EXPECT_TRUE(over.left() <= under.left() && under.right() <= over.right())
            << column << " at " << under.left() << ".." << under.right() << ", the head at " << over.left()
            << ".." << over.right();
    }
}

TEST(RunWizardScreen, GrowthRateCountIsCheckedAsItIsTyped) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    QComboBox* numgr = w->numgr();
    struct Case {
        const char* typed;
        const char* shown;
        int count;
        int beeps;
    } cases[] = {{"3", "3", 3, 0},     {"7", " 3", 3, 1},    {"-1", " 0", 0, 1},
                 {"2.5", "2.5", 2, 0}, {"3.5", "3.5", 4, 0}, {"x", "x", 0, 0}};
    for (const Case& c : cases) {
        const int before = f.port.beeps;
        numgr->lineEdit()->selectAll();
        QTest::keyClicks(numgr->lineEdit(), c.typed);
        EXPECT_EQ(numgr->currentText(), c.shown) << c.typed;
        EXPECT_EQ(f.app.growth.rateCount, c.count) << c.typed;
        EXPECT_EQ(f.port.beeps - before, c.beeps) << c.typed;
    }
}

TEST(RunWizardScreen, ProcessorRowsAreDeletedRepeatedAndPickedFromTheGrid) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    w->row(0).cpudescr->setText("A");
    click(w, "rep", 0);
    w->row(1).cpudescr->setText("B");
    click(w, "rep", 1);
    w->row(2).cpudescr->setText("C");
    EXPECT_EQ(f.app.wizard.processorCount, 3);
    click(w, "del", 1);
    EXPECT_EQ(f.app.wizard.processorCount, 2);
    EXPECT_EQ(w->row(1).cpudescr->text(), "C");
    EXPECT_FALSE(w->row(2).cpudescr->isVisible());
    // "S" of row 1, then a click on BIG-8: 8 CPs of 200 MIPS.
    click(w, "sel", 1);
    EXPECT_TRUE(w->grid()->isVisible());
    EXPECT_EQ(f.app.wizard.gridTargetRow, 1);
    emit w->grid()->cellClicked(1, 0);
    EXPECT_FALSE(w->grid()->isVisible());
    EXPECT_EQ(w->row(1).cpudescr->text(), "BIG-8       ");
    EXPECT_EQ(w->row(1).numcpus->text(), " 8");
    EXPECT_EQ(w->row(1).CPUSPEED->text(), "200.00");
    EXPECT_EQ(w->row(0).cpudescr->text(), "A");
}

// With one or two processor rows beside it, the open grid still shows its header and its rows
// whole: all of them when they are few, else as many as its room holds, three at least; the window
// with the grid's room fits the screen.
TEST(RunWizardScreen, TheOpenGridShowsItsRowsWhole) {
    test::ShippedFont font;
    for (const ScreenArea& area : test::kCommonScreens)
        for (bool shipped : {false, true}) {
            SCOPED_TRACE(test::screenName(area) + (shipped ? " shipped table" : " three-row table"));
            WizardFixture f;
            f.app.scale = screenScaleFor(area);
            if (shipped) {
                const FileLines file = readFileLines(
                    std::filesystem::path(QUELLSIM_SOURCE_DATA) / "CPUMIPSZ.DAT", kMaxProcessorRows);
                ASSERT_FALSE(loadProcessorTable(file.lines, f.app.processors).has_value());
            }
            Runwizard* w = f.open_wizard();
            WizardProcessorGrid* grid = w->grid();
            for (int rows : {1, 2}) {
                SCOPED_TRACE(rows);
                if (rows == 2)
                    click(w, "rep", 0);
                ASSERT_EQ(f.app.wizard.processorCount, rows);
                click(w, "sel", 0);
                QApplication::processEvents();
                ASSERT_TRUE(grid->isVisible());
                grid->verticalScrollBar()->setValue(0);
                int whole = 0;
                while (whole < grid->rowCount() &&
                       grid->visualItemRect(grid->item(whole, 0)).bottom() < grid->viewport()->height())
                    ++whole;
                EXPECT_EQ(whole, std::min(grid->rowCount(), grid->rowsInSight()))
                    << whole << " of " << grid->rowCount() << " rows whole in a window " << w->height()
                    << " px high";
                if (grid->rowCount() > grid->rowsInSight()) {
                    EXPECT_EQ(grid->viewport()->height(), grid->rowsInSight() * grid->rowHeight(0))
                        << "the last row in sight is cut";
                }
                EXPECT_GE(whole, std::min(grid->rowCount(), 3));
                EXPECT_LE(w->height() + kWindowFrameAllowance, area.availableHeight);
                grid->hide();
            }
        }
}

// Escape closes the open grid without a pick and gives the focus back to the "S" that opened it.
TEST(RunWizardScreen, EscapeClosesTheGridWithoutAPick) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    auto* sel = named<QPushButton>(w, "sel", 0);
    sel->setFocus();
    const QString before = w->row(0).cpudescr->text();
    const QSize closedSize = w->size();
    QTest::keyClick(sel, Qt::Key_Space);
    ASSERT_TRUE(w->grid()->isVisible());
    QTest::keyClick(w->grid(), Qt::Key_Down);
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    EXPECT_FALSE(w->grid()->isVisible());
    EXPECT_EQ(w->size(), closedSize) << "the window changed its size for the grid";
    EXPECT_EQ(w->focusWidget(), sel);
    EXPECT_EQ(w->row(0).cpudescr->text(), before);
    EXPECT_TRUE(w->isVisible());
}

// The CPU counts " 2", " 8", " 1" start with blanks: a search on the space would move down a row.
TEST(RunWizardScreen, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    auto* sel = named<QPushButton>(w, "sel", 0);
    sel->setFocus();
    QTest::keyClick(sel, Qt::Key_Space);
    ASSERT_TRUE(w->grid()->isVisible());
    test::spacePick(w->grid(), 0, 1);
    EXPECT_EQ(w->row(0).cpudescr->text(), "Q226-T10    ");
    EXPECT_EQ(w->row(0).numcpus->text(), " 2");
    EXPECT_EQ(w->row(0).CPUSPEED->text(), "482.00");
    EXPECT_FALSE(w->grid()->isVisible());
    EXPECT_EQ(w->focusWidget(), sel);
}

TEST(GrowthScreen, PagesOfTheBaselineAndTheNumericCheck) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    w->basename()->setText(QString::fromStdString(f.baseline));
    w->numgr()->setEditText("2");
    ModalScript script;
    script.answers["ngrowth"] = [&](QWidget* g) {
        EXPECT_EQ(g->windowTitle(), "Wizard Growth Screen for General CP LPARs");
        EXPECT_EQ(named<QLineEdit>(g, "lpnm", 1)->text(), "TEST");
        EXPECT_FALSE(named<QLineEdit>(g, "lpnm", 2)->isVisible());
        EXPECT_TRUE(named<QLineEdit>(g, "lpgr2", 0)->isEnabled());
        EXPECT_FALSE(named<QLineEdit>(g, "lpgr3", 0)->isEnabled());
        named<QLineEdit>(g, "lpgr1", 0)->setText("10");
        named<QLineEdit>(g, "lpgr2", 1)->setText("abc");
        click(g, "OK"); // refused: column 2 holds no number
        EXPECT_TRUE(g->isVisible());
        named<QLineEdit>(g, "lpgr2", 1)->setText("-2.5");
        click(g, "OK");
    };
    click(w, "tabldspl");
    EXPECT_EQ(script.seen, std::vector<QString>{"ngrowth"}); // no XETA or YOTA page
    ASSERT_GE(f.port.messages.size(), 1u);
    EXPECT_EQ(f.port.messages.back().title, "Value Error");
    EXPECT_EQ(f.port.messages.back().text, "Growth Rates must be Numeric..Press OK to Continue");
    EXPECT_FLOAT_EQ(f.app.growth.percent(kGeneralType, 1, 1), 10);
    EXPECT_FLOAT_EQ(f.app.growth.percent(kGeneralType, 2, 2), -2.5f);
    EXPECT_EQ(w->numgr()->currentText(), " 2");
    EXPECT_EQ(f.app.model.fileName, f.baseline); // the baseline is now in memory
}

// The growth columns above the number of growth rates are switched off, and look it: greyed, not
// the blue on white of the columns that take typing. Clicked and typed into as a person does, they
// take nothing, and OK stores no growth there.
TEST(GrowthScreen, TheColumnsAboveTheRateCountLookSwitchedOffAndTakeNoTyping) {
    for (int rates : {0, 1, 4}) {
        SCOPED_TRACE("rates " + std::to_string(rates));
        WizardFixture f;
        Runwizard* w = f.open_wizard();
        w->basename()->setText(QString::fromStdString(f.baseline));
        w->numgr()->setEditText(QString::number(rates));
        ModalScript script;
        script.answers["ngrowth"] = [&](QWidget* g) {
            // Row 1 has not the focus, whose red would hide the blue.
            for (int k = 1; k <= kMaxGrowthRates; ++k) {
                SCOPED_TRACE("column " + std::to_string(k));
                auto* field = named<QLineEdit>(g, QString("lpgr%1").arg(k).toUtf8().constData(), 1);
                ASSERT_NE(field, nullptr);
                ASSERT_TRUE(field->isVisible());
                const bool on = k <= rates;
                EXPECT_EQ(field->isEnabled(), on);
                test::expectLooksTyping(field, on);
                if (on)
                    continue;
                test::clickAsAPerson(field);
                test::typeKey(Qt::Key_1);
                test::typeKey(Qt::Key_0);
                EXPECT_EQ(field->text().toStdString(), "0");
            }
            click(g, "OK");
        };
        click(w, "tabldspl");
        ASSERT_EQ(script.seen, std::vector<QString>{"ngrowth"});
        for (int k = rates + 1; k <= kMaxGrowthRates; ++k)
            EXPECT_FLOAT_EQ(f.app.growth.percent(kGeneralType, 2, k), 0) << "column " << k;
    }
}

// A baseline that cannot be read leaves the model in memory under its own name (a later File > Save
// would otherwise write that model over the baseline), and the growth page that follows is that
// model's.
TEST(GrowthScreen, ABaselineThatCannotBeReadShowsTheGrowthPageOfTheModelInMemoryUnderItsOwnName) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    const std::string before = f.app.model.fileName;
    const std::string title = f.app.model.configuration.title.str();
    // The model in memory is told from the baseline by its first LPAR.
    f.app.model.lpars[1].name = "INMEMORY";
    for (const std::string& baseline : {f.folder.file("missing.SIM"), f.folder.path.string()}) {
        SCOPED_TRACE(baseline);
        w->basename()->setText(QString::fromStdString(baseline));
        w->numgr()->setEditText("1");
        const std::size_t told = f.port.messages.size();
        ModalScript script;
        QString firstLpar;
        script.answers["ngrowth"] = [&](QWidget* g) {
            firstLpar = named<QLineEdit>(g, "lpnm", 0)->text();
            g->close();
        };
        click(w, "tabldspl");
        EXPECT_EQ(script.seen, std::vector<QString>{"ngrowth"});
        EXPECT_EQ(firstLpar.trimmed().toStdString(), "INMEMORY");
        EXPECT_GT(f.port.messages.size(), told) << "the failed read was not told";
        EXPECT_EQ(f.app.model.fileName, before);
        EXPECT_EQ(f.app.model.configuration.title.str(), title);
    }
}

// A growth typed beyond single precision on the growth screen stops the Run as a growth beyond
// 500 does: no LPAR step, no scenario file.
TEST(GrowthScreen, AGrowthBeyondSinglePrecisionIsRefusedByTheRun) {
    for (const char* typed : {"1e39", "-1e39"}) {
        WizardFixture f;
        Runwizard* w = f.open_wizard();
        w->basename()->setText(QString::fromStdString(f.baseline));
        named<QLineEdit>(w, "wruntime")->setText("10");
        w->numgr()->setEditText("1");
        named<QComboBox>(w, "numyr")->setEditText("1");
        ModalScript script;
        script.answers["ngrowth"] = [&](QWidget* g) {
            named<QLineEdit>(g, "lpgr1", 0)->setText(typed);
            click(g, "OK");
        };
        // Should the Run go on, its steps are answered so that it ends (and the test fails).
        script.answers["lparwiz"] = [](QWidget* step) { click(step, "OK"); };
        script.answers["printquest"] = [](QWidget* screen) { click(screen, "Command2"); };
        click(w, "tabldspl");
        const std::vector<std::string> files = f.folder.names();
        click(w, "Run");
        EXPECT_EQ(script.seen, std::vector<QString>{"ngrowth"}) << typed;
        ASSERT_FALSE(f.port.messages.empty()) << typed;
        EXPECT_EQ(f.port.messages.back().title, "Value Error");
        EXPECT_EQ(f.port.messages.back().text,
                  "Invalid LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue");
        EXPECT_EQ(f.folder.names(), files) << typed;
        EXPECT_EQ(f.app.runList.count, 0) << typed;
    }
}

TEST(LparSteps, CloseBoxesCountAsCancel) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    w->basename()->setText(QString::fromStdString(f.baseline));
    f.app.wizard.lparStepConfirmed = 1; // as an earlier OK left it
    ModalScript script;
    int xetaSteps = 0;
    script.answers["lparwiz"] = [&](QWidget* step) {
        if (xetaSteps == 0) {
            click(step, "opt1"); // XETA CPs: Y, with their defaults at once
            EXPECT_EQ(f.app.model.xeta.available, 1);
            EXPECT_EQ(f.app.model.xeta.cpuDescription.trimmed(), "Q334-V20");
            click(step, "OK"); // opens the XETA step, whose close box keeps this step open
            EXPECT_EQ(xetaSteps, 1);
            EXPECT_TRUE(step->isVisible());
            EXPECT_EQ(f.app.wizard.subScreenCancelled, 0);
        }
        step->close();
    };
    script.answers["xlparwiz"] = [&](QWidget* step) {
        ++xetaSteps;
        EXPECT_EQ(named<QLineEdit>(step, "cpudescr")->text(), "Q334-V20");
        EXPECT_EQ(named<QLineEdit>(step, "lcpu")->text(), " 1");
        step->close();
    };
    click(w, "Run");
    EXPECT_EQ(f.app.wizard.lparStepConfirmed, 0);
    EXPECT_EQ(script.seen, (std::vector<QString>{"lparwiz", "xlparwiz"}));
    EXPECT_EQ(f.app.runList.count, 0);
    EXPECT_EQ(f.folder.names().size(), 3u); // nothing written
    EXPECT_EQ(loadedRunMonitor(f.app), nullptr);
}

// A model with two LPAR rows and XETA CPs, ready for the wizard's XETA step of processor 1.
Model& readyForXetaStep(WizardFixture& f) {
    Model& m = f.app.model;
    m.configuration.lparRows = 2;
    switchSpecialtyOn(m, kXetaType);
    f.app.wizard.processorNumber = 1;
    return m;
}

TEST(LparSteps, XetaGridPickAndARefusedSpeed) {
    WizardFixture f;
    Model& m = readyForXetaStep(f);
    SpecialtyLparStep step(f.app, kXetaType, {"ABC", "100", "4"}, nullptr);
    EXPECT_EQ(named<QLineEdit>(&step, "lcpunm")->text(), "ABC");
    step.show();
    QApplication::setActiveWindow(&step);
    click(&step, "sel");
    EXPECT_TRUE(step.grid()->isVisible());
    emit step.grid()->cellClicked(0, 0); // Q226-T10, 2 CPs of 482
    EXPECT_EQ(m.xeta.cpuCount, 2);
    EXPECT_DOUBLE_EQ(m.xeta.cpuSpeed, 482);
    EXPECT_EQ(named<QLineEdit>(&step, "CPUSPEED")->text(), "482.00");
    EXPECT_EQ(named<QLineEdit>(&step, "numcpus")->text(), " 2");
    // A logical-CP box above the CPs is lowered when it loses the focus.
    QLineEdit* lcpus = named<QLineEdit>(&step, "LCPUNUM", 0);
    lcpus->setFocus();
    lcpus->setText("5");
    named<QLineEdit>(&step, "lpwt", 0)->setFocus();
    EXPECT_EQ(lcpus->text(), "2.00");
    named<QLineEdit>(&step, "CPUSPEED")->setText("fast");
    const int beeps = f.port.beeps;
    click(&step, "Command1");
    EXPECT_EQ(f.port.beeps, beeps + 1);
    EXPECT_TRUE(step.isVisible()); // refused, still open
    named<QLineEdit>(&step, "CPUSPEED")->setText("500");
    click(&step, "Command1");
    EXPECT_FALSE(step.isVisible());
    EXPECT_DOUBLE_EQ(m.xeta.cpuSpeed, 500);
    EXPECT_FLOAT_EQ(m.xetaLpars[1].logicalCpus, 2);
}

// The header captions of the XETA and YOTA steps: the general processor of the wizard's row above
// the type's own.
TEST(LparSteps, SpecialtyStepsCaptionTheGeneralProcessorAndTheirOwn) {
    WizardFixture f;
    readyForXetaStep(f);
    const struct {
        ProcessorType type;
        int label;
        const char* caption;
    } cases[] = {
        {kXetaType, 0, "Proc #"},
        {kXetaType, 1, "Gen CPU Description:"},
        {kXetaType, 4, "XETA CPU Description:"},
        {kYotaType, 0, "Proc #"},
        {kYotaType, 1, "Gen CPU Description:"},
        {kYotaType, 4, "YOTA CPU Description:"},
    };
    for (const auto& c : cases) {
        SpecialtyLparStep step(f.app, c.type, {"ABC", "100", "4"}, nullptr);
        auto* caption = named<QLineEdit>(&step, "label1", c.label);
        ASSERT_NE(caption, nullptr) << c.type << " " << c.label;
        EXPECT_EQ(caption->text().toStdString(), c.caption) << c.type << " " << c.label;
    }
}

// The numbers of the XETA and YOTA steps (CPU speed, CPU count, LPAR overhead) stand
// right-aligned, as on the general step and as the rows' numbers under them.
TEST(LparSteps, TheSpecialtyStepsOverheadIsRightAligned) {
    WizardFixture f;
    readyForXetaStep(f);
    for (ProcessorType type : {kXetaType, kYotaType}) {
        SpecialtyLparStep step(f.app, type, {"ABC", "100", "4"}, nullptr);
        step.show();
        auto* overhead = named<QLineEdit>(&step, "lpohper");
        ASSERT_NE(overhead, nullptr);
        EXPECT_EQ(overhead->text(), "0") << type;
        for (const char* name : {"CPUSPEED", "numcpus", "lpohper"}) {
            auto* number = named<QLineEdit>(&step, name);
            ASSERT_NE(number, nullptr) << name;
            EXPECT_EQ(number->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << type << " " << name;
        }
        EXPECT_EQ(named<QLineEdit>(&step, "LCPUNUM", 0)->alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight)
            << type;
    }
}

TEST(LparSteps, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    WizardFixture f;
    readyForXetaStep(f);
    SpecialtyLparStep step(f.app, kXetaType, {"ABC", "100", "4"}, nullptr);
    step.show();
    auto* sel = named<QPushButton>(&step, "sel");
    sel->setFocus();
    QTest::keyClick(sel, Qt::Key_Space);
    ASSERT_TRUE(step.grid()->isVisible());
    // Q226-T10, 2 CPs of 482, above BIG-8 with " 8".
    test::spacePick(step.grid(), 0, 1);
    EXPECT_EQ(named<QLineEdit>(&step, "cpudescr")->text(), "Q226-T10    ");
    EXPECT_EQ(named<QLineEdit>(&step, "CPUSPEED")->text(), "482.00");
    EXPECT_EQ(named<QLineEdit>(&step, "numcpus")->text(), " 2");
    EXPECT_FALSE(step.grid()->isVisible());
    EXPECT_EQ(step.focusWidget(), sel);
}

// A newcomer's use of the wizard from the Run menu: two processors, one growth rate, two
// intervals; six scenarios run into SIM.PRT, then exactly those six are offered for deletion.
TEST(RunWizard, TwoProcessorsOneRateTwoIntervalsRunSixScenariosIntoTheReport) {
    WizardFixture f;
    QWidget window;
    window.setObjectName("mdistart");
    QMenu* menu = new QMenu(&window);
    QAction* item = menu->addAction("&Run Wizard");
    item->setObjectName("mnuwiz");
    connectRunMenu(*menu, f.app, &window);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Runwizard* w = f.registry.find<Runwizard>();
    ASSERT_NE(w, nullptr);

    w->basename()->setText(QString::fromStdString(f.folder.file("prod"))); // ".SIM" is added by Run
    named<QLineEdit>(w, "wruntime")->setText("10");
    named<QComboBox>(w, "numyr")->setEditText("2");
    w->numgr()->setEditText("1");
    w->row(0).cpudescr->setText("ABC/100");
    w->row(0).CPUSPEED->setText("100");
    w->row(0).numcpus->setText("4");
    click(w, "rep", 0);
    w->row(1).cpudescr->setText("XYZ");
    w->row(1).CPUSPEED->setText("150");
    w->row(1).numcpus->setText("2");

    ModalScript script;
    script.answers["ngrowth"] = [](QWidget* g) {
        named<QLineEdit>(g, "lpgr1", 0)->setText("10");
        click(g, "OK");
    };
    script.answers["lparwiz"] = [](QWidget* step) { click(step, "OK"); };
    script.answers["printquest"] = [&](QWidget* screen) {
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString(f.folder.file("SIM.PRT")));
        click(screen, "Command1");
    };
    w->basename()->setText(QString::fromStdString(f.baseline));
    click(w, "tabldspl");
    w->basename()->setText(QString::fromStdString(f.folder.file("prod")));
    click(w, "Run");

    const std::string p = f.folder.file("prod");
    const std::vector<std::string> expected = {p + ".CPU#1.ABC-100.Base.SIM",
                                               p + ".CPU#1.ABC-100.Yearly1@10%-Growth #1.SIM",
                                               p + ".CPU#1.ABC-100.Yearly2@10%-Growth #1.SIM",
                                               p + ".CPU#2.XYZ.Base.SIM",
                                               p + ".CPU#2.XYZ.Yearly1@10%-Growth #1.SIM",
                                               p + ".CPU#2.XYZ.Yearly2@10%-Growth #1.SIM"};
    EXPECT_EQ(script.seen, (std::vector<QString>{"ngrowth", "lparwiz", "lparwiz", "printquest"}));
    ASSERT_EQ(f.app.runList.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.app.runList.modelFile[i], expected[i]) << i;
    EXPECT_EQ(f.app.run.runMode, 2);
    EXPECT_FALSE(w->isVisible());

    const std::string report = fileContents(f.folder.file("SIM.PRT"));
    EXPECT_EQ(occurrences(report, " ACTIVE CONFIGURATION: "), 6);
    for (const auto& file : expected)
        EXPECT_EQ(occurrences(report, file), 1) << file;
    ASSERT_FALSE(f.port.messages.empty());
    EXPECT_EQ(f.port.messages.back().title, "End Of Processing");
    EXPECT_EQ(f.port.messages.back().text, "Processing Completed, Delete Temporary Config Files?");
    // Yes deleted exactly the six: the baseline, the open model and other files stay.
    EXPECT_EQ(f.folder.names(), (std::vector<std::string>{"SIM.PRT", "keep.SIM", "open.SIM", "prod.SIM"}));
    EXPECT_EQ(f.app.model.fileName, f.open);
    EXPECT_EQ(f.app.model.configuration.title.trimmed(), "The open model");
}

TEST(RunWizard, CancelledPrintOptionsAbandonTheList) {
    WizardFixture f;
    Runwizard* w = f.open_wizard();
    w->basename()->setText(QString::fromStdString(f.baseline));
    ModalScript script;
    script.answers["lparwiz"] = [](QWidget* step) { click(step, "OK"); };
    script.answers["printquest"] = [](QWidget* screen) { click(screen, "Command2"); };
    click(w, "Run");
    EXPECT_EQ(script.seen, (std::vector<QString>{"lparwiz", "printquest"}));
    EXPECT_EQ(loadedRunMonitor(f.app), nullptr);
    EXPECT_EQ(f.app.runList.count, 0);
    EXPECT_EQ(f.app.model.fileName, f.open);
    EXPECT_TRUE(f.port.messages.empty());
}

// The baseline read for its growth pages is the model in memory, its XETA part included: the
// definition screens show all of it, so that a save with the wizard open (which gathers the model
// from those screens) writes the baseline as it was read, not with the XETA part of the model
// that was open before.
TEST(GrowthScreen, ASaveAfterTheGrowthPagesKeepsTheWholeBaseline) {
    WizardFixture f;
    Model base = test::wizardBaseline();
    base.xeta.available = 1;
    base.xeta.lparCount = 2;
    base.xeta.lparRows = 2;
    for (int l = 1; l <= 2; ++l) {
        Lpar& x = base.xetaLpars[l];
        x.name = l == 1 ? "PROD" : "TEST";
        x.logicalCpus = 1;
        x.weight = 50;
        x.mips = 100.0 * l;
        x.capped = "N";
    }
    const std::string baseline = f.folder.file("xeta.SIM");
    ASSERT_FALSE(writeModelFile(base, baseline).has_value());
    ASSERT_EQ(f.app.model.xeta.available, 0) << "the open model has no XETA CPs";

    Runwizard* w = f.open_wizard();
    w->basename()->setText(QString::fromStdString(baseline));
    ModalScript script;
    script.answers["ngrowth"] = [](QWidget* g) { click(g, "OK"); };
    click(w, "tabldspl");
    EXPECT_EQ(script.seen, (std::vector<QString>{"ngrowth", "ngrowth"})) << "general and XETA pages";
    ASSERT_EQ(f.app.model.fileName, baseline);
    ASSERT_TRUE(SaveModel(f.app));

    Model saved;
    saved.fileName = baseline;
    ASSERT_TRUE(ReadModelFile(saved, f.port, false).ok);
    EXPECT_EQ(saved.xeta.available, 1);
    EXPECT_EQ(saved.xeta.lparRows, 2);
    EXPECT_EQ(saved.xetaLpars[2].name, "TEST");
    EXPECT_DOUBLE_EQ(saved.xetaLpars[2].mips, 200);
}

TEST(RunWizardScreen, CancelAndTheCloseBoxPutTheOpenModelBack) {
    for (bool closeBox : {false, true}) {
        WizardFixture f;
        Runwizard* w = f.open_wizard();
        w->basename()->setText(QString::fromStdString(f.baseline));
        ModalScript script;
        script.answers["ngrowth"] = [](QWidget* g) { click(g, "OK"); };
        click(w, "tabldspl");
        EXPECT_EQ(f.app.model.fileName, f.baseline);
        if (closeBox)
            w->close();
        else
            click(w, "cancel");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(f.app.model.fileName, f.open) << closeBox;
        EXPECT_EQ(f.app.model.configuration.title.trimmed(), "The open model") << closeBox;
        // Opened again, it keeps its entries; the growth tables start from zero.
        f.app.growth.table(kGeneralType)[1][1] = 5;
        Runwizard* again = f.open_wizard();
        EXPECT_EQ(again, w);
        EXPECT_EQ(again->basename()->text().toStdString(), f.baseline);
        EXPECT_FLOAT_EQ(f.app.growth.percent(kGeneralType, 1, 1), 0);
    }
}

TEST(LparSteps, GeneralStepPagesStoreTheLeftPageAndCancelStops) {
    WizardFixture f;
    Model& m = f.app.model;
    m.configuration.lparCount = 16;
    m.configuration.cpuCount = 8;
    for (int l = 1; l <= 16; ++l) {
        m.lpars[l].name = "LP" + std::to_string(l);
        f.app.wizard.lcpuRatio[l] = 0.25f;
    }
    f.app.wizard.processorNumber = 2;
    f.app.wizard.lparStepConfirmed = 1;
    Lparwiz step(f.app, {"CAND", "300", "8"}, nullptr);
    step.show();
    EXPECT_EQ(named<QLineEdit>(&step, "lcpu")->text(), " 2");
    EXPECT_EQ(named<QLineEdit>(&step, "lcpunm")->text(), "CAND");
    EXPECT_EQ(m.configuration.lparRows, 16);
    EXPECT_EQ(named<QLineEdit>(&step, "LCPUNUM", 0)->text(), "2.00"); // 8 * 0.25
    EXPECT_TRUE(step.rows().nextButton()->isVisible());
    EXPECT_FALSE(step.rows().backButton()->isEnabled());
    named<QLineEdit>(&step, "lpwt", 3)->setText("77");
    click(&step, "Next");
    EXPECT_FLOAT_EQ(m.lpars[4].weight, 77);
    EXPECT_EQ(named<QLineEdit>(&step, "LPNUM", 0)->text(), "16");
    EXPECT_FALSE(named<QLineEdit>(&step, "LPNUM", 1)->isVisible());
    named<QLineEdit>(&step, "LCPUNUM", 0)->setText("12");
    click(&step, "back");
    EXPECT_FLOAT_EQ(m.lpars[16].logicalCpus, 8); // capped at the candidate's 8 CPs
    EXPECT_EQ(named<QLineEdit>(&step, "LPNUM", 0)->text(), "1");
    click(&step, "Cancel");
    EXPECT_EQ(f.app.wizard.lparStepConfirmed, 0);
    EXPECT_FALSE(step.isVisible());
}

// The general LPAR step fills the screen (it is shown maximised): on each common screen its
// header captions show whole. The YOTA and XETA steps that its OK chains are as wide as their long
// captions need, within the screen.
class LparStepsOnScreen : public ::testing::TestWithParam<ScreenArea> {};

TEST_P(LparStepsOnScreen, StepsShowTheirCaptionsWhole) {
    test::ShippedFont font;
    const ScreenArea area = GetParam();
    {
        WizardFixture f;
        f.app.scale = screenScaleFor(area);
        Runwizard* w = f.open_wizard();
        w->basename()->setText(QString::fromStdString(f.baseline));
        const QFontMetrics metrics(QApplication::font());
        std::vector<QString> specialtySteps;
        ModalScript script;
        script.answers["lparwiz"] = [&](QWidget* step) {
            // The size a maximised window has on this screen, below its title bar.
            step->resize(static_cast<int>(area.availableWidth), static_cast<int>(area.availableHeight) - 32);
            QApplication::processEvents();
            for (int i = 0; i < 7; ++i) {
                auto* caption = named<QLineEdit>(step, "label1", i);
                EXPECT_TRUE(test::fits(caption, caption->text()));
            }
            named<QRadioButton>(step, "opt1")->click();
            named<QRadioButton>(step, "Opt3")->click(); // XETA and YOTA CPs: each has its step after OK
            named<QPushButton>(step, "OK")->click();
            step->close(); // the YOTA step was cancelled: this one stays open until now
        };
        for (const char* name : {"xlparwiz", "ylparwiz"})
            script.answers[name] = [&](QWidget* step) {
                specialtySteps.push_back(step->objectName());
                const int needed = metrics.horizontalAdvance(step->windowTitle()) + kTitleBarAllowance;
                EXPECT_GE(step->width(), std::min(needed, static_cast<int>(area.availableWidth) - 8))
                    << step->objectName().toStdString();
                EXPECT_LE(step->width(), area.availableWidth) << step->objectName().toStdString();
                if (step->objectName() == "xlparwiz")
                    named<QPushButton>(step, "Command1")->click();
                else
                    step->close();
            };
        // Should the steps let the generation through, its print options end it.
        script.answers["printquest"] = [](QWidget* screen) { click(screen, "Command2"); };
        click(w, "Run");
        EXPECT_EQ(specialtySteps, (std::vector<QString>{"xlparwiz", "ylparwiz"}))
            << (f.port.messages.empty() ? std::string() : f.port.messages.back().text);
    }
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, LparStepsOnScreen, ::testing::ValuesIn(test::kCommonScreens));

} // namespace
} // namespace quellsim
