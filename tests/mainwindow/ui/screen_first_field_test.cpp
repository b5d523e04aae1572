// Where the keys a person types at once land on a definition screen that comes up. Opened for the
// first time, and after File > Open has put another model on it, the screen starts on its first
// field, its text selected, and the field left before is not passed through on the way. Brought
// up again from its menu item (after another screen, or while it is in front) and after a run,
// it comes up where the person left it, deep in a row on a later page, as every window a person
// switches back to does, with the text there selected as on its first arrival.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "model/model_file.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/modal_script.h"
#include "support/shown_window.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// How the screen comes up.
enum class Way {
    StartUp,        // the program starts on it
    Menu,           // its menu item, the first time
    MenuAgain,      // its menu item, another screen's, and its own again
    ItemInFront,    // its menu item again while it is the screen in front
    AfterRunReturn, // a Single Run, ended with the run monitor's Return
    AfterOpen,      // another screen's menu item, File > Open of another model, its own item
    OpenInFront     // File > Open of another model while it is the screen in front
};

// Whether the way puts the screen on its first field (the screen opened or another model on it),
// rather than where the person left it.
bool startsOnFirstField(Way way) {
    return way == Way::StartUp || way == Way::Menu || way == Way::AfterOpen || way == Way::OpenInFront;
}

struct Control {
    const char* name;
    int index;
};
const Control kNowhere{nullptr, -1};

struct Case {
    Way way;
    const char* item; // the menu item that shows the screen (the configuration screen's at start-up
                      // and for a run)
    const char* screen;
    Control first; // its first field, where typing lands
    int nexts;     // pages turned with Next before the focus is left
    Control left;  // where a person leaves the focus before the screen comes up again
};

// The start-up model has 22 workloads and 18 LPARs of each type: the workload and LPAR screens
// have a second page, whose last row is where the focus is left (LPAR 18's weight or MIPS).
// File > Open reads a model of the same shape.
const Case kCases[] = {
    {Way::StartUp, "mnscr1", "screen1s", {"TITLE", -1}, 0, kNowhere},
    {Way::Menu, "mnscr2", "screen2s", {"wklname", 0}, 0, kNowhere},
    {Way::Menu, "mnscr3", "screen3s", {"lpohper", -1}, 0, kNowhere},
    // The specialty screens: the availability Y of the configuration screens, the first path
    // length (the name beside it is locked), the LPAR overhead.
    {Way::Menu, "mnxConfig", "xconfig", {"Option1", -1}, 0, kNowhere},
    {Way::Menu, "mnXWklds", "xworkl", {"plnth", 0}, 0, kNowhere},
    {Way::Menu, "mnXLPARs", "xlparscr", {"lpohper", -1}, 0, kNowhere},
    {Way::Menu, "mnYconfig", "yconfig", {"Option1", -1}, 0, kNowhere},
    {Way::Menu, "mnYWklds", "yworkl", {"plnth", 0}, 0, kNowhere},
    {Way::Menu, "mnylpars", "ylparscr", {"lpohper", -1}, 0, kNowhere},
    {Way::MenuAgain, "mnscr1", "screen1s", {"TITLE", -1}, 0, {"REPINTERV", -1}},
    {Way::MenuAgain, "mnscr2", "screen2s", {"wklname", 0}, 1, {"numterm", 1}},
    {Way::MenuAgain, "mnscr3", "screen3s", {"lpohper", -1}, 1, {"lpwt", 2}},
    {Way::MenuAgain, "mnxConfig", "xconfig", {"Option1", -1}, 0, {"CPUSPEED", -1}},
    {Way::MenuAgain, "mnXWklds", "xworkl", {"plnth", 0}, 1, {"plnth", 1}},
    {Way::MenuAgain, "mnXLPARs", "xlparscr", {"lpohper", -1}, 1, {"LPMIPS", 2}},
    {Way::MenuAgain, "mnYconfig", "yconfig", {"Option1", -1}, 0, {"numcpus", -1}},
    {Way::MenuAgain, "mnYWklds", "yworkl", {"plnth", 0}, 1, {"plnth", 1}},
    {Way::MenuAgain, "mnylpars", "ylparscr", {"lpohper", -1}, 1, {"lpwt", 2}},
    // LPAR 15's weight, on the first page.
    {Way::ItemInFront, "mnscr3", "screen3s", {"lpohper", -1}, 0, {"lpwt", 14}},
    {Way::ItemInFront, "mnscr1", "screen1s", {"TITLE", -1}, 0, {"numlpars", -1}},
    {Way::AfterRunReturn, "mnscr1", "screen1s", {"TITLE", -1}, 0, {"REPINTERV", -1}},
    {Way::AfterOpen, "mnscr1", "screen1s", {"TITLE", -1}, 0, {"REPINTERV", -1}},
    // File > Open shows the configuration screen.
    {Way::OpenInFront, "mnscr1", "screen1s", {"TITLE", -1}, 0, {"REPINTERV", -1}},
    {Way::AfterOpen, "mnscr2", "screen2s", {"wklname", 0}, 1, {"numterm", 1}},
    {Way::AfterOpen, "mnscr3", "screen3s", {"lpohper", -1}, 1, {"lpwt", 2}},
    {Way::AfterOpen, "mnxConfig", "xconfig", {"Option1", -1}, 0, {"CPUSPEED", -1}},
    {Way::AfterOpen, "mnXWklds", "xworkl", {"plnth", 0}, 1, {"plnth", 1}},
    {Way::AfterOpen, "mnXLPARs", "xlparscr", {"lpohper", -1}, 1, {"LPMIPS", 2}},
    {Way::AfterOpen, "mnYconfig", "yconfig", {"Option1", -1}, 0, {"numcpus", -1}},
    {Way::AfterOpen, "mnYWklds", "yworkl", {"plnth", 0}, 1, {"plnth", 1}},
    {Way::AfterOpen, "mnylpars", "ylparscr", {"lpohper", -1}, 1, {"lpwt", 2}},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.screen;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* ways[] = {"start_up",  "menu",       "menu_again",   "item_in_front",
                                 "after_run", "after_open", "open_in_front"};
    return std::string(info.param.screen) + "_" + ways[static_cast<int>(info.param.way)];
}

// The text a field shows; a combo box's is its edit text, an option button has none.
QString textOf(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return {};
}

class ScreenFirstFieldTest : public ShellTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        Model m = makeModel(2, 100, 0.01, 2);
        for (int type : {kGeneralType, kXetaType, kYotaType})
            for (int i = 1; i <= 18; ++i)
                addLpar(m, type, 1, 50, i == 1 ? 0 : 20);
        m.xeta.available = 1;
        m.xeta.cpuDescription = "Q118-K40";
        m.xeta.cpuCount = 1;
        m.xeta.lparRows = 18;
        m.yota.available = 1;
        m.yota.cpuDescription = "Q118-K40";
        m.yota.cpuCount = 1;
        m.yota.lparRows = 18;
        for (int w = 1; w <= 22; ++w)
            addWorkload(m, {.type = "S", .pathLength = 1, .arrivalRate = 1});
        ASSERT_FALSE(writeModelFile(m, defaultSim()).has_value());
        // Another model of the same shape, which every field shows differently.
        m.configuration.title = "Another model";
        m.configuration.secondsPerReport = 5;
        m.xeta.cpuSpeed = 300;
        m.yota.cpuCount = 2;
        for (int type : {kGeneralType, kXetaType, kYotaType})
            for (int i = 1; i <= 18; ++i)
                lparTable(m, type)[i].weight = 30;
        for (int w = 1; w <= 22; ++w) {
            m.workloads[w].userCount = 7;
            m.workloads[w].xetaPathLength = 0.5;
            m.workloads[w].yotaPathLength = 0.5;
        }
        ASSERT_FALSE(writeModelFile(m, anotherModel()).has_value());
        startMaximised();
        ASSERT_TRUE(makeActive(window.get()));
        port.messages.clear();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }
    void show(const char* item) {
        action(item)->trigger();
        QApplication::processEvents();
    }
    QWidget* screen(const Case& c) { return window->findChild<QWidget*>(c.screen); }
    std::filesystem::path anotherModel() const { return root / "another.sim"; }
};

TEST_P(ScreenFirstFieldTest, TypingLandsOnTheFirstFieldOfANewModelElseWhereThePersonWas) {
    const Case& c = GetParam();
    if (c.way != Way::StartUp)
        show(c.item);
    QPointer<QWidget> left;
    if (c.left.name) {
        for (int i = 0; i < c.nexts; ++i)
            QTest::mouseClick(named<QPushButton>(screen(c), "Next"), Qt::LeftButton);
        left = named<QWidget>(screen(c), c.left.name, c.left.index);
        ASSERT_NE(left, nullptr);
        ASSERT_TRUE(left->isVisible());
        // A combo box takes the click on its text.
        auto* combo = qobject_cast<QComboBox*>(left.data());
        QTest::mouseClick(combo ? combo->lineEdit() : left.data(), Qt::LeftButton);
        ASSERT_TRUE(left->hasFocus());
    }
    const bool firstField = startsOnFirstField(c.way);
    // The field left must not take the focus on the way to the first field: its rules would run
    // as if the person had gone there (a weight's marks the model changed).
    bool leftPassed = false;
    // Watches for as long as this test's locals live (the fixture's window outlives them).
    QObject watching;
    QObject::connect(qApp, &QApplication::focusChanged, &watching, [&](QWidget*, QWidget* now) {
        if (left && now == left)
            leftPassed = true;
    });

    const char* other = std::string(c.item) == "mnscr2" ? "mnscr3" : "mnscr2";
    switch (c.way) {
    case Way::StartUp:
    case Way::Menu:
        break;
    case Way::MenuAgain:
        show(other);
        show(c.item);
        break;
    case Way::ItemInFront:
        show(c.item);
        break;
    case Way::AfterRunReturn: {
        // Run from the Workloads screen; the monitor's Return brings the configuration screen.
        show("mnscr2");
        show("mnsrun");
        QPointer<QWidget> monitor = shownWindow("srunfRMM");
        ASSERT_NE(monitor, nullptr);
        auto* back = named<QPushButton>(monitor, "breturn");
        ASSERT_TRUE(back && back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
        // Return unloads the monitor.
        ASSERT_TRUE(monitor.isNull() || !monitor->isVisible());
        ASSERT_TRUE(makeActive(window.get()));
        break;
    }
    case Way::AfterOpen:
    case Way::OpenInFront:
        if (c.way == Way::AfterOpen)
            show(other);
        // What the person left is not saved (a page turned marks the model changed).
        if (app().model.changed == 1)
            port.answers = {Answer::No};
        dialogs.answers = {anotherModel().string()};
        show("mnopen");
        ASSERT_EQ(app().model.fileName, anotherModel().string());
        if (c.way == Way::AfterOpen)
            show(c.item);
        break;
    }
    QWidget* s = screen(c);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isVisible());
    ASSERT_EQ(window->mdiArea()->activeSubWindow()->widget(), s);
    QWidget* field = named<QWidget>(s, c.first.name, c.first.index);
    ASSERT_NE(field, nullptr);
    const QString fieldText = textOf(field);
    const QString leftText = left ? textOf(left) : QString();

    QWidget* focus = QApplication::focusWidget();
    QWidget* expected = firstField ? field : left.data();
    EXPECT_EQ(focus, expected) << "the focus is on "
                               << (focus ? focus->objectName().toStdString() : "nothing");
    // Typed at once, with no click or Tab first, the keys replace the first field's text, or go
    // into the field the person left, and nowhere else.
    QTest::keyClicks(nullptr, "7");
    if (firstField) {
        EXPECT_FALSE(leftPassed) << c.left.name << " took the focus on the way";
        if (qobject_cast<QLineEdit*>(field)) {
            EXPECT_EQ(textOf(field).toStdString(), "7");
        }
        if (left) {
            EXPECT_EQ(textOf(left).toStdString(), leftText.toStdString()) << c.left.name << " changed";
        }
    } else {
        EXPECT_NE(textOf(left).toStdString(), leftText.toStdString()) << c.left.name << " took no key";
        EXPECT_EQ(textOf(field).toStdString(), fieldText.toStdString()) << c.first.name << " changed";
        // A screen that came forward has the text there selected, as on its first arrival: the key
        // replaces it. One already in front, never left, keeps the cursor where the person had it.
        if (c.way != Way::ItemInFront) {
            EXPECT_EQ(textOf(left).toStdString(), "7") << c.left.name << " kept its text beside the key";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, ScreenFirstFieldTest, ::testing::ValuesIn(kCases), caseName);

// The keys going elsewhere for a while and coming back to the main window: from a field's help, a
// file dialog, another program (the program's windows all inactive) or a window of the program,
// still open beside it or gone (Merge), they come back to the field they left, LPAR 15's weight
// here. After a run wizard has read its baseline into memory meanwhile, the screen in front shows
// another model: it comes up on its first field, also with the wizard still open beside it.
TEST_F(ScreenFirstFieldTest, KeysBackInTheMainWindowComeBackToTheFieldTheyLeftUnlessTheModelIsAnother) {
    show("mnscr3");
    QWidget* s = window->findChild<QWidget*>("screen3s");
    ASSERT_NE(s, nullptr);
    auto* weight = named<QLineEdit>(s, "lpwt", 14);
    auto* overhead = named<QLineEdit>(s, "lpohper");
    ASSERT_TRUE(weight && overhead);
    struct Away {
        const char* what;
        bool firstField;
    };
    const Away aways[] = {{"another program", false}, {"Merge left open", false},
                          {"field help", false},      {"a file dialog", false},
                          {"Merge", false},           {"a run wizard's baseline read", true}};
    for (const Away& away : aways) {
        SCOPED_TRACE(away.what);
        QTest::mouseClick(weight, Qt::LeftButton);
        ASSERT_TRUE(weight->hasFocus());
        const std::string what = away.what;
        if (what == "field help") {
            bool helped = false;
            QTimer::singleShot(0, [&] {
                if (QWidget* help = QApplication::activeModalWidget()) {
                    helped = true;
                    help->close();
                }
            });
            QTest::keyClick(weight, Qt::Key_F1);
            EXPECT_TRUE(helped);
        } else if (what == "a file dialog") {
            // A dialog of the toolkit with a field, as the file and print dialogs are.
            QDialog dialog(window.get());
            auto* name = new QLineEdit(&dialog);
            dialog.show();
            ASSERT_TRUE(makeActive(&dialog));
            QTest::keyClicks(name, "plan.sim");
            dialog.hide();
        } else if (what.rfind("Merge", 0) == 0) {
            show("mnmerge");
            QWidget* merge = shownWindow("merge");
            ASSERT_NE(merge, nullptr);
            ASSERT_TRUE(makeActive(merge));
            QTest::keyClicks(QApplication::focusWidget(), "a.txt");
            // Left open, the main window is clicked while it stays beside it.
            if (what == "Merge left open") {
                ASSERT_TRUE(makeActive(window.get()));
                ASSERT_TRUE(merge->isVisible());
            }
            QTest::mouseClick(named<QPushButton>(merge, "Command2"), Qt::LeftButton);
        } else if (what == "a run wizard's baseline read") {
            if (app().model.changed == 1)
                port.answers = {Answer::No};
            show("mnuwiz");
            QWidget* wizard = shownWindow("runwizard");
            ASSERT_NE(wizard, nullptr);
            ASSERT_TRUE(makeActive(wizard));
            named<QLineEdit>(wizard, "basename")->setText(QString::fromStdString(anotherModel().string()));
            ModalScript script;
            script.answers["ngrowth"] = [](QWidget* g) { g->close(); };
            QTest::mouseClick(named<QPushButton>(wizard, "tabldspl"), Qt::LeftButton);
            ASSERT_FALSE(script.seen.empty());
            ASSERT_EQ(app().model.configuration.title.trimmed(), "Another model");
            ASSERT_TRUE(wizard->isVisible());
        } else {
            // As the window system tells it: the program loses the keys, then its window does;
            // the program has them back before its window.
            QEvent deactivated(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &deactivated);
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
            ASSERT_FALSE(weight->hasFocus());
            QEvent activated(QEvent::ApplicationActivate);
            QCoreApplication::sendEvent(qApp, &activated);
        }
        ASSERT_TRUE(makeActive(window.get()));
        QWidget* focus = QApplication::focusWidget();
        QWidget* expected = away.firstField ? static_cast<QWidget*>(overhead) : weight;
        EXPECT_EQ(focus, expected) << "the focus is on "
                                   << (focus ? focus->objectName().toStdString() : "nothing");
        const QString weightBefore = weight->text(), overheadBefore = overhead->text();
        QTest::keyClicks(nullptr, "7");
        if (away.firstField) {
            EXPECT_EQ(overhead->text().toStdString(), "7");
            EXPECT_EQ(weight->text(), weightBefore);
        } else {
            EXPECT_EQ(overhead->text(), overheadBefore);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            EXPECT_EQ(weight->text(), weightBefore);
        }
    }
}

// After another model from the recent-file list, the LPAR screen beside the configuration screen
// (the child windows side by side) shows that model. A click into one of its fields brings it
// forward with the focus on that field, and that field is where the person is from then on: its
// help, closed, gives the keys back to it, as on a screen that showed no other model.
TEST_F(ScreenFirstFieldTest, AFieldClickedAfterARecentFileReadIsWhereTheKeysComeBack) {
    show("mnscr3");
    window->mdiArea()->tileSubWindows();
    QApplication::processEvents();
    // another.sim into the recent-file list, then the start-up model again.
    dialogs.answers = {anotherModel().string(), defaultSim().string()};
    show("mnopen");
    show("mnopen");
    ASSERT_EQ(app().model.fileName, defaultSim().string());
    QAction* recent = nullptr;
    for (const char* item : {"mnfname_0", "mnfname_1", "mnfname_2", "mnfname_3"})
        if (action(item)->isVisible() && action(item)->text().toStdString() == anotherModel().string())
            recent = action(item);
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    QApplication::processEvents();
    ASSERT_EQ(app().model.fileName, anotherModel().string());

    QWidget* s = window->findChild<QWidget*>("screen3s");
    ASSERT_TRUE(s && s->isVisible());
    ASSERT_NE(window->mdiArea()->activeSubWindow()->widget(), s);
    auto* overhead = named<QLineEdit>(s, "lpohper");
    auto* name = named<QLineEdit>(s, "lpnm", 0);
    ASSERT_TRUE(overhead && name);
    QTest::mouseClick(name, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(name->hasFocus());
    ASSERT_EQ(window->mdiArea()->activeSubWindow()->widget(), s);
    bool helped = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* help = QApplication::activeModalWidget()) {
            helped = true;
            help->close();
        }
    });
    QTest::keyClick(name, Qt::Key_F1);
    ASSERT_TRUE(helped);
    ASSERT_TRUE(makeActive(window.get()));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, name) << "the focus is on " << (focus ? focus->objectName().toStdString() : "nothing");
    const QString overheadBefore = overhead->text();
    QTest::keyClicks(nullptr, "7");
    EXPECT_EQ(overhead->text(), overheadBefore);
}

} // namespace
} // namespace quellsim::test
