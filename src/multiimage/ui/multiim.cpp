/*
 * Collects the multi-image Run's inputs: pairs of input and output model file names, one row each,
 * and three target processor lines (general, XETA and YOTA). runInputs() hands them to the onRun
 * callback. Only the first count_ rows are shown, starting from kMinImages. Deleting or
 * replicating a row moves texts between the fixed row controls instead of adding or removing
 * controls. One FilePicker serves every name box, and target_ records which box it fills: values
 * below 10 mean an input name, values of 10 and above mean an output name. Each target line has
 * its own drop-down ProcessorGrid, and most clicks, edits and focus changes close the picker and
 * the grids. Closing is refused while a run is active, and closing or Cancel unloads the screen
 * through the registry.
 */
#include "multiimage/ui/multiim.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/number_format.h"
#include "common/numbers.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/processor_grid.h"
#include "shell/program_commands.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

// The XETA and YOTA lines read their own processor lists; any other type, the general line
// included, reads the full list.
const ProcessorList& listOf(const AppContext& app, int type) {
    return type == kXetaType   ? app.processors.xeta
           : type == kYotaType ? app.processors.yota
                               : app.processors.all;
}

// Every number the screen reads from a grid cell goes through LeadingNumber here.
double val(const QString& s) {
    return LeadingNumber(s.toStdString());
}

} // namespace

// The screen is not deleted when it closes. closeEvent and cancel unload it through the screen
// registry instead, or cancel deletes it later when there is no registry. The constructor ends by
// showing kMinImages rows and filling the target lines, so every control must exist before that
// point.
Multiim::Multiim(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("multiim");
    setWindowTitle("Multi Image Model Creation");
    setAttribute(Qt::WA_DeleteOnClose, false);
    applyScreenLook(this, app_);
    // The label boxes become Tab stops only when the expanded tab view is 1.
    const bool expanded = app_.view.expandedTab == 1;
    std::vector<QLineEdit*> labels;
    // Every label box carries its array index, and a click on it closes the picker and the grids.
    auto label = [&](int index, const char* text) {
        QLineEdit* l = makeLabelBox("label1", text, this);
        setArrayIndex(l, index);
        setTabStop(l, expanded);
        fitBoxToText(l, l->text());
        connect(FieldConventions::attach(l), &FieldConventions::clicked, this, &Multiim::closePickers);
        labels.push_back(l);
        return l;
    };

    // The column headings are drawn red, the title and the step headings black.
    auto heading = [&](int index, const char* text) {
        QLineEdit* l = label(index, text);
        setTextColour(l, Qt::red);
        return l;
    };

    // Dividers under the title, above Step 3 and above the buttons; Steps 1 and 2 stand side by side.
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label(0, "Create Multi Image Models"), 0, Qt::AlignHCenter);
    outer->addWidget(makeDividerLine(this, "Line2", 0));
    auto* steps = new QGridLayout;
    steps->addWidget(label(1, "Step 1: Select Input Images (1-10)"), 0, 0, 1, 5);
    steps->addWidget(label(3, "Step 2: Select Output Images (1-10)"), 0, 5, 1, 2);
    steps->addWidget(heading(6, "Del/Rep Image #  Input Filename"), 1, 0, 1, 5);
    steps->addWidget(heading(2, "Output Filename"), 1, 5, 1, 2);
    // Each image row places seven controls in grid row k + 2, columns 0 to 6, below the two
    // heading rows. Hidden rows keep their controls so that showRows can simply toggle them.
    for (int k = 0; k < kRows; ++k) {
        imdel_[k] = makeScreenButton(this, "imdel", "D", k);
        imdel_[k]->setToolTip("Click or press Enter to Delete this row");
        imrep_[k] = makeScreenButton(this, "imrep", "R", k);
        imrep_[k]->setToolTip("Click or press Enter to Replicate this row");
        imnum_[k] = makeLabelBox("imnum", QString::number(k + 1), this);
        setArrayIndex(imnum_[k], k);
        setTabStop(imnum_[k], expanded);
        inpimage_[k] = makeTextField(this, "inpimage", 0, false, k);
        outpimage_[k] = makeTextField(this, "outpimage", 0, false, k);
        infptr_[k] = makeScreenButton(this, "infptr", "S", k);
        outfptr_[k] = makeScreenButton(this, "outfptr", "S", k);
        for (QPushButton* b : {infptr_[k], outfptr_[k]})
            b->setToolTip("Click or press Enter to Select Baseline Configuration File from avaiable files");
        for (QPushButton* b : {imdel_[k], imrep_[k], infptr_[k], outfptr_[k]})
            makeLetterButtonNarrow(b);
        // The leading space makes row 3's help read "Input Filename # 3".
        const std::string n = " " + std::to_string(k + 1);
        FieldConventions::attach(
            inpimage_[k],
            [n] {
                return HelpLines{"Field Name => Input Filename #" + n, " ",
                                 "Description => Input Configuration Filename"};
            },
            &app_);
        FieldConventions::attach(
            outpimage_[k],
            [n] {
                return HelpLines{"Field Name => Output Filename #" + n, " ",
                                 "Description => Output Configuration Filename"};
            },
            &app_);
        fitBoxToText(imnum_[k], "00");
        // The cap keeps the row number column to two digits' width, so spare width goes to the
        // name columns.
        imnum_[k]->setMaximumWidth(boxWidthFor(imnum_[k], "00") + 4);
        // A name box shows a full path of a usual length whole, as the picker writes it.
        fitBoxToText(inpimage_[k], kTypicalPath);
        fitBoxToText(outpimage_[k], kTypicalPath);
        int c = 0;
        for (QWidget* w : {static_cast<QWidget*>(imdel_[k]), static_cast<QWidget*>(imrep_[k]),
                           static_cast<QWidget*>(imnum_[k]), static_cast<QWidget*>(inpimage_[k]),
                           static_cast<QWidget*>(infptr_[k]), static_cast<QWidget*>(outpimage_[k]),
                           static_cast<QWidget*>(outfptr_[k])})
            steps->addWidget(w, k + 2, c++);
        connect(imdel_[k], &QPushButton::clicked, this, [this, k] { deleteRow(k); });
        connect(imrep_[k], &QPushButton::clicked, this, [this, k] { replicateRow(k); });
        connect(infptr_[k], &QPushButton::clicked, this, [this, k] { openPicker(k); });
        // The output S button passes k + 10, so one integer names both the column and the row. For
        // example, row 3's output button gives 12, which openPicker and fileChosen map back to
        // outpimage_[2].
        connect(outfptr_[k], &QPushButton::clicked, this, [this, k] { openPicker(k + 10); });
    }
    // Columns 3 and 5 hold the input and output name boxes, so these two columns absorb extra
    // width.
    steps->setColumnStretch(3, 1);
    steps->setColumnStretch(5, 1);
    outer->addLayout(steps);
    // Model files only: the picker has no file type box. It stays open while the rows are deleted,
    // replicated and typed in, until a choice or one of the screen's closing actions. Its captions
    // are label boxes of the screen, which are no Tab stops but for label1 and imnum.
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Fixed,
                             {.captionsAreTabStops = false, .besideItsWindow = true});
    // The picker is built closed and opens only through openPicker.
    picker_->close();
    connect(picker_, &FilePicker::fileChosen, this, &Multiim::fileChosen);
    // Changing folder in the picker also drops any open processor grid.
    connect(picker_, &FilePicker::folderChanged, this, &Multiim::hideGrids);

    // Step 3: the target processor complex.
    outer->addWidget(makeDividerLine(this, "Line2", 1));
    outer->addWidget(label(5, "Step 3: Select Processor Models for Multi Image  Run"));
    auto* target = new QGridLayout;
    target->addWidget(heading(4, "CPU Description"), 0, 2);
    target->addWidget(heading(7, "CPU Speeds (mips)"), 0, 4);
    target->addWidget(heading(8, "# Of CPUs (1-64)"), 0, 5);
    const char* names[3][4] = {{"CPUDESCR", "CPUSPEED", "NUMCPUS", "sel"},
                               {"xcpud", "xcpuspeed", "xnumcpus", "xsel"},
                               {"ycpud", "ycpuspeed", "ynumcpus", "ysel"}};
    const char* gridNames[3] = {"cputable", "xcputable", "ycputable"};
    const char* rowNames[3] = {"Gen CPs", "XETA CPs", "YOTA CPs"};
    const char* optionNames[3][2] = {{"", ""}, {"Option1", "Option2"}, {"Option3", "Option4"}};
    // The loop index t doubles as the processor type, so the general, XETA and YOTA entries of
    // every array here sit in that order.
    for (int t = 0; t < 3; ++t) {
        rowLabel_[t] = label(9 + t, rowNames[t]);
        description_[t] = makeTextField(this, names[t][0], 40, false);
        speed_[t] = makeTextField(this, names[t][1], 8, true);
        cpus_[t] = makeTextField(this, names[t][2], 2, true);
        fitBoxToText(speed_[t], "00000.00");
        fitBoxToText(cpus_[t], "00");
        select_[t] = makeScreenButton(this, names[t][3], "S");
        select_[t]->setToolTip("Click or press Enter to Select Processor from selection table");
        makeLetterButtonNarrow(select_[t]);
        grid_[t] = new ProcessorGrid(this, app_.scale.fontSize);
        grid_[t]->setObjectName(gridNames[t]);
        // Each grid drops down over the screen from its line's S button.
        grid_[t]->makeDropDown();
        // Only the general line has field help.
        const HelpLines none;
        const HelpLines help[4] = {
            {"Field Name =>CPU DESCRIPTION - (Processor # 1)", " ",
             "Description => Description of CPU being modeled"},
            {"Field Name =>CPU SPEED (mips)  - (Processor # 1)", " ",
             "Description => MIPS rating (Millions of Instructions Per Second) for the CPU (Single CP MIPS)"},
            {"Field Name =># OF CPUs (1-64)", " ",
             "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."},
            {"Field Name => Select Pushbutton - (Processor # 1)", " ",
             "Description => Click or press Enter to display processor selection table"},
        };
        // For the XETA and YOTA lines this gives an empty function, so their fields get the
        // conventions and the closing behaviour but no help text.
        const auto lines = [&](int i) -> std::function<HelpLines()> {
            if (t != kGeneralType)
                return {};
            const HelpLines l = help[i];
            return [l] { return l; };
        };
        QWidget* fields[3] = {description_[t], speed_[t], cpus_[t]};
        for (int i = 0; i < 3; ++i) {
            FieldConventions* conventions = FieldConventions::attach(fields[i], lines(i), &app_);
            connect(conventions, &FieldConventions::clicked, this, &Multiim::closePickers);
            // A description or a speed typed in, and on the XETA line the CPU count too, close the
            // pickers; leaving the XETA description or any YOTA field closes them as well.
            const bool closesOnChange = t == kXetaType || (t == kGeneralType && i < 2);
            const bool closesOnLeaving = t == kYotaType || (t == kXetaType && i == 0);
            if (closesOnChange)
                connect(static_cast<QLineEdit*>(fields[i]), &QLineEdit::textEdited, this,
                        &Multiim::closePickers);
            if (closesOnLeaving)
                connect(conventions, &FieldConventions::lostFocus, this, &Multiim::closePickers);
        }
        if (t == kGeneralType) {
            FieldConventions::attach(select_[t], lines(3), &app_);
            FieldConventions* g = FieldConventions::attach(
                grid_[t],
                [] {
                    return HelpLines{
                        "Field Name => Processor Selection Table", " ",
                        "Description => Select Processor from table by moving cursor to desired model,",
                        "then press the space bar to select processor."};
                },
                &app_);
            // Only the general grid picks on Space, using the list's current row. The other grids
            // pick only by mouse click.
            connect(g, &FieldConventions::keyUp, this, [this](int key) {
                if (key == Qt::Key_Space)
                    pick(kGeneralType, grid_[kGeneralType]->currentListRow());
            });
        }
        // A grid closes when the focus leaves it.
        FieldConventions* gridConventions = FieldConventions::of(grid_[t]);
        if (!gridConventions)
            gridConventions = FieldConventions::attach(grid_[t]);
        connect(gridConventions, &FieldConventions::lostFocus, grid_[t], &QWidget::hide);
        // Only the XETA and YOTA lines have a Y/N pair. Their fields start disabled and turn on
        // only while Y is checked.
        if (t > 0) {
            auto* frame = new QFrame(this);
            frame->setObjectName(t == kXetaType ? "Picture1" : "Picture2");
            auto* pairLayout = new QHBoxLayout(frame);
            pairLayout->setContentsMargins(0, 0, 0, 0);
            yes_[t] = new QRadioButton("Y", frame);
            yes_[t]->setObjectName(optionNames[t][0]);
            no_[t] = new QRadioButton("N", frame);
            no_[t]->setObjectName(optionNames[t][1]);
            pairLayout->addWidget(yes_[t]);
            pairLayout->addWidget(no_[t]);
            no_[t]->setChecked(true);
            connect(yes_[t], &QRadioButton::toggled, this,
                    [this, t](bool on) { setSpecialtyEnabled(t, on); });
            target->addWidget(frame, t + 1, 0);
            // Checking N does not fire Y's toggled signal, so the line must be disabled explicitly
            // here.
            setSpecialtyEnabled(t, false);
        }
        target->addWidget(rowLabel_[t], t + 1, 1);
        target->addWidget(description_[t], t + 1, 2);
        target->addWidget(select_[t], t + 1, 3);
        target->addWidget(speed_[t], t + 1, 4);
        target->addWidget(cpus_[t], t + 1, 5);
        connect(select_[t], &QPushButton::clicked, this, [this, t] { openGrid(t); });
        // A mouse click gives the table's 0-based row and passes row + 1 to pick. The Space path
        // passes currentListRow as it stands.
        connect(grid_[t], &QTableWidget::cellClicked, this, [this, t](int row, int) { pick(t, row + 1); });
    }
    target->setColumnStretch(2, 2);
    target->setColumnStretch(4, 1);
    outer->addLayout(target);
    outer->addStretch(1);
    outer->addWidget(makeDividerLine(this, "Line2", 2));

    auto* buttons = new QHBoxLayout;
    QPushButton* run = makeScreenButton(this, "Run", "Run");
    QPushButton* cancel = makeScreenButton(this, "cancel", "Cancel");
    setCancelButton(cancel);
    QPushButton* help = makeScreenButton(this, "Help", "Help");
    for (QPushButton* b : {run, cancel, help})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    // Run closes the picker and the grids before handing over. Without an onRun callback, such as
    // the one multiImageRunCommand installs, the button does nothing more.
    connect(run, &QPushButton::clicked, this, [this] {
        closePickers();
        if (onRun)
            onRun();
    });
    connect(cancel, &QPushButton::clicked, this, &Multiim::cancel);
    connect(help, &QPushButton::clicked, this, [this] { showHelpItem(app_, 3900, this); });

    // The Tab key follows the lines as they read, each "S" right after the name or description it
    // fills and each Y/N pair before the line it switches on: in the order the controls were made,
    // the image rows' S buttons came after both names and the target lines' S after the CPU
    // count, so a person tabbing from a field passed its S by.
    for (int k = 0; k < kRows; ++k) {
        // These links place each input S button right after its name box and before the output
        // name.
        QWidget::setTabOrder(inpimage_[k], infptr_[k]);
        QWidget::setTabOrder(infptr_[k], outpimage_[k]);
    }
    // These links chain the target lines in reading order. previous starts empty, so the chain
    // begins at the general description with no link before it.
    QWidget* previous = nullptr;
    const auto tabNext = [&previous](QWidget* w) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    };
    for (int t = 0; t < 3; ++t) {
        if (t != kGeneralType) {
            tabNext(yes_[t]);
            tabNext(no_[t]);
        }
        for (QWidget* w : {static_cast<QWidget*>(description_[t]), static_cast<QWidget*>(select_[t]),
                           static_cast<QWidget*>(speed_[t]), static_cast<QWidget*>(cpus_[t])})
            tabNext(w);
    }

    count_ = kMinImages;
    showRows();
    fillTarget();
}

// Hidden rows keep their texts. runInputs reads only the first count_ rows, so those texts are not
// passed on.
void Multiim::showRows() {
    for (int k = 0; k < kRows; ++k) {
        const bool shown = k < count_;
        for (QWidget* w : {static_cast<QWidget*>(imdel_[k]), static_cast<QWidget*>(imrep_[k]),
                           static_cast<QWidget*>(imnum_[k]), static_cast<QWidget*>(inpimage_[k]),
                           static_cast<QWidget*>(infptr_[k]), static_cast<QWidget*>(outpimage_[k]),
                           static_cast<QWidget*>(outfptr_[k])})
            w->setVisible(shown);
    }
}

// At the minimum row count the call only beeps. Otherwise the texts below row k move up one place.
// For example, with count_ 4 and k 1, rows 2 and 3 copy into rows 1 and 2, count_ becomes 3, and
// row 3 is hidden but keeps its old texts.
void Multiim::deleteRow(int k) {
    if (count_ <= kMinImages) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    for (int i = k + 1; i < count_; ++i) {
        inpimage_[i - 1]->setText(inpimage_[i]->text());
        outpimage_[i - 1]->setText(outpimage_[i]->text());
    }
    --count_;
    showRows();
}

// At kRows rows the call only beeps, which also keeps index j = count_ inside the arrays. Texts
// from row k onward move down one place, so row k + 1 becomes a copy of row k. For example, with
// count_ 3 and k 0, rows 2, 1 and 0 copy into rows 3, 2 and 1, and count_ becomes 4.
void Multiim::replicateRow(int k) {
    if (count_ >= kRows) {
        if (app_.port)
            app_.port->beep();
        return;
    }
    for (int j = count_; j >= k + 1; --j) {
        inpimage_[j]->setText(inpimage_[j - 1]->text());
        outpimage_[j]->setText(outpimage_[j - 1]->text());
    }
    ++count_;
    showRows();
}

// The clamp only limits which S button the picker opens beside. target_ keeps the value unclamped.
void Multiim::openPicker(int target) {
    // The file type box shows the pattern the list is read with.
    picker_->openWithPattern("*.SIM", target >= 10 ? outfptr_[std::clamp(target - 10, 0, kRows - 1)]
                                                   : infptr_[std::clamp(target, 0, kRows - 1)]);
    hideGrids();
    // The picker's target is kept by this screen: another screen's picker cannot redirect it.
    target_ = target;
    // The target is also written into the shared picker state as a 16-bit value. fileChosen,
    // however, reads only target_.
    app_.picker.target = static_cast<std::int16_t>(target);
}

// Splits target_ at 10 into the output or input column, the same way openPicker does, and clamps
// the row into range.
void Multiim::fileChosen(const QString& path) {
    hideGrids();
    QLineEdit* box = target_ >= 10 ? outpimage_[std::clamp(target_ - 10, 0, kRows - 1)]
                                   : inpimage_[std::clamp(target_, 0, kRows - 1)];
    box->setText(path);
    picker_->close();
    // The next typing goes into the name just picked.
    box->setFocus(Qt::OtherFocusReason);
}

void Multiim::hideGrids() {
    for (ProcessorGrid* g : grid_)
        g->hide();
}

void Multiim::closePickers() {
    picker_->close();
    hideGrids();
}

void Multiim::mousePressEvent(QMouseEvent* event) {
    closePickers();
    QWidget::mousePressEvent(event);
}

// Closing the picker and all grids first leaves at most one drop-down open at a time.
void Multiim::openGrid(int type) {
    picker_->close();
    hideGrids();
    grid_[type]->openUnder(select_[type]);
}

// The CPU count is the last two characters of cell 1. A count of zero hides the grid without
// filling anything, which also avoids dividing by zero below. The speed is the last eight
// characters of cell 2 divided by the count. For example, a total of 1300.00 with a count of 2
// gives 650.00 per CPU. The description keeps only the first 12 characters of cell 0.
void Multiim::pick(int type, int row) {
    ProcessorGrid* g = grid_[type];
    const QString count = g->cell(row, 1).right(2);
    // Only the XETA and YOTA counts are rounded to a 16-bit integer; the general count is used as
    // read.
    const double n = type == kGeneralType ? val(count) : roundToInt16(val(count));
    if (n == 0) {
        g->hide();
        return;
    }
    cpus_[type]->setText(count);
    description_[type]->setText(g->cell(row, 0).left(12));
    speed_[type]->setText(QString::fromStdString(formatMask(val(g->cell(row, 2).right(8)) / n, "#####.00")));
    g->hide();
    // The picked row is scrolled to the top, so the grid reopens at the processor just chosen.
    g->putAtTop(row, true);
    if (type != kGeneralType)
        description_[type]->setFocus();
}

// Disables or enables the whole line, its row label included, along with the Y/N pair's choice.
void Multiim::setSpecialtyEnabled(int type, bool on) {
    for (QWidget* w : {static_cast<QWidget*>(description_[type]), static_cast<QWidget*>(speed_[type]),
                       static_cast<QWidget*>(cpus_[type]), static_cast<QWidget*>(select_[type]),
                       static_cast<QWidget*>(rowLabel_[type])})
        w->setEnabled(on);
}

// The XETA and YOTA lines always start from the fixed Q334-V20 defaults: 650.00 mips and one CPU.
// The general line keeps its empty texts when no configuration screen row is available.
void Multiim::fillTarget() {
    // The general line starts from the configuration screen's texts as they stand, stored or not.
    if (app_.commands) {
        if (const std::optional<ProcessorRowText> shown = app_.commands->shownGeneralProcessor()) {
            description_[kGeneralType]->setText(QString::fromStdString(shown->description));
            speed_[kGeneralType]->setText(QString::fromStdString(shown->speed));
            cpus_[kGeneralType]->setText(QString::fromStdString(shown->cpus));
        }
    }
    for (int t : {kXetaType, kYotaType}) {
        description_[t]->setText("Q334-V20");
        speed_[t]->setText(QString::fromStdString(formatMask(650.0, "###0.00")));
        cpus_[t]->setText(QString::fromStdString(formatMask(1, "#####0")));
    }
    for (int t = 0; t < 3; ++t) {
        const ProcessorList& list = listOf(app_, t);
        grid_[t]->load(list);
        const std::string wanted =
            t == kGeneralType ? app_.model.configuration.cpuDescription.str() : std::string("Q334-V20");
        const int row = findProcessorRow(list, wanted);
        // This shared current row is rewritten for each line in turn, so after the loop it holds
        // the YOTA grid's row.
        app_.processors.currentRow = static_cast<std::int16_t>(row);
        grid_[t]->putAtTop(row, true);
    }
}

// The image rows are stored from index 1, so row k lands at k + 1 and index 0 is left as default.
// The XETA and YOTA texts are copied even when their N is checked; the xeta and yota flags record
// the choice.
MultiImageRunInputs Multiim::runInputs() const {
    MultiImageRunInputs in;
    in.imageCount = count_;
    for (int k = 0; k < count_; ++k) {
        in.inputRow[k + 1] = inpimage_[k]->text().toStdString();
        in.outputRow[k + 1] = outpimage_[k]->text().toStdString();
    }
    in.cpuDescription = description_[kGeneralType]->text().toStdString();
    in.cpuSpeed = speed_[kGeneralType]->text().toStdString();
    in.cpuCount = cpus_[kGeneralType]->text().toStdString();
    in.xeta = yes_[kXetaType]->isChecked();
    in.xetaCpuDescription = description_[kXetaType]->text().toStdString();
    in.xetaCpuSpeed = speed_[kXetaType]->text().toStdString();
    in.xetaCpuCount = cpus_[kXetaType]->text().toStdString();
    in.yota = yes_[kYotaType]->isChecked();
    in.yotaCpuDescription = description_[kYotaType]->text().toStdString();
    in.yotaCpuSpeed = speed_[kYotaType]->text().toStdString();
    in.yotaCpuCount = cpus_[kYotaType]->text().toStdString();
    return in;
}

// After a close is accepted, unloading discards the screen's texts and row count. The next opening
// starts again from kMinImages empty rows and the default target lines.
void Multiim::closeEvent(QCloseEvent* event) {
    // A Run started here works under this screen and returns to it: the screen is not discarded
    // from under it. The close box is refused as the other windows' are during a run.
    if (app_.multiImage.runActive || app_.run.runsInProgress > 0) {
        event->ignore();
        if (app_.port)
            app_.port->beep();
        return;
    }
    QWidget::closeEvent(event);
    // Unloaded: the next opening starts from two empty rows.
    if (app_.screens)
        app_.screens->unload<Multiim>();
}

// Cancel closes the open report files and brings back the configuration screen, when the commands
// provide one, before unloading. Without a screen registry the screen deletes itself instead.
void Multiim::cancel() {
    closePickers();
    app_.reportFiles.closeAll();
    if (app_.screens) {
        if (QWidget* s1 =
                app_.commands ? app_.commands->generalScreen(GeneralScreen::Configuration, false) : nullptr)
            s1->show();
        app_.screens->unload<Multiim>();
    } else {
        deleteLater();
    }
}

} // namespace quellsim
