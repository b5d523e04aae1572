#pragma once
// The multi-image screen `multiim`: 2 to 10 input images with one output model file each, the
// target processor complex (general CPs and, by choice, XETA and YOTA CPs, typed or picked from
// the processor grids), and Run, which starts the multi-image Run.

#include <QWidget>
#include <array>
#include <functional>

#include "multiimage/multi_image_run.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;
class FilePicker;
class ProcessorGrid;

class Multiim : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = kMaxImages;

    Multiim(AppContext& app, QWidget* parent = nullptr);

    // The rows shown (2..10).
    int imageCount() const { return count_; }
    // The screen's texts as Run takes them.
    MultiImageRunInputs runInputs() const;
    FilePicker* picker() const { return picker_; }

    // Run: set by the run control; the screen itself only hands over its texts.
    std::function<void()> onRun;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The close box discards the screen with its rows and names (none of Cancel's other steps),
    // except while its Run goes on.
    void closeEvent(QCloseEvent* event) override;

  private:
    void deleteRow(int k);
    void replicateRow(int k);
    void showRows();
    void openPicker(int target);
    void fileChosen(const QString& path);
    void closePickers();
    void hideGrids();
    void openGrid(int type);
    void pick(int type, int gridRow);
    void setSpecialtyEnabled(int type, bool on);
    void fillTarget();
    void cancel();

    AppContext& app_;
    int count_ = kMinImages;
    int target_ = 0; // the box the picker fills: 0..9 input, 10..19 output
    std::array<QPushButton*, kRows> imdel_{};
    std::array<QPushButton*, kRows> imrep_{};
    std::array<QLineEdit*, kRows> imnum_{};
    std::array<QLineEdit*, kRows> inpimage_{};
    std::array<QPushButton*, kRows> infptr_{};
    std::array<QLineEdit*, kRows> outpimage_{};
    std::array<QPushButton*, kRows> outfptr_{};
    FilePicker* picker_ = nullptr;
    // Step 3, by processor type: description, speed, CP count, "S" button, grid.
    std::array<QLineEdit*, 3> description_{};
    std::array<QLineEdit*, 3> speed_{};
    std::array<QLineEdit*, 3> cpus_{};
    std::array<QPushButton*, 3> select_{};
    std::array<ProcessorGrid*, 3> grid_{};
    std::array<QLineEdit*, 3> rowLabel_{};
    std::array<QRadioButton*, 3> yes_{};
    std::array<QRadioButton*, 3> no_{};
};

} // namespace quellsim
