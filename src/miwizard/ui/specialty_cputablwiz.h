#pragma once
// The XETA and YOTA choice screens `xcputablwiz` and `ycputablwiz` ("Spec Purpose CPU Selection
// Form"): per candidate processor Y or N for CPs of the type, and which ones, typed or picked
// from the grid of the processors capable of the type. A row's fields can be used exactly while
// its Y is chosen. OK only hides a screen, with its grid as it stands: a grid open then is open
// again when the screen is shown again. The close box unloads it, so that its next use loads it
// afresh: every row the configuration screen's processor, with N chosen. The screen has no Cancel:
// Escape folds an open grid and otherwise does nothing, so that no key throws the rows away.

#include "miwizard/ui/candidate_screen.h"

namespace quellsim {

class SpecialtyCputablwiz : public CandidateProcessorScreen {
    Q_OBJECT
  public:
    bool yesChosen(int r) const;
    // Chooses Y or N of row r as a click does, enabling or disabling its fields.
    void choose(int r, bool yes);
    // The close box: hides the screen and unloads it.
    void reject() override;

  protected:
    SpecialtyCputablwiz(AppContext& app, int type, QWidget* parent);
};

class Xcputablwiz : public SpecialtyCputablwiz {
    Q_OBJECT
  public:
    Xcputablwiz(AppContext& app, QWidget* parent = nullptr) : SpecialtyCputablwiz(app, kXetaType, parent) {}
};

class Ycputablwiz : public SpecialtyCputablwiz {
    Q_OBJECT
  public:
    Ycputablwiz(AppContext& app, QWidget* parent = nullptr) : SpecialtyCputablwiz(app, kYotaType, parent) {}
};

} // namespace quellsim
