#pragma once
// The LPAR screen of a specialty type: `xlparscr` for XETA, `ylparscr` for YOTA. The type's LPAR
// overhead and its LPARs 15 to a page, with Delete and Repeat on every row.

#include <array>

#include "screens/general/definition_screen.h"

class QLineEdit;
class QPushButton;

namespace quellsim {

class OptionPair;

class SpecialtyLparScreen : public DefinitionScreen {
    Q_OBJECT
  public:
    static constexpr int kRows = 15;

    struct Row {
        QPushButton* lpdel = nullptr;
        QPushButton* lprep = nullptr;
        QLineEdit* LPNUM = nullptr;
        QLineEdit* lpnm = nullptr;
        QLineEdit* LCPUNUM = nullptr;
        QLineEdit* lpwt = nullptr;
        QPushButton* mult = nullptr;
        QLineEdit* LPMIPS = nullptr;
        OptionPair* capping = nullptr; // `Picture1` with `Option1` "Y" and `Option2` "N"
    };

    SpecialtyLparScreen(AppContext& app, QWidget* parent, int type);

    int type() const { return type_; }
    const Row& row(int r) const { return rows_[r]; }
    QLineEdit* lpohper() const { return lpohper_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    // The LPAR number the page's first row shows (its `LPNUM`(0)).
    int firstShown() const;
    // The MIPS field of LPAR `number` while this page shows it, else null.
    QLineEdit* mipsFieldOf(int number) const;
    void setLabelTabStops(bool on);

  private:
    void build();
    void pageStep(int delta);
    void deleteRow(int r);
    void repeatRow(int r);
    void capLogicalCpus(QLineEdit* edit);
    void showRowCount();

    int type_;
    std::array<Row, kRows> rows_{};
    std::array<QWidget*, 7> label1_{};
    QLineEdit* lpohper_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
};

class Xlparscr : public SpecialtyLparScreen {
  public:
    Xlparscr(AppContext& app, QWidget* parent = nullptr) : SpecialtyLparScreen(app, parent, 1) {}
};
class Ylparscr : public SpecialtyLparScreen {
  public:
    Ylparscr(AppContext& app, QWidget* parent = nullptr) : SpecialtyLparScreen(app, parent, 2) {}
};

} // namespace quellsim
