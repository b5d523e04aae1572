// Every window fits the screen it is laid out for, 4:3, 16:10 and 16:9 alike, keeping its
// designed proportions: none of its controls lies below or right of the usable area.

#include <QAbstractScrollArea>
#include <QDialog>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "mainwindow/ui/merge.h"
#include "mainwindow/ui/shell_fixture.h"
#include "run/ui/calibrat.h"
#include "run/ui/run_control.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "shell/screen_fit.h"
#include "support/fit_checks.h"

namespace quellsim::test {
namespace {

// Room a window manager takes above a window for its title bar.
constexpr int kTitleBar = 32;

class ScreenFitTest : public ShellTest, public ::testing::WithParamInterface<ScreenArea> {
  protected:
    Mdistart& startOn(const ScreenArea& area) {
        window = std::make_unique<Mdistart>(StartupOptions{programFolder, dataFolder, &port, &dialogs, area});
        return *window;
    }
    // Content of a scroll area is reached by scrolling, not by the window's size.
    static bool scrolled(QWidget* child, QWidget* window) {
        for (QWidget* p = child->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p))
                return true;
        return false;
    }
    // The lowest and rightmost edge of any shown control, in the window's own coordinates.
    // allRows: rows a page hides for want of workloads or LPARs count too, since another model
    // shows them in the same places.
    static QPoint farthestCorner(QWidget* w, bool allRows = false) {
        QPoint corner(w->minimumSizeHint().width(), w->minimumSizeHint().height());
        for (QWidget* child : w->findChildren<QWidget*>()) {
            const bool named = !child->objectName().isEmpty() && !child->objectName().startsWith("qt_");
            if (child->isWindow() || (!child->isVisibleTo(w) && !(allRows && named)) || scrolled(child, w))
                continue;
            const QRect r(child->mapTo(w, QPoint(0, 0)), child->size());
            corner.setX(std::max(corner.x(), r.right() + 1));
            corner.setY(std::max(corner.y(), r.bottom() + 1));
        }
        return corner;
    }
};

TEST_P(ScreenFitTest, EveryWindowFitsTheUsableScreenArea) {
    const ScreenArea area = GetParam();
    Mdistart& main = startOn(area);
    AppContext& a = app();
    EXPECT_DOUBLE_EQ(a.scale.horizontalFactor, a.scale.verticalFactor) << "designed proportions";

    // Definition screens are children of the main window, below its title and menu bar and a
    // child window's own title bar.
    const int mdiHeight =
        static_cast<int>(area.availableHeight) - kTitleBar - main.menuBar()->sizeHint().height();
    const int mdiWidth = static_cast<int>(area.availableWidth);
    for (QWidget* screen : std::initializer_list<QWidget*>{
             a.screens->get<Screen1s>(), a.screens->get<Screen2s>(), a.screens->get<Screen3s>()}) {
        screen->show();
        const QPoint corner = farthestCorner(screen, true);
        EXPECT_LE(corner.y() + kTitleBar, mdiHeight) << screen->objectName().toStdString();
        EXPECT_LE(corner.x(), mdiWidth) << screen->objectName().toStdString();
    }

    // Windows of their own.
    for (QWidget* w :
         std::initializer_list<QWidget*>{runMonitor(a), a.screens->get<Merge>(), a.screens->get<Smultiru>(),
                                         a.screens->get<Calibrat>()}) {
        w->show();
        const QPoint corner = farthestCorner(w);
        const std::string name = w->objectName().toStdString();
        EXPECT_LE(std::max(corner.y(), w->height()) + kTitleBar, area.availableHeight) << name;
        EXPECT_LE(std::max(corner.x(), w->width()), area.availableWidth) << name;
        w->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(ScreenArea{1920, 1080, 1920, 1080, 96},
                                           ScreenArea{1600, 1000, 1600, 1000, 96},
                                           ScreenArea{1024, 768, 1024, 768, 96},
                                           ScreenArea{1920, 1080, 1920, 1040, 96}));

// A small window of its own with a long caption: both ways a window is fitted make it as wide
// as its title bar needs for the caption at the program's font in bold, but never wider than the
// screen.
TEST(CaptionFitTest, AWindowOfItsOwnIsAsWideAsItsCaptionNeedsWithinTheScreen) {
    ShippedFont font;
    const ScreenScale scale = screenScaleFor(ScreenArea{1024, 768, 1024, 768, 96});
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    struct Case {
        const char* what;
        QString caption;
        bool viaCentre; // centreOnScreen, else fitWindowToScreen
    } cases[] = {
        {"a short caption", "Multiplier", false},
        {"a caption wider than the window", "Workload Multiplication Factor for Workload # 1", false},
        {"the same, centred", "Workload Multiplication Factor for Workload # 1", true},
        {"wider than the screen", QString(120, 'W'), false},
        {"wider than the screen, centred", QString(120, 'W'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        dialog.setWindowTitle(c.caption);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QPushButton("OK", &dialog));
        dialog.resize(200, 80);
        const int screenWidth = c.viaCentre ? dialog.screen()->availableGeometry().width() : 1024;
        if (c.viaCentre)
            centreOnScreen(&dialog);
        else
            fitWindowToScreen(&dialog, scale);
        const int needed = metrics.horizontalAdvance(c.caption) + kTitleBarAllowance;
        EXPECT_EQ(captionWidth(&dialog), needed);
        EXPECT_GE(dialog.width(), std::min(needed, screenWidth - 8));
        EXPECT_LE(dialog.width(), std::max(200, std::min(needed, screenWidth - 8)))
            << "no wider than the caption needs, nor than the screen";
    }
}

} // namespace
} // namespace quellsim::test
