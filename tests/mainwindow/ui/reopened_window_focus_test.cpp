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

// A window, what opens it, the button a person closes it with, and its first field.
struct Reopened {
    const char* window;
    bool modal; // shown modally by `open`, which returns once it is closed
    void (*open)(ReopenedWindowFocusTest&);
    const char* closeButton;
    const char* field;
    int index;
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
     "OK", "lpgr1", 0},
    {"cputablwiz", true, [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "procdspl"); },
     "OK", "CPUDESCR", 0},
    {"xcputablwiz", true,
     [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "xprocdspl"); }, "OK", "Option1",
     0},
    {"ycputablwiz", true,
     [](ReopenedWindowFocusTest& t) { t.fromWindow("mnmiwiz", "mirunwiz1", "yprocdspl"); }, "OK", "Option1",
     0},
    {"runwizard", false, [](ReopenedWindowFocusTest& t) { t.action("mnuwiz")->trigger(); }, "cancel",
     "basename", -1},
    {"mirunwiz1", false, [](ReopenedWindowFocusTest& t) { t.action("mnmiwiz")->trigger(); }, "cancel",
     "inpimage", 0},
    {"merge", false, [](ReopenedWindowFocusTest& t) { t.action("mnmerge")->trigger(); }, "Command2",
     "mcnames", 0},
    {"extract", false, [](ReopenedWindowFocusTest& t) { t.action("mnextract")->trigger(); }, "cancel",
     "Option1", 0},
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
            if (c.modal) {
                ModalScript script;
                script.answers[c.window] = inside;
                c.open(*this);
                EXPECT_EQ(script.seen, std::vector<QString>{c.window});
            } else {
                c.open(*this);
                QPointer<QWidget> w = shownWindow(c.window);
                ASSERT_NE(w, nullptr);
                inside(w);
                // A window its button unloads is gone by now.
                EXPECT_TRUE(w.isNull() || !w->isVisible());
            }
            const QString expected =
                c.index < 0 ? QString(c.field) : QString("%1_%2").arg(c.field).arg(c.index);
            EXPECT_EQ(focus, expected.toStdString());
        }
        hideOtherWindows();
    }
}

// The Select LPARs window of a multi-image Run comes up once for each image: for the second image
// too it opens on the first Y, after the first image's OK.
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
    EXPECT_EQ(focus, (std::vector<std::string>{"Option1_1", "Option1_1"}));
}

} // namespace
} // namespace quellsim::test
