#pragma once
// The multiple-run screen `smultiru`: up to 25 model files, typed or chosen with the embedded
// file picker, run one after another by the multiple-run driver.

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;
class FilePicker;

class Smultiru : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = 25;

    Smultiru(AppContext& app, QWidget* parent = nullptr);

    FilePicker* picker() const { return picker_; }
    QLineEdit* nameBox(int row) const { return mcnames_[row]; }

    // The model files of the filled rows, up to the first empty one, as list entries.
    std::vector<std::string> listEntries() const;

    // Gives the label boxes, the picker and Run the Tab mode the program is in: at load, and at
    // every showing of a screen that was closed without being unloaded (its close box, Escape),
    // since the mode may have changed while it was hidden.
    void applyTabMode();

    // Run: after the save question and the list, asks for the results destination; true when
    // the user confirmed it and the list may run. Set by the run control.
    std::function<bool()> onChooseDestination;
    // Runs app.runList once the destination is chosen.
    std::function<void()> onRunList;
    std::function<void(const std::vector<std::string>&)> onFieldHelp;
    // Yes to the save question; false when the model was not written (cancelled or failed).
    std::function<bool()> onSaveModelAs;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void openPicker(int row);
    void fileChosen(const QString& path);
    void run();
    void cancel();
    void hidePickerUnlessExpanded();

    AppContext& app_;
    std::array<QLineEdit*, kRows> label2_{};
    std::array<QLineEdit*, kRows> mcnames_{};
    std::array<QPushButton*, kRows> fileptr_{};
    QLineEdit* label1_ = nullptr;
    FilePicker* picker_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace quellsim
