#pragma once
// The workload selection screen `WKLDSEL` (Step 7 of the model build): the chosen interval's
// workloads with their measured figures and the summary rows below them. A click (or the space
// bar) on a row marks it and asks its type and name in the workload type dialog `seltype`, or
// unmarks it. Build builds the model from the marked rows; Print offers the workload analysis.

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace quellsim {

struct AppContext;

class Wkldsel : public QWidget {
    Q_OBJECT
  public:
    Wkldsel(AppContext& app, QWidget* parent = nullptr);

    QTableWidget* grid() const { return wklds_; }
    // Toggles the mark of grid row `row` (1 = the "Uncaptured Time" row), as a click does.
    void toggleMark(int row);
    // The header boxes of Step 7.
    void showInterval();
    // Build: the model from the marked rows.
    void build();

    // Print: the workload analysis print options.
    void print();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    AppContext& app_;
    QTableWidget* wklds_ = nullptr;
    QLineEdit* dtsel_ = nullptr;
    QLineEdit* tmsel_ = nullptr;
    QLineEdit* lcpbsy_ = nullptr;
    QLineEdit* tcpbsy_ = nullptr;
};

// The workload type dialog `seltype` for grid row `row` of the workload selection grid.
class Seltype : public QDialog {
    Q_OBJECT
  public:
    Seltype(AppContext& app, QTableWidget* grid, int row, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

    // Cancel: the row is unmarked.
    void cancel();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void choose(const char* type);

    AppContext& app_;
    QTableWidget* grid_;
    int row_;
    QLineEdit* swklname_ = nullptr;
};

} // namespace quellsim
