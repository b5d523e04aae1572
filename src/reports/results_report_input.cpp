/*
 * Gathers the inputs of a results report besides the model: the heading stamp from the local
 * clock, the monitor texts recomputed from the run, and a guarded read of the utilisation figures.
 */
#include "reports/results_report_input.h"

#include <chrono>
#include <ctime>

#include "common/number_format.h"

namespace quellsim {

namespace {

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    // Pads a single digit, so 7 becomes "07".
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

ReportStamp reportStampNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r gives a month counted from 0 and a year counted from 1900, hence the corrections
    // below.
    localtime_r(&now, &local);
    ReportStamp s;
    s.date = twoDigits(local.tm_mon + 1) + "-" + twoDigits(local.tm_mday) + "-" +
             std::to_string(local.tm_year + 1900);
    s.time = twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec);
    return s;
}

MonitorTimes monitorTimesOf(const Model& model, const RunState& run) {
    // The simulated time is the steps multiplied by the interval. For example, 120 steps of 0.5
    // seconds give 60, which is printed through the mask.
    return {formatMask(run.stepsSimulated * model.configuration.timeInterval, "####0.00"),
            formatMask(run.realSecondsUsed, "####0.00")};
}

UtilizationFigures<float> reportUtilization(const RunState& run, int type) {
    // Zero or negative step counts give zeroed figures instead of the stored ones.
    if (!(run.stepsSimulated > 0))
        return {};
    return run.statistics.utilization.report(type);
}

} // namespace quellsim
