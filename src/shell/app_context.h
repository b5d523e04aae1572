#pragma once
// The program's shared state for the user-interface layer: the one model, the run
// records and the port through which the core talks to the user. Screens and menus
// take a reference to it; tests build their own.

#include <functional>

#include "common/user_port.h"
#include "model/model.h"
#include "run/run_state.h"

namespace quellsim {

// Selected workload and LPAR rows of the definition screens, 0-based, -1 for none.
struct RowSelection {
    std::int16_t workload = -1;
    std::int16_t lpar = -1;
};

// Layout factors set once at start-up: screen width in twips / 12288, and 9 times that
// as the font size. Zero until start-up sets them; windows then keep their designed sizes.
struct ScreenScale {
    double horizontalFactor = 0;
    double verticalFactor = 0;
    double fontSize = 0;
    double pixelWidthRatio = 0;
    double pixelHeightRatio = 0;
};

struct ViewOptions {
    std::int16_t expandedTab = 0; // 1 while View > Expanded Tab is on
};

struct AppContext {
    Model model;
    RunState run;
    CalibrationSettings calibration;
    RowSelection rows;
    UserPort* port = nullptr;
    class ScreenRegistry* screens = nullptr; // set by the main window
    ScreenScale scale;
    ViewOptions view;
    // The Quit command (its save prompt, then the end of the program), set by the main window.
    // The definition screens' close boxes run it; while it is unset they end the event loop.
    std::function<void()> quitProgram;
};

} // namespace quellsim
