#include "modelbuild/ui/build_lpar_screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/pages.h"
#include "modelbuild/build_lpar_page.h"
#include "modelbuild/ui/option_step.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fields_in_place.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/lpar_row.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

const char* caption(int type) {
    switch (type) {
    case kXetaType:
        return "XETA LPAR Definition Screen";
    case kYotaType:
        return "YOTA LPAR Definition Screen";
    default:
        return "LPAR Definition Screen for General Purpose CPs";
    }
}

const char* screenName(int type) {
    switch (type) {
    case kXetaType:
        return "xblparscr";
    case kYotaType:
        return "yblparscr";
    default:
        return "lparscr";
    }
}

} // namespace

BuildLparScreen::BuildLparScreen(AppContext& app, int type, QWidget* parent)
    : QDialog(parent), app_(app), type_(type) {
    setObjectName(screenName(type));
    setWindowTitle(caption(type));
    setModal(true);
    // On the grey of the program's screens, every control bold but Back and Next.
    applyScreenLook(this, app_);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    build();
    if (rowsInUse() == 0)
        rowsInUse() = 1;
    fillPage(1);
    // The first page's room, kept on every page: a whole page with Back and Next when the table
    // has more, the table's own rows when it fits one page.
    rowsArea_->setMinimumHeight(rowsArea_->sizeHint().height());
    const bool expanded = app_.view.expandedTab != 0;
    for (QWidget* l : label1_)
        setTabStop(l, expanded);
    for (const Row& row : rows_)
        setTabStop(row.LPNUM, expanded);
    fitWindowToScreen(this, app_.scale);
    // The XETA and YOTA reviews are screens of their own, opened maximised.
    if (type_ != kGeneralType)
        setWindowState(windowState() | Qt::WindowMaximized);
}

LparTable& BuildLparScreen::table() {
    Model& m = app_.model;
    return type_ == kXetaType ? m.xetaLpars : type_ == kYotaType ? m.yotaLpars : m.lpars;
}

std::int16_t& BuildLparScreen::rowsInUse() {
    Model& m = app_.model;
    return type_ == kXetaType   ? m.xeta.lparRows
           : type_ == kYotaType ? m.yota.lparRows
                                : m.configuration.lparRows;
}

double& BuildLparScreen::overhead() {
    Model& m = app_.model;
    return type_ == kXetaType   ? m.xeta.lparOverhead
           : type_ == kYotaType ? m.yota.lparOverhead
                                : m.configuration.lparOverhead;
}

void BuildLparScreen::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    label1_[0] = makeLabelBox("label1", "LPAR Overhead (%):", this);
    setArrayIndex(label1_[0], 0);
    fitBoxToText(static_cast<QLineEdit*>(label1_[0]), "LPAR Overhead (%):");
    lpohper_ = makeTextField(this, "lpohper", 3, true);
    fitBoxToText(lpohper_, "0000");
    top->addWidget(label1_[0]);
    top->addWidget(lpohper_);
    top->addStretch();
    layout->addLayout(top);

    // The rows keep the first page's room on every page: a page of fewer LPARs shows them where
    // the first page shows its first rows, under headings of the same height, with Back and Next
    // under its last row and OK and Help where they always are.
    rowsArea_ = new QWidget(this);
    auto* rowsLayout = new QVBoxLayout(rowsArea_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    rowsLayout->addLayout(grid);
    rowsLayout->addStretch(1);
    const char* heads[5] = {"\nLPAR Name", "\n#  LCPUs", "Weighting\nFactor", "\nMIPS", "Capping\nYes    No"};
    const int headIndex[5] = {2, 3, 4, 5, 1};
    for (int i = 0; i < 5; ++i) {
        label1_[headIndex[i]] = makeHeaderBox(this, "label1", QString::fromLatin1(heads[i]), headIndex[i]);
        grid->addWidget(label1_[headIndex[i]], 0, i + 1);
    }
    auto markChanged = [this] { app_.model.changed = 1; };
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[r];
        auto* lcpu = makeLparRowFields(row, this, app_, r, {.withMips = true}, grid, r + 1);
        fitBoxToText(row.LPNUM, "000");
        fitBoxToText(row.lpnm, "WWWWWWWWWWWWWWWW");
        fitBoxToText(row.LCPUNUM, "00.00 ");
        fitBoxToText(row.lpwt, "00000.0 ");
        fitBoxToText(row.LPMIPS, "00000.00 ");
        FieldConventions::attach(
            row.LPMIPS,
            [r] {
                return lparRowHelp(
                    "Field Name => MIPS - (LPAR #", r,
                    {"Description => The total amount of MIPS that represent the workloads in this LPAR.",
                     "MIPS can only be entered for LPARS # 2 thru 15. The model always runs as",
                     "LPAR # 1. The MIPS consumed by the model is dynamically calculated by the model."});
            },
            &app_);
        connect(lcpu, &FieldConventions::lostFocus, this, [this, r] { capTypedLogicalCpus(r); });
    }
    back_ = makeScreenButton(this, "back", "Back");
    next_ = makeScreenButton(this, "Next", "Next");
    QFont plain = back_->font();
    plain.setBold(false);
    back_->setFont(plain);
    next_->setFont(plain);
    grid->addWidget(back_, kRows + 1, 1);
    grid->addWidget(next_, kRows + 1, 2);
    layout->addWidget(rowsArea_);
    connect(back_, &QPushButton::clicked, this, [this] { pageStep(-kLparPageRows); });
    connect(next_, &QPushButton::clicked, this, [this] { pageStep(kLparPageRows); });

    FieldConventions::attach(
        lpohper_,
        [] {
            return HelpLines{
                "Field Name => LPAR OVERHEAD (%)", " ",
                "Description => The % overhead due to running LPAR mode. The MIPS specified on the",
                "Configuration Definition Screen will be reduced by this % when the simulator starts."};
        },
        &app_);
    connect(lpohper_, &QLineEdit::textChanged, this, markChanged);

    auto* buttons = new QHBoxLayout;
    auto* ok = makeScreenButton(this, "Command1", "OK");
    auto* help = makeScreenButton(this, "help", "Help");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BuildLparScreen::accept);
    connect(help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "LPAR INP", this); });

    keepFieldsInPlace(this);
}

void BuildLparScreen::fillPage(int first) {
    const LparPage page = fillBuildLparPage(app_.model, type_, first);
    lpohper_->setText(qtext(page.overhead));
    for (int r = 0; r < kRows; ++r) {
        const Row& row = rows_[r];
        const LparPageRow& p = page.rows[r];
        if (p.visible) {
            row.LPNUM->setText(qtext(p.number));
            row.lpnm->setText(qtext(p.name));
            row.LCPUNUM->setText(qtext(p.logicalCpus));
            row.lpwt->setText(qtext(p.weight));
            row.LPMIPS->setText(qtext(p.mips));
            row.capping->choose(p.capped);
        }
        showLparRowFields(row, p.visible);
        // LPAR 1 is the modelled partition: the simulator works its MIPS out.
        row.LPMIPS->setVisible(p.visible && p.number != "1");
    }
    const int lastShown = std::max(page.shownRows - 1, 0);
    LparPageButtons buttons;
    buttons.shown = page.pagingVisible;
    buttons.underRow = lastShown;
    buttons.backEnabled = page.backEnabled;
    buttons.nextEnabled = page.nextEnabled;
    placeLparPageButtons(back_, next_, buttons, rows_[lastShown].lpnm);
}

void BuildLparScreen::storePage() {
    const std::int16_t changedBefore = app_.model.changed;
    LparPage page;
    page.overhead = lpohper_->text().toStdString();
    for (int r = 0; r < kRows; ++r) {
        const Row& row = rows_[r];
        LparPageRow& p = page.rows[r];
        p.visible = !row.LPNUM->isHidden();
        p.number = row.LPNUM->text().toStdString();
        p.name = row.lpnm->text().toStdString();
        p.logicalCpus = row.LCPUNUM->text().toStdString();
        p.weight = row.lpwt->text().toStdString();
        p.mips = row.LPMIPS->text().toStdString();
        p.capped = row.capping->yesChosen();
    }
    storeBuildLparPage(app_.model, type_, page);
    // The store lowers logical CPs above the type's count; the boxes show what it stored.
    for (int r = 0; r < kRows; ++r)
        if (page.rows[r].visible && rows_[r].LCPUNUM->text().toStdString() != page.rows[r].logicalCpus)
            rows_[r].LCPUNUM->setText(qtext(page.rows[r].logicalCpus));
    // The store's own correction of a logical-CP box is no edit of the user's.
    if (type_ != kGeneralType)
        app_.model.changed = changedBefore;
    // The general LPARs reviewed are those a save or a run takes: they take them from the
    // configuration screen's count box, which gets the rows in use ("Other" included).
    if (type_ == kGeneralType && app_.commands)
        app_.commands->showGeneralLparCount(rowsInUse());
}

void BuildLparScreen::pageStep(int step) {
    storePage();
    const int first = static_cast<int>(val(rows_[0].LPNUM->text())) + step;
    if (first < 1 || first > rowsInUse()) {
        beep(app_);
        return;
    }
    fillPage(first);
}

void BuildLparScreen::capTypedLogicalCpus(int r) {
    QLineEdit* box = rows_[r].LCPUNUM;
    QString limitText;
    if (type_ == kGeneralType) {
        // The configuration screen shows the model's count: the Build has just filled it, and
        // this screen is modal.
        limitText = masked(app_.model.configuration.cpuCount, "#####0");
    } else {
        limitText = optionStepCpuCountText(app_, type_);
    }
    // Without a count to go by (the type's option step never loaded) the store's cap is the only one.
    if (!limitText.isEmpty() && val(limitText) < val(box->text()))
        box->setText(limitText);
}

void BuildLparScreen::accept() {
    storePage();
    if (type_ == kGeneralType) {
        Model& m = app_.model;
        if (m.configuration.lparOverhead > 0) {
            // The LPAR overhead takes its share of every workload's load: batch work by its path
            // length, the others by their arrival rate.
            const double f = 1 - m.configuration.lparOverhead / 100;
            const int count = std::min<int>(m.configuration.workloadCount, kMaxWorkloads);
            for (int w = 1; w <= count; ++w) {
                if (m.workloads[w].transactionType.str() == "B")
                    m.workloads[w].pathLength *= f;
                else
                    m.workloads[w].arrivalRate *= f;
            }
        }
        if (m.configuration.lparRows == 0)
            m.configuration.lparRows = 1;
        // The workload chosen on the workload screen is let go; the LPAR chosen on the LPAR
        // screen stays chosen.
        app_.rows.workload = -1;
    }
    confirmed_ = true;
    showTypeOnDefinitionScreens(true);
    QDialog::accept();
}

void BuildLparScreen::reject() {
    // Closing the screen any other way than OK stores nothing more: the page on the screen is
    // dropped, and the workloads keep their load. What Back and Next stored on the way is the
    // model's now, and the definition screens of the type show it: a save or a run takes the model
    // from those screens, and would otherwise put back what they showed before the review.
    confirmed_ = false;
    showTypeOnDefinitionScreens(false);
    QDialog::reject();
}

void BuildLparScreen::showTypeOnDefinitionScreens(bool confirmed) {
    if (!app_.commands)
        return;
    ScreensToFill screens;
    if (type_ == kXetaType) {
        screens.xeta = true;
    } else if (type_ == kYotaType) {
        screens.yota = true;
    } else {
        // The configuration screen keeps what it shows: its LPAR count box has what the page
        // stores wrote into it. OK leaves the workload screen with the load the overhead took and
        // no workload selected, and the LPAR screen at the page reviewed here, as a person paging
        // through the review expects to find it (the specialty reviews that follow leave it
        // there); the close box stores no page and leaves the LPAR screen at its first page,
        // where the Build put it.
        screens.workloads = confirmed;
        screens.lparsFrom = confirmed ? std::max(static_cast<int>(val(rows_[0].LPNUM->text())), 1) : 1;
    }
    app_.commands->showModelOnDefinitionScreens(screens);
}

} // namespace quellsim
