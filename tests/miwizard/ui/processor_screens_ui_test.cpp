// The multi-image run wizard's three processor screens on the real widgets: the XETA and YOTA
// choices, Delete and Repeat moving the rows of all three screens, the grid picks, field help,
// and the screens keeping everything between uses.

#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

#include "miwizard_ui_fixture.h"
#include "shell/field_conventions.h"
#include "shell/screen_fit.h"
#include "support/fit_checks.h"
#include "support/shown_window.h"
#include "support/text_room.h"
#include "support/widget_click.h"
#include "wizard/processor_list.h"

namespace quellsim::test {
namespace {

using ProcessorScreensTest = MiWizardUiTest;

std::vector<QWidget*> choiceControlled(CandidateProcessorScreen* s, int r) {
    const auto& row = s->row(r);
    return {row.cpunum, row.CPUDESCR, row.sel, row.CPUSPEED, row.NUMCPUS};
}

TEST_F(ProcessorScreensTest, ChoiceScreensStartWithNOnEveryRowAndYEnablesExactlyTheRowsFields) {
    openWizard();
    struct Screen {
        SpecialtyCputablwiz* screen;
        const char* name;
        const char* title;
        const char* heading;
    } screens[] = {{xeta(), "xcputablwiz", "Select up to 8 Processors (XETA CPs)", "XETA CPs"},
                   {yota(), "ycputablwiz", "Select up to 8 Processors (YOTA CPs)", "YOTA CPs"}};
    for (const Screen& s : screens) {
        ASSERT_NE(s.screen, nullptr) << s.name;
        EXPECT_EQ(s.screen->objectName(), s.name);
        EXPECT_EQ(s.screen->windowTitle(), "Spec Purpose CPU Selection Form");
        EXPECT_EQ(named<QLineEdit>(s.screen, "label1", 4)->text(), s.title);
        EXPECT_EQ(named<QLineEdit>(s.screen, "label1", 5)->text(), s.heading);
        for (int r = 0; r < 8; ++r) {
            EXPECT_TRUE(named<QRadioButton>(s.screen, "Option2", r)->isChecked()) << s.name << " row " << r;
            for (QWidget* w : choiceControlled(s.screen, r))
                EXPECT_FALSE(w->isEnabled()) << s.name << " " << w->objectName().toStdString();
            EXPECT_EQ(s.screen->rowText(r).description, "Q334-V20");
            EXPECT_EQ(s.screen->rowText(r).speed, "650.00");
            EXPECT_EQ(s.screen->rowText(r).cpus, "1");
        }
        EXPECT_EQ(named<QPushButton>(s.screen, "sel", 2)->toolTip(),
                  "Select or press the Enter Key to Display Processor Table for Processor # 3");

        s.screen->show();
        QTest::mouseClick(named<QRadioButton>(s.screen, "Option1", 0), Qt::LeftButton);
        EXPECT_TRUE(s.screen->yesChosen(0));
        for (QWidget* w : choiceControlled(s.screen, 0))
            EXPECT_TRUE(w->isEnabled()) << s.name << " " << w->objectName().toStdString();
        for (QWidget* w : choiceControlled(s.screen, 1))
            EXPECT_FALSE(w->isEnabled()) << "the next row stays as it was";
        s.screen->row(0).CPUSPEED->setText("123.00");
        QTest::mouseClick(named<QRadioButton>(s.screen, "Option2", 0), Qt::LeftButton);
        for (QWidget* w : choiceControlled(s.screen, 0))
            EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(s.screen->rowText(0).speed, "123.00") << "N keeps the row's texts";
        s.screen->hide();
    }
}

// Row texts that tell the rows apart on all three screens.
void markRows(Cputablwiz* g, SpecialtyCputablwiz* x, SpecialtyCputablwiz* y) {
    for (int r = 0; r < 8; ++r) {
        const std::string n = std::to_string(r + 1);
        g->setRowText(r, {"G" + n, n + "00.00", n});
        x->setRowText(r, {"X" + n, n + "0.00", n});
        y->setRowText(r, {"Y" + n, n + ".00", n});
        x->choose(r, r == 1); // only the second candidate has XETA CPs
        y->choose(r, r == 2); // only the third YOTA CPs
    }
}

TEST_F(ProcessorScreensTest, DeleteAndRepeatMoveTheRowsOfAllThreeScreensAndShowTheCount) {
    struct Case {
        const char* what;
        int rowsInUse;
        const char* button;
        int row;
        std::vector<std::string> general; // descriptions of the rows shown afterwards
        std::vector<bool> xetaChosen;
        std::vector<bool> yotaChosen;
        const char* numprocs;
    } cases[] = {
        {"Delete the first of three", 3, "del", 0, {"G2", "G3"}, {true, false}, {false, true}, "2"},
        {"Delete the last of three", 3, "del", 2, {"G1", "G2"}, {false, true}, {false, false}, "2"},
        {"Repeat the second of three",
         3,
         "rep",
         1,
         {"G1", "G2", "G2", "G3"},
         {false, true, true, false},
         {false, false, false, true},
         "4"},
        {"Delete with one row", 1, "del", 0, {"G1"}, {false}, {false}, "1"},
        {"Repeat with eight rows",
         8,
         "rep",
         7,
         {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8"},
         {false, true, false, false, false, false, false, false},
         {false, false, true, false, false, false, false, false},
         "8"},
    };
    Mirunwiz1* w = openWizard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markRows(general(), xeta(), yota());
        w->numprocs()->setEditText(QString::number(c.rowsInUse));
        const int beeps = port.beeps;
        const QString shown = clickIntoModal(named<QPushButton>(w, "procdspl"), [&](QWidget* screen) {
            QTest::mouseClick(named<QPushButton>(screen, c.button, c.row), Qt::LeftButton);
        });
        EXPECT_EQ(shown, "cputablwiz");
        EXPECT_EQ(port.beeps, beeps) << "the limits pass silently";
        const int count = static_cast<int>(c.general.size());
        EXPECT_EQ(app().wizard.processorCount, count);
        EXPECT_EQ(w->numprocs()->currentText().toStdString(), c.numprocs);
        for (int r = 0; r < count; ++r) {
            EXPECT_EQ(general()->rowText(r).description, c.general[r]) << "row " << r;
            EXPECT_EQ(xeta()->rowText(r).description.substr(1), c.general[r].substr(1)) << "row " << r;
            EXPECT_EQ(yota()->rowText(r).description.substr(1), c.general[r].substr(1)) << "row " << r;
            EXPECT_EQ(xeta()->yesChosen(r), c.xetaChosen[r]) << "row " << r;
            EXPECT_EQ(yota()->yesChosen(r), c.yotaChosen[r]) << "row " << r;
            EXPECT_EQ(xeta()->row(r).CPUDESCR->isEnabled(), c.xetaChosen[r]) << "row " << r;
        }
        for (CandidateProcessorScreen* s :
             {static_cast<CandidateProcessorScreen*>(general()),
              static_cast<CandidateProcessorScreen*>(xeta()), static_cast<CandidateProcessorScreen*>(yota())})
            for (int r = 0; r < 8; ++r)
                EXPECT_EQ(s->row(r).CPUDESCR->isVisibleTo(s), r < count)
                    << s->objectName().toStdString() << " row " << r;
    }
    // A deleted last row keeps its texts while hidden: showing three rows again brings them back.
    markRows(general(), xeta(), yota());
    w->numprocs()->setEditText("3");
    clickIntoModal(named<QPushButton>(w, "procdspl"), [](QWidget* screen) {
        QTest::mouseClick(named<QPushButton>(screen, "del", 2), Qt::LeftButton);
    });
    EXPECT_EQ(w->numprocs()->currentText(), "2");
    w->numprocs()->setEditText("3");
    clickIntoModal(named<QPushButton>(w, "xprocdspl"));
    EXPECT_EQ(app().wizard.processorCount, 3);
    EXPECT_EQ(general()->rowText(2).description, "G3");
    EXPECT_TRUE(xeta()->row(2).CPUDESCR->isVisibleTo(xeta()));
}

TEST_F(ProcessorScreensTest, ListOperationsRefuseCountsOutsideTheList) {
    // A count the list cannot hold moves nothing (and reads no row beyond the eight).
    ProcessorRows rows{};
    for (int r = 0; r < 8; ++r)
        rows[r].description = std::to_string(r);
    const ProcessorRows before = rows;
    struct Case {
        std::int16_t count;
        int row;
        bool repeat;
    } cases[] = {{9, 0, false}, {9, 0, true}, {0, 0, true}, {-1, 0, false}, {3, 3, false}, {3, -1, true}};
    for (const Case& c : cases) {
        std::int16_t count = c.count;
        const bool moved =
            c.repeat ? repeatProcessorRow(rows, count, c.row) : deleteProcessorRow(rows, count, c.row);
        EXPECT_FALSE(moved) << c.count << " " << c.row;
        EXPECT_EQ(count, c.count);
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(rows[r].description, before[r].description);
    }
}

TEST_F(ProcessorScreensTest, APickWritesTheCountTheSpeedAndTwelveCharactersOfDescription) {
    start();
    // The later of two rows with the model's processor is where the general grid opens.
    app().model.configuration.cpuDescription = "TWIN";
    openWizard();
    Cputablwiz* g = general();
    g->show();
    EXPECT_EQ(g->grid()->rowCount(), 6) << "the whole table";
    QTest::mouseClick(named<QPushButton>(g, "sel", 0), Qt::LeftButton);
    EXPECT_EQ(g->grid()->currentRow(), 3);
    g->grid()->hide();

    g->setRowText(1, {"KEEP", "1.00", "1"});
    struct Case {
        int listRow;
        ProcessorRowText expected;
    } cases[] = {
        {3, {"BIG-8       ", "250.00", " 8"}},
        {4, {"TWIN        ", ".75", " 4"}},
        {5, {"TWIN        ", ".75", " 4"}},      // no CP count: the row stays as the last pick left it
        {6, {"HUGE        ", "123456.0", " 1"}}, // 123456.00 does not fit 8 characters
    };
    for (const Case& c : cases) {
        pickRow(g, 1, c.listRow);
        EXPECT_FALSE(g->grid()->isVisible()) << c.listRow;
        EXPECT_EQ(g->rowText(1).description, c.expected.description) << c.listRow;
        EXPECT_EQ(g->rowText(1).speed, c.expected.speed) << c.listRow;
        EXPECT_EQ(g->rowText(1).cpus, c.expected.cpus) << c.listRow;
    }
    EXPECT_EQ(g->rowText(0).description.rfind("TWIN", 0), std::string::npos) << "only the target row changes";

    // After a pick the grid reopens on the row picked.
    pickRow(g, 2, 3);
    QTest::mouseClick(named<QPushButton>(g, "sel", 0), Qt::LeftButton);
    EXPECT_EQ(g->grid()->currentRow(), 2);
    g->hide();

    // The XETA grid holds the XETA-capable rows only and picks on the space bar too.
    SpecialtyCputablwiz* x = xeta();
    x->show();
    EXPECT_EQ(x->grid()->objectName(), "xcputable");
    EXPECT_EQ(x->grid()->rowCount(), 4);
    QTest::mouseClick(named<QRadioButton>(x, "Option1", 0), Qt::LeftButton);
    QTest::mouseClick(named<QPushButton>(x, "sel", 0), Qt::LeftButton);
    x->grid()->setCurrentCell(1, 0);
    QTest::keyClick(x->grid(), Qt::Key_Space);
    EXPECT_FALSE(x->grid()->isVisible());
    EXPECT_EQ(x->rowText(0).description, "BIG-8       ");
    EXPECT_EQ(x->rowText(0).speed, "250.00");
    EXPECT_EQ(x->rowText(0).cpus, " 8");
    EXPECT_EQ(x->focusWidget(), x->row(0).CPUDESCR);
    x->hide();
    EXPECT_EQ(yota()->grid()->rowCount(), 3);
    EXPECT_EQ(yota()->grid()->objectName(), "ycputable");
}

TEST_F(ProcessorScreensTest, SpaceBarPicksTheHighlightedRow) {
    openWizard();
    Cputablwiz* g = general();
    g->show();
    auto* sel = named<QPushButton>(g, "sel", 0);
    sel->setFocus();
    QTest::keyClick(sel, Qt::Key_Space);
    ASSERT_TRUE(g->grid()->isVisible());
    // TWIN, 2 CPs of 100 MIPS, above BIG-8 with " 8".
    test::spacePick(g->grid(), 1, 1);
    EXPECT_FALSE(g->grid()->isVisible());
    EXPECT_EQ(g->rowText(0).description, "TWIN        ");
    EXPECT_EQ(g->rowText(0).speed, "50.00");
    EXPECT_EQ(g->rowText(0).cpus, " 2");
    EXPECT_EQ(g->focusWidget(), g->row(0).CPUDESCR);
}

TEST_F(ProcessorScreensTest, APickLandsOnOneOfTheScreensRowsWhateverSetTheTarget) {
    openWizard();
    Cputablwiz* g = general();
    g->show();
    QTest::mouseClick(named<QPushButton>(g, "sel", 0), Qt::LeftButton);
    // The target row is shared with every other processor grid of the program.
    app().wizard.gridTargetRow = 12;
    QTableWidget* grid = g->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 0)).center());
    EXPECT_EQ(g->rowText(7).description, "BIG-8       ");
    g->hide();
}

TEST_F(ProcessorScreensTest, FieldHelpNamesTheProcessorRow) {
    openWizard();
    const std::string speedLine =
        "Description => MIPS rating (Millions of Instructions Per Second) for the CPU (Single CP MIPS)";
    struct Case {
        bool xetaScreen;
        const char* field;
        int row;
        QStringList lines;
    } cases[] = {
        {false,
         "CPUSPEED",
         4,
         {"Field Name =>CPU SPEED (mips)  - (Processor # 5)", " ", QString::fromStdString(speedLine)}},
        {false,
         "CPUDESCR",
         0,
         {"Field Name =>CPU DESCRIPTION - (Processor # 1)", " ",
          "Description => Description of CPU being modeled"}},
        {false,
         "NUMCPUS",
         7,
         {"Field Name =># OF CPUs (1-64)  - (Processor # 8)", " ",
          "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."}},
        {false,
         "del",
         2,
         {"Field Name => Delete Pushbutton - (Processor # 3)", " ",
          "Description => Click or press Enter to delete this processor"}},
        {false,
         "rep",
         1,
         {"Field Name => Repeat Pushbutton - (Processor # 2)", " ",
          "Description => Click or press Enter to replicate this processor"}},
        {true,
         "CPUSPEED",
         1,
         {"Field Name =>CPU SPEED (mips)  - (Processor # 2)", " ", QString::fromStdString(speedLine)}},
    };
    app().wizard.processorCount = 8;
    for (CandidateProcessorScreen* s :
         {static_cast<CandidateProcessorScreen*>(general()), static_cast<CandidateProcessorScreen*>(xeta())})
        s->showRows(8);
    xeta()->choose(1, true);
    for (const Case& c : cases) {
        CandidateProcessorScreen* s =
            c.xetaScreen ? static_cast<CandidateProcessorScreen*>(xeta()) : general();
        s->show();
        QWidget* field = named(s, c.field, c.row);
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(fieldHelp(field), c.lines) << c.field << " " << c.row;
        s->hide();
    }
    general()->show();
    EXPECT_EQ(fieldHelp(general()->grid()),
              (QStringList{"Field Name => Processor Selection Table", " ",
                           "Description => Select Processor from table by moving cursor to desired model,",
                           "then press the space bar to select processor."}));
    general()->hide();
}

TEST_F(ProcessorScreensTest, OkHidesTheScreenAndItsChoicesAndTextsStayForTheNextOpening) {
    Mirunwiz1* w = openWizard();
    w->numprocs()->setEditText("2");
    const QString shown = clickIntoModal(named<QPushButton>(w, "xprocdspl"), [](QWidget* screen) {
        QTest::mouseClick(named<QRadioButton>(screen, "Option1", 1), Qt::LeftButton);
        named<QLineEdit>(screen, "CPUDESCR", 1)->setText("TYPED");
        QTest::mouseClick(named<QPushButton>(screen, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(shown, "xcputablwiz");
    EXPECT_FALSE(xeta()->isVisible());
    // Cancel and the menu again: the wizard keeps its processor screens as they were.
    w->cancel();
    ASSERT_EQ(openWizard(), w);
    bool chosen = false;
    QString text;
    clickIntoModal(named<QPushButton>(w, "xprocdspl"), [&](QWidget* screen) {
        chosen = named<QRadioButton>(screen, "Option1", 1)->isChecked();
        text = named<QLineEdit>(screen, "CPUDESCR", 1)->text();
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(text, "TYPED");
    EXPECT_EQ(xeta(), w->xetaProcessors()) << "never unloaded";
}

// Lets run what the program has queued so far.
void runWhatIsQueued() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// OK clicked beside a choice screen's open grid, as a person clicks it: the screen hides with its
// grid open, and the grid is open again, under the S that opened it and with the keys, when the
// screen comes back; a pick there by the keys leaves them with the row picked for. The grid is not
// on the screen while its screen is hidden.
TEST_F(ProcessorScreensTest, AGridOpenAtOkIsOpenAgainWhenItsChoiceScreenComesBack) {
    Mirunwiz1* w = openWizard();
    w->numprocs()->setEditText("2");
    for (const char* button : {"xprocdspl", "yprocdspl"}) {
        SCOPED_TRACE(button);
        QPointer<CandidateProcessorScreen> screen;
        // Where the grid lies, and where it would lie open under the S of the second row.
        const auto places = [&screen] {
            QPushButton* sel = screen->row(1).sel;
            return std::pair{screen->grid()->geometry().topLeft(),
                             sel->mapToGlobal(QPoint(0, sel->height()))};
        };
        QString before;
        clickIntoModal(named<QPushButton>(w, button), [&](QWidget* modal) {
            screen = qobject_cast<CandidateProcessorScreen*>(modal);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(makeActive(screen));
            screen->row(1).choice->choose(true);
            before = screen->row(1).CPUDESCR->text();
            clickAsAPerson(screen->row(1).sel);
            ASSERT_TRUE(screen->grid()->isVisible());
            ASSERT_EQ(places().first, places().second) << "the grid does not open under its S";
            // OK where the grid leaves it in sight.
            auto* ok = named<QPushButton>(screen, "OK");
            std::optional<QPoint> inSight;
            for (int x = 2; x < ok->width() - 2 && !inSight; x += 2)
                if (const QPoint at(x, ok->height() / 2);
                    !screen->grid()->geometry().contains(ok->mapToGlobal(at)))
                    inSight = at;
            ASSERT_TRUE(inSight) << "the grid covers OK";
            clickAsAPerson(ok, *inSight);
            EXPECT_FALSE(screen->isVisible()) << "OK did not hide the screen";
        });
        ASSERT_TRUE(screen);
        QApplication::processEvents();
        EXPECT_FALSE(screen->grid()->isVisible()) << "on the screen while its screen is hidden";

        bool open = false;
        std::pair<QPoint, QPoint> openedAt;
        QString picked;
        bool keysWithTheRow = false;
        clickIntoModal(named<QPushButton>(w, button), [&](QWidget* modal) {
            ASSERT_EQ(modal, screen.data());
            // Once the screen has the keys, and what that queued has run.
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isActiveWindow(); }));
            runWhatIsQueued();
            open = screen->grid()->isVisible();
            openedAt = places();
            // The next row, picked with the keys where they go, once the grid has them.
            (void)QTest::qWaitFor(
                [&] { return QGuiApplication::focusWindow() == screen->grid()->windowHandle(); }, 1000);
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Space})
                typeKey(key);
            picked = screen->row(1).CPUDESCR->text();
            keysWithTheRow = QApplication::activeWindow() == screen &&
                             QApplication::focusWidget() == screen->row(1).CPUDESCR;
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(openedAt.first, openedAt.second) << "not under its S";
        EXPECT_NE(picked, before) << "the keys did not reach the grid";
        EXPECT_TRUE(keysWithTheRow);
        EXPECT_FALSE(screen && screen->grid()->isVisible());
    }
}

// A click as a person's on `w`, a control of a choice screen that its open grid leaves in sight.
void clickBesideTheGrid(CandidateProcessorScreen* s, QWidget* w, QPoint at = QPoint(-1, -1)) {
    const QPoint point = at.x() < 0 ? w->rect().center() : at;
    EXPECT_FALSE(s->grid()->geometry().contains(w->mapToGlobal(point))) << "the grid covers the click";
    clickAsAPerson(w, point);
}

// A point of `screen` that is its background, in sight beside its open grid.
QPoint backgroundOf(CandidateProcessorScreen* screen) {
    for (int y = screen->height() - 3; y > 0; y -= 4)
        for (int x = 3; x < screen->width(); x += 4)
            if (!screen->childAt(x, y) &&
                !screen->grid()->geometry().contains(screen->mapToGlobal(QPoint(x, y))))
                return {x, y};
    ADD_FAILURE() << "the screen has no background to click";
    return {};
}

// With a choice screen's grid open a person goes on using the screen, as with any control of it:
// the grid stays open while a description is clicked and typed in (its help included), a number
// of CPUs or a heading is clicked, N is chosen on the grid's own row, and another row's S takes the
// grid, with the keys, to that row. It folds at a key in a speed or number-of-CPUs field, at a
// click on the screen's background and at Escape, in the grid or in a field, which leaves the
// screen open. Clicks and keys reach the screen as a person's do.
TEST_F(ProcessorScreensTest, AChoiceScreensGridStaysOpenWhileThePersonUsesTheScreen) {
    Mirunwiz1* w = openWizard();
    w->numprocs()->setEditText("3");
    using Screen = CandidateProcessorScreen;
    const struct {
        const char* what;
        std::function<void(Screen*)> act;
        bool open;
        std::function<void(Screen*)> check;
    } cases[] = {
        {"a description clicked and typed in",
         [](Screen* s) {
             clickBesideTheGrid(s, s->row(2).CPUDESCR);
             typeKey(Qt::Key_End);
             typeKey(Qt::Key_Z);
         },
         true, [](Screen* s) { EXPECT_TRUE(s->row(2).CPUDESCR->text().endsWith("z", Qt::CaseInsensitive)); }},
        {"a description's help, which the grid leaves in sight while it is up",
         [](Screen* s) {
             clickBesideTheGrid(s, s->row(0).CPUDESCR);
             const QRect place = s->grid()->geometry();
             typeIntoModal(Qt::Key_F1, [s](QWidget* help) {
                 EXPECT_EQ(help->objectName(), "fieldhlp");
                 EXPECT_FALSE(s->grid()->isVisible()) << "the grid lies over the help";
             });
             EXPECT_TRUE(QTest::qWaitFor([s] { return s->grid()->isVisible(); }, 1000));
             EXPECT_EQ(s->grid()->geometry(), place);
         },
         true,
         {}},
        {"a number of CPUs clicked", [](Screen* s) { clickBesideTheGrid(s, s->row(0).NUMCPUS); }, true, {}},
        {"a heading clicked",
         [](Screen* s) { clickBesideTheGrid(s, named<QWidget>(s, "label1", 2)); },
         true,
         {}},
        {"N chosen on the grid's row", [](Screen* s) { clickBesideTheGrid(s, s->row(1).choice->no()); }, true,
         [](Screen* s) { EXPECT_FALSE(s->row(1).sel->isEnabled()); }},
        {"another row's S", [](Screen* s) { clickBesideTheGrid(s, s->row(0).sel); }, true,
         [](Screen* s) {
             QPushButton* sel = s->row(0).sel;
             EXPECT_EQ(s->grid()->geometry().topLeft(), sel->mapToGlobal(QPoint(0, sel->height())));
             EXPECT_TRUE(QTest::qWaitFor([s] { return s->grid()->isActiveWindow(); }, 1000))
                 << "the grid has not the keys";
             typeKey(Qt::Key_Space);
             EXPECT_EQ(s->row(0).CPUDESCR->text(), s->grid()->cell(1, 0).left(12))
                 << "the pick went elsewhere";
         }},
        {"a key in a speed",
         [](Screen* s) {
             clickBesideTheGrid(s, s->row(0).CPUSPEED);
             typeKey(Qt::Key_1);
         },
         false,
         {}},
        {"a key in a number of CPUs",
         [](Screen* s) {
             clickBesideTheGrid(s, s->row(0).NUMCPUS);
             typeKey(Qt::Key_Backspace);
         },
         false,
         {}},
        {"a click on the background",
         [](Screen* s) { clickBesideTheGrid(s, s, backgroundOf(s)); },
         false,
         {}},
        {"Escape in the grid", [](Screen*) { typeKey(Qt::Key_Escape); }, false, {}},
        {"Escape in a description",
         [](Screen* s) {
             clickBesideTheGrid(s, s->row(2).CPUDESCR);
             typeKey(Qt::Key_Escape);
         },
         false,
         {}},
    };
    for (const char* button : {"xprocdspl", "yprocdspl"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(button) + ": " + c.what);
            bool screenStays = false;
            bool gridOpen = !c.open;
            clickIntoModal(named<QPushButton>(w, button), [&](QWidget* modal) {
                QPointer<SpecialtyCputablwiz> screen = qobject_cast<SpecialtyCputablwiz*>(modal);
                ASSERT_NE(screen, nullptr);
                ASSERT_TRUE(makeActive(screen));
                for (int r = 0; r < 3; ++r)
                    screen->choose(r, true);
                screen->grid()->putAtTop(1, true);
                clickAsAPerson(screen->row(1).sel);
                ASSERT_TRUE(screen->grid()->isVisible());
                (void)QTest::qWaitFor([screen] { return screen->grid()->isActiveWindow(); }, 1000);
                c.act(screen);
                QApplication::processEvents();
                ASSERT_TRUE(screen) << "the screen was unloaded";
                gridOpen = screen->grid()->isVisible();
                screenStays = screen->isVisible();
                if (c.check)
                    c.check(screen);
                screen->grid()->hide();
            });
            EXPECT_EQ(gridOpen, c.open);
            EXPECT_TRUE(screenStays);
        }
}

// Tab takes a person from a choice screen's open grid on to its row's speed and Shift+Tab back to
// its S and to the description, with the grid open, in either Tab mode: the grid stands in the
// screen's Tab order right after the S that opened it. Back in the grid, the keys pick there.
TEST_F(ProcessorScreensTest, TabFromAChoiceScreensOpenGridGoesOnAlongItsRow) {
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "Expanded Tab" : "usual Tab");
        window.reset();
        start();
        app().view.expandedTab = expanded ? 1 : 0;
        Mirunwiz1* w = openWizard();
        w->numprocs()->setEditText("3");
        std::vector<std::string> reached;
        bool picked = false;
        clickIntoModal(named<QPushButton>(w, "xprocdspl"), [&](QWidget* modal) {
            auto* screen = qobject_cast<SpecialtyCputablwiz*>(modal);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(makeActive(screen));
            for (int r = 0; r < 3; ++r)
                screen->choose(r, true);
            screen->grid()->putAtTop(1, true);
            screen->row(1).sel->setFocus(Qt::TabFocusReason);
            // Where the keys are after `key`, and whether the grid is open then.
            const auto after = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
                const QWidget* from = QApplication::focusWidget();
                typeKey(key, modifiers);
                (void)QTest::qWaitFor([from] { return QApplication::focusWidget() != from; }, 1000);
                QWidget* f = QApplication::focusWidget();
                reached.push_back((f ? f->objectName().toStdString() : "nothing") +
                                  (screen->grid()->isVisible() ? ", open" : ", folded"));
            };
            after(Qt::Key_Space);
            after(Qt::Key_Backtab);
            after(Qt::Key_Backtab);
            typeKey(Qt::Key_End);
            typeKey(Qt::Key_Q);
            reached.push_back(screen->row(1).CPUDESCR->text().right(1).toUpper().toStdString());
            after(Qt::Key_Tab);
            after(Qt::Key_Tab);
            after(Qt::Key_Tab);
            // Shift is a key in the speed field too.
            after(Qt::Key_Backtab);
            after(Qt::Key_Space);
            typeKey(Qt::Key_Space);
            picked = screen->row(1).CPUDESCR->text() == "TWIN        ";
        });
        EXPECT_EQ(reached, (std::vector<std::string>{
                               "xcputable, open", "sel_1, open", "CPUDESCR_1, open", "Q", "sel_1, open",
                               "xcputable, open", "CPUSPEED_1, open", "sel_1, folded", "xcputable, open"}));
        EXPECT_TRUE(picked) << "the keys did not pick in the grid";
    }
}

// The close box unloads a choice screen: what was chosen and typed is gone, and the next use, an
// opening or the wizard run's reading, finds a screen loaded afresh with every row showing the
// configuration screen's processor and N chosen.
TEST_F(ProcessorScreensTest, TheCloseBoxUnloadsAChoiceScreenAndTheNextUseFindsNOnEveryRow) {
    const struct {
        const char* button;
        const char* screen;
        bool reopened; // the next use: the screen opened again, else the run's reading
    } cases[] = {{"xprocdspl", "xcputablwiz", true},
                 {"xprocdspl", "xcputablwiz", false},
                 {"yprocdspl", "ycputablwiz", true},
                 {"yprocdspl", "ycputablwiz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.reopened ? ", opened again" : ", read by the run"));
        Mirunwiz1* w = openWizard();
        w->numprocs()->setEditText("2");
        const bool xetaScreen = std::string(c.screen) == "xcputablwiz";
        const QString shown = clickIntoModal(named<QPushButton>(w, c.button), [](QWidget* screen) {
            for (int r : {0, 1}) {
                QTest::mouseClick(named<QRadioButton>(screen, "Option1", r), Qt::LeftButton);
                named<QLineEdit>(screen, "CPUDESCR", r)->setText("TYPED");
            }
            screen->close(); // the close box
        });
        ASSERT_EQ(shown, c.screen);
        flushDeletes();
        EXPECT_EQ(xetaScreen ? xeta() : yota(), nullptr) << "still loaded";

        // What the configuration screen shows, as the rows of a freshly loaded screen show it.
        QWidget* configuration = window->findChild<QWidget*>("screen1s");
        ASSERT_NE(configuration, nullptr);
        const std::string description = named<QLineEdit>(configuration, "cpudescr")->text().toStdString();
        const std::string speed = named<QLineEdit>(configuration, "CPUSPEED")->text().toStdString();
        const std::string cpus = named<QComboBox>(configuration, "numcpus")->currentText().toStdString();
        ASSERT_NE(description, "TYPED");

        std::vector<bool> chosen;
        std::vector<std::string> descriptions, speeds, counts;
        std::vector<bool> rowShown;
        if (c.reopened) {
            clickIntoModal(named<QPushButton>(w, c.button), [&](QWidget* screen) {
                for (int r = 0; r < CandidateProcessorScreen::kRows; ++r) {
                    chosen.push_back(named<QRadioButton>(screen, "Option1", r)->isChecked() ||
                                     !named<QRadioButton>(screen, "Option2", r)->isChecked());
                    descriptions.push_back(named<QLineEdit>(screen, "CPUDESCR", r)->text().toStdString());
                    speeds.push_back(named<QLineEdit>(screen, "CPUSPEED", r)->text().toStdString());
                    counts.push_back(named<QLineEdit>(screen, "NUMCPUS", r)->text().toStdString());
                    rowShown.push_back(named<QLineEdit>(screen, "CPUDESCR", r)->isVisible());
                }
            });
            EXPECT_EQ(rowShown, (std::vector<bool>{true, true, false, false, false, false, false, false}));
        } else {
            const MiWizardInputs in = w->runInputs();
            for (const MiWizardProcessorRow& row : in.processors) {
                chosen.push_back(xetaScreen ? row.xeta : row.yota);
                descriptions.push_back(xetaScreen ? row.xetaDescription : row.yotaDescription);
                speeds.push_back(xetaScreen ? row.xetaSpeed : row.yotaSpeed);
                counts.push_back(xetaScreen ? row.xetaCpus : row.yotaCpus);
            }
        }
        const std::size_t rows = CandidateProcessorScreen::kRows;
        EXPECT_EQ(chosen, std::vector<bool>(rows, false));
        EXPECT_EQ(descriptions, std::vector<std::string>(rows, description));
        EXPECT_EQ(speeds, std::vector<std::string>(rows, speed));
        EXPECT_EQ(counts, std::vector<std::string>(rows, cpus));
        w->cancel();
    }
}

// Escape closes the open grid of each processor screen without a pick, gives the focus back to
// the "S" that opened it, and leaves the screen itself open.
TEST_F(ProcessorScreensTest, EscapeClosesTheGridAndLeavesTheScreenOpen) {
    Mirunwiz1* w = openWizard();
    for (const char* button : {"procdspl", "xprocdspl", "yprocdspl"}) {
        SCOPED_TRACE(button);
        bool stayedOpen = false;
        QWidget* focus = nullptr;
        QPushButton* sel = nullptr;
        bool gridShown = true;
        QString before, after;
        clickIntoModal(named<QPushButton>(w, button), [&](QWidget* modal) {
            auto* screen = qobject_cast<CandidateProcessorScreen*>(modal);
            ASSERT_NE(screen, nullptr);
            if (screen->row(0).choice)
                screen->row(0).choice->choose(true);
            sel = screen->row(0).sel;
            before = screen->row(0).CPUDESCR->text();
            sel->setFocus();
            QTest::keyClick(sel, Qt::Key_Space);
            ASSERT_TRUE(screen->grid()->isVisible());
            QTest::keyClick(screen->grid(), Qt::Key_Down);
            QTest::keyClick(screen->grid(), Qt::Key_Escape);
            stayedOpen = screen->isVisible();
            gridShown = screen->grid()->isVisible();
            focus = screen->focusWidget();
            after = screen->row(0).CPUDESCR->text();
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(gridShown);
        EXPECT_EQ(focus, sel);
        EXPECT_EQ(after, before);
    }
}

// A choice screen has no Cancel: Escape folds its open grid and otherwise does nothing, and only
// its close box unloads it. Pressed once more by habit after the grid folded, it leaves the screen
// up with the person's rows, which the next opening still shows.
TEST_F(ProcessorScreensTest, EscapeAfterTheGridFoldedLeavesAChoiceScreenWithItsRows) {
    Mirunwiz1* w = openWizard();
    for (const char* button : {"xprocdspl", "yprocdspl"}) {
        SCOPED_TRACE(button);
        QString picked;
        bool folded = false;
        bool stayed = false;
        clickIntoModal(named<QPushButton>(w, button), [&](QWidget* modal) {
            auto* screen = qobject_cast<SpecialtyCputablwiz*>(modal);
            ASSERT_NE(screen, nullptr);
            QTest::mouseClick(screen->row(0).choice->yes(), Qt::LeftButton);
            // A pick by the keys: S, Down, Space.
            QPushButton* sel = screen->row(0).sel;
            sel->setFocus();
            QTest::keyClick(sel, Qt::Key_Space);
            ASSERT_TRUE(screen->grid()->isVisible());
            QTest::keyClick(screen->grid(), Qt::Key_Down);
            QTest::keyClick(screen->grid(), Qt::Key_Space);
            picked = screen->row(0).CPUDESCR->text();
            // The grid again; Escape folds it, and Escape once more.
            QTest::keyClick(sel, Qt::Key_Space);
            ASSERT_TRUE(screen->grid()->isVisible());
            QTest::keyClick(screen->grid(), Qt::Key_Escape);
            folded = !screen->grid()->isVisible();
            QTest::keyClick(screen->focusWidget() ? screen->focusWidget() : screen, Qt::Key_Escape);
            flushDeletes();
            stayed = screen->isVisible();
        });
        flushDeletes();
        EXPECT_TRUE(folded);
        EXPECT_TRUE(stayed) << "Escape closed the screen";
        EXPECT_NE(picked.trimmed(), kWizardSpecialtyProcessor) << "no pick";
        bool chosen = false;
        QString text;
        clickIntoModal(named<QPushButton>(w, button), [&](QWidget* screen) {
            chosen = named<QRadioButton>(screen, "Option1", 0)->isChecked();
            text = named<QLineEdit>(screen, "CPUDESCR", 0)->text();
        });
        EXPECT_TRUE(chosen);
        EXPECT_EQ(text, picked);
    }
}

// With its grid open the general screen stays within a 4:3 or 16:9 screen, and its headings, the
// grid's texts and the widest processor name of the shipped table show whole.
TEST_F(ProcessorScreensTest, TheGeneralScreenWithItsGridOpenFitsEveryCommonScreen) {
    ShippedFont font;
    useShippedProcessorTable();
    for (const ScreenArea& area : kCommonScreens) {
        SCOPED_TRACE(screenName(area));
        window.reset();
        start(area);
        openWizard();
        Cputablwiz* g = general();
        fitWindowToScreen(g, app().scale);
        g->show();
        QTest::mouseClick(named<QPushButton>(g, "sel", 0), Qt::LeftButton);
        ASSERT_TRUE(g->grid()->isVisible());
        QApplication::processEvents();
        EXPECT_LE(g->width(), area.availableWidth);
        for (int i = 0; i <= 5; ++i) {
            auto* caption = named<QLineEdit>(g, "label1", i);
            EXPECT_TRUE(fits(caption, caption->text()));
        }
        EXPECT_TRUE(columnsShowTheirTexts(g->grid()));
        QLineEdit* description = g->row(0).CPUDESCR;
        EXPECT_TRUE(fits(description, widestShippedProcessorName(description->fontMetrics())));
        g->hide();
    }
}

} // namespace
} // namespace quellsim::test
