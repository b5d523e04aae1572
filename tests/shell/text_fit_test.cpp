// Every text the program shows fits its box at the shipped font, at the scales of common
// screens: the longest workload name, the multiple-run heading and a usual model path, a
// long model title.

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "run/ui/graph_selection.h"
#include "run/ui/run_control.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "shell/file_picker.h"
#include "shell/label_box.h"
#include "shell_fixture.h"
#include "support/text_room.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

class TextFitTest : public ShellTest, public ::testing::WithParamInterface<ScreenArea> {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = std::make_unique<Mdistart>(
            StartupOptions{programFolder, dataFolder, &port, &dialogs, GetParam()});
    }
};

TEST_P(TextFitTest, WorkloadNamesFitTheMonitorAndTheGraphSelection) {
    Srunfrmm* monitor = runMonitor(app());
    monitor->show();
    for (int row : {0, 19}) {
        QLineEdit* name = named<QLineEdit>(monitor, "wklname", row);
        name->setText(kWidestWorkloadName);
        EXPECT_TRUE(fits(name, kWidestWorkloadName));
        EXPECT_TRUE(fits(named<QLineEdit>(monitor, "wklnum", row), "40"));
    }
    GraphSelectionScreen selection(app());
    selection.show();
    EXPECT_TRUE(fits(named<QLineEdit>(&selection, "wklname", 0), kWidestWorkloadName));
    EXPECT_TRUE(fits(named<QLineEdit>(&selection, "wklnum", 39), "40"));
}

TEST_P(TextFitTest, TheMultipleRunHeadingAndNamesFitAlsoWithThePickerOpen) {
    auto* screen = app().screens->get<Smultiru>();
    screen->show();
    auto* heading = named<QLineEdit>(screen, "label1");
    EXPECT_TRUE(fits(heading, heading->text()));
    EXPECT_TRUE(fits(screen->nameBox(0), kTypicalPath));
    QTest::mouseClick(named<QPushButton>(screen, "fileptr", 0), Qt::LeftButton);
    ASSERT_TRUE(screen->picker()->isVisible());
    EXPECT_TRUE(fits(screen->nameBox(0), kTypicalPath)) << "with the file picker open";
    EXPECT_TRUE(fits(screen->nameBox(24), kTypicalPath)) << "with the file picker open";
    EXPECT_TRUE(fits(named<QLineEdit>(screen, "label2", 24), "25"));
}

TEST_P(TextFitTest, ALongTitleFitsTheTitleBox) {
    const QString title = "Order entry and batch capacity plan, year 2027, quarter4"; // 56 characters
    ASSERT_EQ(title.size(), 56);
    auto* screen = app().screens->get<Screen1s>();
    screen->show();
    EXPECT_TRUE(fits(screen->titleField(), title));
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values(ScreenArea{1920, 1080, 1920, 1080, 96},
                                           ScreenArea{1600, 1000, 1600, 1000, 96},
                                           ScreenArea{1024, 768, 1024, 768, 96}));

} // namespace
} // namespace quellsim::test
