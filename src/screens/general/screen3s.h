#pragma once
// The LPAR definition screen `screen3s`: the LPAR overhead and one page of up to 15 general LPARs.

#include "screens/general/lpar_page_screen.h"

namespace quellsim {

class Screen3s : public LparPageScreen {
    Q_OBJECT
  public:
    Screen3s(AppContext& app, QWidget* parent = nullptr);

  signals:
    // "N" was chosen in the page's first row; the XETA LPAR page follows that choice.
    void firstRowUncapped();

  private:
    void storePage() override;
    void fillPage(int first) override;
    void rowDeleted(int k) override;
    void rowRepeated(int k) override;
    void capLogicalCpus(QLineEdit* edit) override;
    void cappingChosen(int r, bool yes) override;
    void selectRow(int r) override;
    // The row count on the configuration screen.
    void showRowCount();
};

} // namespace quellsim
