#pragma once
// The LPAR definition screen `screen3s`: the LPAR overhead and one page of up to 15 general LPARs.

#include <array>

#include "screens/general/definition_screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellsim {

class OptionPair;

class Screen3s : public DefinitionScreen {
    Q_OBJECT
  public:
    static constexpr int kRows = 15;

    struct Row {
        QPushButton* lpdel = nullptr;
        QPushButton* lprep = nullptr;
        QPushButton* lpsel = nullptr;
        QLineEdit* LPNUM = nullptr;
        QLineEdit* lpnm = nullptr;
        QLineEdit* LCPUNUM = nullptr;
        QLineEdit* lpwt = nullptr;
        QPushButton* mult = nullptr;
        QLineEdit* LPMIPS = nullptr;
        OptionPair* capping = nullptr; // `Picture1` with `Option1` "Y" and `Option2` "N"
    };

    Screen3s(AppContext& app, QWidget* parent = nullptr);

    const Row& row(int r) const { return rows_[r]; }
    QLineEdit* lpohper() const { return lpohper_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    // The LPAR number the page's first row shows (its `LPNUM`(0)).
    int firstShown() const;
    // The MIPS field of the row that shows LPAR `number`, or null when the page does not show it.
    QLineEdit* mipsFieldOf(int number) const;
    void setLabelTabStops(bool on);

  signals:
    // "N" was chosen in the page's first row; the XETA LPAR page follows that choice.
    void firstRowUncapped();

  private:
    void build();
    void pageStep(int delta);
    void deleteRow(int r);
    void repeatRow(int r);
    void selectRow(int r);

    std::array<Row, kRows> rows_{};
    std::array<QWidget*, 7> label1_{};
    QLineEdit* lpohper_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
};

} // namespace quellsim
