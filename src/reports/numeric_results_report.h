#pragma once
// The numeric results report (default file "SIM.NUM"): six comma-separated lines per run for
// a spreadsheet, a header line naming the columns and a data line under it.

#include <string>
#include <vector>

#include "model/model.h"
#include "reports/report_files.h"
#include "reports/results_report_input.h"
#include "sim/run_state.h"

namespace quellsim {

// The workloads that get a column: in table order, leaving out "FILL" workloads and a
// workload whose name equals the one before it (letter case ignored; workload 1 is compared
// with eight blanks).
std::vector<int> numericReportWorkloads(const Model& model);

// The six lines of one run, without line ends. Refreshes the run's utilisation report figures.
std::vector<std::string> NumericResultsReportLines(const Model& model, RunState& run,
                                                   const ReportStamp& stamp);

// Writes the six lines into the open numeric report file; false when a line could not be
// written or the file is not open.
bool WriteNumericResultsReport(ReportFile& file, const Model& model, RunState& run, const ReportStamp& stamp);

} // namespace quellsim
