/*
 * Builds and drives the run wizard screen: a baseline model file chosen through a file picker, a
 * run time, interval and growth-rate choices, and up to kRows processor rows, each with delete,
 * repeat and select buttons. The row texts live only in the line edits. deleteRow and repeatRow
 * copy them out, let the shared row functions rearrange them, write them back, and then showRows
 * shows as many rows as app_.wizard.processorCount says. The file picker and the processor grid
 * are overlays shared by the whole screen, and most clicks and edits on the screen close them
 * through hideOverlays. Run collects the shown rows into WizardInputs and passes them to
 * GenerateScenarios with a WizardSteps object, which calls back into the screen for the LPAR
 * steps. runWizardCommand checks the model and records originalFileName before showing the screen;
 * Cancel and an abandoned run read that name back.
 */
#include "wizard/ui/runwizard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "common/numbers.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "shell/wizard_processor_grid.h"
#include "shell/wizard_screen_parts.h"
#include "wizard/scenario_generation.h"
#include "wizard/ui/lparwiz.h"
#include "wizard/ui/ngrowth.h"
#include "wizard/ui/specialty_lpar_step.h"

namespace quellsim {

namespace {

// Wraps a fixed list of help lines as a HelpLines provider. The lambda owns the moved vector, so
// the lines outlive the caller's local list, such as the per-row lists built in the processor
// loop.
std::function<HelpLines()> lines(std::vector<std::string> l) {
    return [l = std::move(l)] { return l; };
}

// showGrowthPages needs the growth screen to show its pages, so it uses get; cancel and run use
// find, which may return null, and only hide the screen when it is there.
Ngrowth* growthScreen(AppContext& app) {
    return app.screens->get<Ngrowth>();
}

// What scenario generation asks of the windows: the program's one model reader, which shows each
// model read on the definition screens, the screens shown the model the generation leaves, and
// the general LPAR step with its XETA and YOTA steps.
class WizardSteps : public ScenarioSteps {
  public:
    WizardSteps(AppContext& app, Runwizard& wizard) : app_(app), wizard_(wizard) {}
    bool readModelFile() override { return app_.commands->readModelAsItStands(); }
    void modelChanged() override { app_.commands->showModelOnDefinitionScreens(); }
    // processorNumber is taken as 1-based, so number 3 reads row 2. processorRow clamps the index,
    // so a number of 0 reads row 0 instead of failing.
    void lparStep() override {
        const ProcessorRowText row = wizard_.processorRow(app_.wizard.processorNumber - 1);
        Lparwiz step(app_, row, &wizard_);
        // row and step are captured by reference. This holds because the specialty dialog runs
        // modally inside step.exec(), while both locals are still alive.
        step.openSpecialtyStep = [this, &row, &step](ProcessorType kind) {
            SpecialtyLparStep specialty(app_, kind, row, &step);
            specialty.exec();
        };
        // A specialty is preset only when the baseline's availability flag is exactly 1.
        step.presetSpecialties(app_.wizard.baselineXetaAvailable == 1,
                               app_.wizard.baselineYotaAvailable == 1);
        step.showMaximized();
        step.exec();
    }

  private:
    AppContext& app_;
    Runwizard& wizard_;
};

} // namespace

Runwizard::Runwizard(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("runwizard");
    setWindowTitle("Run Wizard");
    // A close does not destroy the screen, so its entries stay for the next use. closeEvent sends
    // a visible close through cancel.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Its captions on the grey of the program's screens, at the program's font size.
    applyScreenLook(this, app_);
    build();
}

void Runwizard::build() {
    auto* outer = new QVBoxLayout(this);
    int labelIndex = 0;
    std::array<QLineEdit*, 13> label1{};
    // Makes one caption box and stores it in label1 by its index. The indices 0 to 12 are each
    // used once in build, so the Tab-stop loop at the end reaches all 13 captions. A click on any
    // caption closes both overlays.
    auto label = [&](const QString& text, int index) {
        QLineEdit* l = makeLabelBox("label1", text, this);
        setArrayIndex(l, index);
        fitBoxToText(l, text);
        label1[index] = l;
        connect(FieldConventions::attach(l, {}, &app_), &FieldConventions::clicked, this,
                &Runwizard::hideOverlays);
        ++labelIndex;
        return l;
    };
    // Dividers between the title, the three steps and the buttons.
    outer->addWidget(label("Wizard for Generating Multiple Modeling Run Scenarios", 0));
    outer->addWidget(makeDividerLine(this, "Line2", 0));

    // Step 1: the baseline and the run time.
    auto* left = new QGridLayout;
    left->addWidget(label("Step 1: Select Configuration File for Baseline Model", 1), 0, 0, 1, 3);
    basename_ = makeTextField(this, "basename", 0, false);
    basename_->setText(QString::fromStdString(app_.model.fileName));
    auto* basenameHelp = FieldConventions::attach(
        basename_,
        lines({"Field Name => Configuration File for Baseline Model", " ",
               "Description => Name of Configuration File to be used as Baseline Model"}),
        &app_);
    connect(basenameHelp, &FieldConventions::clicked, this, &Runwizard::hideOverlays);
    auto* fileptr = makeScreenButton(this, "fileptr", "S");
    fileptr->setToolTip("Click or press Enter to Select Baseline Configuration File from avaiable files");
    FieldConventions::attach(
        fileptr,
        lines({"Field Name => Select Pushbutton", " ",
               "Description => Lists the model files from which the baseline model is chosen"}),
        &app_);
    // The button is passed as the opener so the picker can place itself against it.
    connect(fileptr, &QPushButton::clicked, this, [this, fileptr] { openPicker(fileptr); });
    left->addWidget(basename_, 1, 0, 1, 2);
    left->addWidget(fileptr, 1, 2);
    left->addWidget(label("Model Run Time (seconds)", 12), 2, 0);
    wruntime_ = makeTextField(this, "wruntime", 8, true);
    // The default run time is 400 seconds.
    wruntime_->setText("400");
    FieldConventions::attach(wruntime_, {}, &app_);
    left->addWidget(wruntime_, 2, 1);
    // Model files only: the picker has no file type box. It stands in the Tab order after Step 1's
    // fields, before Step 2, and its captions are no Tab stops (in Expanded Tab mode only label1 and
    // cpunum are).
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Fixed,
                             {.captionsAreTabStops = false});
    // The picker starts closed; only openPicker shows it again.
    picker_->close();
    connect(picker_, &FilePicker::fileChosen, this, [this](const QString& path) {
        basename_->setText(path);
        // Each way of choosing leaves its own part of the wizard: a click starts the baseline
        // afresh (no growth percentages, the growth screen unloaded, the grid folded), a double
        // click keeps the processor grid open, and the space bar keeps the growth percentages
        // typed so far.
        const FilePicker::PickWay way = picker_->lastPickWay();
        // Tracing the three ways: a click (Selection) clears the growth tables, hides the grid and
        // unloads Ngrowth. A double click (Activation) clears the tables and leaves the grid as it
        // was. The space bar (SpaceKey) keeps the tables and hides the grid.
        if (way != FilePicker::PickWay::SpaceKey)
            clearGrowthTables(app_.growth);
        if (way != FilePicker::PickWay::Activation)
            cputable_->hide();
        if (way == FilePicker::PickWay::Selection)
            app_.screens->unload<Ngrowth>();
        // The picker is closed before focus moves, so focus goes to the grid or the file field and
        // not to the closing picker.
        hidePicker();
        // A grid a double click left open keeps the keys, as an open drop-down does; taking them
        // away would fold it.
        if (cputable_->isVisible())
            cputable_->setFocus(Qt::OtherFocusReason);
        else
            basename_->setFocus(Qt::OtherFocusReason);
    });

    // Step 2: interval type, intervals, growth rates.
    left->addWidget(makeDividerLine(this, "Line2", 1), 3, 0, 1, 3);
    left->addWidget(label("Step 2: Select Interval Type and Growth Rates for each Interval", 2), 4, 0, 1, 3);
    const GrowthChoiceBoxes growthBoxes = makeGrowthChoiceBoxes(this, app_);
    period_ = growthBoxes.period;
    numyr_ = growthBoxes.numyr;
    numgr_ = growthBoxes.numgr;
    // Typing in the count box goes through countTyped. Choosing from its list sets rateCount
    // straight from the leading integer of the text, so "3" gives 3.
    connect(numgr_, &QComboBox::editTextChanged, this, &Runwizard::countTyped);
    connect(numgr_, &QComboBox::activated, this,
            [this] { app_.growth.rateCount = leadingInt16(numgr_->currentText().toStdString()); });
    left->addWidget(label("Interval Type", 3), 5, 0);
    left->addWidget(period_, 5, 1);
    left->addWidget(label("# of Intervals (0-4)", 4), 6, 0);
    left->addWidget(numyr_, 6, 1);
    left->addWidget(label("# of Growth Rates (0-5)", 5), 7, 0);
    left->addWidget(numgr_, 7, 1);
    auto* tabldspl = makeScreenButton(this, "tabldspl", "Display/Change Growth Rates");
    tabldspl->setToolTip("Displays and allows changes to Growth Rates");
    connect(tabldspl, &QPushButton::clicked, this, &Runwizard::showGrowthPages);
    left->addWidget(tabldspl, 8, 0, 1, 2);
    outer->addLayout(left);

    // Step 3: the processor list with its grid.
    outer->addWidget(makeDividerLine(this, "Line2", 2));
    outer->addWidget(label("Step 3: Select up to 8 Processors for Growth Scenarios", 6));
    auto* list = new QGridLayout;
    list->setVerticalSpacing(0);
    const char* heads[] = {"Del/Rep", "Proc #", "CPU Description", "CPU Speeds (mips)", "# Of CPUs (1-64)"};
    // Columns run D 0, R 1, number 2, description 3, S 4, speed 5, count 6. No head is placed at
    // column 4, so the S buttons have none.
    const int headColumn[] = {0, 2, 3, 5, 6};
    // "Del/Rep" heads both the D and the R column.
    const int headSpan[] = {2, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
        list->addWidget(label(heads[i], 7 + i), 0, headColumn[i], 1, headSpan[i]);
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[r];
        const std::string number = blankLedNumber(r + 1);
        const std::string tail = number + ")";
        // Builds a row's help. The first line is closed with the row number and ")", then a blank
        // line follows, then the description lines.
        auto help = [&](const std::string& first, std::vector<std::string> more) {
            std::vector<std::string> l{first + tail, " "};
            l.insert(l.end(), more.begin(), more.end());
            return lines(std::move(l));
        };
        row.del = makeScreenButton(this, "del", "D", r);
        row.rep = makeScreenButton(this, "rep", "R", r);
        row.sel = makeScreenButton(this, "sel", "S", r);
        row.del->setToolTip(
            QString::fromStdString("Select or press the Enter Key to Delete Processor #" + number));
        row.rep->setToolTip(
            QString::fromStdString("Select or press the Enter Key to Repeat Processor #" + number));
        row.sel->setToolTip(QString::fromStdString(
            "Select or press the Enter Key to Display Processor Table for Processor #" + number));
        FieldConventions::attach(row.del,
                                 help("Field Name => Delete Pushbutton - (Processor #",
                                      {"Description => Click or press Enter to delete this processor"}),
                                 &app_);
        FieldConventions::attach(row.rep,
                                 help("Field Name => Repeat Pushbutton - (Processor #",
                                      {"Description => Click or press Enter to replicate this processor"}),
                                 &app_);
        FieldConventions::attach(
            row.sel,
            help("Field Name => Select Pushbutton - (Processor #",
                 {"Description => Click or press Enter to display processor selection table"}),
            &app_);
        // The row number shown is 1-based. It is a caption box, and a Tab stop only in Expanded
        // Tab mode (see the end of build).
        row.cpunum = makeLabelBox("cpunum", QString::number(r + 1), this);
        setArrayIndex(row.cpunum, r);
        row.cpudescr = makeTextField(this, "cpudescr", 0, false, r);
        row.CPUSPEED = makeTextField(this, "CPUSPEED", 0, true, r);
        row.numcpus = makeTextField(this, "numcpus", 0, true, r);
        auto* d = FieldConventions::attach(row.cpudescr,
                                           help("Field Name =>CPU DESCRIPTION - (Processor #",
                                                {"Description => Description of CPU being modeled"}),
                                           &app_);
        auto* s = FieldConventions::attach(row.CPUSPEED,
                                           help("Field Name =>CPU SPEED (mips)  - (Processor #",
                                                {"Description => MIPS rating (Millions of Instructions Per "
                                                 "Second) for the CPU (Single CP MIPS)"}),
                                           &app_);
        auto* n = FieldConventions::attach(
            row.numcpus,
            help("Field Name =># OF CPUs (1-64)  - (Processor #",
                 {"Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."}),
            &app_);
        for (FieldConventions* c : {d, s, n})
            connect(c, &FieldConventions::clicked, this, &Runwizard::hideOverlays);
        for (QLineEdit* e : {row.cpudescr, row.CPUSPEED})
            connect(e, &QLineEdit::textEdited, this, &Runwizard::hideOverlays);
        // Any key except F1 in the speed or count field folds the grid, so F1 help can be read
        // while the grid stays open.
        for (FieldConventions* c : {s, n})
            connect(c, &FieldConventions::keyDown, this, [this](int key) {
                if (key != Qt::Key_F1)
                    cputable_->hide();
            });
        for (QPushButton* b : {row.del, row.rep, row.sel})
            makeLetterButtonNarrow(b);
        connect(row.del, &QPushButton::clicked, this, [this, r] { deleteRow(r); });
        connect(row.rep, &QPushButton::clicked, this, [this, r] { repeatRow(r); });
        connect(row.sel, &QPushButton::clicked, this, [this, r] { openGrid(r); });
        // Tab reaches "S" after the description it fills, as the row reads (it was made before it).
        QWidget::setTabOrder(row.cpudescr, row.sel);
        list->addWidget(row.del, 1 + r, 0);
        list->addWidget(row.rep, 1 + r, 1);
        list->addWidget(row.cpunum, 1 + r, 2);
        list->addWidget(row.cpudescr, 1 + r, 3);
        list->addWidget(row.sel, 1 + r, 4);
        list->addWidget(row.CPUSPEED, 1 + r, 5);
        list->addWidget(row.numcpus, 1 + r, 6);
    }
    outer->addLayout(list);
    // One grid serves all rows. openGrid stores the target row in app_.wizard.gridTargetRow, and
    // pick writes into that row.
    cputable_ = new WizardProcessorGrid(app_, this);
    FieldConventions::attach(
        cputable_,
        lines({"Field Name => Processor Selection Table", " ",
               "Description => Select Processor from table by moving cursor to desired model,",
               "then press the space bar to select processor."}),
        &app_);
    connect(cputable_, &WizardProcessorGrid::picked, this, &Runwizard::pick);
    outer->addStretch(1);
    outer->addWidget(makeDividerLine(this, "Line2", 3));

    const RunCancelHelpButtons buttons = addRunCancelHelpRow(this, outer, app_, 2900);
    connect(buttons.run, &QPushButton::clicked, this, &Runwizard::run);
    connect(buttons.cancel, &QPushButton::clicked, this, &Runwizard::cancel);

    // The grid starts on the general processor of the model.
    const ProcessorList& all = app_.processors.all;
    cputable_->load(all);
    // The row found for the model's general CPU description becomes the shared current row and is
    // put at the top of the grid.
    app_.processors.currentRow = static_cast<std::int16_t>(
        lastMatchingProcessorRow(all, app_.model.configuration.cpuDescription.str(), 1));
    cputable_->putAtTop(app_.processors.currentRow, true);
    // These resets run once, at construction. runWizardCommand clears the growth tables again on
    // every later opening.
    clearGrowthTables(app_.growth);
    app_.growth.rateCount = 0;
    app_.growth.screenFirstLpar = 1;

    // Row 0 takes the configuration screen's processor as it stands there.
    const std::optional<ProcessorRowText> shown =
        app_.commands ? app_.commands->shownGeneralProcessor() : std::nullopt;
    if (shown) {
        rows_[0].cpudescr->setText(QString::fromStdString(shown->description));
        rows_[0].CPUSPEED->setText(QString::fromStdString(shown->speed));
        rows_[0].numcpus->setText(QString::fromStdString(shown->cpus));
    } else {
        const ModelConfiguration& c = app_.model.configuration;
        rows_[0].cpudescr->setText(QString::fromStdString(c.cpuDescription.trimmed()));
        rows_[0].CPUSPEED->setText(QString::fromStdString(formatMask(c.cpuSpeed, "#####.00")));
        rows_[0].numcpus->setText(QString::number(c.cpuCount));
    }
    // Only row 0 is shown at first; the other rows are hidden by showRows.
    app_.wizard.processorCount = 1;
    showRows();

    // When expandedTab is 1, captions and row numbers are Tab stops; otherwise they are skipped.
    const bool expanded = app_.view.expandedTab == 1;
    for (QLineEdit* l : label1)
        setTabStop(l, expanded);
    for (const Row& row : rows_)
        setTabStop(row.cpunum, expanded);
}

// The index is clamped to 0..kRows-1, so -1 reads row 0 and kRows reads the last row. The texts
// come back as typed, without any checking.
ProcessorRowText Runwizard::processorRow(int r) const {
    const Row& row = rows_[std::clamp(r, 0, kRows - 1)];
    return {row.cpudescr->text().toStdString(), row.CPUSPEED->text().toStdString(),
            row.numcpus->text().toStdString()};
}

void Runwizard::hidePicker() {
    picker_->close();
}

void Runwizard::hideOverlays() {
    hidePicker();
    cputable_->hide();
}

// Only model files matching "*.SIM" are offered. The grid is hidden so that only one overlay shows
// at a time.
void Runwizard::openPicker(QWidget* opener) {
    picker_->openWithPattern("*.SIM", opener);
    cputable_->hide();
}

// A row is shown when its index is below processorCount. A count of 3 shows rows 0 to 2, and any
// count of kRows or more shows every row.
void Runwizard::showRows() {
    for (int r = 0; r < kRows; ++r) {
        const Row& row = rows_[r];
        const bool shown = r < app_.wizard.processorCount;
        for (QWidget* w : {static_cast<QWidget*>(row.del), static_cast<QWidget*>(row.rep),
                           static_cast<QWidget*>(row.cpunum), static_cast<QWidget*>(row.cpudescr),
                           static_cast<QWidget*>(row.sel), static_cast<QWidget*>(row.CPUSPEED),
                           static_cast<QWidget*>(row.numcpus)})
            w->setVisible(shown);
    }
}

namespace {

// Copies every row, hidden ones included, so the row functions work on the full set of kRows
// texts.
ProcessorRows rowTexts(const std::array<Runwizard::Row, Runwizard::kRows>& rows) {
    ProcessorRows texts{};
    for (int r = 0; r < Runwizard::kRows; ++r)
        texts[r] = {rows[r].cpudescr->text().toStdString(), rows[r].CPUSPEED->text().toStdString(),
                    rows[r].numcpus->text().toStdString()};
    return texts;
}

void setRowTexts(std::array<Runwizard::Row, Runwizard::kRows>& rows, const ProcessorRows& texts) {
    for (int r = 0; r < Runwizard::kRows; ++r) {
        rows[r].cpudescr->setText(QString::fromStdString(texts[r].description));
        rows[r].CPUSPEED->setText(QString::fromStdString(texts[r].speed));
        rows[r].numcpus->setText(QString::fromStdString(texts[r].cpus));
    }
}

} // namespace

// The screen is rewritten only when deleteProcessorRow reports a change. Rows are then shown by
// processorCount as it stands after the call.
void Runwizard::deleteRow(int t) {
    hideOverlays();
    ProcessorRows texts = rowTexts(rows_);
    if (deleteProcessorRow(texts, app_.wizard.processorCount, t)) {
        setRowTexts(rows_, texts);
        showRows();
    }
}

// Works as deleteRow does, with repeatProcessorRow in place of the delete.
void Runwizard::repeatRow(int t) {
    hideOverlays();
    ProcessorRows texts = rowTexts(rows_);
    if (repeatProcessorRow(texts, app_.wizard.processorCount, t)) {
        setRowTexts(rows_, texts);
        showRows();
    }
}

// The target row is stored before the grid opens, so a later pick knows which row to fill. The
// clamp applies only to the button lookup; pick clamps the stored value again.
void Runwizard::openGrid(int t) {
    hidePicker();
    app_.wizard.gridTargetRow = static_cast<std::int16_t>(t);
    cputable_->open(rows_[std::clamp(t, 0, kRows - 1)].sel);
}

// The grid is hidden whatever the outcome. When pickProcessor refuses the list row, no field
// changes and the grid keeps its position. A successful pick moves that row to the top for the
// next opening.
void Runwizard::pick(int listRow) {
    const std::optional<ProcessorPick> p = pickProcessor(app_.processors.all.row(listRow));
    cputable_->hide();
    if (!p)
        return;
    const Row& row = rows_[std::clamp<int>(app_.wizard.gridTargetRow, 0, kRows - 1)];
    row.numcpus->setText(QString::fromStdString(p->cpuCountText));
    row.cpudescr->setText(QString::fromStdString(p->description));
    row.CPUSPEED->setText(QString::fromStdString(formatMask(p->cpuSpeed, "#####.00")));
    cputable_->putAtTop(listRow, true);
}

// Typed counts are handled in readGrowthRateCount, which is given the screen's count box as well
// as the text.
void Runwizard::countTyped(const QString& text) {
    readGrowthRateCount(app_, numgr_, text);
}

void Runwizard::showGrowthPages() {
    hidePicker();
    const std::string previous = app_.model.fileName;
    app_.model.fileName = basename_->text().toStdString();
    // The baseline is the model now, its XETA and YOTA parts included: a save or a run with the
    // wizard open takes the model from the definition screens, which show it. A baseline that
    // cannot be read leaves the model in memory, and the growth pages are those of that model.
    if (!app_.commands->readModelAsItStands()) {
        // The model in memory is still the one read before, under its own name: a save must not
        // write it over the baseline the read refused.
        app_.model.fileName = previous;
    }
    // The rate count comes from the leading integer of the count box. The callback lets the growth
    // screen write a changed count back into that box.
    app_.growth.rateCount = leadingInt16(numgr_->currentText().toStdString());
    Ngrowth* growth = growthScreen(app_);
    growth->onRateCount = [this](const QString& count) { numgr_->setEditText(count); };
    // General pages are always shown. XETA and YOTA pages are shown only when the model just read
    // marks them available with 1.
    growth->showKind(kGeneralType, 1);
    if (app_.model.xeta.available == 1)
        growth->showKind(kXetaType, 1);
    if (app_.model.yota.available == 1)
        growth->showKind(kYotaType, 1);
}

// Also discards any baseline read by showGrowthPages. The model name goes back to the one
// runWizardCommand recorded, that model is read into the screens again, and the configuration
// screen is shown when it exists.
void Runwizard::cancel() {
    app_.reportFiles.closeAll();
    hideOverlays();
    hide();
    if (Ngrowth* growth = app_.screens->find<Ngrowth>())
        growth->hide();
    app_.model.fileName = app_.model.originalFileName;
    app_.commands->readModelIntoScreens();
    if (QWidget* s1 = app_.commands->generalScreen(GeneralScreen::Configuration, false))
        showDefinitionScreen(s1, false);
}

// Cancel runs only for a visible wizard, so closing a hidden one does not read the model again.
void Runwizard::closeEvent(QCloseEvent* event) {
    if (isVisible())
        cancel();
    QWidget::closeEvent(event);
}

void Runwizard::mousePressEvent(QMouseEvent* event) {
    hideOverlays();
    QWidget::mousePressEvent(event);
}

// Only the first processorCount rows, and at most kRows, are sent. GenerateScenarios judges the
// texts; when it fails, the wizard stays open with its entries as they were.
void Runwizard::run() {
    hideOverlays();
    WizardInputs in;
    in.baseline = basename_->text().toStdString();
    in.runTime = wruntime_->text().toStdString();
    in.rateCount = numgr_->currentText().toStdString();
    in.intervalCount = numyr_->currentText().toStdString();
    in.intervalType = period_->currentText().toStdString();
    for (int r = 0; r < app_.wizard.processorCount && r < kRows; ++r)
        in.processors.push_back(processorRow(r));
    WizardRecords records{app_.model, app_.run, app_.runList, app_.wizard, app_.growth, *app_.port};
    WizardSteps steps(app_, *this);
    if (!GenerateScenarios(in, records, steps))
        return;
    hide();
    if (Ngrowth* growth = app_.screens->find<Ngrowth>())
        growth->hide();
    if (!app_.commands->showResultsPrintOptions(monitorTimesOf(app_.model, app_.run), nullptr)) {
        // No destination for the results: the list is abandoned, and the analyst is back on the
        // model that was open before. The scenario files stay, as after any list not run.
        app_.runList.count = 0;
        app_.model.fileName = app_.model.originalFileName;
        app_.commands->readModelIntoScreens();
        return;
    }
    // The generated run list is run only after an output destination has been chosen.
    app_.commands->runModelList();
}

// While a run is in progress it only beeps. It also stops when the save prompt is refused, or when
// the model check leaves statusCode above 0. The original name is recorded before the wizard can
// change fileName. The wizard is centred only when it is not already showing, so an open wizard
// keeps its place.
void runWizardCommand(AppContext& app) {
    if (app.run.runsInProgress > 0) {
        if (app.port)
            app.port->beep();
        return;
    }
    app.commands->syncModelCounts();
    if (!app.commands->askSaveFirst(kOpenPromptTitle))
        return;
    app.run.monitorMinimized = 0;
    app.commands->storeAndValidateModel();
    if (app.run.statusCode > 0)
        return;
    app.model.originalFileName = app.model.fileName;
    clearGrowthTables(app.growth);
    Runwizard* wizard = app.screens->get<Runwizard>();
    makeToolWindow(wizard, app);
    if (!wizard->isVisible())
        centreOnScreen(wizard);
    bringForward(wizard);
}

} // namespace quellsim
