#pragma once
// What a results report of one run reads besides the model and the run's statistics: the
// date and time of its heading and the run monitor's simulated and real time texts.

#include <string>

#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

struct ReportStamp {
    std::string date; // mm-dd-yyyy
    std::string time; // hh:mm:ss, 24-hour clock
};

// The local date and time now.
ReportStamp reportStampNow();

// The run monitor's simulated-time and real-time texts as they stand after the run; the
// reports take their numbers from them.
struct MonitorTimes {
    std::string simulatedSeconds;
    std::string realSeconds;
};

// The texts the monitor's last refresh of an ended run shows, for callers without a monitor.
MonitorTimes monitorTimesOf(const Model& model, const RunState& run);

// The run's utilisation figures of processor type 0..2 for a report: the report copies that
// SummarizeUtilization leaves, or zeros when no time step was simulated (a run stopped in its
// first step), so a report never shows an earlier run's figures.
UtilizationFigures<float> reportUtilization(const RunState& run, int type);

} // namespace quellsim
