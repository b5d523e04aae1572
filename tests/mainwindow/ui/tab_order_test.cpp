// The "S" buttons that open a processor grid are reached with the Tab key where the line reads
// them, right after the field they fill, and open their grid on Enter and on Space as on a click.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "shell/processor_grid.h"
#include "shell_fixture.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

using Control = std::pair<const char*, int>; // objectName, array index (-1 for none)

// One window to open and walk through; `menu` is the action that opens it and `window` the object
// name that finds it.
struct Case {
    const char* menu;
    const char* window;
    std::vector<Control> tabs; // the controls Tab reaches one after another, the first focused
    Control gridButton;        // an "S" among them that opens a processor grid
};

// The first case has no grid button: the empty name in `gridButton` makes the test check only its
// Tab order.
const Case kCases[] = {
    {"mnumi",
     "multiim",
     {{"inpimage", 0}, {"infptr", 0}, {"outpimage", 0}, {"outfptr", 0}, {"imdel", 1}},
     {"", 0}},
    {"mnumi", "multiim", {{"CPUDESCR", -1}, {"sel", -1}, {"CPUSPEED", -1}, {"NUMCPUS", -1}}, {"sel", -1}},
    {"mnumi", "multiim", {{"xcpud", -1}, {"xsel", -1}, {"xcpuspeed", -1}, {"xnumcpus", -1}}, {"xsel", -1}},
    {"mnuwiz", "runwizard", {{"cpudescr", 0}, {"sel", 0}, {"CPUSPEED", 0}, {"numcpus", 0}}, {"sel", 0}},
    {"mnbuild", "build2", {{"cpudescr", -1}, {"sel", -1}, {"CPUSPEED", -1}}, {"sel", -1}},
};

class TabOrderTest : public ShellTest {
  protected:
    // Looks for a visible top-level window of that name first, then for a visible child of that
    // name inside any top-level window, so a screen laid out inside another window is found too.
    static QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible())
                return w;
            for (QWidget* c : w->findChildren<QWidget*>(name))
                if (c->isVisible())
                    return c;
        }
        return nullptr;
    }
    // True as soon as any visible processor grid lies anywhere under `w`, whichever "S" opened it.
    static bool aGridIsOpen(QWidget* w) {
        for (ProcessorGrid* g : w->findChildren<ProcessorGrid*>())
            if (g->isVisible())
                return true;
        return false;
    }
};

// Used only in failure messages, where focus may have gone nowhere.
std::string nameOf(const QWidget* w) {
    if (!w)
        return "nothing";
    return w->objectName().toStdString();
}

TEST_F(TabOrderTest, TabReachesEachSButtonAfterItsFieldAndEnterOrSpaceOpensItsGrid) {
    start();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.window) + " from " + c.tabs.front().first);
        action(c.menu)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr);
        // Makes `w`'s window active so that `focusWidget()` reports the focus inside it and the
        // key clicks below reach it.
        QApplication::setActiveWindow(w->window());
        // The XETA line takes input once XETA CPs are chosen.
        if (auto* xeta = w->findChild<QRadioButton*>("Option1"))
            xeta->click();
        named<QWidget>(w, c.tabs.front().first, c.tabs.front().second)->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i < c.tabs.size(); ++i) {
            // The Tab goes to whatever holds focus now, so each step follows the window's real tab
            // order rather than the expected one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* expected = named<QWidget>(w, c.tabs[i].first, c.tabs[i].second);
            ASSERT_NE(expected, nullptr) << c.tabs[i].first;
            EXPECT_EQ(QApplication::focusWidget(), expected)
                << "after " << c.tabs[i - 1].first << " Tab reached " << nameOf(QApplication::focusWidget())
                << ", not " << c.tabs[i].first << " " << c.tabs[i].second;
        }
        // An empty name means the case names no grid button.
        if (*c.gridButton.first) {
            auto* s = named<QPushButton>(w, c.gridButton.first, c.gridButton.second);
            ASSERT_NE(s, nullptr);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                SCOPED_TRACE(key == Qt::Key_Space   ? "Space"
                             : key == Qt::Key_Enter ? "keypad Enter"
                                                    : "Return");
                // Focus is set again before each key because the grid opened by the previous key
                // took it.
                s->setFocus(Qt::TabFocusReason);
                // This also checks that the previous key's Escape closed its grid.
                ASSERT_FALSE(aGridIsOpen(w));
                QTest::keyClick(s, key);
                EXPECT_TRUE(aGridIsOpen(w));
                // After the key the grid is expected to hold focus, so Escape goes there and
                // closes it.
                if (QWidget* grid = QApplication::focusWidget())
                    QTest::keyClick(grid, Qt::Key_Escape);
                QApplication::processEvents();
            }
        }
        // Hidden so that the next case's menu item opens it again, and `shownWindow` only finds
        // windows that are visible.
        w->window()->hide();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace quellsim::test
