#pragma once
// The multi-image run wizard screen `mirunwiz1`: 1 to 10 image models for the combined baseline,
// the interval type and counts, the number of growth rates, the run time of the generated
// models and the number of candidate processors, with the buttons that open the three processor
// screens. Loaded at its first showing and afterwards only hidden, so its entries, and the
// processor screens' rows, stay from one use of the wizard to the next.

#include <QWidget>
#include <array>
#include <functional>

#include "miwizard/mi_wizard_run.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class Cputablwiz;
class FilePicker;
class SpecialtyCputablwiz;

class Mirunwiz1 : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kImageRows = 10;

    Mirunwiz1(AppContext& app, QWidget* parent = nullptr);

    // The image rows in use, 1..10.
    int imageCount() const { return imageCount_; }
    QLineEdit* inpimage(int row) const { return inpimage_[static_cast<std::size_t>(row)]; }
    QLineEdit* wruntime() const { return wruntime_; }
    QComboBox* period() const { return period_; }
    QComboBox* numyr() const { return numyr_; }
    QComboBox* numgr() const { return numgr_; }
    QComboBox* numprocs() const { return numprocs_; }
    FilePicker* picker() const { return picker_; }
    Cputablwiz* generalProcessors() const { return cputablwiz_; }
    // The XETA and YOTA choice screens, loaded again when their close box unloaded them.
    SpecialtyCputablwiz* xetaProcessors() const;
    SpecialtyCputablwiz* yotaProcessors() const;

    // The entries of this screen and of the three processor screens as the wizard run takes
    // them: the image rows in use, the counts as typed, all eight processor rows.
    MiWizardInputs runInputs() const;

    // The buttons' handlers, for the tests.
    void cancel();
    void run();

  protected:
    // A click on the screen's background closes the picker.
    void mousePressEvent(QMouseEvent* event) override;
    // The close box leaves the wizard as Cancel does.
    void closeEvent(QCloseEvent* event) override;

  private:
    bool runInProgress() const;
    void showImageRows();
    void deleteImage(int r);
    void repeatImage(int r);
    void openPicker(int r);
    void closePicker();
    void showProcessorScreen(SpecialtyCputablwiz* specialty);
    void fillProcessorScreens();

    AppContext& app_;
    int imageCount_ = 2;
    std::array<QPushButton*, kImageRows> imdel_{};
    std::array<QPushButton*, kImageRows> imrep_{};
    std::array<QLineEdit*, kImageRows> imnum_{};
    std::array<QLineEdit*, kImageRows> inpimage_{};
    std::array<QPushButton*, kImageRows> infptr_{};
    QLineEdit* wruntime_ = nullptr;
    QComboBox* period_ = nullptr;
    QComboBox* numyr_ = nullptr;
    QComboBox* numgr_ = nullptr;
    QComboBox* numprocs_ = nullptr;
    FilePicker* picker_ = nullptr;
    Cputablwiz* cputablwiz_ = nullptr;
};

// Run > Multi Image Run Wizard: count sync, the save prompt, the calibration mode and the
// monitor's minimised state cleared, the report files closed, the open model's name kept for
// Cancel, the growth tables zeroed, and the wizard screen shown modeless (loaded the first time).
void multiImageRunWizardCommand(AppContext& app);

} // namespace quellsim
