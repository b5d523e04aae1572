#pragma once
// The results print option screen `printquest`: where the results of a run go (printer, text
// file, numeric file or both files). OK records the destination, opens the report files and,
// after a single run, writes the results at once; for a run list it only prepares the
// destination and leaves the files open for the multiple-run driver. Cancel changes nothing.

#include "reports/results_report_input.h"
#include "reports/ui/print_option_screen.h"

namespace quellsim {

class Printquest : public PrintOptionScreen {
    Q_OBJECT
  public:
    Printquest(AppContext& app, MonitorTimes times, QWidget* parent = nullptr);

  private:
    void ok() override;
    bool writeResults(int destination);

    MonitorTimes times_;
};

} // namespace quellsim
