// A window with fields that the program keeps and shows again opens on its first field every
// time, also when it was last closed from its OK, Cancel or Run button: keys typed at once go
// into the field, not to the button that closed it.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/image_model.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class ReopenedWindowFocusTest;

// A window, what opens it, the button a person closes it with, its first field, and a field
// further on.
struct Reopened {
    const char* window;
    bool modal; // shown modally by `open`, which returns once it is closed
    void (*open)(ReopenedWindowFocusTest&);
    const char* closeButton;
    const char* field;
    int index;
    const char* later;
    int laterIndex;
};

class ReopenedWindowFocusTest : public ShellTest {
  public:
    using ShellTest::action;
    void SetUp() override {
        ShellTest::SetUp();
        Model startUp = imageModel("SYSA", "SYSB", 20);
        ASSERT_FALSE(writeModelFile(startUp, defaultSim()).has_value());
        startMaximised();
        ASSERT_TRUE(makeActive(window.get()));
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // The name of the control with the focus in `w`, made active as a person finds it.
    static std::string focusIn(QWidget* w) {
        EXPECT_TRUE(makeActive(w));
        QWidget* focus = QApplication::focusWidget();
        return focus && w->isAncestorOf(focus) ? focus->objectName().toStdString() : "nothing";
    }
    // Presses a button as a person does from the keyboard: Tab to it, then Space.
    static void pressByKeys(QWidget* w, const char* button) {
        auto* b = named<QPushButton>(w, button);
        ASSERT_NE(b, nullptr) << button;
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Space);
        QApplication::processEvents();
    }
    // A tool window opened from the menu, and one of its buttons clicked.
    void fromWindow(const char* item, const char* name, const char* button) {
        action(item)->trigger();
        QWidget* w = shownWindow(name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(makeActive(w));
        QTest::mouseClick(named<QPushButton>(w, button), Qt::LeftButton);
    }
    // The run wizard with the start-up model as its baseline and two growth rates.
    void runWizardWithTwoRates() {
        action("mnuwiz")->trigger();
        QWidget* w = shownWindow("runwizard");
        ASSERT_NE(w, nullptr);
        named<QLineEdit>(w, "basename")->setText(QString::fromStdString(defaultSim().string()));
        named<QComboBox>(w, "numgr")->setEditText("2");
    }
    // Opens the case's window and runs `inside` on it: a modal one from inside its modal loop. The
    // window of its own, when it is not modal, for what the caller checks after.
    QPointer<QWidget> inWindow(const Reopened& c, const std::function<void(QWidget*)>& inside) {
        if (c.modal) {
            ModalScript script;
            script.answers[c.window] = inside;
            c.open(*this);
            EXPECT_EQ(script.seen, std::vector<QString>{c.window});
            return nullptr;
        }
        c.open(*this);
        QPointer<QWidget> w = shownWindow(c.window);
        EXPECT_NE(w, nullptr);
        if (w)
            inside(w);
        return w;
    }
    // The name of the case's first field.
    static std::string firstField(const Reopened& c) {
        return (c.index < 0 ? QString(c.field) : QString("%1_%2").arg(c.field).arg(c.index)).toStdString();
    }
    std::string imageFile(const char* file, const char* own, const char* other, double arrivalRate) {
        return writeImageModel(root / file, own, other, arrivalRate);
    }
};

const Reopened kReopened[] = {
    {"ngrowth", true,
     [](ReopenedWindowFocusTest& t) {
         t.runWizardWithTwoRates();
         QTest::mouseClick(named<QPushButton>(shownWindow("runwizard"), "tabldspl"), Qt::LeftButton);
     },
     "OK", "lpgr1", 0, "lpgr2", 0},
    {"cputablwiz", true, [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "procdspl"); },
     "OK", "CPUDESCR", 0, "CPUSPEED", 0},
    // The first row's choice, N chosen: on the option chosen; the focus left on Y counts for nothing.
    {"xcputablwiz", true,
     [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "xprocdspl"); }, "OK", "Option2",
     0, "Option1", 0},
    {"ycputablwiz", true,
     [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "yprocdspl"); }, "OK", "Option2",
     0, "Option1", 0},
    {"runwizard", false, [](ReopenedWindowFocusTest& t) { t.action("mnuwiz")->trigger(); }, "cancel",
     "basename", -1, "wruntime", -1},
    {"mirunwiz1", false, [](ReopenedWindowFocusTest& t) { t.action("mnmiwiz")->trigger(); }, "cancel",
     "inpimage", 0, "inpimage", 1},
    {"merge", false, [](ReopenedWindowFocusTest& t) { t.action("mnmerge")->trigger(); }, "Command2",
     "mcnames", 0, "mcnames", 1},
    {"extract", false, [](ReopenedWindowFocusTest& t) { t.action("mnextract")->trigger(); }, "cancel",
     "Option1", 0, "kpxinf", -1},
};

TEST_F(ReopenedWindowFocusTest, EachOpeningStartsOnTheFirstField) {
    for (const Reopened& c : kReopened) {
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(std::string(c.window) + ", opening " + std::to_string(opening));
            std::string focus = "not opened";
            const auto inside = [&](QWidget* w) {
                focus = focusIn(w);
                pressByKeys(w, c.closeButton);
            };
            const QPointer<QWidget> w = inWindow(c, inside);
            // A window its button unloads is gone by now.
            EXPECT_TRUE(w.isNull() || !w->isVisible());
            EXPECT_EQ(focus, firstField(c));
        }
        hideOtherWindows();
    }
}

// A window closed by its close box with the focus in a field further on opens the next time on its
// first field all the same, that field's text selected: a digit typed at once replaces the text,
// and the field left last time is not touched.
TEST_F(ReopenedWindowFocusTest, AFieldLeftCountsForNothingAtTheNextOpening) {
    for (const Reopened& c : kReopened) {
        SCOPED_TRACE(c.window);
        const auto leave = [&](QWidget* w) {
            ASSERT_TRUE(makeActive(w));
            auto* later = named<QWidget>(w, c.later, c.laterIndex);
            ASSERT_NE(later, nullptr);
            ASSERT_TRUE(later->isVisible() && later->isEnabled());
            QTest::mouseClick(later, Qt::LeftButton);
            ASSERT_TRUE(later->hasFocus());
            QTest::keyClicks(later, "12");
            w->close();
        };
        std::string focus = "not opened";
        QString typed;
        bool wholeTextSelected = false;
        QString laterBefore, laterAfter;
        const auto again = [&](QWidget* w) {
            focus = focusIn(w);
            auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            wholeTextSelected = !first || first->selectedText() == first->text();
            auto* later = named<QLineEdit>(w, c.later, c.laterIndex);
            laterBefore = later ? later->text() : QString();
            QTest::keyClicks(nullptr, "7");
            typed = first ? first->text() : QString();
            laterAfter = later ? later->text() : QString();
            pressByKeys(w, c.closeButton);
        };
        for (const auto& inside :
             {std::function<void(QWidget*)>(leave), std::function<void(QWidget*)>(again)}) {
            inWindow(c, inside);
            // A window its close unloads is gone before the next opening.
            flushDeletes();
        }
        EXPECT_EQ(focus, firstField(c));
        EXPECT_TRUE(wholeTextSelected);
        if (!QString(c.field).startsWith("Option")) {
            EXPECT_EQ(typed.toStdString(), "7");
        }
        EXPECT_EQ(laterAfter.toStdString(), laterBefore.toStdString());
        hideOtherWindows();
    }
}

// A window of its own left open with the focus in a field further on, brought up again from its
// menu item: it comes up where the person left it, as a window switched back to does. The
// calibration screen's item loads it afresh with the targets it prepares: that one starts on its
// first field, that field's text selected.
struct OpenAgain {
    const char* item;
    const char* window;
    const char* field;
    int index;
    const char* later;
    int laterIndex;
    bool loadedAfresh;
};

const OpenAgain kOpenAgain[] = {
    {"mnuwiz", "runwizard", "basename", -1, "wruntime", -1, false},
    {"mnmiwiz", "mirunwiz1", "inpimage", 0, "inpimage", 1, false},
    {"mnumi", "multiim", "inpimage", 0, "CPUSPEED", -1, false},
    {"mnmerge", "merge", "mcnames", 0, "mcnames", 1, false},
    {"mnextract", "extract", "Option1", 0, "kpxinf", -1, false},
    {"mnbuild", "build2", "cpudescr", -1, "CPUSPEED", -1, false},
    {"mnucalib", "calibrat", "ctarg", 0, "maxd", 0, true},
};

TEST_F(ReopenedWindowFocusTest, TheMenuItemAgainBringsAnOpenWindowUpWhereItsFocusWasLeft) {
    for (const OpenAgain& c : kOpenAgain) {
        SCOPED_TRACE(c.window);
        action(c.item)->trigger();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(makeActive(w));
        auto* later = named<QLineEdit>(w, c.later, c.laterIndex);
        ASSERT_NE(later, nullptr);
        QTest::mouseClick(later, Qt::LeftButton);
        ASSERT_TRUE(later->hasFocus());
        // To the main window's menu, and the item again.
        ASSERT_TRUE(makeActive(window.get()));
        action(c.item)->trigger();
        ASSERT_EQ(shownWindow(c.window), w);
        const QString laterText = later->text();
        auto* first = named<QWidget>(w, c.field, c.index);
        ASSERT_NE(first, nullptr);
        auto* firstEdit = qobject_cast<QLineEdit*>(first);
        const QString firstText = firstEdit ? firstEdit->text() : QString();
        EXPECT_EQ(focusIn(w), (c.loadedAfresh ? first : later)->objectName().toStdString());
        QTest::keyClicks(nullptr, "7");
        if (c.loadedAfresh) {
            if (firstEdit) {
                EXPECT_EQ(firstEdit->text().toStdString(), "7");
            }
            EXPECT_EQ(later->text().toStdString(), laterText.toStdString());
        } else {
            EXPECT_NE(later->text().toStdString(), laterText.toStdString());
            if (firstEdit) {
                EXPECT_EQ(firstEdit->text().toStdString(), firstText.toStdString());
            }
        }
        hideOtherWindows();
    }
}

// A window minimised and restored is the same window coming back, not one brought up: the focus is
// where the person left it, in a field further on, and the screen in front of the main window
// stays in front.
TEST_F(ReopenedWindowFocusTest, ARestoredWindowKeepsTheFocusWhereItWasLeft) {
    const auto restoredKeeps = [&](QWidget* w, QWidget* later) {
        QTest::mouseClick(later, Qt::LeftButton);
        ASSERT_TRUE(later->hasFocus());
        const QString laterText = later->property("text").toString();
        const Qt::WindowStates states = w->windowState();
        w->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->isMinimized(); }, 1000));
        w->setWindowState(states & ~Qt::WindowMinimized);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isMinimized(); }, 1000));
        EXPECT_EQ(focusIn(w), later->objectName().toStdString());
        EXPECT_EQ(later->property("text").toString().toStdString(), laterText.toStdString());
    };
    for (const OpenAgain& c : kOpenAgain) {
        SCOPED_TRACE(c.window);
        action(c.item)->trigger();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(makeActive(w));
        auto* later = named<QLineEdit>(w, c.later, c.laterIndex);
        ASSERT_NE(later, nullptr);
        restoredKeeps(w, later);
        hideOtherWindows();
    }
    {
        SCOPED_TRACE("the main window with the LPAR screen in front");
        action("mnscr3")->trigger();
        QApplication::processEvents();
        auto* lpar = window->findChild<QWidget*>("screen3s");
        ASSERT_NE(lpar, nullptr);
        auto* weight = named<QLineEdit>(lpar, "lpwt", 1);
        ASSERT_NE(weight, nullptr);
        ASSERT_TRUE(weight->isVisible());
        restoredKeeps(window.get(), weight);
    }
}

// The Select LPARs window of a multi-image Run comes up once for each image: for the second image
// too it opens on the first LPAR's choice (N chosen), after the first image's OK.
TEST_F(ReopenedWindowFocusTest, SelectLparsOpensOnTheFirstYForEveryImage) {
    action("mnumi")->trigger();
    QWidget* s = shownWindow("multiim");
    ASSERT_NE(s, nullptr);
    const auto text = [](const std::string& path) { return QString::fromStdString(path); };
    named<QLineEdit>(s, "inpimage", 0)->setText(text(imageFile("i1.sim", "SYSA", "SYSB", 20)));
    named<QLineEdit>(s, "inpimage", 1)->setText(text(imageFile("i2.sim", "SYSB", "SYSA", 10)));
    named<QLineEdit>(s, "outpimage", 0)->setText(text((root / "outa").string()));
    named<QLineEdit>(s, "outpimage", 1)->setText(text((root / "outb").string()));
    named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
    named<QLineEdit>(s, "CPUSPEED")->setText("100");
    named<QLineEdit>(s, "NUMCPUS")->setText("4");
    std::vector<std::string> focus;
    ModalScript script;
    script.answers["incllpar"] = [&](QWidget* d) {
        focus.push_back(focusIn(d));
        pressByKeys(d, "Command1");
    };
    script.answers["milpar"] = [](QWidget* d) { pressByKeys(d, "Command1"); };
    QTest::mouseClick(named<QPushButton>(s, "Run"), Qt::LeftButton);
    EXPECT_EQ(focus, (std::vector<std::string>{"Option2_1", "Option2_1"}));
}

} // namespace
} // namespace quellsim::test
