#pragma once
// A window that opens maximised keeps its fields where its layout puts them in a window of its
// own size: the room a maximised window has beyond them stays empty at its right and bottom,
// rather than being spread between the fields and stretching them across the screen.

class QWidget;

namespace quellsim {

// Moves the window's layout, with every control it holds, into one content area that keeps the
// least size the layout allows (the size a window of its own opens at), at the window's top left. Controls
// that are not in the layout (a drop-down over the window) stay where they are. Once, after the window's
// layout is built.
void keepFieldsInPlace(QWidget* window);

} // namespace quellsim
