/*
 * Binds the shared print option screen to run results, with SIM.PRT and SIM.NUM as default names
 * and both files checked at load. OK prepares the destination and closes the dialog. Only when
 * runMode is not positive does it then write this run's results, sending them to the printer or to
 * the checked files and reporting any failure.
 */
#include "reports/ui/printquest.h"

#include "reports/results_destination.h"
#include "reports/ui/results_output.h"
#include "shell/app_context.h"

namespace quellsim {

namespace {

const PrintOptionScreenKind kResultsScreen{"printquest", "Print Option Screen", "SIM.PRT", "SIM.NUM",
                                           kToBothFiles};

} // namespace

Printquest::Printquest(AppContext& app, MonitorTimes times, QWidget* parent)
    : PrintOptionScreen(app, kResultsScreen, parent), times_(std::move(times)) {}

void Printquest::ok() {
    if (!prepareDestination())
        return;
    const int destination = app_.run.resultsDestination;
    accept();
    // With a positive runMode nothing is written here, and the opened files stay open for the
    // later runs.
    if (app_.run.runMode > 0)
        return;
    if (writeResults(destination) && app_.port)
        app_.port->message("PRINT", "Results Printed Successfully");
}

bool Printquest::writeResults(int destination) {
    bool ok = true;
    if (destination == kToPrinter) {
        ok = printRunResults(app_, times_);
        if (!ok)
            showPrinterError(app_);
        return ok;
    }
    if (destination == kToTextFile || destination == kToBothFiles)
        ok = writeTextRunResults(app_, times_);
    if (ok && (destination == kToNumericFile || destination == kToBothFiles))
        ok = writeNumericRunResults(app_);
    // Close before judging: the last buffered lines reach the disk only now.
    const bool closed = app_.reportFiles.closeAll();
    if (ok && closed)
        return true;
    showReportFileError(app_);
    return false;
}

} // namespace quellsim
