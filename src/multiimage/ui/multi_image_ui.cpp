#include "multiimage/ui/multi_image_ui.h"

#include <QLineEdit>

#include "mainwindow/model_commands.h"
#include "model/model_file.h"
#include "multiimage/ui/incllpar.h"
#include "multiimage/ui/milpar.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"

namespace quellsim {

void multiImageRunCommand(AppContext& app) {
    if (!app.screens)
        return;
    SyncModelCounts(app);
    app.run.monitorMinimized = 0;
    app.reportFiles.closeAll();
    Multiim* screen = app.screens->find<Multiim>();
    if (!screen) {
        screen = app.screens->get<Multiim>();
        screen->onRun = [&app, screen] { runMultiImageFromScreen(app, *screen); };
    }
    screen->showMaximized();
    screen->raise();
    screen->activateWindow();
}

MultiImageRunEnd runMultiImageFromScreen(AppContext& app, Multiim& screen) {
    QtMultiImageHost host(app);
    UserPort& port = *app.port;
    return RunMultiImage(app.multiImage, app.model, app.run, port, host, screen.runInputs());
}

bool QtMultiImageHost::confirmReplaceEditedModel() {
    // Yes saves first; No goes on and lets the first image replace the edits.
    return askSaveFirst(app_, kOpenPromptTitle);
}

bool QtMultiImageHost::readImageModel() {
    return readModelIntoScreens(app_);
}

void QtMultiImageHost::showModelFileName() {
    if (!app_.screens)
        return;
    refreshCaptions(app_, false);
    const QString name = QString::fromStdString(app_.model.fileName);
    const char* screens[3] = {"Configuration", "Workload", "LPAR"};
    const char* types[3] = {"", "XETA", "YOTA"};
    for (int type : {kXetaType, kYotaType}) {
        QWidget* windows[3] = {specialtyConfigScreen(app_, type), specialtyWorkloadScreen(app_, type),
                               specialtyLparScreen(app_, type)};
        for (int i = 0; i < 3; ++i)
            if (windows[i])
                windows[i]->setWindowTitle(
                    QString("%1 %2 Screen  Config Filename = ").arg(types[type], screens[i]) + name);
    }
}

void QtMultiImageHost::showRunTime() {
    if (app_.screens)
        app_.screens->get<Screen1s>()->totime()->setText("50");
}

bool QtMultiImageHost::startSingleRun() {
    StartSingleRun(app_);
    return app_.run.statusCode == 0;
}

bool QtMultiImageHost::reviewCombinedTable(int type) {
    MultiImageLparScreen screen(app_, type);
    screen.fillPage(1);
    screen.exec();
    return !screen.cancelled();
}

bool QtMultiImageHost::storeAndValidateModel() {
    FillXetaConfigurationScreen(app_);
    FillYotaConfigurationScreen(app_);
    FillConfigurationScreen(app_);
    FillLparScreenPage(app_, 1);
    StoreAndValidateModel(app_);
    return app_.run.statusCode == 0;
}

bool QtMultiImageHost::writeModelFile(const std::string& path) {
    if (auto error = quellsim::writeModelFile(app_.model, path)) {
        app_.port->message("File Error", "Model Not Saved as " + path + "\n" + *error);
        return false;
    }
    return true;
}

void QtMultiImageHost::showRunMonitor() {
    runMonitor(app_)->show();
}

void QtMultiImageHost::unloadRunMonitor() {
    quellsim::unloadRunMonitor(app_);
}

std::vector<bool> QtMultiImageHost::chooseIncludedLpars(const InclusionList& list) {
    Incllpar* dialog = app_.screens ? app_.screens->get<Incllpar>() : nullptr;
    if (!dialog)
        return std::vector<bool>(list.names.size(), false);
    dialog->fill(list);
    // Closed by its close box instead of OK: none of the list's LPARs is chosen.
    if (dialog->exec() != QDialog::Accepted)
        return std::vector<bool>(list.names.size(), false);
    return dialog->choices();
}

} // namespace quellsim
