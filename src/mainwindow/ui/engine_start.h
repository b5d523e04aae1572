#pragma once
// The engine's start-up work, kept apart from Qt code: the engine's own names clash with
// Qt's keyword macros.

namespace quellsim {

// Creates the program's engine, which builds its exponential table.
void startEngine();

} // namespace quellsim
