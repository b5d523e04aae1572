/*
 * Builds the Graph 1 selection dialog: rows of number box, name box and check box for up to
 * kMaxWorkloads workloads in two columns of 20, with OK and Cancel below. prepare() fills and
 * unticks the rows in use before each modal showing and zeroes the shared selected count. Each
 * tick or untick then adjusts that count, and a tick past kGraphSlots is undone with a beep. OK
 * passes every row's tick state and the configured workload count to storeGraphSelection and
 * accepts; Cancel rejects. F1 on a name box shows that workload's field help.
 */
#include "run/ui/graph_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/label_box.h"

namespace quellsim {

namespace {

// Zero-pads to two digits, so 7 becomes "07".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Gives names such as "wklnum_3" and stores the same index as a property.
template <class W> W* named(W* w, const char* name, int index) {
    w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    w->setProperty("index", index);
    return w;
}

} // namespace

GraphSelectionScreen::GraphSelectionScreen(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("sgraphin");
    setWindowTitle("Graph Selection Screen");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }

    static const char* const kLabels[9] = {
        "Select Up To 4 Workloads For Graphing",   "Begin Graphing?", "#",        "Workload", "Graph Select",
        "Use Mouse or press\nSpace Bar to Select", "Graph Select",    "Workload", "#"};
    for (int i = 0; i < 9; ++i)
        label1_[i] = named(new QLabel(kLabels[i], this), "label1", i);

    // Columns 0-2 hold the left rows, column 3 is a spacer at least 40 wide, columns 4-6 hold the
    // right rows, and column 7 takes spare width.
    auto* grid = new QGridLayout;
    grid->addWidget(label1_[2], 0, 0);
    grid->addWidget(label1_[3], 0, 1);
    grid->addWidget(label1_[4], 0, 2);
    grid->addWidget(label1_[8], 0, 4);
    grid->addWidget(label1_[7], 0, 5);
    grid->addWidget(label1_[6], 0, 6);
    grid->setColumnMinimumWidth(3, 40);
    grid->setColumnStretch(7, 1);
    // When expandedTab is 0, the number and name boxes take focus only by click and the labels
    // take none; otherwise the labels join the Tab chain.
    const bool expandedTab = app_.view.expandedTab != 0;
    for (int i = 0; i < kMaxWorkloads; ++i) {
        wklnum_[i] = named(new QLineEdit(twoDigits(i + 1), this), "wklnum", i);
        wklnum_[i]->setReadOnly(true);
        fitBoxToText(wklnum_[i], "00");
        wklnum_[i]->setMaximumWidth(wklnum_[i]->minimumWidth());
        wklname_[i] = named(new QLineEdit(this), "wklname", i);
        wklname_[i]->setReadOnly(true);
        fitBoxToText(wklname_[i], kWidestWorkloadName);
        wklname_[i]->installEventFilter(this);
        check_[i] = named(new QCheckBox("  ", this), "Check1", i);
        check_[i]->setToolTip(
            QStringLiteral("When box is checked, Workload # %1 Selected for Graphing").arg(i + 1));
        if (!expandedTab) {
            wklnum_[i]->setFocusPolicy(Qt::ClickFocus);
            wklname_[i]->setFocusPolicy(Qt::ClickFocus);
        }
        // Rows 0-19 go to grid rows 1-20 in column 0; from row 20 on they restart at grid row 1 in
        // column 4. For example, i = 27 lands on grid row 8, column 4.
        int row = 1 + i % 20, col = i < 20 ? 0 : 4;
        grid->addWidget(wklnum_[i], row, col);
        grid->addWidget(wklname_[i], row, col + 1);
        grid->addWidget(check_[i], row, col + 2);
        // Every toggle, including one made in code, reaches boxToggled() and moves the shared
        // count.
        connect(check_[i], &QCheckBox::toggled, this, [this, i](bool on) { boxToggled(i, on); });
    }
    // Tab order row by row: number box, name box, check box.
    QWidget* previous = nullptr;
    for (int i = 0; i < kMaxWorkloads; ++i)
        for (QWidget* w : {static_cast<QWidget*>(wklnum_[i]), static_cast<QWidget*>(wklname_[i]),
                           static_cast<QWidget*>(check_[i])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    for (QLabel* l : label1_)
        l->setFocusPolicy(expandedTab ? Qt::TabFocus : Qt::NoFocus);
    // The right-hand headers follow the workload count at load time only.
    const bool rightColumn = app_.model.configuration.workloadCount > 20;
    for (int i : {6, 7, 8})
        label1_[i]->setVisible(rightColumn);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Command2");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Command1");
    setCancelButton(cancel_);
    auto* picture = new QLabel(this);
    picture->setObjectName("Picture2");
    connect(ok_, &QPushButton::clicked, this, &GraphSelectionScreen::ok);
    connect(cancel_, &QPushButton::clicked, this, &GraphSelectionScreen::cancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label1_[5]);
    bottom->addStretch();
    bottom->addWidget(label1_[1]);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    bottom->addWidget(picture);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label1_[0]);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(bottom);
}

void GraphSelectionScreen::prepare() {
    const int count = workloadsInUse(app_.model);
    // Unticking happens before the count is cleared; blocking the signals keeps the count
    // from moving while the rows are reset.
    for (int i = 0; i < kMaxWorkloads; ++i) {
        // Rows at or past the count are only hidden; their text and tick state are left as they
        // were.
        bool inUse = i < count;
        if (inUse) {
            // Workloads are numbered from 1, so row i shows workloads[i + 1].
            wklname_[i]->setText(QString::fromStdString(app_.model.workloads[i + 1].name.trimmed()));
            // The blocker lasts only for this block, so the untick raises no toggled signal.
            QSignalBlocker block(check_[i]);
            check_[i]->setChecked(false);
        }
        wklnum_[i]->setVisible(inUse);
        wklname_[i]->setVisible(inUse);
        check_[i]->setVisible(inUse);
    }
    // Zeroed after the loop because the blocked unticks left the count untouched.
    app_.graphs.selection.selectedCount = 0;
    // With OK as default, Enter presses OK.
    setWindowState(windowState() | Qt::WindowMaximized);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
}

// The count tracks ticked boxes and is meant to stay within 0..kGraphSlots.
void GraphSelectionScreen::boxToggled(int row, bool ticked) {
    auto& count = app_.graphs.selection.selectedCount;
    if (ticked) {
        if (count >= kGraphSlots) {
            // Unticking the box raises this handler again; its decrement brings 5 back to 4.
            count = kGraphSlots + 1;
            check_[row]->setChecked(false);
            if (app_.port)
                app_.port->beep();
            return;
        }
        ++count;
    } else {
        --count;
    }
}

// Every row is read, hidden ones included; storeGraphSelection also receives the configured
// workload count.
void GraphSelectionScreen::ok() {
    std::vector<bool> ticked(kMaxWorkloads);
    for (int i = 0; i < kMaxWorkloads; ++i)
        ticked[i] = check_[i]->isChecked();
    storeGraphSelection(app_.graphs.selection, ticked, app_.model.configuration.workloadCount);
    // The screen stays loaded with its ticks.
    done(QDialog::Accepted);
}

void GraphSelectionScreen::cancel() {
    reject();
}

// This filter is installed only on the name boxes. F1 there shows help naming the 1-based workload
// number, and every other event goes to the base class.
bool GraphSelectionScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        for (int i = 0; i < kMaxWorkloads; ++i)
            if (watched == wklname_[i]) {
                ShowFieldHelp({"Field Name => Workload Name - (Workload # " + std::to_string(i + 1) + ")",
                               " ", "Description => Name of Workload"},
                              this, &app_.scale);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellsim
