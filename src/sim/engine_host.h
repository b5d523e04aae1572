#pragma once
// What the engine needs from the program around it while it simulates: the user-interface
// turn at the head of every time step, the run monitor, the definition screens it brings
// forward or writes corrected path lengths into, messages and the clock. The Qt program
// implements it over the real windows; tests and the model runner use HeadlessHost.
//
// The engine calls the host only at fixed points, never per transaction:
//   - once per time step: processEvents() (afterwards it reads RunState::stopRequested);
//   - at every pass start: the monitor set-up (setTypeButtonsEnabled, setProgressRange,
//     resetRunMonitor, showMonitor unless RunState::monitorMinimized is 1) and clockSeconds();
//   - every report interval: setProgressValue + refreshRunMonitor; after a display switch
//     another refreshRunMonitor at the end of that step;
//   - at the run end, the calibration check and the run-start checks: the calls named below.

#include <string>

#include "common/user_port.h"

namespace quellsim {

// Command and type buttons of the run monitor whose Enabled state the engine sets.
enum class MonitorButton {
    Xeta,    // XETA type button
    Yota,    // YOTA type button
    Stop,    // bstop
    Graph1,  // Bgraph1
    Graph2,  // Bgraph2
    Restart, // bcontinue
    Print,   // bprint
    Return,  // breturn
};

// Monitor text fields the engine writes itself (the refresh writes the rest).
enum class MonitorText {
    CalibrationPasses, // numcals
    LargestMiss,       // cmiss
};

// Screens the engine brings up maximised before a run-start message.
enum class EngineScreen {
    Configuration,     // screen1s
    Workloads,         // screen2s
    XetaConfiguration, // xconfig
    YotaConfiguration, // yconfig
    Lpars,             // screen3s
    XetaLpars,         // xlparscr
    YotaLpars,         // ylparscr
};

class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // Messages and the beep go through the program's user port.
    virtual UserPort& userPort() = 0;

    // Seconds from a monotonic clock (never goes back, does not wrap at midnight). The run
    // start time and the real time used are differences of two readings of this clock, so the
    // monitor refresh must read the same clock.
    virtual double clockSeconds() = 0;

    // The user-interface turn at the head of every time step: pending events run here, and the
    // monitor's buttons set RunState flags that the engine reads right after.
    virtual void processEvents() = 0;

    // --- Run monitor (srunfRMM); the host creates it when it does not exist yet. ---
    virtual void setMonitorButtonEnabled(MonitorButton button, bool enabled) = 0;
    virtual void setProgressRange(float minimum, float maximum) = 0;
    virtual void setProgressValue(float value) = 0;
    // The shared monitor set-up of the run control: emptied time and utilisation fields, the
    // model file name, the rows of the first page, Stop and the graph buttons enabled with
    // Restart, Print and Return disabled, the calibration fields shown in a calibration run,
    // and the Next button.
    virtual void resetRunMonitor() = 0;
    virtual void showMonitor() = 0; // modeless
    virtual void hideMonitor() = 0; // hidden, not unloaded
    virtual void maximizeMonitorAndFocusReturn() = 0;
    virtual void refreshRunMonitor() = 0; // figures of the current pass
    virtual void setMonitorText(MonitorText field, const std::string& text) = 0;
    // Number of the first workload of the page the monitor shows (the numeric value of its first
    // row number: 1 or 21), 0 when it shows none.
    virtual int monitorFirstWorkload() = 0;
    // Text colour (BGR, 255 = red) of row 0..19 of the monitor: name and every figure field.
    virtual void setMonitorRowColor(int row, int color) = 0;
    // Unloads both live graph windows, whichever is open.
    virtual void closeGraphs() = 0;

    // --- Definition screens. ---
    virtual void showScreenMaximized(EngineScreen screen) = 0;
    // Number of the first workload of the page the workload screen of a processor type shows
    // (type 0 screen2s, 1 xworkl, 2 yworkl; the numeric value of its first row number), 0 when
    // the screen is not loaded.
    virtual int workloadScreenFirstWorkload(int type) = 0;
    // Writes the path-length field of row 0..19 of that workload screen.
    virtual void setWorkloadScreenPathLength(int type, int row, const std::string& text) = 0;
};

} // namespace quellsim
