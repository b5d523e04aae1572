#include "reports/ui/results_output.h"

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

bool printRunResults(AppContext& app, const MonitorTimes& times) {
    PrinterPageWriter writer(resultsPrinter());
    return PrintResultsReport(writer, app.model, app.run, reportStampNow(), times);
}

bool writeTextRunResults(AppContext& app, const MonitorTimes& times) {
    return WriteTextResultsReport(app.reportFiles.text, app.model, app.run, reportStampNow(), times);
}

bool writeNumericRunResults(AppContext& app) {
    return WriteNumericResultsReport(app.reportFiles.numeric, app.model, app.run, reportStampNow());
}

bool showResultsPrintOptions(AppContext& app, const MonitorTimes& times, QWidget* parent) {
    Printquest screen(app, times, parent);
    return screen.exec() == QDialog::Accepted;
}

} // namespace quellsim
