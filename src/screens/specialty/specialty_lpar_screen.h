#pragma once
// The LPAR screen of a specialty type: `xlparscr` for XETA, `ylparscr` for YOTA. The type's LPAR
// overhead and its LPARs 15 to a page, with Delete and Repeat on every row.

#include "screens/general/lpar_page_screen.h"

namespace quellsim {

class SpecialtyLparScreen : public LparPageScreen {
    Q_OBJECT
  public:
    SpecialtyLparScreen(AppContext& app, QWidget* parent, int type);

    int type() const { return type_; }

  private:
    void storePage() override;
    void fillPage(int first) override;
    void rowDeleted(int k) override;
    void rowRepeated(int k) override;
    void capLogicalCpus(QLineEdit* edit) override;
    void showRowCount();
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
