#pragma once
// The model build screen `build2`: seven step buttons that collect the processor, the CPU, XETA,
// YOTA and workload report files and the interval to be modelled, and lead on to the workload
// selection screen whose Build writes the model. The later steps read this screen's fields
// directly; the interval pick and the option steps write its boxes.

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class FilePicker;
class WizardProcessorGrid;

class Build2 : public QWidget {
    Q_OBJECT
  public:
    Build2(AppContext& app, QWidget* parent = nullptr);

    // The step buttons' commands.
    void step1SelectProcessor();
    void step2CpuReport();
    void step3XetaOptions();
    void step4YotaOptions();
    void step5WorkloadReport();
    void step6SelectInterval();
    void step7SelectWorkloads();
    void cancel();

    // Shows the interval last picked in the LPAR, date and time boxes.
    void showInterval();
    // The date/time selection's pick: the interval shown, and this screen in front again with the
    // focus on Step 7, the step that goes on from the interval.
    void intervalPicked();
    // Hands an option step's report file on: text and enabled state of the type's box and label.
    void setSpecialtyReport(int type, bool available, const QString* fileName);

    QLineEdit* cpudescr() const { return cpudescr_; }
    QLineEdit* cpuspeed() const { return cpuspeed_; }
    QComboBox* numcpus() const { return numcpus_; }
    QLineEdit* cputext() const { return cputext_; }
    QLineEdit* xetatext() const { return xetatext_; }
    QLineEdit* yotatext() const { return yotatext_; }
    QLineEdit* wkltext() const { return wkltext_; }
    WizardProcessorGrid* grid() const { return cputable_; }
    FilePicker* picker() const { return picker_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void build();
    void connectRules();
    void open();
    void hideGrid();
    void hidePicker();
    void pickProcessor(int listRow);
    void openPicker(int target);
    void fileChosen(const QString& path);

    AppContext& app_;
    std::array<QLineEdit*, 11> label1_{};
    QLineEdit* cpudescr_ = nullptr;
    QLineEdit* cpuspeed_ = nullptr;
    QComboBox* numcpus_ = nullptr;
    QLineEdit* cputext_ = nullptr;
    QLineEdit* xetatext_ = nullptr;
    QLineEdit* yotatext_ = nullptr;
    QLineEdit* wkltext_ = nullptr;
    QLineEdit* lpnlab_ = nullptr;
    QLineEdit* datlab_ = nullptr;
    QLineEdit* timlab_ = nullptr;
    QPushButton* sel_ = nullptr;
    QPushButton* cpureport_ = nullptr;
    QPushButton* xreport_ = nullptr;
    QPushButton* wklreport_ = nullptr;
    QPushButton* seldatim_ = nullptr;
    QPushButton* selwkl_ = nullptr;
    WizardProcessorGrid* cputable_ = nullptr;
    FilePicker* picker_ = nullptr;
    bool cancelling_ = false;
};

} // namespace quellsim
