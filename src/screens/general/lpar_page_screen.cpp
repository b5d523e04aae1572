/*
 * Builds and runs one page of an LPAR table for the type given at construction. buildPage lays out
 * an overhead field, six headers and kRows rows of buttons and fields, with twips positions scaled
 * to pixels. Everything stays hidden until showLpars puts a page of the table on it. storeLpars
 * reads the visible rows back. Paging, delete and repeat call storePage before they change the
 * table for type_ and refill. Field edits mark the model changed, while storeLpars leaves the flag
 * as it found it.
 */
#include "screens/general/lpar_page_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "model/pages.h"
#include "model/row_ops.h"
#include "model/specialty_config.h"
#include "screens/general/edit_commands.h"
#include "screens/general/general_screens.h"
#include "screens/general/multiplier_dialogs.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/lpar_row.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

HelpLines helpLines(std::string first, std::initializer_list<const char*> description) {
    // The second line is a single blank that separates the field name from its description lines.
    HelpLines lines{std::move(first), " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

} // namespace

LparPageScreen::LparPageScreen(AppContext& app, QWidget* parent, int type)
    : DefinitionScreen(app, parent), type_(type) {}

void LparPageScreen::buildPage(const PageDesign& design) {
    // Shared by the fields and several focus handlers below to count an edit.
    auto markChanged = [this] { app_.model.changed = 1; };

    label1_[0] = makeLabelBox("label1", "LPAR Overhead (%):", this);
    setArrayIndex(label1_[0], 0);
    label1_[0]->setGeometry(scaledX(360), scaledY(720), scaledX(design.overheadLabelWidth), scaledY(375));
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

    for (int i = 1; i <= 6; ++i) {
        const PageDesign::Header& h = design.headers[i - 1];
        label1_[i] = makeHeaderBox(this, "label1", QString::fromLatin1(h.text), i);
        label1_[i]->setGeometry(scaledX(h.left), scaledY(1320), scaledX(h.width), scaledY(600));
    }

    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[r];
        // Rows are 360 twips apart from 2040, so row 2 sits at 2760.
        const int top = 2040 + 360 * r;
        auto place = [&](QWidget* w, int left, int width) {
            w->setGeometry(scaledX(left), scaledY(top), scaledX(width), scaledY(375));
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

        // Created in the order the Tab key visits them.
        row.lpdel = button("lpdel", "D", 360, "Select or press the Enter Key to Delete LPAR #",
                           "Field Name => Delete Pushbutton - (LPAR #" + pos,
                           "Description => Click or press enter to delete this LPAR");
        row.lprep = button("lprep", "R", 720, "Select or press the Enter Key to Repeat LPAR #",
                           "Field Name => Repeat Pushbutton - (LPAR #" + pos,
                           "Description => Click or press enter to replicate this LPAR");
        // The Select button exists only where the design asks for it, and later code checks lpsel
        // for null.
        if (design.selectButton)
            row.lpsel = button("lpsel", "S", 1080, "Select or press the Enter Key to Select LPAR #",
                               "Field Name => Select Pushbutton - (LPAR #" + pos,
                               "Description => Click or press enter to select this LPAR");
        row.LPNUM = makeLabelBox("LPNUM", QString(), this);
        setArrayIndex(row.LPNUM, r);
        row.LPNUM->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // As tall as the row's fields and level with them: its text is centred in its box as
        // theirs is, so the number stands on the line of the LPAR it numbers.
        place(row.LPNUM, design.numberLeft, 492);
        // Without design.nameHelp the name field gets an empty help function.
        std::function<HelpLines()> nameHelp;
        if (design.nameHelp)
            nameHelp = [this, r] {
                // This reads LPNUM at the moment help is asked for, so it gives the LPAR number
                // rather than the row's place on the page.
                return helpLines("Field Name =>LPAR Name - (LPAR #" + rows_[r].LPNUM->text().toStdString() +
                                     ")",
                                 {"Description => Name Assigned to this LPAR"});
            };
        row.lpnm = field("lpnm", 16, false, design.nameLeft, 1815, std::move(nameHelp));
        row.LCPUNUM = field("LCPUNUM", 5, true, design.cpusLeft, 732, [pos] {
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
        row.LPMIPS = field("LPMIPS", 8, true, 7440, 972, [pos, range = design.mipsRangeLine] {
            return helpLines(
                "Field Name => MIPS - (LPAR #" + pos,
                {"Description => The total amount of MIPS that represent the workloads in this LPAR.", range,
                 "LPAR # 1. The MIPS consumed by the model is dynamically calculated by the model."});
        });
        row.capping = new OptionPair(this, r);
        place(row.capping, 8880, 1212);
        row.capping->yes()->setGeometry(scaledX(240), 0, scaledX(480), scaledY(375));
        row.capping->no()->setGeometry(scaledX(720), 0, scaledX(480), scaledY(375));
        // Choosing Yes or No marks the model changed before cappingChosen is called.
        connect(row.capping, &OptionPair::chosen, this, [this, r](bool yes) {
            app_.model.changed = 1;
            cappingChosen(r, yes);
        });

        auto* cpus = FieldConventions::of(row.LCPUNUM);
        // Entering the logical CP field enables the Edit menu, and leaving it passes the field to
        // capLogicalCpus.
        connect(cpus, &FieldConventions::gotFocus, this, [this] { setEditMenuEnabled(app_, true); });
        connect(cpus, &FieldConventions::lostFocus, this,
                [this, edit = row.LCPUNUM] { capLogicalCpus(edit); });
        // Moving into the weight of any row but the first counts as an edit.
        if (r > 0) {
            connect(FieldConventions::of(row.lpwt), &FieldConventions::gotFocus, this, markChanged);
            if (design.mipsFocusCountsAsEdit)
                connect(FieldConventions::of(row.LPMIPS), &FieldConventions::gotFocus, this, markChanged);
        }
        connect(row.lpdel, &QPushButton::clicked, this, [this, r] { deleteRow(r); });
        connect(row.lprep, &QPushButton::clicked, this, [this, r] { repeatRow(r); });
        if (row.lpsel)
            connect(row.lpsel, &QPushButton::clicked, this, [this, r] { selectRow(r); });
        // The multiplier opens for the LPAR number the row shows. It gets a lookup from LPAR
        // number to MIPS field, which yields null for an LPAR not on the page.
        connect(row.mult, &QPushButton::clicked, this, [this, r, edit = design.multiplierCountsAsEdit] {
            openLparMultiplier(app_, this, type_, r, valInt16(rows_[r].LPNUM->text()),
                               [this](int number) { return mipsFieldOf(number); });
            if (edit)
                app_.model.changed = 1;
        });

        // Every row starts hidden, and lpsel may be null, so it is skipped.
        for (QWidget* w : {static_cast<QWidget*>(row.lpdel), static_cast<QWidget*>(row.lprep),
                           static_cast<QWidget*>(row.lpsel), static_cast<QWidget*>(row.LPNUM),
                           static_cast<QWidget*>(row.lpnm), static_cast<QWidget*>(row.LCPUNUM),
                           static_cast<QWidget*>(row.lpwt), static_cast<QWidget*>(row.mult),
                           static_cast<QWidget*>(row.LPMIPS), static_cast<QWidget*>(row.capping)})
            if (w)
                w->setHidden(true);
    }

    const int buttonTop = 2040 + 360 * kRows;
    back_ = makeScreenButton(this, "back", "Back");
    back_->setGeometry(scaledX(design.nameLeft), scaledY(buttonTop), scaledX(852), scaledY(252));
    next_ = makeScreenButton(this, "Next", "Next");
    next_->setGeometry(scaledX(design.nameLeft + 960), scaledY(buttonTop), scaledX(852), scaledY(252));
    back_->setHidden(true);
    next_->setHidden(true);
    // Paging moves by kLparPageRows in either direction.
    connect(back_, &QPushButton::clicked, this, [this] { pageStep(-kLparPageRows); });
    connect(next_, &QPushButton::clicked, this, [this] { pageStep(kLparPageRows); });
}

int LparPageScreen::firstShown() const {
    // Row 0's label carries the page's first LPAR number, so this is meaningful only after
    // showLpars has filled it.
    return valInt16(rows_[0].LPNUM->text());
}

QLineEdit* LparPageScreen::mipsFieldOf(int number) const {
    // Only visible rows match, so a number left on a hidden row is never returned.
    for (const Row& row : rows_)
        if (!row.LPNUM->isHidden() && valInt16(row.LPNUM->text()) == number)
            return row.LPMIPS;
    return nullptr;
}

void LparPageScreen::setLabelTabStops(bool on) {
    for (QWidget* box : label1_)
        setTabStop(box, on);
    for (const Row& row : rows_)
        setTabStop(row.LPNUM, on);
}

void LparPageScreen::showLpars(const LparTable& table, int rowsInUse, int first) {
    const auto showRow = [](std::initializer_list<QWidget*> widgets, bool shown) {
        for (QWidget* w : widgets)
            if (w)
                w->setHidden(!shown);
    };
    // lparPageRows settles the first number actually shown and how many rows it fills, so it may
    // move the first number asked for.
    const PageRows page = lparPageRows(first, rowsInUse);
    for (int r = 0; r < kRows; ++r) {
        const Row& row = rows_[r];
        const bool shown = r < page.shown;
        if (shown) {
            const int n = page.first + r;
            // The table is indexed by the 1-based LPAR number.
            const Lpar& l = table[n];
            row.LPNUM->setText(QString::number(n));
            row.lpnm->setText(qtext(l.name));
            row.LCPUNUM->setText(masked(l.logicalCpus, "#0.00"));
            row.lpwt->setText(masked(l.weight, "####0.0"));
            row.LPMIPS->setText(masked(l.mips, "####0.00"));
            row.capping->choose(l.capped.str() == "Y");
            // Selection highlighting applies only on pages that have a Select button.
            if (row.lpsel) {
                const bool selected = n - 1 == app_.rows.lpar;
                for (QLineEdit* e : {row.lpnm, row.LCPUNUM, row.lpwt, row.LPMIPS})
                    FieldConventions::of(e)->setRowSelected(selected);
            }
            showRow(
                {row.LPNUM, row.lpnm, row.LCPUNUM, row.lpwt, row.capping, row.lpdel, row.lprep, row.lpsel},
                true);
            // LPAR 1 is the modelled partition: the run computes its MIPS.
            showRow({row.LPMIPS, row.mult}, n > 1);
        } else {
            showRow({row.LPNUM, row.lpnm, row.LCPUNUM, row.lpwt, row.LPMIPS, row.capping, row.lpdel,
                     row.lprep, row.mult, row.lpsel},
                    false);
        }
    }
    const LparPageButtons buttons = lparPageButtons(page.first, rowsInUse);
    // The buttons are placed against the name field of the row that lparPageButtons names, or
    // against no field when they are not shown.
    placeLparPageButtons(back_, next_, buttons, buttons.shown ? rows_[buttons.underRow].lpnm : nullptr);
}

void LparPageScreen::storeLpars(double& overhead, LparTable& table, std::optional<int> cpuCap) {
    // Setting a capped CP count below fires textChanged, which marks the model changed, so the
    // flag is restored at the end.
    const std::int16_t changed = app_.model.changed;
    overhead = val(lpohper_->text());
    int n = firstShown();
    // Stops at the first hidden row, at the end of the page, or when the number leaves
    // 1..kMaxLpars. A first number below 1 stores no row.
    for (int r = 0; r < kRows && n >= 1 && n <= kMaxLpars; ++r, ++n) {
        const Row& row = rows_[r];
        if (row.LPNUM->isHidden())
            break;
        Lpar& l = table[n];
        l.logicalCpus = toSingle(val(row.LCPUNUM->text()));
        // Only values above the cap are lowered: 6.5 logical CPs with 4 CPs become 4, and the
        // field shows " 4".
        if (cpuCap && l.logicalCpus > *cpuCap) {
            l.logicalCpus = static_cast<float>(*cpuCap);
            row.LCPUNUM->setText(" " + QString::number(*cpuCap));
        }
        l.weight = toSingle(val(row.lpwt->text()));
        l.mips = val(row.LPMIPS->text());
        l.capped = cappedFlag(row.capping->yesChosen());
        l.name = row.lpnm->text().toStdString();
    }
    app_.model.changed = changed;
}

void LparPageScreen::pageStep(int delta) {
    storePage();
    // lparPageStep gives 0 when no page lies that way, which is answered with a beep.
    const int first = lparPageStep(firstShown(), delta, lparRowsInUse(app_.model, type_));
    if (first == 0) {
        beep(app_);
        return;
    }
    fillPage(first);
}

void LparPageScreen::deleteRow(int r) {
    // The last LPAR row in use cannot be deleted.
    if (lparRowsInUse(app_.model, type_) <= 1) {
        beep(app_);
        return;
    }
    // The page is stored before the table changes, so edits on the page are kept.
    storePage();
    // k is the LPAR number the row shows, not its place on the page.
    const int k = valInt16(rows_[r].LPNUM->text());
    if (!deleteLparRow(app_.model, type_, k)) {
        beep(app_);
        return;
    }
    // rowDeleted is given k so the screen can follow the change.
    rowDeleted(k);
}

void LparPageScreen::repeatRow(int r) {
    // A full table turns a repeat away with a beep before anything is stored.
    if (lparRowsInUse(app_.model, type_) >= kMaxLpars) {
        beep(app_);
        return;
    }
    storePage();
    const int k = valInt16(rows_[r].LPNUM->text());
    if (!repeatLparRow(app_.model, type_, k)) {
        beep(app_);
        return;
    }
    rowRepeated(k);
}

} // namespace quellsim
