// Enter on a focused button presses that button, as Space does, in the windows whose buttons the
// Tab key reaches: never the window's default button (OK, Run), and never nothing. Tried as a
// person tries it, through the menus and the keyboard.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "model/model_file.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class FocusedButtonKeys : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        startMaximised();
        // The start-up's own messages (no default model in the test's folder) are not the test's.
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }
    // A model with XETA and YOTA processors, so that the calibration screen offers both types.
    void openSpecialtyModel() {
        Model m = makeModel(2, 100, 0.01, 10);
        addLpar(m, kGeneralType, 1, 50, 0);
        m.xeta.available = 1;
        m.xeta.cpuDescription = "Q118-K40";
        m.xeta.cpuCount = 1;
        addLpar(m, kXetaType, 1, 50, 100);
        m.xeta.lparRows = 1;
        m.yota.available = 1;
        m.yota.cpuDescription = "Q118-K40";
        m.yota.cpuCount = 1;
        addLpar(m, kYotaType, 1, 50, 100);
        m.yota.lparRows = 1;
        addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 10});
        const auto path = root / "specialty.sim";
        ASSERT_FALSE(writeModelFile(m, path).has_value());
        dialogs.answers.push_back(path.string());
        action("mnopen")->trigger();
        port.messages.clear();
    }
};

TEST_F(FocusedButtonKeys, EnterOnMultipleRunsCancelCancelsWithoutRunning) {
    app().model.changed = 1;
    ModalScript script;
    bool stillOpen = true;
    script.answers["smultiru"] = [&](QWidget* modal) {
        // Into the last name box, then Tab past its S button and Run to Cancel.
        auto* last = named<QLineEdit>(modal, "mcnames", 24);
        ASSERT_NE(last, nullptr);
        QTest::mouseClick(last, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* cancel = named<QPushButton>(modal, "Command2");
        EXPECT_EQ(QApplication::focusWidget(), cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        stillOpen = modal->isVisible();
        if (stillOpen)
            modal->close();
    };
    action("mnmrun")->trigger();
    EXPECT_EQ(script.seen, std::vector<QString>{"smultiru"});
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(port.messages.empty()) << port.messages.front().text;
    EXPECT_EQ(app().model.changed, 1);
}

// Each button focused in its window and pressed by each key: only its own clicked() is heard.
// The window is opened afresh for every press, as a button's work may close it.
TEST_F(FocusedButtonKeys, EnterPressesTheFocusedButtonAsSpaceDoes) {
    openSpecialtyModel();
    const struct {
        const char* menu;
        const char* window;
        const char* button;
        const char* modal; // a modal window the button opens, closed at once
    } cases[] = {
        {"mnucalib", "calibrat", "GPZP", nullptr},  {"mnucalib", "calibrat", "XETA", nullptr},
        {"mnucalib", "calibrat", "YOTA", nullptr},  {"mnucalib", "calibrat", "Cancel", nullptr},
        {"mnucalib", "calibrat", "help", nullptr},  {"mnsrun", "srunfRMM", "bprint", "printquest"},
        {"mnsrun", "srunfRMM", "breturn", nullptr},
    };
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier},
                                                              {Qt::Key_Space, Qt::NoModifier}};
    for (const auto& c : cases) {
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(std::string(c.window) + " " + c.button + " key " + std::to_string(key));
            hideOtherWindows();
            action(c.menu)->trigger();
            QApplication::processEvents();
            QWidget* window = shownWindow(c.window);
            ASSERT_NE(window, nullptr);
            // By name: a button's work may delete its window.
            std::map<QString, std::unique_ptr<QSignalSpy>> spies;
            for (QPushButton* b : window->findChildren<QPushButton*>())
                spies[b->objectName()] = std::make_unique<QSignalSpy>(b, &QPushButton::clicked);
            auto* button = named<QPushButton>(window, c.button);
            ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
            QApplication::setActiveWindow(window);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            ModalScript script;
            if (c.modal)
                script.answers[c.modal] = [](QWidget* modal) { modal->close(); };
            QTest::keyClick(button, key, modifiers);
            QApplication::processEvents();
            for (const auto& [name, spy] : spies)
                EXPECT_EQ(spy->count(), name == c.button ? 1 : 0) << name.toStdString();
            if (c.modal) {
                EXPECT_EQ(script.seen, std::vector<QString>{c.modal});
            }
        }
    }
}

// The control a shown window gives the focus to when it becomes active: the one with it now, else
// the one it keeps for its activation.
QWidget* openingFocus(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window->focusWidget();
}

// The windows whose rows start with a D (Delete) button open with the focus on row 1's first
// field: a key meant for the window must not delete the row.
TEST_F(FocusedButtonKeys, WindowsOfRowsOpenWithTheFocusOnRowOnesField) {
    action("mnumi")->trigger();
    QApplication::processEvents();
    QWidget* multi = shownWindow("multiim");
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(openingFocus(multi), named<QLineEdit>(multi, "inpimage", 0));

    action("mnmiwiz")->trigger();
    QApplication::processEvents();
    QWidget* wizard = shownWindow("mirunwiz1");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(openingFocus(wizard), named<QLineEdit>(wizard, "inpimage", 0));
    // Its processor screen, and again after a row's D had the focus when it closed.
    for (int opening = 1; opening <= 2; ++opening) {
        ModalScript script;
        script.answers["cputablwiz"] = [&](QWidget* modal) {
            EXPECT_EQ(openingFocus(modal), named<QLineEdit>(modal, "CPUDESCR", 0)) << "opening " << opening;
            named<QPushButton>(modal, "del", 0)->setFocus(Qt::TabFocusReason);
            modal->close();
        };
        named<QPushButton>(wizard, "procdspl")->click();
        EXPECT_EQ(script.seen, std::vector<QString>{"cputablwiz"});
    }
}

} // namespace
} // namespace quellsim::test
