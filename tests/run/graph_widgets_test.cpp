/*
 * Exercises the graph windows as real widgets: the selection screen that picks up to four
 * workloads, the performance tracking graph and the processor utilization graph. All are reached
 * through a ScreenRegistry in an AppContext filled from the report fixture. The GraphTest fixture
 * uses a plain QWidget named srunfRMM as the run monitor, because opening a graph hides the
 * monitor and leaving a graph must show it again. Calls that keep a screen open until it closes
 * are driven by zero-delay single shots queued before the call. Drawn results are read back by
 * grabbing the widget and sampling pixels.
 */
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "mainwindow/ui/main_program_commands.h"
#include "reports/report_fixture.h"
#include "run/ui/graph_performance.h"
#include "run/ui/graph_selection.h"
#include "run/ui/graph_utilization.h"
#include "run/ui/graphs.h"
#include "shell/app_context.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "support/fit_checks.h"
#include "support/scripted_user_port.h"

namespace quellsim {
namespace {

// Runs pending deleteLater deletions, so later registry lookups see unloaded screens as gone.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Renders the widget to an image and reads one pixel, so a colour check sees what the widget
// actually paints.
QColor pixel(QWidget* w, int x, int y) {
    return w->grab().toImage().pixelColor(x, y);
}

class GraphTest : public ::testing::Test {
  protected:
    // Workload 1 of the report fixture's model is ONLINE and workload 2 is BATCH, as the label
    // checks below show. Ratios of 1 keep every checked coordinate at unit scale.
    void SetUp() override {
        test::ReportFixture f;
        app.model = f.model;
        app.run = f.run;
        app.port = &port;
        app.scale.pixelWidthRatio = 1;
        app.scale.pixelHeightRatio = 1;
        app.screens = &registry;
        app.commands = &commands;
        monitor.setObjectName("srunfRMM");
        monitor.show();
    }
    // Closes any open graph and unloads the selection screen, then flushes deferred deletes so
    // nothing carries into the next test.
    void TearDown() override {
        closeGraphs(app);
        registry.unload<GraphSelectionScreen>();
        flushDeletes();
    }
    // Gets or creates the selection screen, fills it from the model with prepare and shows it
    // without blocking.
    GraphSelectionScreen* selection() {
        auto* s = registry.get<GraphSelectionScreen>();
        s->prepare();
        s->show();
        return s;
    }
    // Boxes are named with a 0-based row, so row r is workload r + 1.
    QCheckBox* box(GraphSelectionScreen* s, int row) {
        return s->findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(row));
    }

    AppContext app;
    test::ScriptedUserPort port;
    ScreenRegistry registry{app, nullptr};
    MainProgramCommands commands{app};
    QWidget monitor;
};

// ----- selection screen ------------------------------------------------------------------

TEST_F(GraphTest, SelectionRefusesAFifthTickWithABeep) {
    app.model.configuration.workloadCount = 8;
    auto* s = selection();
    // These four ticks fill the selection. The fifth, on row 7, is unchecked again with one beep,
    // and selectedCount stays 4 until row 1 is unticked. OK then stores workloads 1, 5, 7 and 8 in
    // row order.
    for (int row : {6, 1, 4, 0})
        box(s, row)->click();
    box(s, 7)->click();
    EXPECT_FALSE(box(s, 7)->isChecked());
    EXPECT_EQ(port.beeps, 1);
    EXPECT_EQ(app.graphs.selection.selectedCount, 4);
    box(s, 1)->click(); // untick one, then another may be ticked
    box(s, 7)->click();
    EXPECT_TRUE(box(s, 7)->isChecked());
    EXPECT_EQ(app.graphs.selection.selectedCount, 4);
    s->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(app.graphs.selection.workloads, (std::array<std::int16_t, 4>{1, 5, 7, 8}));
    EXPECT_EQ(s->result(), QDialog::Accepted);
}

TEST_F(GraphTest, SelectionShowsOnlyTheModelsRows) {
    struct Case {
        int workloads;
        bool rightHeaders;
    };
    // Only rows up to the workload count are visible, and all 40 rows are numbered with two
    // zero-padded digits. The right-hand headers show with 21 workloads but not with 20.
    for (Case c : {Case{12, false}, Case{20, false}, Case{21, true}}) {
        app.model.configuration.workloadCount = static_cast<std::int16_t>(c.workloads);
        for (int i = 4; i <= c.workloads; ++i)
            app.model.workloads[i].name = "W" + std::to_string(i);
        auto* s = selection();
        EXPECT_EQ(s->windowTitle(), "Graph Selection Screen");
        for (int row = 0; row < 40; ++row) {
            EXPECT_EQ(box(s, row)->isVisible(), row < c.workloads) << row;
            EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("wklnum_%1").arg(row))->text(),
                      QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')));
        }
        EXPECT_EQ(s->findChild<QLineEdit*>("wklname_1")->text(), "BATCH");
        EXPECT_EQ(s->findChild<QLabel*>("label1_7")->isVisible(), c.rightHeaders) << c.workloads;
        // Each case unloads the screen and flushes it so the next case builds it afresh for its
        // own count.
        registry.unload<GraphSelectionScreen>();
        flushDeletes();
    }
}

// openPerformanceGraph returns only after the selection screen closes, so the tick and Cancel are
// queued first. Cancel leaves workload 3 stored, opens no graph and keeps the monitor shown.
TEST_F(GraphTest, CancelStoresNothingAndUnloadsTheScreen) {
    app.graphs.selection.workloads = {3, 0, 0, 0};
    QTimer::singleShot(0, [this] {
        auto* s = registry.find<GraphSelectionScreen>();
        ASSERT_NE(s, nullptr);
        box(s, 0)->click();
        s->findChild<QPushButton*>("Command1")->click();
    });
    openPerformanceGraph(app, &monitor);
    EXPECT_EQ(app.graphs.selection.workloads, (std::array<std::int16_t, 4>{3, 0, 0, 0}));
    EXPECT_EQ(registry.find<GraphSelectionScreen>(), nullptr);
    EXPECT_EQ(registry.find<PerformanceGraphScreen>(), nullptr);
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_TRUE(monitor.isVisible());
}

TEST_F(GraphTest, F1InANameBoxGivesTheWorkloadsFieldHelp) {
    auto* s = selection();
    QStringList shown;
    // F1 opens a modal help window, so reading its helpbox list and closing it are queued before
    // the key press. wklname_2 is row 2, which is workload 3.
    QTimer::singleShot(0, [&] {
        QWidget* help = QApplication::activeModalWidget();
        ASSERT_NE(help, nullptr);
        auto* list = help->findChild<QListWidget*>("helpbox");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        help->close();
    });
    QTest::keyClick(s->findChild<QLineEdit*>("wklname_2"), Qt::Key_F1);
    EXPECT_EQ(shown, (QStringList{"Field Name => Workload Name - (Workload # 3)", " ",
                                  "Description => Name of Workload"}));
}

TEST_F(GraphTest, EnterOnTheSelectionScreenPressesOk) {
    // Return on a check box acts as OK: the dialog is accepted and row 2 stores workload 3.
    auto* s = selection();
    box(s, 2)->click();
    box(s, 2)->setFocus();
    QTest::keyClick(box(s, 2), Qt::Key_Return);
    EXPECT_EQ(s->result(), QDialog::Accepted);
    EXPECT_EQ(app.graphs.selection.workloads, (std::array<std::int16_t, 4>{3, 0, 0, 0}));
}

// ----- performance tracking graph --------------------------------------------------------

TEST_F(GraphTest, PerformanceGraphDrawsEachChosenWorkload) {
    // Ticks row 1 before row 0, yet the slots follow row order, so slot 1 is ONLINE and slot 2 is
    // BATCH.
    QTimer::singleShot(0, [this] {
        auto* s = registry.find<GraphSelectionScreen>();
        ASSERT_NE(s, nullptr);
        box(s, 1)->click();
        box(s, 0)->click();
        s->findChild<QPushButton*>("Command2")->click();
    });
    openPerformanceGraph(app, &monitor);
    auto* g = registry.find<PerformanceGraphScreen>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(app.run.openGraph, 1);
    EXPECT_FALSE(monitor.isVisible());
    EXPECT_EQ(g->findChild<QLabel*>("gwkl_0")->text(), "ONLINE  ");
    EXPECT_EQ(g->findChild<QLabel*>("gwkl_1")->text(), "BATCH   ");
    EXPECT_FALSE(g->findChild<QLabel*>("gwkl_2")->isVisible());
    refreshOpenGraph(app);
    refreshOpenGraph(app);
    EXPECT_EQ(g->findChild<QLabel*>("getime")->text(), "200.00");
    EXPECT_EQ(g->findChild<QLabel*>("GCPU")->text(), "42.75");
    EXPECT_EQ(g->findChild<QLabel*>("XCPU")->text(), "0.00");
    // Batch: 40 % over 2 jobs plots 0.2, at y = 670 - 0.2 × 125 / 0.25 = 570, in slot 2's green.
    EXPECT_EQ(g->findChild<QLabel*>("gresp_1")->text(), "0.20");
    EXPECT_EQ(pixel(g, 105, 570), QColor(0, 255, 0));
    // Online: response time 0.01998 at y 660.01, slot 1's blue.
    EXPECT_EQ(pixel(g, 105, 660), QColor(0, 0, 255));
    // The zero gridline is grey and solid.
    EXPECT_EQ(pixel(g, 400, 670), QColor(128, 128, 128));
    EXPECT_EQ(pixel(g, 400, 600), QColor(Qt::white));
}

// The gridline values stand clear of the axis title, each with room for a line of its text, at
// the scale of each common screen.
TEST_F(GraphTest, PerformanceGraphValuesStandClearOfTheAxisTitle) {
    test::ShippedFont font;
    for (const ScreenArea& area : test::kCommonScreens) {
        SCOPED_TRACE(test::screenName(area));
        // Rebuilds the graph at each screen's scale. Each of the six gridline labels must be tall
        // enough for a line of text and overlap neither axis-title label.
        app.scale = screenScaleFor(area);
        PerformanceGraphScreen graph(app);
        for (int i = 0; i < 6; ++i) {
            auto* value = graph.findChild<QLabel*>(QStringLiteral("ylabel_%1").arg(i));
            EXPECT_GE(value->contentsRect().height(), value->fontMetrics().height()) << i;
            for (int title : {0, 5})
                EXPECT_FALSE(
                    test::overlap(graph.findChild<QLabel*>(QStringLiteral("LABEL1_%1").arg(title)), value))
                    << "LABEL1_" << title << " and ylabel_" << i;
        }
    }
}

// Both graphs, shown maximised, lie wholly within the usable screen area with their title bar,
// on each common screen and on one whose task bar takes 40 pixels of its height, and every control
// of theirs stays in view within that area.
TEST_F(GraphTest, GraphWindowsLieWithinTheUsableScreenArea) {
    test::ShippedFont font;
    std::vector<ScreenArea> areas(test::kCommonScreens.begin(), test::kCommonScreens.end());
    areas.push_back(ScreenArea{1024, 768, 1024, 728, 96});
    for (const ScreenArea& area : areas) {
        SCOPED_TRACE(test::screenName(area) + " usable height " + std::to_string(int(area.availableHeight)));
        app.scale = screenScaleFor(area);
        // Two slots are filled so that both graphs lay out legend entries.
        app.graphs.selection.workloads = {1, 2, 0, 0};
        auto* performance = registry.get<PerformanceGraphScreen>();
        performance->start(&monitor);
        auto* utilization = registry.get<UtilizationGraphScreen>();
        utilization->open(&monitor);
        for (QWidget* graph : {static_cast<QWidget*>(performance), static_cast<QWidget*>(utilization)}) {
            SCOPED_TRACE(graph->objectName().toStdString());
            const QSize least = graph->minimumSize();
            // The width allows 4 pixels of frame on each side and the height
            // kWindowFrameAllowance. Both the least size and the actual size must fit.
            EXPECT_LE(least.width() + 2 * 4, int(area.availableWidth));
            EXPECT_LE(least.height() + kWindowFrameAllowance, int(area.availableHeight));
            EXPECT_LE(graph->width() + 2 * 4, int(area.availableWidth));
            EXPECT_LE(graph->height() + kWindowFrameAllowance, int(area.availableHeight));
            // Each control visible in the graph must lie inside the window's least size, so
            // shrinking to that size hides nothing.
            for (QWidget* control : graph->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(graph))
                    continue;
                EXPECT_TRUE(QRect(QPoint(0, 0), least).contains(control->geometry()))
                    << control->objectName().toStdString() << " lies beyond the window's least size";
            }
        }
        // Both graphs are unloaded each round so the next area builds them at its own scale.
        registry.unload<PerformanceGraphScreen>();
        registry.unload<UtilizationGraphScreen>();
        flushDeletes();
    }
}

TEST_F(GraphTest, PerformanceGraphWipesAtTheRightEdgeAndOnRescale) {
    app.graphs.selection.workloads = {2, 0, 0, 0};
    // Slot colours are set directly because no selection screen runs in this test.
    app.graphs.selection.colours = graphSlotColours();
    auto* g = registry.get<PerformanceGraphScreen>();
    g->start(&monitor);
    auto drawn = [&] {
        const QImage& img = g->curves();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    // Following the geometry tests, the first 71 refreshes stay inside the wrap at 808. The 72nd
    // passes it and wipes, and the next one draws again. + Scale doubles the value per gridline
    // and wipes as well, so the labels read 0.50 and 2.50.
    for (int i = 0; i < 71; ++i)
        refreshOpenGraph(app);
    EXPECT_TRUE(drawn());
    refreshOpenGraph(app); // the 72nd segment ends at 810 and the sweep is wiped
    EXPECT_FALSE(drawn());
    refreshOpenGraph(app);
    EXPECT_TRUE(drawn());
    g->findChild<QPushButton*>("Command1_0")->click(); // + Scale
    EXPECT_FALSE(drawn());
    EXPECT_EQ(g->findChild<QLabel*>("ylabel_5")->text(), "2.50");
    EXPECT_EQ(g->findChild<QLabel*>("ylabel_1")->text(), "0.50");
}

TEST_F(GraphTest, ReturnAndCloseBringTheMonitorBackAndStopTheDrawing) {
    app.graphs.selection.workloads = {1, 0, 0, 0};
    auto* g = registry.get<PerformanceGraphScreen>();
    g->start(&monitor);
    // Return hides the graph but leaves it loaded, sets openGraph to 0 and shows the monitor. The
    // close box below unloads the graph instead.
    g->findChild<QPushButton*>("Command1_2")->click(); // Return: hidden, still loaded
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_TRUE(monitor.isVisible());
    EXPECT_EQ(registry.find<PerformanceGraphScreen>(), g);
    g->start(&monitor);
    g->close(); // the close box unloads it
    flushDeletes();
    EXPECT_EQ(registry.find<PerformanceGraphScreen>(), nullptr);
    EXPECT_TRUE(monitor.isVisible());
    // A refresh that still believes in the graph finds nothing to draw into.
    app.run.openGraph = 1;
    refreshOpenGraph(app);
    app.run.openGraph = 2;
    refreshOpenGraph(app);
}

// ----- processor utilization graph -------------------------------------------------------

TEST_F(GraphTest, UtilizationGraphStacksTheBar) {
    // Opening the utilization graph sets openGraph to 2 and hides the monitor. The XETA and YOTA
    // buttons are disabled for this model.
    openUtilizationGraph(app, &monitor);
    auto* g = registry.find<UtilizationGraphScreen>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(app.run.openGraph, 2);
    EXPECT_FALSE(monitor.isVisible());
    EXPECT_EQ(g->windowTitle(), "Processor Utilization Tracking Screen - General Purpose CP Display");
    EXPECT_FALSE(g->findChild<QPushButton*>("BXETA")->isEnabled());
    EXPECT_FALSE(g->findChild<QPushButton*>("BYOTA")->isEnabled());
    EXPECT_EQ(g->findChild<QLabel*>("gwkl_0")->text(), "ONLINE  ");
    EXPECT_EQ(g->findChild<QLabel*>("gwkl_3")->text(), "Other LPARs");
    EXPECT_FALSE(g->findChild<QLabel*>("gwkl_4")->isVisible());
    EXPECT_EQ(g->findChild<QLabel*>("GCPU")->text(), "42.75");
    // Two processors: 25 %, 40 % and 0.5 % of one processor are shares 0.125, 0.2 and
    // 0.0025 of the bar (601 rows from 650 up), then the other LPARs' 0.1.
    EXPECT_EQ(pixel(g, 300, 620), QColor(0, 192, 0));   // ONLINE, palette entry 0
    EXPECT_EQ(pixel(g, 300, 500), QColor(255, 0, 0));   // BATCH, palette entry 1
    EXPECT_EQ(pixel(g, 300, 420), QColor(255, 255, 0)); // other LPARs
    EXPECT_EQ(pixel(g, 300, 200), QColor(Qt::white));   // idle
    // LPAR 1 has both processors: the logical capacity mark is at the top of the bar.
    EXPECT_FLOAT_EQ(g->capacityY(), 50);
    EXPECT_EQ(pixel(g, 560, 50), QColor(0, 0, 255));
}

TEST_F(GraphTest, UtilizationTypeButtonsAskTheMonitorToRefresh) {
    // Giving the model a YOTA CP enables the YOTA button. Clicking it sets displayType to 2 and
    // calls app.graphs.refreshRunMonitor once; here that call is counted and passed on to
    // refreshOpenGraph.
    app.model.yota.available = 1;
    app.model.yota.cpuCount = 1;
    app.model.yota.modelLparLogicalCpus = 1;
    int refreshes = 0;
    app.graphs.refreshRunMonitor = [&] {
        ++refreshes;
        refreshOpenGraph(app);
    };
    openUtilizationGraph(app, &monitor);
    auto* g = registry.find<UtilizationGraphScreen>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->findChild<QPushButton*>("BYOTA")->isEnabled());
    g->findChild<QPushButton*>("BYOTA")->click();
    EXPECT_EQ(app.run.displayType, 2);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(g->windowTitle(), "Processor Utilization Tracking Screen - YOTA CP Display");
}

TEST_F(GraphTest, UtilizationGraphLeavesWhenAnotherWindowIsActivated) {
    // Activating any other window unloads the utilization graph, resets openGraph and shows the
    // monitor. The flush is needed because the unload is a deferred delete.
    openUtilizationGraph(app, &monitor);
    auto* g = registry.find<UtilizationGraphScreen>();
    ASSERT_NE(g, nullptr);
    QApplication::setActiveWindow(g);
    ASSERT_TRUE(g->isActiveWindow());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    flushDeletes();
    EXPECT_EQ(registry.find<UtilizationGraphScreen>(), nullptr);
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_TRUE(monitor.isVisible());
}

TEST_F(GraphTest, UtilizationReturnAndRunEndUnloadTheGraph) {
    // Return unloads the utilization graph, unlike the performance graph's Return, which only
    // hides it; closeGraphs does the same. The final refresh, with no graph open, has nothing to
    // draw.
    openUtilizationGraph(app, &monitor);
    registry.find<UtilizationGraphScreen>()->findChild<QPushButton*>("Return1")->click();
    flushDeletes();
    EXPECT_EQ(registry.find<UtilizationGraphScreen>(), nullptr);
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_TRUE(monitor.isVisible());

    openUtilizationGraph(app, &monitor);
    closeGraphs(app);
    flushDeletes();
    EXPECT_EQ(registry.find<UtilizationGraphScreen>(), nullptr);
    EXPECT_EQ(app.run.openGraph, 0);
    EXPECT_TRUE(monitor.isVisible());
    refreshOpenGraph(app);
}

} // namespace
} // namespace quellsim
