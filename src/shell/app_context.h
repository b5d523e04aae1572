#pragma once
// The program's shared state for the user-interface layer: the one model, the run
// records and the port through which the core talks to the user. Screens and menus
// take a reference to it; tests build their own.

#include "common/user_port.h"
#include "model/model.h"
#include "run/run_state.h"

namespace quellsim {

// Selected workload and LPAR rows of the definition screens, 0-based, -1 for none.
struct RowSelection {
    std::int16_t workload = -1;
    std::int16_t lpar = -1;
};

struct AppContext {
    Model model;
    RunState run;
    CalibrationSettings calibration;
    RowSelection rows;
    UserPort* port = nullptr;
    class ScreenRegistry* screens = nullptr;  // set by the main window
};

}  // namespace quellsim
