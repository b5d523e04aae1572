#pragma once
// The multi-image run wizard's run in the program: the Qt host of the core run (the inclusion
// dialog, the growth screen, the multi-image LPAR screens, the print option screen, the run
// monitor and the run list driver) and the entry the wizard screen's Run button calls.

#include "miwizard/mi_wizard_run.h"

class QComboBox;
class QWidget;

namespace quellsim {

struct AppContext;

// The wizard screen's Run: `wizardScreen` is the screen itself (hidden at the hand-off and shown
// again after No to a question after the growth screens), `rateCount` its numgr combo, which
// receives the growth screen's rate count. The screen hides its file picker and the three
// processor screens and gathers `inputs` from its boxes before it calls this.
MiWizardEnd runMultiImageWizardFromScreen(AppContext& app, QWidget& wizardScreen, QComboBox& rateCount,
                                          const MiWizardInputs& inputs);

} // namespace quellsim
