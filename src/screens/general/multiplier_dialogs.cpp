/*
 * Three modeless multiplication dialogs share one base: it builds the caption, the factor field
 * and OK and Cancel, shows F1 help for the field, and on OK parses the factor, remembers it in
 * app.multiplier.lastFactor and hands it to the subclass's apply when above 0. The open functions
 * first record the target (row, number, LPAR type) in app.multiplier, so apply always reads the
 * target of the latest x click. Multplier and Multlpar scale the value on the screen when the
 * screen shows the target, and otherwise the model. Multall stores the workload page, multiplies
 * the whole model and refills the pages.
 */
#include "screens/general/multiplier_dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/multiplier.h"
#include "model/row_ops.h"
#include "screens/general/edit_commands.h"
#include "screens/general/general_screens.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

QString factorText(double factor) {
    return masked(factor, "###.00");
}

// The workload screen's row that shows workload `number` now, or -1.
int workloadScreenRow(AppContext& app, int number) {
    // Gives -1 when there is no screen registry or no workload screen.
    auto* s2 = app.screens ? app.screens->find<Screen2s>() : nullptr;
    if (!s2)
        return -1;
    for (int r = 0; r < Screen2s::kRows; ++r) {
        const Screen2s::Row& row = s2->row(r);
        // Hidden rows are skipped, so an unused row's leftover number never matches.
        if (!row.wklnum->isHidden() && valInt16(row.wklnum->text()) == number)
            return r;
    }
    return -1;
}

// The dialog of type T, created on first use. It belongs to the window of the screen that opened
// it, so that it goes when that window goes, and stays a window of its own above it.
template <class T> T* dialogFor(AppContext& app, QWidget* opener) {
    T* dialog = app.screens->get<T>();
    // The parent is set only once. Passing the current window flags keeps the dialog a separate
    // top-level window instead of turning it into a child widget inside the opener.
    if (!dialog->parentWidget() && opener)
        dialog->setParent(opener->window(), dialog->windowFlags());
    return dialog;
}

} // namespace

MultiplierDialog::MultiplierDialog(AppContext& app, QWidget* parent, const char* name, const char* label,
                                   int designWidth, int designHeight)
    : QDialog(parent), app_(app) {
    setObjectName(name);
    setWindowTitle("Multiplier");
    // Escape hides the dialog, as OK does, where its Cancel unloads it: nothing is applied either way.
    keepOwnEscape(this);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The caption, the factor and both buttons at the program's font size, as every screen's controls.
    applyProgramFont(this, app);
    const double factor = app.scale.horizontalFactor;
    // Sizes are converted from twips to pixels, and 15 is used when the scale has no valid value.
    // For example, Multplier's 5190 twips at 15 twips per pixel and a factor of 1.2 give a width
    // of 415 pixels.
    const double twips = app.scale.twipsPerPixel > 0 ? app.scale.twipsPerPixel : 15.0;

    QLineEdit* caption = makeLabelBox("label1", label, this);
    // The 12 extra pixels keep the caption's text from being clipped.
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 12);
    // The caption is a tab stop only when expandedTab is 1.
    setTabStop(caption, app.view.expandedTab == 1);

    multfactor_ = new QLineEdit("1.00", this);
    multfactor_->setObjectName("multfactor");
    multfactor_->setMaxLength(8);
    multfactor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = multfactor_->palette();
    pal.setColor(QPalette::Base, QColor(224, 224, 224));
    pal.setColor(QPalette::Text, Qt::black);
    multfactor_->setPalette(pal);
    // The filter catches F1 on this field; see eventFilter.
    multfactor_->installEventFilter(this);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("OK1");
    // Enter in the field triggers OK. Cancel is not auto-default, so focusing it never takes over
    // Enter.
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancel");
    setCancelButton(cancel_);
    cancel_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    auto* field = new QHBoxLayout;
    field->addStretch();
    field->addWidget(multfactor_);
    field->addStretch();
    layout->addLayout(field);
    layout->addLayout(buttons);
    // The designed size, stretched by the start-up factors; the layout grows it where a text needs more.
    resize(qRound(designWidth / twips * (factor > 0 ? factor : 1.0)),
           qRound(designHeight / twips * (factor > 0 ? factor : 1.0)));

    multfactor_->setText(factorText(app.multiplier.lastFactor));
    connect(ok_, &QPushButton::clicked, this, &MultiplierDialog::okClicked);
    // Cancel calls the subclass's unload, which removes the dialog from the registry rather than
    // hiding it.
    connect(cancel_, &QPushButton::clicked, this, [this] { unload(); });
}

void MultiplierDialog::present(const QString& caption) {
    // An empty caption keeps the current title. Multall always passes one, so its title stays
    // "Multiplier".
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // The caption names the workload or the LPAR at its end: the window is as wide as its title
    // bar needs to show it.
    fitWindowToScreen(this, app_.scale);
    show();
    // Setting the text after show replaces whatever was typed before the dialog was last hidden
    // with the remembered factor. Selecting it all lets the user type over it.
    multfactor_->setText(factorText(app_.multiplier.lastFactor));
    raise();
    activateWindow();
    multfactor_->setFocus(Qt::OtherFocusReason);
    multfactor_->selectAll();
}

void MultiplierDialog::reject() {
    hide();
}

bool MultiplierDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == multfactor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowFieldHelp(helpLines(), this, &app_.scale);
        // Returning true consumes F1, so it goes no further than the help.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MultiplierDialog::okClicked() {
    const double factor = factorFromText(multfactor_->text().toStdString());
    // The factor is remembered even when it is 0 or negative, so the next present offers it, but
    // only a positive factor is applied. The dialog hides in both cases.
    app_.multiplier.lastFactor = factor;
    if (factor > 0)
        apply(factor);
    hide();
}

void MultiplierDialog::checkArrivalRate(double newRate, int k) {
    auto* s1 = app_.screens ? app_.screens->get<Screen1s>() : nullptr;
    // Without the configuration screen or a message port, nothing is checked or asked.
    if (!s1 || !app_.port)
        return;
    // The interval is read from the configuration screen's field, not from the model, so an
    // unstored edit there counts.
    const double interval = val(s1->interval()->text());
    if (!exceedsRecommendedRate(newRate, interval))
        return;
    const std::string text =
        "New Arrival Rate for Workload # " + formatMask(k, "##") +
        " Exceeds Maximum Recommended Rate for this Time Interval. Adjust Time Interval?";
    if (app_.port->message("Warning", text, MessageButtons::YesNo) != Answer::Yes)
        return;
    const double halved = intervalForRate(newRate, interval);
    // The model and the field both get the new interval, so they agree.
    app_.model.configuration.timeInterval = halved;
    s1->interval()->setText(maskedExact(halved, "0.0000"));
}

Multplier::Multplier(AppContext& app, QWidget* parent)
    : MultiplierDialog(app, parent, "multplier", "Enter Workload Multiplication Factor", 5190, 1785) {}

void Multplier::apply(double factor) {
    Model& m = app_.model;
    const int n = app_.multiplier.workloadNumber;
    // A stale number beyond the workloads in use is ignored.
    if (n < 1 || n > workloadsInUse(m))
        return;
    // k is the dialog's row + 1, and the warning names this number.
    const int k = app_.multiplier.workloadRow + 1;
    const int r = workloadScreenRow(app_, n);
    if (r < 0) {
        // The workload is not on the page shown: the model holds its only copy.
        Workload& w = m.workloads[n];
        // Batch workloads have no arrival-rate guard. For other workloads the guard sees the
        // multiplied rate before the model is changed.
        if (!isBatchType(w.transactionType.str()))
            checkArrivalRate(multipliedValue(w.arrivalRate, factor), k);
        multiplyWorkload(w, factor);
        return;
    }
    const Screen2s::Row& row = app_.screens->find<Screen2s>()->row(r);
    // For a batch workload on the screen, only the numterm field is scaled, with no rate check.
    if (isBatchType(row.type->text().toStdString())) {
        row.numterm->setText(masked(multipliedValue(val(row.numterm->text()), factor), "##0.00"));
        return;
    }
    const double rate = multipliedValue(val(row.arriv->text()), factor);
    // The guard runs before the new rate is written, so a Yes changes the interval first.
    checkArrivalRate(rate, k);
    row.arriv->setText(masked(rate, "####0.00"));
}

std::vector<std::string> Multplier::helpLines() const {
    return {"Field Name => Multiplication Factor - (Workload # " +
                std::to_string(app_.multiplier.workloadRow + 1) + ")",
            " ", "Description => Multiplication Factor to be applied to this Workload"};
}

void Multplier::unload() {
    app_.screens->unload<Multplier>();
}

Multlpar::Multlpar(AppContext& app, QWidget* parent)
    : MultiplierDialog(app, parent, "multlpar", "Enter LPAR MIPS Multiplication Factor", 4620, 1755) {}

void Multlpar::apply(double factor) {
    const int type = app_.multiplier.lparType;
    const int n = app_.multiplier.lparNumber;
    // The LPAR number must lie within the type's rows in use, and that count is held to kMaxLpars.
    if (n < 1 || n > std::min<int>(lparRowsInUse(app_.model, type), kMaxLpars))
        return;
    // The screen's field wins when the current finder gives one, so the scaled value stays in the
    // page's working copy; only otherwise is the model's LPAR scaled.
    if (QLineEdit* mips = mipsField_ ? mipsField_(n) : nullptr) {
        mips->setText(masked(multipliedValue(val(mips->text()), factor), "####0.00"));
        return;
    }
    multiplyLparMips(app_.model, type, n, factor);
}

std::vector<std::string> Multlpar::helpLines() const {
    return {"Field Name => Multiplication Factor - (LPAR # " + std::to_string(app_.multiplier.lparRow + 1) +
                ")",
            " ", "Description => Multiplication Factor to be applied to this LPAR"};
}

void Multlpar::unload() {
    app_.screens->unload<Multlpar>();
}

Multall::Multall(AppContext& app, QWidget* parent)
    : MultiplierDialog(app, parent, "multall", "Enter Multiplication Factor for Entire Model", 5445, 1755) {}

void Multall::apply(double factor) {
    // The page is stored first, so its unsaved edits are multiplied too and are not lost when the
    // pages are refilled at the end.
    StoreWorkloadScreenPage(app_);
    auto* s1 = app_.screens ? app_.screens->get<Screen1s>() : nullptr;
    const double interval = s1 ? val(s1->interval()->text()) : app_.model.configuration.timeInterval;
    // The callback asks about each workload k whose new rate is too high. Its true means Yes, and
    // changed is what triggers the interval field's rewrite.
    const bool changed = multiplyAllWorkloads(app_.model, factor, interval, [this](int k) {
        const std::string text =
            "New Arrival Rate for Workload # " + formatMask(k, "##") +
            " Exceeds Maximum Recommended Rate for this Time Interval. Adjust Time Interval?";
        return app_.port && app_.port->message("Warning", text, MessageButtons::YesNo) == Answer::Yes;
    });
    if (changed && s1)
        s1->interval()->setText(maskedExact(app_.model.configuration.timeInterval, "0.0000"));
    auto* s2 = app_.screens ? app_.screens->find<Screen2s>() : nullptr;
    // The pages are refilled from the workload screen's first shown workload, or from 1 when that
    // screen is not found.
    refillWorkloadPages(app_, s2 ? s2->firstShown() : 1);
}

std::vector<std::string> Multall::helpLines() const {
    return {"Field Name => Multiplication Factor", " ",
            "Description => Multiplication Factor to be applied to each workload in model LPAR"};
}

void Multall::unload() {
    app_.screens->unload<Multall>();
}

void openWorkloadMultiplier(AppContext& app, int row, int number) {
    // The target is stored before the dialog is shown, so an open dialog moves to the row clicked
    // last.
    app.multiplier.workloadRow = static_cast<std::int16_t>(row);
    app.multiplier.workloadNumber = static_cast<std::int16_t>(number);
    dialogFor<Multplier>(app, app.screens->get<Screen2s>())
        ->present("Workload Multiplication Factor for Workload # " + QString::number(number));
}

void openWholeModelMultiplier(AppContext& app) {
    dialogFor<Multall>(app, app.screens->get<Screen2s>())->present(QString());
}

void openLparMultiplier(AppContext& app, QWidget* opener, int type, int row, int number,
                        Multlpar::MipsField mipsField) {
    app.multiplier.lparRow = static_cast<std::int16_t>(row);
    app.multiplier.lparType = static_cast<std::int16_t>(type);
    app.multiplier.lparNumber = static_cast<std::int16_t>(number);
    Multlpar* dialog = dialogFor<Multlpar>(app, opener);
    // Each open replaces the MIPS finder, so apply asks the screen that opened the dialog last.
    dialog->setMipsField(std::move(mipsField));
    dialog->present("MIPS Multiplication Factor for LPAR #  " + QString::number(row + 1));
}

} // namespace quellsim
