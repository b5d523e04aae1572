// The file pickers and processor grids of the program's windows, opened and folded as a person does
// it, on the screen the offscreen platform was given: what the window showed stays where it was, so
// that a click aimed at a field or an S button lands on it, and the window lies within the screen
// (below the main window's menu bar where it is a tool window of it) all along, also on a folder of
// the long scenario names the run wizard writes.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "modelbuild/ui/build2.h"
#include "shell/file_picker.h"
#include "shell/tool_window.h"
#include "shell_fixture.h"
#include "support/shown_window.h"
#include "support/still_places.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

std::string screenSize() {
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

class PickerRoomTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shipped processor table: the grids have more rows than they show.
        useShippedProcessorTable();
        startMaximised();
        // A baseline's scenarios as the run wizard names them, two differing only at their ends.
        plans = root / "plans";
        std::filesystem::create_directories(plans / "capacity_plans_2027_second_half");
        const std::string stem =
            "capacity_plan_production_baseline_2027.CPU#1.Q334-V20 XETA MODEL 4 EXTENDED";
        for (const std::string& name :
             {stem + ".Quarterly4@12.5%-Growth #1", stem + ".Quarterly4@12.5%-Growth #2",
              stem + " MEMORY FEATURE.Quarterly4@12.5%-Growth #5", std::string("a")})
            for (const char* kind : {".SIM", ".RPT", ".txt"})
                writeFile(plans / (name + kind), "");
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    // The window lies within the part of the screen it may use: a maximised one within the
    // screen's usable area, menu bar or not.
    static ::testing::AssertionResult withinItsArea(QWidget* window) {
        const QRect area = window->isMaximized() ? window->screen()->availableGeometry() : usableArea(window);
        if (area.contains(window->frameGeometry()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window " << rectText(window->frameGeometry()) << " is not within " << rectText(area);
    }

    // Opens the picker or grid by a click on its S button, then folds it: by Escape, and by a
    // pick with the mouse. Nothing shown before moves at either step, and the window stays in its
    // area.
    void openAndFold(QWidget* screen, const char* button, int index, const std::string& step) {
        SCOPED_TRACE(step + " at " + screenSize());
        QWidget* window = screen->window();
        auto* opener = named<QPushButton>(screen, button, index);
        ASSERT_NE(opener, nullptr);
        FilePicker* picker = screen->findChild<FilePicker*>();
        const bool grid = std::string(button).ends_with("sel");
        QWidget* part = grid ? static_cast<QWidget*>(named<QTableWidget>(screen, "cputable"))
                             : static_cast<QWidget*>(picker);
        ASSERT_NE(part, nullptr);
        for (const bool byPick : {false, true}) {
            SCOPED_TRACE(byPick ? "folded by a pick" : "folded by Escape");
            const ShownPlaces closed = shownPlaces(window);
            EXPECT_TRUE(withinItsArea(window)) << "before";
            QTest::mouseClick(opener, Qt::LeftButton);
            if (!grid) {
                ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(plans.string())));
            }
            ASSERT_TRUE(part->isVisible());
            EXPECT_TRUE(nothingMoved(closed, window)) << "at the opening";
            EXPECT_TRUE(withinItsArea(window)) << "while open";
            if (!byPick) {
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : opener;
                QTest::keyClick(focus, Qt::Key_Escape);
            } else if (grid) {
                auto* table = static_cast<QTableWidget*>(part);
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualItemRect(table->item(table->rowAt(0), 1)).center());
            } else {
                QListWidget* files = picker->fileList();
                const auto second = files->findItems("Growth #2", Qt::MatchContains);
                ASSERT_EQ(second.size(), 1);
                // A double click as a person makes it: the first click, then the double click.
                const QPoint at = files->visualItemRect(second[0]).center();
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
            }
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            ASSERT_FALSE(part->isVisible());
            ASSERT_TRUE(window->isVisible()) << "Escape closed the window";
            EXPECT_TRUE(nothingMoved(closed, window)) << "at the folding";
            EXPECT_TRUE(withinItsArea(window)) << "after";
        }
    }

    std::filesystem::path plans;
};

TEST_F(PickerRoomTest, TheWindowsOfTheMenusKeepTheirPlacesAsTheirPickersAndGridsOpenAndFold) {
    const struct {
        const char* menu;
        const char* window;
        const char* button;
        int index;
    } cases[] = {
        {"mnuwiz", "runwizard", "fileptr", -1}, {"mnuwiz", "runwizard", "sel", 0},
        {"mnmiwiz", "mirunwiz1", "infptr", 0},  {"mnumi", "multiim", "infptr", 0},
        {"mnumi", "multiim", "outfptr", 1},     {"mnmerge", "merge", "fileptr", 0},
        {"mnmerge", "merge", "outptr", -1},     {"mnextract", "extract", "kpxin", -1},
    };
    for (const auto& c : cases) {
        action(c.menu)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        openAndFold(w, c.button, c.index, std::string(c.window) + ", " + c.button);
    }
}

TEST_F(PickerRoomTest, TheMultipleRunScreenKeepsItsPlaceAsItsPickerOpensAndFolds) {
    whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
               [&](QWidget* modal) {
                   for (const int row : {0, 24})
                       openAndFold(modal, "fileptr", row, "smultiru, row " + std::to_string(row + 1));
                   closeModal(modal);
               });
}

TEST_F(PickerRoomTest, TheBuildOptionStepsKeepTheirPlacesAsTheirPickerAndGridOpenAndFold) {
    action("mnbuild")->trigger();
    QApplication::processEvents();
    Build2* b = app().screens->find<Build2>();
    ASSERT_NE(b, nullptr);
    for (const auto& [step, dialog] : {std::pair{"xreport", "xetaopt"}, std::pair{"yreport", "yotaopt"}}) {
        const std::string name = dialog;
        whileModal([&, button = step] { named<QPushButton>(b, button)->click(); }, dialog,
                   [&](QWidget* modal) {
                       named<QRadioButton>(modal, "Option1")->click();
                       openAndFold(modal, "sel", -1, name + ", sel");
                       openAndFold(modal, "xreport", -1, name + ", xreport");
                       closeModal(modal);
                   });
    }
}

} // namespace
} // namespace quellsim::test
