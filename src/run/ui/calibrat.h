#pragma once
// The calibration screen `calibrat`: per workload and processor type a single-CPU % busy
// target and a maximum difference, and the simulated seconds per calibration pass. Its OK
// stores them and starts the calibration run. The page and type logic is in
// run/calibration_screen.h; this window keeps its boxes in step with that record.

#include <QDialog>
#include <array>
#include <functional>

#include "run/calibration_screen.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;

namespace quellsim {

struct AppContext;

class Calibrat : public QDialog {
    Q_OBJECT
  public:
    Calibrat(AppContext& app, QWidget* parent = nullptr);

    // The opener's last steps: the values of the targets prepared in CalibrationSettings
    // on page 1 of the general type, with "100" seconds per pass. The caller then shows it.
    void open() override;

    CalibrationScreenView& view() { return view_; }
    void render();

    // The Help button's help item, and F1's field help lines; set by the run control.
    std::function<void()> onHelp;
    std::function<void(const std::vector<std::string>&)> onFieldHelp;
    // OK has stored everything and closed the screen: start the run.
    std::function<void()> onStartRun;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void pull();
    void ok();
    void cancel();
    void showType(int type);
    void page();
    void placeNextButton();

    AppContext& app_;
    CalibrationScreenView view_;
    QGridLayout* grid_ = nullptr;
    std::array<QLineEdit*, kCalibrationRows> wklnum_{}, wklnam_{}, ctarg_{}, maxd_{};
    std::array<QLabel*, 4> label1_{};
    QLineEdit* numint_ = nullptr;
    QPushButton *gpzp_, *xeta_, *yota_, *next_, *ok_, *cancel_, *help_;
};

} // namespace quellsim
