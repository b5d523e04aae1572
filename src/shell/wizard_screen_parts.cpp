/*
 * Builds two pieces that wizard screens share: three growth combo boxes with preset texts and
 * fixed field help attached through FieldConventions, and a centred Run / Cancel / Help row
 * appended to the screen's outer layout. Only the Help button is wired here; the returned structs
 * hand the boxes and the other buttons back to the caller, which places and connects them.
 */
#include "shell/wizard_screen_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/field_conventions.h"
#include "shell/helpform.h"
#include "shell/list_combo.h"

namespace quellsim {

namespace {

// Wraps fixed lines in a callable that returns a copy of them on each call, the
// std::function<HelpLines()> form FieldConventions::attach takes.
std::function<HelpLines()> fixedHelp(HelpLines l) {
    return [l = std::move(l)] { return l; };
}

} // namespace

GrowthChoiceBoxes makeGrowthChoiceBoxes(QWidget* screen, AppContext& app) {
    GrowthChoiceBoxes boxes;
    boxes.period = makeListCombo(screen, "period", {"3 Mons", "6 Mons", "Yearly"});
    boxes.period->setEditText("Yearly");
    boxes.numyr = makeCountCombo(screen, "numyr", 0, 4);
    boxes.numyr->setEditText("0");
    boxes.numgr = makeCountCombo(screen, "numgr", 0, 5);
    boxes.numgr->setEditText("0");
    FieldConventions::attach(
        boxes.period,
        fixedHelp({"Field Name => Interval Type", " ",
                   "Description => The type of time interval between growth projections"}),
        &app);
    FieldConventions::attach(boxes.numyr,
                             fixedHelp({"Field Name => # of time intervals", " ",
                                        "Description => The # of time intervals that will be modeled"}),
                             &app);
    FieldConventions::attach(boxes.numgr,
                             fixedHelp({"Field Name => # of Growth Rates", " ",
                                        "Description => The # of different growth rates to be modeled"}),
                             &app);
    return boxes;
}

RunCancelHelpButtons addRunCancelHelpRow(QWidget* screen, QVBoxLayout* outer, AppContext& app, int helpItem) {
    RunCancelHelpButtons row;
    auto* buttons = new QHBoxLayout;
    row.run = makeScreenButton(screen, "Run", "Run");
    row.cancel = makeScreenButton(screen, "cancel", "Cancel");
    setCancelButton(row.cancel);
    row.help = makeScreenButton(screen, "Help", "Help");
    // Equal stretches on both sides keep the three buttons centred however wide the screen grows.
    buttons->addStretch(1);
    for (QPushButton* b : {row.run, row.cancel, row.help})
        buttons->addWidget(b);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // The lambda holds app by reference, so the AppContext must outlive the screen; screen as
    // context object ends the connection when the screen is destroyed.
    QObject::connect(row.help, &QPushButton::clicked, screen,
                     [&app, screen, helpItem] { showHelpItem(app, helpItem, screen); });
    return row;
}

} // namespace quellsim
