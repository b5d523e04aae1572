#pragma once
// Whether a text fits a line edit at its font: the room the toolkit gives the text is the
// box's contents rectangle less the text margins and the 2-pixel margin it keeps on each side,
// and the text needs its width and a pixel.

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>

namespace quellsim::test {

inline int textRoom(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins m = box->textMargins();
    return contents.width() - m.left() - m.right() - 2 * 2;
}

inline ::testing::AssertionResult fits(const QLineEdit* box, const QString& text) {
    // The toolkit scrolls a text whose width, with one pixel for the cursor, exceeds the room.
    const int needed = box->fontMetrics().horizontalAdvance(text) + 1;
    const int room = textRoom(box);
    if (needed <= room)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << box->objectName().toStdString() << ": \"" << text.toStdString()
                                         << "\" needs " << needed << " px, the box has " << room;
}

} // namespace quellsim::test
