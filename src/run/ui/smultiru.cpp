#include "run/ui/smultiru.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/model_names.h"
#include "run/run_list.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/label_box.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

QLineEdit* labelBox(QWidget* parent, const char* name, int index, const QString& text) {
    auto* b = new QLineEdit(text, parent);
    // An element of a control array is named after the array and its index ("xcount_3").
    b->setObjectName(index >= 0 ? QString("%1_%2").arg(name).arg(index) : QString(name));
    if (index >= 0) {
        b->setProperty("index", index);
        b->setProperty("array", name);
    }
    b->setReadOnly(true);
    b->setFrame(false);
    return b;
}

// A row number as the tooltip and help lines write it: one blank, then the number.
QString rowNumber(int row) {
    return " " + QString::number(row + 1);
}

} // namespace

Smultiru::Smultiru(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("smultiru");
    setWindowTitle("Multiple Run Screen");

    label1_ = labelBox(this, "label1", -1, "Enter up to 25 Configuration Files for Multiple Runs");
    // In Expanded Tab mode the picker opens on "Vol".
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Typed, {.opensOnVol = true});
    picker_->patternBox()->setText("*.sim");
    picker_->close();
    connect(picker_, &FilePicker::fileChosen, this, &Smultiru::fileChosen);

    auto* outer = new QVBoxLayout(this);
    // Thin margins above and below: with its 25 rows the screen is just tall enough to fit below
    // the main window's menu bar on a 768-pixel screen, which the style's margins would cover.
    const QMargins margins = outer->contentsMargins();
    outer->setContentsMargins(margins.left(), 4, margins.right(), 4);
    outer->addWidget(label1_);
    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(0);
    for (int r = 0; r < kRows; ++r) {
        label2_[r] = labelBox(this, "label2", r, QString::number(r + 1));
        mcnames_[r] = new QLineEdit(this);
        mcnames_[r]->setObjectName(QString("mcnames_%1").arg(r));
        mcnames_[r]->setProperty("index", r);
        mcnames_[r]->installEventFilter(this);
        useFocusColours(mcnames_[r]);
        fileptr_[r] = new QPushButton("S", this);
        fileptr_[r]->setObjectName(QString("fileptr_%1").arg(r));
        fileptr_[r]->setProperty("index", r);
        fileptr_[r]->setAutoDefault(true);
        fileptr_[r]->setToolTip("Select or press the Enter Key to display Configuration Files for Run #" +
                                rowNumber(r));
        fileptr_[r]->installEventFilter(this);
        rows->addWidget(label2_[r], r, 0);
        rows->addWidget(mcnames_[r], r, 1);
        rows->addWidget(fileptr_[r], r, 2);
        connect(fileptr_[r], &QPushButton::clicked, this, [this, r] { openPicker(r); });
    }
    rows->setColumnStretch(1, 1);
    outer->addLayout(rows);
    outer->addStretch(1);

    run_ = new QPushButton("Run", this);
    run_->setObjectName("Command1");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Command2");
    setCancelButton(cancel_);
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, &Smultiru::run);
    connect(cancel_, &QPushButton::clicked, this, &Smultiru::cancel);

    // Tab order: the rows (number, name, S button), then Run and Cancel. The picker is a window of
    // its own, with its own order.
    QWidget* previous = nullptr;
    for (int r = 0; r < kRows; ++r)
        for (QWidget* w : {static_cast<QWidget*>(label2_[r]), static_cast<QWidget*>(mcnames_[r]),
                           static_cast<QWidget*>(fileptr_[r])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    setTabOrder(previous, run_);
    setTabOrder(run_, cancel_);

    // The common font size that start-up computed from the screen; none before start-up.
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    // The heading whole, and a name box wide enough for a full path of a usual length.
    fitBoxToText(label1_, label1_->text());
    for (QLineEdit* box : mcnames_)
        fitBoxToText(box, kTypicalPath);
    for (QLineEdit* l : label2_) {
        fitBoxToText(l, "00");
        l->setMaximumWidth(boxWidthFor(l, "00") + 4);
    }
    for (QPushButton* b : fileptr_)
        makeLetterButtonNarrow(b);
    applyTabMode();
}

void Smultiru::applyTabMode() {
    const bool expanded = app_.view.expandedTab == 1;
    label1_->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::NoFocus);
    for (QLineEdit* l : label2_)
        l->setFocusPolicy(expanded ? Qt::StrongFocus : Qt::NoFocus);
    run_->setAutoDefault(false);
    run_->setDefault(!expanded);
}

void Smultiru::openPicker(int row) {
    app_.picker.target = static_cast<std::int16_t>(row);
    picker_->open("*.SIM", fileptr_[std::clamp(row, 0, kRows - 1)]);
}

void Smultiru::fileChosen(const QString& path) {
    const int row = std::clamp<int>(app_.picker.target, 0, kRows - 1);
    mcnames_[row]->setText(path);
    picker_->close();
    mcnames_[row]->setFocus();
}

void Smultiru::hidePickerUnlessExpanded() {
    if (app_.view.expandedTab != 1)
        picker_->close();
}

void Smultiru::mousePressEvent(QMouseEvent* event) {
    hidePickerUnlessExpanded();
    QDialog::mousePressEvent(event);
}

std::vector<std::string> Smultiru::listEntries() const {
    std::vector<std::string> entries;
    for (QLineEdit* box : mcnames_) {
        const std::string text = box->text().toStdString();
        if (text.empty())
            break;
        entries.push_back(matchExtensionCase(normalizeRunListName(text)));
    }
    return entries;
}

void Smultiru::run() {
    if (app_.run.runsInProgress > 0) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    if (app_.model.changed == 1) {
        const Answer a = app_.port->message("Open New Model", "Model has changed. Save Model first? ",
                                            MessageButtons::YesNoCancel, MessageIcon::Question);
        if (a == Answer::Cancel)
            return;
        // A Save As that did not write the model stops here: the list would load its first
        // file over the edits the user just asked to keep.
        if (a == Answer::Yes && onSaveModelAs && !onSaveModelAs())
            return;
        app_.model.changed = 0;
    }
    app_.run.runMode = 1;
    const std::vector<std::string> entries = listEntries();
    RunList& list = app_.runList;
    for (std::size_t i = 0; i < entries.size(); ++i)
        list.modelFile[i] = entries[i];
    list.count = static_cast<std::int16_t>(entries.size());
    hide();
    // A cancelled destination would leave no report file open to write into: the list is
    // abandoned rather than run without anywhere for its results to go.
    if (onChooseDestination && !onChooseDestination())
        return;
    if (onRunList)
        onRunList();
}

void Smultiru::cancel() {
    if (app_.screens)
        app_.screens->unload<Smultiru>();
    else
        deleteLater();
    reject();
}

bool Smultiru::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const bool nameBox = w && w->objectName().startsWith(QLatin1String("mcnames_"));
    if (nameBox && event->type() == QEvent::FocusIn)
        hidePickerUnlessExpanded();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (nameBox && (key == Qt::Key_Return || key == Qt::Key_Enter))
            return true;
        if (key == Qt::Key_F1 && w) {
            const QString n = rowNumber(w->property("index").toInt());
            std::vector<std::string> lines;
            if (nameBox)
                lines = {("Field Name => Configuration File Name - (File #" + n + ")").toStdString(), " ",
                         "Description => Name of Configuration File chosen for modeling"};
            else
                lines = {("Field Name => Select Pushbutton - (Config #" + n + ")").toStdString(), " ",
                         "Description => Click or press enter to display configuration files for "
                         "this entry"};
            if (onFieldHelp)
                onFieldHelp(lines);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellsim
