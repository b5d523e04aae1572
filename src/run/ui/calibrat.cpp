/*
 * Qt dialog that shows and edits the calibration targets held in a separate view record. open
 * fills that record from the model and the calibration settings, render copies it into the
 * widgets, and pull copies the typed text back before any step that changes or stores it. The type
 * buttons and Next pass the record to the calibration functions and then redraw. OK stores the
 * rows into the shared CalibrationSettings, checks them, marks the run as a calibration and hands
 * off to onStartRun after closing. F1 in a typed field is caught by an event filter and turned
 * into help lines for onFieldHelp.
 */
#include "run/ui/calibrat.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/screen_registry.h"
#include "sim/calibration_settings.h"

namespace quellsim {

namespace {

QLineEdit* box(QWidget* parent, const char* name, int index) {
    auto* b = new QLineEdit(parent);
    // An element of a control array is named after the array and its index ("xcount_3").
    b->setObjectName(index >= 0 ? QString("%1_%2").arg(name).arg(index) : QString(name));
    if (index >= 0) {
        // The index and array properties let eventFilter recover a box's row and array name for
        // the field help.
        b->setProperty("index", index);
        b->setProperty("array", name);
    }
    return b;
}

void setText(QLineEdit* b, const std::string& text) {
    // Only a changed text is written back: QLineEdit::setText moves the cursor to the end and
    // drops the selection, which would disturb the box being typed in at every render.
    const QString t = QString::fromStdString(text);
    if (b->text() != t)
        b->setText(t);
}

} // namespace

Calibrat::Calibrat(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("calibrat");
    setWindowTitle("Calibration Screen for General Purpose CPs");
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    static const char* const headers[4] = {"Workload\n#       Name", " Single CPU\n% Busy Target",
                                           "  Max %\nDifference",
                                           "Number of Simulated\nSeconds per Calibration"};
    for (int i = 0; i < 4; ++i) {
        label1_[i] = new QLabel(headers[i], this);
        label1_[i]->setObjectName(QString("label1_%1").arg(i));
        label1_[i]->setProperty("index", i);
    }

    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    grid_->setVerticalSpacing(0);
    // Grid row 0 holds the headers, with the number and name header spanning two columns. Data row
    // r sits in grid row r+1.
    grid_->addWidget(label1_[0], 0, 0, 1, 2);
    grid_->addWidget(label1_[1], 0, 2);
    grid_->addWidget(label1_[2], 0, 3);
    grid_->addWidget(label1_[3], 0, 4);
    for (int r = 0; r < kCalibrationRows; ++r) {
        wklnum_[r] = box(this, "wklnum", r);
        wklnam_[r] = box(this, "wklnam", r);
        ctarg_[r] = box(this, "ctarg", r);
        maxd_[r] = box(this, "maxd", r);
        // Number and name are shown, not typed: the store reads the number back from its box.
        wklnum_[r]->setReadOnly(true);
        wklnam_[r]->setReadOnly(true);
        wklnum_[r]->setFocusPolicy(Qt::ClickFocus);
        wklnam_[r]->setFocusPolicy(Qt::ClickFocus);
        grid_->addWidget(wklnum_[r], r + 1, 0);
        grid_->addWidget(wklnam_[r], r + 1, 1);
        grid_->addWidget(ctarg_[r], r + 1, 2);
        grid_->addWidget(maxd_[r], r + 1, 3);
    }
    numint_ = box(this, "numint", -1);
    // The seconds per calibration sit in the last column, beside the first workload row.
    grid_->addWidget(numint_, 1, 4);
    grid_->setColumnStretch(1, 2);
    for (int c : {2, 3, 4})
        grid_->setColumnStretch(c, 1);
    for (QLineEdit* b : wklnum_)
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance("0000") + 12);
    outer->addLayout(grid_);
    outer->addStretch(1);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    gpzp_ = button("GPZP", "CP");
    xeta_ = button("XETA", "XETA");
    yota_ = button("YOTA", "YOTA");
    next_ = button("sNext", "Next");
    ok_ = button("Command2", "OK");
    cancel_ = button("Cancel", "Cancel");
    setCancelButton(cancel_);
    help_ = button("help", "Help");
    ok_->setDefault(true);
    // Next stays hidden until render applies the view's nextVisible.
    next_->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {gpzp_, xeta_, yota_, ok_, cancel_, help_})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    // Only the editable boxes get the filter, so F1 help comes from the targets, the maximum
    // differences and the seconds.
    for (QLineEdit* b : ctarg_)
        b->installEventFilter(this);
    for (QLineEdit* b : maxd_)
        b->installEventFilter(this);
    numint_->installEventFilter(this);
    for (auto& set : {ctarg_, maxd_})
        for (QLineEdit* b : set)
            useFocusColours(b);
    useFocusColours(numint_);

    // Tab order: row 1's four fields, the seconds, then rows 2 to 20.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int r = 0; r < kCalibrationRows; ++r) {
        for (QWidget* w : {wklnum_[r], wklnam_[r], ctarg_[r], maxd_[r]})
            chain(w);
        if (r == 0)
            chain(numint_);
    }

    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(help_, &QPushButton::clicked, this, [this] {
        if (onHelp)
            onHelp();
    });
    connect(gpzp_, &QPushButton::clicked, this, [this] { showType(1); });
    connect(xeta_, &QPushButton::clicked, this, [this] { showType(2); });
    connect(yota_, &QPushButton::clicked, this, [this] { showType(3); });
    connect(next_, &QPushButton::clicked, this, [this] { page(); });

    // The common font size that start-up computed from the screen; none before start-up.
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    // With expandedTab set, the headers and the read-only number and name boxes also take keyboard
    // focus. Otherwise the boxes are reached only by clicking, and the labels not at all.
    const bool expanded = app_.view.expandedTab == 1;
    for (QLabel* l : label1_)
        l->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::NoFocus);
    for (auto& set : {wklnum_, wklnam_})
        for (QLineEdit* b : set)
            b->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::ClickFocus);
}

void Calibrat::open() {
    openCalibrationScreen(view_, app_.model, app_.calibration);
    render();
    // Opened again while it is up, the screen starts afresh from the targets just prepared: the
    // place the person left stood for the figures it showed before.
    if (isVisible())
        startOnFirstField(this);
}

void Calibrat::render() {
    setWindowTitle(QString::fromStdString(view_.caption));
    for (int r = 0; r < kCalibrationRows; ++r) {
        const CalibrationRowView& row = view_.rows[r];
        setText(wklnum_[r], row.wklnum);
        setText(wklnam_[r], row.wklnam);
        setText(ctarg_[r], row.ctarg);
        setText(maxd_[r], row.maxd);
        for (QLineEdit* b : {wklnum_[r], wklnam_[r], ctarg_[r], maxd_[r]})
            b->setVisible(row.visible);
    }
    setText(numint_, view_.numint);
    xeta_->setEnabled(view_.xetaEnabled);
    yota_->setEnabled(view_.yotaEnabled);
    next_->setText(QString::fromStdString(view_.nextCaption));
    next_->setVisible(view_.nextVisible);
    placeNextButton();
}

void Calibrat::placeNextButton() {
    // Data row r is grid row r+1, so the button goes into grid row r+2, just below it. A
    // nextBelowRow of 6 places it in grid row 8, column 1. The clamp keeps it within the 20 rows.
    const int line = std::clamp(view_.nextBelowRow, 0, kCalibrationRows - 1) + 2;
    // The button is removed first so that repeated renders never put it in the grid twice.
    if (grid_->indexOf(next_) >= 0)
        grid_->removeWidget(next_);
    grid_->addWidget(next_, line, 1);
}

void Calibrat::pull() {
    for (int r = 0; r < kCalibrationRows; ++r) {
        // Names are only displayed and are not pulled back; the numbers, targets, maxima and
        // seconds are.
        view_.rows[r].wklnum = wklnum_[r]->text().toStdString();
        view_.rows[r].ctarg = ctarg_[r]->text().toStdString();
        view_.rows[r].maxd = maxd_[r]->text().toStdString();
    }
    view_.numint = numint_->text().toStdString();
}

void Calibrat::showType(int type) {
    // Typed values go into view_ before the switch so the calibration functions see them.
    pull();
    const bool switched = showCalibrationType(view_, app_.calibration, type);
    render();
    // Focus moves to the first target only when the type actually changed.
    if (switched)
        ctarg_[0]->setFocus();
}

void Calibrat::page() {
    pull();
    pageCalibrationScreen(view_, app_.model, app_.calibration);
    render();
}

void Calibrat::ok() {
    // A run already in progress keeps the screen open: its OK would start a run inside it.
    if (app_.run.runsInProgress > 0) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    pull();
    CalibrationSettings& cal = app_.calibration;
    // The seconds and the rows land in the shared settings before the check, so a refused OK still
    // leaves them there.
    cal.checkIntervalSeconds = calibrationSecondsPerPass(view_.numint);
    storeCalibrationRows(view_, cal);
    // Targets no pass could meet are refused here, with the screen still open, instead of
    // running pass after pass or wiping out a path length.
    if (auto problem = checkCalibrationTargets(cal, app_.model)) {
        if (app_.port) {
            app_.port->beep();
            app_.port->message("Value Error", problem->text, MessageButtons::Ok, MessageIcon::Warning);
        }
        return;
    }
    app_.run.monitorMinimized = 0;
    // This marks a single calibration run, not a list (runMode 0), and clears the met-target flags
    // by which the monitor paints rows red.
    app_.run.calibrationRun = 1;
    app_.run.runMode = 0;
    clearTargetMet(cal, app_.model);
    // onStartRun is copied first because close() on this delete-on-close dialog schedules its
    // deletion. The run is then started from the local copy.
    auto startRun = onStartRun;
    close(); // unloads the screen
    if (startRun)
        startRun();
}

void Calibrat::cancel() {
    // Cancel turns the calibration flag off, so the next run is an ordinary one.
    app_.run.calibrationRun = 0;
    close();
}

bool Calibrat::eventFilter(QObject* watched, QEvent* event) {
    auto* b = qobject_cast<QLineEdit*>(watched);
    // For a row box, the array name and index are passed to the help. numint passes its object
    // name and -1.
    if (b && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QVariant index = b->property("index");
        const auto lines = calibrationFieldHelp(
            view_, (index.isValid() ? b->property("array").toString() : b->objectName()).toStdString(),
            index.isValid() ? index.toInt() : -1);
        if (!lines.empty() && onFieldHelp)
            onFieldHelp(lines);
        // F1 is consumed even when there is no help, so it never reaches the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellsim
