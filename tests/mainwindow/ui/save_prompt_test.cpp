// The save prompt of every command that would replace or drop an edited model: its title, and
// Cancel ending the command before anything else happens.

#include <QApplication>

#include "shell_fixture.h"

namespace quellsim::test {
namespace {

using SavePromptTest = ShellTest;

// True only for a visible top-level widget with this object name; a window never created or
// already hidden counts as not shown.
bool windowShown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return true;
    return false;
}

TEST_F(SavePromptTest, EachCommandAsksUnderItsTitleAndCancelStopsIt) {
    const struct {
        const char* item;
        const char* title;
        const char* window; // what the command would have opened, or nothing
    } cases[] = {
        {"mnopen", "Open New Model", nullptr},      {"mnfname_0", "Open New Model", nullptr},
        {"mnbuild", "Open New Model", "build2"},    {"mnuwiz", "Open New Model", "runwizard"},
        {"mnmiwiz", "Open New Model", "mirunwiz1"}, {"mnquit", "Quit Program", nullptr},
    };
    Mdistart& w = start();
    w.show();
    // Save As to a file first, so the recent-file item mnfname_0 is visible and the model has a
    // file name whose staying unchanged can be checked.
    dialogs.answers = {(root / "saved").string()};
    action("mnas")->trigger();
    ASSERT_TRUE(action("mnfname_0")->isVisible());
    const std::string fileName = app().model.fileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Marked edited again for each case, so every command must ask before it goes on.
        app().model.changed = 1;
        port.messages.clear();
        port.answers = {Answer::Cancel};
        dialogs.answers.clear();
        // Comparing this count after the trigger shows Cancel ended the command before any file
        // dialog opened.
        const int opens = dialogs.opens;
        action(c.item)->trigger();
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, c.title);
        EXPECT_EQ(port.messages[0].text, "Model has changed. Save Model first? ");
        EXPECT_EQ(port.messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(dialogs.opens, opens);
        if (c.window) {
            EXPECT_FALSE(windowShown(c.window));
        }
        // For mnquit, the main window still visible shows Cancel kept the program from quitting.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(app().model.changed, 1);
        EXPECT_EQ(app().model.fileName, fileName);
    }
}

} // namespace
} // namespace quellsim::test
