#pragma once
// The text results report (default file "SIM.PRT"): an echo of the model that was run and
// the run's results. Each call adds one section; a run list adds one section per run.

#include <string>
#include <vector>

#include "model/model.h"
#include "reports/report_files.h"
#include "reports/results_report_input.h"
#include "sim/run_state.h"

namespace quellsim {

// The lines of one section, without line ends. Refreshes the run's utilisation report
// figures (SummarizeUtilization) on the way, as the results section needs them.
std::vector<std::string> TextResultsReportLines(const Model& model, RunState& run, const ReportStamp& stamp,
                                                const MonitorTimes& times);

// Writes one section into the open text report file; false when a line could not be written
// (the file then remembers the error) or the file is not open.
bool WriteTextResultsReport(ReportFile& file, const Model& model, RunState& run, const ReportStamp& stamp,
                            const MonitorTimes& times);

} // namespace quellsim
