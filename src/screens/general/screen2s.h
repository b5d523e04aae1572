#pragma once
// The workload definition screen `screen2s`: one page of up to 20 workloads.

#include <array>

#include "screens/general/definition_screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellsim {

class Screen2s : public DefinitionScreen {
    Q_OBJECT
  public:
    static constexpr int kRows = 20;

    struct Row {
        QPushButton* del = nullptr;
        QPushButton* rep = nullptr;
        QPushButton* sel = nullptr;
        QLineEdit* wklnum = nullptr;
        QLineEdit* wklname = nullptr;
        QLineEdit* prty = nullptr;
        QLineEdit* plnth = nullptr;
        QPushButton* mult = nullptr;
        QLineEdit* arriv = nullptr;
        QLineEdit* iorate = nullptr;
        QLineEdit* pfrate = nullptr;
        QLineEdit* dskrate = nullptr;
        QLineEdit* erate = nullptr;
        QLineEdit* numterm = nullptr;
        QLineEdit* type = nullptr;
    };

    Screen2s(AppContext& app, QWidget* parent = nullptr);

    const Row& row(int r) const { return rows_[r]; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* multsys() const { return multsys_; }
    // The workload number the page's first row shows (its `wklnum`(0)).
    int firstShown() const;
    void setLabelTabStops(bool on);
    // Shows row `r` of the page (0 to 19) highlighted for the Edit commands, or plain.
    void setRowHighlighted(int r, bool selected);

  signals:
    // A name field's text changed; the specialty workload pages copy it into the same row.
    void workloadNameChanged(int row, const QString& text);

  private:
    void build();
    void nextClicked();
    void deleteRow(int r);
    void repeatRow(int r);
    void selectRow(int r);
    void afterTableChange();

    std::array<Row, kRows> rows_{};
    std::array<QLabel*, 11> label1_{};
    QPushButton* multsys_ = nullptr;
    QPushButton* next_ = nullptr;
};

} // namespace quellsim
