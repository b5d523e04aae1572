#include "miwizard/ui/specialty_cputablwiz.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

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
    // OK hides the screen with its grid open, and the grid is open when the screen comes back.
    reopenWithItsWindow(grid(), [this] { grid()->open(grid()->opener()); });
    grid()->installEventFilter(this);
}

bool SpecialtyCputablwiz::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != grid() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return CandidateProcessorScreen::eventFilter(watched, event);
    // While the grid is open a click anywhere reaches the grid first, and one outside it folds it;
    // a click on OK instead hides the screen with the grid open, as OK does.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    const bool onOk =
        ok_->rect().contains(ok_->mapFromGlobal(at)) && !grid()->rect().contains(grid()->mapFromGlobal(at));
    if (type == QEvent::MouseButtonPress) {
        okPressed_ = onOk && mouse->button() == Qt::LeftButton;
        return okPressed_;
    }
    // A button acts where it is let go over, as any button does.
    if (!std::exchange(okPressed_, false) || !onOk)
        return false;
    ok_->click();
    return true;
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
