#pragma once
// The performance tracking graph `sgraphou` (Graph 1): a live line plot of up to four chosen
// workloads, one segment per monitor refresh. The curves are drawn into a persistent image
// that only a wipe clears; gridlines, axis and legend are painted over a white background
// on every paint, so a wipe leaves them in place.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

#include "run/graph_geometry.h"

class QLabel;
class QPushButton;

namespace quellsim {

struct AppContext;

// What one refresh of Graph 1 shows.
struct PerformanceGraphFrame {
    double elapsedSeconds = 0;
    std::array<double, 3> physicalBusy{};                  // general, XETA, YOTA (0 for a type not available)
    std::array<std::optional<double>, kGraphSlots> values; // plotted value per slot in use
};

class PerformanceGraphScreen : public QWidget {
    Q_OBJECT
  public:
    PerformanceGraphScreen(AppContext& app, QWidget* parent = nullptr);

    // Starts the graph over the monitor: sizes, legend, starting scale, wiped curves,
    // monitor hidden, graph shown, the open graph set to 1. No point is drawn yet.
    void start(QWidget* monitor);
    // Draws the next segment of every chosen workload and updates the figures.
    void refresh(const PerformanceGraphFrame& frame);
    // Return: the graph is hidden (it stays loaded) and the monitor comes back.
    void returnToMonitor();

    const QImage& curves() const { return curves_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void rescale(double factor);
    void writeGridLabels();
    void wipe();
    void showMonitor();

    AppContext& app_;
    QPointer<QWidget> monitor_;
    double pwr_ = 1, phr_ = 1;
    PerformanceGraphLayout layout_;
    QImage curves_;
    std::array<QLabel*, 6> label1_{};
    QLabel* getime_ = nullptr;
    QLabel* gcpu_ = nullptr;
    QLabel* xcpu_ = nullptr;
    QLabel* ycpu_ = nullptr;
    std::array<QLabel*, 6> ylabel_{};
    std::array<QLabel*, kGraphSlots> gwkl_{};
    std::array<QLabel*, kGraphSlots> gresp_{};
    std::array<bool, kGraphSlots> sampleVisible_{};
    std::array<QPushButton*, 3> command1_{};
};

} // namespace quellsim
