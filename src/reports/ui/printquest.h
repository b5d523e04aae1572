#pragma once
// The results print option screen `printquest`: where the results of a run go (printer, text
// file, numeric file or both files). OK records the destination, opens the report files and,
// after a single run, writes the results at once; for a run list it only prepares the
// destination and leaves the files open for the multiple-run driver. Cancel changes nothing.

#include <QDialog>
#include <array>
#include <functional>

#include "reports/results_report_input.h"

class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;

class Printquest : public QDialog {
    Q_OBJECT
  public:
    Printquest(AppContext& app, MonitorTimes times, QWidget* parent = nullptr);

    // The printer dialog; true when a printer was chosen. Shows a QPrintDialog on the
    // program's results printer unless replaced (tests answer it themselves).
    std::function<bool(QPrinter&)> choosePrinter;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void optionClicked(int option);
    void ok();
    bool writeResults(int destination);
    QString defaultName(const char* fileName) const;

    AppContext& app_;
    MonitorTimes times_;
    std::array<QRadioButton*, 4> proption_{};
    QLineEdit* fntext_ = nullptr;
    QLineEdit* fnnumeric_ = nullptr;
    QLineEdit* label1_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace quellsim
