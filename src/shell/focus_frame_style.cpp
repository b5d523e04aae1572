#include "shell/focus_frame_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace quellsim {

namespace {

// A one-pixel line just inside `rect`.
void drawFocusFrame(const QStyleOption& option, const QRect& rect, QPainter* painter) {
    const QRect frame = rect.adjusted(0, 0, -1, -1);
    if (frame.width() < 2 || frame.height() < 2)
        return;
    const bool highlighted = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(
        QPen(option.palette.color(highlighted ? QPalette::HighlightedText : QPalette::WindowText), 1));
    painter->drawRect(frame);
    painter->restore();
}

} // namespace

FocusFrameStyle::FocusFrameStyle() = default;

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    // The focus frame of a grid cell, an option button or a check box, asked for only where the
    // focus is: drawn whatever gave the focus.
    if (element == PE_FrameFocusRect) {
        drawFocusFrame(*option, option->rect, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button shows its focus around its caption, inside its edge.
    if (element == CE_PushButton && (option->state & State_HasFocus))
        drawFocusFrame(*option, subElementRect(SE_PushButtonFocusRect, option, widget), painter);
    // A drop-down list box around the text it shows, once that is drawn (one with a text box shows
    // its cursor there), in the text colour: the toolkit marks the focused box as selected, for
    // styles that highlight its text, which this one does not.
    if (element == CE_ComboBoxLabel && (option->state & State_HasFocus)) {
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (box && !box->editable) {
            QStyleOption plain(*option);
            plain.state &= ~State_Selected;
            drawFocusFrame(plain, subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget), painter);
        }
    }
    // A list or grid along its edge: also one without a line to frame.
    if (element == CE_ShapedFrame && (option->state & State_HasFocus) &&
        qobject_cast<const QAbstractItemView*>(widget))
        drawFocusFrame(*option, option->rect, painter);
}

void useFocusFrameStyle() {
    if (qobject_cast<FocusFrameStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new FocusFrameStyle);
}

} // namespace quellsim
