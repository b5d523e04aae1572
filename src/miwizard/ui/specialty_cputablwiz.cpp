#include "miwizard/ui/specialty_cputablwiz.h"

#include <QRadioButton>

#include "model/model.h"
#include "shell/app_context.h"
#include "shell/drop_down.h"
#include "shell/field_conventions.h"
#include "shell/screen_registry.h"
#include "shell/wizard_processor_grid.h"

namespace quellsim {

SpecialtyCputablwiz::SpecialtyCputablwiz(AppContext& app, int type, QWidget* parent)
    : CandidateProcessorScreen(app, type, type == kXetaType ? "xcputablwiz" : "ycputablwiz",
                               "Spec Purpose CPU Selection Form", parent) {
    const QString kind = type == kXetaType ? "XETA" : "YOTA";
    addTitle(4, QString("Select up to 8 Processors (%1 CPs)").arg(kind));
    addHeading(5, QString("%1 CPs").arg(kind), 0, 2);
    addHeading(1, "Proc #", 2);
    addHeading(2, "Proc Description", 3);
    addHeading(3, "CPU Speed (mips)", 5);
    addHeading(0, "# Of CPUs (1-64)", 6);
    // The grid is one more control of the screen while it is open: a person goes on typing a
    // description, choosing Y or N and pressing another row's S beside it, and Tab goes on from it.
    // Only what the screen says folds it: a key in a speed or a number of CPUs, a click on the
    // background, Escape and a pick.
    setDropDownInTabOrder(grid(), true);
    // OK hides the screen with its grid open, and the grid is open when the screen comes back.
    reopenWithItsWindow(grid(), [this] { grid()->open(grid()->opener()); });
}

bool SpecialtyCputablwiz::yesChosen(int r) const {
    return row(r).choice->yesChosen();
}

void SpecialtyCputablwiz::choose(int r, bool yes) {
    row(r).choice->choose(yes);
}

void SpecialtyCputablwiz::reject() {
    QDialog::reject();
    if (!app_.screens)
        return;
    // Only the registry's own screen is unloaded; its deletion waits until the modal showing
    // that the close box ended has returned.
    if (processorType() == kXetaType && app_.screens->find<Xcputablwiz>() == this)
        app_.screens->unload<Xcputablwiz>();
    else if (processorType() == kYotaType && app_.screens->find<Ycputablwiz>() == this)
        app_.screens->unload<Ycputablwiz>();
}

} // namespace quellsim
