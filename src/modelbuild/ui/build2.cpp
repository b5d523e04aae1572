/*
 * Builds and runs the model build screen: the processor fields, the report file names, the chosen
 * interval and seven step buttons, with a processor grid and a file picker that open over them.
 * The constructor lays out the widgets, attaches field help and the hide rules, then fills the
 * processor fields from the model's configuration and switches both specialty types off. Steps 2
 * and 5 open the picker, whose fileChosen writes the box named by app_.picker.target. Steps 3, 4,
 * 6 and 7 hand over to the option, interval and workload screens, which report back through
 * intervalPicked and setSpecialtyReport.
 */
#include "modelbuild/ui/build2.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/fixed_text.h"
#include "model/processor_table.h"
#include "model/specialty_config.h"
#include "modelbuild/build_model.h"
#include "modelbuild/ui/build_flow.h"
#include "modelbuild/ui/option_step.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"
#include "shell/tool_window.h"
#include "shell/wizard_processor_grid.h"

namespace quellsim {

namespace {

// What the picker fills on this screen.
enum PickerTarget { kCpuReport = 1, kXetaReport = 2, kWorkloadReport = 3 };

// The help is the field name, a blank line, then the description lines in the order given.
HelpLines helpLines(const char* name, std::initializer_list<const char*> description) {
    HelpLines lines{name, " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

QPushButton* makeStepButton(QWidget* parent, const char* name, const char* caption, const char* tip) {
    QPushButton* b = makeScreenButton(parent, name, caption);
    // An empty tip sets no tooltip, so Step 4, Help and Cancel have none.
    if (*tip)
        b->setToolTip(tip);
    return b;
}

} // namespace

Build2::Build2(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("build2");
    setWindowTitle("Model Build Screen");
    // Closing must not delete the widget; closeEvent turns the close box into Cancel.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    // The order matters: connectRules attaches to the widgets build creates, and open fills those
    // widgets afterwards.
    build();
    connectRules();
    open();
    // The size its fields and steps ask for: the grid and the picker open over them.
    adjustSize();
    fitWindowToScreen(this, app_.scale);
}

void Build2::build() {
    const char* captions[11] = {"Seven Steps to Building a Model",
                                "CPU Description...........................",
                                "CPU Speed....................................",
                                "# Of CPUs (1-64)...........................",
                                "CPU Report File Name.................",
                                "Workload Report File Name.......",
                                "LPAR..",
                                "Date..",
                                "Time..",
                                "XETA Report File Name...............",
                                "YOTA Report File Name.........."};
    for (int i = 0; i < 11; ++i) {
        label1_[i] = makeLabelBox("label1", captions[i], this);
        // Every caption box shares the name "label1" and is told apart by its index: 0 is the
        // heading, 1-3 the processor, 4-5 the CPU and workload files, 6-8 the interval, and 9-10
        // the XETA and YOTA files.
        setArrayIndex(label1_[i], i);
        fitBoxToText(label1_[i], captions[i]);
    }
    QFont heading = label1_[0]->font();
    heading.setBold(true);
    label1_[0]->setFont(heading);
    // The box is fitted again after bolding, since the bold caption is wider.
    fitBoxToText(label1_[0], captions[0]);

    cpudescr_ = makeTextField(this, "cpudescr", 40, false);
    cpudescr_->setToolTip("CPU description");
    cpuspeed_ = makeTextField(this, "CPUSPEED", 8, true);
    cpuspeed_->setToolTip("single CPU speed (MIPS)");
    numcpus_ = makeCountCombo(this, "numcpus", 1, 64);
    sel_ = makeStepButton(this, "sel", "S", "Click or press Enter to Select Processor from selection table");
    // Tab reaches "S" right after the description it stands beside, before the speed.
    QWidget::setTabOrder(cpudescr_, sel_);
    auto fileBox = [this](const char* name, const char* tip) {
        QLineEdit* e = makeTextField(this, name, 0, false);
        e->setToolTip(tip);
        fitBoxToText(e, kTypicalPath);
        return e;
    };
    cputext_ = fileBox("cputext", "CPU extract file name");
    xetatext_ = fileBox("xetatext", "CPU extract file name");
    yotatext_ = fileBox("yotatext", "CPU extract file name");
    wkltext_ = fileBox("wkltext", "workload extract file name");
    lpnlab_ = makeLabelBox("lpnlab", QString(), this);
    datlab_ = makeLabelBox("datlab", QString(), this);
    timlab_ = makeLabelBox("timlab", QString(), this);
    // Each box is sized for the widest text it must show: a 16-character name, a date or a time
    // with a trailing blank.
    fitBoxToText(lpnlab_, "WWWWWWWWWWWWWWWW");
    fitBoxToText(datlab_, "0000-00-00 ");
    fitBoxToText(timlab_, "00:00:00 ");

    auto* cpu = makeStepButton(this, "cpu", "Step 1 - Select Processor",
                               "Click or press Enter to Select CPU for Modeling");
    cpureport_ = makeStepButton(this, "cpureport", "Step 2 - Select CPU Report File",
                                "Click or press Enter to Select the CPU Report File (*.RPT) that "
                                "contains CPU Utilization for System being modeled");
    xreport_ = makeStepButton(this, "xreport", "Step 3 - Select XETA Options",
                              "Click or press Enter to Select XETA Options");
    auto* yreport = makeStepButton(this, "yreport", "Step 4 - Select YOTA Options", "");
    wklreport_ = makeStepButton(this, "wklreport", "Step 5 - Select Workload Report File",
                                "Click or press Enter to Select the Workload Report File (*.RPT) that "
                                "contains Workload Info for System being modeled");
    seldatim_ = makeStepButton(this, "seldatim", "Step 6 - Select LPAR, Date and Time",
                               "Click or press Enter to Select LPAR, Date and Time Interval to be used "
                               "for building the model");
    selwkl_ = makeStepButton(this, "selwkl", "Step 7 - Select Workloads for Modeling",
                             "Click or press Enter to Select the Workloads to be modeled from the "
                             "Workload Analysis Report");
    auto* help = makeStepButton(this, "help", "Help", "");
    auto* cancelButton = makeStepButton(this, "cancel", "Cancel", "");
    setCancelButton(cancelButton);
    connect(cpu, &QPushButton::clicked, this, &Build2::step1SelectProcessor);
    connect(cpureport_, &QPushButton::clicked, this, &Build2::step2CpuReport);
    connect(xreport_, &QPushButton::clicked, this, &Build2::step3XetaOptions);
    connect(yreport, &QPushButton::clicked, this, &Build2::step4YotaOptions);
    connect(wklreport_, &QPushButton::clicked, this, &Build2::step5WorkloadReport);
    connect(seldatim_, &QPushButton::clicked, this, &Build2::step6SelectInterval);
    connect(selwkl_, &QPushButton::clicked, this, &Build2::step7SelectWorkloads);
    connect(help, &QPushButton::clicked, this, [this] {
        hideGrid();
        showHelpCategory(app_, "Build Fu", this);
    });
    connect(cancelButton, &QPushButton::clicked, this, &Build2::cancel);

    cputable_ = new WizardProcessorGrid(app_, this);
    // In Expanded Tab mode the picker opens on "Vol".
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Typed, {.opensOnVol = true});
    picker_->patternBox()->setMaxLength(FilePicker::kShortFileType);
    // The picker starts closed; openPicker shows it.
    picker_->close();
    connect(picker_, &FilePicker::fileChosen, this, &Build2::fileChosen);

    // Layout: the heading; the processor fields with "S" and the grid beside them; the file
    // names; the picker; the interval; the step buttons; Help and Cancel. Eight dividers part the
    // groups.
    auto* fields = new QGridLayout;
    // row and dividers are captured by reference, so each divider or addRow call moves down one
    // grid row, and each divider gets the next index.
    int row = 0;
    int dividers = 0;
    auto divider = [&] { fields->addWidget(makeDividerLine(this, "divider", dividers++), row++, 0, 1, 3); };
    auto addRow = [&](QWidget* label, QWidget* field, QWidget* extra = nullptr) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        if (extra)
            fields->addWidget(extra, row, 2);
        ++row;
    };
    // The heading and the dividers span all three columns; column 2 holds only "S", beside the
    // description.
    fields->addWidget(label1_[0], row++, 0, 1, 3);
    divider();
    addRow(label1_[1], cpudescr_, sel_);
    addRow(label1_[2], cpuspeed_);
    addRow(label1_[3], numcpus_);
    divider();
    addRow(label1_[4], cputext_);
    divider();
    addRow(label1_[9], xetatext_);
    divider();
    addRow(label1_[10], yotatext_);
    divider();
    addRow(label1_[5], wkltext_);
    divider();
    addRow(label1_[6], lpnlab_);
    addRow(label1_[7], datlab_);
    addRow(label1_[8], timlab_);
    divider();
    fields->setColumnStretch(1, 1);

    // The step buttons in two columns under the fields, in step order down each column.
    auto* steps = new QGridLayout;
    const std::initializer_list<QWidget*> stepButtons{cpu,        cpureport_, xreport_, yreport,
                                                      wklreport_, seldatim_,  selwkl_};
    int i = 0;
    for (QWidget* button : stepButtons) {
        // i % 4 and i / 4 put steps 1-4 down column 0 and steps 5-7 down column 1: step 5 (i = 4)
        // lands at row 0, column 1.
        steps->addWidget(button, i % 4, i / 4);
        ++i;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(cancelButton);

    // The processor grid and the picker drop down over the fields from the buttons that open them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(steps);
    // The field grid used divider indexes 0-6, so this last divider takes index 7.
    layout->addWidget(makeDividerLine(this, "divider", dividers));
    layout->addLayout(buttons);
}

void Build2::connectRules() {
    struct FieldRules {
        QWidget* widget;
        HelpLines help;
    };
    // Each widget is paired with its help; yotatext_ is left out here and attached on its own
    // below.
    const FieldRules rules[] = {
        {cpudescr_,
         helpLines("Field Name => CPU DESCRIPTION", {"Description => Description of CPU being modeled"})},
        {cpuspeed_, helpLines("Field Name => CPU SPEED (mips)",
                              {"Description => MIPS rating (Millions of Instructions Per Second) for the CPU "
                               "(Single CP MIPS)"})},
        {numcpus_,
         helpLines("Field Name => # OF CPUs (1-20)",
                   {"Description => The # of CPUs being modeled. For a 5 way MP, the # would be 5."})},
        {cputext_, helpLines("Field Name => CPU Report File Name",
                             {"Description => The name of the CPU Report File. This is the file produced",
                              "by the KPX/CMF CPU Extract program."})},
        {xetatext_, helpLines("Field Name => XETA Report File Name",
                              {"Description => The name of the XETA Report File. This is the file produced",
                               "by the KPX/CMF CPU Extract program."})},
        {wkltext_,
         helpLines("Field Name => Workload Report File Name",
                   {"Description => The name of the Workload Report File. This is the file produced",
                    "by the KPX/CMF Workload Extract program."})},
        {lpnlab_,
         helpLines("Field Name => LPAR", {"Description => The name of the LPAR chosen for modeling"})},
        {datlab_, helpLines("Field Name => Date", {"Description => The Date chosen for modeling"})},
        {timlab_, helpLines("Field Name => Time", {"Description => The Time chosen for modeling"})},
        {sel_, helpLines("Field Name => Select Pushbutton",
                         {"Description => Click or press enter to display processor selection table"})},
        {cputable_,
         helpLines("Field Name => Processor Selection Table",
                   {"Description => Select Processor from table by moving cursor to desired model,",
                    "then press the space bar to select processor."})},
    };
    for (const FieldRules& r : rules) {
        // A copy goes into the lambda, so the help outlives the rules array.
        HelpLines lines = r.help;
        FieldConventions::attach(
            r.widget, [lines] { return lines; }, &app_);
    }
    // yotatext has no field help, only the colours.
    FieldConventions::attach(yotatext_, {}, &app_);
    // Keys in these fields hide the grid first; keys in cpudescr and on "S" do not.
    for (QWidget* w : std::initializer_list<QWidget*>{cpuspeed_, numcpus_, cputext_, xetatext_, wkltext_,
                                                      lpnlab_, datlab_, timlab_})
        connect(FieldConventions::of(w), &FieldConventions::keyDown, this, &Build2::hideGrid);
    // Clicks in the fields hide the grid and the picker; clicks on the caption boxes the grid.
    for (QWidget* w : std::initializer_list<QWidget*>{cpudescr_, cpuspeed_, numcpus_, cputext_, wkltext_})
        connect(FieldConventions::of(w), &FieldConventions::clicked, this, [this] {
            hideGrid();
            hidePicker();
        });
    // attach returns the conventions object, so the caption boxes (and below, the picker's label
    // boxes) get their conventions and the click rule in one step.
    for (QLineEdit* l : label1_)
        connect(FieldConventions::attach(l), &FieldConventions::clicked, this, &Build2::hideGrid);
    for (QWidget* w : std::initializer_list<QWidget*>{lpnlab_, datlab_, timlab_})
        connect(FieldConventions::of(w), &FieldConventions::clicked, this, &Build2::hideGrid);
    for (QLineEdit* l : picker_->labelBoxes())
        connect(FieldConventions::attach(l), &FieldConventions::clicked, this, &Build2::hideGrid);
    // Clicking "S" opens the processor grid from that button; a pick in the grid comes back
    // through pickProcessor.
    connect(sel_, &QPushButton::clicked, this, [this] { cputable_->open(sel_); });
    connect(cputable_, &WizardProcessorGrid::picked, this, &Build2::pickProcessor);
    // F1 in the grid shows its help and then the grid again, with the focus.
    connect(FieldConventions::of(cputable_), &FieldConventions::keyDown, this, [this](int key) {
        if (key == Qt::Key_F1)
            cputable_->open();
    });
    connect(picker_->driveList(), &QComboBox::activated, this, &Build2::hideGrid);
    connect(picker_, &FilePicker::folderChanged, this, &Build2::hideGrid);
    connect(picker_->patternBox(), &QLineEdit::textChanged, this, &Build2::hideGrid);
}

void Build2::open() {
    // The model's processor, which the Build command has just stored from the configuration
    // screen and checked.
    const BuildProcessorTexts processor = buildProcessorTexts(app_.model.configuration);
    cpudescr_->setText(qtext(processor.description));
    cpuspeed_->setText(qtext(processor.speed));
    numcpus_->setEditText(qtext(processor.cpus));
    // Every processor of the table is listed; the grid opens on the last row with the
    // description shown.
    const ProcessorList& list = app_.processors.all;
    cputable_->load(list);
    // Row 1 is the fallback when no description matches.
    app_.processors.currentRow = 1;
    const std::string wanted = TrimTrailingBlanks(cpudescr_->text().toStdString());
    for (int i = 1; i <= list.rowCount(); ++i)
        if (TrimTrailingBlanks(list.row(i).description.str()) == wanted)
            app_.processors.currentRow = static_cast<std::int16_t>(i);
    cputable_->putAtTop(app_.processors.currentRow, true);

    // Only in Expanded Tab mode are the caption and interval boxes tab stops; otherwise Tab skips
    // them.
    const bool expanded = app_.view.expandedTab != 0;
    for (QLineEdit* l : label1_)
        setTabStop(l, expanded);
    for (QWidget* w : std::initializer_list<QWidget*>{lpnlab_, datlab_, timlab_})
        setTabStop(w, expanded);

    // The XETA and YOTA file rows start disabled; setSpecialtyReport enables them when an option
    // step makes the type available.
    label1_[9]->setEnabled(false);
    xetatext_->setEnabled(false);
    label1_[10]->setEnabled(false);
    yotatext_->setEnabled(false);

    // Both the model's and the build's availability flags are cleared, so each Build starts with
    // neither specialty type until its option step turns it on.
    app_.model.xeta.available = 0;
    app_.build.xetaOptions.available = 0;
    app_.model.yota.available = 0;
    app_.build.yotaOptions.available = 0;
}

void Build2::hideGrid() {
    cputable_->hide();
}

void Build2::hidePicker() {
    picker_->close();
}

void Build2::pickProcessor(int listRow) {
    // The qualified name calls the namespace function, not this member of the same name, with the
    // row's first three cells.
    const auto picked = quellsim::pickProcessor(cputable_->cell(listRow, 0).toStdString(),
                                                cputable_->cell(listRow, 1).toStdString(),
                                                cputable_->cell(listRow, 2).toStdString());
    // A row that gives no processor only hides the grid and leaves every field as it was.
    if (!picked) {
        hideGrid();
        return;
    }
    numcpus_->setEditText(qtext(picked->cpuCountText));
    // The description keeps only the first 12 characters of the grid cell.
    cpudescr_->setText(cputable_->cell(listRow, 0).left(12));
    cpuspeed_->setText(masked(picked->cpuSpeed, "#####.00"));
    hideGrid();
    cputable_->putAtTop(listRow, true);
    // The configuration screen's grid opens on the same processor.
    if (app_.commands)
        app_.commands->showProcessorOnConfigurationGrid(listRow);
    // The person goes on from the processor just filled in (Tab leads on to "S" and the speed).
    cpudescr_->setFocus(Qt::OtherFocusReason);
}

void Build2::step1SelectProcessor() {
    hideGrid();
    hidePicker();
    app_.port->message("CPU Select", "Manually Select or Fill in CPU Model, MIPS per CPU, and # of CPUs");
}

void Build2::openPicker(int target) {
    hideGrid();
    // The target is kept in app_.picker, so fileChosen knows which box the chosen path fills.
    app_.picker.target = static_cast<std::int16_t>(target);
    // Only kWorkloadReport opens at the Step 5 button; every other target opens at the Step 2
    // button.
    picker_->openWithPattern("*.RPT", target == kWorkloadReport ? wklreport_ : cpureport_);
}

void Build2::step2CpuReport() {
    openPicker(kCpuReport);
}

void Build2::step5WorkloadReport() {
    openPicker(kWorkloadReport);
}

void Build2::fileChosen(const QString& path) {
    // After a choice the focus moves on to the next step: Step 3 after the CPU report, Step 5
    // after the XETA report, Step 6 after the workload report. An unknown target fills nothing,
    // but the picker still closes.
    switch (app_.picker.target) {
    case kCpuReport:
        cputext_->setText(path);
        xreport_->setFocus(Qt::OtherFocusReason);
        break;
    case kXetaReport:
        xetatext_->setText(path);
        wklreport_->setFocus(Qt::OtherFocusReason);
        break;
    case kWorkloadReport:
        wkltext_->setText(path);
        seldatim_->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    hidePicker();
}

void Build2::step3XetaOptions() {
    showOptionStep(app_, kXetaType, this);
}

void Build2::step4YotaOptions() {
    // Before the YOTA options open, the current processor row is set from the model's YOTA
    // description, looked up in the YOTA list.
    app_.processors.currentRow = static_cast<std::int16_t>(
        findProcessorRow(app_.processors.yota, TrimTrailingBlanks(app_.model.yota.cpuDescription.str())));
    showOptionStep(app_, kYotaType, this);
}

void Build2::step6SelectInterval() {
    hideGrid();
    hidePicker();
    // The interval screen gets the CPU report name as typed in the box.
    openIntervalSelection(app_, cputext_->text(), this);
    // Redraws the labels at once from app_.build.interval; intervalPicked redraws them again when
    // a pick arrives.
    showInterval();
}

void Build2::step7SelectWorkloads() {
    hideGrid();
    hidePicker();
    openWorkloadSelection(app_, *this);
}

void Build2::showInterval() {
    const IntervalSelection& s = app_.build.interval;
    lpnlab_->setText(qtext(s.lparName));
    datlab_->setText(qtext(s.date.str()));
    timlab_->setText(qtext(s.time.str()));
}

void Build2::intervalPicked() {
    showInterval();
    // The screen comes back to the front and the focus moves on to Step 7.
    bringForward(this);
    selwkl_->setFocus(Qt::OtherFocusReason);
}

void Build2::setSpecialtyReport(int type, bool available, const QString* fileName) {
    QLineEdit* box = type == kYotaType ? yotatext_ : xetatext_;
    QLineEdit* label = label1_[type == kYotaType ? 10 : 9];
    // The file name is written only when the type is available and a name is given; a null name
    // keeps the box's text.
    if (available && fileName)
        box->setText(*fileName);
    box->setEnabled(available);
    label->setEnabled(available);
}

void Build2::cancel() {
    hideGrid();
    hidePicker();
    // Set before the build screens close, so a close event reaching this screen afterwards is
    // accepted instead of running Cancel again.
    cancelling_ = true;
    hide();
    closeBuildScreens(app_);
    // Without commands, no configuration screen is shown after the cancel.
    if (app_.commands)
        showDefinitionScreen(app_.commands->generalScreen(GeneralScreen::Configuration, true), false);
}

void Build2::closeEvent(QCloseEvent* event) {
    // The close box is Cancel: the next Build starts with a fresh screen.
    if (!cancelling_) {
        // The close is refused and turned into cancel(), which hides this screen and closes the
        // build screens itself.
        event->ignore();
        cancel();
        return;
    }
    QWidget::closeEvent(event);
}

void Build2::mousePressEvent(QMouseEvent* event) {
    // A click on the screen's own background hides both the grid and the picker after the default
    // handling.
    QWidget::mousePressEvent(event);
    hideGrid();
    hidePicker();
}

} // namespace quellsim
