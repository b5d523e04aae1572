#pragma once
// Report lines that the text results report and the printed results report share: the
// heading's workload-result line and the utilisation line of one processor type.

#include <string>
#include <vector>

#include "model/model.h"
#include "run/workload_result.h"
#include "sim/run_state.h"
#include "sim/statistics.h"

namespace quellsim {

// " PHYSICAL CPU BUSY = ..  MODEL LCPU BUSY = ..  MODEL PCPU BUSY = .."
std::vector<std::string> utilizationLine(const UtilizationFigures<float>& figures);

// The result line of workload i from its freshly computed figures.
std::vector<std::string> workloadResultLine(const Model& model, const RunState& run, int i,
                                            const WorkloadResult& r);

// The simulated and real time used, from the monitor's texts.
std::vector<std::string> timeUsedLine(const std::string& simulatedSeconds, const std::string& realSeconds);

inline const char* const kResultsHeading =
    "Workload    X Count   CPU (%)  Page Flts   CPUR  NQ  AQLEN     Resp";

// Appends lines to a list.
inline void append(std::vector<std::string>& to, std::vector<std::string> lines) {
    for (auto& l : lines)
        to.push_back(std::move(l));
}

} // namespace quellsim
