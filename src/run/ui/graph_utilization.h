#pragma once
// The processor utilization graph `sgrapho2` (Graph 2): one stacked bar for the processors
// of the shown type (workloads of the modelled partition from the bottom, then the other
// LPARs in yellow, then the idle rest), the modelled partition's logical capacity beside it
// and a legend of the workloads. The bar is repainted from its stored segments, so the
// other-LPAR and idle segments keep their last place when a refresh leaves them alone.

#include <QPointer>
#include <QWidget>
#include <array>

#include "run/graph_geometry.h"

class QLabel;
class QPushButton;

namespace quellsim {

struct AppContext;

// What one refresh of Graph 2 shows.
struct UtilizationGraphFrame {
    int type = 0; // 0 general, 1 XETA, 2 YOTA
    double elapsedSeconds = 0;
    double physicalBusy = 0;
    std::vector<double> workloadBusy; // percent of one processor, workloads 1..n
    double cpuCount = 1;
    double otherLparsFraction = 0;
    double logicalCpus = 0; // LPAR 1 of the type
};

class UtilizationGraphScreen : public QWidget {
    Q_OBJECT
  public:
    UtilizationGraphScreen(AppContext& app, QWidget* parent = nullptr);

    // Shows the graph in the monitor's place; the open graph becomes 2.
    void open(QWidget* monitor);
    void refresh(const UtilizationGraphFrame& frame);
    // Return, the close box and losing activation: the open graph is 0, the graph unloaded,
    // the monitor back.
    void leave();

    const UtilizationBar& bar() const { return bar_; }
    const UtilizationBarGeometry& geometry() const { return geometry_; }
    float capacityY() const { return capacityY_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void typeClicked(int type);

    AppContext& app_;
    QPointer<QWidget> monitor_;
    double pwr_ = 1, phr_ = 1;
    UtilizationBarGeometry geometry_;
    UtilizationLegend legend_;
    UtilizationBar bar_;
    float capacityY_ = 0;
    bool leaving_ = false;
    bool wasActive_ = false;
    QLabel* getime_ = nullptr;
    QLabel* gcpu_ = nullptr;
    QLabel* lcpulab_ = nullptr;
    std::array<QLabel*, 11> ylabel_{};
    std::array<QLabel*, kUtilizationPaletteSize> wcolor_{};
    std::array<QLabel*, kUtilizationPaletteSize> gwkl_{};
    QPushButton* bgen_ = nullptr;
    QPushButton* bxeta_ = nullptr;
    QPushButton* byota_ = nullptr;
    QPushButton* return1_ = nullptr;
};

} // namespace quellsim
