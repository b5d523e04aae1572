#include "shell/screen_fit.h"

#include <QWidget>
#include <algorithm>

#include "shell/app_context.h"

namespace quellsim {

void fitWindowToScreen(QWidget* window, const ScreenScale& scale) {
    if (!window || scale.availableWidth <= 0 || scale.availableHeight <= 0)
        return;
    const int width = static_cast<int>(scale.availableWidth) - 2 * 4;
    const int height = static_cast<int>(scale.availableHeight) - kWindowFrameAllowance;
    const QSize wanted = window->size().expandedTo(window->minimumSizeHint());
    window->resize(std::min(wanted.width(), width), std::min(wanted.height(), height));
}

} // namespace quellsim
