/*
 * Builds the modal general LPAR step for one candidate processor and moves its values between the
 * model and the screen. The constructor lays out a read-only header from the processor row, the
 * overhead field and a Y/N pair for each specialty type, rescales logical CPs and fills page 1.
 * Back and Next store the page before filling another, so edits reach the model first. OK stores,
 * sets the specialty flags and the confirmation, then chains each switched-on specialty step;
 * Cancel or the close box clears the confirmation.
 */
#include "wizard/ui/lparwiz.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "common/numbers.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "wizard/ui/wizard_lpar_rows.h"

namespace quellsim {

namespace {

// The header only repeats the run wizard's row and is never stored back. The rows' callback does
// read lcpnums_ again, though.
QLineEdit* headerField(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* f = makeTextField(parent, name, 0, false);
    f->setReadOnly(true);
    f->setText(text);
    return f;
}

} // namespace

Lparwiz::Lparwiz(AppContext& app, const ProcessorRowText& processor, QWidget* parent)
    : QDialog(parent), app_(app) {
    setObjectName("lparwiz");
    setWindowTitle("LPAR Definition Screen for Run Wizard - Change LPAR Definitions for each processor");
    setModal(true);
    applyProgramFont(this, app_);

    auto* outer = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    const QString captions[] = {"Proc #",    "CPU Description",   "CPU Speed (mips)",
                                "# Of CPUs", "LPAR Overhead (%)", "XETA CPs",
                                "YOTA CPs"};
    for (int i = 0; i < 7; ++i) {
        QLineEdit* l = makeLabelBox("label1", captions[i], this);
        setArrayIndex(l, i);
        // The columns share what a small screen leaves; none may cut its caption.
        fitBoxToText(l, captions[i]);
        header->addWidget(l, 0, i);
    }
    // The number comes from WizardState, not from the row, so the caller sets
    // WizardState.processorNumber before building the step.
    const std::string number = blankLedNumber(app_.wizard.processorNumber);
    lcpu_ = headerField(this, "lcpu", QString::fromStdString(number));
    lcpunm_ = headerField(this, "lcpunm", QString::fromStdString(processor.description));
    lcpspeed_ = headerField(this, "lcpspeed", QString::fromStdString(processor.speed));
    lcpnums_ = headerField(this, "lcpnums", QString::fromStdString(processor.cpus));
    lpohper_ = makeTextField(this, "lpohper", 3, true);
    const auto help = [](std::initializer_list<const char*> lines) {
        return [lines = std::vector<std::string>(lines.begin(), lines.end())] { return lines; };
    };
    FieldConventions::attach(
        lcpu_, help({"Field Name =>CPU #", " ", "Description => The # assigned to this processor"}), &app_);
    FieldConventions::attach(
        lcpunm_,
        help({"Field Name =>CPU DESCRIPTION", " ", "Description => Description of CPU being modeled"}),
        &app_);
    FieldConventions::attach(
        lcpspeed_,
        help({"Field Name =>CPU SPEED (mips)", " ",
              "Description => MIPS rating (Millions of Instructions Per Second) for the CPU "
              "(Single CP MIPS)"}),
        &app_);
    FieldConventions::attach(
        lcpnums_,
        help({"Field Name =># OF CPUs (1-64)", " ",
              "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."}),
        &app_);
    FieldConventions::attach(
        lpohper_,
        help({"Field Name => LPAR OVERHEAD (%)", " ",
              "Description => The % overhead due to running LPAR mode. The MIPS specified on the",
              "Configuration Definition Screen will be reduced by this % when the simulator starts."}),
        &app_);
    header->addWidget(lcpu_, 1, 0);
    header->addWidget(lcpunm_, 1, 1);
    header->addWidget(lcpspeed_, 1, 2);
    header->addWidget(lcpnums_, 1, 3);
    header->addWidget(lpohper_, 1, 4);
    // Each pair gets its own parent widget, so its two radio buttons are exclusive with each other
    // but not with the other pair. Neither button starts checked until presetSpecialties or the
    // user clicks one.
    auto pair = [this, header](const char* yesName, const char* noName, int column, QRadioButton*& yes,
                               QRadioButton*& no) {
        auto* box = new QWidget(this);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        yes = new QRadioButton("Y", box);
        yes->setObjectName(yesName);
        no = new QRadioButton("N", box);
        no->setObjectName(noName);
        layout->addWidget(yes);
        layout->addWidget(no);
        header->addWidget(box, 1, column);
    };
    pair("opt1", "opt2", 5, opt1_, opt2_);
    pair("Opt3", "Opt4", 6, opt3_, opt4_);
    // A Y switches the type on with its defaults at once; an N only clears its flag.
    connect(opt1_, &QRadioButton::clicked, this, [this] { switchSpecialtyOn(app_.model, kXetaType); });
    connect(opt3_, &QRadioButton::clicked, this, [this] { switchSpecialtyOn(app_.model, kYotaType); });
    connect(opt2_, &QRadioButton::clicked, this, [this] { app_.model.xeta.available = 0; });
    connect(opt4_, &QRadioButton::clicked, this, [this] { app_.model.yota.available = 0; });
    outer->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    // The rows ask for the CP count text each time they need it, so they follow the header as
    // shown.
    rows_ = new WizardLparRows(app_, this, grid, [this] { return lcpnums_->text(); });
    connect(rows_, &WizardLparRows::pageStep, this, &Lparwiz::pageStep);
    outer->addLayout(grid);
    outer->addStretch(1);

    const WizardStepButtons buttons = addWizardStepButtons(this, outer, "OK");
    connect(buttons.ok, &QPushButton::clicked, this, &Lparwiz::ok);
    connect(buttons.cancel, &QPushButton::clicked, this, &Lparwiz::reject);
    connect(buttons.help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "WIZ LPAR", this); });

    for (QLineEdit* f : {lcpu_, lcpunm_, lcpspeed_, lcpnums_})
        setTabStop(f, app_.view.expandedTab == 1);

    // Rescaling comes before the overhead and page 1 are read from the model, so the first page
    // shows the rescaled values.
    rescaleLogicalCpus(app_.model, app_.wizard);
    lpohper_->setText(QString::fromStdString(formatMask(app_.model.configuration.lparOverhead, "##0")));
    // The connection is made after the text is set, so only the user's edits mark the model
    // changed.
    connect(lpohper_, &QLineEdit::textChanged, this, [this] { app_.model.changed = 1; });
    fill(1);
}

// click() rather than setChecked, so a preset runs the same handlers as a user's click.
void Lparwiz::presetSpecialties(bool xeta, bool yota) {
    (xeta ? opt1_ : opt2_)->click();
    (yota ? opt3_ : opt4_)->click();
}

void Lparwiz::fill(int first) {
    FillWizardLparPage(page_, app_.model, kGeneralType, first);
    rows_->show(page_);
}

// The page is shown again after storing, so the fields show what the model now holds.
void Lparwiz::store() {
    rows_->read(page_);
    page_.overhead = lpohper_->text().toStdString();
    StoreWizardLparPage(page_, app_.model, kGeneralType);
    rows_->show(page_);
}

// Storing first means leaving a page never loses its edits. lparPageStep returns 0 when no page
// lies that way; the current page then stays, with a beep.
void Lparwiz::pageStep(int step) {
    store();
    const int first =
        lparPageStep(leadingInt16(page_.rows[0].number), step, app_.model.configuration.lparRows);
    if (first == 0) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    fill(first);
}

// The flags follow the checked buttons, so a flag is 1 only with Y checked. The confirmation is
// set before the specialty steps open. If one of them is cancelled, this step stays open with
// lparStepConfirmed already 1, until OK is pressed again or the step is cancelled. Without
// openSpecialtyStep, the specialty steps are skipped and the step is accepted.
void Lparwiz::ok() {
    store();
    app_.model.xeta.available = opt1_->isChecked() ? 1 : 0;
    app_.model.yota.available = opt3_->isChecked() ? 1 : 0;
    app_.wizard.lparStepConfirmed = 1;
    for (ProcessorType kind : {kXetaType, kYotaType}) {
        const bool on = (kind == kXetaType ? app_.model.xeta.available : app_.model.yota.available) == 1;
        if (!on || !openSpecialtyStep)
            continue;
        openSpecialtyStep(kind);
        if (app_.wizard.subScreenCancelled == 1) {
            app_.wizard.subScreenCancelled = 0;
            return; // this step stays open
        }
    }
    accept();
}

void Lparwiz::reject() {
    // The close box counts as Cancel too: otherwise the generation would go on with whatever an
    // earlier step left in the flag.
    app_.wizard.lparStepConfirmed = 0;
    QDialog::reject();
}

} // namespace quellsim
