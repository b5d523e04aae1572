#pragma once
// Run control of the program: the run monitor's one instance, the single run, the run list,
// Restart, and the calibration screen's openers. Everything here runs on the user-interface
// thread; a run returns only when it is over, the engine letting events through once per
// time step.

#include <string>
#include <vector>

class QWidget;

namespace quellsim {

struct AppContext;
class Srunfrmm;
class Calibrat;

// The run monitor, loaded (hidden) on first use with its buttons connected.
Srunfrmm* runMonitor(AppContext& app);
// The run monitor when it is loaded, else nullptr.
Srunfrmm* loadedRunMonitor(AppContext& app);
void unloadRunMonitor(AppContext& app);

// The monitor set-up before a run (Restart writes two-digit row numbers).
void ResetRunMonitor(AppContext& app, bool twoDigitNumbers = false);
// The figures of the current pass into the monitor, then the open live graph. draw = false
// leaves the monitor's controls to be drawn from its record later (the engine host draws them at
// its next event turn).
void RefreshRunMonitor(AppContext& app, bool draw = true);
// The set-up of one run of a list: loaded, set up, shown unless minimised.
void PrepareRunMonitor(AppContext& app);

// The end of a run: the run monitor, which shows its results, in front of the program's other
// windows and active, maximised when asked, before the message that ends the run comes up.
// Every run end goes through here, whatever the user clicked during the run: the message box
// belongs to the active window, so it stands over the results rather than over the window the
// user last clicked.
void bringRunMonitorForward(AppContext& app, bool maximized);

// One run of the model the definition screens hold: gathered and checked, monitor set up,
// engine run. Refused with a beep while another run or list is in progress.
void StartSingleRun(AppContext& app);
// The run of every model file of app.runList, results into the destination chosen before.
void RunModelList(AppContext& app);
// The monitor's Restart: the model in memory once more, as the last run left it.
void restartRun(AppContext& app);

// The Run menu's commands: Single Run, Multiple Run (the multiple-run screen, modal) and
// Calibration Run. Each is refused with a beep while a run or a run list is in progress.
void singleRunCommand(AppContext& app);
void multipleRunCommand(AppContext& app, QWidget* parent);
void calibrationRunCommand(AppContext& app);

// Run > Calibration Run after its model check: default targets, and the calibration screen
// filled with them and shown modeless.
void openCalibrationFromMenu(AppContext& app);
// The end of a model build: the measured busy as targets, and the calibration screen. Its run is
// started from `buildWindow`, the Build's window, while that stays open: the run monitor stays in
// front of it and gives the keys back to it.
void openCalibrationFromBuild(AppContext& app, QWidget* buildWindow);

// Unloads both live graph windows, whichever is open.
void closeRunGraphs(AppContext& app);

// The field help window over the program's windows.
void showRunFieldHelp(AppContext& app, const std::vector<std::string>& lines, QWidget* parent);

// Seconds of the monotonic clock that the engine host and the monitor refresh share.
double runClockSeconds();

} // namespace quellsim
