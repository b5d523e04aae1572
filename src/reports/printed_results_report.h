#pragma once
// The printed results report: the text report's sections in a layout of its own, as one
// print document per call, with page breaks decided by a running line count against a
// budget of 50 lines per page.

#include "model/model.h"
#include "reports/page_writer.h"
#include "reports/results_report_input.h"
#include "sim/run_state.h"

namespace quellsim {

// Picks the printer's first font whose name begins with "COURIER NEW" (letter case ignored),
// else asks for "courier"; then sets 10 points.
void selectReportFont(PageWriter& printer);

// Prints one document and ends it; false when the printer reported a failure at the end.
// Refreshes the run's utilisation report figures on the way.
bool PrintResultsReport(PageWriter& printer, const Model& model, RunState& run, const ReportStamp& stamp,
                        const MonitorTimes& times);

} // namespace quellsim
