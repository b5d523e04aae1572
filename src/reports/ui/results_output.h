#pragma once
// The results of the run just ended, sent where the results print option screen said
// (RunState.resultsDestination): printed on the program's results printer, or written into
// the report files it opened. The print option screen uses these after a single run; the
// multiple-run driver's host calls them after every run of a list.
//
// For the run control:
//   showResultsPrintOptions(app, times, parent)   the print option screen, modal; true when its
//                                                 OK went through (a list may start), false
//                                                 when it was cancelled (abandon the list);
//   printRunResults / writeTextRunResults / writeNumericRunResults   one run's results; false
//                                                 when the printer or a file write failed;
//   app.reportFiles.closeAll()                    closes the report files ("close all files").

#include <QPrinter>

#include "reports/results_report_input.h"

class QWidget;

namespace quellsim {

struct AppContext;

// The printer chosen in the print option screen's printer dialog. It belongs to this program
// only: choosing it never changes the system's default printer.
QPrinter& resultsPrinter();

// Prints one run's report as one document. When the printer writes into a file (PDF), the
// second and later documents since the printer was last chosen go to numbered files beside it
// ("results-2.pdf", ...), so a run list never overwrites the reports of its earlier runs.
bool printRunResults(AppContext& app, const MonitorTimes& times);
// Starts the document numbering again: the printer has just been chosen.
void resultsPrinterChosen();
bool writeTextRunResults(AppContext& app, const MonitorTimes& times);
bool writeNumericRunResults(AppContext& app);

// The messages of a failed results output: the printer's, and the report file whose write or
// close failed (its path in the title, the system's error as the text).
void showPrinterError(AppContext& app);
void showReportFileError(AppContext& app);

bool showResultsPrintOptions(AppContext& app, const MonitorTimes& times, QWidget* parent = nullptr);

} // namespace quellsim
