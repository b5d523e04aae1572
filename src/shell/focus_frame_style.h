#pragma once
// The program's style: the platform's own, except that the control with the keyboard focus
// always shows a frame a person can see.

#include <QProxyStyle>

namespace quellsim {

// The toolkit's style marks the focus of a button only once the keys have moved the focus in its
// window (a focus given by a click, or by the program after Escape closed a grid, stays
// unmarked, and showing a window forgets the keys), and frames the current cell of a grid faintly
// in the highlight colour, which vanishes on a highlighted row; a list with no line to frame (a
// file list of no files) and a drop-down list box show no focus at all. This style frames the
// control with the focus whatever gave it the focus, with a line in the text colour, or in the
// highlighted text colour on a highlighted row: a list or grid along its edge as well as around
// its current line, a drop-down list box around its text.
class FocusFrameStyle : public QProxyStyle {
    Q_OBJECT
  public:
    FocusFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes FocusFrameStyle the application's style (once; later calls change nothing).
void useFocusFrameStyle();

} // namespace quellsim
