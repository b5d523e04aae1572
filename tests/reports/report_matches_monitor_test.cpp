// After a real run of the built-in default model, the results reports show the figures the
// run monitor shows.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/fixed_text.h"
#include "model/default_model.h"
#include "reports/numeric_results_report.h"
#include "reports/text_results_report.h"
#include "run/run_monitor.h"
#include "sim/engine.h"
#include "sim/headless_host.h"

namespace quellsim {
namespace {

// Drops the leading blanks, then the trailing ones, so fixed-width report fields and monitor
// fields compare by content alone. An all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : TrimTrailingBlanks(s.substr(b));
}

TEST(ReportMatchesMonitor, ResultLinesCarryTheMonitorsFigures) {
    Model model = makeDefaultModel();
    // Five seconds of run time keeps the test quick while still producing non-zero figures.
    model.configuration.totalRunTime = 5; // a short run is enough to have figures
    RunState run;
    CalibrationSettings calibration;
    HeadlessHost host;
    RunSimulation(model, run, calibration, host);
    ASSERT_EQ(run.statusCode, 0);
    ASSERT_GT(run.stepsSimulated, 0);

    RunMonitorView view;
    // The monitor view is reset and then refreshed once, so its fields hold the figures of the
    // finished run.
    resetMonitorView(view, model, run);
    refreshMonitorView(view, model, run, calibration, 0);
    // The report is given the monitor's own time texts, so the time line below can only match if
    // the report prints them unchanged.
    const MonitorTimes times{view.stime.text, view.rtime.text};
    const auto lines = TextResultsReportLines(model, run, ReportStamp{"01-02-2026", "03:04:05"}, times);

    // The loop does not stop at a match, so first ends one past the last heading line; the first
    // workload row follows there.
    int first = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind("Workload    X Count", 0) == 0)
            first = i + 1;
    ASSERT_GT(first, 0);
    // The monitor shows at most kMonitorRows workloads, so only that many rows can be compared.
    const int shown = std::min<int>(model.configuration.workloadCount, kMonitorRows);
    ASSERT_GE(static_cast<int>(lines.size()), first + shown);
    bool busy = false;
    // Guards against a vacuous match: if every CPU percentage were 0.00, equal zeros would prove
    // nothing.
    for (int row = 0; row < shown; ++row)
        busy = busy || trimmed(view.rows[row].field[kCpuperc].text) != "0.00";
    ASSERT_TRUE(busy) << "the run left no figures to compare";
    for (int row = 0; row < shown; ++row) {
        const std::string& line = lines[first + row];
        const auto& f = view.rows[row].field;
        // The report row has fixed columns: count at 12 to 18, CPU % at 22 to 27, page faults at
        // 32 to 37, CPUR at 41 to 46 and NQ at 47 to 50. A row shorter than 51 characters cannot
        // hold them all.
        ASSERT_GE(line.size(), 51u) << line;
        EXPECT_EQ(trimmed(line.substr(12, 7)), trimmed(f[kXcount].text)) << line;
        EXPECT_EQ(trimmed(line.substr(22, 6)), trimmed(f[kCpuperc].text)) << line;
        EXPECT_EQ(trimmed(line.substr(32, 6)), trimmed(f[kPgpflts].text)) << line;
        EXPECT_EQ(trimmed(line.substr(41, 6)), trimmed(f[kCpur].text)) << line;
        EXPECT_EQ(trimmed(line.substr(47, 4)), trimmed(f[kNqlabel].text)) << line;
    }
    // The general utilisation line and the monitor's figures of the general processors.
    const std::string utilization = " PHYSICAL CPU BUSY = " + trimmed(view.pcpu.text) +
                                    "  MODEL LCPU BUSY = " + trimmed(view.mlcpu.text) +
                                    "  MODEL PCPU BUSY = " + trimmed(view.mpcpu.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), utilization), lines.end()) << utilization;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        " SIMULATION TIME USED (sec): " + trimmed(view.stime.text) +
                            "  REAL TIME USED (sec): " + trimmed(view.rtime.text)),
              lines.end());
}

} // namespace
} // namespace quellsim
