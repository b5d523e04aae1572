#pragma once
// The three multiplication dialogs: `multplier` (one workload's arrival rate, or a batch
// workload's users), `multlpar` (one LPAR's MIPS) and `multall` (every workload of the model).
// They are modeless: the screens stay usable while one is open, and another x click moves the
// open dialog to a new target. OK applies the factor and hides the dialog, Esc only hides it,
// Cancel closes it. The factor entered last is offered again by every dialog.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;

class MultiplierDialog : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* multfactor() const { return multfactor_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows the dialog in front with the remembered factor and the focus in its field.
    void present(const QString& caption);

  protected:
    MultiplierDialog(AppContext& app, QWidget* parent, const char* name, const char* label, int designWidth,
                     int designHeight);
    // Applies a factor above 0 to the dialog's target.
    virtual void apply(double factor) = 0;
    virtual std::vector<std::string> helpLines() const = 0;
    void reject() override; // Esc and the close box: hidden, nothing applied
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The arrival-rate guard for one workload's new rate: when the rate is too high for the
    // interval on the configuration screen, asks (naming workload k) whether to halve the
    // interval until it fits, and on Yes writes the new interval into the field.
    void checkArrivalRate(double newRate, int k);

    AppContext& app_;

  private:
    void okClicked();
    virtual void unload() = 0;

    QLineEdit* multfactor_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class Multplier : public MultiplierDialog {
    Q_OBJECT
  public:
    Multplier(AppContext& app, QWidget* parent = nullptr);

  private:
    void apply(double factor) override;
    std::vector<std::string> helpLines() const override;
    void unload() override;
};

class Multlpar : public MultiplierDialog {
    Q_OBJECT
  public:
    // The MIPS field of the LPAR screen that now shows LPAR `number`, or null when its page does
    // not show it (the model's LPAR is then scaled directly).
    using MipsField = std::function<QLineEdit*(int number)>;

    Multlpar(AppContext& app, QWidget* parent = nullptr);
    void setMipsField(MipsField field) { mipsField_ = std::move(field); }

  private:
    void apply(double factor) override;
    std::vector<std::string> helpLines() const override;
    void unload() override;

    MipsField mipsField_;
};

class Multall : public MultiplierDialog {
    Q_OBJECT
  public:
    Multall(AppContext& app, QWidget* parent = nullptr);

  private:
    void apply(double factor) override;
    std::vector<std::string> helpLines() const override;
    void unload() override;
};

// The x button of row `row` of the workload screen, which shows workload `number`.
void openWorkloadMultiplier(AppContext& app, int row, int number);
// The workload screen's whole-model x button.
void openWholeModelMultiplier(AppContext& app);
// The x button of row `row` (0..14) of the LPAR screen `opener` of processor type `type`
// (0 general, 1 XETA, 2 YOTA), which shows LPAR `number`. `mipsField` finds that screen's MIPS
// field of an LPAR while the screen still shows it, so that OK scales the value on the screen (the
// working copy) and otherwise the model's.
void openLparMultiplier(AppContext& app, QWidget* opener, int type, int row, int number,
                        Multlpar::MipsField mipsField);

} // namespace quellsim
