/*
 * Tests the widget-free calibration screen logic. CalibrationScreenView holds each row's strings,
 * and free functions open, page and switch the view between CP types and store its rows into
 * CalibrationSettings. The Screen helper builds a model with four general CPs and two XETA CPs,
 * prepares the menu targets and opens the view, so each test starts on page one of the general
 * targets. Typed row text reaches the settings when the view pages, switches type or is passed to
 * storeCalibrationRows, and several tests check that.
 */
#include "run/calibration_screen.h"

#include <gtest/gtest.h>

#include "sim/calibration_settings.h"

namespace quellsim {
namespace {

struct Screen {
    Model model;
    CalibrationSettings cal;
    CalibrationScreenView view;
    // The xeta flag sets model.xeta.available, which decides whether the XETA type button is
    // enabled.
    explicit Screen(int workloads, bool xeta = true) {
        model.configuration.workloadCount = static_cast<std::int16_t>(workloads);
        model.configuration.cpuCount = 4;
        model.xeta.available = xeta;
        model.xeta.cpuCount = 2;
        for (int i = 1; i <= workloads; ++i) {
            model.workloads[i].name = "W" + std::to_string(i);
            model.workloads[i].pathLength = 1;
            model.workloads[i].xetaPathLength = 1;
        }
        prepareMenuCalibrationTargets(cal, model);
        openCalibrationScreen(view, model, cal);
    }
    // Counts the rows whose visible flag is set, since a bool adds as 0 or 1.
    int visibleRows() const {
        int n = 0;
        for (const auto& r : view.rows)
            n += r.visible;
        return n;
    }
};

// A page holds at most 20 rows. So 12 and 20 workloads fit on one page with no Next button, while
// 25 need a second page. Numbers are padded to width 2 and names to 8 characters.
TEST(CalibrationScreen, OpensOnPageOneOfTheGeneralTargets) {
    const struct {
        int workloads, rows;
        bool next;
    } cases[] = {{12, 12, false}, {20, 20, false}, {25, 20, true}};
    for (const auto& c : cases) {
        Screen s(c.workloads);
        EXPECT_EQ(s.visibleRows(), c.rows) << c.workloads;
        EXPECT_EQ(s.view.nextVisible, c.next) << c.workloads;
        EXPECT_EQ(s.view.numint, "100");
        EXPECT_EQ(s.view.caption, "Calibration Screen for General Purpose CPs");
        EXPECT_EQ(s.cal.shownType, 1);
        EXPECT_EQ(s.view.rows[0].wklnum, " 1");
        EXPECT_EQ(s.view.rows[0].wklnam, "W1      ");
        EXPECT_EQ(s.view.rows[0].ctarg, "20.00");
        EXPECT_EQ(s.view.rows[0].maxd, "2.00");
    }
}

// The XETA button follows model.xeta.available, and YOTA stays disabled in a model that sets
// nothing for it.
TEST(CalibrationScreen, TypeButtonsFollowAvailability) {
    Screen with(3, true), without(3, false);
    EXPECT_TRUE(with.view.xetaEnabled);
    EXPECT_FALSE(without.view.xetaEnabled);
    EXPECT_FALSE(with.view.yotaEnabled);
}

// Build targets come from measuredBusy, and their tolerance depends on the target's size: 4.5 gets
// 1.00 and 200 gets 5.00.
TEST(CalibrationScreen, BuildTargetsShowWithTheirTierTolerance) {
    Screen s(2);
    s.cal.measuredBusy[0][1] = 4.5;
    s.cal.measuredBusy[0][2] = 200;
    prepareBuildCalibrationTargets(s.cal, s.model);
    openCalibrationScreen(s.view, s.model, s.cal);
    EXPECT_EQ(s.view.rows[0].ctarg, "4.50");
    EXPECT_EQ(s.view.rows[0].maxd, "1.00");
    EXPECT_EQ(s.view.rows[1].ctarg, "200.00");
    EXPECT_EQ(s.view.rows[1].maxd, "5.00");
}

// Leaving page one stores its rows first, so the typed 33 reaches target[0][1] before workloads 21
// to 25 fill rows 0 to 4. The Next button, captioned Back on page two, sits below the last visible
// row: row 4 there and row 19 on a full page.
TEST(CalibrationScreen, PagingStoresTheRowsAndMovesTheButton) {
    Screen s(25);
    s.view.rows[0].ctarg = "33";
    pageCalibrationScreen(s.view, s.model, s.cal);
    EXPECT_EQ(s.cal.target[0][1], 33.0); // page 1 stored on leaving it
    EXPECT_EQ(s.view.nextCaption, "Back");
    EXPECT_EQ(s.view.nextBelowRow, 4);
    EXPECT_EQ(s.visibleRows(), 5);
    EXPECT_EQ(s.view.rows[0].wklnum, " 21");
    EXPECT_EQ(s.view.rows[4].wklnum, " 25");
    EXPECT_EQ(s.view.rows[0].ctarg, "20.00");
    s.view.rows[4].maxd = "3.5";
    pageCalibrationScreen(s.view, s.model, s.cal);
    EXPECT_EQ(s.cal.maxDifference[0][25], 3.5);
    EXPECT_EQ(s.view.nextCaption, "Next");
    EXPECT_EQ(s.view.nextBelowRow, 19);
    EXPECT_EQ(s.visibleRows(), 20);
    EXPECT_EQ(s.view.rows[0].ctarg, "33.00");
}

// Choosing the type already shown returns false and only resets the caption. The typed 50 is
// neither stored nor overwritten.
TEST(CalibrationScreen, SameTypeButtonOnlySetsTheCaption) {
    Screen s(3);
    s.view.rows[0].ctarg = "50";
    s.view.caption = "something else";
    EXPECT_FALSE(showCalibrationType(s.view, s.cal, 1));
    EXPECT_EQ(s.view.caption, "Calibration Screen for General Purpose CPs");
    EXPECT_EQ(s.cal.target[0][1], 20.0);
    EXPECT_EQ(s.view.rows[0].ctarg, "50");
}

// Switching to XETA on page two stores that page's general rows and shows the same page for type
// 2, so 0.25 appears as .25. Paging back then shows XETA page one at 7.50. The general 11 stored
// on the first page turn stays in target[0][1].
TEST(CalibrationScreen, TypeSwitchOnPageTwoThenBackShowsTheNewTypeEverywhere) {
    Screen s(25);
    s.cal.target[1][1] = 7.5; // XETA values of both pages
    s.cal.target[1][21] = 0.25;
    s.view.rows[0].ctarg = "11"; // general, page 1
    pageCalibrationScreen(s.view, s.model, s.cal);
    s.view.rows[0].ctarg = "12"; // general, page 2
    ASSERT_TRUE(showCalibrationType(s.view, s.cal, 2));
    EXPECT_EQ(s.view.caption, "Calibration Screen for XETA CPs");
    EXPECT_EQ(s.cal.shownType, 2);
    EXPECT_EQ(s.cal.target[0][21], 12.0);
    EXPECT_EQ(s.view.rows[0].ctarg, ".25");
    pageCalibrationScreen(s.view, s.model, s.cal);
    EXPECT_EQ(s.view.rows[0].ctarg, "7.50");
    EXPECT_EQ(s.cal.target[0][1], 11.0);
    EXPECT_EQ(s.view.rows[0].wklnum, " 1");
}

// In a two-workload model the number 99 names no workload, so that row's 1 is dropped and workload
// 1 keeps 20. Text with no leading number stores as 0.
TEST(CalibrationScreen, StoringSkipsRowsWhoseNumberNamesNoWorkload) {
    Screen s(2);
    s.view.rows[0].wklnum = " 99";
    s.view.rows[0].ctarg = "1";
    s.view.rows[1].ctarg = "abc";
    storeCalibrationRows(s.view, s.cal);
    EXPECT_EQ(s.cal.target[0][1], 20.0);
    EXPECT_EQ(s.cal.target[0][2], 0.0); // no leading number counts as 0
}

// Halves round to the even neighbour, so 150.5 gives 150 and 151.5 gives 152. Text that cannot be
// parsed gives 0, negatives pass through, and a value past the int32 range saturates at
// 2147483647.
TEST(CalibrationScreen, SecondsPerPassRoundHalfToEven) {
    const struct {
        const char* text;
        std::int32_t seconds;
    } cases[] = {{"100", 100}, {"150.5", 150}, {"151.5", 152}, {"abc", 0}, {"-3", -3}, {"1E20", 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(calibrationSecondsPerPass(c.text), c.seconds) << c.text;
}

// Help names the workload shown in the row, so on page two row 0 is workload 21 and row 1 is 22.
// The numint help has seven lines, and a name field has no help.
TEST(CalibrationScreen, FieldHelpNamesTheRowsWorkload) {
    Screen s(25);
    pageCalibrationScreen(s.view, s.model, s.cal);
    auto lines = calibrationFieldHelp(s.view, "ctarg", 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Field Name => Single CPU % Busy Target - (Workload # 21)\"");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(calibrationFieldHelp(s.view, "maxd", 1)[0],
              "Field Name => Max % Difference - (Workload # 22)\"");
    EXPECT_EQ(calibrationFieldHelp(s.view, "numint", -1).size(), 7u);
    EXPECT_TRUE(calibrationFieldHelp(s.view, "wklnam", 0).empty());
}

} // namespace
} // namespace quellsim
