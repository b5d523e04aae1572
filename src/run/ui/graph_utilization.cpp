/*
 * Builds and drives the Graph 2 window. The constructor places tick labels, figures, a two-column
 * legend of colour swatches and the type buttons, builds the legend once from the model and starts
 * every bar segment as an empty sliver on the bar floor. refresh() retitles for the shown type,
 * moves the logical-capacity marker and its label, and replaces the stored bar with a newly
 * stacked one. If the new stack left them undrawn, it keeps the previous other-LPAR and idle
 * segments. paintEvent draws only from the stored bar. Leaving by Return, the close box or another
 * window of the application becoming active clears the open graph, restores the monitor and
 * unloads the window.
 */
#include "run/ui/graph_utilization.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "run/ui/graph_widgets.h"
#include "shell/app_context.h"

namespace quellsim {

namespace {

// Indexed by the display type: 0 general, 1 XETA, 2 YOTA.
const char* const kCaptions[3] = {"Processor Utilization Tracking Screen - General Purpose CP Display",
                                  "Processor Utilization Tracking Screen - XETA CP Display",
                                  "Processor Utilization Tracking Screen - YOTA CP Display"};

QColor qcolor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// A QLabel paints its palette's Window colour only when autoFillBackground is set.
void fillLabel(QLabel* l, Rgb c) {
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, qcolor(c));
    l->setPalette(pal);
}

} // namespace

UtilizationGraphScreen::UtilizationGraphScreen(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app) {
    setObjectName("sgrapho2");
    setAttribute(Qt::WA_OpaquePaintEvent);
    pwr_ = graphPixelWidthRatio(app_);
    phr_ = graphPixelHeightRatio(app_);
    geometry_ = utilizationBarGeometry(pwr_, phr_);
    const GraphPlacer place(app_, this);

    // Eleven ticks, 0 % to 100 % in tens. The x position is fixed and each top is moved onto
    // tickLabelTop below.
    static const char* const kTicks[11] = {"  0 %", "10 %",  " 20 %", " 30 %", "40 %", " 50 %",
                                           " 60 %", " 70 %", " 80 %", " 90 %", "100 %"};
    for (int i = 0; i < 11; ++i) {
        ylabel_[i] = place.label(kTicks[i], "ylabel", i, 70, 0, 62, 20);
        ylabel_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ylabel_[i]->move(ylabel_[i]->x(), qRound(geometry_.tickLabelTop[i]));
    }
    place.label("Elapsed Time (sec):", "Label1", 0, 140, 680, 150, 20);
    getime_ = place.valueBox("getime", 300, 680, 100, 20);
    place.label("CPU % Busy:", "Label1", 1, 140, 710, 150, 20);
    gcpu_ = place.valueBox("GCPU", 300, 710, 100, 20);
    // An index of -1 marks a widget that is not one of a numbered set.
    lcpulab_ = place.label("Logical Capacity", "lcpulab", -1, 0, 0, 120, 20);
    lcpulab_->setStyleSheet("color: rgb(0, 0, 255); background: white;");
    // Swatches 0-20 fill the column at 700, 28 apart from top 50. From swatch 21 they restart in
    // the column at 860, so swatch 25 sits at 50 + 28 * 4 = 162.
    for (int k = 0; k < kUtilizationPaletteSize; ++k) {
        const int left = k <= 20 ? 700 : 860;
        const int top = 50 + 28 * (k <= 20 ? k : k - 21);
        wcolor_[k] = place.label("", "wcolor", k, left, top, 20, 16);
        wcolor_[k]->setFrameShape(QFrame::Box);
        // The palette colour is only a starting fill; rows the legend uses are recoloured below,
        // and the rest are hidden.
        fillLabel(wcolor_[k], utilizationPalette()[k]);
        gwkl_[k] = place.label("", "gwkl", k, left + 26, top, 130, 18);
    }
    bgen_ = place.button("Gen CP", "BGEN", -1, 450, 690, 90, 30);
    bxeta_ = place.button("XETA", "BXETA", -1, 550, 690, 90, 30);
    byota_ = place.button("YOTA", "BYOTA", -1, 650, 690, 90, 30);
    return1_ = place.button("Return", "Return1", -1, 800, 690, 90, 30);
    // The XETA and YOTA buttons work only when the model has that processor type available.
    bxeta_->setEnabled(app_.model.xeta.available != 0);
    byota_->setEnabled(app_.model.yota.available != 0);
    connect(bgen_, &QPushButton::clicked, this, [this] { typeClicked(0); });
    connect(bxeta_, &QPushButton::clicked, this, [this] { typeClicked(1); });
    connect(byota_, &QPushButton::clicked, this, [this] { typeClicked(2); });
    connect(return1_, &QPushButton::clicked, this, &UtilizationGraphScreen::leave);

    // The legend is built once, from the model of the run on view.
    legend_ = buildUtilizationLegend(app_.model);
    for (int k = 0; k < kUtilizationPaletteSize; ++k) {
        const bool used = k < static_cast<int>(legend_.entries.size());
        if (used) {
            fillLabel(wcolor_[k], legend_.entries[k].colour);
            gwkl_[k]->setText(QString::fromStdString(legend_.entries[k].name));
        }
        wcolor_[k]->setVisible(used);
        gwkl_[k]->setVisible(used);
    }
    // Every segment starts as a sliver on the bar's floor.
    const float floor = geometry_.barBottom + 1;
    bar_.workloads.assign(legend_.segmentColours.size(), BarSegment{floor, 0});
    bar_.otherLpars = bar_.idle = BarSegment{floor, 0};
    // The capacity marker sits on the bar floor until a refresh computes its place.
    capacityY_ = geometry_.barBottom;
    setWindowTitle(kCaptions[0]);
    sizeGraphWindow(this, app_);
}

void UtilizationGraphScreen::open(QWidget* monitor) {
    monitor_ = monitor;
    app_.run.openGraph = 2;
    if (monitor_)
        monitor_->hide();
    showMaximized();
}

void UtilizationGraphScreen::refresh(const UtilizationGraphFrame& frame) {
    // Out-of-range types are clamped: 5 gives the YOTA caption, and -1 gives the general one.
    const int type = std::clamp(frame.type, 0, 2);
    setWindowTitle(kCaptions[type]);
    capacityY_ = logicalCapacityY(geometry_, frame.logicalCpus, frame.cpuCount);
    // The label starts 34 design pixels right of the marker's start, just past its 30-pixel line.
    // It sits 10 design pixels above the line, scaled by verticalFactor when that is positive. For
    // example, capacityY 300 with factor 1.5 puts the top at 285.
    lcpulab_->move(qRound(geometry_.barRight + 2 + 34 * pwr_),
                   qRound(capacityY_ - 10 * (app_.scale.verticalFactor > 0 ? app_.scale.verticalFactor : 1)));
    getime_->setText(graphMask(frame.elapsedSeconds, "####0.00"));
    gcpu_->setText(graphMask(frame.physicalBusy, "##0.00"));
    UtilizationBar next =
        stackUtilizationBar(geometry_, frame.workloadBusy, frame.cpuCount, frame.otherLparsFraction);
    if (!next.restDrawn) {
        next.otherLpars = bar_.otherLpars;
        next.idle = bar_.idle;
    }
    bar_ = next;
    update();
}

void UtilizationGraphScreen::typeClicked(int type) {
    // The bar is not redrawn here. It changes only if the monitor's refresh callback is set and
    // pushes a new frame.
    app_.run.displayType = static_cast<std::int16_t>(type);
    // The monitor's refresh updates its own figures for the type and redraws this bar.
    if (app_.graphs.refreshRunMonitor)
        app_.graphs.refreshRunMonitor();
}

void UtilizationGraphScreen::leave() {
    // leave() is reached from Return, closeEvent and changeEvent. leaving_ is never reset, so only
    // the first call acts.
    if (leaving_)
        return;
    leaving_ = true;
    app_.run.openGraph = 0;
    hide();
    if (monitor_)
        monitor_->show();
    unloadGraphScreen<UtilizationGraphScreen>(app_, this);
}

// Accepting first and then leaving makes the close box behave like Return.
void UtilizationGraphScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    leave();
}

void UtilizationGraphScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Clicking another window of the program takes the graph away, as Return does. Only a
    // graph that has been the active window leaves, so the activation shuffle while it is
    // first shown cannot close it at once.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        wasActive_ = true;
        return;
    }
    // A null active window, as when another application takes focus, leaves the graph in place.
    QWidget* active = QApplication::activeWindow();
    if (wasActive_ && active && active != this)
        leave();
}

void UtilizationGraphScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const auto& g = geometry_;
    // The box around the bar, one pixel larger on every side.
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(QRectF(g.barLeft - 1, g.barTop - 1, g.barRight - g.barLeft + 2, g.barBottom - g.barTop + 2));
    // Bar edges are inclusive: barLeft 100 and barRight 139 give width 40.
    const float width = g.barRight - g.barLeft + 1;
    auto segment = [&](const BarSegment& s, QColor c) {
        if (s.height > 0)
            p.fillRect(QRectF(g.barLeft, s.top, width, s.height), c);
    };
    // Bounded by both sizes, so a bar with more segments than legend colours draws only the
    // coloured ones.
    for (std::size_t i = 0; i < bar_.workloads.size() && i < legend_.segmentColours.size(); ++i)
        segment(bar_.workloads[i], qcolor(legend_.segmentColours[i]));
    // Each segment is filled at its own stored top, so stacking comes from stackUtilizationBar,
    // not from the draw order.
    segment(bar_.otherLpars, qcolor(kOtherLparsColour));
    segment(bar_.idle, Qt::white);
    p.setPen(QPen(Qt::black, 0));
    for (float y : g.tickY)
        p.drawLine(QPointF(g.barLeft - 5, y), QPointF(g.barLeft + 5, y));
    // The capacity marker is a 2-pixel blue line starting 2 pixels right of the bar and 30 design
    // pixels long.
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawLine(QPointF(g.barRight + 2, capacityY_), QPointF(g.barRight + 2 + 30 * pwr_, capacityY_));
}

} // namespace quellsim
