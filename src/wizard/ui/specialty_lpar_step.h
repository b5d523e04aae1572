#pragma once
// The run wizard's XETA and YOTA LPAR steps (`xlparwiz`, `ylparwiz`): the candidate processor
// for reference, the type's own processor (typed or picked from the type's capable processors),
// its LPAR overhead, the XETA options, and a page of the type's LPARs. Cancel, Escape and the
// close box tell the general step to stay open.

#include <QDialog>

#include "wizard/wizard_lpar_page.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quellsim {

struct AppContext;
class WizardLparRows;

class SpecialtyLparStep : public QDialog {
    Q_OBJECT
  public:
    // Loads the step of `kind` (Xeta or Yota) and fills page 1.
    SpecialtyLparStep(AppContext& app, ProcessorType kind, const ProcessorRowText& processor,
                      QWidget* parent = nullptr);

    WizardLparRows& rows() { return *rows_; }
    QTableWidget* grid() const { return cputable_; }
    void reject() override;

  protected:
    // A click on the step itself closes the processor grid.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void fill(int first);
    void storePage();
    void pageStep(int step);
    void openGrid();
    void pick(int gridRow);
    void ok();

    AppContext& app_;
    ProcessorType kind_;
    WizardLparPage page_;
    WizardLparRows* rows_ = nullptr;
    QLineEdit* lcpu_ = nullptr;
    QLineEdit* lcpunm_ = nullptr;
    QLineEdit* lcpspeed_ = nullptr;
    QLineEdit* lcpnums_ = nullptr;
    QLineEdit* cpudescr_ = nullptr;
    QLineEdit* CPUSPEED_ = nullptr;
    QLineEdit* numcpus_ = nullptr;
    QLineEdit* lpohper_ = nullptr;
    QRadioButton* opt3_ = nullptr;
    QRadioButton* opt4_ = nullptr;
    QRadioButton* opt5_ = nullptr;
    QRadioButton* opt6_ = nullptr;
    QTableWidget* cputable_ = nullptr;
    QPushButton* sel_ = nullptr;
};

} // namespace quellsim
