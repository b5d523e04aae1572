#pragma once
// What the two print option screens share: the heading, the four destination options (printer,
// text file, numeric file, both files) with the two file name boxes, OK and Cancel, the F1 help
// of the name boxes and the first steps of OK (close every file, record the destination, choose
// the printer or open the report files). Each screen adds its own caption, default file names,
// option at load and what OK writes.

#include <QDialog>
#include <array>
#include <functional>

class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;

struct PrintOptionScreenKind {
    const char* objectName;
    const char* caption;
    const char* textFileName; // the default names an option click puts in, in the current folder
    const char* numericFileName;
    int optionAtLoad; // the boxes at load are what a click on this option gives
};

class PrintOptionScreen : public QDialog {
    Q_OBJECT
  public:
    // The printer dialog; true when a printer was chosen. Shows a QPrintDialog on the
    // program's results printer unless replaced (tests answer it themselves).
    std::function<bool(QPrinter&)> choosePrinter;

  protected:
    PrintOptionScreen(AppContext& app, const PrintOptionScreenKind& kind, QWidget* parent);

    // OK's common steps: closes every file, records the first selected option in
    // RunState.resultsDestination and prepares that destination (the printer dialog, or the
    // checked names opened as report files). False when OK is to end here with the screen open.
    bool prepareDestination();
    virtual void ok() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& app_;

  private:
    // The default names of an option; a click also moves the focus to the name it uses.
    void fillNames(int option);
    void optionClicked(int option);
    QString defaultName(const char* fileName) const;

    PrintOptionScreenKind kind_;
    std::array<QRadioButton*, 4> proption_{};
    QLineEdit* fntext_ = nullptr;
    QLineEdit* fnnumeric_ = nullptr;
    QLineEdit* label1_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace quellsim
