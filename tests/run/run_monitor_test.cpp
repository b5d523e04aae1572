/*
 * Exercises the run monitor's view logic on a plain RunMonitorView, with no widgets involved.
 * resetMonitorView prepares the view for a new run, pageRunMonitor switches between the first
 * twenty workloads and the rest, refreshMonitorView writes figures from the run state, and
 * monitorFieldHelp builds the help text for a field. The stop helpers are checked on RunState
 * alone. withWorkloads builds models indexed from workload 1. RefreshFixture resets its view once
 * in its constructor, and later refreshes rely on that layout.
 */
#include "run/run_monitor.h"

#include <gtest/gtest.h>

namespace quellsim {
namespace {

// Workloads are filled from index 1, so index 0 stays default and row r of page one shows workload
// r + 1.
Model withWorkloads(int n) {
    Model m;
    m.fileName = "/models/base.sim";
    m.configuration.workloadCount = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        m.workloads[i].name = "W" + std::to_string(i);
        m.workloads[i].transactionType = "S";
    }
    return m;
}

// A row counts as shown when its workload-number field is visible.
std::vector<int> visibleRows(const RunMonitorView& v) {
    std::vector<int> rows;
    for (int r = 0; r < kMonitorRows; ++r)
        if (v.field(r, kWklnum).visible)
            rows.push_back(r);
    return rows;
}

// A page holds at most twenty rows. More than twenty workloads shows the paging button, whatever
// the count.
TEST(ResetRunMonitor, RowsAndPagingButtonFollowTheWorkloadCount) {
    const struct {
        int workloads;
        int visible;
        bool next;
    } cases[] = {{3, 3, false}, {20, 20, false}, {21, 20, true}, {25, 20, true}, {40, 20, true}};
    for (const auto& c : cases) {
        Model m = withWorkloads(c.workloads);
        RunMonitorView v;
        v.nextCaption = "Back"; // left on page 2 by the previous run
        v.nextBelowRow = 4;
        for (int r = 0; r < kMonitorRows; ++r)
            v.field(r, kWklnum).text = std::to_string(r + 21);
        resetMonitorView(v, m, RunState{});
        EXPECT_EQ(visibleRows(v).size(), static_cast<std::size_t>(c.visible)) << c.workloads;
        EXPECT_EQ(v.nextVisible, c.next) << c.workloads;
        if (c.next) {
            EXPECT_EQ(v.nextCaption, "Next");
            // 19 is the last row of a full twenty-row page. On page two it drops to the last shown
            // row, for example 4 with 25 workloads.
            EXPECT_EQ(v.nextBelowRow, 19);
        }
        EXPECT_EQ(v.field(0, kWklnum).text, "1");
        EXPECT_EQ(v.field(c.visible - 1, kWklnum).text, std::to_string(c.visible));
        EXPECT_EQ(monitorFirstWorkload(v), 1);
        // Every field of a row past the workload count must be hidden, not just its number.
        for (int r = c.visible; r < kMonitorRows; ++r)
            for (int f = 0; f < kMonitorRowFields; ++f)
                EXPECT_FALSE(v.field(r, f).visible);
    }
}

TEST(ResetRunMonitor, EmptiesFiguresShowsNamesAndSetsTheRunButtons) {
    // Workload 2 is shown in row 1 and batch workload 5 in row 4, because rows are one below the
    // workload number.
    Model m = withWorkloads(6);
    m.workloads[2].name = "CICS";
    m.workloads[5].transactionType = "B";
    RunMonitorView v;
    v.stime.text = "12.00";
    v.pcpu.text = "50.00";
    v.field(1, kXcount).text = "77";
    v.field(4, kElong).text = "Elongation=1.00";
    // Leaves the buttons as a finished run would have them. The reset must reverse every one of
    // them.
    v.enabled[kRestartButton] = v.enabled[kReturnButton] = v.enabled[kPrintButton] = true;
    v.enabled[kStopButton] = false;
    resetMonitorView(v, m, RunState{});

    EXPECT_EQ(v.rcfname.text, "/models/base.sim");
    EXPECT_EQ(v.stime.text, "");
    EXPECT_EQ(v.pcpu.text, "");
    EXPECT_EQ(v.field(1, kWklname).text, "CICS    "); // eight characters as stored
    EXPECT_EQ(v.field(1, kXcount).text, "");
    EXPECT_EQ(v.field(4, kElong).text, "");
    // A batch row shows the elongation in place of the response time and queue length.
    EXPECT_TRUE(v.field(4, kElong).visible);
    EXPECT_FALSE(v.field(4, kRespc).visible);
    EXPECT_FALSE(v.field(4, kAqlen).visible);
    EXPECT_FALSE(v.field(3, kElong).visible);
    EXPECT_TRUE(v.field(3, kRespc).visible);
    EXPECT_TRUE(v.field(3, kAqlen).visible);
    EXPECT_TRUE(v.enabled[kStopButton] && v.enabled[kGraph1Button] && v.enabled[kGraph2Button]);
    EXPECT_FALSE(v.enabled[kRestartButton] || v.enabled[kPrintButton] || v.enabled[kReturnButton]);
}

TEST(ResetRunMonitor, CalibrationFieldsOnlyInACalibrationRun) {
    for (int calibration : {0, 1}) {
        RunMonitorView v;
        v.cmiss.text = "3.00";
        // Paints a row as a met target before the reset, to check whether the reset keeps the
        // colour.
        v.rows[1].colour = kTargetMetRed; // a met target of the last calibration pass or run
        RunState run;
        run.calibrationRun = static_cast<std::int16_t>(calibration);
        resetMonitorView(v, withWorkloads(2), run);
        for (const MonitorBox* b : {&v.callab, &v.numcals, &v.cdiff, &v.cmiss})
            EXPECT_EQ(b->visible, calibration == 1);
        // A met target stays red for the rest of a calibration, but not into an ordinary run.
        EXPECT_EQ(v.rows[1].colour, calibration == 1 ? kTargetMetRed : kFieldBlue);
        if (calibration) {
            EXPECT_EQ(v.callab.text, "# of Calibrations");
            EXPECT_EQ(v.cdiff.text, "Max % Miss");
            EXPECT_EQ(v.numcals.text, "0");
            EXPECT_EQ(v.cmiss.text, "");
        }
    }
}

TEST(ResetRunMonitor, RestartWritesTwoDigitNumbersThatStillReadAsPageOne) {
    RunMonitorView v;
    // The fourth argument marks a restart. Numbers are then zero-padded to two digits, and "01"
    // must still give page one.
    resetMonitorView(v, withWorkloads(12), RunState{}, true);
    EXPECT_EQ(v.field(0, kWklnum).text, "01");
    EXPECT_EQ(v.field(8, kWklnum).text, "09");
    EXPECT_EQ(v.field(11, kWklnum).text, "12");
    EXPECT_EQ(monitorFirstWorkload(v), 1);
}

TEST(PageRunMonitor, NextShowsTheSecondPageAndBackTheFirst) {
    const struct {
        int workloads;
        int secondPageRows;
    } cases[] = {{25, 5}, {40, 20}, {21, 1}};
    for (const auto& c : cases) {
        Model m = withWorkloads(c.workloads);
        // Workload 22 is batch, so on page two its row 1 shows the elongation. After Back, row 1
        // shows S workload 2 and the elongation is hidden again.
        m.workloads[22].transactionType = "B";
        RunMonitorView v;
        resetMonitorView(v, m, RunState{});
        // Paging must not clear figures. The refresh that follows rewrites them.
        v.field(0, kXcount).text = "5";
        pageRunMonitor(v, m);
        EXPECT_EQ(v.nextCaption, "Back");
        EXPECT_EQ(v.nextBelowRow, c.secondPageRows - 1);
        EXPECT_EQ(monitorFirstWorkload(v), 21);
        EXPECT_EQ(visibleRows(v).size(), static_cast<std::size_t>(c.secondPageRows));
        EXPECT_EQ(v.field(c.secondPageRows - 1, kWklnum).text, std::to_string(c.workloads));
        EXPECT_EQ(v.field(0, kWklname).text, "W21     ");
        EXPECT_EQ(v.field(0, kXcount).text, "5"); // figures wait for the refresh
        if (c.secondPageRows > 1) {
            EXPECT_TRUE(v.field(1, kElong).visible);
            EXPECT_FALSE(v.field(1, kRespc).visible);
        }
        pageRunMonitor(v, m);
        EXPECT_EQ(v.nextCaption, "Next");
        EXPECT_EQ(v.nextBelowRow, 19);
        EXPECT_EQ(visibleRows(v).size(), 20u);
        EXPECT_EQ(v.field(19, kWklnum).text, "20");
        EXPECT_EQ(v.field(1, kElong).visible, false);
    }
}

// With twenty workloads or fewer, paging changes nothing and the view stays on page one.
TEST(PageRunMonitor, DoesNothingWithTwentyWorkloadsOrFewer) {
    Model m = withWorkloads(20);
    RunMonitorView v;
    resetMonitorView(v, m, RunState{});
    pageRunMonitor(v, m);
    EXPECT_EQ(v.nextCaption, "Next");
    EXPECT_EQ(monitorFirstWorkload(v), 1);
}

TEST(RequestRunStop, AListStopsAsAWhole) {
    // Mode 0 is a single run. Modes 1 and 2 also set the list-wide stop.
    for (int mode : {0, 1, 2}) {
        RunState run;
        run.runMode = static_cast<std::int16_t>(mode);
        requestRunStop(run);
        EXPECT_EQ(run.stopRequested, 1);
        EXPECT_EQ(run.stopSequenceRequested, mode > 0 ? 1 : 0);
    }
}

TEST(RequestRunStop, StopButtonTimesARunListAtOnce) {
    for (int mode : {0, 1, 2}) {
        RunState run;
        run.runMode = static_cast<std::int16_t>(mode);
        run.runStartTime = 100.0;
        run.realSecondsUsed = 7.0f;
        // For a list, the time is taken at the click: 112.5 minus a start of 100 gives 12.5
        // seconds.
        clickRunStop(run, 112.5);
        EXPECT_EQ(run.stopRequested, 1);
        EXPECT_EQ(run.stopSequenceRequested, mode > 0 ? 1 : 0);
        // A single run keeps the figure its own end will replace.
        EXPECT_FLOAT_EQ(run.realSecondsUsed, mode > 0 ? 12.5f : 7.0f) << mode;
    }
}

TEST(MonitorFieldHelp, RowFieldsNameTheWorkloadTheRowShows) {
    Model m = withWorkloads(25);
    RunMonitorView v;
    resetMonitorView(v, m, RunState{});
    using Lines = std::vector<std::string>;
    // Row 2 shows workload 3. After paging, row 0 names workload 21, showing that help follows the
    // page.
    EXPECT_EQ(monitorFieldHelp(v, "aqlen", 2),
              (Lines{"Field Name => AQLen - (Workload # 3)", " ",
                     "Description => Average number of transactions on the input queue"}));
    EXPECT_EQ(monitorFieldHelp(v, "stime"),
              (Lines{"Field Name => Simulation Time", " ",
                     "Description => Number of simulated seconds completed at this point in the "
                     "run"}));
    EXPECT_EQ(monitorFieldHelp(v, "wklname", 1)[0], "Field Name => Workload - (Workload # 2)");
    EXPECT_EQ(monitorFieldHelp(v, "rcfname").size(), 3u);
    pageRunMonitor(v, m);
    EXPECT_EQ(monitorFieldHelp(v, "elong", 0)[0], "Field Name => Elongation - (Workload # 21)");
    // The workload-number field and plain labels have no help and give an empty list.
    EXPECT_TRUE(monitorFieldHelp(v, "wklnum", 0).empty());
    EXPECT_TRUE(monitorFieldHelp(v, "label1").empty());
}

} // namespace
} // namespace quellsim

namespace quellsim {
namespace {

// RefreshFixture uses 25 workloads, so paging is possible, with a 0.01 s step and one general and
// one XETA CPU.
struct RefreshFixture {
    Model model = withWorkloads(25);
    RunState run;
    CalibrationSettings cal;
    RunMonitorView view;
    RefreshFixture() {
        model.configuration.timeInterval = 0.01;
        model.configuration.cpuCount = 1;
        model.configuration.modelLparLogicalCpus = 1;
        model.xeta.available = 1;
        model.xeta.cpuCount = 1;
        model.xeta.modelLparLogicalCpus = 1;
        for (int i = 1; i <= 25; ++i)
            model.workloads[i].arrivalRate = 1;
        resetMonitorView(view, model, run);
    }
    // now is the clock time used for the elapsed real time. The default of 0 suits tests that
    // don't check it.
    void refresh(double now = 0) { refreshMonitorView(view, model, run, cal, now); }
};

TEST(RefreshRunMonitor, TimesFreezeAtTheRunEnd) {
    RefreshFixture f;
    f.run.stepsSimulated = 12345;
    f.run.runStartTime = 100;
    f.refresh(112.5);
    // 12345 steps of 0.01 s give 123.45 simulated seconds, and 112.5 minus 100 gives 12.50 real
    // seconds.
    EXPECT_EQ(f.view.stime.text, "123.45");
    EXPECT_EQ(f.view.rtime.text, "12.50");
    f.run.runEnded = 1;
    f.run.realSecondsUsed = 7.25f;
    // Once the run has ended, the stored real time is shown and the clock value passed in is
    // ignored.
    f.refresh(500);
    EXPECT_EQ(f.view.rtime.text, "7.25");
}

TEST(RefreshRunMonitor, RowFiguresFollowTheTypeShownAndThePage) {
    RefreshFixture f;
    f.run.stepsSimulated = 1000;
    auto& s = f.run.statistics.workloads;
    // Busy steps are counted against the 1000 simulated steps: 250 general steps give 25 %, and
    // 100 XETA steps give 10 %.
    s[2].busySteps = 250; // 25 % general
    s[2].xetaBusySteps = 100;
    s[2].transactionCount = 49;
    s[2].inSystemCount = 5;
    s[2].queueLengthSum = 1000 * 1500.0; // an average queue above 999
    s[22].transactionCount = 7;
    f.refresh();
    EXPECT_EQ(f.view.caption, "Simulator Running  -  General Purpose CP Display");
    EXPECT_EQ(f.view.field(1, kCpuperc).text, "25.00");
    EXPECT_EQ(f.view.field(1, kCpur).text, ".0500"); // 0.01 s x 250 steps / 50
    EXPECT_EQ(f.view.field(1, kXcount).text, "49");
    EXPECT_EQ(f.view.field(1, kNqlabel).text, "4");
    // The 1500 average shows with no decimals, while the zero average in row 0 keeps two decimals.
    EXPECT_EQ(f.view.field(1, kAqlen).text, "1500");
    EXPECT_EQ(f.view.field(0, kAqlen).text, "0.00");
    // displayType 1 switches the caption and the CPU figures to the XETA counts. The transaction
    // count does not depend on the type.
    f.run.displayType = 1;
    f.refresh();
    EXPECT_EQ(f.view.caption, "Simulator Running  -  XETA CP Display");
    EXPECT_EQ(f.view.field(1, kCpuperc).text, "10.00");
    EXPECT_EQ(f.view.field(1, kCpur).text, ".0200");
    EXPECT_EQ(f.view.field(1, kXcount).text, "49");
    pageRunMonitor(f.view, f.model);
    f.view.field(5, kXcount).text = "kept";
    f.refresh();
    EXPECT_EQ(f.view.field(1, kXcount).text, "7");    // workload 22 in row 2 of page 2
    EXPECT_EQ(f.view.field(5, kXcount).text, "kept"); // rows after the page are not written
}

TEST(RefreshRunMonitor, CalibrationRowsArePaintedByTheShownTypesFlags) {
    RefreshFixture f;
    f.run.calibrationRun = 1;
    f.run.stepsSimulated = 10;
    // The first index is the display type and the second is the workload number. Under type 0,
    // workload 1 in row 0 is red. Under type 1, workload 2 in row 1 is red.
    f.cal.targetMet[0][1] = 1;
    f.cal.targetMet[1][2] = 1;
    f.cal.largestMiss = {12.345f, 0, 0};
    f.cal.passCount = 3;
    f.refresh();
    EXPECT_EQ(f.view.rows[0].colour, kTargetMetRed);
    EXPECT_EQ(f.view.rows[1].colour, kFieldBlue);
    // The pass count is padded to width two, and 12.345 rounds to 12.35. The XETA miss of 0 shows
    // as .00, with no leading zero.
    EXPECT_EQ(f.view.numcals.text, " 3");
    EXPECT_EQ(f.view.cmiss.text, "12.35");
    f.run.displayType = 1;
    f.refresh();
    EXPECT_EQ(f.view.rows[0].colour, kFieldBlue);
    EXPECT_EQ(f.view.rows[1].colour, kTargetMetRed);
    EXPECT_EQ(f.view.cmiss.text, ".00");
}

// With calibrationRun left at 0, a refresh leaves both the row colours and the calibration count
// untouched.
TEST(RefreshRunMonitor, OrdinaryRunsLeaveColoursAndCalibrationFieldsAlone) {
    RefreshFixture f;
    f.view.rows[0].colour = kTargetMetRed;
    f.view.numcals.text = "x";
    f.cal.targetMet[0][1] = 0;
    f.run.stepsSimulated = 10;
    f.refresh();
    EXPECT_EQ(f.view.rows[0].colour, kTargetMetRed);
    EXPECT_EQ(f.view.numcals.text, "x");
}

// With zero steps, every average and percentage shows zero instead of being divided by zero, even
// with other LPARs half busy. Batch workload 3 in row 2 shows "Elongation=0.00".
TEST(RefreshRunMonitor, BeforeTheFirstStepEveryFigureIsZero) {
    RefreshFixture f;
    f.model.workloads[3].transactionType = "B";
    f.model.workloads[3].userCount = 1;
    f.run.stepsSimulated = 0;
    f.model.configuration.otherLparsBusyFraction = 0.5;
    f.refresh();
    EXPECT_EQ(f.view.stime.text, "0.00");
    EXPECT_EQ(f.view.pcpu.text, "0.00");
    EXPECT_EQ(f.view.mpcpu.text, "0.00");
    EXPECT_EQ(f.view.field(0, kCpuperc).text, "0.00");
    EXPECT_EQ(f.view.field(0, kAqlen).text, "0.00");
    EXPECT_EQ(f.view.field(0, kRespc).text, "0.00");
    EXPECT_EQ(f.view.field(2, kElong).text, "Elongation=0.00");
}

} // namespace
} // namespace quellsim
