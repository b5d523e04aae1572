#pragma once
// Where the results of a run go, as chosen on the results print option screen: the
// printer (0), the text report file (1), the numeric report file (2) or both files (3).

#include <string>

#include "common/user_port.h"
#include "reports/report_files.h"
#include "sim/run_state.h"

namespace quellsim {

enum ResultsDestination : int { kToPrinter = 0, kToTextFile = 1, kToNumericFile = 2, kToBothFiles = 3 };

// The default name of a report file: the folder joined with the file name.
std::string defaultReportPath(const std::string& folder, const std::string& fileName);

// Checks the file names the destination needs and opens those files for output (text report
// first). A missing name is reported and nothing is opened; a failed open beeps and asks
// Retry or Cancel: Retry closes the files and opens them all again, Cancel closes them and
// sets the run's status code 1. Returns true when every file of the destination is open;
// for the printer it opens nothing and returns true.
bool openResultsFiles(int destination, const std::string& textName, const std::string& numericName,
                      ReportFiles& files, UserPort& port, RunState& run);

} // namespace quellsim
