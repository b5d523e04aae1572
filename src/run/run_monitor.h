#pragma once
// What the run monitor shows, kept apart from its window: the texts, visibility and colours
// of its fields, the enabled buttons, the paging button and the progress bar. The set-up, the
// refresh, paging, the type buttons, Stop and the field help work on this record; the
// window in run/ui draws it and turns clicks into these calls.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

inline constexpr int kMonitorRows = 20;

// Toolkit colours (blue-green-red integers): the screens' normal field colour and the
// colour of a workload that met its calibration target.
inline constexpr int kFieldBlue = 16711680;
inline constexpr int kTargetMetRed = 255;

// The ten controls of a workload row, in their tab order.
enum MonitorRowField : int {
    kWklnum,
    kWklname,
    kXcount,
    kCpuperc,
    kPgpflts,
    kCpur,
    kNqlabel,
    kAqlen,
    kRespc,
    kElong,
    kMonitorRowFields
};
// The control array's name of a row field ("wklnum", "xcount", ...).
const char* monitorRowFieldName(int field);

struct MonitorBox {
    std::string text;
    bool visible = true;
};

struct MonitorRow {
    std::array<MonitorBox, kMonitorRowFields> field;
    int colour = kFieldBlue; // text colour of every field but the number
};

// Buttons whose enabled state the run decides.
enum MonitorCommand : int {
    kStopButton,
    kGraph1Button,
    kGraph2Button,
    kRestartButton,
    kPrintButton,
    kReturnButton,
    kGencpButton,
    kXetaButton,
    kYotaButton,
    kMonitorCommands
};

struct RunMonitorView {
    std::string caption = "Simulator Running";
    MonitorBox rcfname, stime, rtime, pcpu, mlcpu, mpcpu;
    MonitorBox callab{"# of Calibrations", false};
    MonitorBox numcals{"", false};
    MonitorBox cdiff{"Max % Miss", false};
    MonitorBox cmiss{"", false};
    std::array<MonitorRow, kMonitorRows> rows{};
    std::array<bool, kMonitorCommands> enabled{true, true, true, false, false, false, true, true, true};
    // The paging button: its caption, whether it shows, and the row (0-based) it sits under.
    std::string nextCaption = "Next";
    bool nextVisible = false;
    int nextBelowRow = kMonitorRows - 1;
    float progressMin = 0;
    float progressMax = 100;
    float progressValue = 0;

    MonitorBox& field(int row, int f) { return rows[row].field[f]; }
    const MonitorBox& field(int row, int f) const { return rows[row].field[f]; }
};

// The record side of the monitor's two operations, ResetRunMonitor and RefreshRunMonitor (in
// run/ui/run_control.h, which draw the monitor from this record).
//
// The monitor set-up before every run: emptied figures, the model file name, the first page
// of workload rows, the run's buttons, the calibration fields and the paging button. Restart
// writes the row numbers with two digits ("01"); every other set-up without leading zeros.
void resetMonitorView(RunMonitorView& view, const Model& model, const RunState& run,
                      bool twoDigitNumbers = false);

// The refresh at every report interval, after a type switch or paging and at the run end:
// simulated and real time (nowSeconds read from the engine host's clock), the calibration
// progress, the caption and utilisation of the type shown (left in
// run.statistics.utilization.current), and the figures of the rows of the page shown, painted
// by their met-target flags in a calibration run. Before the first step of a pass every figure
// is 0.
void refreshMonitorView(RunMonitorView& view, const Model& model, RunState& run,
                        const CalibrationSettings& cal, double nowSeconds);

// The number of the first workload the monitor shows, read from the first row's number (1 or
// 21), 0 when that holds no number.
int monitorFirstWorkload(const RunMonitorView& view);

// Next/Back: switches the rows between workloads 1..20 and 21..count; the figures are left for
// the refresh that follows. Does nothing while the model has 20 workloads or fewer.
void pageRunMonitor(RunMonitorView& view, const Model& model);

// Stop, and closing the monitor: the run ends at the engine's next look at the flags, and in a
// run list the whole list ends with it.
void requestRunStop(RunState& run);

// The Stop button: requestRunStop, and in a run list the real time used is taken at once,
// since the list moves on without the single run's end-of-run timing.
void clickRunStop(RunState& run, double nowSeconds);

// F1 in one of the monitor's fields: the three lines of the field help window. field is the
// control's name; row the 0-based row of a row field. Empty for a field without help.
std::vector<std::string> monitorFieldHelp(const RunMonitorView& view, const std::string& field, int row = -1);

} // namespace quellsim
