/*
 * Builds the modal inclusion dialog's widgets once, then shows one list at a time. fill lays an
 * InclusionList onto the fixed rows, hiding the unused ones, and records how many rows it showed
 * in shown_. choices reads the Y/N pairs of those rows back. fill has to run before the dialog is
 * shown and before choices is read, since choices sizes its answer from shown_.
 */
#include "multiimage/ui/incllpar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/option_pair_layout.h"

namespace quellsim {

Incllpar::Incllpar(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("incllpar");
    setWindowTitle("Select LPARs ");
    setModal(true);
    // A font size of 0 or below leaves the dialog on the font it inherits.
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    // expandedTab equal to 1 is passed to every caption and number box as its tab-stop setting;
    // any other value passes false.
    const bool expanded = app_.view.expandedTab == 1;
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    title_ = makeLabelBox("title", "", this);
    proctype_ = makeLabelBox("proctype", "General Purpose CPs", this);
    setTextColour(proctype_, normalTextColour());
    top->addWidget(title_, 3);
    top->addWidget(proctype_, 1);
    outer->addLayout(top);

    // label1_ holds ten captions: index 9 is the note above the grid, 0 is row 1's "by default",
    // and 1..8 are the header pairs of the four columns, with odd indexes "LPAR Name" and even
    // ones "Include (Y/N)".
    label1_[9] = makeLabelBox("label1", "", this);
    label1_[0] = makeLabelBox("label1", "by default", this);
    for (int i = 1; i <= 8; ++i)
        label1_[i] = makeLabelBox("label1", i % 2 == 1 ? "LPAR Name" : "Include (Y/N)", this);
    for (int i = 0; i < 10; ++i) {
        setArrayIndex(label1_[i], i);
        setTabStop(label1_[i], expanded);
    }
    outer->addWidget(label1_[9]);
    label1_[9]->setText("These LPARs will not be modeled. They will be represented as MIPS consumed");
    setTextColour(label1_[9], focusTextColour());
    auto* second = makeLabelBox("label1note", "Do not include the same LPAR more than once", this);
    setTextColour(second, focusTextColour());
    outer->addWidget(second);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    // Four columns of names and their pairs share the width of a 1024-pixel screen; the number
    // box's leading blank keeps a column apart from the one before it.
    grid->setHorizontalSpacing(2);
    // Column c's headers stand over grid columns 3c+1 and 3c+2, its names and pairs. Grid column
    // 3c holds the numbers and has no header.
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(label1_[2 * c + 1], 0, 3 * c + 1);
        grid->addWidget(label1_[2 * c + 2], 0, 3 * c + 2);
    }
    // Row index i goes to column i/15 and grid row i%15+1, below the header row. Index 20 (LPAR
    // 21) lands in the second column, grid row 6.
    for (int i = 0; i < kRows; ++i) {
        const int c = i / 15;
        const int r = i % 15 + 1;
        number_[i] = makeLabelBox("LPNUM", "", this);
        setArrayIndex(number_[i], i);
        setTabStop(number_[i], expanded);
        name_[i] = makeLabelBox("lpnm", "", this);
        setArrayIndex(name_[i], i);
        setTextColour(name_[i], normalTextColour());
        pair_[i] = new OptionPair(this, i);
        layOutSideBySide(pair_[i]);
        // Every pair starts on N.
        pair_[i]->choose(false);
        grid->addWidget(number_[i], r, 3 * c);
        grid->addWidget(name_[i], r, 3 * c + 1);
        grid->addWidget(pair_[i], r, 3 * c + 2);
        // Number boxes are sized for " 00", a blank and two digits, and may grow by at most 4
        // pixels beyond that.
        fitBoxToText(number_[i], " 00");
        number_[i]->setMaximumWidth(boxWidthFor(number_[i], " 00") + 4);
    }
    // Row 1 shows "by default" where its pair would stand.
    grid->addWidget(label1_[0], 1, 2);
    // Every caption gets the room its text needs at the dialog's font.
    for (QLineEdit* box : label1_)
        fitBoxToText(box, box->text());
    fitBoxToText(second, second->text());
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = makeScreenButton(this, "Command1", "OK");
    QPushButton* help = makeScreenButton(this, "help", "Help");
    buttons->addWidget(ok);
    buttons->addWidget(help);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Help opens the "Include " category, trailing blank included, over this dialog.
    connect(help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "Include ", this); });
}

void Incllpar::fill(const InclusionList& list) {
    // A list longer than kRows is cut to kRows. shown_ also fixes how many entries choices()
    // returns.
    shown_ = std::min<int>(static_cast<int>(list.names.size()), kRows);
    for (int i = 0; i < kRows; ++i) {
        const bool shown = i < shown_;
        number_[i]->setVisible(shown);
        name_[i]->setVisible(shown);
        if (shown) {
            // The number text is a blank and the 1-based LPAR number: index 6 shows " 7".
            number_[i]->setText(" " + QString::number(i + 1));
            name_[i]->setText(QString::fromStdString(list.names[i]));
            fitBoxToText(name_[i], name_[i]->text());
        }
        // Row 1's pair stays hidden, so the "by default" caption in the same grid cell shows
        // instead. Its choice is forced to N whatever the preset holds. Hidden rows are set to N
        // as well, so a short list after a long one keeps no stale Y.
        pair_[i]->setVisible(shown && i > 0);
        pair_[i]->choose(shown && i > 0 && list.preset[i]);
    }
    title_->setText(QString::fromStdString(list.title));
    proctype_->setText(QString::fromStdString(list.processorType));
    fitBoxToText(title_, title_->text());
    fitBoxToText(proctype_, proctype_->text());
    setTextColour(proctype_, list.processorTypeRed ? focusTextColour() : normalTextColour());
    // Headers of columns 2–4 show only when those columns hold rows. 20 rows give (20-1)/15+1 = 2
    // columns: the second column's headers show, the third and fourth hide, and the first always
    // shows. An empty list leaves the headers as the previous fill set them.
    const int n = shown_;
    if (n >= 1 && n <= 60) {
        const int columns = (n - 1) / 15 + 1;
        for (int c = 1; c < 4; ++c) {
            label1_[2 * c + 1]->setVisible(c < columns);
            label1_[2 * c + 2]->setVisible(c < columns);
        }
    }
}

// There is one entry per shown row. Entry 0 is always false, since LPAR 1 carries no choice.
std::vector<bool> Incllpar::choices() const {
    std::vector<bool> chosen(static_cast<std::size_t>(shown_), false);
    for (int i = 1; i < shown_; ++i)
        chosen[static_cast<std::size_t>(i)] = pair_[i]->yesChosen();
    return chosen;
}

} // namespace quellsim
