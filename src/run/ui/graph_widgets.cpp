#include "run/ui/graph_widgets.h"

#include "common/number_format.h"

namespace quellsim {

QString graphMask(double value, const char* mask) {
    return QString::fromStdString(formatMask(value, mask));
}

namespace {

// The smallest text boxes of the graphs' design grid: the two lines of Graph 1's axis title.
constexpr double kSmallestTextHeight = 14;

} // namespace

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
