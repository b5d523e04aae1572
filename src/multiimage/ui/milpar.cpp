/*
 * Shows and edits one combined LPAR table of a multi-image Run (general, XETA or YOTA), one page
 * of rows at a time. The processor header and the rows come from fillMultiImageLparPage, and the
 * screen only copies its texts into the boxes. storePage hands the edited texts and pairs back
 * through storeMultiImageLparPage. Back/Next and OK always store before they move or close. Cancel
 * closes without storing the shown page and unloads the run monitor. reviewMultiImageLparTable
 * wraps the whole exchange, and any edit sets the model's changed flag.
 */
#include "multiimage/ui/milpar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/numbers.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/option_pair_layout.h"
#include "shell/program_commands.h"

namespace quellsim {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Caption for page row k, counted from 0: k = 0 gives " 1)". The help texts below append it after
// "LPAR #".
QString rowText(int k) {
    return " " + QString::number(k + 1) + ")";
}

// The widest text each box can hold, so that no figure is ever shown cut: LPAR numbers up to 60,
// names as long as the name box takes, and the figures at the most digits their typing limits let
// through. The processor boxes also widen to what a page fills in.
const QString kWidestNumber = QStringLiteral("00");
const QString kWidestName = QStringLiteral("WWWWWWWWWWWWWWWW");
const QString kWidestLogicalCpus = QStringLiteral("00.00");
const QString kWidestWeight = QStringLiteral("00000.0");
const QString kWidestMips = QStringLiteral("00000.00");
const QString kWidestOverhead = QStringLiteral("000");
const QString kWidestDescription = QStringLiteral("Q334-V20 XETA MODEL 4");
const QString kWidestSpeed = QStringLiteral("00000.00");
const QString kWidestCount = QStringLiteral("00");

// A box as wide as its widest text or its content, whichever is wider.
void fitBoxToContent(QLineEdit* box, const QString& widest) {
    // A description longer than kWidestDescription widens the box to fit it. Shorter content keeps
    // the widest text's width.
    box->setMinimumWidth(std::max(boxWidthFor(box, widest), boxWidthFor(box, box->text())));
}

} // namespace

MultiImageLparScreen::MultiImageLparScreen(AppContext& app, int type, QWidget* parent)
    : QDialog(parent), app_(app), type_(type) {
    // type indexes the three-entry name, title and processor arrays below, so it must lie in 0..2.
    // Their entries run general, XETA, YOTA.
    const bool xeta = type == kXetaType;
    const char* names[] = {"milpar", "xmilpar", "ymilpar"};
    const char* titles[] = {"Multi Image LPAR Definition Screen", "Multi Image XETA LPAR Definition Screen",
                            "Multi Image YOTA LPAR Definition Screen"};
    const char* processor[] = {"CPU Description", "XETA CPU Description", "YOTA CPU Description"};
    setObjectName(names[type]);
    setWindowTitle(titles[type]);
    setModal(true);
    applyProgramFont(this, app_);
    const bool expanded = app_.view.expandedTab == 1;

    // Wraps a copy of the lines in a callable, the form in which FieldConventions::attach takes a
    // field's help.
    auto help = [](std::vector<std::string> lines) { return [lines] { return lines; }; };
    // Header boxes hold the target's CPU description, speed and count. They are read-only, have no
    // typing limit (0) and carry help.
    auto header = [&](const char* name, const std::vector<std::string>& lines) {
        QLineEdit* box = makeTextField(this, name, 0, false);
        box->setReadOnly(true);
        setTabStop(box, expanded);
        FieldConventions::attach(box, help(lines), &app_);
        return box;
    };
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // Holds the candidate processor number and stays hidden until showProcessorNumber.
    procnum_ = makeTextField(this, "procnum", 2, true);
    procnum_->setReadOnly(true);
    procnum_->hide();
    lcpunm_ = header(
        "lcpunm", {"Field Name =>CPU DESCRIPTION", " ", "Description => Description of CPU being modeled"});
    lcpspeed_ =
        header("lcpspeed", {"Field Name =>CPU SPEED (mips)", " ",
                            "Description => MIPS rating (Millions of Instructions Per Second) for the "
                            "CPU (Single CP MIPS)"});
    lcpnums_ =
        header("lcpnums", {"Field Name =># OF CPUs (1-64)", " ",
                           "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."});
    std::vector<QLineEdit*> captions;
    const auto caption = [&](const QString& text) {
        captions.push_back(makeLabelBox("label1", text, this));
        return captions.back();
    };
    top->addWidget(caption(processor[type]), 0, 0);
    top->addWidget(caption("CPU Speed (mips)"), 0, 1);
    top->addWidget(caption("# Of CPUs"), 0, 2);
    top->addWidget(lcpunm_, 1, 0);
    top->addWidget(lcpspeed_, 1, 1);
    top->addWidget(lcpnums_, 1, 2);
    // The candidate processor's number, shown only when the multi-image run wizard opens the
    // screen for one of its processors.
    static const int procLabelIndex[3] = {9, 11, 1};
    procLabel_ = caption("Proc #");
    procLabel_->setProperty("index", procLabelIndex[type]);
    procLabel_->hide();
    top->addWidget(procLabel_, 0, 3);
    top->addWidget(procnum_, 1, 3);
    // The overhead is the only editable header field, limited to three characters as
    // kWidestOverhead "000" allows.
    lpohper_ = makeTextField(this, "lpohper", 3, true);
    FieldConventions::attach(
        lpohper_,
        help({"Field Name => LPAR OVERHEAD (%)", " ",
              "Description => The % overhead due to running LPAR mode. The MIPS specified on the",
              "Configuration Definition Screen will be reduced by this % when the simulator "
              "starts."}),
        &app_);
    connect(lpohper_, &QLineEdit::textChanged, this, &MultiImageLparScreen::markChanged);
    top->addWidget(caption("LPAR Overhead (%):"), 2, 0);
    top->addWidget(lpohper_, 2, 1);
    outer->addLayout(top);
    for (QLineEdit* c : captions)
        fitBoxToText(c, c->text());
    fitBoxToText(procnum_, kWidestCount);
    fitBoxToText(lpohper_, kWidestOverhead);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    // Headers start at grid column 1. Column 0 holds the row numbers and has no header.
    int col = 1;
    for (const char* h : {"LPAR Name", "#  LCPUs", "Weighting\nFactor", "MIPS", "Capping\nYes    No"})
        grid->addWidget(makeHeaderBox(this, "label1", h), 0, col++);
    // The XETA screen adds two header columns to match the crossover and honour-priority pairs
    // each row gets below.
    if (xeta) {
        grid->addWidget(makeHeaderBox(this, "label1", "QXECrossover\nYes      No"), 0, col++);
        grid->addWidget(makeHeaderBox(this, "label1", "QXEHonorPriority\nYes       No"), 0, col++);
    }
    for (int k = 0; k < kLparPageRows; ++k) {
        Row& r = rows_[k];
        // Number and name boxes are read-only. Typing limits of 5, 7 and 8 match the widest texts
        // "00.00", "00000.0" and "00000.00".
        r.number = makeTextField(this, "LPNUM", 0, true, k);
        r.number->setReadOnly(true);
        setTabStop(r.number, expanded);
        r.name = makeTextField(this, "lpnm", 16, false, k);
        r.name->setReadOnly(true);
        setTabStop(r.name, expanded);
        r.logicalCpus = makeTextField(this, "LCPUNUM", 5, true, k);
        r.weight = makeTextField(this, "lpwt", 7, true, k);
        r.mips = makeTextField(this, "LPMIPS", 8, true, k);
        fitBoxToText(r.number, kWidestNumber);
        fitBoxToText(r.name, kWidestName);
        fitBoxToText(r.logicalCpus, kWidestLogicalCpus);
        fitBoxToText(r.weight, kWidestWeight);
        fitBoxToText(r.mips, kWidestMips);
        FieldConventions* cpus = FieldConventions::attach(
            r.logicalCpus,
            [k] {
                return HelpLines{"Field Name => # OF LCPUs - (LPAR #" + rowText(k).toStdString(), " ",
                                 "Description => # of logical CPUs allocated to this LPAR"};
            },
            &app_);
        // Leaving a logical-CPU box caps its value at the header's CPU count.
        connect(cpus, &FieldConventions::lostFocus, this, [this, k] { capLogicalCpus(k); });
        FieldConventions::attach(
            r.weight,
            [k] {
                return HelpLines{"Field Name => WEIGHTING FACTOR - (LPAR #" + rowText(k).toStdString(), " ",
                                 "Description => The Weighting Factor for this LPAR"};
            },
            &app_);
        FieldConventions::attach(
            r.mips,
            [k] {
                return HelpLines{
                    "Field Name => MIPS - (LPAR #" + rowText(k).toStdString(), " ",
                    "Description => The total amount of MIPS that represent the workloads in this LPAR.",
                    "MIPS can only be entered for LPARS # 2 thru 15. The model always runs as",
                    "LPAR # 1. The MIPS consumed by the model is dynamically calculated by the model."};
            },
            &app_);
        // textChanged also fires when fillPage sets a different text, so filling a page can mark
        // the model changed too.
        for (QLineEdit* e : {r.logicalCpus, r.weight, r.mips})
            connect(e, &QLineEdit::textChanged, this, &MultiImageLparScreen::markChanged);
        // Name edits count as changes only on the general screen.
        if (type == kGeneralType)
            connect(r.name, &QLineEdit::textChanged, this, &MultiImageLparScreen::markChanged);
        r.capped = new OptionPair(this, k);
        layOutSideBySide(r.capped);
        // Only a click on the capping Y marks a change.
        connect(r.capped->yes(), &QRadioButton::clicked, this, &MultiImageLparScreen::markChanged);
        int c = 0;
        // The six row widgets fill grid columns 0–5 in this order. c then goes on at 6 for the
        // XETA pairs.
        for (QWidget* w : {static_cast<QWidget*>(r.number), static_cast<QWidget*>(r.name),
                           static_cast<QWidget*>(r.logicalCpus), static_cast<QWidget*>(r.weight),
                           static_cast<QWidget*>(r.mips), static_cast<QWidget*>(r.capped)})
            grid->addWidget(w, k + 1, c++);
        if (xeta) {
            const auto pair = [&](const char* frame, const char* y, const char* n) {
                auto* p = new OptionPair(this, k);
                // Object names carry the row index: row 2's crossover Y becomes "Option3_2".
                p->setObjectName(QString("%1_%2").arg(frame).arg(k));
                p->yes()->setObjectName(QString("%1_%2").arg(y).arg(k));
                p->no()->setObjectName(QString("%1_%2").arg(n).arg(k));
                layOutSideBySide(p);
                return p;
            };
            r.crossover = pair("Picture2", "Option3", "Option4");
            r.honorPriority = pair("Picture3", "Option5", "Option6");
            // Crossover Y on a row makes its honour-priority pair available; N leaves it as it is.
            connect(r.crossover->yes(), &QRadioButton::clicked, this, [this, k] {
                rows_[k].honorPriority->yes()->setEnabled(true);
                rows_[k].honorPriority->no()->setEnabled(true);
            });
            grid->addWidget(r.crossover, k + 1, c++);
            grid->addWidget(r.honorPriority, k + 1, c++);
        }
    }
    // On the general screen the first row's MIPS box starts hidden. fillPage later sets every box
    // of a visible row to visible.
    if (type == kGeneralType)
        rows_[0].mips->hide();
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);

    auto* paging = new QHBoxLayout;
    back_ = makeScreenButton(this, "back", "Back");
    next_ = makeScreenButton(this, "Next", "Next");
    paging->addWidget(back_);
    paging->addWidget(next_);
    paging->addStretch(1);
    outer->addLayout(paging);
    // Back and Next move by one whole page through page(), which stores the shown rows first.
    connect(back_, &QPushButton::clicked, this, [this] { page(-kLparPageRows); });
    connect(next_, &QPushButton::clicked, this, [this] { page(kLparPageRows); });

    auto* buttons = new QHBoxLayout;
    QPushButton* okButton = makeScreenButton(this, "Command1", "OK");
    QPushButton* cancelButton = makeScreenButton(this, "Cancel", "Cancel");
    setCancelButton(cancelButton);
    QPushButton* helpButton = makeScreenButton(this, "help", "Help");
    for (QPushButton* b : {okButton, cancelButton, helpButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &MultiImageLparScreen::ok);
    connect(cancelButton, &QPushButton::clicked, this, &MultiImageLparScreen::cancel);
    // The general screen opens help category "LPAR INP"; XETA and YOTA both open "XETA MUL".
    connect(helpButton, &QPushButton::clicked, this,
            [this] { showHelpCategory(app_, type_ == kGeneralType ? "LPAR INP" : "XETA MUL", this); });
}

// Sets the model's changed flag to 1. Nothing on this screen clears it.
void MultiImageLparScreen::markChanged() {
    app_.model.changed = 1;
}

void MultiImageLparScreen::fillPage(int first) {
    // first is the 1-based LPAR number of the page's top row.
    const LparPage p = fillMultiImageLparPage(app_.multiImage, app_.model, type_, first);
    lcpunm_->setText(q(p.description));
    lcpspeed_->setText(q(p.speed));
    lcpnums_->setText(q(p.cpuCount));
    lpohper_->setText(q(p.overhead));
    // Header boxes widen beyond their widest expected text when the content needs it.
    fitBoxToContent(lcpunm_, kWidestDescription);
    fitBoxToContent(lcpspeed_, kWidestSpeed);
    fitBoxToContent(lcpnums_, kWidestCount);
    fitBoxToContent(lpohper_, kWidestOverhead);
    for (int k = 0; k < kLparPageRows; ++k) {
        const LparPageRow& in = p.rows[k];
        Row& r = rows_[k];
        for (QWidget* w : {static_cast<QWidget*>(r.number), static_cast<QWidget*>(r.name),
                           static_cast<QWidget*>(r.logicalCpus), static_cast<QWidget*>(r.weight),
                           static_cast<QWidget*>(r.mips), static_cast<QWidget*>(r.capped)})
            w->setVisible(in.visible);
        // A row past the table's end hides all of its widgets, XETA pairs included, and keeps its
        // old texts. storePage then reports it as not visible.
        if (!in.visible) {
            if (r.crossover) {
                r.crossover->hide();
                r.honorPriority->hide();
            }
            continue;
        }
        r.number->setText(q(in.number));
        r.name->setText(q(in.name));
        r.logicalCpus->setText(q(in.logicalCpus));
        r.weight->setText(q(in.weight));
        r.mips->setText(q(in.mips));
        r.capped->choose(in.capped);
        if (r.crossover) {
            r.crossover->choose(in.crossover);
            r.honorPriority->choose(in.honorPriority);
            r.crossover->show();
            r.honorPriority->show();
            // flagsEnabled switches both XETA pairs of the row together. A later crossover Y click
            // re-enables only the honour-priority pair.
            for (OptionPair* pair : {r.crossover, r.honorPriority}) {
                pair->yes()->setEnabled(in.flagsEnabled);
                pair->no()->setEnabled(in.flagsEnabled);
            }
        }
    }
    // fillMultiImageLparPage decides whether Back/Next show and whether each can be pressed.
    back_->setVisible(p.pagingVisible);
    next_->setVisible(p.pagingVisible);
    back_->setEnabled(p.backEnabled);
    next_->setEnabled(p.nextEnabled);
}

void MultiImageLparScreen::storePage() {
    LparPage p;
    // Of the header fields only the overhead is sent, since the others are read-only.
    p.overhead = lpohper_->text().toStdString();
    for (int k = 0; k < kLparPageRows; ++k) {
        const Row& r = rows_[k];
        LparPageRow& out = p.rows[k];
        out.visible = !r.number->isHidden();
        out.number = r.number->text().toStdString();
        out.name = r.name->text().toStdString();
        out.logicalCpus = r.logicalCpus->text().toStdString();
        out.weight = r.weight->text().toStdString();
        out.mips = r.mips->text().toStdString();
        out.capped = r.capped->yesChosen();
        if (r.crossover) {
            out.crossover = r.crossover->yesChosen();
            out.honorPriority = r.honorPriority->yesChosen();
        }
    }
    storeMultiImageLparPage(app_.multiImage, app_.model, type_, p);
    // The store may rewrite a row's logical CPUs, and the rewritten value goes back into the box
    // only when it differs. The loop stops at the first row that is not visible.
    for (int k = 0; k < kLparPageRows && p.rows[k].visible; ++k)
        if (rows_[k].logicalCpus->text().toStdString() != p.rows[k].logicalCpus)
            rows_[k].logicalCpus->setText(q(p.rows[k].logicalCpus));
}

void MultiImageLparScreen::page(int step) {
    // Storing first keeps the shown page's edits even when the move is refused below.
    storePage();
    // The new first LPAR is row 1's shown number plus step. Row 1 showing 1 with Back gives 1 -
    // kLparPageRows, which is below 1.
    const int first = static_cast<int>(LeadingNumber(rows_[0].number->text().toStdString())) + step;
    // The row count of the table matching the screen's type bounds the move.
    const int count = type_ == kGeneralType ? app_.model.configuration.lparRows
                      : type_ == kXetaType  ? app_.model.xeta.lparRows
                                            : app_.model.yota.lparRows;
    // Back from the first page, or Next past the last LPAR, beeps when a port exists and leaves
    // the shown page as it is.
    if (first < 1 || first > count) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    fillPage(first);
}

void MultiImageLparScreen::capLogicalCpus(int k) {
    QLineEdit* box = rows_[k].logicalCpus;
    // Compares leading numbers and copies the header's exact text: a header of "4" and a box of
    // "6" set the box to "4".
    if (LeadingNumber(lcpnums_->text().toStdString()) < LeadingNumber(box->text().toStdString()))
        box->setText(lcpnums_->text());
}

void MultiImageLparScreen::ok() {
    storePage();
    accept();
}

void MultiImageLparScreen::showProcessorNumber(int processor) {
    procnum_->setText(QString::number(processor));
    procnum_->show();
    procLabel_->show();
}

void MultiImageLparScreen::cancel() {
    // cancelled_ is what reviewMultiImageLparTable reports. The shown page is not stored, but
    // pages stored earlier by paging stay stored.
    cancelled_ = true;
    if (app_.commands)
        app_.commands->unloadRunMonitor();
    reject();
}

// Opens at LPAR 1 and shows the processor number only when processor > 0. Returns false only when
// the Cancel handler ran.
bool reviewMultiImageLparTable(AppContext& app, int type, int processor) {
    MultiImageLparScreen screen(app, type);
    if (processor > 0)
        screen.showProcessorNumber(processor);
    screen.fillPage(1);
    screen.exec();
    return !screen.cancelled();
}

} // namespace quellsim
