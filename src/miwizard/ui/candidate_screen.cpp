/*
 * Builds the dialog that the three wizard processor screens share. The constructor creates kRows
 * rows and places them on a grid layout under a heading row, adds one hidden processor grid of the
 * screen's type, and adds OK, which accepts the dialog. An "S" button stores its row in the shared
 * app_.wizard.gridTargetRow and opens the grid. The grid's picked signal comes back to pick, which
 * fills that row. Subclasses add the title and column headings after construction through addTitle
 * and addHeading. Any click on the background, or a key typed in a speed or count field, hides the
 * grid.
 */
#include "miwizard/ui/candidate_screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "model/processor_table.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/option_pair_layout.h"
#include "shell/program_commands.h"
#include "shell/screen_registry.h"
#include "shell/wizard_processor_grid.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_lpar_page.h"

namespace quellsim {

namespace {

// The longest texts the row fields are made for: a typed description of 40 characters, a
// speed of 8 and a count of 2.
const QString kWidestDescription = QStringLiteral("Q334-V20 XETA MODEL 4");
const QString kWidestSpeed = QStringLiteral("99999.00");
const QString kWidestCount = QStringLiteral("64");

} // namespace

CandidateProcessorScreen::CandidateProcessorScreen(AppContext& app, int type, const QString& name,
                                                   const QString& title, QWidget* parent)
    : QDialog(parent), app_(app), type_(type) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    // On the grey of the program's screens, in bold; the grid keeps its plain font.
    applyScreenLook(this, app_);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    const bool general = type_ == kGeneralType;
    // In expanded-tab mode the row numbers and caption boxes become tab stops, so the keyboard can
    // reach them.
    const bool expanded = app_.view.expandedTab == 1;

    outer_ = new QVBoxLayout(this);
    auto* outer = outer_;
    auto* body = new QHBoxLayout;
    list_ = new QGridLayout;
    list_->setVerticalSpacing(2);
    using Lines = std::function<HelpLines()>;
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[static_cast<std::size_t>(r)];
        const std::string number = blankLedNumber(r + 1);
        // Each row's help is a function that returns a copy of three fixed lines. The lines hold
        // that row's number, captured by value, so the help still works after the loop ends.
        auto help = [number](const std::string& first, const std::string& description) -> Lines {
            HelpLines l{first + number + ")", " ", description};
            return [l] { return l; };
        };
        // The candidate list gives each row Delete and Repeat buttons. A choice screen gives each
        // row a Y/N pair instead, which spans the same two columns.
        if (general) {
            row.del = makeScreenButton(this, "del", "D", r);
            row.rep = makeScreenButton(this, "rep", "R", r);
            row.del->setToolTip(
                QString::fromStdString("Select or press the Enter Key to Delete Processor #" + number));
            row.rep->setToolTip(
                QString::fromStdString("Select or press the Enter Key to Repeat Processor #" + number));
            FieldConventions::attach(row.del,
                                     help("Field Name => Delete Pushbutton - (Processor #",
                                          "Description => Click or press Enter to delete this processor"),
                                     &app_);
            FieldConventions::attach(row.rep,
                                     help("Field Name => Repeat Pushbutton - (Processor #",
                                          "Description => Click or press Enter to replicate this processor"),
                                     &app_);
        } else {
            row.choice = new OptionPair(this, r);
            layOutSideBySide(row.choice);
        }
        // The row-number box shows the 1-based number in red and is kept to the width of "00" plus
        // 4 pixels.
        row.cpunum = makeLabelBox("cpunum", QString::number(r + 1), this);
        setArrayIndex(row.cpunum, r);
        row.cpunum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColour(row.cpunum, Qt::red);
        row.cpunum->setMaximumWidth(boxWidthFor(row.cpunum, "00") + 4);
        setTabStop(row.cpunum, expanded);
        row.CPUDESCR = makeTextField(this, "CPUDESCR", 40, false, r);
        row.sel = makeScreenButton(this, "sel", "S", r);
        row.sel->setToolTip(QString::fromStdString(
            "Select or press the Enter Key to Display Processor Table for Processor #" + number));
        row.CPUSPEED = makeTextField(this, "CPUSPEED", 8, true, r);
        row.NUMCPUS = makeTextField(this, "NUMCPUS", 2, true, r);
        // On choice screens del and rep are null, so only the buttons that exist are narrowed.
        for (QPushButton* b : {row.del, row.rep, row.sel})
            if (b)
                makeLetterButtonNarrow(b);
        fitBoxToText(row.CPUDESCR, kWidestDescription);
        fitBoxToText(row.CPUSPEED, kWidestSpeed);
        fitBoxToText(row.NUMCPUS, kWidestCount);
        FieldConventions::attach(row.CPUDESCR,
                                 help("Field Name =>CPU DESCRIPTION - (Processor #",
                                      "Description => Description of CPU being modeled"),
                                 &app_);
        auto* speed =
            FieldConventions::attach(row.CPUSPEED,
                                     help("Field Name =>CPU SPEED (mips)  - (Processor #",
                                          "Description => MIPS rating (Millions of Instructions Per "
                                          "Second) for the CPU (Single CP MIPS)"),
                                     &app_);
        auto* cpus = FieldConventions::attach(
            row.NUMCPUS,
            help("Field Name =># OF CPUs (1-64)  - (Processor #",
                 "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."),
            &app_);
        // Typing a speed or a count means the grid is not wanted; a description may be typed
        // while the grid is looked at. On the candidate list a click in a count closes the grid
        // too; a choice screen leaves it open until a key is typed there.
        for (FieldConventions* c : {speed, cpus})
            connect(c, &FieldConventions::keyDown, this, [this] { grid_->hide(); });
        if (general)
            connect(cpus, &FieldConventions::clicked, this, [this] { grid_->hide(); });
        // r is captured by value, so each "S" opens the grid for its own row.
        connect(row.sel, &QPushButton::clicked, this, [this, r] { openGrid(r); });

        // Columns: 0 and 1 hold D and R or the Y/N pair, 2 the number, 3 the description, 4 "S", 5
        // the speed and 6 the count. Grid row 0 is left free for the headings, so row r sits on
        // grid row 1 + r.
        int column = 0;
        if (general) {
            list_->addWidget(row.del, 1 + r, column++);
            list_->addWidget(row.rep, 1 + r, column++);
        } else {
            list_->addWidget(row.choice, 1 + r, column, 1, 2);
            column += 2;
        }
        list_->addWidget(row.cpunum, 1 + r, column++);
        list_->addWidget(row.CPUDESCR, 1 + r, column++);
        list_->addWidget(row.sel, 1 + r, column++);
        list_->addWidget(row.CPUSPEED, 1 + r, column++);
        list_->addWidget(row.NUMCPUS, 1 + r, column++);
    }
    // Only the description column takes the extra width.
    list_->setColumnStretch(3, 1);
    // Tab order: row after row, within a row the order of the columns.
    QWidget* previous = nullptr;
    // The tab chain also runs through hidden rows; Qt skips hidden widgets when tabbing, so only
    // the shown rows are reached.
    for (int r = 0; r < kRows; ++r)
        for (QWidget* w : rowControls(r)) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    body->addLayout(list_, 3);

    grid_ = new WizardProcessorGrid(app_, this);
    // The grid's object name depends on the type: "xcputable", "ycputable" or, for the general
    // list, "cputable".
    grid_->setObjectName(type_ == kXetaType ? "xcputable" : type_ == kYotaType ? "ycputable" : "cputable");
    if (general)
        FieldConventions::attach(
            grid_,
            [] {
                return HelpLines{
                    "Field Name => Processor Selection Table", " ",
                    "Description => Select Processor from table by moving cursor to desired model,",
                    "then press the space bar to select processor."};
            },
            &app_);
    connect(grid_, &WizardProcessorGrid::picked, this, &CandidateProcessorScreen::pick);
    outer->addLayout(body);
    outer->addStretch(1);

    ok_ = makeScreenButton(this, "OK", "OK");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // The general grid starts on the model's processor, the XETA and YOTA grids on the
    // specialty processor their rows start with; the whole list fits the grid.
    const ProcessorList& list = processorList();
    // The grid holds the whole list for this type. The shared app_.processors.currentRow is set to
    // the row that lastMatchingProcessorRow finds for the wanted description, and that row is
    // scrolled to the top before the grid is hidden.
    grid_->load(list);
    const std::string wanted = type_ == kGeneralType ? app_.model.configuration.cpuDescription.str()
                                                     : std::string(kWizardSpecialtyProcessor);
    app_.processors.currentRow = static_cast<std::int16_t>(lastMatchingProcessorRow(list, wanted, 1));
    grid_->putAtTop(app_.processors.currentRow, true);
    grid_->hide();

    // Every row starts as the configuration screen's processor as it stands there.
    ProcessorRowText start;
    // If the commands object can report the processor shown on the configuration screen, that text
    // is used. Otherwise the model's own values are formatted, so a speed of 650 gives "650.00".
    const std::optional<ProcessorRowText> shown =
        app_.commands ? app_.commands->shownGeneralProcessor() : std::nullopt;
    if (shown) {
        start = *shown;
    } else {
        const ModelConfiguration& c = app_.model.configuration;
        start = {c.cpuDescription.str(), formatMask(c.cpuSpeed, "###0.00"), formatMask(c.cpuCount, "#####0")};
    }
    for (int r = 0; r < kRows; ++r)
        setRowText(r, start);
    if (!general)
        for (Row& row : rows_) {
            // The row is captured by reference. rows_ is a member array, so the reference stays
            // valid as long as the dialog. Choosing Y enables the row's five fields and choosing N
            // disables them.
            connect(row.choice, &OptionPair::chosen, this, [&row](bool yes) {
                for (QWidget* w : {static_cast<QWidget*>(row.cpunum), static_cast<QWidget*>(row.CPUDESCR),
                                   static_cast<QWidget*>(row.sel), static_cast<QWidget*>(row.CPUSPEED),
                                   static_cast<QWidget*>(row.NUMCPUS)})
                    w->setEnabled(yes);
            });
            row.choice->choose(false);
        }
    // Only the first processorCount rows are shown; the other rows keep their texts.
    showRows(app_.wizard.processorCount);
}

namespace {

// Builds a caption box: a label box with its array index and colour, sized to its text, and a tab
// stop only when asked.
QLineEdit* captionBox(QWidget* parent, int index, const QString& text, const QColor& colour, bool tabStop) {
    QLineEdit* box = makeLabelBox("label1", text, parent);
    setArrayIndex(box, index);
    setTextColour(box, colour);
    fitBoxToText(box, text);
    setTabStop(box, tabStop);
    return box;
}

} // namespace

void CandidateProcessorScreen::hideGridOnClick(QLineEdit* box) {
    // The candidate list's grid closes at a click anywhere else; a choice screen's caption is
    // no background, and its grid stays open.
    if (type_ == kGeneralType)
        connect(FieldConventions::attach(box), &FieldConventions::clicked, this, [this] { grid_->hide(); });
}

void CandidateProcessorScreen::addTitle(int index, const QString& text) {
    // The title is inserted at index 0 of the outer layout, so it lands above the rows even though
    // it is added after construction.
    QLineEdit* box = captionBox(this, index, text, Qt::black, app_.view.expandedTab == 1);
    box->setAlignment(Qt::AlignCenter);
    hideGridOnClick(box);
    outer_->insertWidget(0, box);
}

void CandidateProcessorScreen::addHeading(int index, const QString& text, int column, int span) {
    QLineEdit* box = captionBox(this, index, text, Qt::red, app_.view.expandedTab == 1);
    hideGridOnClick(box);
    // Headings go on grid row 0, over the columns given.
    list_->addWidget(box, 0, column, 1, span);
}

std::vector<QWidget*> CandidateProcessorScreen::rowControls(int r) const {
    // An out-of-range r reads row 0 or the last row rather than leaving the array. The order
    // returned is D and R, or Y and N, followed by the five fields, which is the order the tab
    // chain follows.
    const Row& row = rows_[static_cast<std::size_t>(clampRow(r))];
    std::vector<QWidget*> w;
    if (row.del) {
        w.push_back(row.del);
        w.push_back(row.rep);
    }
    if (row.choice) {
        w.push_back(row.choice->yes());
        w.push_back(row.choice->no());
    }
    for (QWidget* c : {static_cast<QWidget*>(row.cpunum), static_cast<QWidget*>(row.CPUDESCR),
                       static_cast<QWidget*>(row.sel), static_cast<QWidget*>(row.CPUSPEED),
                       static_cast<QWidget*>(row.NUMCPUS)})
        w.push_back(c);
    return w;
}

ProcessorRowText CandidateProcessorScreen::rowText(int r) const {
    const Row& row = this->row(r);
    return {row.CPUDESCR->text().toStdString(), row.CPUSPEED->text().toStdString(),
            row.NUMCPUS->text().toStdString()};
}

void CandidateProcessorScreen::setRowText(int r, const ProcessorRowText& text) {
    const Row& row = this->row(r);
    row.CPUDESCR->setText(QString::fromStdString(text.description));
    row.CPUSPEED->setText(QString::fromStdString(text.speed));
    row.NUMCPUS->setText(QString::fromStdString(text.cpus));
}

// A count of 0 or less hides every row, and a count of kRows or more shows all of them.
void CandidateProcessorScreen::showRows(int count) {
    for (int r = 0; r < kRows; ++r) {
        const bool shown = r < count;
        for (QWidget* w : rowControls(r))
            w->setVisible(shown);
        // The Y/N pair's own widget is shown or hidden along with its buttons.
        if (rows_[static_cast<std::size_t>(r)].choice)
            rows_[static_cast<std::size_t>(r)].choice->setVisible(shown);
    }
}

const ProcessorList& CandidateProcessorScreen::processorList() const {
    // Any type other than XETA or YOTA reads the full processor list.
    return type_ == kXetaType   ? app_.processors.xeta
           : type_ == kYotaType ? app_.processors.yota
                                : app_.processors.all;
}

void CandidateProcessorScreen::mousePressEvent(QMouseEvent* event) {
    // The grid is hidden first, then the dialog's normal click handling runs.
    grid_->hide();
    QDialog::mousePressEvent(event);
}

void CandidateProcessorScreen::openGrid(int r) {
    // The clamped row is stored in shared wizard state before the grid opens at this row's "S"
    // button, so pick knows which row to fill.
    app_.wizard.gridTargetRow = static_cast<std::int16_t>(clampRow(r));
    grid_->open(row(r).sel);
}

void CandidateProcessorScreen::pick(int listRow) {
    // When pickProcessor yields nothing for the list row, the grid still closes and no row
    // changes.
    const std::optional<ProcessorPick> p = pickProcessor(processorList().row(listRow));
    grid_->hide();
    if (!p)
        return;
    // The target row is shared with the other processor screens' "S" buttons; whatever set it,
    // a pick lands on one of this screen's eight rows.
    const Row& row = this->row(app_.wizard.gridTargetRow);
    // The count, description and speed are written from the pick, which overwrites whatever was
    // typed in that row.
    row.NUMCPUS->setText(QString::fromStdString(p->cpuCountText));
    row.CPUDESCR->setText(QString::fromStdString(p->description));
    // From 100,000 MIPS a CP the formatted speed is longer than the field's 8 characters; the
    // field keeps its first 8, which still read as the speed to within a tenth.
    row.CPUSPEED->setText(QString::fromStdString(formatMask(p->cpuSpeed, "#####.00")).left(8));
    // The picked row is scrolled to the top, so the grid reopens on it.
    grid_->putAtTop(listRow, true);
    // Focus moves to the description only if that field is enabled and visible; on a choice screen
    // with N chosen, the row is disabled and focus stays where it is.
    if (row.CPUDESCR->isEnabled() && row.CPUDESCR->isVisible())
        row.CPUDESCR->setFocus(Qt::OtherFocusReason);
}

} // namespace quellsim
