#pragma once
// The run wizard screen `runwizard`: the baseline model file, the interval type and counts, the
// growth-rate button, the run time and the list of up to 8 candidate processors; Run generates
// the scenario models and runs them through the run list driver. Loaded at its first showing,
// afterwards only hidden, so its entries stay from one use to the next.

#include <QWidget>
#include <array>

#include "wizard/processor_list.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class FilePicker;
class WizardProcessorGrid;

class Runwizard : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = kMaxWizardProcessors;
    struct Row {
        QPushButton* del = nullptr;
        QPushButton* rep = nullptr;
        QLineEdit* cpunum = nullptr;
        QLineEdit* cpudescr = nullptr;
        QPushButton* sel = nullptr;
        QLineEdit* CPUSPEED = nullptr;
        QLineEdit* numcpus = nullptr;
    };

    Runwizard(AppContext& app, QWidget* parent = nullptr);

    const Row& row(int r) const { return rows_[r]; }
    // The texts of processor row r.
    ProcessorRowText processorRow(int r) const;
    QLineEdit* basename() const { return basename_; }
    QComboBox* numgr() const { return numgr_; }
    FilePicker* picker() const { return picker_; }
    WizardProcessorGrid* grid() const { return cputable_; }

    // The handlers of the buttons, for the menu and the tests.
    void showGrowthPages();
    void cancel();
    void run();

  protected:
    // The close box leaves the wizard as Cancel does.
    void closeEvent(QCloseEvent* event) override;
    // A click on the screen itself closes the picker and the grid.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void build();
    void hidePicker();
    void hideOverlays();
    void openPicker(QWidget* opener);
    void showRows();
    void deleteRow(int t);
    void repeatRow(int t);
    void openGrid(int t);
    void pick(int listRow);
    void countTyped(const QString& text);

    AppContext& app_;
    std::array<Row, kRows> rows_{};
    QLineEdit* basename_ = nullptr;
    QLineEdit* wruntime_ = nullptr;
    QComboBox* period_ = nullptr;
    QComboBox* numyr_ = nullptr;
    QComboBox* numgr_ = nullptr;
    FilePicker* picker_ = nullptr;
    WizardProcessorGrid* cputable_ = nullptr;
};

// Run > Run Wizard: count sync, the save prompt, the model check, the original model's name kept,
// the growth tables zeroed, and the wizard screen shown modeless.
void runWizardCommand(AppContext& app);

} // namespace quellsim
