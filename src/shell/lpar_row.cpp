/*
 * Builds one LPAR row on a screen, sets its visibility and places the LPAR page buttons.
 * makeLparRowFields fills the caller's LparRowFields, making MIPS only when the design asks for
 * it, attaches conventions, marks the model changed on edits and lays the widgets it made into a
 * grid row. showLparRowFields then expects every field but MIPS to be set. placeLparPageButtons
 * moves Back and Next under a given field.
 */
#include "shell/lpar_row.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/option_pair_layout.h"

namespace quellsim {

HelpLines lparRowHelp(const char* field, int r, std::initializer_list<const char*> description) {
    // A header line, then a blank one; r is the zero-based place on the page shown one-based, so r
    // = 0 gives "... (LPAR #1)".
    HelpLines lines{std::string(field) + " " + std::to_string(r + 1) + ")", " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

FieldConventions* makeLparRowFields(LparRowFields& row, QWidget* owner, AppContext& app, int r,
                                    const LparRowDesign& design, QGridLayout* grid, int gridRow) {
    row.LPNUM = makeLabelBox("LPNUM", QString(), owner);
    setArrayIndex(row.LPNUM, r);
    row.LPNUM->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.lpnm = makeTextField(owner, "lpnm", 16, false, r);
    // Read-only before its conventions are attached: they colour only fields that can be typed in.
    if (design.nameReadOnly)
        row.lpnm->setReadOnly(true);
    row.LCPUNUM = makeTextField(owner, "LCPUNUM", 5, true, r);
    row.lpwt = makeTextField(owner, "lpwt", 7, true, r);
    if (design.withMips)
        row.LPMIPS = makeTextField(owner, "LPMIPS", 8, true, r);
    FieldConventions::attach(row.lpnm, {}, &app);
    auto* lcpu = FieldConventions::attach(
        row.LCPUNUM,
        [r] {
            return lparRowHelp("Field Name => # OF LCPUs - (LPAR #", r,
                               {"Description => # of logical CPUs allocated to this LPAR"});
        },
        &app);
    FieldConventions::attach(
        row.lpwt,
        [r] {
            return lparRowHelp("Field Name => WEIGHTING FACTOR - (LPAR #", r,
                               {"Description => The Weighting Factor for this LPAR"});
        },
        &app);
    // Captures app by reference, so app must outlive owner, whose connections call this.
    auto markChanged = [&app] { app.model.changed = 1; };
    // LPMIPS stays null without withMips, hence the null check.
    for (QLineEdit* e : {row.lpnm, row.LCPUNUM, row.lpwt, row.LPMIPS})
        if (e)
            QObject::connect(e, &QLineEdit::textChanged, owner, markChanged);
    row.capping = new OptionPair(owner, r);
    layOutSideBySide(row.capping);
    // Only a Yes marks the model changed; choosing No does not.
    QObject::connect(row.capping, &OptionPair::chosen, owner, [&app](bool yes) {
        if (yes)
            app.model.changed = 1;
    });
    // Columns count only the widgets made: without MIPS the capping pair takes column 4, not 5.
    int column = 0;
    for (QWidget* w : {static_cast<QWidget*>(row.LPNUM), static_cast<QWidget*>(row.lpnm),
                       static_cast<QWidget*>(row.LCPUNUM), static_cast<QWidget*>(row.lpwt),
                       static_cast<QWidget*>(row.LPMIPS), static_cast<QWidget*>(row.capping)})
        if (w)
            grid->addWidget(w, gridRow, column++);
    return lcpu;
}

void showLparRowFields(const LparRowFields& row, bool shown) {
    for (QWidget* w : {static_cast<QWidget*>(row.LPNUM), static_cast<QWidget*>(row.lpnm),
                       static_cast<QWidget*>(row.LCPUNUM), static_cast<QWidget*>(row.lpwt),
                       static_cast<QWidget*>(row.capping)})
        w->setVisible(shown);
}

void placeLparPageButtons(QPushButton* back, QPushButton* next, const LparPageButtons& buttons,
                          const QWidget* under) {
    if (buttons.shown && under) {
        const QRect r = under->geometry();
        // Each button keeps its x, and its top goes to the field's bottom: a field at y 200 that
        // is 24 high puts them at y 224.
        back->move(back->x(), r.y() + r.height());
        next->move(next->x(), r.y() + r.height());
        back->setEnabled(buttons.backEnabled);
        next->setEnabled(buttons.nextEnabled);
    }
    // With no `under`, shown buttons keep their old place and enabled state.
    back->setHidden(!buttons.shown);
    next->setHidden(!buttons.shown);
}

} // namespace quellsim
