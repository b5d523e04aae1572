#pragma once
// The page of 15 LPAR rows that the run wizard's three LPAR steps share: number, name, logical
// CPs, weight and the capping pair of each row, with Back and Next, and the copy between the
// widgets and the core's page text.

#include <QObject>
#include <array>
#include <functional>

#include "shell/lpar_row.h"
#include "wizard/wizard_lpar_page.h"

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quellsim {

struct AppContext;
class OptionPair;

class WizardLparRows : public QObject {
    Q_OBJECT
  public:
    // The MIPS box stays null: the wizard's steps take no MIPS.
    using Row = LparRowFields;

    // Builds the headings, rows and paging buttons into `grid` of `owner`. cpuCountText gives the
    // text the logical-CP boxes are capped at when they lose the focus.
    WizardLparRows(AppContext& app, QWidget* owner, QGridLayout* grid, std::function<QString()> cpuCountText);

    // Widgets <-> page text (rows, their visibility, the paging buttons).
    void show(const WizardLparPage& page);
    void read(WizardLparPage& page) const;

    const Row& row(int r) const { return rows_[r]; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    std::array<QWidget*, 4>& headings() { return headings_; }
    // The row number boxes and headings are Tab stops only in Expanded Tab mode.
    void applyTabStops(bool expanded);

  signals:
    void pageStep(int step); // Back (-15) or Next (+15) was pressed
    void fieldFocused();     // a name or logical-CP box took the focus (the steps hide their grid)

  private:
    AppContext& app_;
    std::array<Row, WizardLparPage::kRows> rows_{};
    std::array<QWidget*, 4> headings_{};
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QGridLayout* grid_ = nullptr;
};

// OK (named okName), Cancel and Help side by side and centred at the foot of a wizard LPAR step.
struct WizardStepButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
};
WizardStepButtons addWizardStepButtons(QWidget* step, QBoxLayout* outer, const char* okName);

} // namespace quellsim
