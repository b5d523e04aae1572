#pragma once
// The run monitor `srunfRMM`: the window in which a run is watched and steered. What it shows
// is kept in a RunMonitorView (run/run_monitor.h); render() draws that record, and the buttons
// act on the run only through the RunState flags the engine reads between time steps.

#include <QWidget>
#include <array>
#include <functional>

#include "run/run_monitor.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QGridLayout;

namespace quellsim {

struct AppContext;

class Srunfrmm : public QWidget {
    Q_OBJECT
  public:
    Srunfrmm(AppContext& app, QWidget* parent = nullptr);

    RunMonitorView& view() { return view_; }
    // Draws the view into the controls.
    void render();

    QPushButton* button(MonitorCommand command) const { return commands_[command]; }
    QLineEdit* rowField(int row, int field) const { return rows_[row][field]; }
    QPushButton* nextButton() const { return next_; }
    QProgressBar* progressBar() const { return progress_; }

    // The type buttons and Next/Back end with a refresh of the figures; set by the run control.
    std::function<void()> onRefresh;
    // Restart, Print, Graph 1 and Graph 2 hand over to the run control and the graphs.
    std::function<void()> onRestart;
    std::function<void()> onPrint;
    std::function<void()> onGraph1;
    std::function<void()> onGraph2;
    // Closing the window brings the configuration screen forward.
    std::function<void()> onClosed;
    // F1 in a field: the lines for the field help window.
    std::function<void(const std::vector<std::string>&)> onFieldHelp;

    // Tab stops of the text boxes: every one in the expanded Tab mode, none otherwise.
    void applyTabStops(bool expanded);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showType(int type);
    void page();
    void placeNextButton();

    AppContext& app_;
    RunMonitorView view_;
    QGridLayout* grid_ = nullptr;
    int firstRowLine_ = 0; // grid line of the first workload row
    std::array<QLineEdit*, 14> label1_{};
    QLineEdit *rcfname_, *stime_, *rtime_, *pcpu_, *mlcpu_, *mpcpu_;
    QLineEdit *callab_, *numcals_, *cdiff_, *cmiss_;
    std::array<std::array<QLineEdit*, kMonitorRowFields>, kMonitorRows> rows_{};
    std::array<QPushButton*, kMonitorCommands> commands_{};
    QPushButton* next_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace quellsim
