#pragma once
// The workload analysis print option screen `wprintquest`: the results print option screen's
// controls with the workload analysis's own defaults. It does not block the workload selection
// screen; its OK writes (or prints) the table at once, says so and closes.
//
// For the workload selection screen's Print button:
//   openWorkloadAnalysisPrintOptions(app, grid, interval, parent)
// shows the screen (or raises the one already open). `grid` is the selection grid, read when
// OK is pressed: row 0 its column headings (or, with headingsInHeader, the table's header
// items), column 0 the selection marks. `interval` carries the interval values and the grid's
// flags; its cells are ignored. When the grid is gone before OK, the cells it had when the
// screen was opened are written. A caller without a QTableWidget passes a reader instead.

#include <QPointer>
#include <functional>

#include "reports/ui/print_option_screen.h"
#include "reports/workload_analysis_reports.h"

class QTableWidget;

namespace quellsim {

class Wprintquest : public PrintOptionScreen {
    Q_OBJECT
  public:
    using GridReader = std::function<WorkloadAnalysisReportInput()>;
    Wprintquest(AppContext& app, GridReader grid, QWidget* parent = nullptr);

  private:
    void ok() override;
    GridReader grid_;
};

// The cell texts of a table, row by row (a cell without an item is empty). With
// headingsInHeader the header items make row 0 and the table's rows follow.
std::vector<std::vector<std::string>> tableCellTexts(const QTableWidget& table,
                                                     bool headingsInHeader = false);

Wprintquest* openWorkloadAnalysisPrintOptions(AppContext& app, Wprintquest::GridReader grid,
                                              QWidget* parent = nullptr);
Wprintquest* openWorkloadAnalysisPrintOptions(AppContext& app, QTableWidget* grid,
                                              const WorkloadAnalysisReportInput& interval,
                                              QWidget* parent = nullptr, bool headingsInHeader = false);

} // namespace quellsim
