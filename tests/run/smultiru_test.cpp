/*
 * Drives the Smultiru run-list screen with Qt test input and checks what it leaves in the
 * AppContext and in the fixture's counters. ScreenFixture builds a context whose scripted port
 * records every message and answers from a prepared list. It writes three empty files into a
 * temporary folder, opens the screen and wires its callbacks to counters, so each test can see
 * whether a list was run, a save was tried or help was shown. Tests type into the row name boxes,
 * click buttons found by object name and index, and then read app.runList, app.run and the file
 * picker. One test instead builds the screen at the scale of the real primary screen and checks
 * that text fits.
 */
#include "run/ui/smultiru.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/app_context.h"
#include "shell/file_picker.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"
#include "shell/screen_scale.h"
#include "support/fit_checks.h"
#include "support/list_room.h"
#include "support/qt_print.h"
#include "support/scripted_user_port.h"
#include "support/text_room.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

using test::named;

// The screen is held through a QPointer, so when the screen deletes itself (the Cancel test) the
// pointer reads null rather than dangling.
struct ScreenFixture {
    QTemporaryDir dir;
    AppContext app;
    test::ScriptedUserPort port;
    QPointer<Smultiru> screen;
    int listsRun = 0;
    int saves = 0;
    // Both flags are returned by the save and destination callbacks; a test clears one before
    // clicking Run to take the failing branch.
    bool saveWrites = true;
    bool destinationChosen = true;
    std::vector<std::string> help;
    ScreenFixture() {
        // With the port set, every message box the screen raises is recorded in port.messages and
        // answered from port.answers.
        app.port = &port;
        // Two model names end in .sim with different letter case and one file is not a model; the
        // picker filter test and the extension-case test both rely on these three files.
        for (const char* name : {"one.sim", "TWO.SIM", "notes.txt"}) {
            QFile f(dir.filePath(name));
            // Opening for writing only creates an empty file; no content is needed.
            f.open(QIODevice::WriteOnly);
        }
        screen = new Smultiru(app);
        screen->onRunList = [this] { ++listsRun; };
        screen->onSaveModelAs = [this] {
            ++saves;
            return saveWrites;
        };
        screen->onChooseDestination = [this] { return destinationChosen; };
        screen->onFieldHelp = [this](const std::vector<std::string>& lines) { help = lines; };
        screen->show();
        // hasFocus is true only inside the active window, so the focus check in the picker test
        // depends on this call.
        QApplication::setActiveWindow(screen);
    }
    // data() is null once the screen has deleted itself, and deleting null does nothing, so this
    // is sound after a Cancel.
    ~ScreenFixture() { delete screen.data(); }
    // The index is passed on to named, which picks one button among several that share an object
    // name, such as the per-row fileptr buttons.
    void click(const char* name, int index = -1) {
        QTest::mouseClick(named<QPushButton>(screen, name, index), Qt::LeftButton);
    }
};

// A row's picker button opens the picker aimed at that row (app.picker.target), and picking a file
// writes its native path into that row's box, hides the picker and gives focus back to the box.
// Tooltips count from 1, so button index 6 reads "Run # 7".
TEST(Smultiru, PickerFillsTheRowItWasOpenedFor) {
    ScreenFixture f;
    FilePicker* picker = f.screen->picker();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(named<QPushButton>(f.screen, "fileptr", 6)->toolTip(),
              "Select or press the Enter Key to display Configuration Files for Run # 7");
    f.click("fileptr", 2);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(f.app.picker.target, 2);
    ASSERT_TRUE(picker->setFolderPath(f.dir.path()));
    QStringList shown;
    for (int i = 0; i < picker->fileList()->count(); ++i)
        shown << picker->fileList()->item(i)->text();
    // The default sort is case sensitive and 'T' sorts before 'o', so "TWO.SIM" comes first.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"TWO.SIM", "one.sim"})); // *.SIM in any case, nothing else
    QListWidgetItem* item = picker->fileList()->findItems("one.sim", Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    // Clicks at the centre of the item's rectangle inside the viewport, where a real click on that
    // name would land.
    QTest::mouseClick(picker->fileList()->viewport(), Qt::LeftButton, {},
                      picker->fileList()->visualItemRect(item).center());
    EXPECT_EQ(f.screen->nameBox(2)->text(), QDir::toNativeSeparators(f.dir.filePath("one.sim")));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(f.screen->nameBox(2)->hasFocus());
}

// On the screen the test runs on (CTest runs it on each common size), at the program's font for
// that screen: the scenario files of a run wizard, which differ only near their ends, and folders
// alike but for their ends, show whole in the picker, the row boxes keep room for a full path and
// the window stays on the screen.
TEST(SmultiruOnScreen, ScenarioFileNamesShowWhole) {
    test::ShippedFont font;
    QTemporaryDir dir;
    for (const char* name :
         {"Build.CPU#1.Q334-V20.Year1@10%-Growth #1.SIM", "Build.CPU#1.Q334-V20.Year1@10%-Growth #2.SIM",
          "Build.CPU#2.Q334-V20 XETA MODEL 4.Base.SIM", "hang_page_fault_a.sim", "hang_page_fault_b.sim"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char* folder : {"capacity_plans_2027_first_half", "capacity_plans_2027_second_half"})
        QDir(dir.path()).mkpath(folder);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = screen->geometry();
    const QRect available = screen->availableGeometry();
    AppContext app;
    test::ScriptedUserPort port;
    app.port = &port;
    // The scale comes from the real primary screen's size, usable area and DPI, so the outcome
    // depends on the screen the test is run on.
    app.scale =
        screenScaleFor(ScreenArea{double(all.width()), double(all.height()), double(available.width()),
                                  double(available.height()), screen->logicalDotsPerInchX()});
    Smultiru s(app);
    s.show();
    // The window is centred before its frame is checked against the usable area.
    centreOnScreen(&s);
    QTest::mouseClick(named<QPushButton>(&s, "fileptr", 0), Qt::LeftButton);
    FilePicker* picker = s.picker();
    ASSERT_TRUE(picker->isVisible());
    ASSERT_TRUE(picker->setFolderPath(dir.path()));
    // Lets the picker lay out its refilled lists before their text is measured.
    QApplication::processEvents();
    EXPECT_EQ(picker->fileList()->count(), 5);
    EXPECT_TRUE(test::namesShowWhole(picker->fileList()));
    EXPECT_TRUE(test::namesShowWhole(picker->folderList()));
    // Checks the first row and row 24 against a typical full path.
    for (int r : {0, 24})
        EXPECT_TRUE(test::fits(s.nameBox(r), kTypicalPath));
    EXPECT_TRUE(available.contains(s.frameGeometry()));
    // The pattern box shows a lowercase pattern even though both cases of the extension are
    // listed.
    EXPECT_EQ(picker->patternBox()->text(), "*.sim");
}

// Run (Command1) copies rows from the top down to the first empty row: rows 0 to 2 give a count of
// 3, and row 4, past the blank row 3, is ignored. "/m/a" has no extension and no such file exists,
// so ".SIM" is appended; a row with any extension, even ".dat", is kept as typed. Run also sets
// runMode to 1, calls onRunList once, and hides the screen while keeping its rows.
TEST(Smultiru, RunBuildsTheListUpToTheFirstEmptyRow) {
    ScreenFixture f;
    f.screen->nameBox(0)->setText("/m/a");
    f.screen->nameBox(1)->setText("/m/b.sim");
    f.screen->nameBox(2)->setText("report.dat");
    f.screen->nameBox(4)->setText("/m/after-the-gap.sim");
    f.app.runList.modelFile[3] = "left over";
    f.click("Command1");
    EXPECT_EQ(f.app.runList.count, 3);
    EXPECT_EQ(f.app.runList.modelFile[0], "/m/a.SIM");
    EXPECT_EQ(f.app.runList.modelFile[1], "/m/b.sim");
    EXPECT_EQ(f.app.runList.modelFile[2], "report.dat");
    EXPECT_EQ(f.app.run.runMode, 1);
    EXPECT_EQ(f.listsRun, 1);
    EXPECT_FALSE(f.screen->isVisible()); // hidden, rows kept for the next opening
    EXPECT_EQ(f.screen->nameBox(0)->text(), "/m/a");
}

// A name typed without an extension takes the case of the extension of the file found beside it
// ("one" becomes one.sim); where no file is found, as for "three", ".SIM" is appended.
TEST(Smultiru, ARowWithoutExtensionTakesTheFileWhoseExtensionDiffersInCase) {
    ScreenFixture f;
    f.screen->nameBox(0)->setText(f.dir.filePath("one"));
    f.screen->nameBox(1)->setText(f.dir.filePath("two"));
    f.screen->nameBox(2)->setText(f.dir.filePath("three"));
    f.click("Command1");
    ASSERT_EQ(f.app.runList.count, 3);
    EXPECT_EQ(f.app.runList.modelFile[0], f.dir.filePath("one.sim").toStdString());
    EXPECT_EQ(f.app.runList.modelFile[1], f.dir.filePath("two.SIM").toStdString());
    EXPECT_EQ(f.app.runList.modelFile[2], f.dir.filePath("three.SIM").toStdString()); // no such file
}

// With the model changed, Run asks one Yes/No/Cancel question. Cancel does nothing and leaves the
// screen open and the flag set. No runs the list without saving and clears the flag. Yes saves
// once and runs. Yes with a failed save runs nothing, keeps the screen open and leaves the flag at
// 1.
TEST(Smultiru, SaveQuestionWhenTheModelChanged) {
    const struct {
        Answer answer;
        bool saveWrites; // false: the Save As was cancelled or failed
        int saves, lists;
        bool stillOpen;
        int changedAfter;
    } cases[] = {{Answer::Cancel, true, 0, 0, true, 1},
                 {Answer::No, true, 0, 1, false, 0},
                 {Answer::Yes, true, 1, 1, false, 0},
                 {Answer::Yes, false, 1, 0, true, 1}};
    for (const auto& c : cases) {
        ScreenFixture f;
        f.app.model.changed = 1;
        f.saveWrites = c.saveWrites;
        f.port.answers = {c.answer};
        f.click("Command1");
        ASSERT_EQ(f.port.messages.size(), 1u);
        EXPECT_EQ(f.port.messages[0].title, "Open New Model");
        EXPECT_EQ(f.port.messages[0].text, "Model has changed. Save Model first? ");
        EXPECT_EQ(f.port.messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(f.saves, c.saves);
        EXPECT_EQ(f.listsRun, c.lists);
        EXPECT_EQ(f.screen->isVisible(), c.stillOpen);
        EXPECT_EQ(f.app.model.changed, c.changedAfter);
    }
}

// When the destination callback returns false, Run stops before onRunList is called.
TEST(Smultiru, CancelledDestinationRunsNothing) {
    ScreenFixture f;
    f.destinationChosen = false;
    f.screen->nameBox(0)->setText("/m/a.sim");
    f.click("Command1");
    EXPECT_EQ(f.listsRun, 0);
}

// Cancel (Command2) removes the screen itself, together with the rows typed into it, and runs
// nothing.
TEST(Smultiru, CancelUnloadsTheScreenAndItsRows) {
    ScreenFixture f;
    f.screen->nameBox(0)->setText("/m/a.sim");
    f.click("Command2");
    QApplication::processEvents();
    // Delivers pending deferred deletions, so a screen removed that way is gone before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.screen.isNull());
    EXPECT_EQ(f.listsRun, 0);
}

// Enter in a name box neither runs the list nor changes its text. F1 sends three help lines that
// name the 1-based file number, and F1 on a picker button gives the button's own help, "Config #
// 1" for index 0.
TEST(Smultiru, FieldHelpAndEnterInANameBox) {
    ScreenFixture f;
    QLineEdit* box = f.screen->nameBox(6);
    box->setText("kept");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(f.listsRun, 0); // Enter in a name box does not press Run
    EXPECT_EQ(box->text(), "kept");
    QTest::keyClick(box, Qt::Key_F1);
    ASSERT_EQ(f.help.size(), 3u);
    EXPECT_EQ(f.help[0], "Field Name => Configuration File Name - (File # 7)");
    EXPECT_EQ(f.help[2], "Description => Name of Configuration File chosen for modeling");
    QTest::keyClick(named<QPushButton>(f.screen, "fileptr", 0), Qt::Key_F1);
    EXPECT_EQ(f.help[0], "Field Name => Select Pushbutton - (Config # 1)");
}

} // namespace
} // namespace quellsim
