#pragma once
// The multi-image Run as one operation: file names, target complex, the first pass over the
// images, gathering and a measuring run of every image, the combined LPAR tables and their
// review, one output model per image, and the convergence passes. Everything it shows or
// runs goes through MultiImageRunHost, which the user interface implements with its screens
// and the run monitor, and tests with headless runs of real model files.

#include <string>

#include "common/user_port.h"
#include "model/model.h"
#include "multiimage/multi_image_model.h"
#include "multiimage/multi_image_steps.h"
#include "sim/run_state.h"

namespace quellsim {

// The texts of the multi-image screen at the moment Run is pressed.
struct MultiImageRunInputs {
    int imageCount = kMinImages;
    ImageTexts inputRow{};  // index 1..imageCount
    ImageTexts outputRow{}; // index 1..imageCount
    std::string cpuDescription, cpuSpeed, cpuCount;
    bool xeta = false;
    std::string xetaCpuDescription, xetaCpuSpeed, xetaCpuCount;
    bool yota = false;
    std::string yotaCpuDescription, yotaCpuSpeed, yotaCpuCount;
};

class MultiImageRunHost : public InclusionChooser {
  public:
    // The model in memory has unsaved edits that the Run would replace: true to go on (after
    // saving them, or choosing to drop them), false to leave the Run unstarted.
    virtual bool confirmReplaceEditedModel() = 0;
    // Reads the model file named by Model.fileName into the model in memory and refills the
    // definition screens. False after the reader has shown its own message; the model in
    // memory is then untouched.
    virtual bool readImageModel() = 0;
    // The definition windows' captions are to name Model.fileName.
    virtual void showModelFileName() = 0;
    // The Run has changed the model in memory since it read it (an image's run time, an image
    // put on the target, the LPAR screens' tables): every definition screen shows it again, as
    // a read leaves them, so that a run or a save, which gather the model from them, take it.
    virtual void showModelOnDefinitionScreens() = 0;
    // One run of the model in memory as a single run (checks, monitor, engine). False when
    // the run start or the simulator refused the model, so that no step was simulated.
    virtual bool startSingleRun() = 0;
    // Shows the combined LPAR table of the type on its LPAR screen, modally, filled from
    // page 1; false when the screen was left with Cancel.
    virtual bool reviewCombinedTable(int type) = 0;
    // Shows the model in memory on the definition screens (showModelOnDefinitionScreens) and
    // takes it back through their checks; false (message shown) when a check failed.
    virtual bool storeAndValidateModel() = 0;
    // Writes the model in memory to the file; false (message shown) when it could not.
    virtual bool writeModelFile(const std::string& path) = 0;
    // The run monitor: shown (not modal), and unloaded at the end of the Run.
    virtual void showRunMonitor() = 0;
    virtual void unloadRunMonitor() = 0;
};

// Marks a multi-image Run (or a run of the multi-image run wizard) as in progress for as long
// as it lives, so that a second Run is refused and the screens wait for the end; the mark goes
// on every way out, early returns included.
class ActiveMultiImageRun {
  public:
    explicit ActiveMultiImageRun(MultiImageModel& mi) : mi_(mi) { mi_.runActive = true; }
    ~ActiveMultiImageRun() { mi_.runActive = false; }
    ActiveMultiImageRun(const ActiveMultiImageRun&) = delete;
    ActiveMultiImageRun& operator=(const ActiveMultiImageRun&) = delete;

  private:
    MultiImageModel& mi_;
};

// The definition screens show the model that a Run (or a run of the multi-image run wizard)
// leaves in memory, whichever way it ends once it has begun to read images: an image, an output
// model fed the other images' figures, or one a Cancel left half put on the target. Made where
// the Run begins to replace the model, so that no way out can miss it.
class ModelShownAtRunEnd {
  public:
    explicit ModelShownAtRunEnd(MultiImageRunHost& host) : host_(host) {}
    ~ModelShownAtRunEnd() { host_.showModelOnDefinitionScreens(); }
    ModelShownAtRunEnd(const ModelShownAtRunEnd&) = delete;
    ModelShownAtRunEnd& operator=(const ModelShownAtRunEnd&) = delete;

  private:
    MultiImageRunHost& host_;
};

// Reads Model.fileName through the host; after a failure the name from before comes back and
// the run's status says so. Either way the captions name whichever file the model in memory
// now stands for.
bool ReadImageModelFile(Model& model, RunState& run, MultiImageRunHost& host);

enum class MultiImageRunEnd {
    Refused,          // another Run or run was in progress, or the user kept unsaved edits
    BadFileName,      // a name was empty, or an output would overwrite an input or another output
    UnreadableImage,  // an input image could not be read
    LparLimit,        // No at the 60-row limit of the gathering
    Stopped,          // the run monitor stopped a run
    RunRefused,       // an image model failed the run start's or the simulator's checks
    Cancelled,        // Cancel on an LPAR screen
    OutputRefused,    // an output model failed the checks or could not be written
    UnreadableOutput, // an output model could not be read back during the convergence passes
    PassLimit,        // the images did not agree within the pass limit
    Agreed,           // "All models are within 1.25% of each other"
};

// The most convergence passes a Run makes before it gives up with a message.
inline constexpr int kConvergencePassLimit = 50;

// The whole Run. Refused with a beep while a Run or another run is in progress.
MultiImageRunEnd RunMultiImage(MultiImageModel& mi, Model& model, RunState& run, UserPort& port,
                               MultiImageRunHost& host, const MultiImageRunInputs& inputs);

// Who converges: the multi-image Run announces the agreement and unloads the run monitor; the
// multi-image run wizard converges scenario after scenario and leaves the monitor shown after
// each agreement, without a message.
enum class ConvergenceCaller { MultiImageRun, RunWizardScenario };

// The output models written: the convergence passes over them (used by the Run, and by the
// multi-image run wizard for each of its scenarios). The run monitor is unloaded when they end,
// except after a wizard scenario's agreement.
MultiImageRunEnd ConvergeImageModels(MultiImageModel& mi, Model& model, RunState& run, UserPort& port,
                                     MultiImageRunHost& host, int passLimit = kConvergencePassLimit,
                                     ConvergenceCaller caller = ConvergenceCaller::MultiImageRun);

} // namespace quellsim
