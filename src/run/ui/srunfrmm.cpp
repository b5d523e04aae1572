/*
 * Builds the run monitor window: caption boxes, the single figure boxes, a row of nine command
 * buttons, a grid of workload rows with a movable Next button, and a progress bar. The constructor
 * reads the start-up font size, the Tab mode, the model's workload count and which of the xeta and
 * yota types are available, so these values decide the first drawing. render() copies the
 * RunMonitorView record into the controls, touching each control only where its text, visibility,
 * colour or range differs. Buttons act through the on… callbacks or by setting RunState fields,
 * and F1 in a text box asks monitorFieldHelp for its lines.
 */
#include "run/ui/srunfrmm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "run/ui/run_control.h"
#include "shell/app_context.h"
#include "shell/label_box.h"

namespace quellsim {

namespace {

// The integer keeps red in its low byte and blue in its third byte: 0x0000FF gives pure red,
// 0xFF0000 pure blue, and 0xE0E0E0 gives 224 in all three channels.
QColor toolkitColour(int bgr) {
    return QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255);
}

// An index of -1 makes a single box with a plain name; an index of 0 or more makes an array
// element whose "index" and "array" properties eventFilter reads to ask for help by array name and
// row.
QLineEdit* textBox(QWidget* parent, const char* name, int index = -1, const QString& text = {}) {
    auto* box = new QLineEdit(text, parent);
    // An element of a control array is named after the array and its index ("xcount_3").
    box->setObjectName(index >= 0 ? QString("%1_%2").arg(name).arg(index) : QString(name));
    if (index >= 0) {
        box->setProperty("index", index);
        box->setProperty("array", name);
    }
    box->setReadOnly(true);
    return box;
}

// A read-only, frameless box on a light grey background, used for every caption so captions and
// figures line up as equal boxes.
QLineEdit* captionBox(QWidget* parent, const char* name, int index, const QString& text) {
    QLineEdit* box = textBox(parent, name, index, text);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, toolkitColour(0xE0E0E0));
    box->setPalette(p);
    box->setFrame(false);
    return box;
}

// Each box is compared before it is set, so a render on every pass leaves unchanged boxes alone;
// isVisibleTo(parent) reads the box's own flag, so the check holds before the window is shown.
void setBox(QLineEdit* box, const MonitorBox& b) {
    const QString text = QString::fromStdString(b.text);
    if (box->text() != text)
        box->setText(text);
    if (box->isVisibleTo(box->parentWidget()) != b.visible)
        box->setVisible(b.visible);
}

// Returns early when the colour is already in place, so rows whose colour stays the same get no
// new palette.
void setTextColour(QLineEdit* box, int bgr) {
    const QColor c = toolkitColour(bgr);
    QPalette p = box->palette();
    if (p.color(QPalette::Text) == c)
        return;
    p.setColor(QPalette::Text, c);
    box->setPalette(p);
}

} // namespace

Srunfrmm::Srunfrmm(AppContext& app, QWidget* parent) : QWidget(parent, Qt::Window), app_(app) {
    setObjectName("srunfRMM");
    setWindowTitle("Simulator Running");

    // Captions 0 to 5 label the top figures; 6 to 13 head the workload grid's columns.
    static const char* const captions[14] = {"Configuration",  "Simulation Time",
                                             "Real Time Used", "Physical CPU",
                                             "Model LCPU",     "Model PCPU",
                                             "Workload",       "X Count",
                                             "CPU (%)",        "Page Flts",
                                             "CPUR",           "NQ",
                                             "AQLen",          "Resp"};
    for (int i = 0; i < 14; ++i)
        label1_[i] = captionBox(this, "label1", i, captions[i]);

    rcfname_ = textBox(this, "rcfname");
    stime_ = textBox(this, "stime");
    rtime_ = textBox(this, "rtime");
    pcpu_ = textBox(this, "pcpu");
    mlcpu_ = textBox(this, "mlcpu");
    mpcpu_ = textBox(this, "mpcpu");
    callab_ = captionBox(this, "callab", -1, "# of Calibrations");
    numcals_ = textBox(this, "numcals");
    cdiff_ = captionBox(this, "cdiff", -1, "Max % Miss");
    cmiss_ = textBox(this, "cmiss");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    progress_->setTextVisible(false);

    // Entry i is the button that commands_[i] holds, and the connections below reach it through
    // the k…Button constants, so this table's order has to follow those constants.
    static const struct {
        const char* name;
        const char* caption;
    } buttons[kMonitorCommands] = {{"bstop", "Stop"},        {"Bgraph1", "Graph 1"}, {"Bgraph2", "Graph 2"},
                                   {"bcontinue", "Restart"}, {"bprint", "Print"},    {"breturn", "Return"},
                                   {"Gencp", "Gen CP"},      {"XETA", "XETA"},       {"YOTA", "YOTA"}};
    for (int i = 0; i < kMonitorCommands; ++i) {
        commands_[i] = new QPushButton(buttons[i].caption, this);
        commands_[i]->setObjectName(buttons[i].name);
        commands_[i]->setAutoDefault(false);
    }
    next_ = new QPushButton("Next", this);
    next_->setObjectName("sNext");
    next_->setAutoDefault(false);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(label1_[0], 0, 0);
    top->addWidget(rcfname_, 0, 1, 1, 5);
    top->addWidget(label1_[1], 1, 0);
    top->addWidget(stime_, 1, 1);
    top->addWidget(label1_[2], 1, 2);
    top->addWidget(rtime_, 1, 3);
    top->addWidget(callab_, 1, 4);
    top->addWidget(numcals_, 1, 5);
    top->addWidget(label1_[3], 2, 0);
    top->addWidget(pcpu_, 2, 1);
    top->addWidget(label1_[4], 2, 2);
    top->addWidget(mlcpu_, 2, 3);
    top->addWidget(cdiff_, 2, 4);
    top->addWidget(cmiss_, 2, 5);
    top->addWidget(label1_[5], 3, 0);
    top->addWidget(mpcpu_, 3, 1);
    top->addWidget(progress_, 3, 2, 1, 4);
    outer->addLayout(top);

    auto* commandRow = new QHBoxLayout;
    for (auto* b : commands_)
        commandRow->addWidget(b);
    outer->addLayout(commandRow);

    grid_ = new QGridLayout;
    grid_->setVerticalSpacing(0);
    // Column headers: the workload caption spans number and name; elongation shares the
    // AQLen and Resp columns.
    grid_->addWidget(label1_[6], 0, 0, 1, 2);
    // Headers 7 to 13 go to grid columns 2 to 8 (X Count in column 2, Resp in column 8), after the
    // Workload caption that spans columns 0 and 1.
    for (int c = 7; c < 14; ++c)
        grid_->addWidget(label1_[c], 0, c - 5);
    firstRowLine_ = 1;
    for (int r = 0; r < kMonitorRows; ++r) {
        for (int f = 0; f < kMonitorRowFields; ++f) {
            QLineEdit* box = textBox(this, monitorRowFieldName(f), r);
            rows_[r][f] = box;
            box->installEventFilter(this);
            // The elongation box spans the AQLen and Resp columns; it starts hidden and covers
            // them only when the view makes it visible.
            if (f == kElong)
                grid_->addWidget(box, firstRowLine_ + r, kAqlen, 1, 2);
            else
                grid_->addWidget(box, firstRowLine_ + r, f);
        }
        for (int f = kXcount; f <= kRespc; ++f)
            rows_[r][f]->setAlignment(Qt::AlignRight);
        rows_[r][kWklnum]->setText(QString::number(r + 1));
        rows_[r][kElong]->hide();
        // The view record is given the same number and hidden elongation, so the first render
        // keeps what was just set up.
        view_.rows[r].field[kWklnum].text = std::to_string(r + 1);
        view_.rows[r].field[kElong].visible = false;
    }
    outer->addLayout(grid_);
    outer->addStretch(1);
    for (QLineEdit* box : {rcfname_, stime_, rtime_, pcpu_, mlcpu_, mpcpu_, numcals_, cmiss_})
        box->installEventFilter(this);
    for (QLineEdit* box : {stime_, rtime_, pcpu_, mlcpu_, mpcpu_, numcals_, cmiss_})
        box->setAlignment(Qt::AlignRight);

    // Tab order: the buttons first, then the rows row by row, left to right.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (auto* b : commands_)
        chain(b);
    for (auto& row : rows_)
        for (auto* box : row)
            chain(box);
    chain(next_);

    connect(commands_[kStopButton], &QPushButton::clicked, this,
            [this] { clickRunStop(app_.run, runClockSeconds()); });
    connect(commands_[kRestartButton], &QPushButton::clicked, this, [this] {
        if (onRestart)
            onRestart();
    });
    connect(commands_[kReturnButton], &QPushButton::clicked, this, [this] { close(); });
    connect(commands_[kPrintButton], &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint();
    });
    connect(commands_[kGraph1Button], &QPushButton::clicked, this, [this] {
        if (onGraph1)
            onGraph1();
    });
    connect(commands_[kGraph2Button], &QPushButton::clicked, this, [this] {
        if (onGraph2)
            onGraph2();
    });
    connect(commands_[kGencpButton], &QPushButton::clicked, this, [this] { showType(0); });
    connect(commands_[kXetaButton], &QPushButton::clicked, this, [this] { showType(1); });
    connect(commands_[kYotaButton], &QPushButton::clicked, this, [this] { showType(2); });
    connect(next_, &QPushButton::clicked, this, [this] { page(); });

    // The height of one row in twips: the paging button sits one row below the last row.
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Twips are pixels times 1440 over the dots per inch, with integer division before the
    // conversion to double: a 20-pixel row at 96 dpi gives 300. A reported dpi of 0 falls back to
    // 96.
    app_.run.monitorRowHeight = static_cast<double>(rows_[0][kWklname]->sizeHint().height() * 1440 / dpi);

    // The common font size that start-up computed from the screen; none before start-up.
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    // Box widths follow the font the boxes now have.
    for (auto& row : rows_) {
        fitBoxToText(row[kWklname], kWidestWorkloadName);
        // The number box is capped at two digits' width, so the name column takes the grid's spare
        // room.
        row[kWklnum]->setMaximumWidth(boxWidthFor(row[kWklnum], "00"));
        fitBoxToText(row[kWklnum], "00");
    }
    applyTabStops(app_.view.expandedTab == 1);
    // Next is offered only when the model has more workloads than the grid has rows.
    view_.nextVisible = app_.model.configuration.workloadCount > kMonitorRows;
    // Until a run's first pass sets them, the type buttons offer only the types the model has.
    view_.enabled[kXetaButton] = app_.model.xeta.available != 0;
    view_.enabled[kYotaButton] = app_.model.yota.available != 0;
    render();
}

void Srunfrmm::applyTabStops(bool expanded) {
    // Outside the expanded mode the boxes get ClickFocus, not NoFocus, so a click still focuses a
    // box and F1 reaches eventFilter for its help.
    const Qt::FocusPolicy policy = expanded ? Qt::StrongFocus : Qt::ClickFocus;
    for (auto* box : label1_)
        box->setFocusPolicy(policy);
    for (auto& row : rows_)
        for (auto* box : row)
            box->setFocusPolicy(policy);
    for (QLineEdit* box :
         {rcfname_, stime_, rtime_, callab_, cdiff_, numcals_, cmiss_, pcpu_, mlcpu_, mpcpu_})
        box->setFocusPolicy(policy);
}

void Srunfrmm::render() {
    const QString caption = QString::fromStdString(view_.caption);
    if (windowTitle() != caption)
        setWindowTitle(caption);
    setBox(rcfname_, view_.rcfname);
    setBox(stime_, view_.stime);
    setBox(rtime_, view_.rtime);
    setBox(pcpu_, view_.pcpu);
    setBox(mlcpu_, view_.mlcpu);
    setBox(mpcpu_, view_.mpcpu);
    setBox(callab_, view_.callab);
    setBox(numcals_, view_.numcals);
    setBox(cdiff_, view_.cdiff);
    setBox(cmiss_, view_.cmiss);
    for (int r = 0; r < kMonitorRows; ++r) {
        for (int f = 0; f < kMonitorRowFields; ++f) {
            setBox(rows_[r][f], view_.rows[r].field[f]);
            // The workload number keeps the default colour; every other field of a row takes the
            // row's colour.
            if (f != kWklnum)
                setTextColour(rows_[r][f], view_.rows[r].colour);
        }
    }
    for (int i = 0; i < kMonitorCommands; ++i)
        commands_[i]->setEnabled(view_.enabled[i]);
    next_->setText(QString::fromStdString(view_.nextCaption));
    next_->setVisible(view_.nextVisible);
    placeNextButton();

    // NaN gives 0, values at or below -2e9 give -2000000000, values above 2e9 give 2000000000, and
    // others truncate toward zero, as 3.7 to 3.
    const auto clampToInt = [](float v) {
        if (!(v > -2e9f))
            return v != v ? 0 : -2000000000;
        return v > 2e9f ? 2000000000 : static_cast<int>(v);
    };
    const int lo = clampToInt(view_.progressMin);
    // The maximum is raised to at least the minimum, so the range is never inverted, and the value
    // is held inside it.
    const int hi = std::max(lo, clampToInt(view_.progressMax));
    // A progress bar repaints itself on the spot when its value moves; with its updates held
    // it is painted with the rest of the window at the next turn of the event loop.
    progress_->setUpdatesEnabled(false);
    if (progress_->minimum() != lo || progress_->maximum() != hi)
        progress_->setRange(lo, hi);
    progress_->setValue(std::clamp(clampToInt(view_.progressValue), lo, hi));
    progress_->setUpdatesEnabled(true);
}

void Srunfrmm::placeNextButton() {
    const int line = firstRowLine_ + std::clamp(view_.nextBelowRow, 0, kMonitorRows - 1) + 1;
    int index = grid_->indexOf(next_);
    if (index >= 0) {
        int row, column, rowSpan, columnSpan;
        grid_->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Already on the right line: the widget is not moved, which avoids a relayout at each
        // render.
        if (row == line)
            return;
        grid_->removeWidget(next_);
    }
    // A first placement, or after removal from the old line, in the name column.
    grid_->addWidget(next_, line, kWklname);
}

void Srunfrmm::showType(int type) {
    // Gen CP, XETA and YOTA give types 0, 1 and 2; displaySwitched is set only after the refresh
    // has drawn the new type.
    app_.run.displayType = static_cast<std::int16_t>(type);
    if (onRefresh)
        onRefresh();
    app_.run.displaySwitched = 1;
}

void Srunfrmm::page() {
    // pageRunMonitor moves the view to the other page; render shows the change before the refresh
    // fills in the figures.
    pageRunMonitor(view_, app_.model);
    render();
    if (onRefresh)
        onRefresh();
}

void Srunfrmm::closeEvent(QCloseEvent* event) {
    // The window closes at once; the stop is only a flag on the run, which the engine reads
    // between time steps.
    requestRunStop(app_.run);
    event->accept();
    if (onClosed)
        onClosed();
}

void Srunfrmm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        app_.run.monitorMinimized = (windowState() & Qt::WindowMinimized) ? 1 : 0;
    QWidget::changeEvent(event);
}

bool Srunfrmm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && onFieldHelp) {
            const QVariant index = box->property("index");
            // A row element asks by its array name and row; a single box by its object name with
            // index -1. Empty help lines open no window.
            const QString field = index.isValid() ? box->property("array").toString() : box->objectName();
            const auto lines =
                monitorFieldHelp(view_, field.toStdString(), index.isValid() ? index.toInt() : -1);
            if (!lines.empty())
                onFieldHelp(lines);
        }
        // F1 is consumed in every watched box, whether or not help was shown.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellsim
