#pragma once
// The workload path-length screen of a specialty type: `xworkl` for XETA, `yworkl` for YOTA.
// The workloads 20 to a page with their general figures for reference; the type's path length
// is the one column that can be changed. It pages together with the general workload screen.

#include <array>

#include "screens/general/definition_screen.h"

class QLineEdit;
class QPushButton;

namespace quellsim {

class SpecialtyWorkloadScreen : public DefinitionScreen {
    Q_OBJECT
  public:
    static constexpr int kRows = 20;

    struct Row {
        QLineEdit* wklnum = nullptr;
        QLineEdit* wklname = nullptr;
        QLineEdit* plnth = nullptr;
        QLineEdit* arriv = nullptr;
        QLineEdit* iorate = nullptr;
        QLineEdit* numterm = nullptr;
        QLineEdit* type = nullptr;
    };

    SpecialtyWorkloadScreen(AppContext& app, QWidget* parent, int type);

    int type() const { return type_; }
    const Row& row(int r) const { return rows_[r]; }
    QPushButton* nextButton() const { return next_; }
    // The workload number the page's first row shows.
    int firstShown() const;
    // The View menu's switch: headings 0 to 2 become Tab stops when on; when off, every
    // heading and row number stops being one.
    void setLabelTabStops(bool on);

  private:
    void build();
    void nextClicked();
    void storeRow(int r);

    int type_;
    std::array<Row, kRows> rows_{};
    std::array<QWidget*, 7> label1_{};
    QPushButton* next_ = nullptr;
};

class Xworkl : public SpecialtyWorkloadScreen {
  public:
    Xworkl(AppContext& app, QWidget* parent = nullptr) : SpecialtyWorkloadScreen(app, parent, 1) {}
};
class Yworkl : public SpecialtyWorkloadScreen {
  public:
    Yworkl(AppContext& app, QWidget* parent = nullptr) : SpecialtyWorkloadScreen(app, parent, 2) {}
};

} // namespace quellsim
