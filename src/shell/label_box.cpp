#include "shell/label_box.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quellsim {

namespace {

// A label box shows where the keyboard focus is, as every control does: its read-only text has no
// cursor and the box no frame to light up, so it draws the style's focus frame around itself.
class LabelBox : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

} // namespace

QLineEdit* makeLabelBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new LabelBox(text, parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setStyleSheet("background: transparent;");
    setTabStop(box, false);
    return box;
}

bool isLabelBox(const QWidget* widget) {
    return dynamic_cast<const LabelBox*>(widget) != nullptr;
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

void setTextColour(QLineEdit* box, const QColor& colour) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, colour);
    box->setPalette(pal);
}

void setTabStop(QWidget* widget, bool tabStop) {
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace quellsim
