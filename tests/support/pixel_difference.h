#pragma once
// Comparing two pictures of one widget, taken with and without the keyboard focus: how far the
// focus changes what a person sees.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace quellsim::test {

// The largest difference, over the pixels of `area`, between two pictures of one widget: the sum
// of the red, green and blue differences, 0 to 765.
inline int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int largest = 0;
    const QRect within = area.intersected(a.rect()).intersected(b.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max(largest, std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                            std::abs(p.blue() - q.blue()));
        }
    return largest;
}

// A focus frame a person sees stands out from what is under it by at least this much (black on a
// button's grey, white on the highlight's blue); a faint tint of the highlight colour does not.
constexpr int kFrameSeen = 250;

} // namespace quellsim::test
