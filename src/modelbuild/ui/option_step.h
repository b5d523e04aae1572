#pragma once
// The build's specialty option steps: `xetaopt` (Step 3) and `yotaopt` (Step 4). Whether the
// model has CPs of the type, which processor (typed or picked from the type's capable list), its
// speed and CP count, the type's LPAR extract file and, for XETA, the crossover and honor-priority
// options. Loaded at the first opening, which writes the type's default processor into the model;
// OK only hides the step, so a later opening shows it as it was left. The close box discards it.

#include <QDialog>
#include <array>

#include "shell/wizard_processor_grid.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;
class FilePicker;
class Build2;

class OptionStep : public QDialog {
    Q_OBJECT
  public:
    OptionStep(AppContext& app, QWidget* parent, int type);

    int type() const { return type_; }
    QComboBox* numcpus() const { return numcpus_; }
    QLineEdit* cpudescr() const { return cpudescr_; }
    QLineEdit* cpuspeed() const { return cpuspeed_; }
    QLineEdit* reportText() const { return reporttext_; }
    ProcessorGrid* grid() const { return cputable_; }
    FilePicker* picker() const { return picker_; }

    void chooseAvailable(bool yes);
    void ok();
    // Whether the close box discarded the step (the next opening loads it afresh).
    bool discarded() const { return discarded_; }

    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void build();
    void load();
    void hideGrid();
    void hidePicker();
    void openGrid();
    void mousePick(int gridRow);
    void keyPick(int gridRow);
    void openPicker();

    AppContext& app_;
    int type_;
    std::array<QLineEdit*, 8> label1_{};
    QRadioButton* option_[6] = {};
    QWidget* picture2_ = nullptr;
    QWidget* picture3_ = nullptr;
    QLineEdit* cpudescr_ = nullptr;
    QLineEdit* cpuspeed_ = nullptr;
    QComboBox* numcpus_ = nullptr;
    QPushButton* sel_ = nullptr;
    QPushButton* xreport_ = nullptr;
    QLineEdit* reporttext_ = nullptr;
    WizardProcessorGrid* cputable_ = nullptr;
    FilePicker* picker_ = nullptr;
    bool discarded_ = false;
};

class Xetaopt : public OptionStep {
  public:
    Xetaopt(AppContext& app, QWidget* parent = nullptr);
};
class Yotaopt : public OptionStep {
  public:
    Yotaopt(AppContext& app, QWidget* parent = nullptr);
};

// Step 3 or 4 of the build screen: the type's option step, loaded when it is not, shown modal.
void showOptionStep(AppContext& app, int type, Build2* buildScreen);
// The CP count the type's option step shows (empty while it is not loaded): the cap of the
// logical CPs typed on the type's LPAR review screen.
QString optionStepCpuCountText(AppContext& app, int type);

} // namespace quellsim
