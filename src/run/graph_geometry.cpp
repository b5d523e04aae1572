/*
 * Plain arithmetic for the run monitor's two graphs, in units of pwr and phr. Graph 1's layout
 * places six gridlines 125 units apart upward from the zero line at 670. Its state sweeps x right
 * in whole-pixel steps and wraps at the right limit. yOf maps a value to a height using the zero
 * line, the gridline spacing and the current value per gridline. Graph 2 derives the bar and tick
 * positions, assigns each workload a legend colour, and stacks the busy shares from the bottom.
 */
#include "run/graph_geometry.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"

namespace quellsim {

namespace {

// Whole pixels for the step and the right limit: nearest, a half to the even neighbour
// (the default floating-point rounding mode).
std::int32_t wholePixels(double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

} // namespace

std::array<Rgb, kGraphSlots> graphSlotColours() {
    return {Rgb{0, 0, 255}, Rgb{0, 255, 0}, Rgb{255, 0, 0}, Rgb{0, 0, 0}};
}

void storeGraphSelection(GraphSelection& selection, const std::vector<bool>& ticked, int workloadCount) {
    // Clears every slot first so slots left unfilled read 0.
    selection.workloads.fill(0);
    int slot = 0;
    // Bounded by the workload count, the ticked list and the four slots; ticked rows 2, 5, 6, 7
    // and 9 fill the slots with 2, 5, 6 and 7 and drop 9.
    for (int i = 1; i <= workloadCount && i <= static_cast<int>(ticked.size()) && slot < kGraphSlots; ++i)
        if (ticked[i - 1])
            selection.workloads[slot++] = static_cast<std::int16_t>(i);
    selection.colours = graphSlotColours();
}

PerformanceGraphLayout performanceGraphLayout(double pwr, double phr) {
    PerformanceGraphLayout l;
    for (int i = 0; i < 6; ++i) {
        // At phr 1, gridline 0 lies at 670 and gridline 5 at 45; each label top sits 25 units
        // above its line.
        double y = (670 - 125 * i) * phr;
        l.gridlines[i] = {{90 * pwr, y}, {808 * pwr, y}};
        l.gridLabelTop[i] = (645 - 125 * i) * phr;
    }
    l.gridLabelHeight = 37 * phr;
    l.axis = {{90 * pwr, 40 * phr}, {90 * pwr, 670 * phr}};
    for (int i = 0; i < kGraphSlots; ++i) {
        double y = (112 + 72 * i) * phr;
        l.legendSamples[i] = {{830 * pwr, y}, {870 * pwr, y}};
        l.legendNameTop[i] = (80 + 72 * i) * phr;
        l.legendValueTop[i] = (104 + 72 * i) * phr;
    }
    l.legendNameHeight = 16.8 * phr;
    l.legendValueHeight = 17 * phr;
    return l;
}

void PerformanceGraphState::start(double pwr, double phr) {
    // With pwr 1.25, xWrap is 1010 and xStep is 12, since 12.5 rounds to the even neighbour.
    xWrap = wholePixels(808 * pwr);
    xStep = wholePixels(10 * pwr);
    xStart = 90 * pwr;
    x = xStart;
    valuePerGridline = 0.25;
    // The zero line's y and the gridline distance are read back from the placed lines,
    // whose coordinates are single precision.
    float zero = static_cast<float>(670 * phr);
    float first = static_cast<float>(545 * phr);
    zeroY = zero;
    // At phr 1 this is 670 - 545 = 125 pixels per gridline.
    gridSpacing = static_cast<double>(zero) - static_cast<double>(first);
}

double PerformanceGraphState::yOf(double value) const {
    // At phr 1 and 0.25 per gridline, the value 0.5 lies at 670 - 0.5 × 125 / 0.25 = 420.
    return zeroY - value * gridSpacing / valuePerGridline;
}

bool PerformanceGraphState::advance() {
    x += xStep;
    // x is a double stepped by whole pixels and compared against the whole-pixel limit.
    if (x >= xWrap) {
        x = xStart;
        return true;
    }
    return false;
}

void PerformanceGraphState::rescale(double factor) {
    valuePerGridline *= factor;
    // Only x restarts; previousY is left untouched.
    x = xStart;
}

std::array<std::string, 6> PerformanceGraphState::gridLabels() const {
    std::array<std::string, 6> labels;
    for (int i = 0; i < 6; ++i)
        labels[i] = formatMask(i * valuePerGridline, "####0.00");
    return labels;
}

double performanceGraphValue(const Workload& w, double cpuPercent, double responseTime) {
    if (w.transactionType.str() == "B") {
        // The run start refuses batch workloads without jobs; a zero here plots the zero line.
        if (w.userCount <= 0)
            return 0;
        // Batch: cpuPercent 50 with two jobs gives 50 / 200 = 0.25, one gridline at the starting
        // scale.
        return cpuPercent / (100.0 * w.userCount);
    }
    return responseTime;
}

const std::array<Rgb, kUtilizationPaletteSize>& utilizationPalette() {
    // Built once on first use and returned by reference.
    static const std::array<Rgb, kUtilizationPaletteSize> palette = {{
        {0, 192, 0},     {255, 0, 0},     {0, 255, 255},   {0, 0, 255},     {192, 64, 0},    {128, 255, 128},
        {128, 128, 128}, {255, 0, 255},   {0, 128, 0},     {255, 128, 0},   {255, 128, 255}, {64, 64, 0},
        {192, 64, 0},    {128, 0, 128},   {255, 128, 128}, {0, 64, 64},     {128, 128, 0},   {128, 64, 64},
        {0, 255, 0},     {192, 192, 255}, {0, 0, 0},       {0, 0, 0},       {192, 192, 255}, {0, 255, 0},
        {128, 64, 64},   {128, 128, 0},   {0, 64, 64},     {255, 128, 128}, {128, 0, 128},   {192, 64, 0},
        {64, 64, 0},     {255, 128, 255}, {255, 128, 0},   {0, 128, 0},     {255, 0, 255},   {128, 128, 128},
        {128, 255, 128}, {192, 64, 0},    {0, 0, 255},     {0, 255, 255},   {128, 128, 0},
    }};
    return palette;
}

UtilizationBarGeometry utilizationBarGeometry(double pwr, double phr) {
    UtilizationBarGeometry g;
    g.barLeft = static_cast<float>(140 * pwr);
    g.barRight = static_cast<float>(540 * pwr);
    g.barTop = static_cast<float>(50 * phr);
    g.barBottom = static_cast<float>(650 * phr);
    // At phr 1 this is (650 - 50 + 3) / 10 = 60.3, so tick i lies at 651 - 60.3 × i before the two
    // ends are pinned.
    float tenth = (g.barBottom - g.barTop + 3) / 10;
    for (int i = 0; i <= 10; ++i) {
        g.tickY[i] = g.barBottom + 1 - i * tenth;
        g.tickLabelTop[i] = g.tickY[i] - 10;
    }
    // The two end ticks are placed one pixel outside the bar's bottom and top.
    g.tickY[0] = g.barBottom + 1;
    g.tickY[10] = g.barTop - 1;
    g.tickLabelTop[0] = g.barBottom - 9;
    g.tickLabelTop[10] = g.barTop - 11;
    return g;
}

UtilizationLegend buildUtilizationLegend(const Model& model) {
    UtilizationLegend legend;
    const auto& palette = utilizationPalette();
    int d = 0;
    const int count = workloadsInUse(model);
    for (int i = 1; i <= count; ++i) {
        const std::string& name = model.workloads[i].name.str();
        // A run of neighbouring workloads with the same name starts a new legend entry only at its
        // first member.
        bool fill = name.compare(0, 4, "Fill") == 0;
        bool newEntry = i == 1 || name != model.workloads[i - 1].name.str();
        Rgb colour;
        if (fill) {
            colour = kFillWorkloadColour;
            if (newEntry)
                legend.entries.push_back({name, colour});
        } else if (newEntry) {
            // The palette has 41 entries and at most 40 workloads take one, so d stays in range.
            colour = palette[d++];
            legend.entries.push_back({name, colour});
        } else {
            // A workload continuing a named run takes the colour just used for that run.
            colour = d > 0 ? palette[d - 1] : palette[0];
        }
        legend.segmentColours.push_back(colour);
    }
    legend.entries.push_back({"Other LPARs", kOtherLparsColour});
    return legend;
}

float logicalCapacityY(const UtilizationBarGeometry& g, double logicalCpus, double cpuCount) {
    // Without processors the mark stays at the bottom, and no division by zero occurs.
    if (cpuCount <= 0)
        return g.barBottom;
    // With top 50, bottom 650 and 2 logical of 4 processors, the mark lies at 650 - 600 × 0.5 =
    // 350.
    return static_cast<float>(g.barBottom - (g.barBottom - g.barTop) * logicalCpus / cpuCount);
}

UtilizationBar stackUtilizationBar(const UtilizationBarGeometry& g, const std::vector<double>& busyPercent,
                                   double cpuCount, double otherLparsFraction) {
    UtilizationBar bar;
    const float h = g.barBottom - g.barTop + 1;
    // A zero or negative processor count is treated as one.
    const double n = cpuCount > 0 ? cpuCount : 1;
    double c = 0;
    float b = g.barBottom;
    float t = g.barBottom;
    // Shares above the whole bar are clamped to its top.
    auto topFor = [&](double share) {
        float top = static_cast<float>(g.barBottom - h * share);
        return top < g.barTop ? g.barTop : top;
    };
    for (double p : busyPercent) {
        // Shares accumulate; with h 601, n 2 and p 50, c is 0.25 and the first segment's top lies
        // at 650 - 150.25 = 499.75.
        c += p / (100 * n);
        t = topFor(c);
        bar.workloads.push_back({t, b - t + 1});
        // The next segment ends one pixel above this one's top.
        b = t + 1;
    }
    // When the workloads reach the top, the other LPARs' share and the idle rest are not computed,
    // and restDrawn stays false.
    if (!busyPercent.empty() && t == g.barTop)
        return bar;
    c += otherLparsFraction;
    t = topFor(c);
    bar.otherLpars = {t, b - t + 1};
    b = t + 1;
    // Idle covers whatever is left between the top and the other LPARs' segment.
    bar.idle = {g.barTop, b - g.barTop + 1};
    bar.restDrawn = true;
    return bar;
}

} // namespace quellsim
