#pragma once
// The run monitor's two live graphs, as the run control uses them:
//
//   openPerformanceGraph(app, monitor)   Graph 1 button: the graph selection screen, modal;
//                                        its OK starts the performance tracking graph in the
//                                        monitor's place (the open graph becomes 1).
//   openUtilizationGraph(app, monitor)   Graph 2 button: the processor utilization graph in
//                                        the monitor's place (the open graph becomes 2),
//                                        drawn at once.
//   refreshOpenGraph(app)                the last step of every monitor refresh: draws the
//                                        graph RunState.openGraph names, if it still exists.
//   closeGraphs(app)                     the end of a run: unloads both graphs, the monitor
//                                        comes back, the open graph is 0.
//
// Set app.graphs.refreshRunMonitor to the monitor's refresh so that Graph 2's type buttons
// refresh the monitor as its own type buttons do. The windows live in app.screens; a graph
// that was closed is gone from there at once, so nothing is ever drawn into a deleted window.

class QWidget;

namespace quellsim {

struct AppContext;
struct PerformanceGraphFrame;
struct UtilizationGraphFrame;

void openPerformanceGraph(AppContext& app, QWidget* monitor);
void openUtilizationGraph(AppContext& app, QWidget* monitor);
void refreshOpenGraph(AppContext& app);
void closeGraphs(AppContext& app);

// The figures a graph refresh shows, from the model and the run's statistics.
PerformanceGraphFrame performanceGraphFrame(const AppContext& app);
UtilizationGraphFrame utilizationGraphFrame(const AppContext& app);

} // namespace quellsim
