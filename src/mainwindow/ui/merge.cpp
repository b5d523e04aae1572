/*
 * Builds and runs the merge form: twenty-five rows of number box, input name box and S button, one
 * output name box with its own S button, an embedded file picker, and Run, Cancel and Help. Each S
 * button stores its row, or kOutputTarget for the output, in the shared app_.picker.target before
 * opening the picker, and fileChosen reads that value back to decide which box gets the chosen
 * path. Run checks that an output name and at least one usable input name are filled in, merges
 * through mergeTextFiles and reports the outcome through app_.port.
 */
#include "mainwindow/ui/merge.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/merge_files.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/screen_fit.h"

namespace quellsim {

namespace {

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter presses a focused button, as Space does.
    b->setAutoDefault(true);
    return b;
}

// Gives three help lines: the field name, a blank spacer line, then the description.
std::vector<std::string> fieldHelp(const std::string& field, const std::string& description) {
    return {"Field Name => " + field, " ", "Description => " + description};
}

} // namespace

Merge::Merge(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("merge");
    setWindowTitle("Merge Multiple  Input Text Files into One Output File");
    setAttribute(Qt::WA_DeleteOnClose);
    // A font size of zero or less keeps the inherited font.
    if (app.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app.scale.fontSize);
        setFont(f);
    }

    label1_ = makeLabelBox("label1", "Input Files", this);
    label3_ = makeLabelBox("label3", "Output File", this);

    // The rows sit in their own widget inside a scroll area, so all twenty-five fit in a window of
    // fixed size.
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    for (int k = 0; k < kRows; ++k) {
        label2_[k] = makeLabelBox(QString("label2_%1").arg(k), QString::number(k + 1), rows);
        // eventFilter reads the "index" property to number the file in F1 help, for example index
        // 4 gives "File # 5".
        label2_[k]->setProperty("index", k);
        label2_[k]->setMaximumWidth(40);
        mcnames_[k] = new QLineEdit(rows);
        mcnames_[k]->setObjectName(QString("mcnames_%1").arg(k));
        mcnames_[k]->setProperty("index", k);
        mcnames_[k]->installEventFilter(this);
        useFocusColours(mcnames_[k]);
        fileptr_[k] = makeButton(QString("fileptr_%1").arg(k), "S", rows);
        fileptr_[k]->setProperty("index", k);
        fileptr_[k]->setToolTip(
            QString("Click or press Enter to Display Input File List for File # %1").arg(k + 1));
        fileptr_[k]->installEventFilter(this);
        // k is captured by value, so each button opens the picker for its own row.
        connect(fileptr_[k], &QPushButton::clicked, this, [this, k] { openPicker(k); });
        grid->addWidget(label2_[k], k, 0);
        grid->addWidget(mcnames_[k], k, 1);
        grid->addWidget(fileptr_[k], k, 2);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    // The scroll area itself takes no focus, so Tab moves straight from row to row.
    scroll->setFocusPolicy(Qt::NoFocus);

    mcout_ = new QLineEdit(this);
    mcout_->setObjectName("mcout");
    mcout_->installEventFilter(this);
    useFocusColours(mcout_);
    outptr_ = makeButton("outptr", "S", this);
    outptr_->installEventFilter(this);
    connect(outptr_, &QPushButton::clicked, this, [this] { openPicker(kOutputTarget); });

    picker_ = new FilePicker(app.picker, app.view, this);
    connect(picker_, &FilePicker::fileChosen, this, &Merge::fileChosen);

    QPushButton* run = makeButton("Command1", "Run", this);
    QPushButton* cancel = makeButton("Command2", "Cancel", this);
    setCancelButton(cancel);
    QPushButton* help = makeButton("Help", "Help", this);
    connect(run, &QPushButton::clicked, this, &Merge::runMerge);
    // Because of WA_DeleteOnClose, closing through Cancel also deletes the form.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "Merge Fi", this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addWidget(scroll, 1);
    auto* out = new QHBoxLayout;
    out->addWidget(label3_);
    out->addWidget(mcout_, 1);
    out->addWidget(outptr_);
    layout->addLayout(out);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Row after row: its number box, its name box, its S button.
    QWidget* previous = nullptr;
    // The number boxes are in the tab chain as well; applyTabStops then decides whether they
    // actually stop Tab.
    for (int k = 0; k < kRows; ++k) {
        for (QWidget* w : {static_cast<QWidget*>(label2_[k]), static_cast<QWidget*>(mcnames_[k]),
                           static_cast<QWidget*>(fileptr_[k])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    applyTabStops();
    // The size comes from the screen scale, and the window is then fitted to the screen.
    resize(qRound(app.scale.pixels(9000, app.scale.horizontalFactor)),
           qRound(app.scale.pixels(9000, app.scale.verticalFactor)));
    fitWindowToScreen(this, app.scale);
}

void Merge::applyTabStops() {
    // The label boxes become tab stops only when view.expandedTab is exactly 1.
    const bool expanded = app_.view.expandedTab == 1;
    for (QLineEdit* box : label2_)
        setTabStop(box, expanded);
    setTabStop(label1_, expanded);
    setTabStop(label3_, expanded);
}

void Merge::openPicker(int target) {
    // The target goes into shared state, so fileChosen can tell which box opened the picker.
    app_.picker.target = static_cast<std::int16_t>(target);
    // Any target outside 0..kRows-1, kOutputTarget included, uses the output S button as the
    // opener.
    QPushButton* opener = target >= 0 && target < kRows ? fileptr_[target] : outptr_;
    picker_->open(picker_->patternBox()->text(), opener);
}

void Merge::fileChosen(const QString& path) {
    const int target = app_.picker.target;
    QLineEdit* box =
        target == kOutputTarget ? mcout_ : (target >= 0 && target < kRows ? mcnames_[target] : nullptr);
    if (!box)
        return;
    box->setText(path);
    box->setFocus();
}

void Merge::runMerge() {
    if (mcout_->text().isEmpty()) {
        app_.port->message("Error", "Error! No Output File Selected");
        return;
    }
    std::vector<std::string> names;
    for (QLineEdit* box : mcnames_)
        names.push_back(box->text().toStdString());
    // Only the names mergeInputsInUse returns are merged, so an all-blank form stops with the
    // error below.
    const std::vector<std::string> inputs = mergeInputsInUse(names);
    if (inputs.empty()) {
        app_.port->message("Error", "Error! No Input Files Selected");
        return;
    }
    // The wait cursor covers only the merge call, and each set is paired with a restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MergeOutcome outcome = mergeTextFiles(inputs, mcout_->text().toStdString());
    QApplication::restoreOverrideCursor();
    switch (outcome.status) {
    case MergeOutcome::Status::Done:
        app_.port->message("Merge", "Merge Successfully Completed");
        break;
    case MergeOutcome::Status::InputFailed:
        // outcome.input is a 0-based position in inputs, not a row number.
        app_.port->message("Error", "Error while processing " + inputs[outcome.input]);
        break;
    case MergeOutcome::Status::OutputFailed:
        app_.port->message("Error", "Error while processing " + mcout_->text().toStdString());
        break;
    case MergeOutcome::Status::OutputIsInput:
        app_.port->message("Error",
                           "Error! Output File is also Input File #" + std::to_string(outcome.input + 1));
        break;
    }
}

bool Merge::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QWidget::eventFilter(watched, event);
    // Focus entering any line edit, number boxes included, closes the picker.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(widget))
        picker_->close();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // A widget with no "index" property gets 0; mcout_ and outptr_ have their own help text,
        // so they never show it.
        const int k = widget->property("index").isValid() ? widget->property("index").toInt() + 1 : 0;
        const std::string file = " - (File # " + std::to_string(k) + ")";
        std::vector<std::string> lines;
        if (widget == mcout_)
            lines = fieldHelp("Output File Name", "Name of Output File for Merge Operation");
        else if (widget == outptr_)
            lines = fieldHelp("Select Pushbutton", "Click or press Enter to Display Output File List");
        else if (qobject_cast<QLineEdit*>(widget))
            lines = fieldHelp("Input File Name" + file, "Name of Input File for Merge Operation");
        else
            lines = fieldHelp("Select Pushbutton" + file, "Click or press Enter to Display Input File List");
        ShowFieldHelp(lines, this, &app_.scale);
        // Returning true consumes F1, so the focused widget never sees the key.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A click on the form's own background closes the picker before normal handling.
void Merge::mousePressEvent(QMouseEvent* event) {
    picker_->close();
    QWidget::mousePressEvent(event);
}

} // namespace quellsim
