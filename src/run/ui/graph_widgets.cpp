#include "run/ui/graph_widgets.h"

#include <algorithm>

#include "common/number_format.h"
#include "shell/screen_fit.h"

namespace quellsim {

QString graphMask(double value, const char* mask) {
    return QString::fromStdString(formatMask(value, mask));
}

namespace {

// The smallest text boxes of the graphs' design grid: the two lines of Graph 1's axis title.
constexpr double kSmallestTextHeight = 14;

// The design grid.
constexpr double kGridWidth = 1024;
constexpr double kGridHeight = 768;

// A window's frame on its left and right, as fitWindowToScreen allows for it.
constexpr double kSideFrames = 2 * 4;

double ratioWithin(double screenRatio, double usable, double frame, double grid) {
    const double ratio = screenRatio > 0 ? screenRatio : 1.0;
    return usable > frame ? std::min(ratio, (usable - frame) / grid) : ratio;
}

} // namespace

double graphPixelWidthRatio(const AppContext& app) {
    return ratioWithin(app.scale.pixelWidthRatio, app.scale.availableWidth, kSideFrames, kGridWidth);
}

double graphPixelHeightRatio(const AppContext& app) {
    return ratioWithin(app.scale.pixelHeightRatio, app.scale.availableHeight, kWindowFrameAllowance,
                       kGridHeight);
}

void sizeGraphWindow(QWidget* graph, const AppContext& app) {
    const QSize grid(qRound(kGridWidth * graphPixelWidthRatio(app)),
                     qRound(kGridHeight * graphPixelHeightRatio(app)));
    graph->setMinimumSize(grid);
    graph->resize(grid);
    fitWindowToScreen(graph, app.scale);
}

GraphPlacer::GraphPlacer(const AppContext& app, QWidget* parent)
    : parent_(parent), pwr_(graphPixelWidthRatio(app)), phr_(graphPixelHeightRatio(app)) {
    // The program's font size follows the twip-designed screens, whose scale grows faster than
    // the graphs' pixel grid; the graphs take it only as far as one line of text still fits
    // their smallest boxes, so no text of theirs is clipped.
    font_ = parent ? parent->font() : QFont();
    if (app.scale.fontSize > 0)
        font_.setPointSizeF(app.scale.fontSize);
    const int room = qRound(kSmallestTextHeight * phr_);
    while (QFontMetrics(font_).height() > room && font_.pointSizeF() > 1)
        font_.setPointSizeF(font_.pointSizeF() - 0.25);
}

QRect GraphPlacer::scaled(int left, int top, int width, int height) const {
    return QRect(qRound(left * pwr_), qRound(top * phr_), qRound(width * pwr_), qRound(height * phr_));
}

void GraphPlacer::named(QWidget* w, const char* name, int index) const {
    if (index < 0) {
        w->setObjectName(QLatin1String(name));
    } else {
        w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
        w->setProperty("index", index);
    }
    w->setFont(font_);
}

QLabel* GraphPlacer::label(const QString& text, const char* name, int index, int left, int top, int width,
                           int height) const {
    auto* l = new QLabel(text, parent_);
    named(l, name, index);
    l->setGeometry(scaled(left, top, width, height));
    return l;
}

QLabel* GraphPlacer::valueBox(const char* name, int left, int top, int width, int height, int index) const {
    auto* l = new QLabel(parent_);
    named(l, name, index);
    l->setGeometry(scaled(left, top, width, height));
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    l->setPalette(pal);
    return l;
}

QPushButton* GraphPlacer::button(const QString& text, const char* name, int index, int left, int top,
                                 int width, int height) const {
    auto* b = new QPushButton(text, parent_);
    named(b, name, index);
    b->setGeometry(scaled(left, top, width, height));
    return b;
}

} // namespace quellsim
