/*
 * Builds and drives the multi-image wizard screen: up to ten image rows with delete, repeat and
 * select buttons, the growth choice boxes, a run time and a processor count, plus buttons that
 * open the general, XETA and YOTA processor screens. Only the first imageCount_ rows are visible,
 * and delete and repeat work by shifting text between the row boxes. A file chosen in the shared
 * picker goes to the row recorded in app_.picker.target by openPicker. Run gathers every entry
 * through runInputs and hands them to runMultiImageWizardFromScreen. Cancel and the close box are
 * refused while a run is active; otherwise they reread the original model saved by
 * multiImageRunWizardCommand.
 */
#include "miwizard/ui/mirunwiz1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "common/numbers.h"
#include "miwizard/ui/candidate_screen.h"
#include "miwizard/ui/cputablwiz.h"
#include "miwizard/ui/mi_wizard_ui.h"
#include "miwizard/ui/specialty_cputablwiz.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"
#include "shell/wizard_screen_parts.h"
#include "wizard/growth_plan.h"

namespace quellsim {

namespace {

// FieldConventions::attach takes a help provider, so the fixed lines are captured once and a copy
// is returned on every call.
std::function<HelpLines()> lines(HelpLines l) {
    return [l = std::move(l)] { return l; };
}

} // namespace

Mirunwiz1::Mirunwiz1(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("mirunwiz1");
    setWindowTitle("Multi Image Run Wizard");
    // The screen is only hidden when closed, never deleted, so its entries survive from one use of
    // the wizard to the next.
    setAttribute(Qt::WA_DeleteOnClose, false);
    applyScreenLook(this, app_);
    // In Expanded Tab mode (expandedTab 1) the read-only label boxes also take Tab stops.
    const bool expanded = app_.view.expandedTab == 1;
    // Every label box is a click target that folds an open picker, and its array index keeps the
    // label1 boxes apart.
    auto label = [&](int index, const QString& text) {
        QLineEdit* l = makeLabelBox("label1", text, this);
        setArrayIndex(l, index);
        fitBoxToText(l, text);
        setTabStop(l, expanded);
        connect(FieldConventions::attach(l, {}, &app_), &FieldConventions::clicked, this,
                &Mirunwiz1::closePicker);
        return l;
    };

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label(0, "Wizard for Generating Multiple Modeling Run Scenarios for Multiple Images"), 0,
                     Qt::AlignHCenter);
    outer->addWidget(makeDividerLine(this, "Line2", 0));

    // Step 1: the image list.
    outer->addWidget(label(1, "Step 1: Select up to 10 Configuration Files for Combined Baseline Model"));
    auto* images = new QGridLayout;
    images->setVerticalSpacing(1);
    images->addWidget(label(6, "Del/Rep"), 1, 0, 1, 2);
    images->addWidget(label(10, "Image #"), 1, 2);
    images->addWidget(label(11, "Input Filename"), 1, 3);
    // Tab order is chained through each row in grid order (D, R, number, filename, S) and then on
    // to the next row.
    QWidget* previous = nullptr;
    for (int r = 0; r < kImageRows; ++r) {
        const auto k = static_cast<std::size_t>(r);
        imdel_[k] = makeScreenButton(this, "imdel", "D", r);
        imrep_[k] = makeScreenButton(this, "imrep", "R", r);
        imnum_[k] = makeLabelBox("imnum", QString::number(r + 1), this);
        setArrayIndex(imnum_[k], r);
        imnum_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        imnum_[k]->setMaximumWidth(boxWidthFor(imnum_[k], "00") + 4);
        setTabStop(imnum_[k], expanded);
        inpimage_[k] = makeTextField(this, "inpimage", 0, false, r);
        fitBoxToText(inpimage_[k], kTypicalPath);
        infptr_[k] = makeScreenButton(this, "infptr", "S", r);
        for (QPushButton* b : {imdel_[k], imrep_[k], infptr_[k]})
            makeLetterButtonNarrow(b);
        // The leading space makes row 0's help line read "Input Filename # 1".
        const std::string number = " " + std::to_string(r + 1);
        connect(FieldConventions::attach(inpimage_[k],
                                         lines({"Field Name => Input Filename #" + number, " ",
                                                "Description => Input Configuration Filename"}),
                                         &app_),
                &FieldConventions::clicked, this, &Mirunwiz1::closePicker);
        int c = 0;
        for (QWidget* w : {static_cast<QWidget*>(imdel_[k]), static_cast<QWidget*>(imrep_[k]),
                           static_cast<QWidget*>(imnum_[k]), static_cast<QWidget*>(inpimage_[k]),
                           static_cast<QWidget*>(infptr_[k])}) {
            // Grid row 1 holds the headings, so image row r goes in grid row r + 2.
            images->addWidget(w, r + 2, c++);
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
        connect(imdel_[k], &QPushButton::clicked, this, [this, r] { deleteImage(r); });
        connect(imrep_[k], &QPushButton::clicked, this, [this, r] { repeatImage(r); });
        connect(infptr_[k], &QPushButton::clicked, this, [this, r] { openPicker(r); });
    }
    images->setColumnStretch(3, 1);
    outer->addLayout(images);
    // Model files only: the picker has no file type box. In Expanded Tab mode it opens on "Vol".
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Fixed, {.opensOnVol = true});
    picker_->close();
    connect(picker_, &FilePicker::fileChosen, this, [this](const QString& path) {
        // The target is clamped so that any stored value still addresses a real box; a target of
        // 12 would write row 9.
        QLineEdit* box = inpimage(std::clamp<int>(app_.picker.target, 0, kImageRows - 1));
        box->setText(path);
        closePicker();
        box->setFocus(Qt::OtherFocusReason);
    });
    outer->addWidget(makeDividerLine(this, "Line2", 1));

    // Step 2: how growth is projected, and the run time of every generated model.
    outer->addWidget(label(2, "Step 2: Select Interval Type and Growth Rates for each Interval"));
    auto* step2 = new QGridLayout;
    const GrowthChoiceBoxes growthBoxes = makeGrowthChoiceBoxes(this, app_);
    period_ = growthBoxes.period;
    numyr_ = growthBoxes.numyr;
    numgr_ = growthBoxes.numgr;
    wruntime_ = makeTextField(this, "wruntime", 0, true);
    // Every generated model runs 400 seconds unless the user changes this.
    wruntime_->setText("400");
    fitBoxToText(wruntime_, "10000.00");
    FieldConventions::attach(wruntime_, {}, &app_);
    step2->addWidget(label(3, "Interval Type"), 0, 0);
    step2->addWidget(period_, 0, 1);
    step2->addWidget(label(4, "# of Intervals (0-4)"), 0, 2);
    step2->addWidget(numyr_, 0, 3);
    step2->addWidget(label(5, "# of Growth Rates (0-5)"), 1, 0);
    step2->addWidget(numgr_, 1, 1);
    step2->addWidget(label(9, "Model Run Time (seconds)"), 1, 2);
    step2->addWidget(wruntime_, 1, 3);
    step2->setColumnStretch(4, 1);
    outer->addLayout(step2);
    outer->addWidget(makeDividerLine(this, "Line2", 2));

    // Step 3: the candidate processors.
    outer->addWidget(label(7, "Step 3: Select up to 8 Processor Models for each analysis"));
    auto* step3 = new QHBoxLayout;
    // The count starts at "1", matching the processorCount set below.
    numprocs_ = makeCountCombo(this, "numprocs", 1, 8);
    numprocs_->setEditText("1");
    FieldConventions::attach(numprocs_, {}, &app_);
    auto* procdspl = makeScreenButton(this, "procdspl", "Display/Change # of Gen CPs");
    auto* xprocdspl = makeScreenButton(this, "xprocdspl", "Display/Change # of XETA CPs");
    auto* yprocdspl = makeScreenButton(this, "yprocdspl", "Display/Change # of YOTA CPs");
    step3->addWidget(label(8, "# of Processors"));
    step3->addWidget(numprocs_);
    for (QPushButton* b : {procdspl, xprocdspl, yprocdspl})
        step3->addWidget(b);
    step3->addStretch(1);
    outer->addLayout(step3);
    outer->addWidget(makeDividerLine(this, "Line2", 3));
    outer->addStretch(1);

    const RunCancelHelpButtons buttons = addRunCancelHelpRow(this, outer, app_, 4900);
    connect(buttons.run, &QPushButton::clicked, this, &Mirunwiz1::run);
    connect(buttons.cancel, &QPushButton::clicked, this, &Mirunwiz1::cancel);

    // The wizard starts with two image rows shown and no growth rates.
    imageCount_ = 2;
    showImageRows();
    app_.growth.rateCount = 0;
    app_.wizard.processorCount = 1;

    // The processor screens load with this one. The XETA and YOTA screens go when their close box
    // unloads them, and load again at their next use (xetaProcessors, yotaProcessors).
    cputablwiz_ = app_.screens->get<Cputablwiz>();
    // When the general processor screen changes the count, it writes the new count back into this
    // screen's box.
    cputablwiz_->onProcessorCount = [this](int count) { numprocs_->setEditText(QString::number(count)); };
    connect(procdspl, &QPushButton::clicked, this, [this] { showProcessorScreen(nullptr); });
    connect(xprocdspl, &QPushButton::clicked, this, [this] { showProcessorScreen(xetaProcessors()); });
    connect(yprocdspl, &QPushButton::clicked, this, [this] { showProcessorScreen(yotaProcessors()); });
    // This must come after cputablwiz_ is set, because it writes the rows of all three screens.
    fillProcessorScreens();
    // The size its steps ask for: the picker opens over them.
    adjustSize();
    fitWindowToScreen(this, app_.scale);
}

SpecialtyCputablwiz* Mirunwiz1::xetaProcessors() const {
    return app_.screens->get<Xcputablwiz>();
}

SpecialtyCputablwiz* Mirunwiz1::yotaProcessors() const {
    return app_.screens->get<Ycputablwiz>();
}

// The general row comes from the configuration screen when it shows one, and otherwise from the
// model's own configuration, formatted with the same masks. All kRows rows of each screen are
// filled, including rows beyond the current count.
void Mirunwiz1::fillProcessorScreens() {
    // Every candidate starts as the model's processor as the configuration screen shows it, with
    // the default XETA and YOTA processor beside it.
    ProcessorRowText general;
    const std::optional<ProcessorRowText> shown = app_.commands->shownGeneralProcessor();
    if (shown) {
        general = *shown;
    } else {
        const ModelConfiguration& c = app_.model.configuration;
        general = {c.cpuDescription.str(), formatMask(c.cpuSpeed, "###0.00"),
                   formatMask(c.cpuCount, "#####0")};
    }
    const ProcessorRowText specialty{kWizardSpecialtyProcessor, formatMask(kWizardSpecialtySpeed, "###0.00"),
                                     formatMask(kWizardSpecialtyCpus, "#####0")};
    // xetaProcessors() and yotaProcessors() are fetched from the registry on each call, so a
    // screen unloaded by its close box is loaded again here.
    for (int r = 0; r < CandidateProcessorScreen::kRows; ++r) {
        cputablwiz_->setRowText(r, general);
        xetaProcessors()->setRowText(r, specialty);
        yotaProcessors()->setRowText(r, specialty);
    }
}

void Mirunwiz1::showImageRows() {
    for (int r = 0; r < kImageRows; ++r) {
        const auto k = static_cast<std::size_t>(r);
        const bool shown = r < imageCount_;
        for (QWidget* w : {static_cast<QWidget*>(imdel_[k]), static_cast<QWidget*>(imrep_[k]),
                           static_cast<QWidget*>(imnum_[k]), static_cast<QWidget*>(inpimage_[k]),
                           static_cast<QWidget*>(infptr_[k])})
            w->setVisible(shown);
    }
}

// Refuses with a beep when only one row is left or r is outside the rows in use. Later rows move
// up one place; for example, with 4 rows, deleting row 1 copies row 2 into 1 and row 3 into 2. The
// last row is then hidden but keeps its old text.
void Mirunwiz1::deleteImage(int r) {
    closePicker();
    if (imageCount_ <= 1 || r < 0 || r >= imageCount_) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    for (int i = r; i <= imageCount_ - 2; ++i)
        inpimage(i)->setText(inpimage(i + 1)->text());
    --imageCount_;
    showImageRows();
}

// Refuses with a beep when all 10 rows are in use or r is outside the rows in use. Rows move down
// from the end so that row r is duplicated into r + 1; for example, with 3 rows, repeating row 0
// copies 2 into 3, 1 into 2 and 0 into 1, giving 4 rows.
void Mirunwiz1::repeatImage(int r) {
    closePicker();
    if (imageCount_ >= kImageRows || r < 0 || r >= imageCount_) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    for (int i = imageCount_; i >= r + 1; --i)
        inpimage(i)->setText(inpimage(i - 1)->text());
    ++imageCount_;
    showImageRows();
}

void Mirunwiz1::openPicker(int r) {
    // The picker lists *.SIM files and is placed at the row's S button. The raw row is stored as
    // the target, which the fileChosen handler clamps before use.
    picker_->openWithPattern("*.SIM", infptr_[static_cast<std::size_t>(std::clamp(r, 0, kImageRows - 1))]);
    app_.picker.target = static_cast<std::int16_t>(r);
}

void Mirunwiz1::closePicker() {
    picker_->close();
}

void Mirunwiz1::mousePressEvent(QMouseEvent* event) {
    closePicker();
    QWidget::mousePressEvent(event);
}

void Mirunwiz1::showProcessorScreen(SpecialtyCputablwiz* specialty) {
    // A count outside 1..kRows beeps, shows a message and opens no screen. A valid count is
    // rounded and applied to all three screens, so they always show the same number of rows.
    const double value = LeadingNumber(numprocs_->currentText().toStdString());
    if (value < 1 || value > CandidateProcessorScreen::kRows) {
        if (app_.port) {
            app_.port->beep();
            app_.port->message("Value Error",
                               "Number of Processors must be between 1 and 8..Press OK to Continue",
                               MessageButtons::Ok);
        }
        return;
    }
    app_.wizard.processorCount = roundToInt16(value);
    for (CandidateProcessorScreen* s : {static_cast<CandidateProcessorScreen*>(cputablwiz_),
                                        static_cast<CandidateProcessorScreen*>(xetaProcessors()),
                                        static_cast<CandidateProcessorScreen*>(yotaProcessors())})
        s->showRows(app_.wizard.processorCount);
    // A null specialty means the general processor screen.
    CandidateProcessorScreen* screen =
        specialty ? static_cast<CandidateProcessorScreen*>(specialty) : cputablwiz_;
    // As high as the rows shown: the grid opens over them. The size the form asks for is worked
    // out anew first: rows hidden while it is hidden leave the layout of the rows with the size it
    // had for the rows shown when the form was last laid out, and it would open at that height.
    if (QLayout* rows = screen->layout())
        rows->activate();
    screen->adjustSize();
    fitWindowToScreen(screen, app_.scale);
    // The processor screen is shown modally, so this returns only after it is closed.
    screen->exec();
}

bool Mirunwiz1::runInProgress() const {
    // Either flag counts: the multi-image run's own flag, or any run the run counter tracks.
    return app_.multiImage.runActive || app_.run.runsInProgress > 0;
}

void Mirunwiz1::cancel() {
    // The screen stays usable while its run proceeds; reading the original model then would
    // pull the model from under the run, so Cancel waits for the run to end.
    if (runInProgress()) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    // The order matters: the file name saved by multiImageRunWizardCommand must be restored before
    // the model is reread into the screens, and then the configuration screen is shown.
    app_.reportFiles.closeAll();
    closePicker();
    hide();
    // The growth screen starts afresh at the wizard's next use.
    app_.commands->unloadGrowthScreen();
    app_.model.fileName = app_.model.originalFileName;
    app_.commands->readModelIntoScreens();
    showDefinitionScreen(app_.commands->generalScreen(GeneralScreen::Configuration, true), false);
}

void Mirunwiz1::closeEvent(QCloseEvent* event) {
    // While a run is active the close is ignored, and cancel is called only for its beep. A screen
    // that is already hidden closes without redoing Cancel.
    if (isVisible() && runInProgress()) {
        event->ignore();
        cancel(); // only beeps
        return;
    }
    if (isVisible())
        cancel();
    QWidget::closeEvent(event);
}

MiWizardInputs Mirunwiz1::runInputs() const {
    MiWizardInputs in;
    in.imageCount = imageCount_;
    for (int r = 0; r < imageCount_ && r < kImageRows; ++r)
        in.imageRow[static_cast<std::size_t>(r + 1)] = inpimage(r)->text().toStdString();
    // The counts and run time are passed exactly as typed; the run reads and checks them.
    in.intervalType = period_->currentText().toStdString();
    in.intervalCount = numyr_->currentText().toStdString();
    in.rateCount = numgr_->currentText().toStdString();
    in.runTime = wruntime_->text().toStdString();
    in.processorCount = numprocs_->currentText().toStdString();
    const SpecialtyCputablwiz* xetaScreen = xetaProcessors();
    const SpecialtyCputablwiz* yotaScreen = yotaProcessors();
    // All kRows processor rows are gathered, whatever the processor count is.
    for (int p = 0; p < CandidateProcessorScreen::kRows; ++p) {
        MiWizardProcessorRow& row = in.processors[static_cast<std::size_t>(p)];
        const ProcessorRowText general = cputablwiz_->rowText(p);
        row.description = general.description;
        row.speed = general.speed;
        row.cpus = general.cpus;
        const ProcessorRowText xeta = xetaScreen->rowText(p);
        row.xeta = xetaScreen->yesChosen(p);
        row.xetaDescription = xeta.description;
        row.xetaSpeed = xeta.speed;
        row.xetaCpus = xeta.cpus;
        const ProcessorRowText yota = yotaScreen->rowText(p);
        row.yota = yotaScreen->yesChosen(p);
        row.yotaDescription = yota.description;
        row.yotaSpeed = yota.speed;
        row.yotaCpus = yota.cpus;
    }
    return in;
}

void Mirunwiz1::run() {
    closePicker();
    // The three processor screens are hidden before the hand-off; the run itself hides the wizard
    // screen.
    for (QWidget* s : {static_cast<QWidget*>(cputablwiz_), static_cast<QWidget*>(xetaProcessors()),
                       static_cast<QWidget*>(yotaProcessors())})
        s->hide();
    runMultiImageWizardFromScreen(app_, *this, *numgr_, runInputs());
}

void multiImageRunWizardCommand(AppContext& app) {
    // With no screen registry there is nothing to show, so the command does nothing.
    if (!app.screens)
        return;
    if (app.run.runsInProgress > 0) {
        if (app.port)
            app.port->beep();
        return;
    }
    app.commands->syncModelCounts();
    // If the save prompt is declined, the wizard is not opened.
    if (!app.commands->askSaveFirst(kOpenPromptTitle))
        return;
    app.run.calibrationRun = 0;
    app.run.monitorMinimized = 0;
    app.reportFiles.closeAll();
    // The open model's name is kept so that Cancel can reread it.
    app.model.originalFileName = app.model.fileName;
    clearGrowthTables(app.growth);
    Mirunwiz1* wizard = app.screens->get<Mirunwiz1>();
    makeToolWindow(wizard, app);
    // Centring is done only when the screen is not already visible, so a screen already open keeps
    // its place.
    if (!wizard->isVisible())
        centreOnScreen(wizard);
    bringForward(wizard);
}

} // namespace quellsim
