#pragma once
// The candidate processor list `cputablwiz` ("CPU Selection Form"): up to eight general
// processors for the multi-image run wizard, typed or picked from the processor grid. Delete
// and Repeat of a row move the rows of the XETA and YOTA choice screens with it, so that row p
// of all three screens stays candidate processor p.

#include <functional>

#include "miwizard/ui/candidate_screen.h"

namespace quellsim {

class Cputablwiz : public CandidateProcessorScreen {
    Q_OBJECT
  public:
    Cputablwiz(AppContext& app, QWidget* parent = nullptr);

    // Told the number of rows in use after a Delete or a Repeat (the wizard screen's "# of
    // Processors" box shows it).
    std::function<void(int)> onProcessorCount;

  private:
    void deleteRow(int r);
    void repeatRow(int r);
};

} // namespace quellsim
