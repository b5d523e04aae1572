#pragma once
// How a text field is drawn, read from its picture as a person sees it: the colour behind its text
// and whether its text is drawn in the fields' blue. A field a person may type in is blue on white;
// one switched off must not look like it: it lies on the window's grey, as the captions beside it.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <map>

#include "shell/field_conventions.h"

namespace quellsim::test {

struct FieldLook {
    QColor background; // the colour most of the inside of the field has
    bool blueText = false;
};

inline FieldLook lookOf(QWidget* field) {
    const QImage picture = field->grab().toImage();
    // Inside the frame the style draws round it.
    const QRect inside = picture.rect().adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    FieldLook look;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ++counts[c.rgb()];
            // The blue of the text's strokes, also where their edges blend into what is behind.
            if (c.blue() - std::max(c.red(), c.green()) > 100)
                look.blueText = true;
        }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != counts.end())
        look.background = QColor::fromRgb(most->first);
    return look;
}

// Expects `field` to look like one that takes typing (blue on white) where `on`, and switched off
// (not blue, on the window's grey) where not. Any colour but white would not do for the grey: a
// style's own colour for a switched-off field is not the window's.
inline void expectLooksTyping(QWidget* field, bool on) {
    const FieldLook look = lookOf(field);
    EXPECT_EQ(look.blueText, on) << "drawn in the blue of a field that takes typing";
    const QColor behind = on ? QColor(Qt::white) : labelGrey();
    EXPECT_EQ(look.background.name().toStdString(), behind.name().toStdString())
        << (on ? "a field that takes typing is drawn on white" : "a switched-off field is drawn on the grey");
}

} // namespace quellsim::test
