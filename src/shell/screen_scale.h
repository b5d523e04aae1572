#pragma once
// The layout scale and the workload limit, both fixed once at start-up from the screen.

#include <cstdint>

#include "shell/app_context.h"

namespace quellsim {

// Screen width in twips (1/1440 inch): pixels × 1440 / logical dots per inch.
inline double screenWidthTwips(double widthPixels, double logicalDpiX) {
    return logicalDpiX > 0 ? widthPixels * 1440.0 / logicalDpiX : widthPixels * 15.0;
}

// Both layout factors are the width in twips over 12288 (1024 pixels of 12 twips); the font
// size is 9 times that. The pixel ratios serve the graphs.
inline ScreenScale screenScaleFor(double widthPixels, double heightPixels, double logicalDpiX) {
    const double r = screenWidthTwips(widthPixels, logicalDpiX) / 12288.0;
    ScreenScale s;
    s.horizontalFactor = r;
    s.verticalFactor = r;
    s.fontSize = 9.0 * r;
    s.pixelWidthRatio = widthPixels / 1024.0;
    s.pixelHeightRatio = heightPixels / 768.0;
    if (logicalDpiX > 0)
        s.twipsPerPixel = 1440.0 / logicalDpiX;
    return s;
}

// 40 workloads fit on a screen wider than 8000 twips, else 15.
inline std::int16_t workloadLimitFor(double widthTwips) {
    return widthTwips > 8000.0 ? kMaxWorkloads : kSmallScreenWorkloads;
}

} // namespace quellsim
