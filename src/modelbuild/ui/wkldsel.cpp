#include "modelbuild/ui/wkldsel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "modelbuild/build_state.h"
#include "modelbuild/ui/build_flow.h"
#include "modelbuild/workload_selection.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/pick_grid.h"
#include "shell/screen_fit.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

// The record of grid row `row`, or null for a row the grid does not have.
WorkloadSelectionRow* slotOf(AppContext& app, int row) {
    const int slot = row - 1;
    if (slot < 0 || slot >= kSelectionGridRows)
        return nullptr;
    return &app.build.selection.rows[static_cast<std::size_t>(slot)];
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row - 1, column, item);
    }
    item->setText(text);
}

// Grid row `row` as its record says: the mark, and the name typed for it.
void drawMark(QTableWidget* grid, const WorkloadSelection& selection, const WorkloadSelectionRow& slot,
              int row) {
    setCell(grid, row, 0, QString::fromStdString(markText(slot)));
    if (slot.typedName)
        setCell(grid, row, nameColumn(selection), QString::fromStdString(*slot.typedName));
}

} // namespace

Wkldsel::Wkldsel(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("WKLDSEL");
    setWindowTitle("Workload Selection Screen");
    setAttribute(Qt::WA_DeleteOnClose);
    applyProgramFont(this, app_);
    const char* titles[4] = {"Date Selected", "CPU % Busy this Image", "Time Selected",
                             "Total Processor % Busy"};
    QLineEdit* label2[5];
    for (int i = 0; i < 4; ++i) {
        label2[i] = makeLabelBox("label2", titles[i], this);
        setArrayIndex(label2[i], i);
        fitBoxToText(label2[i], titles[i]);
    }
    label2[4] = makeLabelBox(
        "label2",
        "Click anywhere on row to select Workloads to Model...After all Workloads selected, click on Build.",
        this);
    setArrayIndex(label2[4], 4);
    fitBoxToText(label2[4], label2[4]->text());
    setTextColour(label2[4], Qt::red);
    auto headerBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
        setTextColour(box, Qt::blue);
        fitBoxToText(box, "0000-00-00 ");
        return box;
    };
    dtsel_ = headerBox("dtsel");
    lcpbsy_ = headerBox("lcpbsy");
    tmsel_ = headerBox("tmsel");
    tcpbsy_ = headerBox("tcpbsy");

    wklds_ = new PickGrid(this);
    wklds_->setObjectName("wklds");
    wklds_->verticalHeader()->hide();
    wklds_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wklds_->setSelectionBehavior(QAbstractItemView::SelectRows);
    wklds_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont gridFont = wklds_->font();
    gridFont.setBold(false);
    wklds_->setFont(gridFont);
    wklds_->installEventFilter(this);
    // The arrows move between the cells; Tab goes on to the buttons, as from any other control
    // (a grid's own Tab would go round its cells for ever, out of reach of Build and Print).
    wklds_->setTabKeyNavigation(false);
    FieldConventions::attach(
        wklds_,
        [] {
            return HelpLines{
                "Field Name => Workload Selection Table", " ",
                "Description => Select Workloads for modeling from this table. Left click anywhere",
                "on row to select workload, or place cursor on row and press the space bar."};
        },
        &app_);
    connect(wklds_, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row + 1); });

    auto* buildButton = makeScreenButton(this, "Command1", "Build");
    buildButton->setToolTip("Builds the Model from Selected Workloads");
    auto* printButton = makeScreenButton(this, "Command3", "Print");
    printButton->setToolTip("Print a copy of this Workload Analysis form to Printer or Disk");
    auto* cancelButton = makeScreenButton(this, "Command2", "Cancel");
    setCancelButton(cancelButton);
    cancelButton->setToolTip("Return to Primary Build Screen");
    auto* helpButton = makeScreenButton(this, "Help", "Help");
    connect(buildButton, &QPushButton::clicked, this, &Wkldsel::build);
    connect(printButton, &QPushButton::clicked, this, &Wkldsel::print);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(helpButton, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "Workload", this); });

    const bool expanded = app_.view.expandedTab != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{wklds_, dtsel_, lcpbsy_, tmsel_, tcpbsy_, label2[0],
                                                      label2[1], label2[2], label2[3], label2[4]})
        setTabStop(w, expanded);

    auto* head = new QGridLayout;
    head->addWidget(label2[0], 0, 0);
    head->addWidget(dtsel_, 0, 1);
    head->addWidget(label2[1], 0, 2);
    head->addWidget(lcpbsy_, 0, 3);
    head->addWidget(label2[2], 1, 0);
    head->addWidget(tmsel_, 1, 1);
    head->addWidget(label2[3], 1, 2);
    head->addWidget(tcpbsy_, 1, 3);
    head->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QWidget* b : std::initializer_list<QWidget*>{buildButton, printButton, cancelButton, helpButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(label2[4]);
    layout->addWidget(wklds_, 1);
    layout->addLayout(buttons);

    // A person starts on the grid: were the focus left to the first button, a Space meant for a
    // row would build at once.
    wklds_->setFocus(Qt::OtherFocusReason);
}

void Wkldsel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The style draws the focus frame only once the keys have moved the focus, and showing a
    // window forgets that they did: this screen shows its focus from the start, so that what a
    // Space would press is seen before it is pressed.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void Wkldsel::showInterval() {
    const IntervalSelection& s = app_.build.interval;
    dtsel_->setText(qtext(s.date.str()));
    tmsel_->setText(qtext(s.time.str()));
    lcpbsy_->setText(masked(s.lparBusyPercent, "##0.00"));
    tcpbsy_->setText(masked(s.totalBusyPercent, "##0.00"));
    setWindowTitle("Workload Selection Screen for " + qtext(s.lparName) + " LPAR");
}

void Wkldsel::toggleMark(int row) {
    if (row < 1 || row > wklds_->rowCount())
        return;
    wklds_->setCurrentCell(row - 1, 0);
    WorkloadSelectionRow* slot = slotOf(app_, row);
    if (!slot)
        return;
    if (!slot->marked) {
        slot->workloadType = "M";
        slot->marked = true;
        slot->typeConfirmed = false;
        drawMark(wklds_, app_.build.selection, *slot, row);
        Seltype dialog(app_, wklds_, row, this);
        centreOnScreen(&dialog);
        dialog.exec();
    } else {
        slot->marked = false;
        drawMark(wklds_, app_.build.selection, *slot, row);
    }
}

void Wkldsel::build() {
    runModelBuild(app_, *this);
}

void Wkldsel::print() {
    openWorkloadAnalysisPrint(app_, *this);
}

bool Wkldsel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == wklds_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            toggleMark(wklds_->currentRow() + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Wkldsel::keyPressEvent(QKeyEvent* event) {
    // Print is the screen's default button: Enter anywhere but on another button presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        print();
        return;
    }
    QWidget::keyPressEvent(event);
}

Seltype::Seltype(AppContext& app, QTableWidget* grid, int row, QWidget* parent)
    : QDialog(parent), app_(app), grid_(grid), row_(row) {
    setObjectName("seltype");
    keepOwnEscape(this);
    setWindowTitle("Select Workload Type");
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    applyProgramFont(this, app_);
    swklname_ = makeTextField(this, "swklname", 8, false);
    fitBoxToText(swklname_, kWidestWorkloadName);
    FieldConventions::attach(
        swklname_,
        [] {
            return HelpLines{"Field Name =>Workload Name", " ",
                             "Description => Name of Workload chosen for modeling"};
        },
        &app_);
    if (const WorkloadSelectionRow* slot = slotOf(app_, row)) {
        const std::string name =
            app_.build.selection.classNameMode == 1 ? slot->serviceClass.str() : slot->workloadName.str();
        // The name without the blanks that pad it to its width: a box filled to its eight
        // characters with blanks would take nothing typed. Selected, so that what a person types
        // first replaces it.
        swklname_->setText(QString::fromStdString(TrimTrailingBlanks(firstCharacters(name, 8))));
        swklname_->selectAll();
    }
    const char* captions[3] = {"(M) - Multi Tasking Workload", "(S) - Single Tasking Workload",
                               "(B) - Batch Workload"};
    const char* types[3] = {"M", "S", "B"};
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(swklname_);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(captions[i], this);
        option->setObjectName(QString("Option%1").arg(i + 1));
        option->setChecked(i == 0);
        const char* type = types[i];
        connect(option, &QRadioButton::clicked, this, [this, type] { choose(type); });
        layout->addWidget(option);
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = makeScreenButton(this, "Command1", "OK");
    auto* cancelButton = makeScreenButton(this, "Command2", "Cancel");
    setCancelButton(cancelButton);
    ok->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Seltype::accept);
    connect(cancelButton, &QPushButton::clicked, this, &Seltype::cancel);
}

void Seltype::choose(const char* type) {
    if (WorkloadSelectionRow* slot = slotOf(app_, row_))
        slot->workloadType = type;
}

void Seltype::accept() {
    if (WorkloadSelectionRow* slot = slotOf(app_, row_)) {
        const std::string text = swklname_->text().toStdString();
        if (app_.build.selection.classNameMode == 1)
            slot->serviceClass = text;
        else
            slot->workloadName = text;
        slot->typedName = text;
        slot->typeConfirmed = true;
        drawMark(grid_, app_.build.selection, *slot, row_);
    }
    grid_->setCurrentCell(row_ - 1, 0);
    QDialog::accept();
}

void Seltype::cancel() {
    if (WorkloadSelectionRow* slot = slotOf(app_, row_)) {
        slot->marked = false;
        drawMark(grid_, app_.build.selection, *slot, row_);
    }
    QDialog::reject();
}

void Seltype::reject() {
    // The close box leaves the row marked with "X" alone, its type as last chosen.
    QDialog::reject();
}

void Seltype::showEvent(QShowEvent* event) {
    // Kept at the size it opens with: a window manager offers no maximise box for a window that
    // cannot change its size, where some draw one whatever the window's hints ask.
    setFixedSize(size());
    QDialog::showEvent(event);
}

void Seltype::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape mean nothing in this dialog: a person leaves it by its buttons (keepOwnEscape).
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quellsim
