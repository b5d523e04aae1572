#pragma once
// The graph selection screen `sgraphin`: the analyst ticks up to four workloads for the
// performance tracking graph. Shown modally from the run monitor's Graph 1 button, so the
// run waits while it is open. OK stores the choice and starts the graph; Cancel unloads it.

#include <QDialog>
#include <array>

#include "run/graph_geometry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellsim {

struct AppContext;

class GraphSelectionScreen : public QDialog {
    Q_OBJECT
  public:
    GraphSelectionScreen(AppContext& app, QWidget* parent = nullptr);

    // Fills the rows from the model, unticks the rows in use and clears the count. The
    // caller then shows the screen modally; OK (accepted) has stored the choice.
    void prepare();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void boxToggled(int row, bool ticked);
    void ok();
    void cancel();

    AppContext& app_;
    std::array<QLineEdit*, kMaxWorkloads> wklnum_{};
    std::array<QLineEdit*, kMaxWorkloads> wklname_{};
    std::array<QCheckBox*, kMaxWorkloads> check_{};
    std::array<QLabel*, 9> label1_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace quellsim
