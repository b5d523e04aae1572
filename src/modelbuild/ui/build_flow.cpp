#include "modelbuild/ui/build_flow.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "files/file_replacement.h"
#include "files/replacement_folder.h"
#include "modelbuild/build_model.h"
#include "modelbuild/interval_pick.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/build_lpar_screen.h"
#include "modelbuild/ui/datimsel.h"
#include "modelbuild/ui/option_step.h"
#include "modelbuild/ui/wkldsel.h"
#include "modelbuild/workload_selection.h"
#include "shell/app_context.h"
#include "shell/program_commands.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace {

// The build screen's processor fields and file names, as the core stages read them.
void copyBuildScreenFields(AppContext& app, Build2& b) {
    BuildScreenFields& f = app.build.fields;
    f.cpuDescription = b.cpudescr()->text().toStdString();
    f.cpuSpeed = b.cpuspeed()->text().toStdString();
    f.cpuCount = b.numcpus()->currentText().toStdString();
    f.cpuReportFile = b.cputext()->text().toStdString();
    f.xetaReportFile = b.xetatext()->text().toStdString();
    f.yotaReportFile = b.yotatext()->text().toStdString();
    f.workloadReportFile = b.wkltext()->text().toStdString();
}

} // namespace

void runBuildCommand(AppContext& app) {
    if (!app.commands->askSaveFirst(kOpenPromptTitle))
        return;
    app.commands->syncModelCounts();
    app.commands->storeAndValidateModel();
    if (app.run.statusCode >= 1)
        return;
    // The Build's own window: in front of the main window while the Build is in progress, below
    // its menu bar.
    showToolWindow(app.screens->get<Build2>(), app);
}

void openIntervalSelection(AppContext& app, const QString& cpuReportFile, QWidget* buildScreen) {
    if (Datimsel* open = app.screens->find<Datimsel>()) {
        bringForward(open);
        return;
    }
    std::optional<LparExtractGrid> grid;
    if (!cpuReportFile.isEmpty()) {
        // The CPU-activity extracts are written as one set; one that a kill cut short is
        // completed before any of it is read, and one that cannot be completed now is not read.
        const std::filesystem::path name = cpuReportFile.toStdString();
        if (const auto told = tidyBeforeReading(name); !told.mayRead()) {
            app.port->message("File Error", told.refusal());
            return;
        }
        ExtractLines lines(name);
        grid = readLparExtractGrid(lines, *app.port);
    }
    if (!grid) {
        app.port->message("File Error", "Error Reading CPU Report File..Press OK to Continue");
        return;
    }
    Datimsel* screen = app.screens->get<Datimsel>();
    screen->load(std::move(*grid));
    // The build screen's step: in front of it while it is open.
    makeToolWindowOf(screen, buildScreen);
    screen->showMaximized();
    bringForward(screen);
}

void openWorkloadSelection(AppContext& app, Build2& buildScreen) {
    // A new selection screen: marks made on an earlier one are discarded.
    app.screens->unload<Wkldsel>();
    Wkldsel* screen = app.screens->get<Wkldsel>();
    copyBuildScreenFields(app, buildScreen);
    LoadWorkloadSelection(app.build, app.model, app.run, *app.port);
    if (app.run.statusCode != 0)
        return;
    const std::vector<std::vector<std::string>> cells = workloadGridCells(app.build);
    if (cells.empty())
        return;
    QTableWidget* grid = screen->grid();
    QStringList titles;
    for (const std::string& t : cells[0])
        titles << QString::fromStdString(t);
    grid->setColumnCount(static_cast<int>(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setRowCount(static_cast<int>(cells.size()) - 1);
    for (std::size_t r = 1; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[r][c]));
            // The name and class columns read left to right, the figures line up on the right.
            item->setTextAlignment((c < 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            grid->setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
        }
    grid->resizeColumnsToContents();
    // The mark column is blank until a row is chosen; then it shows the mark and the type ("X B").
    // Measured as the view lays a cell's text out, in fractions of a pixel rounded up (the whole
    // pixels of the font's advance can fall short of that and cut the type to "X…"), with the
    // style's margin at each side and the grid line.
    const QFontMetricsF metrics(grid->font());
    const qreal widestMark = std::max({metrics.horizontalAdvance("X M"), metrics.horizontalAdvance("X S"),
                                       metrics.horizontalAdvance("X B")});
    const int itemMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int gridLine = grid->showGrid() ? 1 : 0;
    const int markWidth = static_cast<int>(std::ceil(widestMark)) + itemMargin + gridLine;
    grid->setColumnWidth(0, std::max(grid->columnWidth(0), markWidth));
    screen->showInterval();
    // The build screen's step: in front of it while it is open.
    makeToolWindowOf(screen, &buildScreen);
    screen->showMaximized();
    bringForward(screen);
    if (grid->rowCount() > 0 && grid->columnCount() > 4)
        grid->setCurrentCell(0, 4);
}

void runModelBuild(AppContext& app, Wkldsel& selection) {
    // Model Build stays open beside a run (its own calibration run among them), but a Build then
    // would replace the model the run simulates, and the run's end would write its path lengths
    // into the model built: refused, as the menu's commands that read or build a model are.
    if (app.run.runsInProgress > 0) {
        beep(app);
        return;
    }
    if (Build2* b = app.screens->find<Build2>())
        copyBuildScreenFields(app, *b);
    selection.setCursor(Qt::WaitCursor);
    const bool built = BuildModel(app.build, app.model, app.calibration, *app.port);
    selection.unsetCursor();
    if (!built)
        return;
    // The definition screens show the built model before the analyst reviews its LPARs.
    app.commands->showModelOnDefinitionScreens();
    app.port->message("Build", "Build Complete..Press OK to Adjust LPAR Definitions");
    for (int type : {kGeneralType, kXetaType, kYotaType}) {
        if (!buildReviewsType(app.model, type))
            continue;
        BuildLparScreen review(app, type, &selection);
        review.exec();
    }
    app.model.changed = 1;
    selection.close();
    app.commands->openCalibrationFromBuild(app.screens->find<Build2>());
}

void openWorkloadAnalysisPrint(AppContext& app, Wkldsel& selection) {
    // The report is the grid as it stands when its OK is pressed, marks and typed names included:
    // drawn afresh from the selection's records, as the grid is.
    const IntervalSelection& s = app.build.interval;
    WorkloadAnalysisReportInput interval;
    interval.lparName = s.lparName;
    interval.date = s.date.str();
    interval.time = s.time.str();
    interval.lparBusyPercent = s.lparBusyPercent;
    interval.totalBusyPercent = s.totalBusyPercent;
    interval.classNameMode = app.build.selection.classNameMode == 1;
    interval.hasXetaColumns = app.build.selection.hasXetaColumns == 1;
    interval.hasYotaColumns = app.build.selection.hasYotaColumns == 1;
    app.commands->openWorkloadAnalysisPrintOptions(
        [&app, interval] {
            WorkloadAnalysisReportInput in = interval;
            in.cells = workloadGridCells(app.build);
            return in;
        },
        &selection);
}

void closeBuildScreens(AppContext& app) {
    if (!app.screens)
        return;
    if (Datimsel* d = app.screens->find<Datimsel>())
        d->close();
    if (Wkldsel* w = app.screens->find<Wkldsel>())
        w->close();
    app.screens->unload<Build2>();
}

} // namespace quellsim
