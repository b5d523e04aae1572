#pragma once
// The program's shared state for the user-interface layer: the one model, the run
// records and the port through which the core talks to the user. Screens and menus
// take a reference to it; tests build their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/user_port.h"
#include "extract/extraction_options.h"
#include "model/edit_clipboard.h"
#include "model/help_text.h"
#include "model/model.h"
#include "model/multiplier.h"
#include "model/processor_table.h"
#include "model/recent_files.h"
#include "modelbuild/build_state.h"
#include "multiimage/multi_image_model.h"
#include "reports/report_files.h"
#include "run/graph_geometry.h"
#include "run/run_list.h"
#include "sim/run_state.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_state.h"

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
    double twipsPerPixel = 15; // 1440 / logical dots per inch of the screen
    // The screen area windows may use, in pixels; 0 until start-up reads the screen.
    double availableWidth = 0;
    double availableHeight = 0;

    // A designed position or size in twips, scaled by a layout factor, in pixels. A factor not
    // yet set (0) counts as 1.
    double pixels(double twips, double factor) const {
        return twips / (twipsPerPixel > 0 ? twipsPerPixel : 15.0) * (factor > 0 ? factor : 1.0);
    }
};

struct ViewOptions {
    std::int16_t expandedTab = 0; // 1 while View > Expanded Tab is on
};

// The folder memory shared by every embedded file picker and by the model file dialogs.
struct FilePickerState {
    std::string lastDirectory;
    std::int16_t directoryChosen = 0; // 1 once a folder was chosen anywhere
    std::int16_t target = 0;          // the box the open picker fills (row index, 99 = output)
};

struct AppContext {
    Model model;
    RunState run;
    CalibrationSettings calibration;
    RowSelection rows;
    // The main window's menus and close boxes as the screens and a run ask; set by the main window.
    class CommandStates* commandStates = nullptr;
    // The Edit menu's one-record clipboards and what the multiplication dialogs remember.
    WorkloadClipboard workloadClipboard;
    LparClipboard lparClipboard;
    MultiplierSettings multiplier;
    UserPort* port = nullptr;
    class FileDialogPort* fileDialogs = nullptr; // the model file dialogs; set by the main window
    class ScreenRegistry* screens = nullptr;     // set by the main window
    // What the screens ask of the program as a whole; set by the main window with the registry.
    class ProgramCommands* commands = nullptr;
    ScreenScale scale;
    ViewOptions view;
    FilePickerState picker;
    ProcessorTable processors;
    HelpText help;
    RecentFiles recent;
    // The folder of the executable (made current at start-up, holds default.sim) and the
    // installed data folder the help text and processor table fall back to.
    std::filesystem::path programFolder;
    std::filesystem::path dataFolder;
    // The Quit command (its save prompt, then the end of the program), set by the main window.
    // The definition screens' close boxes run it; while it is unset they end the event loop.
    std::function<void()> quitProgram;
    // The live graphs' selection and plotting state, kept while their windows come and go.
    LiveGraphRecords graphs;
    // The results report files a print option screen opened (kept open across a run list).
    ReportFiles reportFiles;
    // The model files of a multiple run or a wizard's run, for the multiple-run driver.
    RunList runList;
    // The run wizards' shared records: the processor list's state and the growth percentages.
    WizardState wizard;
    GrowthPlan growth;
    // The extraction screen's choices and the LPAR chooser's last answer; they outlive the screen.
    ExtractionRecords extraction;
    // Wall time between two user-interface turns while the engine runs, in seconds: short
    // enough that Stop and the close box answer at once, long enough that the turns cost the
    // run little. 0 gives a turn at every time step, for tests that act at a given step.
    double runEventTurnSeconds = 0.02;
    // The records of the multi-image Run, kept for the program's life.
    MultiImageModel multiImage;
    // The model build's records: options, the picked interval, its workload rows and marks.
    BuildState build;
};

} // namespace quellsim
