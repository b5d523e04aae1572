// The LPAR screens of every type in the running program: each row's number stands level with the
// row's fields, not below them.
#include <QApplication>
#include <QLineEdit>

#include "shell_fixture.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class LparRowNumberTest : public ShellTest {
  protected:
    // A model with general, XETA and YOTA LPARs, opened as a person does.
    void openModel() {
        useShippedProcessorTable();
        openCurrentModel();
    }
};

TEST_F(LparRowNumberTest, EachRowNumberIsLevelWithItsRowsName) {
    openModel();
    const struct {
        const char* item;
        const char* screen;
        int rows; // LPARs the model gives the screen
    } cases[] = {{"mnscr3", "screen3s", 2}, {"mnXLPARs", "xlparscr", 2}, {"mnylpars", "ylparscr", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        action(c.item)->trigger();
        QApplication::processEvents();
        auto* screen = window->findChild<QWidget*>(c.screen);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->isVisible());
        for (int r = 0; r < c.rows; ++r) {
            SCOPED_TRACE(r);
            auto* number = named<QLineEdit>(screen, "LPNUM", r);
            auto* name = named<QLineEdit>(screen, "lpnm", r);
            ASSERT_NE(number, nullptr);
            ASSERT_NE(name, nullptr);
            ASSERT_TRUE(number->isVisible());
            EXPECT_EQ(number->text().trimmed().toInt(), r + 1);
            // Vertical centres in the screen's coordinates; a number box taller or shorter than the
            // name box is fine as long as its text sits on the same line.
            const double numberCentre = number->mapTo(screen, QPointF(0, number->height() / 2.0)).y();
            const double nameCentre = name->mapTo(screen, QPointF(0, name->height() / 2.0)).y();
            EXPECT_NEAR(numberCentre, nameCentre, 1.5);
            EXPECT_EQ(number->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        }
    }
}

} // namespace
} // namespace quellsim::test
