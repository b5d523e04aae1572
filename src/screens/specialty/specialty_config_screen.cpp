/*
 * Builds the XETA or YOTA configuration screen. The type chosen at construction decides the object
 * name, title, captions, processor list and model configuration, and XETA adds two more Y/N pairs.
 * Every widget except the availability caption and pair starts disabled and then follows the
 * availability choice. The "S" button opens a processor grid positioned from the typed
 * description. A click on a grid row writes the pick into the fields and the configuration, while
 * Space writes it into the fields only. Leaving a count box clamps its text and, when needed,
 * adjusts the type's LPAR table and refills its LPAR page.
 */
#include "screens/specialty/specialty_config_screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/processor_table.h"
#include "model/specialty_config.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/processor_grid.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

// Help is the field name, a line holding one blank, and a single description line.
HelpLines helpLines(const char* name, const char* description) {
    return {name, " ", description};
}

} // namespace

// type_ is set in the initializer list because build and connectRules read it.
SpecialtyConfigScreen::SpecialtyConfigScreen(AppContext& app, QWidget* parent, int type)
    : DefinitionScreen(app, parent), type_(type) {
    const bool xeta = type == kXetaType;
    setObjectName(xeta ? "xconfig" : "yconfig");
    setWindowTitle(xeta ? "XETA Configuration Screen" : "YOTA Configuration Screen");
    applyScreenFont();
    build();
    connectRules();
    setLabelTabStops(app.view.expandedTab == 1);
    // Nothing is enabled before the fill says whether the type is available.
    setDependentsEnabled(false);
}

// The processor list of this screen's type: the XETA list for XETA, the YOTA list otherwise.
const ProcessorList& SpecialtyConfigScreen::processorList() const {
    return type_ == kXetaType ? app_.processors.xeta : app_.processors.yota;
}

// Caption slots are 0 availability, 1 description, 2 speed and 3 CPU count. XETA puts crossover at
// 4, honor priority at 5 and the LPAR count at 6, while YOTA puts the LPAR count at 4. Either way,
// every slot of label1_ gets a box.
void SpecialtyConfigScreen::build() {
    const bool xeta = type_ == kXetaType;
    const QString typeName = xeta ? "XETA" : "YOTA";
    label1_.assign(xeta ? 7 : 5, nullptr);
    auto label = [&](int i, const QString& text, int left, int top, int width) {
        QLineEdit* box = makeLabelBox("label1", text, this);
        setArrayIndex(box, i);
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
        box->setGeometry(scaledX(left), scaledY(top), scaledX(width), scaledY(288));
        // Wide enough for its caption at whatever font the screen got.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(text) + 8);
        // A box is only ever widened to its minimum width, never narrowed.
        box->resize(std::max(box->width(), box->minimumWidth()), box->height());
        box->setCursorPosition(0);
        label1_[i] = box;
    };
    // The Y/N pairs, the count boxes and "S" are bold, as the captions and fields are.
    auto bold = [](QWidget* w) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    };
    // A bold Y/N pair in the field column that starts with "No" checked; its two buttons are
    // placed inside it.
    auto pair = [&](const char* frame, const char* yes, const char* no, int top) {
        auto* p = new OptionPair(this, -1);
        bold(p);
        p->setObjectName(frame);
        p->yes()->setObjectName(yes);
        p->no()->setObjectName(no);
        p->setGeometry(scaledX(3360), scaledY(top), scaledX(1455), scaledY(495));
        p->yes()->setGeometry(scaledX(240), scaledY(120), scaledX(480), scaledY(288));
        p->no()->setGeometry(scaledX(720), scaledY(120), scaledX(600), scaledY(288));
        p->no()->setChecked(true);
        return p;
    };
    auto combo = [&](const char* name, int from, int to, int left, int top) {
        QComboBox* c = makeCountCombo(this, name, from, to);
        bold(c);
        c->setGeometry(scaledX(left), scaledY(top), std::max(scaledX(495), c->sizeHint().width()),
                       c->sizeHint().height());
        return c;
    };

    // Created in Tab order.
    label(0, typeName + " CPs are available", 720, 840, 2415);
    available_ = pair("Picture1", "Option1", "Option2", 840);
    label(1, typeName + " CPU Description:", 720, 1920, 2295);
    cpudescr_ = makeTextField(this, "cpudescr", 40, false);
    cpudescr_->setGeometry(scaledX(3360), scaledY(1920), scaledX(4692), scaledY(390));
    sel_ = makeScreenButton(this, "sel", "S");
    bold(sel_);
    sel_->setGeometry(scaledX(8040), scaledY(1920), scaledX(375), scaledY(375));
    sel_->setToolTip("Click or press Enter to Select Processor from selection table");
    label(2, "CPU Speed (mips):", 720, 2520, 2295);
    cpuspeed_ = makeTextField(this, "CPUSPEED", 8, true);
    cpuspeed_->setGeometry(scaledX(3360), scaledY(2520), scaledX(975), scaledY(360));
    label(3, "# Of CPUs (1-64):", 5880, 2520, 1815);
    numcpus_ = combo("numcpus", 1, 64, 7800, 2520);
    label(xeta ? 6 : 4, "# Of LPARS (0-60):", 720, 3120, 2415);
    numlpars_ = combo("numlpars", 0, 60, 3360, 3120);
    // Crossover and honor priority are created only for XETA; setDependentsEnabled skips any pair
    // that is null.
    if (xeta) {
        label(4, "QXECrossover =", 1320, 3960, 1815);
        crossover_ = pair("Picture2", "Option3", "Option4", 3840);
        label(5, "QXEHonorPriority =", 1320, 4440, 1815);
        honor_ = pair("Picture3", "Option5", "Option6", 4320);
    }
    // The grid, when shown, lies over the fields below the description.
    cputable_ = new ProcessorGrid(this, app_.scale.fontSize);
    cputable_->setGeometry(scaledX(3360), scaledY(2280), scaledX(4920), scaledY(3495));
    // The grid is loaded after setGeometry, because load sizes its columns from the grid's width.
    cputable_->load(processorList());
    // The last list row whose description, with trailing blanks removed, equals the
    // configuration's trimmed description, or row 1 when none does; matches at rows 2 and 5 give
    // 5.
    const int last = [&] {
        const std::string wanted = specialtyConfiguration(app_.model, type_).cpuDescription.trimmed();
        int row = 1;
        for (int i = 1; i <= processorList().rowCount(); ++i)
            if (TrimTrailingBlanks(processorList().row(i).description.str()) == wanted)
                row = i;
        return row;
    }();
    // That row goes into the currentRow shared through app_.processors and becomes the grid's
    // current cell at the top.
    app_.processors.currentRow = static_cast<std::int16_t>(last);
    cputable_->putAtTop(last, true);
    cputable_->hide();
}

// Here a typed description only marks the model changed; within this screen, the configuration's
// description, count and speed are written only by a click pick.
void SpecialtyConfigScreen::connectRules() {
    const bool xeta = type_ == kXetaType;
    auto markChanged = [this] { app_.model.changed = 1; };
    auto config = [this]() -> SpecialtyConfiguration& { return specialtyConfiguration(app_.model, type_); };

    auto* descr = FieldConventions::attach(
        cpudescr_,
        [xeta] {
            return helpLines(xeta ? "Field Name =>XETA CPU DESCRIPTION" : "Field Name =>YOTA CPU DESCRIPTION",
                             "Description => Description of CPU being modeled");
        },
        &app_);
    connect(descr, &FieldConventions::gotFocus, this, &SpecialtyConfigScreen::hideGrid);
    connect(cpudescr_, &QLineEdit::textChanged, this, markChanged);

    auto* speed = FieldConventions::attach(
        cpuspeed_,
        [] {
            return helpLines("Field Name =>CPU SPEED (mips)",
                             "Description => MIPS rating (Millions of "
                             "Instructions Per Second) for the CPU (Single CP MIPS)");
        },
        &app_);
    connect(speed, &FieldConventions::gotFocus, this, &SpecialtyConfigScreen::hideGrid);
    connect(speed, &FieldConventions::keyDown, this, &SpecialtyConfigScreen::hideGrid);
    connect(cpuspeed_, &QLineEdit::textChanged, this, markChanged);

    auto* cpus = FieldConventions::attach(
        numcpus_,
        [] {
            return helpLines("Field Name =># OF CPUs (1-64)",
                             "Description =>The # of CPUs being modeled. For a 5 way MP, the # would be 5.");
        },
        &app_);
    connect(cpus, &FieldConventions::gotFocus, this, &SpecialtyConfigScreen::hideGrid);
    connect(cpus, &FieldConventions::keyDown, this, &SpecialtyConfigScreen::hideGrid);
    connect(cpus, &FieldConventions::lostFocus, this, &SpecialtyConfigScreen::numcpusLostFocus);

    auto* lpars = FieldConventions::attach(
        numlpars_,
        [] {
            return helpLines(
                "Field Name =># OF LPARS (0-60)",
                "Description => The # of LPARS to be modeled. A value of 0 means no LPAR modeling.");
        },
        &app_);
    connect(lpars, &FieldConventions::keyDown, this, &SpecialtyConfigScreen::hideGrid);
    connect(lpars, &FieldConventions::lostFocus, this, &SpecialtyConfigScreen::numlparsLostFocus);
    // Typing a count is an edit; choosing one from the list is not.
    for (QComboBox* c : {numcpus_, numlpars_})
        connect(c->lineEdit(), &QLineEdit::textEdited, this, markChanged);

    // Availability enables or disables the dependent widgets and stores 1 or 0 in the
    // configuration.
    connect(available_, &OptionPair::chosen, this, [this, config](bool yes) {
        hideGrid();
        setDependentsEnabled(yes);
        config().available = yes ? 1 : 0;
        app_.model.changed = 1;
    });
    if (xeta) {
        // "Y" for crossover enables both honor-priority buttons; "N" leaves them as they are.
        connect(crossover_, &OptionPair::chosen, this, [this, config](bool yes) {
            hideGrid();
            config().crossover = yes ? 1 : 0;
            if (yes) {
                honor_->yes()->setEnabled(true);
                honor_->no()->setEnabled(true);
            }
            app_.model.changed = 1;
        });
        connect(honor_, &OptionPair::chosen, this, [this, config](bool yes) {
            hideGrid();
            config().honorPriority = yes ? 1 : 0;
            app_.model.changed = 1;
        });
    }

    // A click picks into the model as well; Space, on release, only fills the fields.
    connect(sel_, &QPushButton::clicked, this, &SpecialtyConfigScreen::openGrid);
    connect(cputable_, &QTableWidget::cellClicked, this, [this] { pick(true); });
    connect(FieldConventions::attach(cputable_), &FieldConventions::keyUp, this, [this](int key) {
        if (key == Qt::Key_Space)
            pick(false);
    });
}

// Writing the same text again does nothing, so only a real change marks the model changed.
// setEditText does not emit textEdited, the signal the count boxes' typing handler listens to, so
// the mark is set here.
void SpecialtyConfigScreen::setCountText(QComboBox* box, const QString& text) {
    if (box->currentText() == text)
        return;
    box->setEditText(text);
    app_.model.changed = 1;
}

// The loops start at slot 1, so the availability caption and pair are never touched here.
void SpecialtyConfigScreen::setDependentsEnabled(bool on) {
    for (std::size_t i = 1; i < label1_.size(); ++i)
        label1_[i]->setEnabled(on);
    for (QWidget* w :
         {static_cast<QWidget*>(cpudescr_), static_cast<QWidget*>(cpuspeed_), static_cast<QWidget*>(numcpus_),
          static_cast<QWidget*>(numlpars_), static_cast<QWidget*>(sel_)})
        w->setEnabled(on);
    for (OptionPair* p : {crossover_, honor_}) {
        if (!p)
            continue;
        p->setEnabled(on);
        p->yes()->setEnabled(on);
        p->no()->setEnabled(on);
    }
}

void SpecialtyConfigScreen::setLabelTabStops(bool on) {
    for (QLineEdit* box : label1_)
        setTabStop(box, on);
}

void SpecialtyConfigScreen::hideGrid() {
    cputable_->hide();
}

// Positions the grid on the row findProcessorRow gives for the configuration's description,
// without making it current, and keeps the grid hidden.
void SpecialtyConfigScreen::positionGridForMenu() {
    const int row =
        findProcessorRow(processorList(), specialtyConfiguration(app_.model, type_).cpuDescription.str());
    app_.processors.currentRow = static_cast<std::int16_t>(row);
    cputable_->putAtTop(row, false);
    hideGrid();
}

void SpecialtyConfigScreen::focusInEvent(QFocusEvent* event) {
    DefinitionScreen::focusInEvent(event);
    hideGrid();
}

void SpecialtyConfigScreen::mousePressEvent(QMouseEvent* event) {
    DefinitionScreen::mousePressEvent(event);
    hideGrid();
}

// Opens on the row found for the description as typed in the field, not as stored in the model.
void SpecialtyConfigScreen::openGrid() {
    const int row = findProcessorRow(processorList(), cpudescr_->text().toStdString());
    app_.processors.currentRow = static_cast<std::int16_t>(row);
    cputable_->putAtTop(row, false);
    cputable_->show();
    cputable_->raise();
    cputable_->setFocus(Qt::OtherFocusReason);
}

// Works on the grid's current list row; with none, or when pickProcessor gives nothing, the grid
// just hides.
void SpecialtyConfigScreen::pick(bool intoModel) {
    const int row = cputable_->currentListRow();
    if (row < 1) {
        hideGrid();
        return;
    }
    const QString description = cputable_->cell(row, 0);
    const auto picked = pickProcessor(description.toStdString(), cputable_->cell(row, 1).toStdString(),
                                      cputable_->cell(row, 2).toStdString());
    if (!picked) {
        hideGrid();
        return;
    }
    // Only a click writes the count, description and speed into the configuration; the description
    // field below takes just the first 12 characters of the cell.
    if (intoModel) {
        SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
        cfg.cpuCount = picked->cpuCount;
        cfg.cpuDescription = picked->description;
        cfg.cpuSpeed = picked->cpuSpeed;
    }
    // setCountText marks the model changed only if the count text differs; setting the description
    // marks it through its textChanged handler.
    setCountText(numcpus_, qtext(picked->cpuCountText));
    cpudescr_->setText(description.left(12));
    cpuspeed_->setText(masked(picked->cpuSpeed, "#####.00"));
    hideGrid();
    // The picked row ends at the top as the current cell.
    cputable_->putAtTop(row, true);
}

// The text becomes "64" above kMaxCpus and " 1" below 1, and the second test reads the text after
// the first, so "0" becomes " 1".
void SpecialtyConfigScreen::numcpusLostFocus() {
    if (val(numcpus_->currentText()) > kMaxCpus)
        setCountText(numcpus_, "64");
    if (val(numcpus_->currentText()) < 1)
        setCountText(numcpus_, " 1");
    SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    const float cpus = toSingle(val(numcpus_->currentText()));
    // lowerLogicalCpus reports whether any LPAR in this type's table was lowered to the count;
    // only then is the LPAR page refilled.
    if (!lowerLogicalCpus(lparTable(app_.model, type_), cfg.lparRows, cpus))
        return;
    SpecialtyLparScreen* lparScreen = specialtyLparScreen(app_, type_);
    // The page is refilled from 16 only when it is not at 1 and there are at least 16 rows;
    // otherwise it is refilled from 1.
    const int first = lparScreen->firstShown() != 1 && cfg.lparRows >= 16 ? 16 : 1;
    FillSpecialtyLparScreenPage(app_, type_, first);
}

void SpecialtyConfigScreen::numlparsLostFocus() {
    const CountReading typed = readLparCountBox(numlpars_->currentText().toStdString());
    // A negative count means no LPAR modelling, like 0.
    if (typed.count == 0)
        setCountText(numlpars_, "0");
    SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    const LparCountChange change = applySpecialtyLparCount(lparTable(app_.model, type_), cfg.lparRows, typed);
    // applySpecialtyLparCount applies the reading to the type's LPAR table and row count; a capped
    // count shows "60", and any change refills the LPAR page from row 1.
    if (change.capped)
        setCountText(numlpars_, "60");
    if (change.changed)
        FillSpecialtyLparScreenPage(app_, type_, 1);
}

} // namespace quellsim
