#pragma once
// Run control records shared by the run start, the monitor, the engine and the reports.

#include <array>
#include <cstdint>

#include "model/model.h"
#include "sim/statistics.h"

namespace quellsim {

struct RunState {
    std::int16_t stopRequested = 0;         // 1 = stop the run in progress
    std::int16_t stopSequenceRequested = 0; // 1 = end the run list after this run
    std::int16_t runMode = 0;               // 0 single run, 1 multiple run, 2 wizard run list
    std::int16_t calibrationRun = 0;        // 1 = calibration run
    std::int16_t monitorMinimized = 0;
    std::int16_t statusCode = 0;  // 0 ok, 1 model file not read, 9 check failed / cancelled
    std::int16_t displayType = 0; // 0 general, 1 XETA, 2 YOTA
    std::int16_t displaySwitched = 0;
    std::int16_t openGraph = 0; // 0 none, 1 Graph 1, 2 Graph 2
    std::int16_t runEnded = 0;
    std::int16_t resultsDestination = 0; // 0 printer, 1 text file, 2 numeric file, 3 both
    double runStartTime = 0;             // wall-clock seconds at the pass start
    float realSecondsUsed = 0;
    double stepsSimulated = 0;   // time steps simulated in the current pass
    double monitorRowHeight = 0; // twips
    // Above 0 while a single run or a run list is in progress; commands that would start
    // another run, load a model or quit are refused then.
    std::int16_t runsInProgress = 0;
    // The engine's figures of the current pass (see sim/statistics.h).
    RunStatistics statistics;
};

// Marks a run or a run list as in progress for as long as it lives.
class RunInProgress {
  public:
    explicit RunInProgress(RunState& run) : run_(run) { ++run_.runsInProgress; }
    ~RunInProgress() { --run_.runsInProgress; }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

  private:
    RunState& run_;
};

struct CalibrationSettings {
    using PerWorkload = std::array<double, kMaxWorkloads + 1>;
    using Flags = std::array<std::int16_t, kMaxWorkloads + 1>;
    std::array<PerWorkload, kProcessorTypes> target{};        // single-CPU busy target, percent
    std::array<PerWorkload, kProcessorTypes> maxDifference{}; // tolerance, percentage points
    std::array<Flags, kProcessorTypes> targetMet{};
    std::array<PerWorkload, kProcessorTypes> measuredBusy{}; // a model build's measured busy
    std::array<float, kProcessorTypes> largestMiss{};
    std::int32_t checkIntervalSeconds = 0;
    std::int16_t passCount = 0;
    std::int16_t shownType = 0; // type the calibration screen shows: 1 general, 2 XETA, 3 YOTA
};

} // namespace quellsim
