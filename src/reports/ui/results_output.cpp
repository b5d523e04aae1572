/*
 * Holds the one results printer and the functions that send a run's results to it or to the report
 * files. The printer is a function-local static, so every screen and every run shares its settings
 * and output file name. printRunResults counts documents since resultsPrinterChosen last reset the
 * counter. When the printer writes to a file, it gives each later document a numbered name and
 * puts the chosen name back afterward.
 */
#include "reports/ui/results_output.h"

#include <QDir>
#include <QFileInfo>

#include "reports/numeric_results_report.h"
#include "reports/printed_results_report.h"
#include "reports/text_results_report.h"
#include "reports/ui/printer_page_writer.h"
#include "reports/ui/printquest.h"
#include "shell/app_context.h"

namespace quellsim {

QPrinter& resultsPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {

// Documents printed since the last printer choice; printRunResults increments it before each
// document.
int documentsSinceChoice = 0;

// "dir/results.pdf" with n = 3 gives "dir/results-3.pdf".
QString numberedFileName(const QString& name, int n) {
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix);
}

} // namespace

void resultsPrinterChosen() {
    documentsSinceChoice = 0;
}

bool printRunResults(AppContext& app, const MonitorTimes& times) {
    QPrinter& printer = resultsPrinter();
    const QString chosenFile = printer.outputFileName();
    ++documentsSinceChoice;
    // For example, with "out.pdf" chosen, the first document keeps that name and the third goes to
    // "out-3.pdf".
    if (!chosenFile.isEmpty() && documentsSinceChoice > 1)
        printer.setOutputFileName(numberedFileName(chosenFile, documentsSinceChoice));
    bool ok;
    {
        // The writer is scoped so that its destructor ends an unfinished painter before the file
        // name is put back.
        PrinterPageWriter writer(printer);
        ok = PrintResultsReport(writer, app.model, app.run, reportStampNow(), times);
    }
    printer.setOutputFileName(chosenFile);
    return ok;
}

bool writeTextRunResults(AppContext& app, const MonitorTimes& times) {
    return WriteTextResultsReport(app.reportFiles.text, app.model, app.run, reportStampNow(), times);
}

bool writeNumericRunResults(AppContext& app) {
    return WriteNumericResultsReport(app.reportFiles.numeric, app.model, app.run, reportStampNow());
}

void showPrinterError(AppContext& app) {
    if (app.port)
        app.port->message("ERROR PRINTING", "The printer reported an error.");
}

void showReportFileError(AppContext& app) {
    if (!app.port)
        return;
    // The text file is named when it has an error text; otherwise the numeric file is.
    const ReportFile& failed =
        !app.reportFiles.text.errorText().empty() ? app.reportFiles.text : app.reportFiles.numeric;
    app.port->message("ERROR WRITING " + failed.path(), failed.errorText());
}

bool showResultsPrintOptions(AppContext& app, const MonitorTimes& times, QWidget* parent) {
    Printquest screen(app, times, parent);
    return screen.exec() == QDialog::Accepted;
}

} // namespace quellsim
