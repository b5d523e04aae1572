// The multi-image screen from the Run menu of the started program: rows, the target line and a
// whole Run through the inclusion dialog and the LPAR screen to agreeing output models.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <array>

#include "mainwindow/ui/shell_fixture.h"
#include "model/model_file.h"
#include "multiimage/multi_image_run.h"
#include "multiimage/multi_image_steps.h"
#include "multiimage/ui/incllpar.h"
#include "multiimage/ui/milpar.h"
#include "multiimage/ui/multiim.h"
#include "screens/general/screen1s.h"
#include "shell/file_picker.h"
#include "shell/label_box.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "sim/sim_fixtures.h"
#include "support/field_look.h"
#include "support/fit_checks.h"
#include "support/grid_keys.h"
#include "support/image_model.h"
#include "support/shown_window.h"
#include "support/text_room.h"
#include "support/widget_click.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::named;

class MultiImageWidgetTest : public test::ShellTest {
  protected:
    Multiim* openScreen() {
        start();
        action("mnumi")->trigger();
        return app().screens->find<Multiim>();
    }
    // An image model on 2 CPs of 100 MIPS modelling `own` beside one other LPAR `other`.
    std::string image(const char* file, const char* own, const char* other, double arrivalRate) {
        return test::writeImageModel(root / file, own, other, arrivalRate);
    }
};

// A click where a person sees the radio button's round indicator.
void clickIndicator(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
}

// Each Y/N pair shows two buttons side by side, each with room for its letter.
void expectPairsApart(QWidget* dialog) {
    for (auto* yes : dialog->findChildren<QRadioButton*>()) {
        if (!yes->isVisible() || yes->text() != "Y")
            continue;
        SCOPED_TRACE(yes->objectName().toStdString());
        const auto* no =
            qobject_cast<QRadioButton*>(yes->parentWidget()->findChildren<QRadioButton*>().value(1));
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(no->text(), "N");
        EXPECT_FALSE(yes->geometry().intersects(no->geometry()));
        for (const QRadioButton* b : {static_cast<const QRadioButton*>(yes), no})
            EXPECT_GE(b->width(), b->sizeHint().width());
    }
}

// Every text of the dialog fits its box.
void expectTextsWhole(QWidget* dialog) {
    for (auto* box : dialog->findChildren<QLineEdit*>()) {
        if (box->isVisible()) {
            EXPECT_TRUE(test::fits(box, box->text()));
        }
    }
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
}

// Every text of the dialog fits its box and the dialog fits a 1024 x 768 screen.
void expectTextsFit(QWidget* dialog) {
    expectTextsWhole(dialog);
    EXPECT_LE(dialog->minimumSizeHint().width(), 1024);
    EXPECT_LE(dialog->minimumSizeHint().height(), 768 - 40);
}

TEST_F(MultiImageWidgetTest, InclusionChoicesArePairsAPersonCanClick) {
    start();
    Incllpar dialog(app());
    InclusionList list;
    list.title = "Choose additional LPARs from Image # 1 to be included in Target Configurations for ";
    list.processorType = "General Purpose CPs";
    for (int i = 1; i <= 60; ++i) {
        list.names.push_back("LPAR" + std::to_string(i));
        list.preset.push_back(i % 2 == 0);
    }
    dialog.fill(list);
    dialog.show();
    QApplication::processEvents();
    expectPairsApart(&dialog);
    expectTextsFit(&dialog);
    for (int row : {1, 2, 59}) {
        SCOPED_TRACE(row);
        clickIndicator(named<QRadioButton>(&dialog, "Option2", row));
        EXPECT_FALSE(dialog.choices()[static_cast<std::size_t>(row)]);
        clickIndicator(named<QRadioButton>(&dialog, "Option1", row));
        EXPECT_TRUE(dialog.choices()[static_cast<std::size_t>(row)]);
    }
}

TEST_F(MultiImageWidgetTest, LparScreenChoicesArePairsAPersonCanClick) {
    start();
    MultiImageModel& mi = app().multiImage;
    mi.imageCount = 2;
    mi.targetXeta.cpuCount = 4;
    app().model.xeta.cpuCount = 4;
    app().model.xeta.cpuDescription = "Q334-V20";
    app().model.xeta.lparRows = 2;
    CombinedLparTable& t = mi.combined[kXetaType];
    for (int n = 1; n <= 2; ++n) {
        t.name[n] = "SYS" + std::to_string(n);
        t.capped[n] = "N";
        t.logicalCpus[n] = 1;
    }
    MultiImageLparScreen screen(app(), kXetaType);
    screen.fillPage(1);
    screen.show();
    QApplication::processEvents();
    expectPairsApart(&screen);
    expectTextsFit(&screen);
    struct Pair {
        const char* yes;
        const char* no;
        std::function<bool()> stored;
    } pairs[] = {
        {"Option1", "Option2", [&] { return t.capped[2] == "Y"; }},
        {"Option3", "Option4", [&] { return t.crossover[2] == 1; }},
        {"Option5", "Option6", [&] { return t.honorPriority[2] == 1; }},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.yes);
        clickIndicator(named<QRadioButton>(&screen, p.yes, 1));
        screen.storePage();
        EXPECT_TRUE(p.stored());
        clickIndicator(named<QRadioButton>(&screen, p.no, 1));
        screen.storePage();
        EXPECT_FALSE(p.stored());
    }
}

TEST_F(MultiImageWidgetTest, SpaceBarPicksTheHighlightedRowAndGivesTheFocusBack) {
    // The CPU counts start with blanks: a search on the space would move to the next row.
    test::writeFile(dataFolder / "CPUMIPSZ.DAT", "Q090-E2            2    44.1\r\n"
                                                 "Q090-E3            4    84.6\r\n");
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    auto* sel = named<QPushButton>(s, "sel");
    sel->setFocus();
    QTest::keyClick(sel, Qt::Key_Space);
    auto* grid = named<QTableWidget>(s, "cputable");
    ASSERT_TRUE(grid->isVisible());
    test::spacePick(grid, 0, 1);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(named<QLineEdit>(s, "CPUDESCR")->text(), "Q090-E2     ");
    EXPECT_EQ(named<QLineEdit>(s, "NUMCPUS")->text(), " 2");
    EXPECT_EQ(named<QLineEdit>(s, "CPUSPEED")->text(), "22.05");
    EXPECT_EQ(s->focusWidget(), sel);
}

// The XETA and YOTA lines of the target are greyed out while their type is set to N: their
// description, speed and count look switched off, not the blue on white of the general line that
// takes typing, and take no typing. Y shows them as fields again, with their texts; N greys them
// out again.
TEST_F(MultiImageWidgetTest, ALineSetToNLooksSwitchedOffAndTakesNoTyping) {
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isVisible());
    // Whether the line's three fields look and act as fields that take typing.
    const auto expectLine = [&](const std::array<const char*, 3>& names, bool on) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            auto* field = named<QLineEdit>(s, name);
            ASSERT_TRUE(field && field->isVisible());
            EXPECT_EQ(field->isEnabled(), on);
            // The field with the focus is red: the look of one without it is what is compared.
            ASSERT_FALSE(field->hasFocus());
            test::expectLooksTyping(field, on);
            if (on)
                continue;
            const QString before = field->text();
            test::clickAsAPerson(field);
            test::typeKey(Qt::Key_9);
            EXPECT_EQ(field->text(), before);
        }
    };
    const std::array<const char*, 3> xeta{"xcpud", "xcpuspeed", "xnumcpus"};
    const std::array<const char*, 3> yota{"ycpud", "ycpuspeed", "ynumcpus"};
    // The general line, away from the focus, for a line that takes typing.
    named<QLineEdit>(s, "inpimage", 0)->setFocus();
    expectLine({"CPUDESCR", "CPUSPEED", "NUMCPUS"}, true);
    expectLine(xeta, false);
    expectLine(yota, false);
    named<QRadioButton>(s, "Option1")->click();
    named<QLineEdit>(s, "inpimage", 0)->setFocus();
    expectLine(xeta, true);
    expectLine(yota, false);
    EXPECT_EQ(named<QLineEdit>(s, "xcpud")->text(), "Q334-V20");
    named<QRadioButton>(s, "Option2")->click();
    named<QLineEdit>(s, "inpimage", 0)->setFocus();
    expectLine(xeta, false);
    EXPECT_EQ(named<QLineEdit>(s, "xcpud")->text(), "Q334-V20");
}

TEST_F(MultiImageWidgetTest, RowsAreDeletedAndReplicatedWithinTwoToTen) {
    test::writeFile(dataFolder / "CPUMIPSZ.DAT",
                    "Q118-K40           1     63.0\r\nQ118-K43           4   229.3\r\n");
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowTitle(), "Multi Image Model Creation");
    EXPECT_EQ(s->imageCount(), 2);
    EXPECT_FALSE(named(s, "imdel", 2)->isVisible());
    // Two rows: Delete only beeps.
    const int beeps = port.beeps;
    QTest::mouseClick(named<QPushButton>(s, "imdel", 1), Qt::LeftButton);
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_EQ(s->imageCount(), 2);

    named<QLineEdit>(s, "inpimage", 0)->setText("one");
    named<QLineEdit>(s, "outpimage", 0)->setText("out1");
    named<QLineEdit>(s, "inpimage", 1)->setText("two");
    QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
    EXPECT_EQ(s->imageCount(), 3);
    EXPECT_TRUE(named(s, "inpimage", 2)->isVisible());
    EXPECT_EQ(named<QLineEdit>(s, "inpimage", 1)->text(), "one");
    EXPECT_EQ(named<QLineEdit>(s, "outpimage", 1)->text(), "out1");
    EXPECT_EQ(named<QLineEdit>(s, "inpimage", 2)->text(), "two");
    QTest::mouseClick(named<QPushButton>(s, "imdel", 0), Qt::LeftButton);
    EXPECT_EQ(s->imageCount(), 2);
    EXPECT_EQ(named<QLineEdit>(s, "inpimage", 0)->text(), "one");
    EXPECT_EQ(named<QLineEdit>(s, "inpimage", 1)->text(), "two");
    for (int k = 2; k < 10; ++k)
        QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
    EXPECT_EQ(s->imageCount(), 10);
    QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
    EXPECT_EQ(port.beeps, beeps + 2);

    // The XETA line opens with its defaults, greyed out until "Y".
    auto* xcpud = named<QLineEdit>(s, "xcpud");
    EXPECT_EQ(xcpud->text(), "Q334-V20");
    EXPECT_EQ(named<QLineEdit>(s, "xcpuspeed")->text(), "650.00");
    EXPECT_FALSE(xcpud->isEnabled());
    named<QRadioButton>(s, "Option1")->click();
    EXPECT_TRUE(xcpud->isEnabled());
    EXPECT_TRUE(s->runInputs().xeta);

    // A pick in the general grid fills the general line: the table's row "Q118-K40", 1 CP,
    // 63 MIPS in all.
    QTest::mouseClick(named<QPushButton>(s, "sel"), Qt::LeftButton);
    auto* grid = named<QTableWidget>(s, "cputable");
    ASSERT_TRUE(grid->isVisible());
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(named<QLineEdit>(s, "NUMCPUS")->text(), " 1");
    EXPECT_EQ(named<QLineEdit>(s, "CPUDESCR")->text(), "Q118-K40    ");
    EXPECT_EQ(named<QLineEdit>(s, "CPUSPEED")->text(), "63.00");
    // A row of 4 CPs: the speed is per CP, 229.3 / 4.
    QTest::mouseClick(named<QPushButton>(s, "sel"), Qt::LeftButton);
    const QList<QTableWidgetItem*> rows = grid->findItems("Q118-K43", Qt::MatchStartsWith);
    ASSERT_EQ(rows.size(), 1);
    grid->setCurrentCell(rows[0]->row(), 0);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(named<QLineEdit>(s, "NUMCPUS")->text(), " 4");
    EXPECT_EQ(named<QLineEdit>(s, "CPUDESCR")->text(), "Q118-K43    ");
    EXPECT_EQ(named<QLineEdit>(s, "CPUSPEED")->text(), "57.33");

    // The menu item again keeps the rows; Cancel unloads the screen.
    action("mnumi")->trigger();
    EXPECT_EQ(app().screens->find<Multiim>(), s);
    EXPECT_EQ(s->imageCount(), 10);
    QTest::mouseClick(named<QPushButton>(s, "cancel"), Qt::LeftButton);
    test::flushDeletes();
    EXPECT_EQ(app().screens->find<Multiim>(), nullptr);
}

// The close box unloads the screen: the next opening shows two empty rows. While a Run goes on it
// is refused, as the other windows' close boxes are.
TEST_F(MultiImageWidgetTest, CloseBoxUnloadsTheScreenExceptDuringARun) {
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    named<QLineEdit>(s, "inpimage", 0)->setText("one");
    named<QLineEdit>(s, "outpimage", 1)->setText("out2");
    QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
    ASSERT_EQ(s->imageCount(), 3);

    app().multiImage.runActive = true;
    const int beeps = port.beeps;
    EXPECT_FALSE(s->close());
    EXPECT_EQ(port.beeps, beeps + 1);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(app().screens->find<Multiim>(), s);
    app().multiImage.runActive = false;

    EXPECT_TRUE(s->close());
    test::flushDeletes();
    EXPECT_EQ(app().screens->find<Multiim>(), nullptr);
    action("mnumi")->trigger();
    Multiim* again = app().screens->find<Multiim>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->imageCount(), 2);
    for (int k = 0; k < Multiim::kRows; ++k) {
        EXPECT_EQ(named<QLineEdit>(again, "inpimage", k)->text(), "") << k;
        EXPECT_EQ(named<QLineEdit>(again, "outpimage", k)->text(), "") << k;
        EXPECT_EQ(named(again, "inpimage", k)->isVisible(), k < 2) << k;
    }
}

// Each processor grid shows every name of the shipped table, its counts and MIPS whole, and the
// captions show whole, at the scale of each common screen.
TEST_F(MultiImageWidgetTest, GridsAndCaptionsShowTheirTextsWhole) {
    test::ShippedFont font;
    useShippedProcessorTable();
    for (const ScreenArea& area : test::kCommonScreens) {
        SCOPED_TRACE(test::screenName(area));
        window.reset();
        start(area);
        action("mnumi")->trigger();
        Multiim* s = app().screens->find<Multiim>();
        ASSERT_NE(s, nullptr);
        for (int i = 0; i <= 11; ++i) {
            auto* caption = named<QLineEdit>(s, "label1", i);
            EXPECT_TRUE(test::fits(caption, caption->text()));
        }
        named<QRadioButton>(s, "Option1")->setChecked(true);
        named<QRadioButton>(s, "Option3")->setChecked(true);
        const char* grids[3][2] = {{"sel", "cputable"}, {"xsel", "xcputable"}, {"ysel", "ycputable"}};
        for (const auto& g : grids) {
            QTest::mouseClick(named<QPushButton>(s, g[0]), Qt::LeftButton);
            auto* grid = named<QTableWidget>(s, g[1]);
            ASSERT_TRUE(grid->isVisible()) << g[1];
            QApplication::processEvents();
            EXPECT_TRUE(test::columnsShowTheirTexts(grid));
        }
        for (const char* field : {"CPUDESCR", "xcpud", "ycpud"}) {
            auto* box = named<QLineEdit>(s, field);
            EXPECT_TRUE(test::fits(box, test::widestShippedProcessorName(box->fontMetrics()))) << field;
        }
    }
}

// The picker lists model files only, for the input and the output names alike: it has no file type
// box through which to list others.
TEST_F(MultiImageWidgetTest, ThePickerListsModelFilesOnly) {
    for (const char* name : {"a.sim", "B.SIM", "notes.txt"})
        test::writeFile(root / name, "");
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    FilePicker* picker = s->picker();
    for (const char* button : {"infptr", "outfptr"}) {
        SCOPED_TRACE(button);
        QTest::mouseClick(named<QPushButton>(s, button, 1), Qt::LeftButton);
        ASSERT_TRUE(picker->isVisible());
        ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(root.string())));
        EXPECT_EQ(picker->patternBox(), nullptr);
        EXPECT_EQ(picker->filePattern(), "*.SIM");
        QStringList listed;
        for (int i = 0; i < picker->fileList()->count(); ++i)
            listed << picker->fileList()->item(i)->text();
        EXPECT_EQ(listed, (QStringList{"a.sim", "B.SIM"}));
        picker->close();
    }
}

// A click as a person's on `w` (at `at`, where none is given a point of it that the open picker
// leaves in sight), a control of the multi-image screen beside the picker.
void clickBesideThePicker(QWidget* w, QPoint at = QPoint(-1, -1)) {
    const FilePicker* picker = w->window()->findChild<FilePicker*>();
    ASSERT_NE(picker, nullptr);
    const auto covered = [&](QPoint p) { return picker->geometry().contains(w->mapToGlobal(p)); };
    for (int x = 2; at.x() < 0 && x < w->width() - 2; x += 2)
        if (!covered(QPoint(x, w->height() / 2)))
            at = QPoint(x, w->height() / 2);
    ASSERT_FALSE(at.x() < 0 || covered(at)) << "the picker covers the click";
    test::clickAsAPerson(w, at);
}

// The multi-image screen's picker stays open while a person uses the screen, in either Tab mode:
// a row deleted (and the rows under it moving up) or replicated, a name typed in, a Y chosen, another
// row's S, which takes the picker to that row's name; a later choice fills the name it was opened
// for. A click on a heading, on the background or on the general description, a description typed
// in, the XETA description left and Escape close it. Clicks and keys reach the screen as a
// person's do.
TEST_F(MultiImageWidgetTest, ThePickerStaysOpenWhileRowsAreDeletedReplicatedAndTypedIn) {
    test::writeFile(root / "a.sim", "");
    const QString folder = QString::fromStdString(root.string());
    const QString chosenPath = FilePicker::joinPath(QDir(folder).canonicalPath(), "a.sim");
    // Chooses a.sim in the open picker with the space bar.
    const auto choose = [](FilePicker* picker) {
        QListWidget* files = picker->fileList();
        const auto found = files->findItems("a.sim", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        files->setCurrentItem(found[0]);
        test::pressSpace(files);
    };
    const struct {
        const char* what;
        const char* opener; // the S button the picker is opened with, on row 4
        std::function<void(Multiim*)> act;
        bool open;
        const char* filled; // the name box a choice then fills
        int filledIndex;
        int rows; // the rows shown then
    } cases[] = {
        {"Delete on row 2", "outfptr",
         [](Multiim* s) { clickBesideThePicker(named<QPushButton>(s, "imdel", 1)); }, true, "outpimage", 3,
         4},
        {"Replicate on row 1", "infptr",
         [](Multiim* s) { clickBesideThePicker(named<QPushButton>(s, "imrep", 0)); }, true, "inpimage", 3, 6},
        {"a name typed in", "infptr",
         [](Multiim* s) {
             clickBesideThePicker(named<QLineEdit>(s, "outpimage", 0));
             test::typeKey(Qt::Key_X);
         },
         true, "inpimage", 3, 5},
        {"a name's help, which the picker leaves in sight while it is up", "infptr",
         [](Multiim* s) {
             clickBesideThePicker(named<QLineEdit>(s, "inpimage", 0));
             const QRect place = s->picker()->geometry();
             test::typeIntoModal(Qt::Key_F1, [s](QWidget* help) {
                 EXPECT_EQ(help->objectName(), "fieldhlp");
                 EXPECT_FALSE(s->picker()->isVisible()) << "the picker lies over the help";
             });
             EXPECT_TRUE(QTest::qWaitFor([s] { return s->picker()->isVisible(); }, 1000));
             EXPECT_EQ(s->picker()->geometry(), place);
         },
         true, "inpimage", 3, 5},
        {"a Y chosen", "infptr", [](Multiim* s) { clickBesideThePicker(named<QRadioButton>(s, "Option1")); },
         true, "inpimage", 3, 5},
        {"another row's S", "infptr",
         [](Multiim* s) { clickBesideThePicker(named<QPushButton>(s, "outfptr", 1)); }, true, "outpimage", 1,
         5},
        {"a heading clicked", "infptr",
         [](Multiim* s) { clickBesideThePicker(named<QLineEdit>(s, "label1", 1)); }, false, nullptr, -1, 5},
        {"the background clicked", "infptr",
         [](Multiim* s) {
             QPoint background;
             for (int y = 3; y < s->height() && background.isNull(); y += 4)
                 for (int x = 3; x < s->width() && background.isNull(); x += 4)
                     if (!s->childAt(x, y) && !s->picker()->geometry().contains(s->mapToGlobal(QPoint(x, y))))
                         background = QPoint(x, y);
             ASSERT_FALSE(background.isNull());
             clickBesideThePicker(s, background);
         },
         false, nullptr, -1, 5},
        {"the general description clicked", "infptr",
         [](Multiim* s) { clickBesideThePicker(named<QLineEdit>(s, "CPUDESCR")); }, false, nullptr, -1, 5},
        {"a speed typed in", "infptr",
         [](Multiim* s) {
             ASSERT_TRUE(test::makeActive(s));
             named<QLineEdit>(s, "CPUSPEED")->setFocus(Qt::TabFocusReason);
             test::typeKey(Qt::Key_5);
         },
         false, nullptr, -1, 5},
        {"the XETA description left", "infptr",
         [](Multiim* s) {
             named<QRadioButton>(s, "Option1")->setChecked(true);
             ASSERT_TRUE(test::makeActive(s));
             named<QLineEdit>(s, "xcpud")->setFocus(Qt::TabFocusReason);
             QApplication::processEvents();
             named<QPushButton>(s, "xsel")->setFocus(Qt::TabFocusReason);
         },
         false, nullptr, -1, 5},
        {"Escape", "infptr", [](Multiim*) { test::typeKey(Qt::Key_Escape); }, false, nullptr, -1, 5},
    };
    for (const bool expanded : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(expanded ? "Expanded Tab, " : "usual Tab, ") + c.what);
            window.reset();
            start();
            app().view.expandedTab = expanded ? 1 : 0;
            action("mnumi")->trigger();
            Multiim* s = app().screens->find<Multiim>();
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(test::makeActive(s));
            // Five rows, named after their row.
            for (int k = 0; k < 3; ++k)
                QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
            for (int k = 0; k < 5; ++k) {
                named<QLineEdit>(s, "inpimage", k)->setText(QString("in%1").arg(k + 1));
                named<QLineEdit>(s, "outpimage", k)->setText(QString("out%1").arg(k + 1));
            }
            FilePicker* picker = s->picker();
            test::clickAsAPerson(named<QPushButton>(s, c.opener, 3));
            ASSERT_TRUE(picker->isVisible());
            ASSERT_TRUE(picker->setFolderPath(folder));
            c.act(s);
            QApplication::processEvents();
            EXPECT_EQ(picker->isVisible(), c.open);
            EXPECT_TRUE(s->isVisible());
            EXPECT_EQ(s->imageCount(), c.rows);
            if (!c.open || !picker->isVisible())
                continue;
            // The rows as the action left them: a choice replaces the name it was opened for.
            QStringList names;
            for (int k = 0; k < s->imageCount(); ++k)
                names << named<QLineEdit>(s, "inpimage", k)->text()
                      << named<QLineEdit>(s, "outpimage", k)->text();
            const int box = 2 * c.filledIndex + (std::string(c.filled) == "outpimage" ? 1 : 0);
            names[box] = chosenPath;
            choose(picker);
            EXPECT_FALSE(picker->isVisible());
            QStringList after;
            for (int k = 0; k < s->imageCount(); ++k)
                after << named<QLineEdit>(s, "inpimage", k)->text()
                      << named<QLineEdit>(s, "outpimage", k)->text();
            EXPECT_EQ(after, names);
        }
}

// Each LPAR screen shows every figure and heading whole at the shipped font, on every common
// screen and for each processor type: a full page of the widest values its fields take (two-digit
// LPAR numbers, names of 16 wide letters, 64 logical CPs, five-digit weights and MIPS) and a
// small MIPS figure, which a box too narrow shows without its first digit ("00.00" for 100.00).
TEST_F(MultiImageWidgetTest, LparScreensShowEveryFigureWhole) {
    test::ShippedFont font;
    for (const ScreenArea& area : test::kCommonScreens) {
        window.reset();
        start(area);
        MultiImageModel& mi = app().multiImage;
        mi.imageCount = 10;
        mi.targetCpuDescription = "Q334-V20 XETA MODEL 4";
        mi.targetCpuSpeed = 9999.99f;
        mi.targetCpuCount = 64;
        mi.lparOverhead = 100;
        for (SpecialtyConfiguration* s : {&app().model.xeta, &app().model.yota}) {
            s->cpuDescription = "Q334-V20 XETA MODEL 4";
            s->cpuSpeed = 9999.99;
            s->cpuCount = 64;
            s->lparOverhead = 100;
        }
        for (int type : {kGeneralType, kXetaType, kYotaType}) {
            SCOPED_TRACE(test::screenName(area) + " type " + std::to_string(type));
            app().model.configuration.lparRows = 30;
            app().model.xeta.lparRows = 30;
            app().model.yota.lparRows = 30;
            CombinedLparTable& t = mi.combined[type];
            for (int n = 1; n <= 30; ++n) {
                t.name[n] = n == 2 ? "XTEST" : "WWWWWWWWWWWWWWWW";
                t.logicalCpus[n] = 64;
                t.weight[n] = 99999.9f;
                t.mips[n] = n == 2 ? 100.0f : 99999.99f;
                t.capped[n] = "N";
            }
            MultiImageLparScreen screen(app(), type);
            screen.showProcessorNumber(10);
            screen.fillPage(16);
            screen.show();
            QApplication::processEvents();
            screen.fillPage(1);
            QApplication::processEvents();
            EXPECT_EQ(named<QLineEdit>(&screen, "LPMIPS", 1)->text(), "100.00");
            expectTextsWhole(&screen);
            EXPECT_LE(screen.minimumSizeHint().width(), static_cast<int>(area.availableWidth));
            EXPECT_LE(screen.minimumSizeHint().height() + kWindowFrameAllowance,
                      static_cast<int>(area.availableHeight));
        }
    }
}

// The multi-image screen with its picker open and the inclusion dialog with four full columns
// of eight-letter names show every text box whole, and fit each common screen.
TEST_F(MultiImageWidgetTest, ScreenAndInclusionDialogShowEveryTextBoxWhole) {
    test::ShippedFont font;
    for (const ScreenArea& area : test::kCommonScreens) {
        SCOPED_TRACE(test::screenName(area));
        window.reset();
        start(area);
        action("mnumi")->trigger();
        Multiim* s = app().screens->find<Multiim>();
        ASSERT_NE(s, nullptr);
        for (int k = 0; k < 9; ++k)
            QTest::mouseClick(named<QPushButton>(s, "imrep", 0), Qt::LeftButton);
        for (int k = 0; k < 10; ++k) {
            named<QLineEdit>(s, "inpimage", k)->setText(kTypicalPath);
            named<QLineEdit>(s, "outpimage", k)->setText(kTypicalPath);
        }
        named<QRadioButton>(s, "Option1")->setChecked(true);
        named<QRadioButton>(s, "Option3")->setChecked(true);
        for (const char* speed : {"CPUSPEED", "xcpuspeed", "ycpuspeed"})
            named<QLineEdit>(s, speed)->setText("99999.00");
        for (const char* count : {"NUMCPUS", "xnumcpus", "ynumcpus"})
            named<QLineEdit>(s, count)->setText("64");
        QTest::mouseClick(named<QPushButton>(s, "infptr", 9), Qt::LeftButton);
        ASSERT_TRUE(s->picker()->isVisible());
        QApplication::processEvents();
        expectTextsWhole(s);
        EXPECT_LE(s->minimumSizeHint().width(), static_cast<int>(area.availableWidth));
        EXPECT_LE(s->minimumSizeHint().height() + kWindowFrameAllowance,
                  static_cast<int>(area.availableHeight));

        Incllpar dialog(app());
        InclusionList list;
        list.title = "Choose additional LPARs from Image # 10 to be included in Target Configurations for ";
        list.processorType = "General Purpose CPs";
        for (int i = 1; i <= 60; ++i) {
            list.names.push_back("WWWWWWWW");
            list.preset.push_back(false);
        }
        dialog.fill(list);
        dialog.show();
        QApplication::processEvents();
        expectTextsWhole(&dialog);
        EXPECT_LE(dialog.minimumSizeHint().width(), static_cast<int>(area.availableWidth));
        EXPECT_LE(dialog.minimumSizeHint().height() + kWindowFrameAllowance,
                  static_cast<int>(area.availableHeight));
    }
}

TEST_F(MultiImageWidgetTest, ARunFromTheScreenWritesModelsThatAgree) {
    Multiim* s = openScreen();
    ASSERT_NE(s, nullptr);
    named<QLineEdit>(s, "inpimage", 0)->setText(QString::fromStdString(image("a.sim", "SYSA", "SYSB", 20)));
    named<QLineEdit>(s, "inpimage", 1)->setText(QString::fromStdString(image("b.sim", "SYSB", "SYSA", 10)));
    named<QLineEdit>(s, "outpimage", 0)->setText(QString::fromStdString((root / "outa").string()));
    named<QLineEdit>(s, "outpimage", 1)->setText(QString::fromStdString((root / "outb").string()));
    named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
    named<QLineEdit>(s, "CPUSPEED")->setText("100");
    named<QLineEdit>(s, "NUMCPUS")->setText("4");

    // Answer the modal windows as they come: OK on the inclusion dialog, an overhead of 2 and
    // OK on the general LPAR screen.
    std::vector<std::string> seen;
    std::vector<QString> inclusionPresets;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const QString name = modal->objectName();
        if (name != "incllpar" && name != "milpar")
            return;
        if (!seen.empty() && seen.back() == name.toStdString() && !modal->isVisible())
            return;
        seen.push_back(name.toStdString());
        if (name == "incllpar")
            inclusionPresets.push_back(named<QRadioButton>(modal, "Option1", 1)->isChecked() ? "Y" : "N");
        if (name == "milpar") {
            // The images ran for 50 simulated seconds, whatever run time their models hold.
            EXPECT_EQ(named<QLineEdit>(app().screens->find<Screen1s>(), "TOTIME")->text(), "50");
            EXPECT_EQ(app().model.configuration.totalRunTime, 50);
            EXPECT_EQ(named<QLineEdit>(modal, "lpnm", 0)->text(), "SYSA");
            EXPECT_EQ(named<QLineEdit>(modal, "lpnm", 2)->text(), "Other");
            EXPECT_FALSE(named(modal, "lpnm", 3)->isVisible());
            named<QLineEdit>(modal, "lpohper")->setText("2");
        }
        QTest::mouseClick(named<QPushButton>(modal, "Command1"), Qt::LeftButton);
    });
    answer.start(20);
    QTest::mouseClick(named<QPushButton>(s, "Run"), Qt::LeftButton);
    answer.stop();

    EXPECT_EQ(seen, (std::vector<std::string>{"incllpar", "incllpar", "milpar"}));
    // SYSB and SYSA are images of the Run: never preset to be carried.
    EXPECT_EQ(inclusionPresets, (std::vector<QString>{"N", "N"}));
    ASSERT_FALSE(port.messages.empty());
    EXPECT_EQ(port.messages.back().title, "Run Completed");
    EXPECT_EQ(port.messages.back().text, "All models are within 1.25% of each other");

    Model out;
    out.fileName = (root / "outb.SIM").string();
    test::ScriptedUserPort p;
    ASSERT_TRUE(ReadModelFile(out, p).ok);
    EXPECT_EQ(out.configuration.title.trimmed(), "Multi Image Model for SYSB");
    EXPECT_EQ(out.configuration.lparCount, 3);
    EXPECT_EQ(out.lpars[1].name, "SYSB");
    EXPECT_EQ(out.lpars[2].name, "SYSA");
    EXPECT_EQ(out.lpars[3].name, "Other");
    EXPECT_EQ(out.configuration.cpuCount, 4);
    EXPECT_DOUBLE_EQ(out.configuration.lparOverhead, 2);
    EXPECT_FALSE(app().multiImage.runActive);
}

// An output model that the Run read, fed another image's measured MIPS and wrote is the model in
// memory at the Run's end: the definition screens show it, so that File > Save, which gathers the
// model from them, keeps the fed figures.
TEST_F(MultiImageWidgetTest, ASaveAfterTheRunKeepsTheFedFigures) {
    start();
    const std::string out = image("outa.sim", "SYSA", "SYSB", 20);
    std::unique_ptr<MultiImageRunHost> host = app().commands->multiImageRunHost();
    {
        // The Run's end, wherever it comes.
        const ModelShownAtRunEnd runEnd(*host);
        app().model.fileName = out;
        ASSERT_TRUE(ReadImageModelFile(app().model, app().run, *host));
        MultiImageModel mi;
        mi.measurement.modelMips[kGeneralType][2] = 123.25;
        feedImageMips(mi, app().model, 2, 1);
        ASSERT_EQ(app().model.lpars[2].mips, 123.25);
        ASSERT_TRUE(host->writeModelFile(out));
    }

    action("mnsave")->trigger();
    Model saved;
    saved.fileName = out;
    ASSERT_TRUE(ReadModelFile(saved, port, false).ok);
    EXPECT_EQ(saved.lpars[2].name, "SYSB");
    EXPECT_DOUBLE_EQ(saved.lpars[2].mips, 123.25);
}

} // namespace
} // namespace quellsim
