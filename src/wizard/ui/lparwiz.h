#pragma once
// The run wizard's general LPAR step `lparwiz`: the candidate processor being set up, its LPAR
// overhead, whether it has XETA and YOTA CPs, and a page of its general LPARs. OK stores the
// page and chains the XETA and YOTA steps; Cancel, or the close box, stops the generation.

#include <QDialog>

#include "wizard/wizard_lpar_page.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;
class WizardLparRows;

class Lparwiz : public QDialog {
    Q_OBJECT
  public:
    // Loads the step for WizardState.processorNumber: header from the run wizard's processor
    // row, rows in use and logical CPs rescaled, page 1 filled.
    Lparwiz(AppContext& app, const ProcessorRowText& processor, QWidget* parent = nullptr);

    // The caller's presets: the XETA and YOTA choices, each with the effect of a click.
    void presetSpecialties(bool xeta, bool yota);

    WizardLparRows& rows() { return *rows_; }
    QLineEdit* lpohper() const { return lpohper_; }

    // Opens a specialty step for the OK sequence; tests and the program set it. It returns when
    // the step has closed (WizardState.subScreenCancelled then tells how).
    std::function<void(ProcessorType)> openSpecialtyStep;

    // Cancel, Escape and the close box all end the step as Cancel.
    void reject() override;

  private:
    void fill(int first);
    void store();
    void pageStep(int step);
    void ok();

    AppContext& app_;
    WizardLparPage page_;
    WizardLparRows* rows_ = nullptr;
    QLineEdit* lcpu_ = nullptr;
    QLineEdit* lcpunm_ = nullptr;
    QLineEdit* lcpspeed_ = nullptr;
    QLineEdit* lcpnums_ = nullptr;
    QLineEdit* lpohper_ = nullptr;
    QRadioButton* opt1_ = nullptr;
    QRadioButton* opt2_ = nullptr;
    QRadioButton* opt3_ = nullptr;
    QRadioButton* opt4_ = nullptr;
};

} // namespace quellsim
