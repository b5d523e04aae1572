#include "miwizard/ui/mi_wizard_ui.h"

#include <QComboBox>
#include <QWidget>

#include "multiimage/ui/milpar.h"
#include "multiimage/ui/multi_image_ui.h"
#include "reports/results_report_input.h"
#include "reports/ui/results_output.h"
#include "run/ui/run_control.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "wizard/ui/ngrowth.h"

namespace quellsim {

namespace {

// The wizard's windows around the core run. Reading images into the definition screens, the
// inclusion dialog, the single runs and the store through the definition screens are the
// multi-image Run's own; the rest are the wizard's sub-screens.
class QtMiWizardHost : public MiWizardHost {
  public:
    QtMiWizardHost(AppContext& app, QWidget& wizardScreen, QComboBox& rateCount)
        : app_(app), screen_(wizardScreen), rateCount_(rateCount), images_(app) {}

    bool readImageModel() override { return images_.readImageModel(); }
    void showModelFileName() override { images_.showModelFileName(); }
    void showRunTime() override { images_.showRunTime(); }
    bool startSingleRun() override { return images_.startSingleRun(); }
    bool storeAndValidateModel() override { return images_.storeAndValidateModel(); }
    bool writeModelFile(const std::string& path) override { return images_.writeModelFile(path); }
    void showRunMonitor() override { images_.showRunMonitor(); }
    void unloadRunMonitor() override { images_.unloadRunMonitor(); }
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override {
        // The wizard's chooser names every processor type in the same blue.
        InclusionList shown = list;
        shown.processorTypeRed = false;
        return images_.chooseIncludedLpars(shown);
    }

    std::string enterGrowthPage(LparKind kind, bool rateCountEditable) override {
        if (app_.screens) {
            Ngrowth* growth = app_.screens->get<Ngrowth>();
            growth->onRateCount = [numgr = &rateCount_](const QString& text) { numgr->setEditText(text); };
            growth->numgr()->setEnabled(rateCountEditable);
            growth->showKind(kind, 2);
            growth->numgr()->setEnabled(true);
        }
        return rateCount_.currentText().toStdString();
    }

    bool reviewProcessorLpars(int type, int processor) override {
        MultiImageLparScreen lpars(app_, type);
        if (processor > 0)
            lpars.showProcessorNumber(processor);
        lpars.fillPage(1);
        app_.wizard.subScreenCancelled = 0;
        lpars.exec();
        if (lpars.cancelled())
            app_.wizard.subScreenCancelled = 1;
        return !lpars.cancelled();
    }

    bool choosePrintOptions() override {
        return showResultsPrintOptions(app_, monitorTimesOf(app_.model, app_.run), nullptr);
    }
    void showWizardScreen() override {
        screen_.show();
        screen_.raise();
    }
    void hideWizardScreens() override {
        screen_.hide();
        if (app_.screens)
            if (Ngrowth* growth = app_.screens->find<Ngrowth>())
                growth->hide();
    }
    void runModelList() override { RunModelList(app_); }
    bool deleteFile(const std::string& path) override { return deleteFileIfPresent(path); }

  private:
    AppContext& app_;
    QWidget& screen_;
    QComboBox& rateCount_;
    QtMultiImageHost images_;
};

} // namespace

MiWizardEnd runMultiImageWizardFromScreen(AppContext& app, QWidget& wizardScreen, QComboBox& rateCount,
                                          const MiWizardInputs& inputs) {
    QtMiWizardHost host(app, wizardScreen, rateCount);
    MiWizardRecords records{app.model,  app.run,    app.runList, app.multiImage,
                            app.growth, app.wizard, *app.port};
    return RunMultiImageWizard(records, host, inputs);
}

} // namespace quellsim
