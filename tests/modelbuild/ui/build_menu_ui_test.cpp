/*
 * Drives the Build menu item from its save prompt and model check up to the open Build2 screen,
 * then works each of that screen's step buttons. Most tests clear the changed flag so openBuild
 * goes straight to the screen. The `port` fixture scripts message answers and records every
 * message shown. The `dialogs` fixture queues the file names that file dialogs return. The tests
 * cover the processor fields and specialty flags set on opening, the processor grid, the report
 * file picker, the CPU report check, Enter on step buttons, F1 field help, and Cancel, which
 * unloads the screen.
 */
#include <QCheckBox>
#include <QListWidget>
#include <functional>

#include "build_ui_fixture.h"
#include "screens/general/general_screens.h"
#include "shell/fieldhlp.h"
#include "shell/file_picker.h"
#include "shell/wizard_processor_grid.h"

namespace quellsim::test {
namespace {

using BuildMenuTest = BuildUiTest;

// The save prompt of the Build menu item: which answers go on to the build screen, and what
// becomes of the changed flag. A save that does not happen stops the build like Cancel.
TEST_F(BuildMenuTest, SavePromptDecidesWhetherTheBuildScreenOpens) {
    // Each case gives the prompt's reply, whether the save dialog then names a file, whether the
    // Build screen should end up visible, and the changed flag expected afterwards.
    struct Case {
        const char* name;
        Answer answer;
        bool saveChosen; // the save dialog names a file (else it is cancelled)
        bool opens;
        int changedAfter;
    };
    // Only a reply that finishes its work opens the screen. Yes with a saved file and No both
    // leave the flag at 0. Cancel, and Yes with a cancelled dialog, keep it at 1 and open nothing.
    const Case cases[] = {
        {"Cancel", Answer::Cancel, false, false, 1},
        {"Yes, save dialog cancelled", Answer::Yes, false, false, 1},
        {"Yes, saved", Answer::Yes, true, true, 0},
        {"No", Answer::No, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh main window and sets the changed flag, so the prompt is always
        // raised.
        start();
        app().model.changed = 1;
        // Old messages are cleared so messages[0] is this case's prompt.
        port.messages.clear();
        port.answers = {c.answer};
        // With no answer queued, the save dialog acts as cancelled. A path under root stands for a
        // chosen file.
        dialogs.answers.clear();
        if (c.saveChosen)
            dialogs.answers = {(root / "saved").string()};
        Build2* screen = openBuild();
        ASSERT_FALSE(port.messages.empty());
        EXPECT_EQ(port.messages[0].title, "Open New Model");
        EXPECT_EQ(port.messages[0].text, "Model has changed. Save Model first? ");
        // openBuild may return null when the build stops, so the pointer is checked before
        // isVisible.
        EXPECT_EQ(screen != nullptr && screen->isVisible(), c.opens);
        EXPECT_EQ(app().model.changed, c.changedAfter);
        window.reset();
    }
}

TEST_F(BuildMenuTest, FailedModelCheckLeavesTheScreenUnopened) {
    start();
    app().model.changed = 0;
    // A run time the configuration check refuses.
    child<QLineEdit>(screens().get<Screen1s>(), "TOTIME")->setText("0");
    port.messages.clear();
    EXPECT_EQ(openBuild(), nullptr);
    // A status code of 1 or more, together with a message, marks the refused check.
    EXPECT_GE(app().run.statusCode, 1);
    EXPECT_FALSE(port.messages.empty());
}

TEST_F(BuildMenuTest, OpeningCopiesTheProcessorAndClearsTheSpecialtyFlags) {
    start();
    auto* config = screens().get<Screen1s>();
    // These values are typed on the configuration screen, and the Build screen should show them on
    // opening.
    child<QLineEdit>(config, "cpudescr")->setText("Q900-A4");
    child<QLineEdit>(config, "CPUSPEED")->setText("150.00");
    child<QComboBox>(config, "numcpus")->setEditText("4");
    // All four availability flags are set to 1 first, so resetting them to 0 can be seen.
    app().model.xeta.available = 1;
    app().model.yota.available = 1;
    app().build.xetaOptions.available = 1;
    app().build.yotaOptions.available = 1;
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->windowTitle().toStdString(), "Model Build Screen");
    EXPECT_EQ(text(b->cpudescr()), "Q900-A4");
    EXPECT_EQ(text(b->cpuspeed()), "150.00");
    EXPECT_EQ(b->numcpus()->currentText().toStdString(), "4");
    EXPECT_EQ(app().model.xeta.available, 0);
    EXPECT_EQ(app().model.yota.available, 0);
    EXPECT_EQ(app().build.xetaOptions.available, 0);
    EXPECT_EQ(app().build.yotaOptions.available, 0);
    // With the specialty flags cleared, their boxes and labels open disabled.
    for (const char* name : {"xetatext", "yotatext", "label1_9", "label1_10"})
        EXPECT_FALSE(child(b, name)->isEnabled()) << name;
    // The report and selection boxes open empty.
    for (const char* name : {"cputext", "wkltext", "lpnlab", "datlab", "timlab"})
        EXPECT_TRUE(child<QLineEdit>(b, name)->text().isEmpty()) << name;
    EXPECT_FALSE(b->grid()->isVisible());
    EXPECT_FALSE(b->picker()->fileList()->isVisible());
    // Every processor of the table is offered, and the grid stands on the configured one.
    EXPECT_EQ(b->grid()->rowCount(), app().processors.all.rowCount());
    EXPECT_EQ(app().processors.currentRow, 2);

    // The menu item again only brings the open screen forward: typed fields stay.
    b->cpudescr()->setText("typed");
    // Setting a flag again shows that a second open does not reset anything.
    app().build.xetaOptions.available = 1;
    EXPECT_EQ(openBuild(), b);
    EXPECT_EQ(text(b->cpudescr()), "typed");
    EXPECT_EQ(app().build.xetaOptions.available, 1);
}

TEST_F(BuildMenuTest, ProcessorGridPicksFillTheThreeFields) {
    start();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    // The sel button opens the processor grid.
    click(b, "sel");
    EXPECT_TRUE(b->grid()->isVisible());
    // Row 2: Q900-A4, 4 CPUs, 600 MIPS in all.
    QTest::mouseClick(b->grid()->viewport(), Qt::LeftButton, {},
                      b->grid()->visualItemRect(b->grid()->item(1, 1)).center());
    // Picked values keep their padding: trailing spaces on the description and a leading space on
    // the CPU count.
    EXPECT_EQ(text(b->cpudescr()), "Q900-A4     ");
    EXPECT_EQ(text(b->cpuspeed()), "150.00");
    EXPECT_EQ(b->numcpus()->currentText().toStdString(), " 4");
    EXPECT_FALSE(b->grid()->isVisible());
    // The person goes on from the description just filled in.
    EXPECT_EQ(b->focusWidget(), b->cpudescr());

    // A row without CPUs only closes the grid.
    click(b, "sel");
    // Per the comment above, row 8 has no CPUs. Picking it with Space only closes the grid and
    // leaves the fields as they were.
    b->grid()->setCurrentCell(8, 0);
    QTest::keyClick(b->grid(), Qt::Key_Space);
    EXPECT_FALSE(b->grid()->isVisible());
    EXPECT_EQ(text(b->cpudescr()), "Q900-A4     ");
}

TEST_F(BuildMenuTest, SpaceBarPicksTheHighlightedRowAndLeavesTheFocusOnTheDescription) {
    start();
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    auto* sel = child<QPushButton>(b, "sel");
    sel->setFocus();
    // Space on the focused sel button opens the grid, as a click does.
    QTest::keyClick(sel, Qt::Key_Space);
    ASSERT_TRUE(b->grid()->isVisible());
    // Row 2: Q900-A4, 4 CPUs, 600 MIPS in all; the row below holds " 1".
    spacePick(b->grid(), 1, 1);
    EXPECT_EQ(text(b->cpudescr()), "Q900-A4     ");
    EXPECT_EQ(text(b->cpuspeed()), "150.00");
    EXPECT_EQ(b->numcpus()->currentText().toStdString(), " 4");
    EXPECT_FALSE(b->grid()->isVisible());
    EXPECT_EQ(b->focusWidget(), b->cpudescr());
}

TEST_F(BuildMenuTest, FilePickerFillsTheStepsBoxes) {
    start();
    app().model.changed = 0;
    const std::filesystem::path folder = root / "extracts";
    // Of the three files, only the two .RPT files match the picker's *.RPT pattern.
    std::filesystem::create_directories(folder);
    writeFile(folder / "LPAR.RPT", "x\r\n");
    writeFile(folder / "WKL.RPT", "x\r\n");
    writeFile(folder / "notes.txt", "x\r\n");
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* step;
        const char* file;
        QLineEdit* box;
        const char* focusAfter;
    };
    // Each case names the step button, the file to pick, the box it fills, and the widget that
    // should get focus next.
    const Case cases[] = {{"cpureport", "LPAR.RPT", b->cputext(), "xreport"},
                          {"wklreport", "WKL.RPT", b->wkltext(), "seldatim"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The Build is shown and made active, because focus checks need an active window.
        b->show();
        QApplication::setActiveWindow(b);
        click(b, c.step);
        FilePicker* picker = b->picker();
        EXPECT_TRUE(picker->fileList()->isVisible());
        EXPECT_EQ(picker->patternBox()->text().toStdString(), "*.RPT");
        ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(folder.string())));
        QStringList names;
        for (int i = 0; i < picker->fileList()->count(); ++i)
            names << picker->fileList()->item(i)->text();
        EXPECT_EQ(names, QStringList({"LPAR.RPT", "WKL.RPT"}));
        auto items = picker->fileList()->findItems(c.file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The signal is emitted directly, in place of a mouse click on the item.
        picker->fileList()->itemClicked(items[0]);
        EXPECT_EQ(c.box->text().toStdString(), (folder / c.file).string());
        EXPECT_FALSE(picker->fileList()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), child(b, c.focusAfter));
    }
}

TEST_F(BuildMenuTest, Step1TellsHowAndStep6RefusesAnUnreadableFile) {
    start();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    port.messages.clear();
    // The cpu step only shows how-to text.
    click(b, "cpu");
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "CPU Select");
    EXPECT_EQ(port.messages[0].text, "Manually Select or Fill in CPU Model, MIPS per CPU, and # of CPUs");

    // An empty name, a missing file and an extract without an interval to pick.
    writeFile(root / "EMPTY.RPT", "");
    // The header-only extract has a column row and a blank row, but no interval to pick.
    writeFile(root / "HEADER.RPT", "\"Sysid\",\"Date\",\"Time\",\"Total\"\r\n\" \"\r\n");
    // Each name gets the same single File Error message, and no Datimsel screen is created.
    for (std::string name : {std::string(), (root / "MISSING.RPT").string(), (root / "EMPTY.RPT").string(),
                             (root / "HEADER.RPT").string()}) {
        SCOPED_TRACE(name);
        port.messages.clear();
        b->cputext()->setText(QString::fromStdString(name));
        click(b, "seldatim");
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "File Error");
        EXPECT_EQ(port.messages[0].text, "Error Reading CPU Report File..Press OK to Continue");
        EXPECT_EQ(screens().find<Datimsel>(), nullptr);
    }
}

// A step button the Tab key reached answers Enter (either key) as it answers Space and the mouse.
TEST_F(BuildMenuTest, EnterOnAFocusedStepButtonPressesIt) {
    start();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    // True only when exactly one message was shown and it has the given title.
    auto told = [this](const char* title) {
        return port.messages.size() == 1 && port.messages[0].title == title;
    };
    struct Case {
        const char* button;
        std::function<bool()> pressed;
    };
    // Each button is paired with the sign that it was pressed: a message, the file list, or the
    // grid.
    const Case cases[] = {
        {"cpu", [&] { return told("CPU Select"); }},
        {"cpureport", [&] { return b->picker()->fileList()->isVisible(); }},
        {"seldatim", [&] { return told("File Error"); }},
        {"sel", [&] { return b->grid()->isVisible(); }},
    };
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (key == Qt::Key_Enter ? " keypad Enter" : " Return"));
            // The picker is closed, the grid hidden and the CPU report box cleared before each
            // press. With the box empty, seldatim reports a File Error.
            b->picker()->close();
            b->grid()->hide();
            b->cputext()->clear();
            b->show();
            QApplication::setActiveWindow(b);
            auto* button = child<QPushButton>(b, c.button);
            button->setFocus();
            // Clearing messages lets told see only this press's message.
            port.messages.clear();
            QTest::keyClick(button, key);
            EXPECT_TRUE(c.pressed());
        }
    }
}

// F1 in a field lists its help lines; the YOTA report box has none.
TEST_F(BuildMenuTest, FieldHelpByField) {
    start();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"cpudescr",
         {"Field Name => CPU DESCRIPTION", " ", "Description => Description of CPU being modeled"}},
        {"numcpus",
         {"Field Name => # OF CPUs (1-20)", " ",
          "Description => The # of CPUs being modeled. For a 5 way MP, the # would be 5."}},
        {"lpnlab", {"Field Name => LPAR", " ", "Description => The name of the LPAR chosen for modeling"}},
        {"yotatext", {}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        QWidget* field = child(b, name);
        // Enabling the field lets the disabled YOTA box take focus and receive F1.
        field->setEnabled(true);
        b->show();
        QApplication::setActiveWindow(b);
        field->setFocus(Qt::TabFocusReason);
        std::vector<std::string> lines;
        // This timer is queued before F1. If a modal Fieldhlp is then active, it copies the help
        // lines and closes the dialog. With no help, lines stays empty.
        QTimer::singleShot(0, [&] {
            if (auto* help = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget())) {
                for (int i = 0; i < help->helpbox()->count(); ++i)
                    lines.push_back(help->helpbox()->item(i)->text().toStdString());
                help->close();
            }
        });
        QTest::keyClick(field, Qt::Key_F1);
        QApplication::processEvents();
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(BuildMenuTest, CancelUnloadsTheScreenAndTheNextBuildStartsAfresh) {
    // The main window is shown so that, after Cancel, the configuration screen's visibility can be
    // checked.
    start().show();
    app().model.changed = 0;
    Build2* b = openBuild();
    ASSERT_NE(b, nullptr);
    b->cputext()->setText("/somewhere/LPAR.RPT");
    click(b, "cancel");
    QApplication::processEvents();
    // Sending the deferred deletes now removes the cancelled screen, so find returns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens().find<Build2>(), nullptr);
    EXPECT_TRUE(screens().get<Screen1s>()->isVisible());
    Build2* again = openBuild();
    ASSERT_NE(again, nullptr);
    // The new Build screen does not keep the path typed before Cancel.
    EXPECT_TRUE(again->cputext()->text().isEmpty());
}

} // namespace
} // namespace quellsim::test
