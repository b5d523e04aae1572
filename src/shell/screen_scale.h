#pragma once
// The layout scale and the workload limit, both fixed once at start-up from the screen.

#include <cstdint>

#include "shell/app_context.h"

namespace quellsim {

// Screen width in twips (1/1440 inch): pixels × 1440 / logical dots per inch.
inline double screenWidthTwips(double widthPixels, double logicalDpiX) {
    return logicalDpiX > 0 ? widthPixels * 1440.0 / logicalDpiX : widthPixels * 15.0;
}

// The screen the program starts on: its size and the part of it windows may use (without a
// task bar), in pixels, and its logical dots per inch. Start-up reads it from the screen;
// tests give their own.
struct ScreenArea {
    double width = 1024;
    double height = 768;
    double availableWidth = 1024;
    double availableHeight = 768;
    double dpi = 96;
};

// The designs are laid out for a 12288 × 9216 twip screen (1024 × 768 pixels of 12 twips).
// Both layout factors are one factor, so every window keeps its designed proportions: the
// width in twips over 12288, unless the usable height in twips over 9216 is smaller (a 16:9 or
// 16:10 screen, a task bar), since a window taller than the screen hides its lower controls.
// The font size is 9 times the factor. The pixel ratios serve the graphs.
inline ScreenScale screenScaleFor(const ScreenArea& area) {
    const double twipsPerPixel = area.dpi > 0 ? 1440.0 / area.dpi : 15.0;
    const double byWidth = screenWidthTwips(area.width, area.dpi) / 12288.0;
    const double usableHeight = area.availableHeight > 0 ? area.availableHeight : area.height;
    const double byHeight = usableHeight * twipsPerPixel / 9216.0;
    const double r = byHeight > 0 && byHeight < byWidth ? byHeight : byWidth;
    ScreenScale s;
    s.horizontalFactor = r;
    s.verticalFactor = r;
    s.fontSize = 9.0 * r;
    s.pixelWidthRatio = area.width / 1024.0;
    s.pixelHeightRatio = area.height / 768.0;
    s.twipsPerPixel = twipsPerPixel;
    s.availableWidth = area.availableWidth > 0 ? area.availableWidth : area.width;
    s.availableHeight = usableHeight;
    return s;
}

// A 4:3 screen of this width, all of it usable.
inline ScreenScale screenScaleFor(double widthPixels, double heightPixels, double logicalDpiX) {
    return screenScaleFor(ScreenArea{widthPixels, heightPixels, widthPixels, heightPixels, logicalDpiX});
}

// 40 workloads fit on a screen wider than 8000 twips, else 15.
inline std::int16_t workloadLimitFor(double widthTwips) {
    return widthTwips > 8000.0 ? kMaxWorkloads : kSmallScreenWorkloads;
}

} // namespace quellsim
