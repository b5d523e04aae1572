#include "run/ui/graph_widgets.h"

#include "common/number_format.h"

namespace quellsim {

QString graphMask(double value, const char* mask) {
    return QString::fromStdString(formatMask(value, mask));
}

GraphPlacer::GraphPlacer(const AppContext& app, QWidget* parent)
    : parent_(parent), pwr_(graphPixelWidthRatio(app)), phr_(graphPixelHeightRatio(app)),
      fontSize_(app.scale.fontSize) {}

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
    if (fontSize_ > 0) {
        QFont f = w->font();
        f.setPointSizeF(fontSize_);
        w->setFont(f);
    }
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
