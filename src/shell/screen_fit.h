#pragma once
// Windows of their own (not definition screens) are sized by their design or their layout;
// on a screen shorter than the design they would reach past its lower edge, hiding their
// buttons. These keep such a window within the usable screen area.

class QWidget;

namespace quellsim {

struct ScreenScale;

// Room a window manager takes for a window's title bar and frame.
inline constexpr int kWindowFrameAllowance = 32;

// Shrinks the window, if need be, to the usable screen area less its title bar; a window
// whose layout needs more than that cannot shrink below its minimum and is left to its
// layout. Nothing happens before start-up has read the screen.
void fitWindowToScreen(QWidget* window, const ScreenScale& scale);

} // namespace quellsim
