/*
 * The workload screen of a specialty type shows each workload's number, name, arrival rate, I/O
 * rate, users and transaction type locked, with the type's path length as the one editable column.
 * build() creates the rows once, all hidden; the page functions of specialty_screens fill and
 * store them by the workload number each row shows. A path-length box writes its row into the
 * model as focus leaves it. Next stores this page and the general workload page, then refills both
 * at the same first workload. Names typed on the general screen are copied into the matching row
 * at once.
 */
#include "screens/specialty/specialty_workload_screen.h"

#include <QLineEdit>
#include <QPushButton>

#include "model/pages.h"
#include "model/specialty_config.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/field_conventions.h"
#include "shell/label_box.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

// index is the label1_ slot the heading fills; left and width are design units, scaled by scaledX
// when placed.
struct HeaderDesign {
    int index;
    const char* text;
    int left, width;
};
// Headings in their order across the screen; the note stands above them.
const HeaderDesign kHeaders[] = {
    {0, " \nWorkload\n", 1590, 1590},  {1, "Path Length\n   (x 1M)\n", 3240, 1332},
    {6, "Arrival\nRate\n", 4680, 972}, {3, "I/O\nRate\n", 5760, 732},
    {4, "# of\nUsers\n", 6600, 852},   {5, "Trans Type\n(S/M/B/#)\n", 7560, 1332},
};

} // namespace

SpecialtyWorkloadScreen::SpecialtyWorkloadScreen(AppContext& app, QWidget* parent, int type)
    : DefinitionScreen(app, parent), type_(type) {
    const bool xeta = type == kXetaType;
    setObjectName(xeta ? "xworkl" : "yworkl");
    setWindowTitle(xeta ? "XETA Workload Definition Screen" : "YOTA Workload Definition Screen");
    applyScreenFont();
    build();
    // Slots 0 to 2 are Tab stops only while the view's expanded tab is 1, the same rule
    // setLabelTabStops applies later.
    for (int i = 0; i <= 2; ++i)
        setTabStop(label1_[i], app.view.expandedTab == 1);
    // A name typed on the general workload screen shows at once in the same row here.
    if (app.screens) {
        connect(app.screens->get<Screen2s>(), &Screen2s::workloadNameChanged, this,
                [this](int r, const QString& text) {
                    // A row index outside this screen's kRows rows is ignored.
                    if (r >= 0 && r < kRows)
                        rows_[r].wklname->setText(text);
                });
    }
}

void SpecialtyWorkloadScreen::build() {
    auto* note = makeHeaderBox(this, "label1", "Only the Path Length can be changed on this screen", 2);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    note->setPalette(red);
    note->setGeometry(scaledX(1680), scaledY(120), scaledX(7200), scaledY(288));
    note->setMinimumWidth(note->sizeHint().width());
    // Widening to the size hint keeps the red note's text from being clipped when the scaled width
    // is too small.
    note->resize(std::max(note->width(), note->sizeHint().width()), note->height());
    label1_[2] = note;
    for (const HeaderDesign& h : kHeaders) {
        QLabel* box = makeHeaderBox(this, "label1", QString::fromLatin1(h.text), h.index);
        box->setGeometry(scaledX(h.left), scaledY(480), scaledX(h.width), scaledY(492));
        label1_[h.index] = box;
    }

    // A vertical factor of zero or below falls back to 1, a pitch of 20; with a factor of 1.5 the
    // pitch is 30, and row 3 starts 90 below top0.
    const double factor = app_.scale.verticalFactor > 0 ? app_.scale.verticalFactor : 1.0;
    const int pitch = qRound(20 * factor);
    const int top0 = scaledY(1080);
    for (int r = 0; r < kRows; ++r) {
        Row& row = rows_[r];
        const int top = top0 + r * pitch;
        auto place = [&](QWidget* w, int left, int width) {
            // Heights are the pitch itself, unscaled, so the rows stack with no gap between them.
            w->setGeometry(scaledX(left), top, scaledX(width), pitch);
        };
        auto shownOnly = [&](const char* name, int maxLength, bool numeric, int left, int width) {
            QLineEdit* edit = makeTextField(this, name, maxLength, numeric, r);
            // Disabled as well as read-only, these boxes take no focus and are skipped by Tab,
            // unlike the name.
            edit->setReadOnly(true);
            edit->setEnabled(false);
            place(edit, left, width);
            return edit;
        };
        row.wklnum = makeLabelBox("wklnum", QString(), this);
        setArrayIndex(row.wklnum, r);
        row.wklnum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(row.wklnum, 1230, 330);
        // The name is locked but still a Tab stop, for orientation. Wide enough for a name of 8
        // of the widest letter.
        row.wklname = makeTextField(this, "wklname", 8, false, r);
        row.wklname->setReadOnly(true);
        place(row.wklname, 1590, 1590);
        row.plnth = makeTextField(this, "plnth", 9, true, r);
        place(row.plnth, 3240, 1215);
        row.arriv = shownOnly("arriv", 7, true, 4680, 975);
        row.iorate = shownOnly("iorate", 4, true, 5760, 735);
        row.numterm = shownOnly("numterm", 6, true, 6600, 855);
        row.type = shownOnly("type", 1, false, 7560, 375);

        auto* path = FieldConventions::attach(
            row.plnth,
            [this, r] {
                return HelpLines{
                    "Field Name =>Path Length - (Workload #" + rows_[r].wklnum->text().toStdString() + ")",
                    " ", "Description => Average # of instructions (x 1 million) for a transaction.",
                    "For batch workloads, this is the average # of instructions between I/O operations."};
            },
            &app_);
        // Any change to the box's text marks the model changed.
        connect(row.plnth, &QLineEdit::textChanged, this, [this] { app_.model.changed = 1; });
        // Every edit reaches the model as the box is left, before any page change.
        connect(path, &FieldConventions::lostFocus, this, [this, r] { storeRow(r); });

        // Every row starts hidden; a page fill shows only the rows that hold workloads.
        for (QWidget* w : {static_cast<QWidget*>(row.wklnum), static_cast<QWidget*>(row.wklname),
                           static_cast<QWidget*>(row.plnth), static_cast<QWidget*>(row.arriv),
                           static_cast<QWidget*>(row.iorate), static_cast<QWidget*>(row.numterm),
                           static_cast<QWidget*>(row.type)})
            w->setHidden(true);
    }
    next_ = makeScreenButton(this, "Next", "Next");
    next_->setGeometry(scaledX(1680), top0 + kRows * pitch, scaledX(852), scaledY(252));
    connect(next_, &QPushButton::clicked, this, &SpecialtyWorkloadScreen::nextClicked);
}

int SpecialtyWorkloadScreen::firstShown() const {
    // A page is known by the workload number in its first row.
    return valInt16(rows_[0].wklnum->text());
}

void SpecialtyWorkloadScreen::setLabelTabStops(bool on) {
    // Only slots 0 to 2 can become Tab stops; switching off also takes the row numbers out of the
    // Tab order.
    for (int i = 0; i < static_cast<int>(label1_.size()); ++i)
        setTabStop(label1_[i], on && i <= 2);
    if (!on)
        for (const Row& row : rows_)
            setTabStop(row.wklnum, false);
}

void SpecialtyWorkloadScreen::storeRow(int r) {
    // A row with no valid workload number stores nothing; for example, a blank or 0 number returns
    // here.
    const int n = valInt16(rows_[r].wklnum->text());
    if (n < 1 || n > kMaxWorkloads)
        return;
    Workload& w = app_.model.workloads[n];
    (type_ == kXetaType ? w.xetaPathLength : w.yotaPathLength) = val(rows_[r].plnth->text());
}

void SpecialtyWorkloadScreen::nextClicked() {
    StoreSpecialtyWorkloadScreenPage(app_, type_);
    // The next page comes from the general screen's first row, read before that page is stored or
    // refilled, so both screens move to the same workloads.
    const int first = otherWorkloadPage(app_.screens->get<Screen2s>()->firstShown());
    // What was typed on the general workload page reaches the model before that page is refilled.
    StoreWorkloadScreenPage(app_);
    FillSpecialtyWorkloadScreenPage(app_, type_, first);
    FillWorkloadScreenPage(app_, first);
}

} // namespace quellsim
