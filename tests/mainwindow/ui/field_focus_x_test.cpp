// Where the keys stay on a definition screen as a person works it on the test X display, the
// pointer and the keyboard the X server's own: in the field the person was in, whatever they click
// or command on the way. A click on the grey beside the fields took the focus from the field and
// left it with no field, where the keys typed next went nowhere; a menu command given by its keys
// took the selection from the field, and the figure typed next was added to the one shown.

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <string>

#include "screens_on_x.h"

namespace quellsim::test {
namespace {

struct BackgroundCase {
    const char* name;
    const char* menu; // the menu holding the screen's item; null for an item on the menu bar
    const char* item;
    const char* screen;
    const char* field; // the field the person clicks into
    int index;
    const char* away; // the menu bar item of a screen gone to and back from
};

const BackgroundCase kBackgroundCases[] = {
    {"configuration", nullptr, "mnscr1", "screen1s", "REPINTERV", -1, "mnscr2"},
    {"workloads", nullptr, "mnscr2", "screen2s", "numterm", 0, "mnscr1"},
    {"lpars", nullptr, "mnscr3", "screen3s", "lpnm", 0, "mnscr1"},
    {"xeta_configuration", "mnxetas", "mnxConfig", "xconfig", "CPUSPEED", -1, "mnscr1"},
    {"xeta_workloads", "mnxetas", "mnXWklds", "xworkl", "plnth", 0, "mnscr1"},
};

void PrintTo(const BackgroundCase& c, std::ostream* out) {
    *out << c.name;
}

class BackgroundClickTest : public ScreensOnXTest, public ::testing::WithParamInterface<BackgroundCase> {};

// The person clicks into a field, then on the screen's grey beside the fields, and types: the field
// keeps the focus and takes the keys, and it has the focus when the screen is reached again.
TEST_P(BackgroundClickTest, TheFieldKeepsTheFocusAndTakesTheKeys) {
    const BackgroundCase& c = GetParam();
    makeXetasAvailable();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward";
    QWidget* s = screen(c.screen);
    auto* field = named<QLineEdit>(s, c.field, c.index);
    ASSERT_TRUE(field && field->isVisible() && field->isEnabled());
    click(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.field << " did not take the focus: " << focusText() << "; " << keysText();
    const QString before = field->text();

    const QPoint grey = emptyPlaceNear(s, field);
    ASSERT_FALSE(grey.isNull()) << c.screen << " has no place without controls";
    // Not even for a moment elsewhere: the field's leaving rules would run (a count box applies its
    // count), and its coming back would count as the person's coming to it.
    std::string passed;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget* old, QWidget* now) {
            passed +=
                " " + (old ? controlName(old) : "none") + " to " + (now ? controlName(now) : "none") + ";";
        });
    clickAt(s->mapToGlobal(grey));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    QObject::disconnect(watch);
    EXPECT_EQ(QApplication::focusWidget(), field) << focusText();
    EXPECT_TRUE(passed.empty()) << "the focus passed from" << passed;
    ASSERT_TRUE(typeWithKeyboard({Qt::Key_9}));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    EXPECT_EQ(field->text().count('9'), before.count('9') + 1)
        << "the 9 typed is not in " << c.field << ": \"" << field->text().toStdString() << "\", \""
        << before.toStdString() << "\" before";

    choose(c.away);
    ASSERT_TRUE(waitUntil([&] { return !field->hasFocus(); })) << c.field << " kept the focus";
    ASSERT_TRUE(reachScreen(c.item, c.menu, c.screen)) << c.screen << " did not come forward again";
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus() && hasKeyboardFocus(window.get()); }))
        << c.field << " did not get the focus back: " << focusText() << "; " << keysText();
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, BackgroundClickTest, ::testing::ValuesIn(kBackgroundCases),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                             return info.param.name;
                         });

// How the person gives a menu command: by its keys, or with the pointer.
enum class Way { Keys, Pointer };

struct CommandCase {
    const char* name;
    Way way;
    const char* menu; // the menu holding the command; null for an item on the menu bar
    const char* item;
    // The underlined letters: of the menu or the menu bar's item (typed with Alt), and of the
    // menu's item.
    Qt::Key menuLetter;
    Qt::Key itemLetter;
    bool message; // the command ends with a message the person answers with Enter
};

const CommandCase kCommandCases[] = {
    {"save_by_keys", Way::Keys, "mnfile", "mnsave", Qt::Key_F, Qt::Key_S, true},
    {"save_with_the_pointer", Way::Pointer, "mnfile", "mnsave", Qt::Key_F, Qt::Key_S, true},
    {"configuration_by_keys", Way::Keys, nullptr, "mnscr1", Qt::Key_C, Qt::Key_unknown, false},
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class SelectionThroughCommandTest : public ScreensOnXTest, public ::testing::WithParamInterface<CommandCase> {
  protected:
    void SetUp() override {
        // The program's own message boxes, answered as the person answers them.
        realMessageBoxes = true;
        ScreensOnXTest::SetUp();
    }
};

// The person Tabs into Seconds Per Report, its text selected, gives a menu command that leaves the
// screen in front (File > Save, answering its message, or Configuration), and types a figure: the
// field still has its text selected, and the figure typed replaces it. A command given by its keys
// left the field without its selection, and 7 typed after "10" made "107".
TEST_P(SelectionThroughCommandTest, TheFieldKeepsItsSelectionAndTheKeysReplaceItsText) {
    const CommandCase& c = GetParam();
    ASSERT_TRUE(waitUntil([&] { return inFront("screen1s"); })) << "the program did not open on screen1s";
    QWidget* s = screen("screen1s");
    auto* before = named<QLineEdit>(s, "INTERVAL");
    auto* field = named<QLineEdit>(s, "REPINTERV");
    ASSERT_TRUE(before && field);
    click(before);
    ASSERT_TRUE(waitUntil([&] { return before->hasFocus() && hasKeyboardFocus(window.get()); }))
        << "INTERVAL did not take the focus: " << focusText() << "; " << keysText();
    ASSERT_TRUE(typeWithKeyboard({Qt::Key_Tab}));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    ASSERT_TRUE(field->hasFocus()) << focusText();
    const QString shown = field->text();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_EQ(field->selectedText(), shown) << "Tab did not select the text";

    // The message, answered with Enter on the keyboard once the X server has the keys in it.
    std::string answered; // the title of the message answered
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!answered.empty() || !box || !box->isVisible() || !hasKeyboardFocus(box))
            return;
        answered = box->windowTitle().toStdString();
        EXPECT_TRUE(typeWithKeyboard({Qt::Key_Return}));
    });
    answer.start();
    QMenuBar* bar = window->menuBar();
    auto* menu = c.menu ? window->findChild<QMenu*>(c.menu) : nullptr;
    if (c.way == Way::Keys) {
        ASSERT_TRUE(typeWithKeyboard({Qt::ALT | c.menuLetter}));
        if (menu) {
            ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); })) << c.menu << " did not open";
            ASSERT_TRUE(typeWithKeyboard({c.itemLetter}));
        }
    } else {
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(clickWithPointer(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center())));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); })) << c.menu << " did not open";
        ASSERT_TRUE(clickWithPointer(menu->mapToGlobal(menu->actionGeometry(action(c.item)).center())));
    }
    // Done once the menu has closed, the message come and gone, and the keys are back in the field.
    ASSERT_TRUE(waitUntil([&] {
        return (!menu || !menu->isVisible()) && (!c.message || !answered.empty()) &&
               !QApplication::activeModalWidget() && field->hasFocus() && hasKeyboardFocus(window.get());
    })) << "the command did not end in the field: "
        << focusText() << "; " << keysText();
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    answer.stop();
    if (c.message) {
        EXPECT_EQ(answered.rfind("Save Model", 0), 0u) << "answered " << answered;
    }

    EXPECT_EQ(field->selectedText(), shown) << "the text of REPINTERV is no longer selected";
    ASSERT_TRUE(typeWithKeyboard({Qt::Key_7}));
    ASSERT_TRUE(toolkitCaughtUp(window.get()));
    EXPECT_EQ(field->text().toStdString(), "7") << "shown before: " << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MenuCommands, SelectionThroughCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

} // namespace
} // namespace quellsim::test
