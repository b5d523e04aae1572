// The file pickers and processor grids of the program's windows, opened and folded as a person does
// it, on the screen the offscreen platform was given: what the window showed stays where it was, so
// that a click aimed at a field or an S button lands on it, and the window lies within the screen
// (below the main window's menu bar where it is a tool window of it) all along, also on a folder of
// the long scenario names the run wizard writes.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "modelbuild/ui/build2.h"
#include "picker_windows.h"
#include "shell/file_picker.h"
#include "shell/tool_window.h"
#include "support/list_room.h"
#include "support/shown_window.h"
#include "support/still_places.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

std::string screenSize() {
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

class PickerRoomTest : public PickerWindowTest {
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

    using PartCase = PickerWindowCase;

    void inWindow(const PartCase& c, const std::function<void(QWidget*)>& inside) {
        PickerWindowTest::inWindow(c, inside, " at " + screenSize());
    }

    // The picker or grid the case's S button opens.
    static QWidget* partOf(QWidget* w, const PartCase& c) {
        if (std::string(c.button).ends_with("sel"))
            return named<QTableWidget>(w, "cputable");
        return w->findChild<FilePicker*>();
    }

    // Opens the case's picker or grid with a click on its S button, its window active, and gives it.
    static QWidget* openPart(QWidget* w, const PartCase& c) {
        QApplication::setActiveWindow(w->window());
        QTest::mouseClick(named<QPushButton>(w, c.button, c.index), Qt::LeftButton);
        QApplication::processEvents();
        return partOf(w, c);
    }

    std::filesystem::path plans;
};

// Where a control lies on the screen.
QRect onScreen(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// An item list shows whole lines: no line in sight is cut at the list's lower edge, and it shows
// `lines` of them, or all it has.
::testing::AssertionResult wholeLines(const QListWidget* list, int lines) {
    const int port = list->viewport()->height();
    int whole = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        if (r.bottom() < 0 || r.top() >= port)
            continue;
        if (r.top() < 0 || r.bottom() >= port)
            return ::testing::AssertionFailure()
                   << list->objectName().toStdString() << " line " << i + 1 << " shows "
                   << std::min(r.bottom() + 1, port) - std::max(r.top(), 0) << " px of its " << r.height();
        ++whole;
    }
    if (whole < std::min(lines, list->count()))
        return ::testing::AssertionFailure() << list->objectName().toStdString() << " shows " << whole
                                             << " whole lines of " << list->count();
    return ::testing::AssertionSuccess();
}

// A grid shows whole rows: none in sight is cut at its lower edge.
::testing::AssertionResult wholeRows(const QTableWidget* grid) {
    const int port = grid->viewport()->height();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const int top = grid->rowViewportPosition(r);
        const int bottom = top + grid->rowHeight(r);
        if (top < port && bottom > port)
            return ::testing::AssertionFailure()
                   << "row " << r + 1 << " shows " << port - top << " px of its " << grid->rowHeight(r);
    }
    return ::testing::AssertionSuccess();
}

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

// In Expanded Tab mode a picker is a window of its own in its window's Tab order, not a popup, and
// keeps what it keeps in the other mode: nothing on its window moves as it opens and folds (by
// Escape, by a pick), the window stays within its area, and the picker lies within the screen with
// the names of its folder whole, also opened from the last row of Multiple Run.
TEST_F(PickerRoomTest, InExpandedTabModeAPickerKeepsItsWindowsPlacesAndLiesWithinTheScreen) {
    action("mntab")->trigger();
    ASSERT_EQ(app().view.expandedTab, 1);
    whileModal([&] { action("mnmrun")->trigger(); }, "smultiru",
               [&](QWidget* modal) {
                   for (const int row : {0, 24})
                       openAndFold(modal, "fileptr", row, "smultiru, row " + std::to_string(row + 1));
                   QTest::mouseClick(named<QPushButton>(modal, "fileptr", 24), Qt::LeftButton);
                   auto* picker = modal->findChild<FilePicker*>();
                   ASSERT_TRUE(picker && picker->isVisible());
                   ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(plans.string())));
                   QApplication::processEvents();
                   const QRect available = picker->screen()->availableGeometry();
                   EXPECT_TRUE(available.contains(onScreen(picker)))
                       << rectText(onScreen(picker)) << " on " << rectText(available);
                   EXPECT_TRUE(namesShowWhole(picker->folderList()));
                   EXPECT_TRUE(namesShowWhole(picker->fileList()) || picker->width() == available.width());
                   closeModal(modal);
               });
    const struct {
        const char* menu;
        const char* window;
        const char* button;
        int index;
    } cases[] = {
        {"mnmiwiz", "mirunwiz1", "infptr", 0},
        {"mnmerge", "merge", "fileptr", 0},
        {"mnextract", "extract", "kpxin", -1},
    };
    for (const auto& c : cases) {
        action(c.menu)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        openAndFold(w, c.button, c.index, std::string(c.window) + ", " + c.button);
        w->window()->hide();
    }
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

// Every picker opened on a folder of long names lists each name whole, however long, where the
// screen is wide enough for it (else it is as wide as the screen, and the name keeps its ends), and
// its lists show whole lines: five of them, none cut in half.
TEST_F(PickerRoomTest, EachPickerShowsTheNamesOfItsFolderWholeOnWholeLines) {
    // More names of each kind than a list shows at once.
    for (const char* name : {"b", "c", "d", "e"})
        for (const char* kind : {".SIM", ".RPT", ".txt"})
            writeFile(plans / (std::string(name) + kind), "");
    const PartCase cases[] = {
        {"mnuwiz", nullptr, "runwizard", false, "fileptr", -1},
        {"mnmiwiz", nullptr, "mirunwiz1", false, "infptr", 0},
        {"mnumi", nullptr, "multiim", false, "infptr", 0},
        {"mnmerge", nullptr, "merge", false, "fileptr", 0},
        {"mnextract", nullptr, "extract", false, "kpxin", -1},
        {"mnbuild", nullptr, "build2", false, "cpureport", -1},
        {"mnmrun", nullptr, "smultiru", true, "fileptr", 0},
        {"mnbuild", "xreport", "xetaopt", true, "xreport", -1},
    };
    for (const PartCase& c : cases)
        inWindow(c, [&](QWidget* w) {
            QTest::mouseClick(named<QPushButton>(w, c.button, c.index), Qt::LeftButton);
            auto* picker = w->findChild<FilePicker*>();
            ASSERT_TRUE(picker && picker->isVisible());
            ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(plans.string())));
            QApplication::processEvents();
            QListWidget* files = picker->fileList();
            ASSERT_GE(files->count(), 6);
            // Whole, or where a name is wider than the screen, the picker as wide as the screen
            // and the name without its middle.
            if (!namesShowWhole(files)) {
                EXPECT_EQ(picker->width(), picker->screen()->availableGeometry().width())
                    << namesShowWhole(files).message();
                EXPECT_EQ(files->textElideMode(), Qt::ElideMiddle);
                EXPECT_EQ(files->horizontalScrollBar()->maximum(), 0);
            }
            EXPECT_TRUE(namesShowWhole(picker->folderList()));
            EXPECT_TRUE(wholeLines(files, 5));
            EXPECT_TRUE(wholeLines(picker->folderList(), 5));
            QTest::keyClick(files, Qt::Key_Escape);
        });
}

// A picker or grid opened from an S button near the screen's lower edge (its window dragged down
// there) lies wholly within the screen, beside its button rather than over it, with whole lines.
TEST_F(PickerRoomTest, APickerOrGridOpenedNearTheScreensLowerEdgeLiesWithinTheScreen) {
    const PartCase cases[] = {
        {"mnmerge", nullptr, "merge", false, "outptr", -1},
        {"mnmerge", nullptr, "merge", false, "fileptr", 0},
        {"mnuwiz", nullptr, "runwizard", false, "sel", 0},
        {"mnuwiz", nullptr, "runwizard", false, "fileptr", -1},
        {"mnbuild", nullptr, "build2", false, "wklreport", -1},
        {"mnbuild", nullptr, "build2", false, "sel", -1},
        {"mnmrun", nullptr, "smultiru", true, "fileptr", 24},
        {"mnbuild", "xreport", "xetaopt", true, "sel", -1},
    };
    for (const PartCase& c : cases)
        inWindow(c, [&](QWidget* w) {
            QWidget* window = w->window();
            auto* button = named<QPushButton>(w, c.button, c.index);
            ASSERT_NE(button, nullptr);
            const QRect available = window->screen()->availableGeometry();
            // The button a few pixels above the screen's lower edge.
            window->move(window->pos() + QPoint(0, available.bottom() - 8 - onScreen(button).bottom()));
            QApplication::processEvents();
            ASSERT_GE(available.bottom() - onScreen(button).bottom(), 0);
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            QWidget* part = partOf(w, c);
            ASSERT_TRUE(part && part->isVisible());
            EXPECT_TRUE(available.contains(onScreen(part)))
                << rectText(onScreen(part)) << " on " << rectText(available);
            EXPECT_FALSE(onScreen(part).intersects(onScreen(button))) << "it covers its S button";
            if (auto* picker = qobject_cast<FilePicker*>(part)) {
                EXPECT_TRUE(wholeLines(picker->fileList(), 3));
                EXPECT_TRUE(wholeLines(picker->folderList(), 3));
            } else {
                EXPECT_TRUE(wholeRows(static_cast<QTableWidget*>(part)));
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : part, Qt::Key_Escape);
            EXPECT_FALSE(part->isVisible());
        });
}

// A click on the window outside an open picker or grid (on its heading, away from the S button)
// folds it, as a click beside a combo box's open list does; the window stays.
TEST_F(PickerRoomTest, AClickOutsideAPickerOrGridFoldsIt) {
    const PartCase cases[] = {
        {"mnuwiz", nullptr, "runwizard", false, "fileptr", -1},
        {"mnuwiz", nullptr, "runwizard", false, "sel", 0},
        {"mnmiwiz", nullptr, "mirunwiz1", false, "infptr", 0},
        {"mnumi", nullptr, "multiim", false, "infptr", 0},
        {"mnumi", nullptr, "multiim", false, "sel", -1},
        {"mnmerge", nullptr, "merge", false, "outptr", -1},
        {"mnextract", nullptr, "extract", false, "kpxin", -1},
        {"mnbuild", nullptr, "build2", false, "cpureport", -1},
        {"mnbuild", nullptr, "build2", false, "sel", -1},
        {"mnmrun", nullptr, "smultiru", true, "fileptr", 0},
        {"mnbuild", "xreport", "xetaopt", true, "xreport", -1},
        {"mnbuild", "xreport", "xetaopt", true, "sel", -1},
    };
    for (const PartCase& c : cases)
        inWindow(c, [&](QWidget* w) {
            QWidget* window = w->window();
            QWidget* part = openPart(w, c);
            ASSERT_TRUE(part && part->isVisible());
            // A point of the window's first line, clear of the part.
            QPoint at(window->width() / 2, 6);
            if (onScreen(part).contains(window->mapToGlobal(at)))
                at = QPoint(6, 6);
            ASSERT_FALSE(onScreen(part).contains(window->mapToGlobal(at)));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            EXPECT_FALSE(part->isVisible());
            EXPECT_TRUE(window->isVisible());
        });
}

// F1 in an open processor grid shows the grid's help over its window; when the help goes, the grid
// is open again where it was, with the focus, and the window is as it was.
TEST_F(PickerRoomTest, FieldHelpFromAnOpenGridLeavesTheGridOpen) {
    const PartCase cases[] = {
        {"mnuwiz", nullptr, "runwizard", false, "sel", 0},
        {"mnbuild", nullptr, "build2", false, "sel", -1},
        {"mnumi", nullptr, "multiim", false, "sel", -1},
    };
    for (const PartCase& c : cases)
        inWindow(c, [&](QWidget* w) {
            QWidget* window = w->window();
            QWidget* part = openPart(w, c);
            ASSERT_TRUE(part && part->isVisible());
            const QRect open = onScreen(part);
            const ShownPlaces places = shownPlaces(window);
            QStringList lines;
            bool helpOverWindow = false;
            QTimer::singleShot(0, [&] {
                auto* help = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!help)
                    return;
                helpOverWindow = help->parentWidget() == window;
                for (QListWidget* list : help->findChildren<QListWidget*>())
                    for (int i = 0; i < list->count(); ++i)
                        lines << list->item(i)->text();
                help->reject();
            });
            QTest::keyClick(part, Qt::Key_F1);
            QApplication::processEvents();
            ASSERT_FALSE(lines.isEmpty()) << "no help came up";
            EXPECT_EQ(lines.front().toStdString(), "Field Name => Processor Selection Table");
            EXPECT_TRUE(helpOverWindow);
            EXPECT_TRUE(part->isVisible());
            EXPECT_EQ(onScreen(part), open);
            EXPECT_TRUE(part->hasFocus());
            EXPECT_TRUE(nothingMoved(places, window));
            QTest::keyClick(part, Qt::Key_Escape);
            EXPECT_FALSE(part->isVisible());
        });
}

} // namespace
} // namespace quellsim::test
