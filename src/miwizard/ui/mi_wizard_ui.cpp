#include "miwizard/ui/mi_wizard_ui.h"

#include <QComboBox>
#include <QWidget>

#include "reports/results_report_input.h"
#include "run/run_list.h"
#include "shell/app_context.h"
#include "shell/program_commands.h"
#include "shell/qt_user_port.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace {

// The wizard's windows around the core run. Reading images into the definition screens, the
// inclusion dialog, the single runs and the store through the definition screens are the
// multi-image Run's own; the rest are the wizard's sub-screens.
class QtMiWizardHost : public MiWizardHost {
  public:
    QtMiWizardHost(AppContext& app, QWidget& wizardScreen, QComboBox& rateCount)
        : app_(app), screen_(wizardScreen), rateCount_(rateCount),
          images_(app.commands->multiImageRunHost()) {}

    bool readImageModel() override { return images_->readImageModel(); }
    void showModelFileName() override { images_->showModelFileName(); }
    void showModelOnDefinitionScreens() override { images_->showModelOnDefinitionScreens(); }
    bool startSingleRun() override { return images_->startSingleRun(); }
    bool storeAndValidateModel() override { return images_->storeAndValidateModel(); }
    bool writeModelFile(const std::string& path) override { return images_->writeModelFile(path); }
    void showRunMonitor() override { images_->showRunMonitor(); }
    void unloadRunMonitor() override { images_->unloadRunMonitor(); }
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override {
        // The wizard's chooser names every processor type in the same blue.
        InclusionList shown = list;
        shown.processorTypeRed = false;
        return images_->chooseIncludedLpars(shown);
    }

    std::string enterGrowthPage(ProcessorType kind, bool rateCountEditable) override {
        app_.commands->showGrowthPage(kind, 2, rateCountEditable,
                                      [numgr = &rateCount_](const std::string& text) {
                                          numgr->setEditText(QString::fromStdString(text));
                                      });
        return rateCount_.currentText().toStdString();
    }

    bool reviewProcessorLpars(int type, int processor) override {
        app_.wizard.subScreenCancelled = 0;
        const bool confirmed = app_.commands->reviewMultiImageLpars(type, processor);
        if (!confirmed)
            app_.wizard.subScreenCancelled = 1;
        return confirmed;
    }

    bool choosePrintOptions() override {
        return app_.commands->showResultsPrintOptions(monitorTimesOf(app_.model, app_.run), nullptr);
    }
    void showWizardScreen() override {
        screen_.show();
        screen_.raise();
    }
    void hideWizardScreens() override {
        screen_.hide();
        app_.commands->hideGrowthScreen();
    }
    void runModelList() override { app_.commands->runModelList(); }
    bool deleteFile(const std::string& path) override { return deleteFileIfPresent(path); }

  private:
    AppContext& app_;
    QWidget& screen_;
    QComboBox& rateCount_;
    std::unique_ptr<MultiImageRunHost> images_;
};

} // namespace

MiWizardEnd runMultiImageWizardFromScreen(AppContext& app, QWidget& wizardScreen, QComboBox& rateCount,
                                          const MiWizardInputs& inputs) {
    QtMiWizardHost host(app, wizardScreen, rateCount);
    // The run's questions are the wizard's, whichever run monitor is in front meanwhile.
    MessageOwner owner(&wizardScreen);
    // The wizard stays open beside the images' runs: a click on it leaves their monitor in front.
    RunsStartedFrom from(app, &wizardScreen);
    MiWizardRecords records{app.model,  app.run,    app.runList, app.multiImage,
                            app.growth, app.wizard, *app.port};
    return RunMultiImageWizard(records, host, inputs);
}

} // namespace quellsim
