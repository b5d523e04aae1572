#pragma once
// What a feature's screens ask of the program as a whole: the model commands of the File menu,
// the definition screens, the run control, the results output and the screens of other
// features. A screen sees only its own feature and the kit; the main window, which knows every
// screen, implements these by calling the real functions and sets AppContext::commands.
//
// Every command acts on the one AppContext the implementation was made for, as the function it
// stands for does; status codes stay where those functions leave them (RunState.statusCode).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "multiimage/multi_image_run.h"
#include "reports/results_report_input.h"
#include "reports/workload_analysis_reports.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_state.h"

class QWidget;

namespace quellsim {

inline constexpr const char* kSavePromptText = "Model has changed. Save Model first? ";
inline constexpr const char* kOpenPromptTitle = "Open New Model";
inline constexpr const char* kQuitPromptTitle = "Quit Program";

// The general definition screens, for the windows that bring one forward.
enum class GeneralScreen { Configuration, Workloads, Lpars };

// The definition screens a refill shows the model on: the general configuration screen, the
// general workload screen from its first workload, the general LPAR screen from LPAR `lparsFrom`
// (0 leaves it as it is), and the XETA and YOTA configuration screens, each with its workload and
// LPAR screens from their first rows. A screen left out keeps what the person typed on it.
struct ScreensToFill {
    bool configuration = false;
    bool workloads = false;
    int lparsFrom = 0;
    bool xeta = false;
    bool yota = false;
    // Another model took the place of the one the screens showed (a read, a Build): every screen
    // shows it with no row selected, and each starts on its first field the next time it comes
    // up, as a screen opened for the first time does; the person's place on it and the rows chosen
    // stood for the model gone.
    bool modelReplaced = false;

    static constexpr ScreensToFill replacedModel() {
        return {.configuration = true,
                .workloads = true,
                .lparsFrom = 1,
                .xeta = true,
                .yota = true,
                .modelReplaced = true};
    }
};

class ProgramCommands {
  public:
    virtual ~ProgramCommands() = default;

    // The model: the save prompt (false when the command must stop), the read of
    // Model.fileName into the definition screens, Save As. A read that succeeds ends by
    // showModelOnDefinitionScreens and leaves the model unchanged; readModelAsItStands writes
    // nothing back to the file (an older layout is converted in memory only).
    virtual bool askSaveFirst(const std::string& title) = 0;
    virtual bool readModelIntoScreens() = 0;
    virtual bool readModelAsItStands() = 0;
    virtual bool saveModelAs() = 0;
    // The captions of the general definition screens, and of the XETA screens when asked.
    virtual void refreshCaptions(bool withXeta) = 0;
    // Every definition screen's caption, the XETA and YOTA ones included.
    virtual void refreshAllCaptions() = 0;

    // The definition screens: the typed counts applied, everything shown stored and checked.
    virtual void syncModelCounts() = 0;
    virtual void storeAndValidateModel() = 0;
    // The one way a model that another window put into memory, or changed there, reaches the
    // definition screens, which a save or a run gathers: the screens named show it (a model
    // changed keeps its rows selected, a model replaced has none); the others keep what the
    // person left on them.
    // Model.changed stays as it was. Without an argument: a model read or built, on every screen.
    virtual void showModelOnDefinitionScreens(const ScreensToFill& screens) = 0;
    void showModelOnDefinitionScreens() { showModelOnDefinitionScreens(ScreensToFill::replacedModel()); }
    // The configuration screen's LPAR count box shows `count`, the rest of that screen as it is:
    // the next count sync and gathering take the general LPARs from that box.
    virtual void showGeneralLparCount(int count) = 0;
    // A general definition screen; one not loaded yet is created when `create` asks, else
    // nullptr (as without a registry).
    virtual QWidget* generalScreen(GeneralScreen screen, bool create) = 0;
    // The general processor as the configuration screen shows it, typed but not yet stored
    // included; nothing when that screen is not loaded.
    virtual std::optional<ProcessorRowText> shownGeneralProcessor() = 0;
    // A specialty definition screen of `type` (XETA or YOTA), its configuration or its LPARs, when
    // it is loaded; nullptr otherwise (a run never loads one).
    virtual QWidget* loadedSpecialtyScreen(ProcessorType type, bool lpars) = 0;
    // What a run asks of the workload screen of a type, which it never loads: the number of the
    // first workload its page shows (0 while it is not loaded), and a corrected path length, in
    // the field's own mask, into row `row` of the page (0 to 19).
    virtual int workloadScreenFirstShown(ProcessorType type) = 0;
    virtual void showWorkloadPathLength(ProcessorType type, int row, const std::string& text) = 0;
    // The configuration screen's processor grid gets the processor table row at its top.
    virtual void showProcessorOnConfigurationGrid(int tableRow) = 0;

    // The run control: a single run of the model shown, the run list, the run monitor, and the
    // calibration screen at the end of a model build, whose run is started from `buildWindow` (the
    // Build's own window, which stays open beside it).
    virtual void startSingleRun() = 0;
    virtual void runModelList() = 0;
    virtual void showRunMonitor() = 0;
    virtual void unloadRunMonitor() = 0;
    virtual void openCalibrationFromBuild(QWidget* buildWindow) = 0;

    // The results output: the print option screen (true when its OK went through), one run's
    // results printed (the printer's error shown on failure) or written into the report files,
    // and the message of a failed report file.
    virtual bool showResultsPrintOptions(const MonitorTimes& times, QWidget* parent) = 0;
    virtual bool printRunResults(const MonitorTimes& times) = 0;
    virtual bool writeTextRunResults(const MonitorTimes& times) = 0;
    virtual bool writeNumericRunResults() = 0;
    virtual void showReportFileError() = 0;
    // The workload analysis print option screen, modeless; `input` gives the report's interval
    // and rows each time the screen prints.
    virtual void openWorkloadAnalysisPrintOptions(std::function<WorkloadAnalysisReportInput()> input,
                                                  QWidget* parent) = 0;

    // The run wizard's growth screen, shown modally for one kind of LPAR as the caller (1 run
    // wizard, 2 multi-image wizard) asks; its OK hands the rate count to `rateCount`. Its rate
    // count box takes input only when `rateCountEditable`.
    virtual void showGrowthPage(ProcessorType kind, std::int16_t caller, bool rateCountEditable,
                                std::function<void(const std::string&)> rateCount) = 0;
    virtual void hideGrowthScreen() = 0;
    // The growth screen starts afresh at its next use.
    virtual void unloadGrowthScreen() = 0;

    // The multi-image Run's windows: its host in the program (images read into the definition
    // screens, the inclusion dialog, the single runs, the store), and its LPAR screen of a type,
    // modal, naming `processor` when it is above 0; true unless that screen was cancelled.
    virtual std::unique_ptr<MultiImageRunHost> multiImageRunHost() = 0;
    virtual bool reviewMultiImageLpars(int type, int processor) = 0;
};

} // namespace quellsim
