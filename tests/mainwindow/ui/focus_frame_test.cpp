// Where the keyboard focus is, a person sees a frame: drawn on the control itself, whatever gave it
// the focus (the keys, a click, or the program after Escape closed a grid), and in a colour that
// stands out from what it is drawn on.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include "shell/focus_frame_style.h"
#include "shell_fixture.h"
#include "support/pixel_difference.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class FocusFrameTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        useShippedProcessorTable();
        shippedStyle = QApplication::style()->name();
        // The program's style, as its start-up sets it.
        useFocusFrameStyle();
    }
    void TearDown() override {
        ShellTest::TearDown();
        QApplication::setStyle(QStyleFactory::create(shippedStyle));
    }
    // A model with XETA and YOTA processors, opened as a person does.
    void openModel() {
        openCurrentModel();
    }

    QString shippedStyle;
};

// Each configuration screen's "S" button, its grid opened with the mouse and closed with Escape:
// the focus is back on the button, and the button shows it.
TEST_F(FocusFrameTest, AnSButtonShowsItsFocusAfterEscapeClosedItsGrid) {
    openModel();
    for (const auto& [item, name] : {std::pair{"mnscr1", "screen1s"}, std::pair{"mnxConfig", "xconfig"},
                                     std::pair{"mnYconfig", "yconfig"}}) {
        SCOPED_TRACE(name);
        action(item)->trigger();
        QApplication::processEvents();
        auto* screen = window->findChild<QWidget*>(name);
        ASSERT_NE(screen, nullptr);
        auto* sel = named<QPushButton>(screen, "sel");
        auto* grid = named<QWidget>(screen, "cputable");
        auto* elsewhere = named<QLineEdit>(screen, "cpudescr");
        ASSERT_TRUE(sel && grid && elsewhere);
        ASSERT_TRUE(sel->isEnabled());
        QTest::mouseClick(sel, Qt::LeftButton);
        ASSERT_TRUE(grid->isVisible());
        QTest::keyClick(grid, Qt::Key_Escape);
        ASSERT_FALSE(grid->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), sel);
        const QImage focused = sel->grab().toImage();

        elsewhere->setFocus(Qt::MouseFocusReason);
        ASSERT_FALSE(sel->hasFocus());
        const QImage unfocused = sel->grab().toImage();
        EXPECT_GE(largestDifference(focused, unfocused, sel->rect()), kFrameSeen);
    }
}

} // namespace
} // namespace quellsim::test
