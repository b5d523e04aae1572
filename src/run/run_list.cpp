#include "run/run_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/text_file.h"

namespace quellsim {

namespace {

constexpr const char* kEndTitle = "End Of Processing";

// Deletes the files that the list named when it started. The model that was open before
// the wizard is never among them, even if the wizard happened to name it, and a name
// given twice is deleted once.
void deleteListFiles(const std::vector<std::string>& files, const std::string& original, RunListHost& host) {
    std::vector<std::string> done;
    for (const auto& f : files) {
        if (f.empty() || sameFile(f, original))
            continue;
        if (std::find(done.begin(), done.end(), f) != done.end())
            continue;
        done.push_back(f);
        host.deleteFile(f); // failures are ignored: the next file is deleted all the same
    }
}

// Reads the model file `name`. The model takes the name only when the read succeeds: after a
// failure the model in memory is still the one read before, and saving it must go to its own file.
void readNamedModel(Model& model, RunState& run, RunListHost& host, const std::string& name) {
    const std::string loaded = model.fileName;
    model.fileName = name;
    host.readModelFile();
    if (run.statusCode == 1)
        model.fileName = loaded;
}

void reloadOriginal(Model& model, RunState& run, RunListHost& host) {
    readNamedModel(model, run, host, model.originalFileName);
}

} // namespace

void RunModelList(RunList& list, Model& model, RunState& run, UserPort& port, RunListHost& host) {
    if (run.runsInProgress > 0) {
        port.beep();
        return;
    }
    RunInProgress busy(run);

    const int n = std::clamp<int>(list.count, 0, kRunListSize);
    const std::vector<std::string> files(list.modelFile.begin(), list.modelFile.begin() + n);

    bool stopped = false;
    for (int current = 1;; ++current) {
        list.current = static_cast<std::int16_t>(current);
        if (current > n)
            break;
        readNamedModel(model, run, host, files[current - 1]);
        if (run.statusCode == 1)
            return;
        host.prepareRunMonitor();
        run.stopRequested = 0;
        host.runSimulation();
        if (run.statusCode == 9) {
            run.statusCode = 0;
            stopped = true;
            break;
        }
        if (run.stopSequenceRequested == 1) {
            run.stopSequenceRequested = 0;
            stopped = true;
            break;
        }
        bool written = true;
        switch (run.resultsDestination) {
        case 0:
            written = host.printResultsReport();
            break;
        case 1:
            written = host.writeTextResultsReport();
            break;
        case 2:
            written = host.writeNumericResultsReport();
            break;
        case 3:
            written = host.writeTextResultsReport() && host.writeNumericResultsReport();
            break;
        default:
            break;
        }
        if (!written) {
            stopped = true;
            break;
        }
    }

    // The last buffered lines reach the disk only when the files close.
    if (!stopped && !host.closeAllFiles())
        stopped = true;
    if (!stopped) {
        if (run.runMode == 2) {
            run.monitorMinimized = 0;
            host.maximizeRunMonitor();
            port.beep();
            if (port.message(kEndTitle, "Processing Completed, Delete Temporary Config Files?",
                             MessageButtons::YesNo, MessageIcon::Question) != Answer::Yes)
                return;
            deleteListFiles(files, model.originalFileName, host);
            reloadOriginal(model, run, host);
            return;
        }
        port.beep();
        run.monitorMinimized = 0;
        host.maximizeRunMonitor();
        port.message(kEndTitle, "Processing Completed, Press OK to Continue.", MessageButtons::Ok,
                     MessageIcon::Information);
        return;
    }

    if (run.runMode != 2)
        return;
    host.showRunMonitor();
    run.monitorMinimized = 0;
    host.maximizeRunMonitor();
    if (port.message(kEndTitle, "Processing Stopped, Delete Temporary Config Files?", MessageButtons::YesNo,
                     MessageIcon::Question) != Answer::Yes)
        return;
    deleteListFiles(files, model.originalFileName, host);
    reloadOriginal(model, run, host);
    host.unloadRunMonitor();
    run.monitorMinimized = 0;
}

std::string normalizeRunListName(const std::string& typed) {
    const auto last = typed.find_last_not_of(' ');
    if (last == std::string::npos)
        return typed;
    const std::size_t j = last + 1; // 1-based position of the last non-blank character
    if (j <= 4 || typed[j - 4] != '.')
        return typed.substr(0, j) + ".SIM";
    return typed;
}

bool deleteFileIfPresent(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec) && !ec;
}

} // namespace quellsim
