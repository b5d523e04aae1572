/*
 * Builds and drives the extraction screen: the analyst picks a report type and a monitor format,
 * may filter by SYSID and time, names the input and output files and, for workload reports, the
 * CPU counts, then runs the extraction. Two constant tables, one row per report type and one per
 * format, supply each option's captions and default file names; a static check ties each row's
 * position to its enum value. Each click writes its choice into the shared
 * `app_.extraction.options` and shows or hides the fields that choice needs. The S buttons open
 * one shared file picker; the target they record tells `fileChosen` which field receives the path.
 * `run` copies the screen's fields into the options and hands them, with a Qt LPAR chooser, to
 * `RunExtraction`.
 */
#include "extract/ui/extract_screen.h"

#include <QApplication>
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
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "extract/extraction_options.h"
#include "extract/run_extraction.h"
#include "extract/ui/lparsel.h"
#include "shell/app_context.h"
#include "shell/drop_down.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/file_picker.h"
#include "shell/helpform.h"
#include "shell/label_box.h"
#include "shell/list_combo.h"
#include "shell/program_commands.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

// The report-type options top to bottom and the format options top to bottom. An option's index
// is the value its click gives ExtractionOptions, so these two tables are where the screen's
// options meet the keys of the extractions Run looks up.
struct ReportTypeOption {
    // The enum value this row stands for; it must equal the row's position in the table, which the
    // static check below enforces.
    ExtractReportType type;
    const char* caption;
    // What the type calls the first two outputs and the names it gives them.
    const char* out1Caption;
    // Caption of the second output row; it changes with the type, because the second file holds
    // XETA data for LPAR and reporting group or class data for the workload types.
    const char* out2Caption;
    // Default file names; before use they are joined to the picker's current folder.
    const char* out1Name;
    const char* out2Name;
};
// The row order matches the report-type buttons from top to bottom: button i shows row i's caption
// and passes i to `chooseReportType`.
constexpr ReportTypeOption kReportTypeOptions[] = {
    {ExtractReportType::Lpar, "LPAR Report", "LPAR Report File Name", "XETA Report File Name", "LPAR.RPT",
     "XETA.RPT"},
    {ExtractReportType::CompatibilityWorkload, "Compatibility Workload Report", "Workload Report File Name",
     "Reporting Group File Name", "WKL.RPT", "RWKL.RPT"},
    {ExtractReportType::GoalModeWorkload, "Goal Mode Workload Report", "Workload Report File Name",
     "Reporting Class File Name", "WGL.RPT", "RWGL.RPT"},
};

// One row per monitor format; its caption is shown on its button and its input caption on the
// input file row.
struct FormatOption {
    MonitorFormat format;
    const char* caption;
    // Text that replaces the caption of `label1_[2]` when this format is chosen.
    const char* inputCaption; // label1(2)
};
// As with report types, button i stands for row i, and row i's format value is i.
constexpr FormatOption kFormatOptions[] = {
    {MonitorFormat::Kpx, "KPX", "KPX Input File Name"},
    {MonitorFormat::Cmf, "CMF", "CMF Input File Name"},
};

// Runs at compile time: it walks both tables and fails if any row's enum value differs from its
// index, so a reordered table or enum stops the build.
constexpr bool optionIndexIsItsValue() {
    for (std::size_t i = 0; i < std::size(kReportTypeOptions); ++i)
        if (static_cast<std::size_t>(kReportTypeOptions[i].type) != i)
            return false;
    for (std::size_t i = 0; i < std::size(kFormatOptions); ++i)
        if (static_cast<std::size_t>(kFormatOptions[i].format) != i)
            return false;
    return true;
}
// Because of this check, `fileChosen` can turn the stored `reportType` back into a table row with
// `static_cast<int>`, and a button index can become an option value directly.
static_assert(optionIndexIsItsValue(), "an option's index is the value it gives ExtractionOptions");

// The report type option of an index of the option buttons, nullptr for an index no option has.
const ReportTypeOption* reportTypeOption(int index) {
    // The bounds check covers both negative and too-large indexes; with three rows, -1 and 3 both
    // give nullptr, and callers return early.
    return index >= 0 && static_cast<std::size_t>(index) < std::size(kReportTypeOptions)
               ? &kReportTypeOptions[static_cast<std::size_t>(index)]
               : nullptr;
}

// Builds the object names of indexed widgets: `indexed("label1", 2)` gives "label1_2".
QString indexed(const char* name, int index) {
    return QString("%1_%2").arg(name).arg(index);
}

// The "index" property holds the button's place in its group, the same value its click lambda
// passes on.
QRadioButton* makeOption(const char* name, int index, const QString& caption, QWidget* parent) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(indexed(name, index));
    b->setProperty("index", index);
    return b;
}

// An empty tip leaves the button without a tooltip, so the Run, Cancel and Help buttons, which
// pass "", show none.
QPushButton* makeButton(const QString& name, const QString& caption, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(true);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// A maxLength of 0 or less keeps the line edit's default limit; the SYSID field passes 4 and each
// time field passes 2.
QLineEdit* makeField(const QString& name, const QString& tip, QWidget* parent, int maxLength = 0) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setToolTip(tip);
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    useFocusColours(f);
    return f;
}

// A count of CPs, "0" until the person gives one. The list holds the 0 the box starts with: no XETA
// or YOTA CPs is a count a processor has, and the Run refuses a general count of 0 with its own
// message rather than take a count the person never gave.
QComboBox* makeCount(const QString& name, QWidget* parent) {
    // The edit text is set after the combo is built so that the box shows "0" from the start, the
    // value `run` reads back if nothing is chosen.
    QComboBox* c = makeCountCombo(parent, name, 0, 64);
    c->setEditText("0");
    useFocusColours(c);
    return c;
}

// A boxed frame that groups a set of radio buttons; with each group in its own parent, one check
// in a group does not clear the others.
QFrame* makeBox(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    return f;
}

// Builds the lines the field-help window shows: `help("A", {"x", "y"})` gives "Field Name => A", "
// ", "Description => x", "y". Only the first description line gets the prefix.
std::vector<std::string> help(const std::string& field, std::initializer_list<std::string> description) {
    std::vector<std::string> lines{"Field Name => " + field, " "};
    bool first = true;
    for (const std::string& d : description) {
        lines.push_back(first ? "Description => " + d : d);
        first = false;
    }
    return lines;
}

// Shows or hides every widget in the list together; the handlers use it to switch a whole row or
// group at once.
void setShown(std::initializer_list<QWidget*> widgets, bool shown) {
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

} // namespace

// The wait cursor is set first and restored only at the end of the constructor, so it stays up
// while all widgets are built.
Extract::Extract(AppContext& app, QWidget* parent) : QWidget(parent), app_(app) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setObjectName("extract");
    setWindowTitle("KPX Extraction Screen");
    // The screen is deleted when it is closed; `cancel` only hides it, so the screen stays alive
    // for later use.
    setAttribute(Qt::WA_DeleteOnClose);
    applyProgramFont(this, app);
    // The six caption boxes, by index: 0 report type, 1 SYSID filter, 2 input file (retitled by
    // `chooseFormat`), 3 screen title, 4 format, 5 time filter.
    const char* const captions[] = {
        "Select Report Type",      "Filter on SYSID", kFormatOptions[0].inputCaption,
        "Extract KPX/CMF Reports", "Select Format",   "Filter on Time"};
    for (int i = 0; i < 6; ++i) {
        label1_[static_cast<std::size_t>(i)] = makeLabelBox(indexed("label1", i), captions[i], this);
        label1_[static_cast<std::size_t>(i)]->setProperty("index", i);
        // Each caption box is watched so that focus on it closes the picker (see `eventFilter`).
        label1_[static_cast<std::size_t>(i)]->installEventFilter(this);
    }
    label1_[3]->setAlignment(Qt::AlignCenter);

    // Report type and format.
    QFrame* picture1 = makeBox("Picture1", this);
    auto* types = new QVBoxLayout(picture1);
    // Ties the table's length to the number of report-type buttons, so the loop below cannot index
    // past either one.
    static_assert(std::size(kReportTypeOptions) == std::tuple_size_v<decltype(option1_)>);
    for (int i = 0; i < 3; ++i) {
        option1_[static_cast<std::size_t>(i)] =
            makeOption("Option1", i, kReportTypeOptions[i].caption, picture1);
        types->addWidget(option1_[static_cast<std::size_t>(i)]);
        connect(option1_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { chooseReportType(i); });
    }
    QFrame* picture3 = makeBox("Picture3", this);
    auto* formats = new QVBoxLayout(picture3);
    static_assert(std::size(kFormatOptions) == std::tuple_size_v<decltype(optformat_)>);
    for (int i = 0; i < 2; ++i) {
        optformat_[static_cast<std::size_t>(i)] =
            makeOption("optformat", i, kFormatOptions[i].caption, picture3);
        formats->addWidget(optformat_[static_cast<std::size_t>(i)]);
        connect(optformat_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { chooseFormat(i); });
    }

    // Filters.
    QFrame* picture2 = makeBox("Picture2", this);
    auto* sysidPair = new QHBoxLayout(picture2);
    QFrame* picture4 = makeBox("Picture4", this);
    auto* timePair = new QHBoxLayout(picture4);
    // Index 0 is "Yes" and index 1 is "No", so each click passes `i == 0` as the filter's on
    // state.
    for (int i = 0; i < 2; ++i) {
        const QString caption = i == 0 ? "Yes" : "No";
        option3_[static_cast<std::size_t>(i)] = makeOption("Option3", i, caption, picture2);
        option5_[static_cast<std::size_t>(i)] = makeOption("Option5", i, caption, picture4);
        sysidPair->addWidget(option3_[static_cast<std::size_t>(i)]);
        timePair->addWidget(option5_[static_cast<std::size_t>(i)]);
        connect(option3_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { setSysidFilter(i == 0); });
        connect(option5_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { setTimeFilter(i == 0); });
    }
    sysidlab_ = makeLabelBox("sysidlab", "SYSID (4 Chars)", this);
    // The field allows at most 4 characters, the WQLID length the label states.
    sysidtext_ = makeField("sysidtext", "4 character WQLID", this, 4);
    const char* const timeCaptions[] = {"Start (hh:mm)", "Stop (hh:mm)", ":", ":"};
    for (int i = 0; i < 4; ++i) {
        timlab_[static_cast<std::size_t>(i)] = makeLabelBox(indexed("timlab", i), timeCaptions[i], this);
        timlab_[static_cast<std::size_t>(i)]->setProperty("index", i);
    }
    // The two ":" separators between hour and minute are kept narrow, so the time fields sit close
    // to them.
    timlab_[2]->setMaximumWidth(16);
    timlab_[3]->setMaximumWidth(16);
    tim1hh_ = makeField("tim1hh", "start hour", this, 2);
    tim1mm_ = makeField("tim1mm", "start minute", this, 2);
    tim2hh_ = makeField("tim2hh", "stop hour", this, 2);
    tim2mm_ = makeField("tim2mm", "stop minute", this, 2);

    // One picker serves all six S buttons; which field receives the chosen path depends on the
    // target stored by `openPicker`.
    picker_ = new FilePicker(app.picker, app.view, this);
    picker_->patternBox()->setMaxLength(FilePicker::kShortFileType);
    // The picker signals a chosen path, and `fileChosen` places it by the target recorded when the
    // picker was opened.
    connect(picker_, &FilePicker::fileChosen, this, &Extract::fileChosen);

    // File rows.
    kpxinf_ = makeField("kpxinf", "input file name", this);
    auto* kpxin = makeButton("kpxin", "S", "Click or press Enter to Display File List for KPX Input", this);
    ipslabel_ = makeLabelBox("ipslabel", "IPS File Name", this);
    ipsfname_ = makeField("ipsfname", "IPS file name", this);
    ipsin_ = makeButton("ipsin", "S", "Click or press Enter to Display File List for IPS", this);
    icslabel_ = makeLabelBox("icslabel", "ICS File Name", this);
    icsfname_ = makeField("icsfname", "ICS file name", this);
    icsin_ = makeButton("icsin", "S", "Click or press Enter to Display File List for ICS", this);
    out1lab_ = makeLabelBox("out1lab", "LPAR Report File Name", this);
    out1name_ = makeField("out1name", "primary output file", this);
    auto* rep1out =
        makeButton("rep1out", "S", "Click or press Enter to Display File List for first Output Report", this);
    out2lab_ = makeLabelBox("out2lab", "XETA Report File Name", this);
    out2name_ = makeField("out2name", "secondary output file", this);
    rep2out_ = makeButton("rep2out", "S",
                          "Click or press Enter to Display File List for second Output Report", this);
    out3lab_ = makeLabelBox("out3lab", "YOTA Report File Name", this);
    // Empty tip: `makeField` still sets it, so the field shows no tooltip.
    out3name_ = makeField("out3name", "", this);
    rep3out_ = makeButton("rep3out", "S", "", this);
    // Each S button is paired with the picker target it fills and the file pattern it opens with:
    // inputs list *.txt files, outputs list *.rpt files.
    const std::pair<QPushButton*, std::pair<int, const char*>> openers[] = {
        {kpxin, {kInput, "*.txt"}},  {ipsin_, {kIps, "*.txt"}},    {icsin_, {kIcs, "*.txt"}},
        {rep1out, {kOut1, "*.rpt"}}, {rep2out_, {kOut2, "*.rpt"}}, {rep3out_, {kOut3, "*.rpt"}}};
    for (const auto& opener : openers) {
        QPushButton* button = opener.first;
        const int target = opener.second.first;
        const char* pattern = opener.second.second;
        // The button is passed along as the opener, so the picker drops down from the button that
        // was pressed.
        connect(button, &QPushButton::clicked, this,
                [this, button, target, pattern] { openPicker(target, pattern, button); });
    }

    numcplab_ = makeLabelBox("numcplab", "# of General CPUs", this);
    numcptext_ = makeCount("numcptext", this);
    numxetalab_ = makeLabelBox("numxetalab", "# of XETA CPUs", this);
    numxetatext_ = makeCount("numxetatext", this);
    numyotalab_ = makeLabelBox("numyotalab", "# of YOTA CPUs", this);
    numyotatext_ = makeCount("numyotatext", this);
    // Choosing an entry in the general-count list closes the picker if it is open.
    connect(numcptext_, &QComboBox::activated, picker_, &FilePicker::close);

    // Each caption box is as wide as the longest caption it can show, so that no caption is cut.
    std::vector<QString> out1Captions, out2Captions;
    // The first two output captions change with the report type, so their widths are collected
    // across every row of the table.
    for (const ReportTypeOption& option : kReportTypeOptions) {
        out1Captions.push_back(option.out1Caption);
        out2Captions.push_back(option.out2Caption);
    }
    const std::pair<QLineEdit*, std::vector<QString>> captionTexts[] = {
        {out1lab_, out1Captions},
        {out2lab_, out2Captions},
        {out3lab_, {"YOTA Report File Name"}},
        {ipslabel_, {ipslabel_->text()}},
        {icslabel_, {icslabel_->text()}},
        {sysidlab_, {sysidlab_->text()}},
        {timlab_[0], {timlab_[0]->text()}},
        {timlab_[1], {timlab_[1]->text()}},
        {numcplab_, {numcplab_->text()}},
        {numxetalab_, {numxetalab_->text()}},
        {numyotalab_, {numyotalab_->text()}},
    };
    // The widest caption wins. For `out1lab_`, the candidates are "LPAR Report File Name" and
    // "Workload Report File Name", twice, so switching types never cuts the caption.
    for (const auto& [box, texts] : captionTexts)
        for (const QString& t : texts)
            box->setMinimumWidth(std::max(box->minimumWidth(), boxWidthFor(box, t)));
    for (QLineEdit* label : label1_)
        fitBoxToText(label, label->text());

    auto* runButton = makeButton("run", "Run", "", this);
    auto* cancelButton = makeButton("cancel", "Cancel", "", this);
    setCancelButton(cancelButton);
    auto* helpButton = makeButton("Help", "Help", "", this);
    connect(runButton, &QPushButton::clicked, this, &Extract::run);
    connect(cancelButton, &QPushButton::clicked, this, &Extract::cancel);
    connect(helpButton, &QPushButton::clicked, this, [this] { showHelpCategory(app_, "Extract ", this); });

    // F1 help and the clicks that hide the picker.
    for (QWidget* w :
         std::initializer_list<QWidget*>{kpxinf_, ipsfname_, icsfname_, out1name_, out2name_, sysidtext_,
                                         tim1hh_, tim1mm_, tim2hh_, tim2mm_, numcptext_, numxetatext_})
        w->installEventFilter(this);
    // The editable combos receive their key and mouse events through their line edits, so both the
    // combo and its line edit are watched; `fieldHelp` accepts either.
    numcptext_->lineEdit()->installEventFilter(this);
    numxetatext_->lineEdit()->installEventFilter(this);

    // Layout: title; type and format on the left, filters on the right; the picker; the file
    // rows; the counts; the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_[3]);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(label1_[0]);
    left->addWidget(picture1);
    left->addWidget(label1_[4]);
    left->addWidget(picture3);
    left->addStretch();
    auto* right = new QGridLayout;
    right->addWidget(label1_[1], 0, 0, 1, 2);
    right->addWidget(picture2, 0, 2, 1, 3);
    right->addWidget(sysidlab_, 1, 0, 1, 2);
    right->addWidget(sysidtext_, 1, 2, 1, 3);
    right->addWidget(label1_[5], 2, 0, 1, 2);
    right->addWidget(picture4, 2, 2, 1, 3);
    right->addWidget(timlab_[0], 3, 0);
    right->addWidget(tim1hh_, 3, 2);
    right->addWidget(timlab_[2], 3, 3);
    right->addWidget(tim1mm_, 3, 4);
    right->addWidget(timlab_[1], 4, 0);
    right->addWidget(tim2hh_, 4, 2);
    right->addWidget(timlab_[3], 4, 3);
    right->addWidget(tim2mm_, 4, 4);
    // Row 5 takes the spare height of the filter grid, so the rows above stay packed at the top.
    right->setRowStretch(5, 1);
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    layout->addLayout(top);
    // The picker drops down over the file rows from the S button that opens it.
    auto* files = new QGridLayout;
    // Six file rows of caption, field and S button, in the same order as the picker targets in
    // `openers`.
    const std::array<std::array<QWidget*, 3>, 6> rows{{{label1_[2], kpxinf_, kpxin},
                                                       {ipslabel_, ipsfname_, ipsin_},
                                                       {icslabel_, icsfname_, icsin_},
                                                       {out1lab_, out1name_, rep1out},
                                                       {out2lab_, out2name_, rep2out_},
                                                       {out3lab_, out3name_, rep3out_}}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            files->addWidget(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], r, c);
    // Only the field column stretches, so captions and S buttons keep their widths when the screen
    // widens.
    files->setColumnStretch(1, 1);
    layout->addLayout(files);
    auto* counts = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{numcplab_, numcptext_, numxetalab_, numxetatext_,
                                                      numyotalab_, numyotatext_})
        counts->addWidget(w);
    counts->addStretch();
    layout->addLayout(counts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    // What is left of a maximised screen lies under the buttons, the fields together above.
    layout->addStretch(1);

    // The Tab order reads the screen as its rows do: the title, the report type and format, the
    // filters, the picker (a drop-down that opens over the file rows), the file rows, the counts and
    // the buttons; the caption boxes were made first, apart from their fields.
    QWidget* previous = nullptr;
    // Each widget is chained after the previous one, which makes the list order the Tab order
    // regardless of the order the widgets were created in.
    for (QWidget* w : std::initializer_list<QWidget*>{
             label1_[3],    label1_[0],  option1_[0], option1_[1],  option1_[2], label1_[4],   optformat_[0],
             optformat_[1], label1_[1],  option3_[0], option3_[1],  sysidlab_,   sysidtext_,   label1_[5],
             option5_[0],   option5_[1], timlab_[0],  tim1hh_,      timlab_[2],  tim1mm_,      timlab_[1],
             tim2hh_,       timlab_[3],  tim2mm_,     label1_[2],   kpxinf_,     kpxin,        ipslabel_,
             ipsfname_,     ipsin_,      icslabel_,   icsfname_,    icsin_,      out1lab_,     out1name_,
             rep1out,       out2lab_,    out2name_,   rep2out_,     out3lab_,    out3name_,    rep3out_,
             numcplab_,     numcptext_,  numxetalab_, numxetatext_, numyotalab_, numyotatext_, runButton,
             cancelButton,  helpButton}) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    // The picker's place in the Tab order is right after the last time field, ahead of the file
    // rows it opens over.
    putDropDownInTabOrderAfter(picker_, tim2mm_);

    // Designed state: LPAR report, KPX, both filters off, nothing optional shown.
    option1_[0]->setChecked(true);
    optformat_[0]->setChecked(true);
    option3_[1]->setChecked(true);
    option5_[1]->setChecked(true);
    setShown({sysidlab_, sysidtext_, timlab_[0],  timlab_[1],   timlab_[2],  timlab_[3],  tim1hh_,   tim1mm_,
              tim2hh_,   tim2mm_,    ipslabel_,   ipsfname_,    ipsin_,      icslabel_,   icsfname_, icsin_,
              numcplab_, numcptext_, numxetalab_, numxetatext_, numyotalab_, numyotatext_},
             false);
    // The picker starts closed; each S button opens it again on demand.
    picker_->close();
    // The default output names are joined to the picker's current folder, as `chooseReportType`
    // does later; they are the names from the table's first row, the LPAR row.
    out1name_->setText(joined(kReportTypeOptions[0].out1Name));
    out2name_->setText(joined(kReportTypeOptions[0].out2Name));
    out3name_->setText(joined("YOTA.RPT"));

    // Caption fields and the picker's lists are Tab stops only in Expanded Tab mode.
    const bool expanded = app.view.expandedTab == 1;
    for (QLineEdit* label : label1_)
        setTabStop(label, expanded);
    for (QWidget* w : std::initializer_list<QWidget*>{ipslabel_, icslabel_, out1lab_, out2lab_, numcplab_,
                                                      numxetalab_, sysidlab_, timlab_[0], timlab_[1]})
        setTabStop(w, expanded);
    // These four boxes are never Tab stops, whatever the mode.
    for (QWidget* w : std::initializer_list<QWidget*>{out3lab_, numyotalab_, timlab_[2], timlab_[3]})
        setTabStop(w, false);
    // The starting pattern lists *.txt files, matching the KPX input row.
    picker_->setFilePattern("*.txt");

    const ScreenScale& s = app.scale;
    // The screen's size is set in the scale's own units and converted to pixels by its horizontal
    // and vertical factors.
    resize(qRound(s.pixels(15360, s.horizontalFactor)), qRound(s.pixels(11520, s.verticalFactor)));
    QApplication::restoreOverrideCursor();
}

// Joins a name to the folder the picker currently shows, so default names follow the folder the
// analyst last browsed.
QString Extract::joined(const char* name) const {
    return FilePicker::joinPath(picker_->folderPath(), name);
}

// Called by report-type button clicks; an index with no table row changes nothing.
void Extract::chooseReportType(int index) {
    const ReportTypeOption* option = reportTypeOption(index);
    if (!option)
        return;
    const ExtractReportType type = option->type;
    // The choice is stored in the shared options at once, and `fileChosen` reads it back later to
    // pick default names.
    app_.extraction.options.reportType = type;
    picker_->close();
    const bool lpar = type == ExtractReportType::Lpar;
    // The IPS and ICS rows exist only for the compatibility workload report.
    setShown({ipslabel_, ipsfname_, ipsin_, icslabel_, icsfname_, icsin_},
             type == ExtractReportType::CompatibilityWorkload);
    setShown({out2lab_, out2name_, rep2out_}, true);
    setShown({out3lab_, out3name_, rep3out_}, lpar);
    // CPU counts are asked only for workload reports; the YOTA count only for goal mode. Goal mode
    // therefore shows all three counts, compatibility mode shows two, and LPAR shows none.
    setShown({numcplab_, numcptext_, numxetalab_, numxetatext_}, !lpar);
    setShown({numyotalab_, numyotatext_}, type == ExtractReportType::GoalModeWorkload);
    out1lab_->setText(option->out1Caption);
    out2lab_->setText(option->out2Caption);
    // Switching type resets both output names to that type's defaults; for example, goal mode sets
    // WGL.RPT and RWGL.RPT in the picker's current folder, replacing whatever names were typed
    // before.
    out1name_->setText(joined(option->out1Name));
    out2name_->setText(joined(option->out2Name));
    // The third output row is used only by LPAR, so its caption and name are reset only then; for
    // other types it stays hidden with its old text.
    if (lpar) {
        out3lab_->setText("YOTA Report File Name");
        out3name_->setText(joined("YOTA.RPT"));
    }
}

// A format choice changes only the stored format and the input row's caption; file names are left
// as they are.
void Extract::chooseFormat(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(kFormatOptions))
        return;
    const FormatOption& option = kFormatOptions[static_cast<std::size_t>(index)];
    app_.extraction.options.monitorFormat = option.format;
    picker_->close();
    label1_[2]->setText(option.inputCaption);
}

void Extract::setSysidFilter(bool on) {
    picker_->close();
    setShown({sysidlab_, sysidtext_}, on);
    app_.extraction.options.sysidFilterOn = on ? 1 : 0;
    // Focus goes to the caption box in Expanded Tab mode, where caption boxes are Tab stops, and
    // to the field itself otherwise.
    if (on)
        (app_.view.expandedTab == 1 ? static_cast<QWidget*>(sysidlab_) : sysidtext_)->setFocus();
}

void Extract::setTimeFilter(bool on) {
    picker_->close();
    setShown({timlab_[0], timlab_[1], timlab_[2], timlab_[3], tim1hh_, tim1mm_, tim2hh_, tim2mm_}, on);
    app_.extraction.options.timeFilterOn = on ? 1 : 0;
    if (on)
        (app_.view.expandedTab == 1 ? static_cast<QWidget*>(timlab_[0]) : tim1hh_)->setFocus();
}

// Records which field the next chosen path fills; `fileChosen` reads this target, so it must be
// set before the picker opens.
void Extract::openPicker(int target, const QString& pattern, QWidget* opener) {
    app_.picker.target = static_cast<std::int16_t>(target);
    picker_->openWithPattern(pattern, opener);
}

void Extract::fileChosen(const QString& path) {
    // Indexed by the picker target itself; slot 0 is empty and is never reached, because of the
    // range check below.
    QLineEdit* fields[] = {nullptr, kpxinf_, ipsfname_, icsfname_, out1name_, out2name_, out3name_};
    const int target = app_.picker.target;
    if (target < kInput || target > kOut3)
        return;
    fields[target]->setText(path);
    fields[target]->setFocus(Qt::OtherFocusReason);
    // Only a new input file resets the other names; choosing an output file changes just its own
    // field.
    if (target != kInput)
        return;
    const ReportTypeOption* option = reportTypeOption(static_cast<int>(app_.extraction.options.reportType));
    if (!option)
        return;
    // For compatibility mode, a new input also resets the IPS and ICS names to IPS.TXT and ICS.TXT
    // in the picker's folder.
    if (option->type == ExtractReportType::CompatibilityWorkload) {
        ipsfname_->setText(joined("IPS.TXT"));
        icsfname_->setText(joined("ICS.TXT"));
    }
    out1name_->setText(joined(option->out1Name));
    out2name_->setText(joined(option->out2Name));
    if (option->type == ExtractReportType::Lpar)
        out3name_->setText(joined("YOTA.RPT"));
}

void Extract::cancel() {
    // Open report files are closed before the screen goes, then the configuration screen is
    // brought back if the command set provides one.
    app_.reportFiles.closeAll();
    picker_->close();
    hide();
    if (app_.commands)
        if (QWidget* screen = app_.commands->generalScreen(GeneralScreen::Configuration, true)) {
            showDefinitionScreen(screen, false);
            screen->window()->activateWindow();
        }
}

void Extract::run() {
    picker_->close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExtractionOptions& o = app_.extraction.options;
    // The filter state is read from the radio buttons at run time, not from the values the click
    // handlers stored earlier.
    if (option3_[0]->isChecked()) {
        o.sysidFilterOn = 1;
        o.sysid = sysidtext_->text().toUpper().toStdString();
    } else {
        o.sysidFilterOn = 0;
    }
    if (option5_[0]->isChecked()) {
        o.timeFilterOn = 1;
        auto number = [](QLineEdit* f) { return LeadingNumber(f->text().toStdString()); };
        // Times are stored as minutes after midnight: start 13 and 45 give 13 * 60 + 45 = 825.
        o.startMinute = number(tim1hh_) * 60 + number(tim1mm_);
        o.stopMinute = number(tim2hh_) * 60 + number(tim2mm_);
    } else {
        o.timeFilterOn = 0;
    }
    if (o.reportType != ExtractReportType::Lpar) {
        o.generalCpuCount = leadingInt16(numcptext_->currentText().toStdString());
        // A general count of 0 stops the run. The cursor is restored before the message, and the
        // SYSID and time values already written above stay in the options.
        if (o.generalCpuCount == 0) {
            QApplication::restoreOverrideCursor();
            app_.port->message("Error!", "Number Of General CPUs cannot be 0. ");
            return;
        }
        o.xetaCpuCount = leadingInt16(numxetatext_->currentText().toStdString());
        o.yotaCpuCount = leadingInt16(numyotatext_->currentText().toStdString());
        // The IPS and ICS names are taken only for the compatibility report; for other types, the
        // options keep their earlier values.
        if (o.reportType == ExtractReportType::CompatibilityWorkload) {
            o.ipsFileName = ipsfname_->text().toStdString();
            o.icsFileName = icsfname_->text().toStdString();
        }
    } else {
        // For LPAR, the CPU counts are left as they were, and only the third output name is read.
        o.output3FileName = out3name_->text().toStdString();
    }
    o.inputFileName = kpxinf_->text().toStdString();
    o.output1FileName = out1name_->text().toStdString();
    o.output2FileName = out2name_->text().toStdString();
    // The chooser lives only for this run; LPAR extractions may ask through it, and its last
    // answer is kept in `app_.extraction`.
    QtLparChooser chooser(&app_.scale, app_.view, this);
    RunExtraction(app_.extraction, *app_.port, chooser);
    QApplication::restoreOverrideCursor();
}

// Returns true only when `field` has help text, so F1 on any other widget goes on to normal
// handling.
bool Extract::fieldHelp(QObject* field) {
    const auto& type = app_.extraction.options.reportType;
    std::vector<std::string> lines;
    if (field == kpxinf_)
        lines = help(
            "KPX Input File Name",
            {"This field specifies the location of the CPU and Workload Reports.",
             "These are the input files for the LPAR as well as the Workload Report Extract functions."});
    else if (field == ipsfname_)
        lines = help("IPS File Name", {"This field specifies the location of the IPS file"});
    else if (field == icsfname_)
        lines = help("ICS File Name", {"This field specifies the location of the ICS file"});
    else if (field == out1name_)
        lines = help("LPAR Report and Workload Report File Name",
                     {"This field specifies the location for the Extracted Reports.",
                      "These reports are created when you run the Extract function."});
    else if (field == out2name_ && type == ExtractReportType::Lpar)
        lines = help("XETA Report File Name", {"This field specifies the location for the Extracted Reports.",
                                               "These reports are the XETA utilization extracts."});
    else if (field == out2name_)
        lines = help("Reporting Class/Group Name",
                     {"This field specifies the location for the Extracted Reports.",
                      "These reports are the Reporting Group or Reporting Class extracts."});
    else if (field == numcptext_ || field == numcptext_->lineEdit())
        lines = help("# of General CPUs", {"# of general purpose CPUs for this processor"});
    else if (field == numxetatext_ || field == numxetatext_->lineEdit())
        lines = help("# of Special CPUs", {"# of special purpose CPUs for this processor"});
    else if (field == sysidtext_)
        lines = help("Filter on SYSID",
                     {"If multiple system images are included in the same KPX report,",
                      "use the Filter on SYSID option to extract data for a single system",
                      "image. The WQLID (4 chars) must be specified when this option is chosen."});
    else if (field == tim1hh_)
        lines = help("Filter on Time Start (HH)",
                     {"The Starting Time in hours (HH) for the filtered extract report"});
    else if (field == tim1mm_)
        lines = help("Filter on Time Start (MM)",
                     {"The Starting Time in minutes (MM) for the filtered extract report"});
    else if (field == tim2hh_)
        lines = help("Filter on Time Stop (HH)",
                     {"The Stopping Time in hours (HH) for the filtered extract report"});
    else if (field == tim2mm_)
        lines = help("Filter on Time Stop (MM)",
                     {"The Stopping Time in minutes (MM) for the filtered extract report"});
    // No match, for example the YOTA count box: the caller lets the event continue.
    if (lines.empty())
        return false;
    ShowFieldHelp(lines, this, &app_.scale);
    return true;
}

// F1 is consumed only when help was shown; mouse presses on the listed fields and focus on a
// caption box close the picker, but those events still go on to the base class.
bool Extract::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        fieldHelp(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{kpxinf_, ipsfname_, icsfname_, out1name_, out2name_, sysidtext_})
            if (watched == w)
                picker_->close();
    }
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* label : label1_)
            if (watched == label)
                picker_->close();
    return QWidget::eventFilter(watched, event);
}

// A click on the screen's background, outside any child widget, closes an open picker.
void Extract::mousePressEvent(QMouseEvent* event) {
    picker_->close();
    QWidget::mousePressEvent(event);
}

} // namespace quellsim
