// Going from one definition screen to another and back, with the menu keys, the mouse or the keys
// that go round the child windows: the focus comes back to the control the person left it on
// (deep in a row, not the screen's first field), every time, passing through no other control on
// the way, and an Enter pressed then never deletes or repeats a row.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include "shell_fixture.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// A screen, the menu item that shows it (with its Alt letter when it has one on the menu bar),
// the control a person puts the focus on and, for the keyboard, the control Tab leaves from, and
// the screen's first field, where the focus must not go.
struct FocusCase {
    const char* screen;
    const char* item;
    char letter; // 0: reached by its item only (a submenu item)
    const char* clicked;
    int clickedIndex;
    const char* tabbedFrom;
    int tabbedFromIndex;
    const char* first;
    int firstIndex;
};

// On the row screens the control held is the last one of the first row, so that a focus moved on
// lands on the second row's Delete within a trip or two (on the specialty workload screens, whose rows
// have a single field, the second row's, as the first is the screen's first field). Every
// definition screen is checked, the specialty ones sharing the window handling of the general ones.
const FocusCase kCases[] = {
    {"screen1s", "mnscr1", 'C', "REPINTERV", -1, "INTERVAL", -1, "TITLE", -1},
    {"screen2s", "mnscr2", 'W', "type", 0, "numterm", 0, "wklname", 0},
    {"screen3s", "mnscr3", 'L', "lpwt", 0, "lpwt", 0, "lpohper", -1},
    {"xconfig", "mnxConfig", 0, "CPUSPEED", -1, "CPUSPEED", -1, "Option1", -1},
    {"xworkl", "mnXWklds", 0, "plnth", 1, "wklname", 1, "plnth", 0},
    {"xlparscr", "mnXLPARs", 0, "lpwt", 0, "lpwt", 0, "lpohper", -1},
    {"yconfig", "mnYconfig", 0, "CPUSPEED", -1, "CPUSPEED", -1, "Option1", -1},
    {"yworkl", "mnYWklds", 0, "plnth", 1, "wklname", 1, "plnth", 0},
    {"ylparscr", "mnylpars", 0, "lpwt", 0, "lpwt", 0, "lpohper", -1},
};

// The menu keys, the mouse (a click into the screen, the menu items clicked), and the keys that go
// round the child windows (Ctrl+Tab on, Ctrl+Shift+Tab back).
enum class Hand { Keyboard, Mouse, WindowKeys };

void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.screen;
}
void PrintTo(Hand hand, std::ostream* out) {
    *out << (hand == Hand::Keyboard ? "keyboard" : hand == Hand::Mouse ? "mouse" : "window_keys");
}

class ScreenFocusReturnTest : public ShellTest,
                              public ::testing::WithParamInterface<std::tuple<FocusCase, Hand>> {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        useShippedProcessorTable();
    }

    // A model of two workloads, two general LPARs and two XETA LPARs, opened as a person does.
    void openModel() { openCurrentModel(); }

    // Shows the screen of `c` the way the hand does: Alt and the menu letter from wherever the
    // focus is, or the menu item itself (a click on it, or a key of a submenu).
    void go(const FocusCase& c, Hand hand) {
        QWidget* focus = QApplication::focusWidget();
        if (hand == Hand::Keyboard && c.letter && focus)
            QTest::keyClick(focus, Qt::Key(c.letter), Qt::AltModifier);
        else
            action(c.item)->trigger();
        QApplication::processEvents();
    }
    // Ctrl+Tab or Ctrl+Shift+Tab; the area goes to the window it shows when Ctrl is let go.
    void cycle(bool back) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (back)
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        QApplication::processEvents();
    }

    QWidget* screenOf(const FocusCase& c) { return window->findChild<QWidget*>(c.screen); }

    int workloads() { return app().model.configuration.workloadCount; }
    int lparRows() { return app().model.configuration.lparRows; }
    int xetaLpars() { return app().model.xeta.lparCount; }
};

TEST_P(ScreenFocusReturnTest, TheFocusComesBackWhereItWasAndEnterDeletesNothing) {
    const auto& [c, hand] = GetParam();
    // Away to another screen (the LPAR screen, or the Workloads screen from the LPAR screen).
    const FocusCase& away = std::string(c.item) == "mnscr3" ? kCases[1] : kCases[2];
    openModel();
    // Ctrl+Tab goes round the windows already shown.
    if (hand == Hand::WindowKeys)
        go(away, Hand::Keyboard);
    go(c, hand == Hand::WindowKeys ? Hand::Keyboard : hand);
    QWidget* screen = screenOf(c);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    ASSERT_EQ(window->mdiArea()->activeSubWindow()->widget(), screen);

    if (hand != Hand::Keyboard) {
        auto* field = named<QLineEdit>(screen, c.clicked, c.clickedIndex);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
    } else {
        auto* from = named<QWidget>(screen, c.tabbedFrom, c.tabbedFromIndex);
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab);
    }
    QApplication::processEvents();
    QPointer<QWidget> held = QApplication::focusWidget();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(screen->isAncestorOf(held));
    QPointer<QWidget> first = named<QWidget>(screen, c.first, c.firstIndex);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(held, first);
    const int workloadsBefore = workloads(), lparsBefore = lparRows(), xetaBefore = xetaLpars();

    // Every control of the screen that takes the focus on the way, even for a moment: a control
    // passed through runs its own rules (a count box's, a field's colour) as if the person had
    // been there.
    QStringList passedThrough;
    // Watches for as long as this test's locals live (the fixture's window outlives them).
    QObject watching;
    QObject::connect(qApp, &QApplication::focusChanged, &watching, [&](QWidget*, QWidget* now) {
        if (now && now != held && screen->isAncestorOf(now))
            passedThrough << now->objectName();
    });

    // A dialog that an Enter opens is closed again and told: Enter on the control held opens none.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    closer.start(5);

    for (int trip = 1; trip <= 4; ++trip) {
        SCOPED_TRACE("round trip " + std::to_string(trip));
        if (hand == Hand::WindowKeys)
            cycle(false);
        else
            go(away, hand);
        ASSERT_NE(window->mdiArea()->activeSubWindow()->widget(), screen);
        ASSERT_FALSE(screen->isAncestorOf(QApplication::focusWidget()));
        if (hand == Hand::WindowKeys)
            cycle(true);
        else
            go(c, hand);
        ASSERT_EQ(window->mdiArea()->activeSubWindow()->widget(), screen);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, held.data()) << "focus on " << now->objectName().toStdString() << " instead of "
                                    << held->objectName().toStdString();
        EXPECT_TRUE(passedThrough.isEmpty()) << passedThrough.join(' ').toStdString();
        passedThrough.clear();
        // Enter where the focus is now, on the control the person left it on: no row operation.
        QTest::keyClick(now, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(workloads(), workloadsBefore);
        EXPECT_EQ(lparRows(), lparsBefore);
        EXPECT_EQ(xetaLpars(), xetaBefore);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
        opened.clear();
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<FocusCase, Hand>>& info) {
    const auto& [c, hand] = info.param;
    std::ostringstream name;
    PrintTo(hand, &name);
    return std::string(c.screen) + "_" + name.str();
}

INSTANTIATE_TEST_SUITE_P(DefinitionScreens, ScreenFocusReturnTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Hand::Keyboard, Hand::Mouse, Hand::WindowKeys)),
                         caseName);

} // namespace
} // namespace quellsim::test
