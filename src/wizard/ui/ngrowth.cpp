/*
 * Keeps one modal screen of per-LPAR growth percentages for one LPAR kind at a time, moving text
 * between the widgets, the GrowthPage buffer and the growth plan. showKind fills page 1 for a kind
 * and runs the dialog. Back and Next check the page, store it under the kind the plan records and
 * fill the neighbouring page. OK checks, hands the rate count to the calling wizard, stores and
 * hides. GrowthPlan.rateCount, kept by the combo, decides which percentage columns a filled page
 * enables.
 */
#include "wizard/ui/ngrowth.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/numbers.h"
#include "model/pages.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"

namespace quellsim {

Ngrowth::Ngrowth(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("ngrowth");
    setModal(true);
    applyProgramFont(this, app_);
    auto* outer = new QVBoxLayout(this);
    QLineEdit* title = makeLabelBox("label1", "Enter Individual Growth Rates (%) for each LPAR", this);
    setArrayIndex(title, 0);
    outer->addWidget(title);

    grid_ = new QGridLayout;
    grid_->setVerticalSpacing(0);
    QLineEdit* nameHead = makeLabelBox("label1", "LPAR Name", this);
    setArrayIndex(nameHead, 1);
    grid_->addWidget(nameHead, 0, 1);
    for (int k = 0; k < kMaxGrowthRates; ++k) {
        QLineEdit* head = makeLabelBox("grlabel", QString("Growth #%1").arg(k + 1), this);
        setArrayIndex(head, k);
        grlabel_[k] = head;
        grid_->addWidget(head, 0, 2 + k);
    }
    // Every row is built once, as many as a page holds; fillPage hides the rows past the LPARs in
    // use rather than removing them.
    for (int r = 0; r < GrowthPage::kRows; ++r) {
        LPNUM_[r] = makeLabelBox("LPNUM", QString(), this);
        setArrayIndex(LPNUM_[r], r);
        LPNUM_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lpnm_[r] = makeTextField(this, "lpnm", 0, false, r);
        lpnm_[r]->setReadOnly(true);
        FieldConventions::attach(lpnm_[r], {}, &app_);
        connect(lpnm_[r], &QLineEdit::textChanged, this, [this] { app_.model.changed = 1; });
        grid_->addWidget(LPNUM_[r], 1 + r, 0);
        grid_->addWidget(lpnm_[r], 1 + r, 1);
        for (int k = 0; k < kMaxGrowthRates; ++k) {
            QLineEdit* f = makeTextField(this, QString("lpgr%1").arg(k + 1), 0, true, r);
            f->setText("0");
            FieldConventions::attach(f, {}, &app_);
            lpgr_[k][r] = f;
            grid_->addWidget(f, 1 + r, 2 + k);
        }
    }
    back_ = makeScreenButton(this, "back", "Back");
    next_ = makeScreenButton(this, "Next", "Next");
    connect(back_, &QPushButton::clicked, this, [this] { pageStep(-15); });
    connect(next_, &QPushButton::clicked, this, [this] { pageStep(15); });
    outer->addLayout(grid_);

    auto* bottom = new QHBoxLayout;
    QLineEdit* countLabel = makeLabelBox("label1", "# of Growth Rates (0-5)", this);
    setArrayIndex(countLabel, 2);
    numgr_ = makeCountCombo(this, "numgr", 0, 5);
    numgr_->setEditText(QString::number(app_.growth.rateCount));
    useFocusColours(numgr_);
    connect(numgr_, &QComboBox::editTextChanged, this, &Ngrowth::countTyped);
    // Choosing from the list refills the current page, so the enabled columns follow the new
    // count. Typed text only goes through countTyped, which keeps or rejects it without refilling.
    connect(numgr_, &QComboBox::activated, this, [this] {
        app_.growth.rateCount = leadingInt16(numgr_->currentText().toStdString());
        fillPage(app_.growth.screenType(), app_.growth.screenFirstLpar);
    });
    QPushButton* okButton = makeScreenButton(this, "OK", "OK");
    connect(okButton, &QPushButton::clicked, this, &Ngrowth::ok);
    bottom->addWidget(countLabel);
    bottom->addWidget(numgr_);
    bottom->addStretch(1);
    bottom->addWidget(okButton);
    outer->addLayout(bottom);

    const bool expanded = app_.view.expandedTab == 1;
    for (QLineEdit* w : findChildren<QLineEdit*>()) {
        if (w->objectName().startsWith("label1") || w->objectName().startsWith("grlabel") ||
            w->objectName().startsWith("LPNUM") || w->objectName().startsWith("lpnm"))
            setTabStop(w, expanded);
        // Captions are laid out at least as wide as their text.
        if (w->objectName().startsWith("label1") || w->objectName().startsWith("grlabel"))
            fitBoxToText(w, w->text());
    }
    // A model with no LPAR rows is given one, so the growth pages have an LPAR 1 to show.
    if (app_.model.configuration.lparRows == 0)
        app_.model.configuration.lparRows = 1;
}

// Only shown rows get new text; a hidden row keeps its old text and is only hidden. Back and Next
// are moved in the grid to just under the rows in use, and both are shown or hidden together.
// Every field of a column past what columnEnabled allows is disabled, caption included.
void Ngrowth::fillPage(ProcessorType kind, int first) {
    FillGrowthPage(page_, app_.growth, app_.model, kind, first);
    for (int r = 0; r < GrowthPage::kRows; ++r) {
        const GrowthPage::Row& row = page_.rows[r];
        if (row.shown) {
            LPNUM_[r]->setText(QString::fromStdString(row.number));
            lpnm_[r]->setText(QString::fromStdString(row.name));
            for (int k = 0; k < kMaxGrowthRates; ++k)
                lpgr_[k][r]->setText(QString::fromStdString(row.percent[k]));
        }
        LPNUM_[r]->setVisible(row.shown);
        lpnm_[r]->setVisible(row.shown);
        for (int k = 0; k < kMaxGrowthRates; ++k)
            lpgr_[k][r]->setVisible(row.shown);
    }
    grid_->removeWidget(back_);
    grid_->removeWidget(next_);
    grid_->addWidget(back_, 2 + page_.buttonsUnderRow, 2);
    grid_->addWidget(next_, 2 + page_.buttonsUnderRow, 3);
    back_->setVisible(page_.pageButtonsShown);
    next_->setVisible(page_.pageButtonsShown);
    for (int k = 0; k < kMaxGrowthRates; ++k) {
        grlabel_[k]->setEnabled(page_.columnEnabled[k]);
        for (QLineEdit* f : lpgr_[k])
            f->setEnabled(page_.columnEnabled[k]);
    }
}

// Hidden rows are read too, so page_ is complete. Whether a row is shown comes from its number
// label's visibility, which fillPage set.
void Ngrowth::readPage() {
    for (int r = 0; r < GrowthPage::kRows; ++r) {
        GrowthPage::Row& row = page_.rows[r];
        row.shown = !LPNUM_[r]->isHidden();
        row.number = LPNUM_[r]->text().toStdString();
        row.name = lpnm_[r]->text().toStdString();
        for (int k = 0; k < kMaxGrowthRates; ++k)
            row.percent[k] = lpgr_[k][r]->text().toStdString();
    }
}

void Ngrowth::storePage(ProcessorType kind) {
    readPage();
    StoreGrowthPage(page_, app_.growth, kind);
}

// The whole page is read and checked against the current rate count. A failure beeps, shows the
// message and stores nothing, so the caller leaves the page as it is.
bool Ngrowth::numericCheck() {
    readPage();
    if (checkGrowthPage(page_, app_.growth.rateCount).ok())
        return true;
    if (app_.port) {
        app_.port->beep();
        app_.port->message("Value Error", "Growth Rates must be Numeric..Press OK to Continue",
                           MessageButtons::Ok, MessageIcon::Warning);
    }
    return false;
}

// The target comes from the first LPAR number shown, worked out before any check. Next therefore
// reports a non-numeric page even on the last page. Back, by contrast, beeps on the first page
// without checking. Both store under the kind read on entry.
void Ngrowth::pageStep(int step) {
    const ProcessorType kind = app_.growth.screenType();
    const int first = leadingInt16(LPNUM_[0]->text().toStdString());
    const int target = lparPageStep(first, step, growthLparCount(app_.model, kind));
    // Back beeps before its check, Next after it.
    if (step > 0 && !numericCheck())
        return;
    if (target == 0) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    if (step < 0 && !numericCheck())
        return;
    storePage(kind);
    fillPage(kind, target);
}

// Outside 0 to kMaxGrowthRates, the count kept is left untouched and written back into the combo.
// Within the range, the value is rounded to a whole count, so 2.6 keeps 3.
void readGrowthRateCount(AppContext& app, QComboBox* numgr, const QString& text) {
    const double v = LeadingNumber(text.toStdString());
    if (v < 0 || v > kMaxGrowthRates) {
        if (app.port)
            app.port->beep();
        numgr->setEditText(QString::fromStdString(blankLedNumber(app.growth.rateCount)));
        return;
    }
    app.growth.rateCount = roundToInt16(v);
}

void Ngrowth::countTyped(const QString& text) {
    readGrowthRateCount(app_, numgr_, text);
}

// Nothing is stored unless the page is numeric, so a bad entry keeps the screen open. The caller's
// combo gets the count before the page is stored.
void Ngrowth::ok() {
    if (!numericCheck())
        return;
    if (onRateCount)
        onRateCount(QString::fromStdString(blankLedNumber(app_.growth.rateCount)));
    storePage(app_.growth.screenType());
    accept();
}

// fillPage uses the kind passed in here, which is recorded only afterwards. Recording it before
// exec makes Back, Next and OK store under this kind. The caption is indexed by kind, so kind must
// be general, XETA or YOTA as listed.
void Ngrowth::showKind(ProcessorType kind, std::int16_t caller) {
    static const char* captions[] = {"Wizard Growth Screen for General CP LPARs",
                                     "Wizard Growth Screen for XETA CP LPARs",
                                     "Wizard Growth Screen for YOTA CP LPARs"};
    app_.growth.screenFirstLpar = 1;
    fillPage(kind, 1);
    app_.growth.screenCaller = caller;
    numgr_->setEditText(QString::fromStdString(blankLedNumber(app_.growth.rateCount)));
    setWindowTitle(captions[kind]);
    app_.growth.setScreenType(kind);
    exec();
}

} // namespace quellsim
