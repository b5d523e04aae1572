/*
 * Builds and drives the page of 15 LPAR rows that the wizard's LPAR steps share, plus the OK,
 * Cancel and Help row at a step's foot. The constructor appends headings, rows and paging buttons
 * under whatever the grid already holds. It connects each name and logical-CP box to fieldFocused,
 * and adds a cap to each logical-CP box when it loses the focus. show copies a WizardLparPage into
 * the widgets and moves Back and Next under the last shown row; read copies the widgets back. The
 * paging buttons only emit pageStep, and the owning step does the refill.
 */
#include "wizard/ui/wizard_lpar_rows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"

namespace quellsim {

WizardLparRows::WizardLparRows(AppContext& app, QWidget* owner, QGridLayout* grid,
                               std::function<QString()> cpuCountText)
    : QObject(owner), app_(app), grid_(grid) {
    const char* heads[4] = {"\nLPAR Name", "\n#  LCPUs", "Weighting\nFactor", "Capping\nYes    No"};
    const int headColumn[4] = {1, 2, 3, 4};
    // The headings take the first free grid row in columns 1 to 4, and row r of the page goes on
    // grid row headRow + 1 + r.
    const int headRow = grid->rowCount();
    for (int i = 0; i < 4; ++i) {
        headings_[i] = makeHeaderBox(owner, "rowhead", QString::fromLatin1(heads[i]), i);
        grid->addWidget(headings_[i], headRow, headColumn[i]);
    }
    for (int r = 0; r < WizardLparPage::kRows; ++r) {
        Row& row = rows_[r];
        auto* lcpu = makeLparRowFields(row, owner, app_, r, {.nameReadOnly = true}, grid, headRow + 1 + r);
        connect(FieldConventions::of(row.lpnm), &FieldConventions::gotFocus, this,
                &WizardLparRows::fieldFocused);
        connect(lcpu, &FieldConventions::gotFocus, this, &WizardLparRows::fieldFocused);
        // Leaving a logical-CP box caps it at the number of CPs the step shows.
        connect(lcpu, &FieldConventions::lostFocus, this, [this, r, cpuCountText] {
            QLineEdit* box = rows_[r].LCPUNUM;
            // For example, a box of "6" with a count of "4" becomes "4.00", while "3" is left
            // alone.
            if (auto capped = cappedLogicalCpuText(box->text().toStdString(), cpuCountText().toStdString()))
                box->setText(QString::fromStdString(*capped));
        });
    }
    back_ = makeScreenButton(owner, "back", "Back");
    next_ = makeScreenButton(owner, "Next", "Next");
    // Each button asks for a move of one page of 15 LPARs; the step that receives the signal
    // clamps and refills.
    connect(back_, &QPushButton::clicked, this, [this] { emit pageStep(-15); });
    connect(next_, &QPushButton::clicked, this, [this] { emit pageStep(15); });
    // The tab stops follow the expanded-tab setting as it stands at construction; the step can
    // call applyTabStops again when that setting changes.
    applyTabStops(app_.view.expandedTab == 1);
}

void WizardLparRows::show(const WizardLparPage& page) {
    // lastShown starts at 0, so with no row shown the buttons still sit under row 0's place.
    int lastShown = 0;
    for (int r = 0; r < WizardLparPage::kRows; ++r) {
        const Row& row = rows_[r];
        const WizardLparPage::Row& p = page.rows[r];
        if (p.shown) {
            row.LPNUM->setText(QString::fromStdString(p.number));
            row.lpnm->setText(QString::fromStdString(p.name));
            row.LCPUNUM->setText(QString::fromStdString(p.logicalCpus));
            row.lpwt->setText(QString::fromStdString(p.weight));
            row.capping->choose(p.capped);
            lastShown = r;
        }
        // Rows that are not shown keep their old text; only their visibility changes.
        showLparRowFields(row, p.shown);
    }
    // The paging buttons stand just under the last row shown.
    grid_->removeWidget(back_);
    grid_->removeWidget(next_);
    int gridRow = 0, col = 0, rowSpan = 0, colSpan = 0;
    grid_->getItemPosition(grid_->indexOf(rows_[lastShown].lpnm), &gridRow, &col, &rowSpan, &colSpan);
    grid_->addWidget(back_, gridRow + 1, 1);
    grid_->addWidget(next_, gridRow + 1, 2);
    back_->setVisible(page.buttons.shown);
    next_->setVisible(page.buttons.shown);
    back_->setEnabled(page.buttons.backEnabled);
    next_->setEnabled(page.buttons.nextEnabled);
}

void WizardLparRows::read(WizardLparPage& page) const {
    for (int r = 0; r < WizardLparPage::kRows; ++r) {
        const Row& row = rows_[r];
        WizardLparPage::Row& p = page.rows[r];
        // Visibility is read from the number box, so read gives the right rows only after show has
        // set it.
        p.shown = !row.LPNUM->isHidden();
        p.number = row.LPNUM->text().toStdString();
        p.name = row.lpnm->text().toStdString();
        p.logicalCpus = row.LCPUNUM->text().toStdString();
        p.weight = row.lpwt->text().toStdString();
        p.capped = row.capping->yesChosen();
    }
}

void WizardLparRows::applyTabStops(bool expanded) {
    for (QWidget* h : headings_)
        setTabStop(h, expanded);
    for (const Row& row : rows_)
        setTabStop(row.LPNUM, expanded);
}

// The stretches on both sides centre the three buttons, which run OK, Cancel, Help from left to
// right.
WizardStepButtons addWizardStepButtons(QWidget* step, QBoxLayout* outer, const char* okName) {
    WizardStepButtons b{makeScreenButton(step, okName, "OK"), makeScreenButton(step, "Cancel", "Cancel"),
                        makeScreenButton(step, "help", "Help")};
    setCancelButton(b.cancel);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : {b.ok, b.cancel, b.help})
        row->addWidget(button);
    row->addStretch(1);
    outer->addLayout(row);
    return b;
}

} // namespace quellsim
