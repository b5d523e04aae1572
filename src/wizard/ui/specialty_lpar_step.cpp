/*
 * Builds and drives the modal LPAR step for one specialty processor kind, XETA or YOTA, opened
 * from within the general LPAR step. The top line shows the general processor read-only. Below it
 * the specialty processor's description, speed, CP count and LPAR overhead are edited, and a grid
 * over the kind's capable list can fill them through pick. LPAR rows are shown a page at a time
 * through WizardLparRows and page_: fill loads a page from the model, storePage writes the shown
 * page back, and pageStep stores before moving so edits carry over. OK stores the processor and
 * then the page before accepting; reject marks the sub-screen as cancelled.
 */
#include "wizard/ui/specialty_lpar_step.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
#include "shell/screen_fit.h"
#include "shell/wizard_processor_grid.h"
#include "wizard/ui/wizard_lpar_rows.h"

namespace quellsim {

namespace {

std::function<HelpLines()> lines(std::initializer_list<const char*> l) {
    return [v = std::vector<std::string>(l.begin(), l.end())] { return v; };
}

// Any kind other than kXetaType gets the YOTA list; specialtyOf chooses between the model's two
// configurations the same way.
const ProcessorList& capableList(const AppContext& app, ProcessorType kind) {
    return kind == kXetaType ? app.processors.xeta : app.processors.yota;
}

SpecialtyConfiguration& specialtyOf(Model& m, ProcessorType kind) {
    return kind == kXetaType ? m.xeta : m.yota;
}

} // namespace

SpecialtyLparStep::SpecialtyLparStep(AppContext& app, ProcessorType kind, const ProcessorRowText& processor,
                                     QWidget* parent)
    : QDialog(parent), app_(app), kind_(kind) {
    const bool xeta = kind == kXetaType;
    setObjectName(xeta ? "xlparwiz" : "ylparwiz");
    setWindowTitle(
        xeta ? "XETA LPAR Definition Screen for Run Wizard- Change LPAR Definitions for each processor"
             : "YOTA LPAR Definition Screen for Run Wizard- Change LPAR Definitions for each processor");
    setModal(true);
    applyProgramFont(this, app_);
    const QString type = xeta ? "XETA" : "YOTA";

    auto* outer = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    int labelIndex = 0;
    auto label = [&](const QString& text, int row, int column) {
        QLineEdit* l = makeLabelBox("label1", text, this);
        setArrayIndex(l, labelIndex++);
        fitBoxToText(l, text);
        header->addWidget(l, row, column);
        return l;
    };
    // Read-only display fields get a length of 0 and the editable ones a fixed maximum. The help
    // provider is attached with the field.
    auto field = [&](const char* name, bool readOnly, int maxLength, std::function<HelpLines()> help) {
        QLineEdit* f = makeTextField(this, name, maxLength, false);
        f->setReadOnly(readOnly);
        FieldConventions::attach(f, std::move(help), &app_);
        return f;
    };
    const auto speedHelp =
        lines({"Field Name =>CPU SPEED (mips)", " ",
               "Description => MIPS rating (Millions of Instructions Per Second) for the CPU (Single "
               "CP MIPS)"});
    const auto cpusHelp =
        lines({"Field Name =># OF CPUs (1-64)", " ",
               "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."});
    label("Proc #", 0, 0);
    label("Gen CPU Description:", 0, 1);
    label("CPU Speed (mips):", 0, 2);
    label("# Of CPUs:", 0, 3);
    lcpu_ = field("lcpu", true, 0, {});
    lcpunm_ = field(
        "lcpunm", true, 0,
        lines({"Field Name =>CPU DESCRIPTION", " ", "Description => Description of CPU being modeled"}));
    lcpspeed_ = field("lcpspeed", true, 0, speedHelp);
    lcpnums_ = field("lcpnums", true, 0, cpusHelp);
    header->addWidget(lcpu_, 1, 0);
    header->addWidget(lcpunm_, 1, 1);
    header->addWidget(lcpspeed_, 1, 2);
    header->addWidget(lcpnums_, 1, 3);
    // The header shows the processor number from app_.wizard.processorNumber and the general row's
    // texts as passed in.
    lcpu_->setText(QString::fromStdString(blankLedNumber(app_.wizard.processorNumber)));
    lcpunm_->setText(QString::fromStdString(processor.description));
    lcpspeed_->setText(QString::fromStdString(processor.speed));
    lcpnums_->setText(QString::fromStdString(processor.cpus));

    label(type + " CPU Description:", 2, 0);
    label("CPU Speed (mips):", 2, 2);
    label("# Of CPUs:", 2, 3);
    label("LPAR Overhead (%):", 2, 4);
    cpudescr_ = field("cpudescr", false, 20,
                      xeta ? lines({"Field Name =>XETA CPU DESCRIPTION", " ",
                                    "Description => Description of XETA being modeled"})
                           : lines({"Field Name =>YOTA CPU DESCRIPTION", " ",
                                    "Description => Description of YOTA being modeled"}));
    sel_ = makeScreenButton(this, "sel", "S");
    QPushButton* sel = sel_;
    CPUSPEED_ = field("CPUSPEED", false, 10, speedHelp);
    numcpus_ = field("numcpus", false, 6, cpusHelp);
    lpohper_ = field(
        "lpohper", false, 3,
        lines({"Field Name => LPAR OVERHEAD (%)", " ",
               "Description => The % overhead due to running LPAR mode. The MIPS specified on the",
               "Configuration Definition Screen will be reduced by this % when the simulator starts."}));
    auto* descrBox = new QHBoxLayout;
    descrBox->addWidget(cpudescr_, 1);
    descrBox->addWidget(sel);
    header->addLayout(descrBox, 3, 0, 1, 2);
    header->addWidget(CPUSPEED_, 3, 2);
    header->addWidget(numcpus_, 3, 3);
    header->addWidget(lpohper_, 3, 4);
    // Numbers, right-aligned as the numbers around them.
    for (QLineEdit* number : {CPUSPEED_, numcpus_, lpohper_})
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textChanged also fires on setText, so fill marks the model changed as well as typing does.
    connect(lpohper_, &QLineEdit::textChanged, this, [this] { app_.model.changed = 1; });

    // Only XETA has the crossover and honor-priority Y/N pairs. For YOTA the opt pointers stay
    // null, and fill and storePage touch them only for XETA.
    if (xeta) {
        label("QXECrossover", 0, 5);
        label("QXEHonorPriority", 2, 5);
        auto pair = [this](const char* frame, const char* y, const char* n, QRadioButton*& yes,
                           QRadioButton*& no) {
            auto* box = new QWidget(this);
            box->setObjectName(frame);
            auto* l = new QHBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
            yes = new QRadioButton("Y", box);
            yes->setObjectName(y);
            no = new QRadioButton("N", box);
            no->setObjectName(n);
            l->addWidget(yes);
            l->addWidget(no);
            return box;
        };
        header->addWidget(pair("Pict2", "Opt3", "Opt4", opt3_, opt4_), 1, 5);
        header->addWidget(pair("Pict3", "Opt5", "Opt6", opt5_, opt6_), 3, 5);
        // Y sets crossover to 1 and enables the honor-priority pair.
        connect(opt3_, &QRadioButton::clicked, this, [this] {
            cputable_->hide();
            app_.model.xeta.crossover = 1;
            opt5_->setEnabled(true);
            opt6_->setEnabled(true);
        });
        connect(opt4_, &QRadioButton::clicked, this, [this] {
            cputable_->hide();
            app_.model.xeta.crossover = 0;
        });
    }
    outer->addLayout(header);

    cputable_ = new WizardProcessorGrid(app_, this);
    auto* grid = static_cast<WizardProcessorGrid*>(cputable_);
    grid->load(capableList(app_, kind_));
    app_.processors.currentRow = 1;
    // The grid is positioned at the row found for the model's current specialty CPU description.
    app_.processors.currentRow = static_cast<std::int16_t>(lastMatchingProcessorRow(
        capableList(app_, kind_), specialtyOf(app_.model, kind_).cpuDescription.str(), 1));
    grid->putAtTop(app_.processors.currentRow, true);
    connect(grid, &WizardProcessorGrid::picked, this, &SpecialtyLparStep::pick);
    connect(sel, &QPushButton::clicked, this, &SpecialtyLparStep::openGrid);
    // Focus on an editable field, or a click on a read-only header field, folds the grid.
    for (QLineEdit* f : {cpudescr_, CPUSPEED_, numcpus_, lpohper_})
        connect(FieldConventions::of(f), &FieldConventions::gotFocus, cputable_, &QWidget::hide);
    for (QLineEdit* f : {lcpunm_, lcpspeed_, lcpnums_})
        connect(FieldConventions::of(f), &FieldConventions::clicked, cputable_, &QWidget::hide);

    auto* rowsGrid = new QGridLayout;
    rowsGrid->setVerticalSpacing(0);
    // The rows read the CP count through a callback, so they always see the count as it is typed
    // at that moment.
    rows_ = new WizardLparRows(app_, this, rowsGrid, [this] { return numcpus_->text(); });
    connect(rows_, &WizardLparRows::pageStep, this, &SpecialtyLparStep::pageStep);
    connect(rows_, &WizardLparRows::fieldFocused, cputable_, &QWidget::hide);
    outer->addLayout(rowsGrid);
    outer->addStretch(1);

    const WizardStepButtons buttons = addWizardStepButtons(this, outer, "Command1");
    connect(buttons.ok, &QPushButton::clicked, this, &SpecialtyLparStep::ok);
    connect(buttons.cancel, &QPushButton::clicked, this, &SpecialtyLparStep::reject);
    connect(buttons.help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "WIZXLPAR", this); });

    for (QLineEdit* f : {lcpu_, lcpunm_, lcpspeed_, lcpnums_})
        setTabStop(f, app_.view.expandedTab == 1);
    // The first page starts at LPAR 1.
    fill(1);
    // Its caption is long: the step is as wide as its title bar needs to show it whole.
    centreOnScreen(this);
}

// first is the LPAR number at the top of the page. page_ is filled from the model, shown, and then
// supplies the overhead and, for XETA, the radio states.
void SpecialtyLparStep::fill(int first) {
    FillWizardLparPage(page_, app_.model, kind_, first);
    rows_->show(page_);
    lpohper_->setText(QString::fromStdString(page_.overhead));
    const SpecialtyProcessorText p = specialtyProcessorText(app_.model, kind_);
    cpudescr_->setText(QString::fromStdString(p.description));
    CPUSPEED_->setText(QString::fromStdString(p.speed));
    numcpus_->setText(QString::fromStdString(p.cpus));
    if (kind_ == kXetaType) {
        (page_.crossover ? opt3_ : opt4_)->setChecked(true);
        (page_.honorPriority ? opt5_ : opt6_)->setChecked(true);
    }
    cputable_->hide();
}

// Widgets are read into page_, and page_ is stored in the model and shown again as stored.
void SpecialtyLparStep::storePage() {
    rows_->read(page_);
    if (kind_ == kXetaType) {
        page_.crossover = opt3_->isChecked();
        page_.honorPriority = opt5_->isChecked();
    }
    StoreWizardLparPage(page_, app_.model, kind_);
    rows_->show(page_);
}

// The current page start is the leading integer of the first row's number. lparPageStep returns 0
// when no page lies in that direction; the step then beeps and stays where it is.
void SpecialtyLparStep::pageStep(int step) {
    storePage();
    const int first =
        lparPageStep(leadingInt16(page_.rows[0].number), step, wizardLparRows(app_.model, kind_));
    if (first == 0) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    fill(first);
}

void SpecialtyLparStep::openGrid() {
    // "S" looks for the description as typed, the first equal row winning.
    app_.processors.currentRow = static_cast<std::int16_t>(
        findProcessorRow(capableList(app_, kind_), cpudescr_->text().toStdString()));
    static_cast<WizardProcessorGrid*>(cputable_)->putAtTop(app_.processors.currentRow, false);
    static_cast<WizardProcessorGrid*>(cputable_)->open(sel_);
}

// The model's CP count is taken from the list row first. The description and speed, in both the
// model and the fields, are set only when pickProcessor accepts the row.
void SpecialtyLparStep::pick(int listRow) {
    const ProcessorRow& row = capableList(app_, kind_).row(listRow);
    SpecialtyConfiguration& s = specialtyOf(app_.model, kind_);
    s.cpuCount = processorRowCpus(row);
    const std::optional<ProcessorPick> p = pickProcessor(row);
    if (p) {
        numcpus_->setText(QString::fromStdString(p->cpuCountText));
        s.cpuDescription = row.description.str();
        cpudescr_->setText(QString::fromStdString(p->description));
        s.cpuSpeed = p->cpuSpeed;
        CPUSPEED_->setText(QString::fromStdString(formatMask(p->cpuSpeed, "#####.00")));
    }
    cputable_->hide();
    if (p)
        static_cast<WizardProcessorGrid*>(cputable_)->putAtTop(listRow, true);
}

void SpecialtyLparStep::ok() {
    SpecialtyProcessorText typed{cpudescr_->text().toStdString(), CPUSPEED_->text().toStdString(),
                                 numcpus_->text().toStdString()};
    // On refusal, a speed that is a strict number means the count is the bad entry, so focus goes
    // to the count field; otherwise it goes to the speed field. The page is stored only after the
    // processor is accepted.
    if (!storeSpecialtyProcessor(app_.model, kind_, lpohper_->text().toStdString(), typed)) {
        // A speed or a CP count that is no number is refused where it stands.
        if (app_.port)
            app_.port->beep();
        (strictNumber(typed.speed) ? numcpus_ : CPUSPEED_)->setFocus();
        return;
    }
    storePage();
    accept();
}

// A click on the dialog's background folds the grid, as clicks on the fields do.
void SpecialtyLparStep::mousePressEvent(QMouseEvent* event) {
    cputable_->hide();
    QDialog::mousePressEvent(event);
}

void SpecialtyLparStep::reject() {
    // Cancel, Escape and the close box: the general step stays open.
    app_.wizard.subScreenCancelled = 1;
    QDialog::reject();
}

} // namespace quellsim
