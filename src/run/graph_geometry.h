#pragma once
// Geometry, colours and plotting arithmetic of the two live graphs of the run monitor:
// the performance tracking graph (Graph 1) and the processor utilization graph (Graph 2).
// Everything here is plain arithmetic on pixel coordinates, so the widgets in run/ui only
// paint what these functions computed.
//
// Coordinates are pixels of the graph window; pwr and phr are the screen's width in pixels
// over 1024 and its height in pixels over 768, the x and y units of both graphs.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/model.h"

namespace quellsim {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// ---------------------------------------------------------------------------------------
// Graph selection: the up to four workloads Graph 1 follows.

inline constexpr int kGraphSlots = 4;

struct GraphSelection {
    std::array<std::int16_t, kGraphSlots> workloads{}; // workload numbers, 0 = empty slot
    std::array<Rgb, kGraphSlots> colours{};
    std::int16_t selectedCount = 0; // boxes ticked while the selection screen is open
};

// The slot colours: blue, green, red, black.
std::array<Rgb, kGraphSlots> graphSlotColours();

// Fills the slots from the ticked rows (ticked[i] is row i + 1), in row order, only rows
// 1 to workloadCount counting; at most four slots are filled, the rest are 0.
void storeGraphSelection(GraphSelection& selection, const std::vector<bool>& ticked, int workloadCount);

// ---------------------------------------------------------------------------------------
// Graph 1: performance tracking.

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Segment {
    Point from, to;
};

struct PerformanceGraphLayout {
    std::array<Segment, 6> gridlines; // gridline 0 is the zero line
    Segment axis;
    std::array<Segment, kGraphSlots> legendSamples;
    std::array<double, kGraphSlots> legendNameTop{}, legendValueTop{};
    double legendNameHeight = 0, legendValueHeight = 0;
    std::array<double, 6> gridLabelTop{}; // from the bottom up
    double gridLabelHeight = 0;
};
PerformanceGraphLayout performanceGraphLayout(double pwr, double phr);

// Plotting state of Graph 1. previousY survives restarts, wipes and scale changes: a curve
// always continues from where it last ended (the top edge before the first point).
struct PerformanceGraphState {
    std::int32_t xStep = 0;
    std::int32_t xWrap = 0;
    double x = 0;
    double valuePerGridline = 0.25;
    double zeroY = 0;
    double gridSpacing = 0;
    std::array<double, kGraphSlots> previousY{};
    double xStart = 0;

    // Sets the sizes for the given pixel ratios and starts a fresh sweep at the left
    // with the starting scale; previousY is kept.
    void start(double pwr, double phr);
    // y of a plotted value at the current scale; not clamped.
    double yOf(double value) const;
    // Moves one step right; true when the sweep reached the right limit and the curves
    // must be wiped (x is then back at the left).
    bool advance();
    // Doubles (factor 2) or halves (factor 0.5) the value per gridline and restarts the
    // sweep at the left.
    void rescale(double factor);
    // The six gridline labels, bottom up, "####0.00".
    std::array<std::string, 6> gridLabels() const;
};

// The value Graph 1 plots for a workload: a batch workload's general CPU % per concurrent
// job as a fraction of one processor, else its response time.
double performanceGraphValue(const Workload& w, double cpuPercent, double responseTime);

// The graph records that outlive the graph windows: the selection and Graph 1's plotting
// state (a curve continues from its last point even after the graph was closed).
struct LiveGraphRecords {
    GraphSelection selection;
    PerformanceGraphState performance;
    // The run monitor's refresh (its figures, then the open graph); the run control sets it so
    // that Graph 2's type buttons can refresh the monitor as its own type buttons do.
    std::function<void()> refreshRunMonitor;
};

// ---------------------------------------------------------------------------------------
// Graph 2: processor utilization.

inline constexpr int kUtilizationPaletteSize = 41;
const std::array<Rgb, kUtilizationPaletteSize>& utilizationPalette();
inline constexpr Rgb kFillWorkloadColour{0, 0, 0};
inline constexpr Rgb kOtherLparsColour{255, 255, 0};

struct UtilizationBarGeometry {
    float barLeft = 0, barRight = 0, barTop = 0, barBottom = 0;
    std::array<float, 11> tickY{}; // tick i marks i × 10 %
    std::array<float, 11> tickLabelTop{};
};
UtilizationBarGeometry utilizationBarGeometry(double pwr, double phr);

struct LegendEntry {
    std::string name; // all 8 characters of the workload name
    Rgb colour;
};
struct UtilizationLegend {
    std::vector<LegendEntry> entries; // the workload entries, then "Other LPARs"
    std::vector<Rgb> segmentColours;  // one per workload 1..workloadCount
};
// Neighbouring workloads with equal names share one entry and colour; workloads whose
// name starts with "Fill" are black and use no palette entry.
UtilizationLegend buildUtilizationLegend(const Model& model);

// Height of the logical capacity mark: the model LPAR's logical processors of the type
// over the type's physical processors.
float logicalCapacityY(const UtilizationBarGeometry& g, double logicalCpus, double cpuCount);

struct BarSegment {
    float top = 0, height = 0;
};
struct UtilizationBar {
    std::vector<BarSegment> workloads; // one per workload
    bool restDrawn = false;            // false: the workloads filled the bar, keep the old rest
    BarSegment otherLpars, idle;
};
// Stacks the workloads' busy shares (percent of one processor each) from the bottom,
// then the other LPARs' share, then the idle rest up to the top.
UtilizationBar stackUtilizationBar(const UtilizationBarGeometry& g, const std::vector<double>& busyPercent,
                                   double cpuCount, double otherLparsFraction);

} // namespace quellsim
