/*
 * Implements the XETA and YOTA option steps as one dialog class chosen by `type`: `texts`,
 * `config` and `capableList` pick the type's captions and defaults, its SpecialtyConfiguration in
 * the model, and its list of capable processors. The constructor runs `build` (widgets, layout,
 * signals), then `load` (default processor written into the model, grid filled, most fields
 * disabled), then shows the dialog maximised. The available Y/N pair gates the other fields
 * through `chooseAvailable`. The S button drops down the processor grid, whose click or Space
 * fills the description, speed and count, and the report button opens a file picker. OK copies the
 * fields into the build options and model and hands the report file to Build2; `showOptionStep`
 * runs the step modally and unloads it after a discard.
 */
#include "modelbuild/ui/option_step.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/fixed_text.h"
#include "common/numbers.h"
#include "model/specialty_config.h"
#include "modelbuild/ui/build2.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fields_in_place.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"
#include "shell/wizard_processor_grid.h"

namespace quellsim {

namespace {

// The picker target of the XETA report file box (the build screen's picker uses 1 and 3).
constexpr std::int16_t kXetaReportTarget = 2;

// One per type. `defaultDescription` and `defaultSpeed` are what `load` writes into the model; the
// other members are captions and object names.
struct TypeTexts {
    const char* name;
    const char* caption;
    const char* title;
    const char* available;
    const char* description;
    const char* reportButton;
    const char* reportLabel;
    const char* reportBox;
    const char* helpKey;
    const char* defaultDescription;
    double defaultSpeed;
};

// Any type other than kYotaType gets the XETA texts; `config` and `capableList` below choose the
// same way.
const TypeTexts& texts(int type) {
    static const TypeTexts xeta{"xetaopt",
                                "XETA Option Selection Screen",
                                "Select XETA Options for this Processor",
                                "XETA CPs are available",
                                "XETA CPU Description:",
                                "Select XETA Report File                 ",
                                "XETA Report File Name...............",
                                "xetatext",
                                "XETA OPT",
                                "Q226-T10",
                                482.0};
    static const TypeTexts yota{"yotaopt",
                                "YOTA Option Selection Screen",
                                "Select YOTA Options for this Processor",
                                "YOTA CPs are available",
                                "YOTA CPU Description:",
                                "Select YOTA Report File                 ",
                                "YOTA Report File Name...............",
                                "yotatext",
                                "YOTA OPT",
                                "Q334-V20",
                                650.0};
    return type == kYotaType ? yota : xeta;
}

SpecialtyConfiguration& config(AppContext& app, int type) {
    return type == kYotaType ? app.model.yota : app.model.xeta;
}

const ProcessorList& capableList(const AppContext& app, int type) {
    return type == kYotaType ? app.processors.yota : app.processors.xeta;
}

// The layout used for field help: the field name, a blank line, then one line per description
// string.
HelpLines helpLines(const char* name, std::initializer_list<const char*> description) {
    HelpLines lines{name, " "};
    for (const char* d : description)
        lines.emplace_back(d);
    return lines;
}

// The object names run Option1 to Option6, one more than the `option_` slot each button fills.
QRadioButton* makeOption(QWidget* parent, int index, const char* caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString("Option%1").arg(index));
    return b;
}

} // namespace

OptionStep::OptionStep(AppContext& app, QWidget* parent, int type) : QDialog(parent), app_(app), type_(type) {
    setObjectName(texts(type).name);
    setWindowTitle(texts(type).caption);
    setModal(true);
    if (app_.scale.fontSize > 0) {
        QFont f = font();
        f.setPointSizeF(app_.scale.fontSize);
        setFont(f);
    }
    build();
    load();
    keepFieldsInPlace(this);
    // The size its layout asks for, not a default window size: the room beyond it would be
    // spread between the fields.
    adjustSize();
    fitWindowToScreen(this, app_.scale);
    // A screen of its own, opened maximised; a later opening shows it as it was left.
    setWindowState(windowState() | Qt::WindowMaximized);
}

Xetaopt::Xetaopt(AppContext& app, QWidget* parent) : OptionStep(app, parent, kXetaType) {}
Yotaopt::Yotaopt(AppContext& app, QWidget* parent) : OptionStep(app, parent, kYotaType) {}

void OptionStep::build() {
    const TypeTexts& t = texts(type_);
    const bool xeta = type_ == kXetaType;
    // Indices 0 to 4 are shared, 5 is the report-file label, and 6 and 7 are the XETA-only option
    // labels. YOTA creates six labels, so `label1_[6]` and `label1_[7]` stay null, which is why
    // the later loops over `label1_` test for null.
    const char* captions[8] = {
        t.title,       t.available,     t.description,      "CPU Speed (mips):", "# Of CPUs (1-64):",
        t.reportLabel, "QXECrossover=", "QXEHonorPriority="};
    const int labels = xeta ? 8 : 6;
    for (int i = 0; i < labels; ++i) {
        label1_[i] = makeLabelBox("label1", captions[i], this);
        setArrayIndex(label1_[i], i);
        fitBoxToText(label1_[i], captions[i]);
    }
    setTextColour(label1_[5], Qt::red);

    // Each pair fills two `option_` slots: Y at `firstOption - 1` and N at `firstOption`, with N
    // checked at the start. So 1 gives slots 0 and 1 (available), 3 gives 2 and 3 (crossover), and
    // 5 gives 4 and 5 (honor priority). For YOTA slots 2 to 5 stay null.
    auto pair = [this](const char* frameName, int firstOption) {
        auto* frame = new QFrame(this);
        frame->setObjectName(frameName);
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(0, 0, 0, 0);
        option_[firstOption - 1] = makeOption(frame, firstOption, "Y");
        option_[firstOption] = makeOption(frame, firstOption + 1, "N");
        l->addWidget(option_[firstOption - 1]);
        l->addWidget(option_[firstOption]);
        option_[firstOption]->setChecked(true);
        return frame;
    };
    QWidget* picture1 = pair("Picture1", 1);
    if (xeta) {
        picture2_ = pair("Picture2", 3);
        picture3_ = pair("Picture3", 5);
    }

    cpudescr_ = makeTextField(this, "cpudescr", 40, false);
    fitBoxToText(cpudescr_, "WWWWWWWWWWWWWWWWWWWW");
    sel_ = makeScreenButton(this, "sel", "S");
    sel_->setToolTip("Click or press Enter to Select Processor from selection table");
    cpuspeed_ = makeTextField(this, "CPUSPEED", 8, true);
    fitBoxToText(cpuspeed_, "00000.00 ");
    // The count combo offers 1 to 64; `ok` reads its text rather than an index.
    numcpus_ = makeCountCombo(this, "numcpus", 1, 64);
    xreport_ = makeScreenButton(this, "xreport", t.reportButton);
    if (xeta)
        xreport_->setToolTip("Click or press Enter to Select the XETA Report File");
    reporttext_ = makeTextField(this, t.reportBox, 80, false);
    reporttext_->setToolTip("CPU extract file name");
    fitBoxToText(reporttext_, kTypicalPath);
    cputable_ = new WizardProcessorGrid(app_, this);
    // In Expanded Tab mode the picker opens on "Vol".
    picker_ = new FilePicker(app_.picker, app_.view, this, FilePicker::FileType::Typed, {.opensOnVol = true});
    picker_->patternBox()->setMaxLength(FilePicker::kShortFileType);
    auto* ok = makeScreenButton(this, "OK", "OK");
    auto* help = makeScreenButton(this, "help", "Help");

    auto* fields = new QGridLayout;
    int row = 0;
    fields->addWidget(label1_[0], row++, 0, 1, 3);
    fields->addWidget(label1_[1], row, 0);
    fields->addWidget(picture1, row++, 1);
    fields->addWidget(label1_[2], row, 0);
    fields->addWidget(cpudescr_, row, 1);
    fields->addWidget(sel_, row++, 2);
    fields->addWidget(label1_[3], row, 0);
    fields->addWidget(cpuspeed_, row++, 1, Qt::AlignLeft);
    fields->addWidget(label1_[4], row, 0);
    fields->addWidget(numcpus_, row++, 1, Qt::AlignLeft);
    if (xeta) {
        fields->addWidget(label1_[6], row, 0);
        fields->addWidget(picture2_, row++, 1, Qt::AlignLeft);
        fields->addWidget(label1_[7], row, 0);
        fields->addWidget(picture3_, row++, 1, Qt::AlignLeft);
    }
    // The report's step button across the fields, as the build screen's step buttons are: beside
    // the short speed and count boxes the fields leave no empty block.
    fields->addWidget(xreport_, row++, 0, 1, 3);
    fields->addWidget(label1_[5], row, 0);
    fields->addWidget(reporttext_, row++, 1, 1, 2);
    // Only column 1 stretches, so the description and report boxes take the spare width and the
    // labels keep theirs.
    fields->setColumnStretch(1, 1);
    // The grid and the picker drop down over the fields from the buttons that open them.
    auto* body = new QVBoxLayout;
    body->addLayout(fields);
    body->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Only the available pair goes through `chooseAvailable`, which enables or disables everything
    // else.
    connect(option_[0], &QRadioButton::clicked, this, [this] { chooseAvailable(true); });
    connect(option_[1], &QRadioButton::clicked, this, [this] { chooseAvailable(false); });
    if (xeta) {
        // Slots 2 and 3 set `crossover`, slots 4 and 5 set `honorPriority`; an even slot is Y and
        // stores 1, an odd slot is N and stores 0. Slot 5, for example, stores honorPriority = 0.
        for (int i = 2; i < 6; ++i)
            connect(option_[i], &QRadioButton::clicked, this, [this, i] {
                hideGrid();
                hidePicker();
                BuildOptions& o = app_.build.options(type_);
                (i < 4 ? o.crossover : o.honorPriority) = i % 2 == 0 ? 1 : 0;
            });
    }
    connect(sel_, &QPushButton::clicked, this, &OptionStep::openGrid);
    connect(xreport_, &QPushButton::clicked, this, &OptionStep::openPicker);
    connect(ok, &QPushButton::clicked, this, &OptionStep::ok);
    connect(help, &QPushButton::clicked, this, [this] {
        hideGrid();
        showHelpCategory(app_, texts(type_).helpKey, this);
    });
    // A chosen file fills the report box, the picker closes, and the focus moves to the box so the
    // name can be checked or edited.
    connect(picker_, &FilePicker::fileChosen, this, [this](const QString& path) {
        hideGrid();
        reporttext_->setText(path);
        hidePicker();
        reporttext_->setFocus(Qt::OtherFocusReason);
    });
    // Working in the picker hides the processor grid, so the two drop-downs never show together.
    connect(picker_, &FilePicker::folderChanged, this, &OptionStep::hideGrid);
    connect(picker_->patternBox(), &QLineEdit::textChanged, this, &OptionStep::hideGrid);
    connect(picker_->driveList(), &QComboBox::activated, this, &OptionStep::hideGrid);

    // Field help, colours and the keys that hide the grid. The YOTA step has no help on its
    // description and report file boxes.
    HelpLines speedHelp =
        helpLines("Field Name =>CPU SPEED (mips)",
                  {"Description => MIPS rating (Millions of Instructions Per Second) for the "
                   "CPU (Single CP MIPS)"});
    HelpLines countHelp =
        helpLines("Field Name =># OF CPUs (1-64)",
                  {"Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5."});
    std::function<HelpLines()> descriptionHelp, reportHelp;
    if (xeta) {
        descriptionHelp = [] {
            return helpLines("Field Name =>XETA DESCRIPTION",
                             {"Description => Description of XETA being modeled"});
        };
        reportHelp = [] {
            return helpLines("Field Name => XETA Report File Name",
                             {"Description => The name of the XETA Report File. This is the file produced",
                              "by the KPX/CMF CPU Extract program."});
        };
    }
    FieldConventions::attach(cpudescr_, descriptionHelp, &app_);
    FieldConventions::attach(
        cpuspeed_, [speedHelp] { return speedHelp; }, &app_);
    FieldConventions::attach(
        numcpus_, [countHelp] { return countHelp; }, &app_);
    // Focus on any of these fields closes both drop-downs. A key down closes only the grid, and
    // not from the description box, so the grid stays open while a description is typed.
    QList<QWidget*> focusFields{cpudescr_, cpuspeed_, numcpus_};
    QList<QWidget*> keyFields{cpuspeed_, numcpus_};
    if (xeta) {
        FieldConventions::attach(reporttext_, reportHelp, &app_);
        focusFields.append(reporttext_);
        keyFields.append(reporttext_);
    } else {
        // The YOTA report name has no help lines and no rules of its own, but it is drawn as every
        // field is.
        useFocusColours(reporttext_);
    }
    for (QWidget* w : focusFields)
        connect(FieldConventions::of(w), &FieldConventions::gotFocus, this, [this] {
            hideGrid();
            hidePicker();
        });
    for (QWidget* w : keyFields)
        connect(FieldConventions::of(w), &FieldConventions::keyDown, this, &OptionStep::hideGrid);

    // The grid closes when it loses focus, so leaving it by Tab or a click elsewhere does not
    // leave it hanging over the fields.
    auto* grid = FieldConventions::attach(cputable_, {}, &app_);
    connect(grid, &FieldConventions::lostFocus, this, &OptionStep::hideGrid);
    // A click passes the table row plus one to `mousePick`; a Space goes through the event filter
    // instead.
    connect(cputable_, &QTableWidget::cellClicked, this, [this](int row, int) { mousePick(row + 1); });
    cputable_->installEventFilter(this);
}

void OptionStep::load() {
    const TypeTexts& t = texts(type_);
    SpecialtyConfiguration& c = config(app_, type_);
    // Every load overwrites the type's model processor with the defaults, whatever was there. This
    // runs only when the step is constructed: at the first opening, or after a discard unloaded
    // it.
    c.cpuDescription = t.defaultDescription;
    c.cpuSpeed = t.defaultSpeed;
    c.cpuCount = 1;
    cpudescr_->setText(qtext(TrimTrailingBlanks(c.cpuDescription.str())));
    cpuspeed_->setText(masked(c.cpuSpeed, "###0.00"));
    numcpus_->setEditText(masked(c.cpuCount, "#####0"));

    const ProcessorList& list = capableList(app_, type_);
    cputable_->load(list);
    app_.processors.currentRow = 1;
    // The last row whose trimmed description equals the default becomes current; with no match the
    // current row stays 1.
    const std::string wanted = TrimTrailingBlanks(c.cpuDescription.str());
    for (int i = 1; i <= list.rowCount(); ++i)
        if (TrimTrailingBlanks(list.row(i).description.str()) == wanted)
            app_.processors.currentRow = static_cast<std::int16_t>(i);
    cputable_->putAtTop(app_.processors.currentRow, true);
    // The grid and the picker start closed; they open only from their buttons.
    hideGrid();
    picker_->close();

    const bool expanded = app_.view.expandedTab != 0;
    for (QLineEdit* l : label1_)
        if (l)
            setTabStop(l, expanded);

    // Until the first click on the available pair only the pair, the CP count, OK and Help react.
    for (int i = 2; i < 8; ++i)
        if (label1_[i])
            label1_[i]->setEnabled(false);
    // `numcpus_` is left out, so the CP count stays usable before the pair is clicked, as the
    // comment above says.
    for (QWidget* w : std::initializer_list<QWidget*>{cpudescr_, sel_, cpuspeed_, xreport_, reporttext_})
        w->setEnabled(false);
    for (QWidget* w : {picture2_, picture3_})
        if (w)
            w->setEnabled(false);
}

// Clicking Y or N sets the pair, enables or disables every field and label beyond it, and records
// the choice in the build options. Y also copies the general configuration's `lparRows` into the
// type's configuration; N leaves it as it was.
void OptionStep::chooseAvailable(bool yes) {
    hideGrid();
    hidePicker();
    option_[yes ? 0 : 1]->setChecked(true);
    for (int i = 2; i < 8; ++i)
        if (label1_[i])
            label1_[i]->setEnabled(yes);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cpudescr_, sel_, cpuspeed_, xreport_, reporttext_, numcpus_})
        w->setEnabled(yes);
    for (QWidget* w : {picture2_, picture3_})
        if (w)
            w->setEnabled(yes);
    if (yes)
        config(app_, type_).lparRows = app_.model.configuration.lparRows;
    app_.build.options(type_).available = yes ? 1 : 0;
}

void OptionStep::hideGrid() {
    cputable_->hide();
}

void OptionStep::hidePicker() {
    picker_->close();
}

// The grid opens on the processor matching the description box's current text, which may have been
// typed, not on the last row picked.
void OptionStep::openGrid() {
    hidePicker();
    app_.processors.currentRow = static_cast<std::int16_t>(
        findProcessorRow(capableList(app_, type_), cpudescr_->text().toStdString()));
    cputable_->putAtTop(app_.processors.currentRow, false);
    cputable_->open(sel_);
}

void OptionStep::mousePick(int listRow) {
    const QString count = cputable_->cell(listRow, 1);
    SpecialtyConfiguration& c = config(app_, type_);
    // The click writes the row's CP count into the model even when the row cannot be picked.
    c.cpuCount = leadingInt16(count.right(2).toStdString());
    const auto picked = pickProcessor(cputable_->cell(listRow, 0).toStdString(), count.toStdString(),
                                      cputable_->cell(listRow, 2).toStdString());
    // When `pickProcessor` rejects the row, only the grid closes: description, speed and the count
    // box stay as they were, but the model's count has already changed.
    if (!picked) {
        hideGrid();
        return;
    }
    numcpus_->setEditText(qtext(picked->cpuCountText));
    // The model keeps the full description while the box shows its first 12 characters.
    c.cpuDescription = cputable_->cell(listRow, 0).toStdString();
    cpudescr_->setText(cputable_->cell(listRow, 0).left(12));
    c.cpuSpeed = picked->cpuSpeed;
    cpuspeed_->setText(masked(c.cpuSpeed, "#####.00"));
    hideGrid();
    cputable_->putAtTop(listRow, true);
}

void OptionStep::keyPick(int listRow) {
    // The space bar fills the three fields only; the model keeps the row last clicked.
    const QString count = cputable_->cell(listRow, 1).right(2);
    const double cpus = val(count);
    // A count of zero or less is refused before the division below, which would otherwise divide
    // by zero. The speed shown is the row's total divided by its CP count: a last-8 text of "
    // 2400.00" with count " 4" gives 600.00.
    if (leadingInt16(count.toStdString()) <= 0 || cpus <= 0) {
        hideGrid();
        return;
    }
    numcpus_->setEditText(count);
    cpudescr_->setText(cputable_->cell(listRow, 0).left(12));
    cpuspeed_->setText(masked(val(cputable_->cell(listRow, 2).right(8)) / cpus, "#####.00"));
    hideGrid();
    cputable_->putAtTop(listRow, true);
}

void OptionStep::openPicker() {
    hideGrid();
    // Only XETA sets the picker target; YOTA opens the picker with whatever target it last had.
    if (type_ == kXetaType)
        app_.picker.target = kXetaReportTarget;
    // The picker opens on *.RPT files, dropped down from the report button.
    picker_->openWithPattern("*.RPT", xreport_);
}

void OptionStep::ok() {
    hideGrid();
    BuildOptions& o = app_.build.options(type_);
    const bool available = o.available == 1;
    const QString file = reporttext_->text();
    // With the type unavailable, the options and the model description are left untouched and
    // Build2 gets no file.
    if (available) {
        o.cpuCount = roundToInt16(val(numcpus_->currentText()));
        o.cpuSpeed = val(cpuspeed_->text());
        // The processor the user typed is the one the model gets, not only a picked one.
        config(app_, type_).cpuDescription = cpudescr_->text().toStdString();
    }
    if (app_.screens)
        if (Build2* b = app_.screens->find<Build2>()) {
            b->setSpecialtyReport(type_, available, available ? &file : nullptr);
            b->show();
            b->raise();
        }
    // Accepting ends `exec` without setting `discarded_`, so `showOptionStep` keeps the step and a
    // later opening shows it as left.
    accept();
}

void OptionStep::reject() {
    // The close box (or Escape) discards the step without the OK actions.
    discarded_ = true;
    QDialog::reject();
}

bool OptionStep::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cputable_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space acts on release without auto-repeat, and only when the table has a current row, so
        // `keyPick` always gets a row that exists.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && cputable_->currentRow() >= 0) {
            keyPick(cputable_->currentListRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A click on the dialog's own background closes both drop-downs after normal handling.
void OptionStep::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    hideGrid();
    hidePicker();
}

void OptionStep::focusInEvent(QFocusEvent* event) {
    QDialog::focusInEvent(event);
    hideGrid();
    hidePicker();
}

// `get` loads the step when it is not loaded; `exec` blocks until OK or the close box.
void showOptionStep(AppContext& app, int type, Build2*) {
    if (!app.screens)
        return;
    OptionStep* step = type == kYotaType ? static_cast<OptionStep*>(app.screens->get<Yotaopt>())
                                         : static_cast<OptionStep*>(app.screens->get<Xetaopt>());
    step->exec();
    // A discarded step is unloaded because `discarded_` is never reset: the next call then builds
    // a fresh step, whose `load` restores the defaults.
    if (step->discarded()) {
        if (type == kYotaType)
            app.screens->unload<Yotaopt>();
        else
            app.screens->unload<Xetaopt>();
    }
}

// `find` never creates the step, so a step that was never opened, or was discarded, gives an empty
// string.
QString optionStepCpuCountText(AppContext& app, int type) {
    if (!app.screens)
        return QString();
    OptionStep* step = type == kYotaType ? static_cast<OptionStep*>(app.screens->find<Yotaopt>())
                                         : static_cast<OptionStep*>(app.screens->find<Xetaopt>());
    return step ? step->numcpus()->currentText() : QString();
}

} // namespace quellsim
