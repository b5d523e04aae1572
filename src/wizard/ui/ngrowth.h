#pragma once
// The growth-rate screen `ngrowth`: growth percentages of 15 LPARs a page for up to five growth
// rates, for the LPAR kind its caller shows (general, XETA or YOTA). Loaded once and hidden by
// OK; both run wizards show it modally.

#include <QDialog>
#include <array>
#include <functional>

#include "wizard/growth_plan.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;

// A rate count typed into a wizard's "numgr" combo: kept when it lies within 0 to the most
// growth rates, else a beep and the combo shows the count kept before.
void readGrowthRateCount(AppContext& app, QComboBox* numgr, const QString& text);

class Ngrowth : public QDialog {
    Q_OBJECT
  public:
    Ngrowth(AppContext& app, QWidget* parent = nullptr);

    // FillGrowthScreenPage and its twins, and the stores, for the kind given.
    void fillPage(ProcessorType kind, int first);
    void storePage(ProcessorType kind);

    // Shows one kind's page modally as a wizard does: first LPAR 1, the caller, the rate count
    // in the combo, the caption; returns when OK (or the close box) hides the screen.
    void showKind(ProcessorType kind, std::int16_t caller);

    // Where OK writes the rate count, with one leading blank: the calling wizard's combo.
    std::function<void(const QString&)> onRateCount;

    QComboBox* numgr() const { return numgr_; }
    QLineEdit* growthField(int row, int column) const { return lpgr_[column][row]; }

  private:
    void readPage();
    bool numericCheck();
    void pageStep(int step);
    void ok();
    void countTyped(const QString& text);

    AppContext& app_;
    GrowthPage page_;
    std::array<QLineEdit*, GrowthPage::kRows> LPNUM_{};
    std::array<QLineEdit*, GrowthPage::kRows> lpnm_{};
    std::array<std::array<QLineEdit*, GrowthPage::kRows>, kMaxGrowthRates> lpgr_{};
    std::array<QWidget*, kMaxGrowthRates> grlabel_{};
    QComboBox* numgr_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QGridLayout* grid_ = nullptr;
};

} // namespace quellsim
