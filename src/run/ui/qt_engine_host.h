#pragma once
// The engine's host in the real program: the event turns of the run, the run monitor, and the
// definition screens the engine brings forward or writes corrected path lengths into. Every call
// finds its window afresh, so a window the user closed during the run is never written into after
// it was deleted.
//
// A time step of a medium model takes a fraction of a microsecond, a turn of the event loop a few:
// the host lets events through at the head of a step only when AppContext::runEventTurnSeconds of
// wall time have passed since the last turn, which keeps Stop and the close box answering at once.
// Drawing follows the turns: a refresh at a report interval puts the figures into the monitor's
// record, and the controls take them at the next turn (or before anything is shown to the user,
// and at the run's end), once however many intervals passed since; Qt paints them in that turn.

#include "sim/engine_host.h"

namespace quellsim {

struct AppContext;

class QtEngineHost : public EngineHost {
  public:
    explicit QtEngineHost(AppContext& app) : app_(app) {}

    UserPort& userPort() override;
    double clockSeconds() override;
    void processEvents() override;

    void setMonitorButtonEnabled(MonitorButton button, bool enabled) override;
    void setProgressRange(float minimum, float maximum) override;
    void setProgressValue(float value) override;
    void resetRunMonitor() override;
    void showMonitor() override;
    void hideMonitor() override;
    void maximizeMonitorAndFocusReturn() override;
    void refreshRunMonitor() override;
    void setMonitorText(MonitorText field, const std::string& text) override;
    int monitorFirstWorkload() override;
    void setMonitorRowColor(int row, int color) override;
    void closeGraphs() override;

    void showScreenMaximized(EngineScreen screen) override;
    int workloadScreenFirstWorkload(int type) override;
    void setWorkloadScreenPathLength(int type, int row, const std::string& text) override;

    // The monitor's controls from its record, when a refresh changed the record since.
    void drawMonitor();

  private:
    AppContext& app_;
    double nextTurn_ = 0;  // clock reading from which the next event turn is due; 0 before the first step
    double lastClock_ = 0; // the last clock reading
    int clockStride_ = 1;  // steps from one clock reading to the next
    int stepsToClock_ = 0;
    bool monitorStale_ = false;
};

// Runs the engine on the program's model with a host over the program's windows; the monitor
// shows the run's last figures when it returns.
void runEngine(AppContext& app);

} // namespace quellsim
