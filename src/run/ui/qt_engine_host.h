#pragma once
// The engine's host in the real program: the event turn of every time step, the run monitor,
// and the definition screens the engine brings forward or writes corrected path lengths into.
// Every call finds its window afresh, so a window the user closed during the run is never
// written into after it was deleted.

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

  private:
    AppContext& app_;
};

// Runs the engine on the program's model with a host over the program's windows.
void runEngine(AppContext& app);

} // namespace quellsim
