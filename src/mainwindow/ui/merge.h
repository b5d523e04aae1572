#pragma once
// The merge tool `merge`: up to 25 input text files joined into one output file, each name
// typed or chosen with the embedded file picker.

#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class FilePicker;

class Merge : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = 25;
    static constexpr int kOutputTarget = 99; // FilePickerState.target of the output box

    Merge(AppContext& app, QWidget* parent = nullptr);

    QLineEdit* inputBox(int row) const { return mcnames_[row]; }
    QLineEdit* outputBox() const { return mcout_; }
    FilePicker* picker() const { return picker_; }

    // Run: the merge of the filled input boxes into the output box's file.
    void runMerge();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void openPicker(int target);
    void fileChosen(const QString& path);
    void applyTabStops();

    AppContext& app_;
    std::array<QLineEdit*, kRows> label2_{};
    std::array<QLineEdit*, kRows> mcnames_{};
    std::array<QPushButton*, kRows> fileptr_{};
    QLineEdit* label1_;
    QLineEdit* label3_;
    QLineEdit* mcout_;
    QPushButton* outptr_;
    FilePicker* picker_;
};

} // namespace quellsim
