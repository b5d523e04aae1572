#pragma once
// How a text field is drawn, read from its picture as a person sees it: the colour behind its text
// and whether its text is drawn in the fields' blue. A field a person may type in is blue on white;
// one switched off must not look like it.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <map>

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

// Expects `field` to look like one that takes typing (blue on white) where `on`, and not where it
// is switched off.
inline void expectLooksTyping(QWidget* field, bool on) {
    const FieldLook look = lookOf(field);
    EXPECT_EQ(look.blueText, on) << "drawn in the blue of a field that takes typing";
    EXPECT_EQ(look.background == QColor(Qt::white), on)
        << "drawn on " << look.background.name().toStdString();
}

} // namespace quellsim::test
