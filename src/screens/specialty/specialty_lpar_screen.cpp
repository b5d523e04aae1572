#include "screens/specialty/specialty_lpar_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/pages.h"
#include "model/row_ops.h"
#include "model/specialty_config.h"
#include "screens/general/edit_commands.h"
#include "screens/general/field_conventions.h"
#include "screens/general/general_screens.h"
#include "screens/general/multiplier_dialogs.h"
#include "screens/general/screen_text.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/label_box.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

HelpLines helpLines(std::string first, std::initializer_list<const char*> description) {
    HelpLines lines{std::move(first), " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

} // namespace

SpecialtyLparScreen::SpecialtyLparScreen(AppContext& app, QWidget* parent, int type)
    : DefinitionScreen(app, parent), type_(type) {
    const bool xeta = type == kXetaType;
    setObjectName(xeta ? "xlparscr" : "ylparscr");
    setWindowTitle(xeta ? "XETA LPAR Definition Screen" : "YOTA LPAR Definition Screen");
    applyScreenFont();
    build();
    setLabelTabStops(false);
    // "N" chosen in the first row of the general LPAR screen is chosen in the first XETA row too.
    if (xeta && app.screens)
        connect(app.screens->get<Screen3s>(), &Screen3s::firstRowUncapped, this,
                [this] { rows_[0].capping->choose(false); });
}

void SpecialtyLparScreen::build() {
    auto markChanged = [this] { app_.model.changed = 1; };

    label1_[0] = makeLabelBox("label1", "LPAR Overhead (%):", this);
    setArrayIndex(label1_[0], 0);
    label1_[0]->setGeometry(scaledX(360), scaledY(720), scaledX(2412), scaledY(375));
    lpohper_ = makeTextField(this, "lpohper", 3, true);
    lpohper_->setGeometry(scaledX(2880), scaledY(720), scaledX(615), scaledY(375));
    FieldConventions::attach(
        lpohper_,
        [] {
            return helpLines(
                "Field Name => LPAR OVERHEAD (%)",
                {"Description => The % overhead due to running LPAR mode. The MIPS specified on the",
                 "Configuration Definition Screen will be reduced by this % when the simulator starts."});
        },
        &app_);
    connect(lpohper_, &QLineEdit::textChanged, this, markChanged);

    struct HeaderDesign {
        const char* text;
        int left, width;
    } headers[6] = {{"\nDel/Rep", 360, 1212},    {" \nLPAR Name", 2160, 1815},
                    {" \n#  LCPUs", 4440, 1095}, {"Weighting\nFactor", 5760, 1452},
                    {" \nMIPS", 7440, 972},      {"Capping\nYes    No", 8880, 1212}};
    for (int i = 1; i <= 6; ++i) {
        label1_[i] = makeHeaderBox(this, "label1", QString::fromLatin1(headers[i - 1].text), i);
        label1_[i]->setGeometry(scaledX(headers[i - 1].left), scaledY(1320), scaledX(headers[i - 1].width),
                                scaledY(600));
    }

    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[r];
        const int top = 2040 + 360 * r;
        auto place = [&](QWidget* w, int left, int width, int height = 375, int down = 0) {
            w->setGeometry(scaledX(left), scaledY(top + down), scaledX(width), scaledY(height));
        };
        // Help lines and tool tips number the row by its place on the page, with a leading blank.
        const std::string pos = " " + std::to_string(r + 1) + ")";
        auto button = [&](const char* name, const char* caption, int left, const char* tip, std::string first,
                          const char* description) {
            QPushButton* b = makeScreenButton(this, name, caption, r);
            place(b, left, 255);
            b->setToolTip(QString::fromLatin1(tip) + " " + QString::number(r + 1));
            FieldConventions::attach(
                b, [first = std::move(first), description] { return helpLines(first, {description}); },
                &app_);
            return b;
        };
        auto field = [&](const char* name, int maxLength, bool numeric, int left, int width,
                         std::function<HelpLines()> help) {
            QLineEdit* edit = makeTextField(this, name, maxLength, numeric, r);
            place(edit, left, width);
            FieldConventions::attach(edit, std::move(help), &app_);
            connect(edit, &QLineEdit::textChanged, this, markChanged);
            return edit;
        };

        row.lpdel = button("lpdel", "D", 360, "Select or press the Enter Key to Delete LPAR #",
                           "Field Name => Delete Pushbutton - (LPAR #" + pos,
                           "Description => Click or press enter to delete this LPAR");
        row.lprep = button("lprep", "R", 720, "Select or press the Enter Key to Repeat LPAR #",
                           "Field Name => Repeat Pushbutton - (LPAR #" + pos,
                           "Description => Click or press enter to replicate this LPAR");
        row.LPNUM = makeLabelBox("LPNUM", QString(), this);
        setArrayIndex(row.LPNUM, r);
        row.LPNUM->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(row.LPNUM, 1560, 492, 288, 120);
        // The name has no field help, and Enter passes through it.
        row.lpnm = field("lpnm", 16, false, 2160, 1815, {});
        row.LCPUNUM = field("LCPUNUM", 5, true, 4440, 732, [pos] {
            return helpLines("Field Name => # OF LCPUs - (LPAR #" + pos,
                             {"Description => # of logical CPUs allocated to this LPAR"});
        });
        row.lpwt = field("lpwt", 7, true, 5760, 855, [pos] {
            return helpLines("Field Name => WEIGHTING FACTOR - (LPAR #" + pos,
                             {"Description => The Weighting Factor for this LPAR"});
        });
        row.mult = button(
            "mult", "x", 7080, "Select or press the Enter Key to Display Multiplication Screen for LPAR #",
            "Field Name => Multiply Pushbutton - (LPAR #" + pos,
            "Description => Click or press enter to display multiplication screen for this LPAR");
        row.LPMIPS = field("LPMIPS", 8, true, 7440, 972, [pos] {
            return helpLines(
                "Field Name => MIPS - (LPAR #" + pos,
                {"Description => The total amount of MIPS that represent the workloads in this LPAR.",
                 "MIPS can only be entered for LPARS # 2 thru 15. The model always runs as",
                 "LPAR # 1. The MIPS consumed by the model is dynamically calculated by the model."});
        });
        row.capping = new OptionPair(this, r);
        place(row.capping, 8880, 1212);
        row.capping->yes()->setGeometry(scaledX(240), 0, scaledX(480), scaledY(375));
        row.capping->no()->setGeometry(scaledX(720), 0, scaledX(480), scaledY(375));
        connect(row.capping, &OptionPair::chosen, this, markChanged);

        auto* cpus = FieldConventions::of(row.LCPUNUM);
        connect(cpus, &FieldConventions::gotFocus, this, [this] { setEditMenuEnabled(this, true); });
        connect(cpus, &FieldConventions::lostFocus, this,
                [this, edit = row.LCPUNUM] { capLogicalCpus(edit); });
        // Moving into the weight or MIPS of any row but the first counts as an edit.
        if (r > 0) {
            connect(FieldConventions::of(row.lpwt), &FieldConventions::gotFocus, this, markChanged);
            connect(FieldConventions::of(row.LPMIPS), &FieldConventions::gotFocus, this, markChanged);
        }
        connect(row.lpdel, &QPushButton::clicked, this, [this, r] { deleteRow(r); });
        connect(row.lprep, &QPushButton::clicked, this, [this, r] { repeatRow(r); });
        connect(row.mult, &QPushButton::clicked, this, [this, r] {
            openLparMultiplier(app_, this, type_, r, valInt16(rows_[r].LPNUM->text()),
                               [this](int number) { return mipsFieldOf(number); });
            // Opening the dialog counts as an edit, whatever the dialog's outcome.
            app_.model.changed = 1;
        });

        for (QWidget* w : {static_cast<QWidget*>(row.lpdel), static_cast<QWidget*>(row.lprep),
                           static_cast<QWidget*>(row.LPNUM), static_cast<QWidget*>(row.lpnm),
                           static_cast<QWidget*>(row.LCPUNUM), static_cast<QWidget*>(row.lpwt),
                           static_cast<QWidget*>(row.mult), static_cast<QWidget*>(row.LPMIPS),
                           static_cast<QWidget*>(row.capping)})
            w->setHidden(true);
    }

    back_ = makeScreenButton(this, "back", "Back");
    back_->setGeometry(scaledX(2160), scaledY(2040 + 360 * kRows), scaledX(852), scaledY(252));
    next_ = makeScreenButton(this, "Next", "Next");
    next_->setGeometry(scaledX(3120), scaledY(2040 + 360 * kRows), scaledX(852), scaledY(252));
    back_->setHidden(true);
    next_->setHidden(true);
    connect(back_, &QPushButton::clicked, this, [this] { pageStep(-kLparPageRows); });
    connect(next_, &QPushButton::clicked, this, [this] { pageStep(kLparPageRows); });
}

QLineEdit* SpecialtyLparScreen::mipsFieldOf(int number) const {
    for (const Row& row : rows_)
        if (!row.LPNUM->isHidden() && valInt16(row.LPNUM->text()) == number)
            return row.LPMIPS;
    return nullptr;
}

int SpecialtyLparScreen::firstShown() const {
    return valInt16(rows_[0].LPNUM->text());
}

void SpecialtyLparScreen::setLabelTabStops(bool on) {
    for (QWidget* box : label1_)
        setTabStop(box, on);
    for (const Row& row : rows_)
        setTabStop(row.LPNUM, on);
}

void SpecialtyLparScreen::capLogicalCpus(QLineEdit* edit) {
    // Never more logical CPs than the CPs typed on the type's configuration screen. A count
    // box that holds no count (empty, or a text that is no number) caps nothing: it does not
    // mean no CPs.
    const double cpus = val(specialtyConfigScreen(app_, type_)->numcpus()->currentText());
    if (cpus >= 1 && val(edit->text()) > cpus)
        edit->setText(masked(cpus, "##.#0"));
}

void SpecialtyLparScreen::showRowCount() {
    const SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    SpecialtyConfigScreen* config = specialtyConfigScreen(app_, type_);
    config->setCountText(config->numlpars(), masked(cfg.lparRows, "#0"));
}

void SpecialtyLparScreen::pageStep(int delta) {
    StoreSpecialtyLparScreenPage(app_, type_);
    const int first = lparPageStep(firstShown(), delta, specialtyConfiguration(app_.model, type_).lparRows);
    if (first == 0) {
        beep(app_);
        return;
    }
    FillSpecialtyLparScreenPage(app_, type_, first);
}

void SpecialtyLparScreen::deleteRow(int r) {
    SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    if (cfg.lparRows <= 1) {
        beep(app_);
        return;
    }
    StoreSpecialtyLparScreenPage(app_, type_);
    const int k = valInt16(rows_[r].LPNUM->text());
    if (!deleteLparRow(app_.model, type_, k)) {
        beep(app_);
        return;
    }
    followLparDelete(app_, type_, k);
    showRowCount();
    int first = firstShown();
    if (first > cfg.lparRows)
        first -= kLparPageRows;
    FillSpecialtyLparScreenPage(app_, type_, first);
}

void SpecialtyLparScreen::repeatRow(int r) {
    SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    if (cfg.lparRows >= kMaxLpars) {
        beep(app_);
        return;
    }
    StoreSpecialtyLparScreenPage(app_, type_);
    const int k = valInt16(rows_[r].LPNUM->text());
    if (!repeatLparRow(app_.model, type_, k)) {
        beep(app_);
        return;
    }
    followLparInsert(app_, type_, k + 1);
    showRowCount();
    FillSpecialtyLparScreenPage(app_, type_, firstShown());
}

} // namespace quellsim
