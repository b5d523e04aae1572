#pragma once
// The multi-image Run in the program: the Run menu's item that opens the multi-image screen,
// and the host through which the core Run reads images into the definition screens, runs them
// under the run monitor, shows the inclusion dialog and the LPAR screens, and writes models.

#include "multiimage/multi_image_run.h"

namespace quellsim {

struct AppContext;
class Multiim;

// Run > Multi Image Run: applies the typed counts, clears the monitor's minimised state,
// closes the open report files and shows the multi-image screen (modeless), loading it first
// when it is not loaded.
void multiImageRunCommand(AppContext& app);

// The screen's Run button.
MultiImageRunEnd runMultiImageFromScreen(AppContext& app, Multiim& screen);

class QtMultiImageHost : public MultiImageRunHost {
  public:
    explicit QtMultiImageHost(AppContext& app) : app_(app) {}

    bool confirmReplaceEditedModel() override;
    bool readImageModel() override;
    void showModelFileName() override;
    void showModelOnDefinitionScreens() override;
    bool startSingleRun() override;
    bool reviewCombinedTable(int type) override;
    bool storeAndValidateModel() override;
    bool writeModelFile(const std::string& path) override;
    void showRunMonitor() override;
    void unloadRunMonitor() override;
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override;

  private:
    AppContext& app_;
};

} // namespace quellsim
