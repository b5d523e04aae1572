#pragma once
// The program's commands as the feature screens reach them: each one calls the real function of
// the main window's floor (the model commands, the definition screens, the run control, the
// results output, the other features' screens) on one shared context. The main window makes
// one and sets it as AppContext::commands; so does every test that builds screens without it.

#include "shell/program_commands.h"

namespace quellsim {

struct AppContext;

class MainProgramCommands final : public ProgramCommands {
  public:
    explicit MainProgramCommands(AppContext& app) : app_(app) {}

    bool askSaveFirst(const std::string& title) override;
    bool readModelIntoScreens() override;
    bool readModelAsItStands() override;
    bool saveModelAs() override;
    void refreshCaptions(bool withXeta) override;
    void refreshAllCaptions() override;

    void syncModelCounts() override;
    void storeAndValidateModel() override;
    void showModelOnDefinitionScreens(const ScreensToFill& screens) override;
    using ProgramCommands::showModelOnDefinitionScreens;
    void showGeneralLparCount(int count) override;
    QWidget* generalScreen(GeneralScreen screen, bool create) override;
    std::optional<ProcessorRowText> shownGeneralProcessor() override;
    void showProcessorOnConfigurationGrid(int tableRow) override;
    QWidget* loadedSpecialtyScreen(ProcessorType type, bool lpars) override;
    int workloadScreenFirstShown(ProcessorType type) override;
    void showWorkloadPathLength(ProcessorType type, int row, const std::string& text) override;

    void startSingleRun() override;
    void runModelList() override;
    void showRunMonitor() override;
    void unloadRunMonitor() override;
    void openCalibrationFromBuild(QWidget* buildWindow) override;

    bool showResultsPrintOptions(const MonitorTimes& times, QWidget* parent) override;
    bool printRunResults(const MonitorTimes& times) override;
    bool writeTextRunResults(const MonitorTimes& times) override;
    bool writeNumericRunResults() override;
    void showReportFileError() override;
    void openWorkloadAnalysisPrintOptions(std::function<WorkloadAnalysisReportInput()> input,
                                          QWidget* parent) override;

    void showGrowthPage(ProcessorType kind, std::int16_t caller, bool rateCountEditable,
                        std::function<void(const std::string&)> rateCount) override;
    void hideGrowthScreen() override;
    void unloadGrowthScreen() override;

    std::unique_ptr<MultiImageRunHost> multiImageRunHost() override;
    bool reviewMultiImageLpars(int type, int processor) override;

  private:
    AppContext& app_;
};

} // namespace quellsim
