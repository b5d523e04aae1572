/*
 * Fills and updates the run monitor's record, RunMonitorView, without touching any window.
 * resetMonitorView lays out the first page of up to twenty workload rows before a run,
 * refreshMonitorView writes the figures of the page shown at each interval, and pageRunMonitor
 * swaps the rows between workloads 1..20 and 21 onward. The page shown is not stored on its own:
 * it is read back from the number text of the first row, and paging and refresh agree through that
 * text. Stop only sets flags in RunState that the engine and the run-list driver read, and the
 * field help maps a control name and row to three help lines.
 */
#include "run/run_monitor.h"

#include <algorithm>

#include "common/number_format.h"
#include "common/numbers.h"
#include "run/workload_result.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

// Shows workload k in row r: number, name, and the figure fields its kind uses.
void showWorkloadRow(RunMonitorView& view, const Model& model, int r, int k, const std::string& number) {
    // Every field up to the queue count is made visible first. The three kind-specific fields are
    // then chosen: a batch workload ("B") shows Elongation in place of response time and average
    // queue length, and any other type shows the reverse.
    MonitorRow& row = view.rows[r];
    for (int f = kWklnum; f <= kNqlabel; ++f)
        row.field[f].visible = true;
    row.field[kWklnum].text = number;
    row.field[kWklname].text = model.workloads[k].name.str();
    const bool batch = model.workloads[k].transactionType.str() == "B";
    row.field[kElong].visible = batch;
    row.field[kRespc].visible = !batch;
    row.field[kAqlen].visible = !batch;
}

// Hides all ten fields of the row, its number included, which is how rows past the last workload
// vanish.
void hideRow(RunMonitorView& view, int r) {
    for (auto& f : view.rows[r].field)
        f.visible = false;
}

} // namespace

// The names follow the MonitorRowField order. An index outside 0..9 gives an empty name instead of
// reading past the table.
const char* monitorRowFieldName(int field) {
    static const char* const names[kMonitorRowFields] = {"wklnum", "wklname", "xcount", "cpuperc", "pgpflts",
                                                         "cpur",   "nqlabel", "aqlen",  "respc",   "elong"};
    return field >= 0 && field < kMonitorRowFields ? names[field] : "";
}

void resetMonitorView(RunMonitorView& view, const Model& model, const RunState& run, bool twoDigitNumbers) {
    const int n = workloadsInUse(model);
    for (MonitorBox* b : {&view.stime, &view.rtime, &view.pcpu, &view.mlcpu, &view.mpcpu})
        b->text.clear();
    view.rcfname.text = model.fileName;

    // Workload numbers start at 1, so row r shows workload r+1. With 7 workloads, rows 0..6 are
    // filled and rows 7..19 are hidden. The figures are cleared here and written by the next
    // refresh.
    const int m = std::min(n, kMonitorRows);
    for (int r = 0; r < m; ++r) {
        const int k = r + 1;
        // With twoDigitNumbers, workload 3 shows "03". LeadingNumber still reads it as 3, so
        // monitorFirstWorkload gives 1 either way.
        showWorkloadRow(view, model, r, k, twoDigitNumbers ? formatMask(k, "0#") : std::to_string(k));
        for (int f = kXcount; f <= kElong; ++f)
            view.rows[r].field[f].text.clear();
    }
    for (int r = m; r < kMonitorRows; ++r)
        hideRow(view, r);

    // While a run goes on, Stop and the graphs are usable, and Restart, Print and Return are
    // disabled. The type buttons keep whatever state they had.
    view.enabled[kStopButton] = view.enabled[kGraph1Button] = view.enabled[kGraph2Button] = true;
    view.enabled[kRestartButton] = view.enabled[kPrintButton] = view.enabled[kReturnButton] = false;

    const bool calibration = run.calibrationRun != 0;
    // A calibration repaints its rows by the met-target flags at every refresh; an ordinary
    // run has no such flags, so the red of an earlier calibration must go here.
    if (!calibration)
        for (MonitorRow& row : view.rows)
            row.colour = kFieldBlue;
    view.callab.visible = view.numcals.visible = view.cdiff.visible = view.cmiss.visible = calibration;
    if (calibration) {
        view.numcals.text = "0";
        view.cmiss.text.clear();
    }

    // Twenty workloads fit on one page. From 21 on, the Next button shows under the last row,
    // starting from the first page.
    if (n < 21) {
        view.nextVisible = false;
    } else {
        view.nextCaption = "Next";
        view.nextVisible = true;
        view.nextBelowRow = kMonitorRows - 1;
    }
}

void refreshMonitorView(RunMonitorView& view, const Model& model, RunState& run,
                        const CalibrationSettings& cal, double nowSeconds) {
    // Simulated seconds are steps times the configuration's interval: 1500 steps at 0.2 give 300
    // seconds.
    const double steps = run.stepsSimulated;
    const double interval = model.configuration.timeInterval;
    view.stime.text = formatMask(steps * interval, "####0.00");
    // Once the run has ended, the stored real time is shown, so the figure stops growing. In a run
    // list, clickRunStop stores that time at once.
    const double real =
        run.runEnded == 1 ? static_cast<double>(run.realSecondsUsed) : nowSeconds - run.runStartTime;
    view.rtime.text = formatMask(real, "####0.00");

    // displayType is clamped to 0..2 because it indexes the captions, the calibration miss and
    // each row's CPU arrays.
    const int type = std::clamp<int>(run.displayType, 0, 2);
    if (run.calibrationRun == 1) {
        view.numcals.text = " " + std::to_string(cal.passCount);
        view.cmiss.text = formatMask(cal.largestMiss[type], "#####.00");
    }

    static const char* const captions[3] = {"Simulator Running  -  General Purpose CP Display",
                                            "Simulator Running  -  XETA CP Display",
                                            "Simulator Running  -  YOTA CP Display"};
    view.caption = captions[type];
    auto& current = run.statistics.utilization.current;
    // The utilisation is kept in RunState for other readers. Before the first step it is reset to
    // zeros instead of being computed from a step count of 0.
    current = steps > 0 ? utilizationOf(model, type, steps) : UtilizationFigures<double>{};
    view.pcpu.text = formatMask(current.physicalBusyPercent, "##0.00");
    view.mlcpu.text = formatMask(current.modelLcpuBusyPercent, "##0.00");
    view.mpcpu.text = formatMask(current.modelPcpuBusyPercent, "##0.00");

    const int n = workloadsInUse(model);
    // Any first-row number other than 1 is taken as the second page, including 0 when the row
    // holds no number. With 27 workloads on page two, first is 21 and last is 27, which fill rows
    // 0..6.
    const int first = monitorFirstWorkload(view) == 1 ? 1 : kMonitorRows + 1;
    const int last = std::min(n, first + kMonitorRows - 1);
    for (int i = first; i <= last; ++i) {
        MonitorRow& row = view.rows[i - first];
        if (run.calibrationRun != 0)
            row.colour = cal.targetMet[type][i] != 0 ? kTargetMetRed : kFieldBlue;
        const WorkloadResult r = ComputeWorkloadResult(model, run, i);
        const double cpu[3] = {r.cpuPercent, r.xetaCpuPercent, r.yotaCpuPercent};
        const double perTransaction[3] = {r.cpuPerTransaction, r.xetaCpuPerTransaction,
                                          r.yotaCpuPerTransaction};
        row.field[kXcount].text = formatMask(r.xCount, "#####0");
        row.field[kCpuperc].text = formatMask(cpu[type], "##0.00");
        row.field[kCpur].text = formatMask(perTransaction[type], "#.0000");
        row.field[kPgpflts].text = formatMask(r.pageFaults, "#####0");
        row.field[kNqlabel].text = formatMask(r.queuedTransactions, "#####0");
        if (model.workloads[i].transactionType.str() == "B")
            row.field[kElong].text = "Elongation=" + formatMask(r.elongation, "##0.00");
        // Above 999 the average queue length drops its decimals: 1234.5 uses "#####0", while 12.5
        // uses "##0.00".
        row.field[kAqlen].text =
            formatMask(r.averageQueueLength, r.averageQueueLength > 999 ? "#####0" : "##0.00");
        row.field[kRespc].text = formatMask(r.responseTime, "##0.00");
    }
}

// The page is read from the displayed text instead of a separate field, so it works after reset,
// after paging and after Restart's two-digit numbers.
int monitorFirstWorkload(const RunMonitorView& view) {
    return static_cast<int>(LeadingNumber(view.rows[0].field[kWklnum].text));
}

void pageRunMonitor(RunMonitorView& view, const Model& model) {
    const int n = workloadsInUse(model);
    if (n <= kMonitorRows)
        return;
    int first, last;
    // The caption doubles as the page state: "Next" means page one is showing, so pressing it
    // moves to page two.
    if (view.nextCaption == "Next") {
        view.nextCaption = "Back";
        first = kMonitorRows + 1;
        last = n;
    } else {
        view.nextCaption = "Next";
        first = 1;
        last = kMonitorRows;
    }
    // nextBelowRow is the index of the last filled row. With 27 workloads, moving to page two
    // gives 6, and moving back gives 19.
    view.nextBelowRow = last - first;
    for (int k = first; k <= last; ++k)
        showWorkloadRow(view, model, k - first, k, std::to_string(k));
    for (int r = last - first + 1; r < kMonitorRows; ++r)
        hideRow(view, r);
}

void requestRunStop(RunState& run) {
    // stopRequested ends the current run. In a run list (runMode above 0), stopSequenceRequested
    // also makes RunModelList leave its loop after this run and treat the list as stopped.
    run.stopRequested = 1;
    if (run.runMode > 0)
        run.stopSequenceRequested = 1;
}

void clickRunStop(RunState& run, double nowSeconds) {
    requestRunStop(run);
    if (run.runMode > 0)
        run.realSecondsUsed = static_cast<float>(nowSeconds - run.runStartTime);
}

std::vector<std::string> monitorFieldHelp(const RunMonitorView& view, const std::string& field, int row) {
    struct Help {
        const char* field;
        const char* name;
        const char* description;
    };
    static const Help single[] = {
        {"rcfname", "Configuration", "Full path of the configuration file being simulated"},
        {"stime", "Simulation Time", "Number of simulated seconds completed at this point in the run"},
        {"rtime", "Real Time Used", "Number of real wall clock seconds completed at this point in the run"},
        {"pcpu", "Physical CPU", "% Utilization of the entire processor"},
        {"mlcpu", "Model LCPU", "% Utilization of the logical CPUs assigned to the model LPAR"},
        {"mpcpu", "Model PCPU", "% Utilization of the physical processor due to the model LPAR"},
        {"numcals", "# of Calibrations", "Number of calibration cycles completed"},
        {"cmiss", "Max % Miss", "The maximum % miss for all the workloads being calibrated at this point"},
    };
    static const Help rowHelp[] = {
        {"wklname", "Workload", "Name of workload being modeled (documentation only)"},
        {"xcount", "XCount", "# of Transactions completed"},
        {"cpuperc", "CPU %", "Single CPU utilization for this workload"},
        {"pgpflts", "Page Flts", "Nunber of Page Faults processed"},
        {"cpur", "CPUR", "Average number of CPU seconds per transaction"},
        {"nqlabel", "NQ", "Number of transactions currently on input Queue"},
        {"aqlen", "AQLen", "Average number of transactions on the input queue"},
        {"respc", "Resp", "Average total transaction response time (sec)"},
        {"elong", "Elongation", "Average Elongation factor for each batch job in this workload"},
    };
    // Single fields match by name whatever row is passed. Row fields need a row within 0..19.
    for (const auto& h : single)
        if (field == h.field)
            return {std::string("Field Name => ") + h.name, " ",
                    std::string("Description => ") + h.description};
    if (row < 0 || row >= kMonitorRows)
        return {};
    for (const auto& h : rowHelp)
        if (field == h.field) {
            // The workload number is the page's first workload plus the row, so row 3 on the
            // second page is workload 24. wklnum has no entry, so F1 on a number gives no help.
            const int number = monitorFirstWorkload(view) + row;
            return {std::string("Field Name => ") + h.name + " - (Workload # " + std::to_string(number) + ")",
                    " ", std::string("Description => ") + h.description};
        }
    return {};
}

} // namespace quellsim
