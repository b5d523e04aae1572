#include "screens/specialty/specialty_lpar_screen.h"

#include <QComboBox>
#include <QLineEdit>

#include "model/pages.h"
#include "model/row_ops.h"
#include "model/specialty_config.h"
#include "screens/general/edit_commands.h"
#include "screens/general/general_screens.h"
#include "screens/general/screen3s.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/field_conventions.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

SpecialtyLparScreen::SpecialtyLparScreen(AppContext& app, QWidget* parent, int type)
    : LparPageScreen(app, parent, type) {
    const bool xeta = type == kXetaType;
    setObjectName(xeta ? "xlparscr" : "ylparscr");
    setWindowTitle(xeta ? "XETA LPAR Definition Screen" : "YOTA LPAR Definition Screen");
    applyScreenFont();
    buildPage({2412,
               {{"\nDel/Rep", 360, 1212},
                {" \nLPAR Name", 2160, 1815},
                {" \n#  LCPUs", 4440, 1095},
                {"Weighting\nFactor", 5760, 1452},
                {" \nMIPS", 7440, 972},
                {"Capping\nYes    No", 8880, 1212}},
               1560,
               2160,
               4440,
               /*selectButton=*/false,
               /*nameHelp=*/false,
               "MIPS can only be entered for LPARS # 2 thru 15. The model always runs as",
               /*mipsFocusCountsAsEdit=*/true,
               /*multiplierCountsAsEdit=*/true});
    setLabelTabStops(false);
    // "N" chosen in the first row of the general LPAR screen is chosen in the first XETA row too.
    if (xeta && app.screens)
        connect(app.screens->get<Screen3s>(), &Screen3s::firstRowUncapped, this,
                [this] { rows_[0].capping->choose(false); });
}

void SpecialtyLparScreen::storePage() {
    StoreSpecialtyLparScreenPage(app_, type_);
}

void SpecialtyLparScreen::fillPage(int first) {
    FillSpecialtyLparScreenPage(app_, type_, first);
}

void SpecialtyLparScreen::capLogicalCpus(QLineEdit* edit) {
    // Never more logical CPs than the CPs typed on the type's configuration screen. A count
    // box that holds no count (empty, or a text that is no number) caps nothing: it does not
    // mean no CPs.
    const double cpus = val(specialtyConfigScreen(app_, type_)->numcpus()->currentText());
    if (cpus >= 1 && val(edit->text()) > cpus)
        edit->setText(masked(cpus, "##.#0"));
}

void SpecialtyLparScreen::showRowCount() {
    const SpecialtyConfiguration& cfg = specialtyConfiguration(app_.model, type_);
    SpecialtyConfigScreen* config = specialtyConfigScreen(app_, type_);
    config->setCountText(config->numlpars(), masked(cfg.lparRows, "#0"));
}

void SpecialtyLparScreen::rowDeleted(int k) {
    followLparDelete(app_, type_, k);
    showRowCount();
    int first = firstShown();
    if (first > specialtyConfiguration(app_.model, type_).lparRows)
        first -= kLparPageRows;
    FillSpecialtyLparScreenPage(app_, type_, first);
}

void SpecialtyLparScreen::rowRepeated(int k) {
    followLparInsert(app_, type_, k + 1);
    showRowCount();
    FillSpecialtyLparScreenPage(app_, type_, firstShown());
}

} // namespace quellsim
