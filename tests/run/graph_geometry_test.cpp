/*
 * Checks the geometry behind the two run graphs without any widgets. It covers which workloads
 * fill the four graph slots and their colours, the performance graph's sweep, scale and layout,
 * and the utilization graph's palette, legend, bar and stacked segments. PerformanceGraphState is
 * started with width and height ratios, advanced one segment per refresh and rescaled by the scale
 * buttons; yOf maps a value to a pixel row through zeroY, gridSpacing and valuePerGridline. For
 * the utilization graph, utilizationBarGeometry fixes the bar's pixel box, and stackUtilizationBar
 * and logicalCapacityY place shares inside it.
 */
#include "run/graph_geometry.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

// ----- selection -------------------------------------------------------------------------

TEST(GraphSelection, SlotsFollowRowOrderNotTickOrder) {
    struct Case {
        std::vector<int> tickedRows; // 1-based
        int workloadCount;
        std::array<std::int16_t, 4> slots;
    };
    // Slots fill in ascending row order whatever the tick order, and unused slots become 0.
    const Case cases[] = {
        {{7, 2, 5}, 10, {2, 5, 7, 0}},
        {{}, 10, {0, 0, 0, 0}},
        {{1, 2, 3, 40}, 40, {1, 2, 3, 40}},
        // A box left ticked in a row beyond the current workload count is ignored.
        {{3, 15}, 12, {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GraphSelection s;
        // Seeds every slot with 9, so a slot that storeGraphSelection left unwritten would show
        // up.
        s.workloads = {9, 9, 9, 9};
        std::vector<bool> ticked(40);
        // The cases give 1-based rows, but the ticked vector is 0-based.
        for (int r : c.tickedRows)
            ticked[r - 1] = true;
        storeGraphSelection(s, ticked, c.workloadCount);
        EXPECT_EQ(s.workloads, c.slots);
        // The slot colours are blue, green, red and black whatever was selected.
        EXPECT_EQ(s.colours[0], (Rgb{0, 0, 255}));
        EXPECT_EQ(s.colours[1], (Rgb{0, 255, 0}));
        EXPECT_EQ(s.colours[2], (Rgb{255, 0, 0}));
        EXPECT_EQ(s.colours[3], (Rgb{0, 0, 0}));
    }
}

// ----- Graph 1 ---------------------------------------------------------------------------

TEST(PerformanceGraph, StepAndRightLimitRoundHalfToEven) {
    struct Case {
        double pwr;
        int xStep, xWrap;
        double x;
    };
    // Each case scales a step of 10, a right limit of 808 and a start of 90 by pwr. For 1.35, 13.5
    // rounds to the even 14 and 1090.8 rounds to 1091.
    const Case cases[] = {
        {1.0, 10, 808, 90},
        {1.25, 12, 1010, 112.5}, // 12.5 -> 12
        {1.35, 14, 1091, 121.5}, // 13.5 -> 14, 1090.8 -> 1091
        {0.8, 8, 646, 72},       // 646.4 -> 646
    };
    for (const Case& c : cases) {
        PerformanceGraphState s;
        s.start(c.pwr, 1.0);
        EXPECT_EQ(s.xStep, c.xStep) << c.pwr;
        EXPECT_EQ(s.xWrap, c.xWrap) << c.pwr;
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.pwr;
        EXPECT_DOUBLE_EQ(s.valuePerGridline, 0.25);
    }
}

// From x 90 with a step of 10, the 71st advance reaches 800, still inside 808. The 72nd reaches
// 810, so that call reports the wipe and x starts again at 90.
TEST(PerformanceGraph, OneSweepHoldsSeventyTwoSegmentsThenWipes) {
    PerformanceGraphState s;
    s.start(1.0, 1.0);
    int segments = 0;
    bool wiped = false;
    // The cap of 1000 ends the loop if advance never reports a wipe.
    while (!wiped && segments < 1000) {
        ++segments;
        wiped = s.advance();
    }
    EXPECT_EQ(segments, 72);
    EXPECT_DOUBLE_EQ(s.x, 90);
}

// At unit scale the zero line is at 670, gridlines are 125 pixels apart and each is worth 0.25, so
// y = 670 − value × 500. That gives 45 for 1.25 and −330 for 2.0. rescale multiplies the value per
// gridline: after ×2 a gridline is worth 0.5, and after two further halvings 0.125.
TEST(PerformanceGraph, ValuesMapToGridlines) {
    PerformanceGraphState s;
    s.start(1.0, 1.0);
    EXPECT_DOUBLE_EQ(s.zeroY, 670);
    EXPECT_DOUBLE_EQ(s.gridSpacing, 125);
    EXPECT_DOUBLE_EQ(s.yOf(0), 670);
    EXPECT_DOUBLE_EQ(s.yOf(0.25), 545);
    EXPECT_DOUBLE_EQ(s.yOf(1.25), 45);
    EXPECT_DOUBLE_EQ(s.yOf(2.0), -330); // not clamped: drawn off the plot
    s.rescale(2);
    EXPECT_DOUBLE_EQ(s.yOf(0.5), 545);
    s.rescale(0.5);
    s.rescale(0.5);
    EXPECT_DOUBLE_EQ(s.yOf(0.125), 545);
}

// The six labels are i × valuePerGridline, printed with two decimals.
TEST(PerformanceGraph, GridLabelsFollowTheScale) {
    PerformanceGraphState s;
    s.start(1.0, 1.0);
    EXPECT_EQ(s.gridLabels(), (std::array<std::string, 6>{"0.00", "0.25", "0.50", "0.75", "1.00", "1.25"}));
    s.rescale(2);
    EXPECT_EQ(s.gridLabels(), (std::array<std::string, 6>{"0.00", "0.50", "1.00", "1.50", "2.00", "2.50"}));
}

// start resets the scale and x but keeps previousY, each slot's last plotted row. These begin at
// 0, the top edge.
TEST(PerformanceGraph, RestartKeepsTheLastPointsButScaleAndXStartOver) {
    PerformanceGraphState s;
    s.start(1.0, 1.0);
    EXPECT_EQ(s.previousY, (std::array<double, 4>{0, 0, 0, 0})); // the top edge at first
    s.previousY = {100, 200, 300, 400};
    s.rescale(2);
    s.advance();
    s.start(1.0, 1.0);
    EXPECT_EQ(s.previousY, (std::array<double, 4>{100, 200, 300, 400}));
    EXPECT_DOUBLE_EQ(s.valuePerGridline, 0.25);
    EXPECT_DOUBLE_EQ(s.x, 90);
}

TEST(PerformanceGraph, LayoutPlacesGridLegendAndAxis) {
    // With a width ratio of 2 and a height ratio of 0.5, unit-scale coordinates scale up: x 90
    // becomes 180, the right limit 808 becomes 1616, y 670 becomes 335 and the top gridline at 45
    // becomes 22.5.
    PerformanceGraphLayout l = performanceGraphLayout(2.0, 0.5);
    EXPECT_EQ(l.gridlines[0].from, (Point{180, 335}));
    EXPECT_EQ(l.gridlines[0].to, (Point{1616, 335}));
    EXPECT_EQ(l.gridlines[5].from, (Point{180, 22.5}));
    EXPECT_EQ(l.axis.from, (Point{180, 20}));
    EXPECT_EQ(l.axis.to, (Point{180, 335}));
    EXPECT_EQ(l.legendSamples[3].from, (Point{1660, 164}));
    EXPECT_EQ(l.legendSamples[3].to, (Point{1740, 164}));
    EXPECT_DOUBLE_EQ(l.legendNameTop[1], 76);
    EXPECT_DOUBLE_EQ(l.legendValueTop[2], 124);
    EXPECT_DOUBLE_EQ(l.gridLabelTop[0], 322.5);
    EXPECT_DOUBLE_EQ(l.gridLabelTop[5], 10);
}

// For a batch ('B') workload the plotted value is its percent over 100 per job, so 50 / 100 / 2 =
// 0.25, and with zero jobs it is 0. For the online ('S') workload it is the third argument
// unchanged.
TEST(PerformanceGraph, PlottedValue) {
    Workload batch;
    batch.transactionType = "B";
    batch.userCount = 2;
    Workload online;
    online.transactionType = "S";
    // A batch workload with 2 jobs at 50 % plots 0.25, one gridline up.
    EXPECT_DOUBLE_EQ(performanceGraphValue(batch, 50, 9), 0.25);
    EXPECT_DOUBLE_EQ(performanceGraphValue(online, 50, 1.5), 1.5);
    batch.userCount = 0;
    EXPECT_DOUBLE_EQ(performanceGraphValue(batch, 50, 9), 0);
}

// ----- Graph 2 ---------------------------------------------------------------------------

TEST(UtilizationGraph, PaletteEntries) {
    // Samples entries 0 to 40, including repeated colours such as entries 11 and 30, and black at
    // 20 and 21.
    const auto& p = utilizationPalette();
    struct Case {
        int entry;
        Rgb colour;
    };
    const Case cases[] = {{0, {0, 192, 0}},      {1, {255, 0, 0}},   {9, {255, 128, 0}},
                          {10, {255, 128, 255}}, {11, {64, 64, 0}},  {19, {192, 192, 255}},
                          {20, {0, 0, 0}},       {21, {0, 0, 0}},    {24, {128, 64, 64}},
                          {29, {192, 64, 0}},    {30, {64, 64, 0}},  {35, {128, 128, 128}},
                          {39, {0, 255, 255}},   {40, {128, 128, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(p[c.entry], c.colour) << c.entry;
}

TEST(UtilizationGraph, BarGeometryAndTicks) {
    // At unit scale the bar spans x 140 to 540 and y 50 to 650. Ticks climb from 651 in steps of
    // 60.3, the top tick sits at 49, and each label's top is 10 above its tick.
    UtilizationBarGeometry g = utilizationBarGeometry(1.0, 1.0);
    EXPECT_FLOAT_EQ(g.barLeft, 140);
    EXPECT_FLOAT_EQ(g.barRight, 540);
    EXPECT_FLOAT_EQ(g.barTop, 50);
    EXPECT_FLOAT_EQ(g.barBottom, 650);
    // tenth = 603 / 10
    EXPECT_FLOAT_EQ(g.tickY[0], 651);
    EXPECT_FLOAT_EQ(g.tickY[1], 651 - 60.3f);
    EXPECT_FLOAT_EQ(g.tickY[5], 651 - 5 * 60.3f);
    EXPECT_FLOAT_EQ(g.tickY[10], 49);
    EXPECT_FLOAT_EQ(g.tickLabelTop[0], 641);
    EXPECT_FLOAT_EQ(g.tickLabelTop[5], 651 - 5 * 60.3f - 10);
    EXPECT_FLOAT_EQ(g.tickLabelTop[10], 39);
}

TEST(UtilizationGraph, LegendSharesColoursOnlyBetweenNeighbours) {
    const auto& p = utilizationPalette();
    struct Case {
        std::vector<const char*> names;
        std::vector<std::string> legend;
        std::vector<Rgb> segments;
    };
    const Rgb black{0, 0, 0}, yellow{255, 255, 0};
    // Neighbours with the same name share one legend entry and colour, and the same name met again
    // later gets a new entry and colour. Fill and Filler draw black and use no palette entry,
    // while FILL uses one. Names are padded to 8 characters, and the last entry is Other LPARs in
    // yellow.
    const Case cases[] = {
        {{"ONLINE", "ONLINE", "BATCH"}, {"ONLINE  ", "BATCH   ", "Other LPARs"}, {p[0], p[0], p[1]}},
        {{"A", "B", "A"}, {"A       ", "B       ", "A       ", "Other LPARs"}, {p[0], p[1], p[2]}},
        {{"Fill", "X", "Fill", "Fill"},
         {"Fill    ", "X       ", "Fill    ", "Other LPARs"},
         {black, p[0], black, black}},
        {{"FILL", "X"}, {"FILL    ", "X       ", "Other LPARs"}, {p[0], p[1]}},
        {{"Filler", "Y", "Y"}, {"Filler  ", "Y       ", "Other LPARs"}, {black, p[0], p[0]}},
    };
    for (const Case& c : cases) {
        Model m;
        int i = 0;
        for (const char* n : c.names)
            m.workloads[++i].name = n;
        m.configuration.workloadCount = static_cast<std::int16_t>(i);
        UtilizationLegend l = buildUtilizationLegend(m);
        ASSERT_EQ(l.entries.size(), c.legend.size()) << c.names[0];
        for (std::size_t e = 0; e < c.legend.size(); ++e)
            EXPECT_EQ(l.entries[e].name, c.legend[e]);
        EXPECT_EQ(l.entries.back().colour, yellow);
        EXPECT_EQ(l.segmentColours, c.segments) << c.names[0];
    }
}

// Forty distinct names use palette entries 0 to 39, and Other LPARs becomes the 41st legend entry.
TEST(UtilizationGraph, FortyDistinctWorkloadsStayInsideThePalette) {
    Model m;
    for (int i = 1; i <= 40; ++i)
        m.workloads[i].name = "W" + std::to_string(i);
    m.configuration.workloadCount = 40;
    UtilizationLegend l = buildUtilizationLegend(m);
    EXPECT_EQ(l.entries.size(), 41u);
    EXPECT_EQ(l.segmentColours[39], utilizationPalette()[39]);
}

TEST(UtilizationGraph, LogicalCapacityMark) {
    // The mark sits the second argument's share of the third up a 600-row span from 650: 4 of 8
    // gives 350, 8 of 8 gives 50 and 2 of 8 gives 500.
    UtilizationBarGeometry g = utilizationBarGeometry(1.0, 1.0);
    EXPECT_FLOAT_EQ(logicalCapacityY(g, 4, 8), 350); // halfway up
    EXPECT_FLOAT_EQ(logicalCapacityY(g, 8, 8), 50);
    EXPECT_FLOAT_EQ(logicalCapacityY(g, 2, 8), 500);
}

TEST(UtilizationGraph, StackingFromTheBottom) {
    // Each workload's share is its percent over 100 divided by the processor count, added to the
    // shares before it: 60 / 2 gives 0.3, then 30 / 2 brings the total to 0.45. Tops are 650 − 601
    // × total share, and each segment runs from the previous top plus one up to its own top. The
    // fourth argument, 0.25, brings the other LPARs to 0.7, and idle fills up to 50.
    UtilizationBarGeometry g = utilizationBarGeometry(1.0, 1.0); // H = 601
    // Two processors; the workloads keep 60 % and 30 % of one processor busy.
    UtilizationBar bar = stackUtilizationBar(g, {60, 30}, 2, 0.25);
    ASSERT_EQ(bar.workloads.size(), 2u);
    // c = 0.3: t = 650 - 180.3 = 469.7, height 650 - 469.7 + 1
    EXPECT_FLOAT_EQ(bar.workloads[0].top, 650 - 601 * 0.3f);
    EXPECT_FLOAT_EQ(bar.workloads[0].height, 601 * 0.3f + 1);
    // c = 0.45; the lower edge is the previous top plus one
    EXPECT_FLOAT_EQ(bar.workloads[1].top, 650 - 601 * 0.45f);
    EXPECT_FLOAT_EQ(bar.workloads[1].height, (650 - 601 * 0.3f + 1) - (650 - 601 * 0.45f) + 1);
    ASSERT_TRUE(bar.restDrawn);
    EXPECT_FLOAT_EQ(bar.otherLpars.top, 650 - 601 * 0.7f);
    EXPECT_FLOAT_EQ(bar.idle.top, 50);
    EXPECT_FLOAT_EQ(bar.idle.height, (650 - 601 * 0.7f + 1) - 50 + 1);
}

TEST(UtilizationGraph, IdleWorkloadAndMissingOtherLparsStillShowASliver) {
    // A zero share still draws one row at 650. The other LPARs then span from 651, the previous
    // top plus one, up to 650, which is two rows.
    UtilizationBarGeometry g = utilizationBarGeometry(1.0, 1.0);
    UtilizationBar bar = stackUtilizationBar(g, {0}, 4, 0);
    EXPECT_FLOAT_EQ(bar.workloads[0].top, 650);
    EXPECT_FLOAT_EQ(bar.workloads[0].height, 1);
    EXPECT_FLOAT_EQ(bar.otherLpars.top, 650);
    EXPECT_FLOAT_EQ(bar.otherLpars.height, 2); // 651 - 650 + 1
    EXPECT_FLOAT_EQ(bar.idle.height, 651 - 50 + 1);
}

TEST(UtilizationGraph, FullBarStopsAtTheTopAndKeepsTheOldRest) {
    // 150 / 2 = 0.75 plus 100 / 2 = 0.5 passes a full bar, so the second segment stops at 50, and
    // other LPARs and idle are not drawn.
    UtilizationBarGeometry g = utilizationBarGeometry(1.0, 1.0);
    UtilizationBar bar = stackUtilizationBar(g, {150, 100}, 2, 0.5);
    EXPECT_FLOAT_EQ(bar.workloads[1].top, 50);
    EXPECT_FALSE(bar.restDrawn);
}

} // namespace
} // namespace quellsim
