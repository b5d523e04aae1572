// Every text the program shows fits its box at the shipped font, at the scales of common
// screens: the longest workload name, the multiple-run heading and a usual model path, a
// long model title.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>

#include "mainwindow/ui/shell_fixture.h"
#include "run/ui/graph_performance.h"
#include "run/ui/graph_selection.h"
#include "run/ui/graph_utilization.h"
#include "run/ui/run_control.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "shell/file_picker.h"
#include "shell/label_box.h"
#include "support/fit_checks.h" // names the screens of the fit tests by their size
#include "support/text_room.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// A label or button shows its whole text: one line of its font within its contents, less the
// label's margin and indent or the button's bevel.
::testing::AssertionResult showsWholeText(const QWidget* w) {
    // Text stays empty and room stays an empty rectangle for a widget that is neither a label nor
    // a push button, so such a widget passes through the empty-text check below.
    QString text;
    QRect room;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        text = l->text();
        // A negative indent counts as zero. For example, margin 2 and indent -1 give m = 2, so
        // contents of 100x20 leave room of 96x16: the margin comes off every side, and the indent
        // only off the left and right.
        const int m = l->margin() + std::max(l->indent(), 0);
        room = l->contentsRect().marginsRemoved(QMargins(m, l->margin(), m, l->margin()));
    } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        text = b->text();
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = text;
        // The style supplies the button's contents rectangle for its current state and text, so
        // the bevel and padding of the running style are left out of the room.
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    }
    const QFontMetrics fm = w->fontMetrics();
    // Only one line is allowed: the text's full advance by the font's height, so any text that
    // would need wrapping or eliding fails.
    const QSize needed(fm.horizontalAdvance(text), fm.height());
    // Empty text always succeeds, whatever the room.
    if (text.isEmpty() || (needed.width() <= room.width() && needed.height() <= room.height()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << w->objectName().toStdString() << ": \"" << text.toStdString() << "\" needs " << needed.width()
           << "x" << needed.height() << " px, it has " << room.width() << "x" << room.height();
}

// Only children that are visible now are checked; anything the window hides is skipped.
void expectEveryTextShown(const QWidget* window) {
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible()) {
            EXPECT_TRUE(showsWholeText(w));
        }
}

class TextFitTest : public ShellTest, public ::testing::WithParamInterface<ScreenArea> {
  protected:
    // The main window is built afresh for each screen area before any test body runs, so every
    // screen the tests open is laid out at that area's scale.
    void SetUp() override {
        ShellTest::SetUp();
        window = std::make_unique<Mdistart>(
            StartupOptions{programFolder, dataFolder, &port, &dialogs, GetParam()});
    }
};

TEST_P(TextFitTest, WorkloadNamesFitTheMonitorAndTheGraphSelection) {
    Srunfrmm* monitor = runMonitor(app());
    monitor->show();
    // The first row and row 19, with the widest name typed in, so a row lower down is laid out the
    // same as the top one.
    for (int row : {0, 19}) {
        QLineEdit* name = named<QLineEdit>(monitor, "wklname", row);
        name->setText(kWidestWorkloadName);
        EXPECT_TRUE(fits(name, kWidestWorkloadName));
        EXPECT_TRUE(fits(named<QLineEdit>(monitor, "wklnum", row), "40"));
    }
    // The graph selection shows names and numbers up to row 39, so its number box must hold the
    // two digits of "40".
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
    // Clicking the first file button opens the picker, which shares the screen with the name
    // boxes; the boxes must still hold a usual path while it is open.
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

// Both graph windows with the widest figures and names they show.
TEST_P(TextFitTest, EveryTextOfTheGraphWindowsFits) {
    // Four workloads, each with the widest name, fill the four graph slots, with slots 1 to 4
    // picking workloads 1 to 4.
    Model& model = app().model;
    model.configuration.workloadCount = 4;
    for (int i = 1; i <= 4; ++i) {
        model.workloads[i].name = kWidestWorkloadName.toStdString();
        app().graphs.selection.workloads[i - 1] = static_cast<std::int16_t>(i);
    }
    app().graphs.selection.colours = graphSlotColours();

    PerformanceGraphScreen performance(app());
    performance.start(nullptr);
    for (int i = 0; i < 3; ++i) // the grid labels at a scale of 2 per gridline: "10.00"
        QTest::mouseClick(named<QPushButton>(&performance, "Command1", 0), Qt::LeftButton);
    PerformanceGraphFrame frame;
    // 99999.99 and 100 are the widest elapsed time, figures and busy percentages the frames are
    // given here.
    frame.elapsedSeconds = 99999.99;
    frame.physicalBusy = {100, 100, 100};
    frame.values.fill(99999.99);
    performance.refresh(frame);
    expectEveryTextShown(&performance);

    UtilizationGraphScreen utilization(app());
    // The utilization window is opened with no owner, as the performance window is started.
    utilization.open(nullptr);
    UtilizationGraphFrame bar;
    bar.elapsedSeconds = 99999.99;
    bar.physicalBusy = 100;
    bar.workloadBusy = {10, 10, 10, 10};
    utilization.refresh(bar);
    expectEveryTextShown(&utilization);
}

// The three areas are 16:9, 16:10 and 4:3, each with its whole screen usable.
INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values(ScreenArea{1920, 1080, 1920, 1080, 96},
                                           ScreenArea{1600, 1000, 1600, 1000, 96},
                                           ScreenArea{1024, 768, 1024, 768, 96}));

} // namespace
} // namespace quellsim::test
