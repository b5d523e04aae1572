/*
 * Drives the Merge screen inside a running program. Each test opens it through the mnmerge action,
 * fills the numbered input boxes and the output box, then clicks, presses keys or picks from the
 * file picker. It checks the messages the port records, the files written, the picker's visibility
 * and target, and the help shown. SetUp fills one Merge pointer, and any test that closes and
 * reopens the screen must fetch it again, because Cancel deletes the old window.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "mainwindow/ui/merge.h"
#include "shell/fieldhlp.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell_fixture.h"

namespace quellsim::test {
namespace {

class MergeTest : public ShellTest {
  protected:
    // Clears the messages start-up recorded, so each test counts only its own, before opening the
    // screen; the ASSERT stops the test before any helper uses a null merge.
    void SetUp() override {
        ShellTest::SetUp();
        start();
        port.messages.clear();
        action("mnmerge")->trigger();
        merge = app().screens->find<Merge>();
        ASSERT_NE(merge, nullptr);
    }
    // Finds row k's box by object name; k is meant to lie in 0..Merge::kRows-1, and a name with no
    // matching child gives null.
    QLineEdit* input(int k) { return merge->findChild<QLineEdit*>(QString("mcnames_%1").arg(k)); }
    QLineEdit* output() { return merge->findChild<QLineEdit*>("mcout"); }
    // A real mouse click on Command1, so the button's own click path runs.
    void run() { QTest::mouseClick(merge->findChild<QPushButton*>("Command1"), Qt::LeftButton); }
    // Writes the file under root and returns its full path as the text a box would hold.
    std::string file(const std::string& name, const std::string& text) {
        writeFile(root / name, text);
        return (root / name).string();
    }

    Merge* merge = nullptr;
};

TEST_F(MergeTest, OpensEmptyWithItsCaptionAndRowTooltips) {
    EXPECT_TRUE(merge->isVisible());
    EXPECT_EQ(merge->windowTitle(), "Merge Multiple  Input Text Files into One Output File");
    // Every row opens empty, and its index property equals its position.
    for (int k = 0; k < Merge::kRows; ++k) {
        ASSERT_NE(input(k), nullptr) << k;
        EXPECT_TRUE(input(k)->text().isEmpty());
        EXPECT_EQ(input(k)->property("index").toInt(), k);
    }
    // Button names count from zero while the tooltip counts files from one: fileptr_6 is File # 7.
    EXPECT_EQ(merge->findChild<QPushButton*>("fileptr_6")->toolTip(),
              "Click or press Enter to Display Input File List for File # 7");
    EXPECT_TRUE(merge->picker()->isHidden());
}

TEST_F(MergeTest, RunChecksItsBoxesAndMergesUpToTheFirstEmptyInput) {
    struct Case {
        const char* what;
        std::vector<std::string> inputs; // "" leaves a box empty
        bool withOutput;
        std::string title, text;
        std::string merged; // expected output contents when the merge ran
    };
    // The inputs mix line endings: a has no final newline, b has a lone CR inside and ends in LF,
    // d ends in CRLF.
    const std::string a = file("a.txt", "a1\r\na2");
    const std::string b = file("b.txt", "b1\rb2\n");
    const std::string d = file("d.txt", "d1\r\n");
    const std::string out = (root / "out.txt").string();
    const Case cases[] = {
        {"no output", {a}, false, "Error", "Error! No Output File Selected", ""},
        {"no input", {"", a}, true, "Error", "Error! No Input Files Selected", ""},
        {"gap", {a, b, "", d}, true, "Merge", "Merge Successfully Completed", "a1\r\na2\r\nb1\r\nb2\n\r\n"},
        {"missing",
         {a, (root / "nope.txt").string()},
         true,
         "Error",
         "Error while processing " + (root / "nope.txt").string(),
         ""},
        {"output is input", {a, out}, true, "Error", "Error! Output File is also Input File #2", ""},
    };
    // Each case starts with no output file and all boxes cleared, so nothing left by the previous
    // case can satisfy its checks.
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        for (int k = 0; k < Merge::kRows; ++k)
            input(k)->clear();
        for (std::size_t k = 0; k < c.inputs.size(); ++k)
            input(static_cast<int>(k))->setText(QString::fromStdString(c.inputs[k]));
        output()->setText(c.withOutput ? QString::fromStdString(out) : QString());
        port.messages.clear();
        run();
        // Every run, failed or successful, must report exactly one message.
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].title, c.title) << c.what;
        EXPECT_EQ(port.messages[0].text, c.text) << c.what;
        // The gap case stops at the empty third box, so d is left out; its expected text has CRLF
        // after each line, b's lone CR turned into a break and its final LF kept. Error cases must
        // leave no output file at all.
        if (!c.merged.empty())
            EXPECT_EQ(readFile(out), c.merged) << c.what;
        else
            EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        EXPECT_TRUE(merge->isVisible()) << c.what; // the window stays open, boxes filled
    }
}

TEST_F(MergeTest, SButtonsOpenThePickerAndAPickFillsTheirBox) {
    file("in.txt", "x");
    std::filesystem::create_directories(root / "models");
    file("models/out.txt", "");
    // The picker starts in the current folder: the program folder after start-up.
    QDir::setCurrent(QString::fromStdString(root.string()));
    // With the picker on root, in.txt is its only file, which the count of 1 relies on.
    merge->picker()->setFolderPath(QString::fromStdString(root.string()));

    // The button's number becomes the picker's target, which decides the box a pick fills.
    QTest::mouseClick(merge->findChild<QPushButton*>("fileptr_2"), Qt::LeftButton);
    EXPECT_EQ(app().picker.target, 2);
    ASSERT_FALSE(merge->picker()->isHidden());
    QListWidget* files = merge->picker()->fileList();
    ASSERT_EQ(files->count(), 1);
    // Clicks the centre of the first item's rectangle, as a user would.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(input(2)->text().toStdString(), (root / "in.txt").string());
    EXPECT_TRUE(merge->picker()->isHidden());

    QTest::mouseClick(merge->findChild<QPushButton*>("outptr"), Qt::LeftButton);
    // The output button uses its own target constant, not a row number.
    EXPECT_EQ(app().picker.target, Merge::kOutputTarget);
    merge->picker()->setFolderPath(QString::fromStdString((root / "models").string()));
    files = merge->picker()->fileList();
    ASSERT_EQ(files->count(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(output()->text().toStdString(), (root / "models" / "out.txt").string());

    // A click on an input box beside the picker folds it.
    QTest::mouseClick(merge->findChild<QPushButton*>("fileptr_0"), Qt::LeftButton);
    ASSERT_FALSE(merge->picker()->isHidden());
    merge->activateWindow();
    // A point four pixels into box 0, halfway down, in window coordinates; the next ASSERT makes
    // sure the picker does not cover it, or the click would land on the picker.
    const QPoint box = input(0)->mapTo(merge, QPoint(4, input(0)->height() / 2));
    ASSERT_FALSE(merge->picker()->geometry().contains(merge->mapToGlobal(box)));
    QTest::mouseClick(merge->windowHandle(), Qt::LeftButton, {}, box);
    // Lets the click's events run before the fold is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(merge->picker()->isHidden());
}

TEST_F(MergeTest, AFolderChosenInThePickerIsWhereTheModelDialogStarts) {
    std::filesystem::create_directories(root / "chosen");
    QTest::mouseClick(merge->findChild<QPushButton*>("fileptr_0"), Qt::LeftButton);
    ASSERT_TRUE(merge->picker()->setFolderPath(QString::fromStdString((root / "chosen").string())));
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath().toStdString(),
              std::filesystem::canonical(root / "chosen").string());
    // The current folder is put back first, so a start in chosen can only come from the folder
    // remembered from the picker.
    QDir::setCurrent(QString::fromStdString(programFolder.string()));
    // The dialog is answered with no file; only the folder it started in matters here.
    dialogs.answers = {std::nullopt};
    action("mnopen")->trigger();
    ASSERT_EQ(dialogs.startFolders.size(), 1u);
    EXPECT_EQ(std::filesystem::canonical(dialogs.startFolders[0]),
              std::filesystem::canonical(root / "chosen"));
}

TEST_F(MergeTest, F1GivesTheFieldHelpOfTheRow) {
    struct Case {
        const char* widget;
        QStringList lines;
    } cases[] = {
        {"mcnames_2",
         {"Field Name => Input File Name - (File # 3)", " ",
          "Description => Name of Input File for Merge Operation"}},
        {"fileptr_0",
         {"Field Name => Select Pushbutton - (File # 1)", " ",
          "Description => Click or press Enter to Display Input File List"}},
        {"mcout",
         {"Field Name => Output File Name", " ", "Description => Name of Output File for Merge Operation"}},
        {"outptr",
         {"Field Name => Select Pushbutton", " ",
          "Description => Click or press Enter to Display Output File List"}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // The help window is modal, so it is read from a zero-delay timer that fires inside its
        // event loop; if no Fieldhlp is up the timer does nothing, shown stays empty and the check
        // fails.
        QTimer::singleShot(0, [&] {
            auto* help = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget());
            if (!help)
                return;
            for (int i = 0; i < help->helpbox()->count(); ++i)
                shown << help->helpbox()->item(i)->text();
            help->reject();
        });
        QTest::keyClick(merge->findChild<QWidget*>(c.widget), Qt::Key_F1);
        EXPECT_EQ(shown, c.lines) << c.widget;
    }
}

TEST_F(MergeTest, EnterIsDiscardedInABoxAndPressesAFocusedButton) {
    merge->activateWindow();
    input(0)->setText("kept");
    input(0)->setFocus();
    // Return in a box must neither change its text, run the merge, nor open the picker.
    QTest::keyClick(input(0), Qt::Key_Return);
    EXPECT_EQ(input(0)->text(), "kept");
    EXPECT_TRUE(port.messages.empty()); // Run was not pressed
    EXPECT_TRUE(merge->picker()->isHidden());

    auto* s3 = merge->findChild<QPushButton*>("fileptr_3");
    s3->setFocus();
    // Return on a focused button acts as a click, opening the picker for row 3.
    QTest::keyClick(s3, Qt::Key_Return);
    EXPECT_FALSE(merge->picker()->isHidden());
    EXPECT_EQ(app().picker.target, 3);
}

TEST_F(MergeTest, HelpShowsTheMergeCategory) {
    QTest::mouseClick(merge->findChild<QPushButton*>("Help"), Qt::LeftButton);
    ASSERT_NE(openHelpform(), nullptr);
    EXPECT_TRUE(port.messages.empty());
    // The first help line, trimmed, names the category the Help button asked for.
    EXPECT_EQ(openHelpform()->helpbox()->item(0)->text().trimmed(), "Merge Fi Merge");
}

TEST_F(MergeTest, CancelClosesAndTheNextOpeningIsEmpty) {
    input(0)->setText("something");
    QTest::mouseClick(merge->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // The close is deferred, so DeferredDelete events are flushed before checking that the screen
    // list no longer holds the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app().screens->find<Merge>(), nullptr);
    action("mnmerge")->trigger();
    merge = app().screens->find<Merge>();
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(input(0)->text().isEmpty());
}

TEST_F(MergeTest, ExpandedTabMakesRowNumbersAndPickerPartsTabStops) {
    QTest::mouseClick(merge->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // expandedTab is read when the screen is built, so it is closed and reopened for each setting.
    for (bool on : {false, true}) {
        app().view.expandedTab = on ? 1 : 0;
        action("mnmerge")->trigger();
        merge = app().screens->find<Merge>();
        ASSERT_NE(merge, nullptr);
        for (const char* name :
             {"label2_0", "label2_24", "label1", "label3", "vollab", "Drive1", "Dir1", "File1", "fttext"}) {
            auto* w = merge->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), on) << name << (on ? " on" : " off");
        }
        // The input boxes stay tab stops whatever the setting.
        EXPECT_TRUE(merge->findChild<QWidget*>("mcnames_0")->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(merge->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace quellsim::test
