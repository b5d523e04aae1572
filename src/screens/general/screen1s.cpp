/*
 * Builds the configuration definition screen: bold caption boxes, the run-parameter and CP fields,
 * three count boxes, and an "S" button that opens a hidden processor grid over the lower fields.
 * The constructor builds the widgets, then wires them, then loads the grid, because the wiring and
 * the grid load both need the widgets in place and the grid sized. A table of rules decides which
 * fields mark the model changed and which events hide the grid. Picking a grid row writes the CPU
 * count, description and speed fields. The description change then stores the description and
 * moves `app_.processors.currentRow`, the 1-based list row the grid follows.
 */
#include "screens/general/screen1s.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "model/count_sync.h"
#include "model/pages.h"
#include "model/row_ops.h"
#include "model/specialty_config.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/processor_grid.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

// Help text is the field name, then a line holding one blank, then each description line in order;
// the grid's help passes two description lines.
HelpLines helpLines(const char* name, std::initializer_list<const char*> description) {
    HelpLines lines{name, " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

// What makes the processor grid hide itself.
enum GridHide { OnChange = 1, OnClick = 2, OnKeyDown = 4 };

} // namespace

// Tab stops and the grid load come after build because they use its caption boxes and the sized
// grid; label tab stops are on only when expandedTab is 1.
Screen1s::Screen1s(AppContext& app, QWidget* parent) : DefinitionScreen(app, parent) {
    setObjectName("screen1s");
    setWindowTitle("Configuration Definition Screen (1 of 3) ");
    applyScreenFont();
    build();
    connectRules();
    setLabelTabStops(app.view.expandedTab == 1);
    loadProcessorGrid();
}

void Screen1s::build() {
    // Each caption box takes slot `i` of label1_ and the same array index, so slots 1 to 11 match
    // the captions; clicking a caption hides the grid.
    auto label = [&](int i, const char* text, int left, int top) {
        label1_[i] = makeLabelBox("label1", text, this);
        setArrayIndex(label1_[i], i);
        // Captions left of 5000 units get 2800 units of width and the right-hand column gets 2700:
        // left 720 gives 2800, left 5760 gives 2700.
        label1_[i]->setGeometry(scaledX(left), scaledY(top), scaledX(left < 5000 ? 2800 : 2700),
                                scaledY(360));
        QFont f = label1_[i]->font();
        f.setBold(true);
        label1_[i]->setFont(f);
        connect(FieldConventions::attach(label1_[i]), &FieldConventions::clicked, this, &Screen1s::hideGrid);
        // A caption longer than its box shows its beginning.
        label1_[i]->setCursorPosition(0);
    };
    // A text field with its object name, length limit and numeric flag, placed in scaled units.
    auto text = [&](const char* name, int maxLength, bool numeric, int left, int top, int width, int height) {
        QLineEdit* edit = makeTextField(this, name, maxLength, numeric);
        edit->setGeometry(scaledX(left), scaledY(top), scaledX(width), scaledY(height));
        return edit;
    };
    // The count boxes and "S" are bold, as the captions and fields are.
    auto bold = [](QWidget* w) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    };
    // A bold count box built by makeCountCombo for the range `from` to `to`.
    auto combo = [&](const char* name, int from, int to, int left, int top) {
        QComboBox* c = makeCountCombo(this, name, from, to);
        bold(c);
        // Wide enough for two digits beside the list arrow whatever the style draws.
        c->setGeometry(scaledX(left), scaledY(top), std::max(scaledX(495), c->sizeHint().width()),
                       c->sizeHint().height());
        return c;
    };
    // Created in Tab order, each caption box just before its field.
    label(1, "Title For This Run:", 720, 360);
    // Wide enough for a title of the full 60 characters of ordinary text.
    title_ = text("TITLE", 60, false, 3600, 360, 6720, 390);
    label(2, "Total Run Time (sec):", 720, 960);
    totime_ = text("TOTIME", 6, true, 3600, 996, 975, 360);
    label(3, "Time Interval (sec):", 720, 1560);
    interval_ = text("INTERVAL", 6, true, 3600, 1560, 975, 360);
    label(4, "# Of Seconds Per Report:", 720, 2160);
    repinterv_ = text("REPINTERV", 6, true, 3600, 2160, 975, 360);
    label(5, "CPU Description:", 720, 2760);
    cpudescr_ = text("cpudescr", 40, false, 3600, 2760, 5055, 390);
    // The "S" button sits at the right end of the description field and opens the grid.
    sel_ = makeScreenButton(this, "sel", "S");
    bold(sel_);
    sel_->setGeometry(scaledX(8640), scaledY(2760), scaledX(375), scaledY(375));
    sel_->setToolTip("Click or press Enter to Select Processor from selection table");
    label(6, "CPU Speed (mips):", 720, 3360);
    cpuspeed_ = text("CPUSPEED", 8, true, 3600, 3396, 975, 360);
    label(10, "# Of CPUs (1-64):", 5760, 3360);
    numcpus_ = combo("numcpus", 1, 64, 8520, 3360);
    label(7, "Page Pack Resp. Time (sec):", 720, 3960);
    pgresp_ = text("PGRESP", 6, true, 3600, 3960, 975, 360);
    label(11, "E-Stor. Resp. Time (sec):", 5760, 3960);
    // Beside its caption, in the column of the CP count.
    esresp_ = text("ESRESP", 8, true, 8520, 3960, 975, 360);
    label(8, "# Of Workloads (1-40):", 720, 4560);
    numwkl_ = combo("numwkl", 1, 40, 3600, 4560);
    label(9, "# Of LPARS (0-60):", 720, 5160);
    numlpars_ = combo("numlpars", 0, 60, 3600, 5160);

    // The grid is made last, in the field column just below the description field, so it covers
    // the fields beneath it; it stays hidden until "S" is clicked.
    cputable_ = new ProcessorGrid(this, app_.scale.fontSize);
    cputable_->setGeometry(scaledX(3600), scaledY(3120), scaledX(5040), scaledY(3495));
    cputable_->hide();
}

// Wires each field from the rules table, then the special cases: the count boxes' list choice and
// lost focus, the description's lookup in the processor list, the "S" button, and the grid's own
// pick and hide handling.
void Screen1s::connectRules() {
    auto markChanged = [this] { app_.model.changed = 1; };
    // One field's wiring: whether text changes or key presses mark the model changed, which
    // GridHide events hide the grid, and its help lines.
    struct FieldRules {
        QWidget* widget;
        bool marksOnChange, marksOnKeyPress;
        int hides;
        HelpLines help;
    };
    const FieldRules rules[] = {
        {title_, true, false, OnChange | OnClick,
         helpLines("Field Name =>TITLE FOR THIS RUN", {"Description => Descriptive Title for this Model"})},
        {totime_, true, true, OnChange | OnClick | OnKeyDown,
         helpLines("Field Name =>TOTAL RUN TIME",
                   {"Description => The total amount of time in seconds that will be simulated."})},
        {interval_, true, false, OnChange | OnClick,
         helpLines("Field Name =>TIME INTERVAL",
                   {"Description => The smallest increment of time used by the simulator"})},
        {repinterv_, true, false, OnChange | OnClick,
         helpLines("Field Name =># OF SECONDS PER REPORT",
                   {"Description => # of simulated seconds before the status report is updated"})},
        {cpudescr_, false, false, 0,
         helpLines("Field Name =>CPU DESCRIPTION", {"Description => Description of CPU being modeled"})},
        {cpuspeed_, false, true, OnKeyDown,
         helpLines("Field Name =>CPU SPEED (mips)", {"Description => MIPS rating (Millions of Instructions "
                                                     "Per Second) for the CPU (Single CP MIPS)"})},
        {numcpus_, false, true, OnClick | OnKeyDown,
         helpLines("Field Name =># OF CPUs (1-64)",
                   {"Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."})},
        {pgresp_, true, false, OnChange | OnClick,
         helpLines("Field Name =>PAGE PACK RESP. TIME",
                   {"Description => The average response time (sec) to resolve a page fault from dasd"})},
        {esresp_, false, true, OnClick | OnKeyDown,
         helpLines(
             "Field Name =>E-STOR RESP. TIME",
             {"Description => The average time (sec) to move a page (4K block) between E-Stor and C-Stor"})},
        {numwkl_, false, true, OnClick | OnKeyDown,
         helpLines("Field Name =># OF WORKLOADS",
                   {"Description => The # of workloads that will be modeled"})},
        {numlpars_, false, true, OnClick | OnKeyDown,
         helpLines("Field Name =># OF LPARS (0-60)",
                   {"Description => The # of LPARS to be modeled. A value of 0 means no LPAR modeling."})},
    };
    // The help lambda captures its own copy of the rule's lines, so it stays valid after the rules
    // array goes out of scope.
    for (const auto& rule : rules) {
        auto* conv = FieldConventions::attach(
            rule.widget, [help = rule.help] { return help; }, &app_);
        // Text signals come from the widget itself for a line edit, and from its line edit for a
        // combo box.
        auto* edit = qobject_cast<QLineEdit*>(rule.widget);
        if (auto* c = qobject_cast<QComboBox*>(rule.widget))
            edit = c->lineEdit();
        if (rule.marksOnChange)
            connect(edit, &QLineEdit::textChanged, this, markChanged);
        if (rule.marksOnKeyPress)
            connect(conv, &FieldConventions::keyPress, this, markChanged);
        if (rule.hides & OnChange)
            connect(edit, &QLineEdit::textChanged, this, &Screen1s::hideGrid);
        if (rule.hides & OnClick)
            connect(conv, &FieldConventions::clicked, this, &Screen1s::hideGrid);
        if (rule.hides & OnKeyDown)
            connect(conv, &FieldConventions::keyDown, this, &Screen1s::hideGrid);
    }
    // Choosing an item from a count list also hides the grid.
    for (QComboBox* c : {numcpus_, numwkl_, numlpars_})
        connect(c, qOverload<int>(&QComboBox::activated), this, &Screen1s::hideGrid);

    // A new description stores its first 18 characters in the configuration. It then looks for
    // list rows with the same description, ignoring trailing blanks. With no break the last match
    // wins: matches at rows 3 and 7 give row 7. No match leaves currentRow as it was. The grid
    // then follows currentRow.
    connect(cpudescr_, &QLineEdit::textChanged, this, [this](const QString& text) {
        hideGrid();
        app_.model.changed = 1;
        app_.model.configuration.cpuDescription = firstCharacters(text.toStdString(), 18);
        const std::string wanted = TrimTrailingBlanks(text.toStdString());
        const ProcessorList& list = app_.processors.all;
        for (int i = 1; i <= list.rowCount(); ++i)
            if (TrimTrailingBlanks(list.row(i).description.str()) == wanted)
                app_.processors.currentRow = i;
        positionGrid();
    });

    // Leaving a count box applies its value through the three LostFocus methods below.
    connect(FieldConventions::of(numcpus_), &FieldConventions::lostFocus, this, &Screen1s::numcpusLostFocus);
    connect(FieldConventions::of(numlpars_), &FieldConventions::lostFocus, this,
            &Screen1s::numlparsLostFocus);
    connect(FieldConventions::of(numwkl_), &FieldConventions::lostFocus, this, &Screen1s::numwklLostFocus);

    FieldConventions::attach(
        sel_,
        [] {
            return helpLines("Field Name => Select Pushbutton",
                             {"Description => Click or press enter to display processor selection table"});
        },
        &app_);
    connect(sel_, &QPushButton::clicked, this, &Screen1s::showGrid);

    auto* grid = FieldConventions::attach(
        cputable_,
        [] {
            return helpLines("Field Name => Processor Selection Table",
                             {"Description => Select Processor from table by moving cursor to desired model,",
                              "then press the space bar to select processor."});
        },
        &app_);
    // The grid hides when it loses focus; Space, on release, picks the current row, and a click
    // picks the clicked row.
    connect(grid, &FieldConventions::lostFocus, this, &Screen1s::hideGrid);
    connect(grid, &FieldConventions::keyUp, this, [this](int key) {
        if (key == Qt::Key_Space)
            pickProcessor(cputable_->currentRow());
    });
    connect(cputable_, &QTableWidget::cellClicked, this, [this](int row, int) { pickProcessor(row); });
}

// The current row starts at 1 and becomes the last list row whose description, with trailing
// blanks removed, equals the configuration's trimmed description.
void Screen1s::loadProcessorGrid() {
    const ProcessorList& list = app_.processors.all;
    static_cast<ProcessorGrid*>(cputable_)->load(list);
    app_.processors.currentRow = 1;
    const std::string wanted = app_.model.configuration.cpuDescription.trimmed();
    for (int i = 1; i <= list.rowCount(); ++i)
        if (TrimTrailingBlanks(list.row(i).description.str()) == wanted)
            app_.processors.currentRow = static_cast<std::int16_t>(i);
    positionGrid();
}

// currentRow is a 1-based list row and grid rows are 0-based, so list row 1 is grid row 0; a
// currentRow of 0, or one past the grid's rows, changes nothing.
void Screen1s::positionGrid() {
    const int row = app_.processors.currentRow - 1;
    if (row < 0 || row >= cputable_->rowCount())
        return;
    cputable_->setCurrentCell(row, 0);
    cputable_->scrollToItem(cputable_->item(row, 0), QAbstractItemView::PositionAtTop);
}

// Raising puts the grid above the fields it overlaps, and focus lets its Space and lost-focus
// handlers act.
void Screen1s::showGrid() {
    cputable_->show();
    cputable_->raise();
    cputable_->setFocus(Qt::OtherFocusReason);
}

void Screen1s::hideGrid() {
    cputable_->hide();
}

// `gridRow` is 0-based, and a row outside the grid does nothing. The free function
// quellsim::pickProcessor is named in full because the unqualified name would find this member.
// When it gives nothing, the grid just hides.
void Screen1s::pickProcessor(int gridRow) {
    if (gridRow < 0 || gridRow >= cputable_->rowCount())
        return;
    // Everything the pick writes comes from the row picked, read before the description
    // change moves the grid to the last row carrying the same description.
    const auto picked = quellsim::pickProcessor(cputable_->item(gridRow, 0)->text().toStdString(),
                                                cputable_->item(gridRow, 1)->text().toStdString(),
                                                cputable_->item(gridRow, 2)->text().toStdString());
    if (!picked) {
        hideGrid();
        return;
    }
    const QString cpus = qtext(picked->cpuCountText);
    // The description field gets only the first 12 characters of the processor cell.
    const QString description = cputable_->item(gridRow, 0)->text().left(12);
    numcpus_->setEditText(cpus);
    // This fires the description handler above, which stores the text, marks the model changed and
    // moves the grid to the last row with that description.
    cpudescr_->setText(description);
    cpuspeed_->setText(masked(picked->cpuSpeed, "#####.00"));
    hideGrid();
    // The picked row is then made current and put at the top again.
    cputable_->setCurrentCell(gridRow, 0);
    cputable_->scrollToItem(cputable_->item(gridRow, 0), QAbstractItemView::PositionAtTop);
}

// Slot 0 of label1_ is never filled, so only slots 1 to 11 are touched.
void Screen1s::setLabelTabStops(bool on) {
    for (int i = 1; i <= 11; ++i)
        setTabStop(label1_[i], on);
}

// Focus on the screen itself hides the grid and turns the Edit menu off.
void Screen1s::focusInEvent(QFocusEvent* event) {
    DefinitionScreen::focusInEvent(event);
    hideGrid();
    setEditMenuEnabled(app_, false);
}

// A click on the screen outside its fields hides the grid.
void Screen1s::mousePressEvent(QMouseEvent* event) {
    DefinitionScreen::mousePressEvent(event);
    hideGrid();
}

// When the reading was clamped, the clamped count is written back into the box, with a count of 1
// shown as " 1".
void Screen1s::numcpusLostFocus() {
    const CountReading typed = readCpuCountBox(numcpus_->currentText().toStdString());
    if (typed.clamped)
        numcpus_->setEditText(typed.count == 1 ? " 1" : QString::number(typed.count));
    // Only LPARs with more logical CPs than the CPs entered are touched; leaving the box with a
    // count that lowers nothing stores nothing, so a value typed on the LPAR page stays as typed.
    auto& cfg = app_.model.configuration;
    // The loops never go past kMaxLpars, however large lparRows is.
    const int rows = std::min<int>(cfg.lparRows, kMaxLpars);
    const float cpus = typed.count;
    // True when any LPAR from 1 to rows has more logical CPs than the count.
    auto above = [&] {
        for (int i = 1; i <= rows; ++i)
            if (cpus < app_.model.lpars[i].logicalCpus)
                return true;
        return false;
    };
    if (!above())
        return;
    auto* lparScreen = app_.screens->get<Screen3s>();
    // Logical CPs typed on the LPAR page count too: store them before lowering.
    StoreLparScreenPage(app_);
    // Each LPAR keeps the smaller of its logical CPs and the count: with 4 CPs, 6 becomes 4 and 3
    // stays 3.
    for (int i = 1; i <= rows; ++i)
        app_.model.lpars[i].logicalCpus = std::min(app_.model.lpars[i].logicalCpus, cpus);
    // The LPAR page is refilled from 1 when it shows the first page or there are fewer than 16
    // LPARs, otherwise from 16.
    FillLparScreenPage(app_, lparScreen->firstShown() == 1 || cfg.lparRows < 16 ? 1 : 16);
}

void Screen1s::numlparsLostFocus() {
    applyLparCountBox(app_);
}

void Screen1s::numwklLostFocus() {
    applyWorkloadCountBox(app_);
}

} // namespace quellsim
