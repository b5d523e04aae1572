#pragma once
// The list of model files of a multiple run or a wizard run, and the driver that runs
// them one after another into the report files chosen once for the whole list.

#include <array>
#include <cstdint>
#include <string>

#include "common/user_port.h"
#include "model/model.h"
#include "sim/run_state.h"

namespace quellsim {

inline constexpr int kRunListSize = 2401;

struct RunList {
    std::int16_t count = 0;   // model files to run, 0..2401
    std::int16_t current = 0; // 1-based number of the run in progress
    std::array<std::string, kRunListSize> modelFile{};
    // Combined base model files of the multi-image run wizard, by processor 0..8 and image 0..10.
    std::array<std::array<std::string, 11>, 9> baseModelFile{};
};

// What the driver asks of the rest of the program for each run of the list.
class RunListHost {
  public:
    virtual ~RunListHost() = default;
    // Loads Model.fileName (file #1 only), refills the definition screens and leaves
    // RunState.statusCode 0, or 1 after showing its own message.
    virtual void readModelFile() = 0;
    // Loads the run monitor, sets it up for the loaded model and shows it unless minimised.
    virtual void prepareRunMonitor() = 0;
    // The engine's run of the model in memory.
    virtual void runSimulation() = 0;
    // One run's results into the printer or the open report files, and closing the files.
    // Each returns false after showing the user its own error when the printer or a write or
    // close failed.
    virtual bool printResultsReport() = 0;
    virtual bool writeTextResultsReport() = 0;
    virtual bool writeNumericResultsReport() = 0;
    virtual bool closeAllFiles() = 0;
    // The run monitor's window: shown, maximised, unloaded.
    virtual void showRunMonitor() = 0;
    virtual void maximizeRunMonitor() = 0;
    virtual void unloadRunMonitor() = 0;
    // Deletes one file; a failure is the caller's to ignore.
    virtual bool deleteFile(const std::string& path) = 0;
};

// Runs RunList entries 1..count. Refuses (returns at once with a beep) while another run
// or list is in progress, so a list is never changed under a running driver. A results write
// or the closing of the report files that fails ends the list as a stopped one: the host has
// shown the error, and no completion message claims otherwise.
void RunModelList(RunList& list, Model& model, RunState& run, UserPort& port, RunListHost& host);

// A file name as the multiple-run screen turns a typed row into a list entry: ".SIM" is
// added unless the last non-blank character has a "." three places before it.
std::string normalizeRunListName(const std::string& typed);

// Deletes a file through std::filesystem; the RunListHost default for real runs.
bool deleteFileIfPresent(const std::string& path);

} // namespace quellsim
