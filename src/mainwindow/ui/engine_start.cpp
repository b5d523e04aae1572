/*
 * Runs the engine's start-up in a unit that includes no Qt header.
 */
#include "mainwindow/ui/engine_start.h"

#include "sim/engine.h"

namespace quellsim {

void startEngine() {
    ProgramEngine();
}

} // namespace quellsim
