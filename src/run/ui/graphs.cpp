/*
 * Gathers each live graph's figures from the model and run statistics into a frame, and opens,
 * refreshes and closes the two graph windows held in the screen registry. Opening Graph 1 runs the
 * selection dialog modally and starts the graph only on OK; opening Graph 2 sets the open graph to
 * 2 and draws it at once. Each later monitor refresh ends in refreshOpenGraph, which picks the
 * window by app.run.openGraph, and closeGraphs puts that back to 0. Every entry point does nothing
 * without a screen registry.
 */
#include "run/ui/graphs.h"

#include "run/ui/graph_performance.h"
#include "run/ui/graph_selection.h"
#include "run/ui/graph_utilization.h"
#include "run/workload_result.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "sim/utilization.h"

namespace quellsim {

namespace {

// Physical busy of a processor type; 0 before the first step.
double physicalBusy(const AppContext& app, int type) {
    if (!(app.run.stepsSimulated > 0))
        return 0;
    return utilizationOf(app.model, type, app.run.stepsSimulated).physicalBusyPercent;
}

} // namespace

PerformanceGraphFrame performanceGraphFrame(const AppContext& app) {
    PerformanceGraphFrame f;
    // Elapsed time is steps times the interval: 120 steps of 0.5 s give 60 s.
    f.elapsedSeconds = app.run.stepsSimulated * app.model.configuration.timeInterval;
    f.physicalBusy[0] = physicalBusy(app, 0);
    // A specialty type's busy figure is drawn only when its available flag is exactly 1; any other
    // value shows 0.
    f.physicalBusy[1] = app.model.xeta.available == 1 ? physicalBusy(app, 1) : 0;
    f.physicalBusy[2] = app.model.yota.available == 1 ? physicalBusy(app, 2) : 0;
    for (int k = 0; k < kGraphSlots; ++k) {
        const int w = app.graphs.selection.workloads[k];
        // A slot whose workload number lies outside 1..kMaxWorkloads keeps the frame's default
        // value.
        if (w < 1 || w > kMaxWorkloads)
            continue;
        const WorkloadResult r = ComputeWorkloadResult(app.model, app.run, w);
        f.values[k] = performanceGraphValue(app.model.workloads[w], r.cpuPercent, r.responseTime);
    }
    return f;
}

UtilizationGraphFrame utilizationGraphFrame(const AppContext& app) {
    UtilizationGraphFrame f;
    const Model& m = app.model;
    // A display type outside 0..2 is pulled to the nearer end, so 5 reads as type 2.
    f.type = std::clamp<int>(app.run.displayType, 0, 2);
    f.elapsedSeconds = app.run.stepsSimulated * m.configuration.timeInterval;
    f.physicalBusy = physicalBusy(app, f.type);
    f.cpuCount = f.type == 1 ? m.xeta.cpuCount : f.type == 2 ? m.yota.cpuCount : m.configuration.cpuCount;
    f.otherLparsFraction = runValues(m, f.type).otherLparsBusyFraction;
    f.logicalCpus = lparTable(m, f.type)[1].logicalCpus;
    const int count = workloadsInUse(m);
    // Workloads are numbered from 1, so workloadBusy[i-1] holds workload i.
    for (int i = 1; i <= count; ++i) {
        const WorkloadResult r = ComputeWorkloadResult(m, app.run, i);
        f.workloadBusy.push_back(f.type == 1   ? r.xetaCpuPercent
                                 : f.type == 2 ? r.yotaCpuPercent
                                               : r.cpuPercent);
    }
    return f;
}

void openPerformanceGraph(AppContext& app, QWidget* monitor) {
    if (!app.screens)
        return;
    GraphSelectionScreen* selection = app.screens->get<GraphSelectionScreen>();
    selection->prepare();
    // On cancel the selection screen is unloaded, so the next Graph 1 opening builds it afresh.
    if (selection->exec() == QDialog::Accepted) {
        PerformanceGraphScreen* graph = app.screens->get<PerformanceGraphScreen>();
        // In the monitor's place, and in front of the main window as the monitor is.
        makeToolWindow(graph, app, true);
        graph->start(monitor);
    } else
        app.screens->unload<GraphSelectionScreen>();
}

void openUtilizationGraph(AppContext& app, QWidget* monitor) {
    if (!app.screens)
        return;
    app.run.openGraph = 2;
    // Every closing unloads the graph, so each opening builds its legend from the current model.
    UtilizationGraphScreen* graph = app.screens->get<UtilizationGraphScreen>();
    makeToolWindow(graph, app, true);
    graph->open(monitor);
    graph->refresh(utilizationGraphFrame(app));
}

void refreshOpenGraph(AppContext& app) {
    if (!app.screens)
        return;
    if (app.run.openGraph == 1) {
        // The performance graph is drawn only while visible; the utilization graph whenever it is
        // loaded.
        if (auto* g = app.screens->find<PerformanceGraphScreen>(); g && g->isVisible())
            g->refresh(performanceGraphFrame(app));
    } else if (app.run.openGraph == 2) {
        if (auto* g = app.screens->find<UtilizationGraphScreen>())
            g->refresh(utilizationGraphFrame(app));
    }
}

void closeGraphs(AppContext& app) {
    if (!app.screens)
        return;
    if (auto* g = app.screens->find<PerformanceGraphScreen>())
        g->close();
    if (auto* g = app.screens->find<UtilizationGraphScreen>())
        g->leave();
    // With 0, refreshOpenGraph draws neither graph until one is opened again.
    app.run.openGraph = 0;
}

} // namespace quellsim
