/*
 * Drives the File menu of the running shell: Save, Save As, Open, the recent-file list and its
 * check mark, the quit prompts, the screen items and a failed screen check. Each test starts from
 * a default.sim titled START, written into the fixture's root folder before the program starts, so
 * the program opens with that file loaded and the recent list holds that one entry. Menu actions
 * are triggered by object name. The fake file dialog (dialogs.answers) and the scripted message
 * port (port.answers) take their answers in the order the command asks for them. The results are
 * read back from port.messages, the model's fields, the menu items and the files on disk.
 */
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>

#include "mainwindow/ui/model_commands.h"
#include "model/default_model.h"
#include "model/model_file.h"
#include "screens/general/general_screens.h"
#include "shell/program_commands.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"

namespace quellsim::test {
namespace {

// Builds the default model with only its title changed, so the files written differ in the one
// field titleOf reads back.
Model modelTitled(const std::string& title) {
    Model m;
    SetUpDefaultModel(m);
    m.configuration.title = title;
    return m;
}

// The ASSERT inside a void helper only ends this helper on failure; the calling test goes on and
// fails later on the missing or wrong file.
void writeModel(const std::filesystem::path& path, const std::string& title) {
    Model m = modelTitled(title);
    ASSERT_FALSE(writeModelFile(m, path).has_value());
}

// Reads the file into a fresh Model with its own quiet port, so reading a file to check it adds
// nothing to port.messages. A failed read gives "<unreadable>", which makes the comparison fail
// with a readable value.
std::string titleOf(const std::filesystem::path& path) {
    Model m;
    m.fileName = path.string();
    ScriptedUserPort quiet;
    if (!ReadModelFile(m, quiet).ok)
        return "<unreadable>";
    // Trimmed so comparisons ignore any spaces around the stored title.
    return m.configuration.title.trimmed();
}

// SetUp must run ShellTest::SetUp first for root and defaultSim, then write default.sim before
// start() so the program finds it. Clearing the messages last leaves each test counting only the
// messages of its own commands.
class FileMenuTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        writeModel(defaultSim(), "START");
        start();
        port.messages.clear();
    }
    QLineEdit* titleField() { return app().screens->get<Screen1s>()->findChild<QLineEdit*>("TITLE"); }
    // An edit on the configuration screen, as the user types it.
    void editTitle(const char* title) {
        titleField()->setText(title);
        // Setting the changed flag here is what makes Open and Quit ask to save first, as they
        // would after a typed edit.
        app().model.changed = 1;
    }
    std::string shownTitle() { return titleField()->text().toStdString(); }
};

// The line over the recent files is a line between the rows, not a row of its own with its line
// at the foot and nothing above it.
TEST_F(FileMenuTest, TheLineOverTheRecentFilesTakesNoRowOfItsOwn) {
    // Saving once puts a file into the recent list, so mnfname_0 is shown and the separator
    // mnrecent has rows on both sides to be measured against.
    dialogs.answers = {(root / "plan").string()};
    action("mnas")->trigger();
    auto* file = window->findChild<QMenu*>("mnfile");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(action("mnfname_0")->isVisible());
    const QRect line = file->actionGeometry(action("mnrecent"));
    const QRect saveAs = file->actionGeometry(action("mnas"));
    const QRect recent = file->actionGeometry(action("mnfname_0"));
    EXPECT_GT(line.height(), 0) << "no line";
    // A separator drawn as a row of its own would be about as tall as the Save As row. Less than
    // half of that height means a thin line.
    EXPECT_LT(line.height(), saveAs.height() / 2) << "a row of " << line.height() << " px";
    EXPECT_TRUE(saveAs.bottom() < line.top() && line.bottom() < recent.top()) << "not between the rows";
}

// The answer "plan" has no extension, so the file written is expected as plan.SIM in the same
// folder.
TEST_F(FileMenuTest, SaveAsCompletesTheNameWritesAndListsTheFile) {
    editTitle("SAVED");
    dialogs.answers = {(root / "plan").string()};
    action("mnas")->trigger();

    const std::string written = (root / "plan.SIM").string();
    EXPECT_EQ(titleOf(written), "SAVED");
    EXPECT_EQ(app().model.fileName, written);
    EXPECT_EQ(app().model.changed, 0);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Save Model");
    EXPECT_EQ(port.messages[0].text, "Model Successfully Saved as " + written);
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), written);
    EXPECT_TRUE(action("mnfname_0")->isChecked());
    EXPECT_FALSE(action("mnfname_1")->isChecked());
    EXPECT_EQ(app().screens->find<Screen1s>()->windowTitle().toStdString(),
              "Configuration Screen (1 of 3)  Config Filename = " + written);
    // The dialog proposed the old name and started in the current folder.
    EXPECT_EQ(dialogs.proposedNames.at(0), defaultSim().string());
    // The chosen folder is now the folder every picker and dialog starts in.
    EXPECT_EQ(app().picker.directoryChosen, 1);
    EXPECT_EQ(app().picker.lastDirectory, root.string());

    // Saving to the same name again asks nothing and leaves the list as it is.
    dialogs.answers = {written};
    // Clearing the messages here means the size check below counts only the second save. Seeing a
    // single "Save Model" message shows that no overwrite question came first.
    port.messages.clear();
    action("mnas")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Save Model");
    // Two entries: default.sim and plan.SIM. Saving again under the listed name adds no third one.
    EXPECT_EQ(app().recent.count, 2);
    EXPECT_EQ(dialogs.startFolders.back(), root.string());
}

// No at the overwrite question must leave three things as they were: the other file, the model's
// file name and its changed flag. Yes then overwrites the file and takes its name.
TEST_F(FileMenuTest, SaveAsOverAnotherFileAsksAndNoKeepsEverything) {
    const auto other = root / "other.sim";
    writeModel(other, "OTHER");
    editTitle("EDITED");
    dialogs.answers = {other.string()};
    port.answers = {Answer::No};
    action("mnas")->trigger();

    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Save");
    EXPECT_EQ(port.messages[0].text, "File " + other.string() + " already exists, replace it anyway?");
    EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(titleOf(other), "OTHER");
    EXPECT_EQ(app().model.fileName, defaultSim().string());
    EXPECT_EQ(app().model.changed, 1);

    dialogs.answers = {other.string()};
    port.answers = {Answer::Yes};
    action("mnas")->trigger();
    EXPECT_EQ(titleOf(other), "EDITED");
    EXPECT_EQ(app().model.fileName, other.string());
}

TEST_F(FileMenuTest, SaveAsCancelledWritesNothing) {
    app().model.changed = 1;
    // A nullopt answer is the dialog cancelled. Nothing is written or reported, and the list keeps
    // only default.sim.
    dialogs.answers = {std::nullopt};
    action("mnas")->trigger();
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(app().model.fileName, defaultSim().string());
    EXPECT_EQ(app().model.changed, 1);
    EXPECT_EQ(app().recent.count, 1);
}

TEST_F(FileMenuTest, AFailedWriteIsReportedNeverAsSuccess) {
    // A folder that does not exist makes the write fail. The changed flag stays set, and the
    // failed Save As adds nothing to the recent list.
    app().model.fileName = (root / "missing folder" / "x.sim").string();
    app().model.changed = 1;
    action("mnsave")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Error");
    EXPECT_EQ(app().model.changed, 1);

    port.messages.clear();
    dialogs.answers = {(root / "missing folder" / "y.sim").string()};
    action("mnas")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "File Error");
    EXPECT_EQ(app().recent.count, 1);
}

// Each case answers the save prompt of Open differently. Cancel and a cancelled Save As stop the
// open and keep the edit. No discards the edit, and a completed save keeps it in kept.sim; both of
// these go on to open next.sim.
TEST_F(FileMenuTest, SavePromptDecidesWhetherOpenGoesOn) {
    const auto next = root / "next.sim";
    writeModel(next, "NEXT");
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        std::optional<std::string> saveAsName; // the Save As dialog's answer after Yes
        bool opened;
        int changedAfter;
    } cases[] = {
        {"Cancel", {Answer::Cancel}, std::nullopt, false, 1},
        {"No", {Answer::No}, std::nullopt, true, 0},
        {"Yes, Save As cancelled", {Answer::Yes}, std::nullopt, false, 1},
        {"Yes, saved", {Answer::Yes, Answer::Ok}, (root / "kept.sim").string(), true, 0},
    };
    for (const Case& c : cases) {
        // Resetting the name matters because the earlier cases leave next.sim or kept.sim loaded.
        // Every case must start from default.sim with a fresh edit.
        app().model.fileName = defaultSim().string();
        editTitle("EDITED");
        port.messages.clear();
        port.answers.assign(c.answers.begin(), c.answers.end());
        dialogs.answers.clear();
        // Only the Yes cases reach Save As, so its answer is queued ahead of the Open dialog's
        // answer. In the cancelled case the Open answer is never taken and the next iteration
        // clears it.
        if (std::string(c.what).rfind("Yes", 0) == 0)
            dialogs.answers.push_back(c.saveAsName);
        dialogs.answers.push_back(next.string());
        // dialogs.opens counts the Open dialogs shown. Its difference tells whether Open went on
        // past the prompt.
        const int opensBefore = dialogs.opens;
        action("mnopen")->trigger();

        ASSERT_FALSE(port.messages.empty()) << c.what;
        EXPECT_EQ(port.messages[0].title, "Open New Model") << c.what;
        EXPECT_EQ(port.messages[0].text, "Model has changed. Save Model first? ") << c.what;
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNoCancel) << c.what;
        EXPECT_EQ(dialogs.opens - opensBefore, c.opened ? 1 : 0) << c.what;
        EXPECT_EQ(shownTitle(), c.opened ? "NEXT" : "EDITED") << c.what;
        EXPECT_EQ(app().model.changed, c.changedAfter) << c.what;
    }
    EXPECT_EQ(titleOf(root / "kept.sim"), "EDITED");
}

// An ampersand in a menu text normally marks the next letter as a shortcut. The drawn label must
// still show the whole path, and the item must still reopen the file.
TEST_F(FileMenuTest, ARecentFileWithAnAmpersandShowsItsPathAndReopensIt) {
    const std::string path = (root / "R&D plan.SIM").string();
    writeModel(path, "R AND D");
    dialogs.answers = {path};
    action("mnopen")->trigger();
    ASSERT_EQ(app().model.fileName, path);
    // The label the menu draws is the whole path, the ampersand included.
    EXPECT_EQ(action("mnfname_0")->iconText().toStdString(), path);
    // Opening a second file pushes the R&D file down to mnfname_1. Triggering that item then reads
    // it back by its listed path.
    writeModel(root / "other.SIM", "OTHER");
    dialogs.answers = {(root / "other.SIM").string()};
    action("mnopen")->trigger();
    action("mnfname_1")->trigger();
    EXPECT_EQ(app().model.fileName, path);
    EXPECT_EQ(app().model.configuration.title.trimmed(), "R AND D");
}

TEST_F(FileMenuTest, OpenCompletesTheNameAndAFailedReadKeepsThePreviousModel) {
    writeModel(root / "base.SIM", "BASE");
    // The trailing spaces are dropped and the extension added, so "base   " opens base.SIM.
    dialogs.answers = {(root / "base   ").string()};
    action("mnopen")->trigger();
    EXPECT_EQ(app().model.fileName, (root / "base.SIM").string());
    EXPECT_EQ(app().model.configuration.title.trimmed(), "BASE");
    // statusCode is 0 after the good read and 1 after the failed one below.
    EXPECT_EQ(app().run.statusCode, 0);
    // Two entries: default.sim and base.SIM.
    EXPECT_EQ(app().recent.count, 2);
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), (root / "base.SIM").string());

    dialogs.answers = {(root / "gone.sim").string()};
    port.messages.clear();
    action("mnopen")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + (root / "gone.sim").string() + ">");
    EXPECT_EQ(app().run.statusCode, 1);
    // The failed read leaves the previous model in place: its name, its title, an unchanged flag
    // and the window title.
    EXPECT_EQ(app().model.fileName, (root / "base.SIM").string());
    EXPECT_EQ(app().model.configuration.title.trimmed(), "BASE");
    EXPECT_EQ(app().model.changed, 0);
    EXPECT_EQ(app().screens->find<Screen1s>()->windowTitle().toStdString(),
              "Configuration Screen (1 of 3)  Config Filename = " + (root / "base.SIM").string());
}

// The file exists only as analyst.sim. The typed name without an extension must find it, with no
// error message, and a later Save As must reuse that file.
TEST_F(FileMenuTest, ANameWithoutExtensionUsesTheFileWhoseExtensionIsInLowerCase) {
    const auto lower = root / "analyst.sim";
    writeModel(lower, "ANALYST");
    dialogs.answers = {(root / "analyst").string()};
    action("mnopen")->trigger();
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(app().model.fileName, lower.string());
    EXPECT_EQ(app().model.configuration.title.trimmed(), "ANALYST");

    // Saving under the same typed name writes that file, never a second one beside it.
    editTitle("CHANGED");
    dialogs.answers = {(root / "analyst").string()};
    action("mnas")->trigger();
    EXPECT_EQ(titleOf(lower), "CHANGED");
    EXPECT_FALSE(std::filesystem::exists(root / "analyst.SIM"));
    EXPECT_EQ(app().model.fileName, lower.string());
}

TEST_F(FileMenuTest, NoAtThePromptThenCancelInTheDialogLeavesTheModelUnchanged) {
    editTitle("EDITED");
    port.answers = {Answer::No};
    dialogs.answers = {std::nullopt};
    action("mnopen")->trigger();
    EXPECT_EQ(shownTitle(), "EDITED");
    // No at the prompt clears the changed flag even though the dialog was then cancelled. The
    // model kept is treated as unedited, so Quit asks nothing.
    EXPECT_EQ(app().model.changed, 0);
    port.messages.clear();
    action("mnquit")->trigger(); // asks nothing now
    EXPECT_TRUE(port.messages.empty());
}

// After opening a.sim and then b.sim, the list is b, a, default.sim. Reading a from the list must
// not move it to the top; only the check mark moves.
TEST_F(FileMenuTest, RecentItemsReadWithoutReorderingAndMoveTheCheckMark) {
    writeModel(root / "a.sim", "A");
    writeModel(root / "b.sim", "B");
    dialogs.answers = {(root / "a.sim").string(), (root / "b.sim").string()};
    action("mnopen")->trigger();
    action("mnopen")->trigger();
    // Newest first: b, a, default.sim.
    EXPECT_EQ(action("mnfname_2")->text().toStdString(), defaultSim().string());

    action("mnfname_1")->trigger();
    EXPECT_EQ(app().model.configuration.title.trimmed(), "A");
    EXPECT_TRUE(action("mnfname_1")->isChecked());
    EXPECT_FALSE(action("mnfname_0")->isChecked());
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), (root / "b.sim").string());

    // A recent file that is gone: the read fails, the model stays, and so does the check mark.
    std::filesystem::remove(root / "b.sim");
    port.messages.clear();
    action("mnfname_0")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + (root / "b.sim").string() + ">");
    EXPECT_EQ(app().model.configuration.title.trimmed(), "A");
    EXPECT_EQ(app().model.fileName, (root / "a.sim").string());
    EXPECT_FALSE(action("mnfname_0")->isChecked());
    EXPECT_TRUE(action("mnfname_1")->isChecked());
}

TEST_F(FileMenuTest, TheCheckMarkShowsTheLoadedModelAfterOpenAndSaveAs) {
    writeModel(root / "a.sim", "A");
    writeModel(root / "b.sim", "B");
    // Open A, Open B, Open A again: the list stays b, a, default.sim and the mark goes to a.
    dialogs.answers = {(root / "a.sim").string(), (root / "b.sim").string(), (root / "a.sim").string()};
    for (int i = 0; i < 3; ++i)
        action("mnopen")->trigger();
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), (root / "b.sim").string());
    EXPECT_FALSE(action("mnfname_0")->isChecked());
    EXPECT_TRUE(action("mnfname_1")->isChecked());

    // Save As to a file already listed moves the mark to it as well.
    dialogs.answers = {(root / "b.sim").string()};
    // b.sim exists already, so Yes answers the overwrite question.
    port.answers = {Answer::Yes};
    action("mnas")->trigger();
    EXPECT_TRUE(action("mnfname_0")->isChecked());
    EXPECT_FALSE(action("mnfname_1")->isChecked());
}

TEST_F(FileMenuTest, QuitAndTheCloseBoxAskFirstAndCancelKeepsTheProgram) {
    // The window is shown so that an accepted close can be seen as it no longer being visible.
    window->show();
    struct Case {
        const char* how;
        Answer answer;
        bool closed;
    } cases[] = {{"quit", Answer::Cancel, false},
                 {"close box", Answer::Cancel, false},
                 {"close box", Answer::No, true}};
    for (const Case& c : cases) {
        app().model.changed = 1;
        port.messages.clear();
        // Each case gives one answer, to the single Quit Program prompt. Cancel keeps the window
        // open; No discards the change and lets the close box close it.
        port.answers = {c.answer};
        if (std::string(c.how) == "quit")
            action("mnquit")->trigger();
        else
            window->close();
        ASSERT_EQ(port.messages.size(), 1u) << c.how;
        EXPECT_EQ(port.messages[0].title, "Quit Program");
        EXPECT_EQ(window->isVisible(), !c.closed) << c.how;
    }
}

// mnscr1 is triggered last, after the other two, so the configuration screen must come back to the
// front from behind them.
TEST_F(FileMenuTest, ScreenItemsBringTheirScreenUpMaximised) {
    struct Case {
        const char* item;
        QWidget* (*screen)(AppContext&);
    } cases[] = {
        {"mnscr2", [](AppContext& a) -> QWidget* { return a.screens->get<Screen2s>(); }},
        {"mnscr3", [](AppContext& a) -> QWidget* { return a.screens->get<Screen3s>(); }},
        {"mnscr1", [](AppContext& a) -> QWidget* { return a.screens->get<Screen1s>(); }},
    };
    for (const Case& c : cases) {
        action(c.item)->trigger();
        QWidget* screen = c.screen(app());
        ASSERT_NE(window->mdiArea()->activeSubWindow(), nullptr) << c.item;
        EXPECT_EQ(window->mdiArea()->activeSubWindow()->widget(), screen) << c.item;
        EXPECT_TRUE(window->mdiArea()->activeSubWindow()->windowState() & Qt::WindowMaximized) << c.item;
    }
}

TEST_F(FileMenuTest, AFailedCheckStopsSaveAndSaveAsBeforeAnythingIsWritten) {
    const std::string before = readFile(defaultSim());
    // A total run time of 0 fails the configuration screen's check, which both Save and Save As
    // run before writing.
    app().screens->get<Screen1s>()->findChild<QLineEdit*>("TOTIME")->setText("0");
    struct Case {
        const char* item;
    } cases[] = {{"mnsave"}, {"mnas"}};
    for (const Case& c : cases) {
        port.messages.clear();
        dialogs.answers = {(root / "checked.sim").string()};
        std::string error;
        // A report file is opened first so the test can see that the stopped command closes the
        // open report files.
        ASSERT_TRUE(app().reportFiles.text.open((root / "SIM.PRT").string(), error)) << error;
        action(c.item)->trigger();
        EXPECT_FALSE(app().reportFiles.text.isOpen()) << c.item; // every open file is closed
        ASSERT_EQ(port.messages.size(), 1u) << c.item;
        EXPECT_EQ(port.messages[0].title, "SCREEN 1 ERROR") << c.item;
        EXPECT_EQ(port.messages[0].text, "Total Run Time must be a positive number") << c.item;
        // statusCode 9 is the value the failed check leaves, as this test expects. default.sim
        // keeps its exact bytes, and no checked.sim appears.
        EXPECT_EQ(app().run.statusCode, 9) << c.item;
        EXPECT_EQ(readFile(defaultSim()), before) << c.item;
        EXPECT_FALSE(std::filesystem::exists(root / "checked.sim")) << c.item;
    }
    // A save prompt answered Yes whose Save As fails its check stops the command too.
    window->show();
    app().model.changed = 1;
    port.messages.clear();
    // Yes answers the Quit prompt's question about saving. Its Save As then fails the check, which
    // gives two messages: the prompt and the screen error. The program stays open and the model
    // stays changed.
    port.answers = {Answer::Yes};
    dialogs.answers = {(root / "checked.sim").string()};
    action("mnquit")->trigger();
    ASSERT_EQ(port.messages.size(), 2u);
    EXPECT_EQ(port.messages[1].title, "SCREEN 1 ERROR");
    EXPECT_EQ(app().model.changed, 1);
    EXPECT_TRUE(window->isVisible());
}

// Save As can stop in three ways: a failed check after the dialog, the same through Open's save
// prompt, or a failed write. In each case the model keeps its old file name, so the next Save
// writes default.sim and leaves other.sim untouched.
TEST_F(FileMenuTest, ASaveAsThatStopsKeepsTheModelsName) {
    const auto other = root / "other.sim";
    writeModel(other, "OTHER");
    auto* totime = app().screens->get<Screen1s>()->findChild<QLineEdit*>("TOTIME");
    struct Case {
        const char* what;
        const char* command; // the menu item that runs Save As
        std::filesystem::path chosen;
        bool failCheck;
    } cases[] = {
        {"failed check", "mnas", other, true},
        {"failed check after the save prompt", "mnopen", other, true},
        {"failed write", "mnas", root / "missing folder" / "x.sim", false},
    };
    for (const Case& c : cases) {
        app().model.fileName = defaultSim().string();
        // "10" passes the check, so the failed-write case fails only at writing into the missing
        // folder.
        totime->setText(c.failCheck ? "0" : "10");
        editTitle("EDITED");
        port.messages.clear();
        port.answers = {Answer::Yes}; // the save prompt of Open
        // The first answer goes to the Save As dialog. The nullopt cancels a second dialog if the
        // command shows one after Save As stops.
        dialogs.answers = {c.chosen.string(), std::nullopt};
        action(c.command)->trigger();
        EXPECT_EQ(app().model.fileName, defaultSim().string()) << c.what;
        EXPECT_EQ(app().screens->find<Screen1s>()->windowTitle().toStdString(),
                  "Configuration Screen (1 of 3)  Config Filename = " + defaultSim().string())
            << c.what;

        // A later Save goes to the model's own file, never to the one Save As stopped at.
        totime->setText("10");
        port.messages.clear();
        action("mnsave")->trigger();
        ASSERT_EQ(port.messages.size(), 1u) << c.what;
        EXPECT_EQ(port.messages[0].text, "Model Successfully Saved as " + defaultSim().string()) << c.what;
        EXPECT_EQ(titleOf(other), "OTHER") << c.what;
        EXPECT_EQ(titleOf(defaultSim()), "EDITED") << c.what;
    }
}

TEST_F(FileMenuTest, ExpandedTabReachesTheDefinitionScreens) {
    auto* label = app().screens->get<Screen1s>()->findChild<QWidget*>("label1_1");
    ASSERT_NE(label, nullptr);
    // Each trigger flips the setting: the first turns Tab focus on for the screen's labels, and
    // the second turns it off again.
    for (bool on : {true, false}) {
        action("mntab")->trigger();
        EXPECT_EQ(bool(label->focusPolicy() & Qt::TabFocus), on);
    }
}

// The recent-file list offers the files the user opened or saved. A run list (a multiple run, or
// a run wizard's scenario models) reads model after model into the screens; none of them goes
// into the list, whichever model the list leaves loaded. File > Open still adds its file.
TEST_F(FileMenuTest, ARunListLeavesTheRecentFilesAsTheUserLeftThem) {
    // Each case opens mine.sim, runs a list of three scenario models and then compares the recent
    // list with the copy taken before the run. In a multiple run, or when the wizard keeps its
    // scenario files, the last scenario stays loaded. When the wizard deletes them, mine.sim is
    // read again.
    struct Case {
        const char* run;
        std::int16_t runMode;
        std::vector<Answer> answers; // to the list's last message
        bool backOnTheUsersModel;    // the list reads the model that was open before it again
    } cases[] = {
        {"multiple run", 1, {}, false},
        {"wizard run list, scenario files kept", 2, {Answer::No}, false},
        {"wizard run list, scenario files deleted", 2, {Answer::Yes}, true},
    };
    const auto mine = root / "mine.sim";
    writeModel(mine, "MINE");
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        dialogs.answers = {mine.string()};
        action("mnopen")->trigger();
        ASSERT_EQ(app().model.fileName, mine.string());
        // A copy of the list as the user left it, taken after mine.sim was opened. In the first
        // case it holds default.sim and mine.sim.
        const RecentFiles before = app().recent;

        RunList& list = app().runList;
        // Three scenario files, written so that each read in the list succeeds.
        list.count = 3;
        for (int i = 0; i < 3; ++i) {
            Model m = makeModel(1, 100, 0.01, 1);
            addWorkload(m, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
            const auto scenario = root / ("Build.CPU#" + std::to_string(i + 1) + ".sim");
            ASSERT_FALSE(writeModelFile(m, scenario).has_value());
            list.modelFile[static_cast<std::size_t>(i)] = scenario.string();
        }
        // originalFileName names the model the wizard run list goes back to when its scenario
        // files are deleted.
        app().model.originalFileName = mine.string();
        // A runMode of 1 is the multiple run and 2 the wizard run list, as the case names give
        // them.
        app().run.runMode = c.runMode;
        // The numeric results file, as the print option screen opens it before a list.
        std::string error;
        ASSERT_TRUE(app().reportFiles.numeric.open((root / "SIM.NUM").string(), error)) << error;
        app().run.resultsDestination = 2;
        port.messages.clear();
        port.answers = {c.answers.begin(), c.answers.end()};
        app().commands->runModelList();
        ASSERT_FALSE(port.messages.empty());
        EXPECT_EQ(port.messages.back().title, "End Of Processing");
        // The model left loaded is either the user's file again or the third scenario,
        // list.modelFile[2].
        EXPECT_EQ(app().model.fileName, c.backOnTheUsersModel ? mine.string() : list.modelFile[2]);

        // The menu is refreshed first, so the items compared show the list as it now stands, not
        // an earlier drawing of it.
        window->refreshRecentFiles();
        EXPECT_EQ(app().recent.count, before.count);
        EXPECT_EQ(app().recent.captions, before.captions);
        for (int i = 0; i < kRecentFileItems; ++i) {
            QAction* item = action(qPrintable(QString("mnfname_%1").arg(i)));
            // Only the first before.count items are shown, and each shows its caption in its old
            // place.
            EXPECT_EQ(item->isVisible(), i < before.count) << i;
            if (i < before.count) {
                EXPECT_EQ(item->text().toStdString(), before.captions[static_cast<std::size_t>(i)]);
            }
            // The mark stays with the model loaded: the user's again, or no listed file.
            EXPECT_EQ(item->isChecked(),
                      c.backOnTheUsersModel && before.captions[static_cast<std::size_t>(i)] == mine.string())
                << i;
        }

        // File > Open after the list adds the file it opens.
        const auto next = root / ("opened" + std::to_string(++opened) + ".sim");
        writeModel(next, "OPENED");
        dialogs.answers = {next.string()};
        action("mnopen")->trigger();
        EXPECT_EQ(app().recent.captions[0], next.string());
        // The list grows by one up to kRecentFileItems. With two entries before the run, the first
        // case ends with three.
        EXPECT_EQ(app().recent.count, std::min<int>(before.count + 1, kRecentFileItems));
        EXPECT_TRUE(action("mnfname_0")->isChecked());
    }
}

} // namespace
} // namespace quellsim::test
