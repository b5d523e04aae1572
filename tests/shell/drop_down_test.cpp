// Where a drop-down opens for the control that asks for it: under the control while the screen
// has room for all its lines there, over it where only the room above fits them, else with as many
// lines as the side with more room holds; never wider than the screen, and moved left where the
// screen ends before it does.

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

#include "shell/drop_down.h"

namespace quellsim {
namespace {

TEST(DropDownPlace, UnderItsControlOverItOrWithFewerLinesAlwaysWithinTheScreen) {
    const QRect screen(0, 20, 1000, 700); // a usable area below a panel 20 pixels high
    // 40 pixels for the header and 20 a line, 300 wide.
    const auto sizeFor = [](int lines) { return QSize(300, 40 + 20 * lines); };
    const struct {
        const char* what;
        QRect opener;
        QSize wanted; // a width other than sizeFor's, where valid
        int lines;
        bool above;
        QRect geometry;
    } cases[] = {
        {"room below", {100, 100, 30, 24}, {}, 10, false, {100, 124, 300, 240}},
        {"room only above", {100, 600, 30, 24}, {}, 10, true, {100, 360, 300, 240}},
        {"the control at the screen's top edge", {100, 20, 30, 24}, {}, 10, false, {100, 44, 300, 240}},
        {"room for neither, more below", {100, 150, 30, 400}, {}, 6, false, {100, 550, 300, 160}},
        {"room for neither, more above", {100, 250, 30, 300}, {}, 9, true, {100, 30, 300, 220}},
        {"room for the fewest lines on neither side", {100, 60, 30, 620}, {}, 3, false, {100, 620, 300, 100}},
        {"the control near the screen's right edge", {950, 100, 30, 24}, {}, 10, false, {700, 124, 300, 240}},
        {"wider than the screen", {950, 100, 30, 24}, {1400, 0}, 10, false, {0, 124, 1000, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sized = [&](int lines) {
            QSize s = sizeFor(lines);
            if (c.wanted.isValid())
                s.setWidth(c.wanted.width());
            return s;
        };
        const DropDownPlace place = dropDownPlace(c.opener, screen, sized, 10, 3);
        EXPECT_EQ(place.lines, c.lines);
        EXPECT_EQ(place.above, c.above);
        EXPECT_EQ(place.geometry, c.geometry);
        EXPECT_TRUE(screen.contains(place.geometry));
    }
}

} // namespace
} // namespace quellsim
