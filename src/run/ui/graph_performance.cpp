/*
 * Builds and drives the Graph 1 window. The constructor places labels, value boxes and buttons at
 * design positions scaled by the pixel ratios, and allocates the curve image. start() resets the
 * shared performance state, fills the legend and shows the graph in the monitor's place. Each
 * refresh() draws one segment per plotted slot into the curve image and moves the state on, wiping
 * the image when advance() returns true. Rescaling and wiping clear only that image, which
 * paintEvent lays over gridlines, axis and legend samples it paints anew each time. The run's
 * open-graph value is 1 while the graph is up and 0 after Return or closing.
 */
#include "run/ui/graph_performance.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "run/ui/graph_widgets.h"
#include "shell/app_context.h"

namespace quellsim {

PerformanceGraphScreen::PerformanceGraphScreen(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app) {
    setObjectName("sgraphou");
    setWindowTitle("Performance Tracking Screen");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The ratios scale the 1024x768 design coordinates. The layout is computed from them once,
    // here, and the curve image is sized from them below.
    pwr_ = graphPixelWidthRatio(app_);
    phr_ = graphPixelHeightRatio(app_);
    layout_ = performanceGraphLayout(pwr_, phr_);
    const GraphPlacer place(app_, this);

    static const char* const kLabels[6] = {"Resp or ",         "Elapsed Time (sec):", "Gen CPU % Busy:",
                                           "XETA CPU % Busy:", "YOTA CPU % Busy:",    "CPU Busy"};
    // Labels 0 and 5 sit at the left edge with height 14. The others stack in the column at 830,
    // 60 apart, each 20 above its value box; for example, 420 sits over the elapsed-time box at
    // 440.
    const int labelTops[6] = {0, 420, 480, 540, 600, 14};
    for (int i = 0; i < 6; ++i) {
        int left = (i == 0 || i == 5) ? 20 : 830;
        label1_[i] =
            place.label(kLabels[i], "LABEL1", i, left, labelTops[i], 170, (i == 0 || i == 5) ? 14 : 18);
    }
    getime_ = place.valueBox("getime", 830, 440, 110, 20);
    gcpu_ = place.valueBox("GCPU", 830, 500, 110, 20);
    xcpu_ = place.valueBox("XCPU", 830, 560, 110, 20);
    ycpu_ = place.valueBox("YCPU", 830, 620, 110, 20);
    for (int i = 0; i < 6; ++i) {
        // Placed with top and height 0; the real vertical geometry is set just below from the
        // layout.
        ylabel_[i] = place.label("", "ylabel", i, 10, 0, 72, 0);
        ylabel_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A value is one line centred in its designed band; the band of the top gridline reaches
        // up into the axis title, so the box keeps the band's centre but only a line's height.
        const int line = ylabel_[i]->fontMetrics().height();
        // Worked case: gridLabelTop 100, band height 40 and a 16-pixel line give centre 120 and
        // top qRound(120 - 8) = 112.
        const double centre = layout_.gridLabelTop[i] + layout_.gridLabelHeight / 2;
        ylabel_[i]->setGeometry(ylabel_[i]->x(), qRound(centre - line / 2.0), ylabel_[i]->width(), line);
    }
    for (int i = 0; i < kGraphSlots; ++i) {
        gwkl_[i] = place.label("", "gwkl", i, 880, 0, 120, 0);
        gwkl_[i]->setGeometry(gwkl_[i]->x(), qRound(layout_.legendNameTop[i]), gwkl_[i]->width(),
                              qRound(layout_.legendNameHeight));
        gresp_[i] = place.valueBox("gresp", 880, 0, 110, 0, i);
        gresp_[i]->setGeometry(gresp_[i]->x(), qRound(layout_.legendValueTop[i]), gresp_[i]->width(),
                               qRound(layout_.legendValueHeight));
    }
    static const char* const kButtons[3] = {"+ Scale", "- Scale", "Return"};
    static const char* const kTips[3] = {"Doubles the Scale", "Halves the Scale", "Return to Running Screen"};
    for (int i = 0; i < 3; ++i) {
        command1_[i] = place.button(kButtons[i], "Command1", i, 200 + 170 * i, 710, 120, 30);
        command1_[i]->setToolTip(kTips[i]);
    }
    // + Scale doubles the scale and - Scale halves it, both through rescale().
    connect(command1_[0], &QPushButton::clicked, this, [this] { rescale(2); });
    connect(command1_[1], &QPushButton::clicked, this, [this] { rescale(0.5); });
    connect(command1_[2], &QPushButton::clicked, this, &PerformanceGraphScreen::returnToMonitor);

    // A transparent premultiplied image lets the grid painted beneath show wherever no curve has
    // been drawn.
    curves_ = QImage(qRound(1024 * pwr_), qRound(768 * phr_), QImage::Format_ARGB32_Premultiplied);
    curves_.fill(Qt::transparent);
    sizeGraphWindow(this, app_);
}

void PerformanceGraphScreen::start(QWidget* monitor) {
    auto& records = app_.graphs;
    auto& state = records.performance;
    // The state is restarted before the grid labels are written, because writeGridLabels() reads
    // them from this state.
    state.start(pwr_, phr_);
    monitor_ = monitor;
    if (monitor_)
        monitor_->hide();
    showMaximized();
    wipe();
    writeGridLabels();
    // inUse latches false at the first slot whose workload is outside 1..kMaxWorkloads. With
    // workloads {3, 0, 7, 0}, only slot 0 is shown, even though slot 2 names workload 7.
    bool inUse = true;
    for (int k = 0; k < kGraphSlots; ++k) {
        int w = records.selection.workloads[k];
        // From the first empty slot on, the legend rows stay hidden.
        inUse = inUse && w > 0 && w <= kMaxWorkloads;
        if (inUse)
            gwkl_[k]->setText(QString::fromStdString(app_.model.workloads[w].name.str()));
        gwkl_[k]->setVisible(inUse);
        gresp_[k]->setVisible(inUse);
        sampleVisible_[k] = inUse;
    }
    app_.run.openGraph = 1;
    update();
}

void PerformanceGraphScreen::refresh(const PerformanceGraphFrame& frame) {
    auto& records = app_.graphs;
    auto& state = records.performance;
    getime_->setText(graphMask(frame.elapsedSeconds, "####0.00"));
    gcpu_->setText(graphMask(frame.physicalBusy[0], "##0.00"));
    xcpu_->setText(graphMask(frame.physicalBusy[1], "##0.00"));
    ycpu_->setText(graphMask(frame.physicalBusy[2], "##0.00"));
    {
        QPainter p(&curves_);
        for (int k = 0; k < kGraphSlots; ++k) {
            // A skipped slot keeps its previousY, so its next drawn segment starts from the last y
            // it reached.
            if (records.selection.workloads[k] == 0 || !frame.values[k])
                continue;
            double v = *frame.values[k];
            gresp_[k]->setText(graphMask(v, "####0.00"));
            double y = state.yOf(v);
            const Rgb c = records.selection.colours[k];
            p.setPen(QPen(QColor(c.r, c.g, c.b), 0));
            // Each segment runs from the current x at the slot's previous y to x + xStep at the
            // new y. Storing y makes the next refresh continue the line from this point.
            p.drawLine(QPointF(state.x, state.previousY[k]), QPointF(state.x + state.xStep, y));
            state.previousY[k] = y;
        }
    }
    // Only the curve image is cleared here; gridlines and legend survive because paintEvent draws
    // them separately.
    if (state.advance())
        wipe();
    update();
}

// Curves drawn at the old scale no longer match the axis, so they are wiped and the grid labels
// are rewritten from the new scale.
void PerformanceGraphScreen::rescale(double factor) {
    app_.graphs.performance.rescale(factor);
    wipe();
    writeGridLabels();
    update();
}

void PerformanceGraphScreen::writeGridLabels() {
    const auto labels = app_.graphs.performance.gridLabels();
    for (int i = 0; i < 6; ++i)
        ylabel_[i]->setText(QString::fromStdString(labels[i]));
}

void PerformanceGraphScreen::wipe() {
    curves_.fill(Qt::transparent);
}

void PerformanceGraphScreen::showMonitor() {
    if (monitor_)
        monitor_->show();
}

// Hides only; the window stays loaded, unlike closeEvent below.
void PerformanceGraphScreen::returnToMonitor() {
    app_.run.openGraph = 0;
    hide();
    showMonitor();
}

// The close box does what Return does and then unloads the window.
void PerformanceGraphScreen::closeEvent(QCloseEvent* event) {
    app_.run.openGraph = 0;
    hide();
    showMonitor();
    event->accept();
    unloadGraphScreen<PerformanceGraphScreen>(app_, this);
}

// Paint order matters: white fill first, then gridlines (top one solid, others dash-dot), axis and
// the legend samples of visible slots, then the curve image last so curves lie on top. Filling the
// whole rect is what allows the opaque-paint attribute set in the constructor.
void PerformanceGraphScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor grey(128, 128, 128);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(grey, 0, i == 0 ? Qt::SolidLine : Qt::DashDotLine));
        p.drawLine(QPointF(layout_.gridlines[i].from.x, layout_.gridlines[i].from.y),
                   QPointF(layout_.gridlines[i].to.x, layout_.gridlines[i].to.y));
    }
    p.setPen(QPen(grey, 0));
    p.drawLine(QPointF(layout_.axis.from.x, layout_.axis.from.y),
               QPointF(layout_.axis.to.x, layout_.axis.to.y));
    for (int k = 0; k < kGraphSlots; ++k) {
        if (!sampleVisible_[k])
            continue;
        const Rgb c = app_.graphs.selection.colours[k];
        p.setPen(QPen(QColor(c.r, c.g, c.b), 0));
        const Segment& s = layout_.legendSamples[k];
        p.drawLine(QPointF(s.from.x, s.from.y), QPointF(s.to.x, s.to.y));
    }
    p.drawImage(0, 0, curves_);
}

} // namespace quellsim
