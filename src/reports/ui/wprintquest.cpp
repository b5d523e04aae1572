/*
 * Binds the shared print option screen to the workload analysis table, with WKL.PRT and WKL.NUM as
 * default names and the numeric file checked at load. The screen is modeless and kept to one
 * instance: opening it again brings the open one forward instead of making another. The table is
 * read through a GridReader only when OK is pressed, so the output shows the grid as it is at that
 * moment. The QTableWidget overload copies the cells at open time and rereads them at OK while the
 * table still exists. OK writes to the printer or to the checked files, shows the outcome, closes
 * the dialog and then closes every report file.
 */
#include "reports/ui/wprintquest.h"

#include <QTableWidget>

#include "reports/results_destination.h"
#include "reports/ui/printer_page_writer.h"
#include "reports/ui/results_output.h"
#include "shell/app_context.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace {

const PrintOptionScreenKind kWorkloadAnalysisScreen{"wprintquest", "Workload Analysis Print Option Screen",
                                                    "WKL.PRT", "WKL.NUM", kToNumericFile};

// The one instance while it is open.
QPointer<Wprintquest> openScreen;

} // namespace

Wprintquest::Wprintquest(AppContext& app, GridReader grid, QWidget* parent)
    : PrintOptionScreen(app, kWorkloadAnalysisScreen, parent), grid_(std::move(grid)) {}

void Wprintquest::ok() {
    if (!prepareDestination())
        return;
    const int destination = app_.run.resultsDestination;
    // An empty reader gives an empty input instead of failing.
    const WorkloadAnalysisReportInput table = grid_ ? grid_() : WorkloadAnalysisReportInput{};
    setCursor(Qt::WaitCursor);
    if (destination == kToPrinter) {
        bool printed = false;
        // Without a port nothing is printed, and the printer error is shown.
        if (app_.port) {
            PrinterPageWriter writer(resultsPrinter());
            printed = PrintWorkloadAnalysisTable(writer, table, *app_.port);
        }
        if (!printed)
            showPrinterError(app_);
    } else {
        bool ok = true;
        if (destination == kToTextFile || destination == kToBothFiles)
            ok = WriteTextWorkloadAnalysisTable(app_.reportFiles.text, table);
        if (ok && (destination == kToNumericFile || destination == kToBothFiles))
            ok = WriteNumericWorkloadAnalysisTable(app_.reportFiles.numeric, table);
        if (ok && app_.port)
            app_.port->message("PRINT", "Workload Analysis Table Printed Successfully");
        else if (!ok)
            showReportFileError(app_);
    }
    unsetCursor();
    // Once the destination is ready, OK accepts whether or not the writing worked, and the report
    // files are closed afterward.
    accept();
    app_.reportFiles.closeAll();
}

// Returns the cell texts row by row, with an optional first row of horizontal header texts. A
// missing item becomes an empty string, so every row has columnCount entries.
std::vector<std::vector<std::string>> tableCellTexts(const QTableWidget& table, bool headingsInHeader) {
    std::vector<std::vector<std::string>> cells;
    const int columns = table.columnCount();
    auto text = [](const QTableWidgetItem* item) {
        return item ? item->text().toStdString() : std::string();
    };
    if (headingsInHeader) {
        auto& row = cells.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.push_back(text(table.horizontalHeaderItem(c)));
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        auto& row = cells.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.push_back(text(table.item(r, c)));
    }
    return cells;
}

Wprintquest* openWorkloadAnalysisPrintOptions(AppContext& app, Wprintquest::GridReader grid,
                                              QWidget* parent) {
    // The QPointer clears itself when the WA_DeleteOnClose screen is deleted, so once the screen
    // is closed a new one can open.
    if (openScreen) {
        bringForward(openScreen);
        return openScreen;
    }
    auto* screen = new Wprintquest(app, std::move(grid), parent);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setModal(false);
    openScreen = screen;
    screen->show();
    return screen;
}

Wprintquest* openWorkloadAnalysisPrintOptions(AppContext& app, QTableWidget* grid,
                                              const WorkloadAnalysisReportInput& interval, QWidget* parent,
                                              bool headingsInHeader) {
    WorkloadAnalysisReportInput snapshot = interval;
    // A null grid keeps whatever cells interval already holds.
    if (grid)
        snapshot.cells = tableCellTexts(*grid, headingsInHeader);
    QPointer<QTableWidget> watched(grid);
    return openWorkloadAnalysisPrintOptions(
        app,
        [snapshot, watched, headingsInHeader]() {
            WorkloadAnalysisReportInput in = snapshot;
            // If the table has been destroyed, the cells copied when the screen opened are used.
            if (watched)
                in.cells = tableCellTexts(*watched, headingsInHeader);
            return in;
        },
        parent);
}

} // namespace quellsim
