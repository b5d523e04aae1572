#include "shell/label_box.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace quellsim {

QLineEdit* makeLabelBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setStyleSheet("background: transparent;");
    setTabStop(box, false);
    return box;
}

int boxWidthFor(const QLineEdit* box, const QString& text) {
    const QMargins margins = box->textMargins();
    const int frame =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
    // The toolkit keeps 2 pixels free on each side of a line edit's text; one more pixel spares
    // rounding in the font's advance widths.
    return box->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * frame + 2 * 2 +
           1;
}

void fitBoxToText(QLineEdit* box, const QString& text) {
    box->setMinimumWidth(boxWidthFor(box, text));
}

void setTabStop(QWidget* widget, bool tabStop) {
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace quellsim
