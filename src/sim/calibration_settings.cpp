/*
 * Sets and checks the calibration targets without any window. The menu and build presets fill the
 * per-type target, tolerance and met tables for workloads 1 to the workload count, leaving entry 0
 * untouched. checkCalibrationTargets walks every available type and workload and returns the first
 * target no pass could meet, with a message ready to show. Both the presets and the checks take a
 * workload's work from workOnProcessorType, which folds the path length of an absent specialty
 * type into the general CPs, so they see where the work actually runs.
 */
#include "sim/calibration_settings.h"

#include <charconv>
#include <cmath>

namespace quellsim {

namespace {

const char* typeName(int type) {
    // Any type that is neither XETA nor YOTA reads as general purpose, matching the default of
    // processorTypeAvailable.
    return type == kXetaType ? "XETA" : type == kYotaType ? "YOTA" : "General Purpose";
}

int cpuCount(const Model& model, int type) {
    return type == kXetaType   ? model.xeta.cpuCount
           : type == kYotaType ? model.yota.cpuCount
                               : model.configuration.cpuCount;
}

// Two decimals for a message; the value is the user's own entry.
std::string twoDecimals(double v) {
    char buf[64];
    // A fixed-format value too long for the 64-byte buffer, such as 1e300, makes to_chars fail,
    // and "?" is shown instead of a cut-off number; 20 gives "20.00".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

std::string workloadLabel(const Model& model, int i) {
    // The name is trimmed so padding does not leave spaces before the closing parenthesis.
    return "Workload " + std::to_string(i) + " (" + model.workloads[i].name.trimmed() + ")";
}

constexpr const char* kContinue = "..Press OK to Continue";

} // namespace

bool processorTypeAvailable(const Model& model, int type) {
    if (type == kXetaType)
        return model.xeta.available != 0;
    if (type == kYotaType)
        return model.yota.available != 0;
    return true;
}

double workOnProcessorType(const Model& model, int workload, int type) {
    const Workload& w = model.workloads[workload];
    if (type == kXetaType)
        return model.xeta.available != 0 ? w.xetaPathLength : 0.0;
    if (type == kYotaType)
        return model.yota.available != 0 ? w.yotaPathLength : 0.0;
    // With path length 3, XETA 2 and YOTA 1, and only YOTA absent, the general CPs get 3 + 1 = 4,
    // XETA gets 2 and YOTA gets 0.
    double work = w.pathLength;
    if (model.xeta.available == 0)
        work += w.xetaPathLength;
    if (model.yota.available == 0)
        work += w.yotaPathLength;
    return work;
}

double buildMaxDifference(double target) {
    // Traced through the tiers: 4.9 gives 1, 5 gives 2, 100 gives 2, 100.5 gives 5 and 250 gives
    // 10.
    if (target < 5)
        return 1.0;
    if (target <= 100)
        return 2.0;
    if (target <= 200)
        return 5.0;
    return 10.0;
}

void prepareMenuCalibrationTargets(CalibrationSettings& cal, const Model& model) {
    const int n = workloadsInUse(model);
    for (int type = 0; type < kProcessorTypes; ++type) {
        if (!processorTypeAvailable(model, type))
            continue;
        for (int i = 1; i <= n; ++i) {
            cal.target[type][i] = workOnProcessorType(model, i, type) > 0 ? 20.0 : 0.0;
            cal.maxDifference[type][i] = 2.0;
            cal.targetMet[type][i] = 0;
        }
    }
}

void prepareBuildCalibrationTargets(CalibrationSettings& cal, const Model& model) {
    const int n = workloadsInUse(model);
    for (int type = 0; type < kProcessorTypes; ++type) {
        for (int i = 1; i <= n; ++i) {
            // Unlike the menu preset, this loop skips no type and leaves targetMet as it is.
            cal.target[type][i] = cal.measuredBusy[type][i];
            cal.maxDifference[type][i] = buildMaxDifference(cal.measuredBusy[type][i]);
        }
    }
}

void clearTargetMet(CalibrationSettings& cal, const Model& model) {
    const int n = workloadsInUse(model);
    // Every type's row is cleared, whether or not the type is available.
    for (auto& flags : cal.targetMet)
        for (int i = 1; i <= n; ++i)
            flags[i] = 0;
}

std::optional<std::string> calibrationPassSecondsFault(const CalibrationSettings& cal) {
    if (cal.checkIntervalSeconds > 0)
        return std::nullopt;
    return std::string("The Number of Simulated Seconds per Calibration must be above 0") + kContinue;
}

std::optional<CalibrationProblem> checkCalibrationTargets(const CalibrationSettings& cal,
                                                          const Model& model) {
    // The seconds fault belongs to no workload, so it is reported against the general type with
    // workload 0.
    if (auto fault = calibrationPassSecondsFault(cal))
        return CalibrationProblem{kGeneralType, 0, *fault};
    const int n = workloadsInUse(model);
    for (int type = 0; type < kProcessorTypes; ++type) {
        if (!processorTypeAvailable(model, type))
            continue;
        const std::string kind = typeName(type);
        for (int i = 1; i <= n; ++i) {
            const double target = cal.target[type][i];
            const double tolerance = cal.maxDifference[type][i];
            const double work = workOnProcessorType(model, i, type);
            const std::string who = workloadLabel(model, i);
            // A NaN fails every comparison, so without the isfinite tests a NaN target or
            // tolerance would pass all four checks below.
            if (!std::isfinite(target) || !std::isfinite(tolerance) || target < 0 || tolerance < 0)
                return CalibrationProblem{type, i,
                                          who + ": the " + kind +
                                              " CP % Busy Target and Max % Difference must not be negative" +
                                              kContinue};
            // The correction multiplies the path length by target / busy: a target of 0
            // would leave the workload without any path length.
            if (target == 0 && work > 0)
                return CalibrationProblem{type, i,
                                          who + ": a " + kind +
                                              " CP % Busy Target of 0 would set its path length "
                                              "to 0" +
                                              kContinue};
            // Without work on the type its busy stays 0 and no correction can change that.
            if (work <= 0 && target > tolerance)
                return CalibrationProblem{type, i,
                                          who + " has no " + kind +
                                              " CP path length, so its % Busy Target of " +
                                              twoDecimals(target) + " can never be met" + kContinue};
            // A workload cannot keep more processors busy than the type has.
            const double reachable = 100.0 * cpuCount(model, type);
            // The tolerance widens the reach: with 2 CPs the reach is 200, so a target of 205
            // passes with tolerance 5 and fails with tolerance 2.
            if (target - tolerance > reachable)
                return CalibrationProblem{
                    type, i,
                    who + ": a " + kind + " CP % Busy Target of " + twoDecimals(target) + " is more than " +
                        std::to_string(cpuCount(model, type)) + " " + kind + " CPs can give" + kContinue};
        }
    }
    // Reached only when every workload of every available type has passed all four tests.
    return std::nullopt;
}

} // namespace quellsim
