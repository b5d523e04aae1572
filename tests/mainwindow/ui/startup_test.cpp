/*
 * Tests start-up: how layout factors and the workload limit follow from the screen's size and dots
 * per inch, the main window's caption and menu tree, and which model, help file and processor file
 * the program loads, including fallbacks when files are missing or damaged. Each ShellTest case
 * writes any files it needs, calls start() or startMaximised() to build the main window, and then
 * checks the model, the recent-file items and the messages recorded on the scripted port. The last
 * case checks what happens when the window is destroyed while a field has the focus.
 */
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include <set>
#include <string>
#include <vector>

#include "model/default_model.h"
#include "model/model_file.h"
#include "screens/general/general_screens.h"
#include "shell/field_conventions.h"
#include "shell/screen_scale.h"
#include "shell_fixture.h"
#include "support/shown_window.h"

namespace quellsim::test {
namespace {

// Looks for a title anywhere among the recorded messages, not at a fixed index, because some cases
// raise several errors whose order is not pinned down.
bool hasMessageTitled(const ScriptedUserPort& port, const std::string& title) {
    for (const auto& m : port.messages)
        if (m.title == title)
            return true;
    return false;
}

// Width in twips is pixels * 1440 / dpi, and the factor is that width over the 12288-twip design.
// For example, 1024 px at 96 dpi gives 15360 twips, a factor of 1.25 and a font of 9 * 1.25 =
// 11.25. The same width at 120 dpi gives exactly 12288 twips, so the factor is 1.0.
TEST(ScreenScaleTest, LayoutFactorsAndWorkloadLimitComeFromTheScreenWidth) {
    struct Case {
        double pixels, dpi;
        double factor, fontSize;
        int limit;
    } cases[] = {
        {1024, 96, 1.25, 11.25, 40},                                // 15360 twips
        {800, 144, 800 * 10.0 / 12288, 9 * 800 * 10.0 / 12288, 15}, // exactly 8000 twips
        {8001, 1440, 8001.0 / 12288, 9 * 8001.0 / 12288, 40},       // one twip wider
        {1024, 120, 1.0, 9.0, 40},                                  // 12288 twips: the design itself
    };
    for (const Case& c : cases) {
        // A 4:3 screen: the width decides.
        const ScreenScale s = screenScaleFor(c.pixels, c.pixels * 0.75, c.dpi);
        EXPECT_DOUBLE_EQ(s.horizontalFactor, c.factor) << c.pixels << " px at " << c.dpi;
        EXPECT_DOUBLE_EQ(s.verticalFactor, c.factor);
        EXPECT_DOUBLE_EQ(s.fontSize, c.fontSize);
        // The workload limit changes at 8000 twips: 800 px at 144 dpi is exactly 8000 twips and
        // gives 15, while 8001 px at 1440 dpi is 8001 twips and gives 40.
        EXPECT_EQ(workloadLimitFor(screenWidthTwips(c.pixels, c.dpi)), c.limit)
            << c.pixels << " px at " << c.dpi;
        // Whatever the screen's dots per inch, the whole design (12288 twips) spans the screen.
        EXPECT_NEAR(s.pixels(12288, s.horizontalFactor), c.pixels, 1e-6) << c.pixels << " px at " << c.dpi;
    }
    // The pixel ratios are checked apart from the factor cases: a 2048x1536 screen at 96 dpi gives
    // 2.0 for both.
    const ScreenScale s = screenScaleFor(2048, 1536, 96);
    EXPECT_DOUBLE_EQ(s.pixelWidthRatio, 2.0);
    EXPECT_DOUBLE_EQ(s.pixelHeightRatio, 2.0);
}

// On a screen wider than 4:3, or one whose task bar takes height, the usable height decides
// both factors, so the whole 9216-twip design height fits and proportions stay as designed.
TEST(ScreenScaleTest, AWideOrShortenedScreenTakesItsFactorFromTheUsableHeight) {
    struct Case {
        ScreenArea area;
        double factor;
    } cases[] = {
        {{1920, 1080, 1920, 1080, 96}, 1080 * 15.0 / 9216},  // 16:9
        {{1600, 1000, 1600, 1000, 96}, 1000 * 15.0 / 9216},  // 16:10
        {{1920, 1080, 1920, 1040, 96}, 1040 * 15.0 / 9216},  // with a task bar
        {{1024, 768, 1024, 768, 96}, 1.25},                  // 4:3: the width as before
        {{1280, 1024, 1280, 1024, 96}, 1280 * 15.0 / 12288}, // 5:4: still the width
    };
    // The cases agree with taking the smaller of the width factor (width twips / 12288) and the
    // height factor (usable height twips / 9216). At 1920x1080 and 96 dpi the width factor is
    // 28800/12288 ≈ 2.34 and the height factor is 16200/9216 ≈ 1.76, so the height wins. At
    // 1280x1024 the width gives 1.5625 against 1.667, so the width wins.
    for (const Case& c : cases) {
        const ScreenScale s = screenScaleFor(c.area);
        EXPECT_DOUBLE_EQ(s.horizontalFactor, c.factor) << c.area.width << "x" << c.area.availableHeight;
        EXPECT_DOUBLE_EQ(s.verticalFactor, c.factor);
        EXPECT_DOUBLE_EQ(s.fontSize, 9 * c.factor);
        // The design must fit inside the usable area both ways; the 1e-9 slack absorbs
        // floating-point rounding in the pixel conversion.
        EXPECT_LE(s.pixels(9216, s.verticalFactor), c.area.availableHeight + 1e-9);
        EXPECT_LE(s.pixels(12288, s.horizontalFactor), c.area.width + 1e-9);
        EXPECT_EQ(s.availableHeight, c.area.availableHeight);
    }
}

using StartupTest = ShellTest;

TEST_F(StartupTest, MainWindowCarriesTheCaptionAndEveryMenuItemByName) {
    Mdistart& w = start();
    EXPECT_EQ(w.objectName(), "mdistart");
    // While a child window is maximised, the frame's title also names the child, as in every
    // multiple-document frame.
    EXPECT_EQ(w.windowTitle().toStdString(),
              "Maradyne Solvane Quellsim for Quorix V3.2.15 - [Configuration Screen "
              "(1 of 3)  Config Filename = " +
                  defaultSim().string() + "]");

    // A caption of nullptr marks the recent-file items, whose text depends on the recent list, so
    // only where they sit is checked.
    struct MenuCase {
        const char* menu; // nullptr: a command on the bar itself
        const char* name;
        const char* caption;
    } items[] = {
        {"mnfile", "mnopen", "&Open"},
        {"mnfile", "mnsave", "&Save"},
        {"mnfile", "mnas", "Save &As"},
        {"mnfile", "mnfname_0", nullptr},
        {"mnfile", "mnfname_3", nullptr},
        {"mnrun", "mnsrun", "&Single Run"},
        {"mnrun", "mnmrun", "&Multiple Run"},
        {"mnrun", "mnucalib", "&Calibration Run"},
        {"mnrun", "mnuwiz", "&Run Wizard"},
        {"mnrun", "mnumi", "Multi &Image Run"},
        {"mnrun", "mnmiwiz", "Multi Image Run Wizard"},
        {nullptr, "mnscr1", "&Configuration"},
        {nullptr, "mnscr2", "&Workloads"},
        {nullptr, "mnscr3", "&LPAR"},
        {"mnxetas", "mnxConfig", "&XConfiguration"},
        {"mnxetas", "mnXWklds", "&XWorkloads"},
        {"mnxetas", "mnXLPARs", "XLPARs"},
        {"mnyotas", "mnYconfig", "&YConfiguration"},
        {"mnyotas", "mnYWklds", "&YWorkloads"},
        {"mnyotas", "mnylpars", "YLPARs"},
        {"mnedit", "mncopy", "Copy"},
        {"mnedit", "mncut", "Cut"},
        {"mnedit", "mninsert", "Insert"},
        {nullptr, "mnextract", "&Extract"},
        {nullptr, "mnbuild", "&Build"},
        {nullptr, "mnmerge", "&Merge"},
        {"mnview", "mntab", "&Expanded Tab"},
        {nullptr, "mnquit", "&Quit"},
        {"mnuhelp", "mnabout", "About QLS"},
        {"mnuhelp", "mnuh1", "Configuration Help"},
        {"mnuhelp", "mnuh2", "Workloads Help"},
        {"mnuhelp", "mnuh3", "LPAR Help"},
        {"mnuhelp", "mnxhelp", "XETAs Help"},
        {"mnuhelp", "mnyhlp", "YOTAs Help"},
        {"mnuhelp", "mnehlp", "Edit Help"},
        {"mnuhelp", "mnurhelp", "Run Options Help"},
        {"mnuhelp", "mnehelp", "Extract Help"},
        {"mnuhelp", "mnubuild", "Build Help"},
        {"mnuhelp", "mnuview", "View Help"},
        {"mnuhelp", "mnuhr", "Output Help"},
    };
    for (const MenuCase& c : items) {
        QAction* a = action(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        if (c.caption) {
            EXPECT_EQ(a->text().toStdString(), c.caption) << c.name;
        }
        // Each item must belong directly to the named menu, or to the bar itself, not to some
        // nested submenu.
        QWidget* owner = c.menu ? static_cast<QWidget*>(w.findChild<QMenu*>(c.menu)) : w.menuBar();
        ASSERT_NE(owner, nullptr) << c.menu;
        EXPECT_TRUE(owner->actions().contains(a)) << c.name << " not in " << (c.menu ? c.menu : "the bar");
    }
    struct BarMenu {
        const char* name;
        const char* caption;
    } menus[] = {{"mnfile", "&File"}, {"mnrun", "&Run"},   {"mnxetas", "&XETAs"}, {"mnyotas", "&YOTAS"},
                 {"mnedit", "&Edit"}, {"mnview", "&View"}, {"mnuhelp", "&Help"}};
    // Every top-level menu is found by object name, and its title and place on the bar are
    // checked.
    for (const BarMenu& m : menus) {
        auto* menu = w.findChild<QMenu*>(m.name);
        ASSERT_NE(menu, nullptr) << m.name;
        EXPECT_EQ(menu->title().toStdString(), m.caption);
        EXPECT_TRUE(w.menuBar()->actions().contains(menu->menuAction())) << m.name;
    }
}

// default.sim is written into the program folder before start(), so start-up reads these values
// instead of the built-in model.
TEST_F(StartupTest, DefaultSimInTheProgramFolderIsTheModel) {
    Model m;
    SetUpDefaultModel(m);
    m.configuration.title = "FROM THE PROGRAM FOLDER";
    m.configuration.cpuSpeed = 77.5;
    ASSERT_FALSE(writeModelFile(m, defaultSim()).has_value());

    start();
    // The streamed title is evaluated only when the expectation fails, that is when a message
    // exists, so front() never sees an empty list.
    EXPECT_TRUE(port.messages.empty()) << port.messages.front().title;
    EXPECT_EQ(app().model.configuration.title.trimmed(), "FROM THE PROGRAM FOLDER");
    EXPECT_DOUBLE_EQ(app().model.configuration.cpuSpeed, 77.5);
    EXPECT_EQ(app().model.changed, 0);
    EXPECT_EQ(app().model.fileName, defaultSim().string());
    // After start-up the current directory is the program folder.
    EXPECT_EQ(std::filesystem::path(QDir::currentPath().toStdString()), programFolder);
    // The file read is the one recent file, with its check mark.
    EXPECT_EQ(app().recent.count, 1);
    EXPECT_TRUE(action("mnfname_0")->isVisible());
    EXPECT_TRUE(action("mnfname_0")->isChecked());
    EXPECT_EQ(action("mnfname_0")->text().toStdString(), defaultSim().string());
    EXPECT_FALSE(action("mnfname_1")->isVisible());
    EXPECT_EQ(app().help.fileMissing, 0);
    EXPECT_EQ(app().processors.fileMissing, 0);
}

// With no default.sim, start-up reports one open error and keeps the built-in model, with its
// filename still set to the default.sim path.
TEST_F(StartupTest, WithoutDefaultSimTheBuiltInModelIsShownUnchanged) {
    start();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + defaultSim().string() + ">");
    EXPECT_EQ(app().model.configuration.title.trimmed(), "DEFAULT");
    EXPECT_EQ(app().model.configuration.cpuDescription.trimmed(), "Q118-K40");
    EXPECT_DOUBLE_EQ(app().model.configuration.cpuSpeed, 63.0);
    EXPECT_EQ(app().model.workloads[1].name.trimmed(), "High");
    EXPECT_EQ(app().model.changed, 0);
    EXPECT_EQ(app().model.fileName, defaultSim().string());
    // The file that failed to open does not join the recent list, so all four recent-file items
    // stay hidden.
    EXPECT_EQ(app().recent.count, 0);
    for (const char* item : {"mnfname_0", "mnfname_1", "mnfname_2", "mnfname_3"})
        EXPECT_FALSE(action(item)->isVisible()) << item;
    EXPECT_EQ(app().view.expandedTab, 0);
    EXPECT_EQ(app().picker.directoryChosen, 0);
    EXPECT_EQ(app().rows.workload, -1);
    EXPECT_EQ(app().rows.lpar, -1);
    EXPECT_GT(app().scale.horizontalFactor, 0.0);

    // The configuration screen is in front, maximised, titled after the default.sim path.
    auto* screen1 = app().screens->find<Screen1s>();
    ASSERT_NE(screen1, nullptr);
    EXPECT_EQ(screen1->windowTitle().toStdString(),
              "Configuration Screen (1 of 3)  Config Filename = " + defaultSim().string());
    EXPECT_EQ(app().screens->find<Screen2s>()->windowTitle().toStdString(),
              "Workloads Screen (2 of 3)  Config Filename = " + defaultSim().string());
    EXPECT_EQ(app().screens->find<Screen3s>()->windowTitle().toStdString(),
              "LPAR Screen (3 of 3)  Config Filename = " + defaultSim().string());
    // The screen's parent must be its MDI child window; qobject_cast returns null for anything
    // else, which the next assertion catches.
    auto* sub = qobject_cast<QMdiSubWindow*>(screen1->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), sub);
}

TEST_F(StartupTest, OnlyTheConfigurationScreenIsUpAndCtrlTabReachesOnlyScreensShown) {
    start();
    window->show();
    QApplication::processEvents();
    QMdiArea* area = window->mdiArea();
    // Lists the object names of the visible child windows, in subWindowList order.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible())
                names.push_back(sub->widget()->objectName().toStdString());
        return names;
    };
    // Steps forward twice the number of child windows, so every reachable window is visited
    // wherever the cycle starts. A set drops repeats and order.
    const auto reachedByCtrlTab = [&] {
        std::set<std::string> names;
        for (qsizetype i = 0; i < 2 * area->subWindowList().size(); ++i) {
            area->activateNextSubWindow();
            if (QMdiSubWindow* sub = area->activeSubWindow())
                names.insert(sub->widget()->objectName().toStdString());
        }
        return names;
    };
    EXPECT_GE(area->subWindowList().size(), 3) << "the definition screens are loaded at start-up";
    EXPECT_EQ(shown(), std::vector<std::string>{"screen1s"});
    EXPECT_EQ(reachedByCtrlTab(), std::set<std::string>{"screen1s"});

    // A menu item shows its screen; a refused one stays out of reach.
    ASSERT_EQ(app().model.xeta.available, 0);
    port.messages.clear();
    // The built-in model has no XETA type, so the XETA LPAR item only warns. Its screen must stay
    // out of the Ctrl+Tab set checked below.
    action("mnXLPARs")->trigger();
    EXPECT_EQ(port.messages.size(), 1u);
    action("mnscr2")->trigger();
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), "screen2s");
    EXPECT_EQ(reachedByCtrlTab(), (std::set<std::string>{"screen1s", "screen2s"}));
    EXPECT_EQ(shown().size(), 2u);

    // A screen first shown maximised comes back to the size of its controls when restored, not
    // to a bare title bar.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->isVisible())
            continue;
        sub->showNormal();
        QApplication::processEvents();
        const QRect controls = sub->widget()->childrenRect();
        // The window's height must reach the bottom of its controls, capped at half the viewport
        // so a small work area cannot fail the check. A window restored to a bare title bar would
        // fall below both.
        EXPECT_GE(sub->widget()->height(), std::min(controls.bottom(), area->viewport()->height() / 2))
            << sub->widget()->objectName().toStdString();
    }
}

// A zero time interval makes the reader refuse the file. Start-up then falls back to the built-in
// model, whose interval is 0.01, and leaves the recent list empty.
TEST_F(StartupTest, ADamagedDefaultSimIsReportedAndTheBuiltInModelUsed) {
    Model m;
    SetUpDefaultModel(m);
    m.configuration.title = "DAMAGED";
    m.configuration.timeInterval = 0; // refused by the reader
    ASSERT_FALSE(writeModelFile(m, defaultSim()).has_value());
    start();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "ERROR OPENING <" + defaultSim().string() + ">");
    EXPECT_EQ(app().model.configuration.title.trimmed(), "DEFAULT");
    EXPECT_DOUBLE_EQ(app().model.configuration.timeInterval, 0.01);
    EXPECT_EQ(app().recent.count, 0);
}

// File > Save with the built-in model writes to the default.sim path. The file is read back with
// ReadModelFile to show it is a readable model.
TEST_F(StartupTest, File_SaveWritesTheBuiltInModelToTheDefaultPath) {
    start();
    port.messages.clear();
    action("mnsave")->trigger();
    ASSERT_TRUE(std::filesystem::exists(defaultSim()));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "Save Model");
    EXPECT_EQ(port.messages[0].text, "Model Successfully Saved as " + defaultSim().string());
    Model back;
    back.fileName = defaultSim().string();
    ASSERT_TRUE(ReadModelFile(back, port).ok);
    EXPECT_EQ(back.configuration.title.trimmed(), "DEFAULT");
}

// Both data files are removed from the data folder. Each raises its own open error, and the order
// of the errors is not asserted.
TEST_F(StartupTest, MissingDataFilesAreReportedAndStartUpGoesOn) {
    std::filesystem::remove(dataFolder / "QLSMOD.HLP");
    std::filesystem::remove(dataFolder / "CPUMIPSZ.DAT");
    start();
    EXPECT_TRUE(hasMessageTitled(port, "ERROR OPENING <" + (dataFolder / "QLSMOD.HLP").string() + ">"));
    EXPECT_TRUE(hasMessageTitled(port, "ERROR OPENING <" + (dataFolder / "CPUMIPSZ.DAT").string() + ">"));
    EXPECT_EQ(app().help.fileMissing, 1);
    EXPECT_EQ(app().processors.fileMissing, 1);
    EXPECT_EQ(app().model.configuration.title.trimmed(), "DEFAULT");

    // Help now answers that its file is missing, and no viewer opens.
    port.messages.clear();
    // With the help file missing, a help item only gives this one message.
    action("mnuh1")->trigger();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "HELP");
    EXPECT_EQ(port.messages[0].text, "HELP File not found!");
}

// A help file in the start folder is used instead of the data-folder copy. line(2) is the second
// line written here, so lines count from 1.
TEST_F(StartupTest, DataFilesInTheStartFolderComeFirst) {
    writeFile(root / "QLSMOD.HLP", "<cat\r\nCONFIGUR From the start folder\r\nbody\r\n");
    start();
    ASSERT_GE(app().help.lineCount(), 2);
    EXPECT_EQ(TrimTrailingBlanks(app().help.line(2)), "CONFIGUR From the start folder");
}

// The program going with the focus in a field of a definition screen: the field runs no leaving
// rule on the way out. The LPAR count box's, with another count typed, would bring up the LPAR
// screen in a work area being taken apart.
TEST_F(StartupTest, TheProgramGoingRunsNoLeavingRuleOfTheFieldWithTheFocus) {
    startMaximised();
    ASSERT_TRUE(makeActive(window.get()));
    action("mnscr1")->trigger();
    auto* s1 = app().screens->find<Screen1s>();
    ASSERT_NE(s1, nullptr);
    s1->numlpars()->setFocus();
    ASSERT_TRUE(s1->numlpars()->hasFocus());
    // The count is changed without leaving the box, so its leaving rule would still be pending
    // when the window goes.
    s1->numlpars()->setEditText("5");
    // Spies on the lostFocus signal of the field-conventions object attached to the box; any
    // leaving rule would be triggered through it.
    QSignalSpy left(FieldConventions::of(s1->numlpars()), &FieldConventions::lostFocus);
    // Destroys the main window while the box still has the focus.
    window.reset();
    EXPECT_EQ(left.count(), 0);
}

} // namespace
} // namespace quellsim::test
