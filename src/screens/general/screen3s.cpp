#include "screens/general/screen3s.h"

#include <QComboBox>
#include <QLineEdit>

#include "model/pages.h"
#include "model/row_ops.h"
#include "screens/general/edit_commands.h"
#include "screens/general/general_screens.h"
#include "shell/field_conventions.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

Screen3s::Screen3s(AppContext& app, QWidget* parent) : LparPageScreen(app, parent, kGeneralType) {
    setObjectName("screen3s");
    setWindowTitle("LPAR Definition Screen (3 of 3)");
    applyScreenFont();
    buildPage({2400,
               {{"Del/Rep/Sel", 360, 1300},
                {"\nLPAR Name", 2280, 1815},
                {"\n#  LCPUs", 4560, 1150},
                {"Weighting\nFactor", 5760, 1250},
                {"\nMIPS", 7440, 972},
                {"Capping\nYes    No", 8880, 1212}},
               1680,
               2280,
               4560,
               /*selectButton=*/true,
               /*nameHelp=*/true,
               "MIPS can only be entered for LPARS # 2 thru 30. The model always runs as",
               /*mipsFocusCountsAsEdit=*/false,
               /*multiplierCountsAsEdit=*/false});
    setLabelTabStops(app.view.expandedTab == 1);
}

void Screen3s::storePage() {
    StoreLparScreenPage(app_);
}

void Screen3s::fillPage(int first) {
    FillLparScreenPage(app_, first);
}

void Screen3s::showRowCount() {
    showLparCountBox(app_, app_.model.configuration.lparRows);
}

void Screen3s::rowDeleted(int k) {
    showRowCount();
    // The selection keeps naming the LPAR the user selected, or none when that one went.
    followLparDelete(app_, kGeneralType, k);
    FillLparScreenPage(app_, firstShown());
}

void Screen3s::rowRepeated(int k) {
    showRowCount();
    followLparInsert(app_, kGeneralType, k + 1);
    FillLparScreenPage(app_, firstShown());
}

void Screen3s::capLogicalCpus(QLineEdit* edit) {
    // Never more logical CPs than the CPs typed on the configuration screen.
    const double cpus = enteredCpuCount(app_).count;
    if (val(edit->text()) > cpus)
        edit->setText(masked(cpus, "##.#0"));
}

void Screen3s::cappingChosen(int r, bool yes) {
    if (!yes && r == 0)
        emit firstRowUncapped();
}

void Screen3s::selectRow(int r) {
    setEditMenuEnabled(app_, true); // the selection is for the Edit commands
    const int number = valInt16(rows_[r].LPNUM->text());
    if (number - 1 != app_.rows.lpar) {
        // What was typed on the page reaches the model before the refill moves the highlight.
        StoreLparScreenPage(app_);
        app_.rows.lpar = toggledSelection(app_.rows.lpar, number);
        FillLparScreenPage(app_, firstShown());
        return;
    }
    for (QLineEdit* edit : {rows_[r].lpnm, rows_[r].LCPUNUM, rows_[r].lpwt, rows_[r].LPMIPS})
        FieldConventions::of(edit)->setRowSelected(false);
    app_.rows.lpar = -1;
}

} // namespace quellsim
