#include "multiimage/ui/multi_image_ui.h"

#include <QLineEdit>

#include "model/model_file.h"
#include "multiimage/ui/incllpar.h"
#include "multiimage/ui/milpar.h"
#include "multiimage/ui/multiim.h"
#include "shell/app_context.h"
#include "shell/program_commands.h"
#include "shell/screen_registry.h"
#include "shell/tool_window.h"

namespace quellsim {

void multiImageRunCommand(AppContext& app) {
    if (!app.screens)
        return;
    app.commands->syncModelCounts();
    app.run.monitorMinimized = 0;
    app.reportFiles.closeAll();
    Multiim* screen = app.screens->find<Multiim>();
    if (!screen) {
        screen = app.screens->get<Multiim>();
        // In front of the main window while the analyst works in it.
        makeToolWindow(screen, app, true);
        screen->onRun = [&app, screen] { runMultiImageFromScreen(app, *screen); };
    }
    screen->showMaximized();
    bringForward(screen);
}

MultiImageRunEnd runMultiImageFromScreen(AppContext& app, Multiim& screen) {
    QtMultiImageHost host(app);
    UserPort& port = *app.port;
    // The screen stays open, maximised, under the images' runs: a click on it leaves their
    // monitor in front.
    RunsStartedFrom from(app, &screen);
    return RunMultiImage(app.multiImage, app.model, app.run, port, host, screen.runInputs());
}

bool QtMultiImageHost::confirmReplaceEditedModel() {
    // Yes saves first; No goes on and lets the first image replace the edits.
    return app_.commands->askSaveFirst(kOpenPromptTitle);
}

bool QtMultiImageHost::readImageModel() {
    return app_.commands->readModelIntoScreens();
}

void QtMultiImageHost::showModelFileName() {
    app_.commands->refreshAllCaptions();
}

void QtMultiImageHost::showModelOnDefinitionScreens() {
    app_.commands->showModelOnDefinitionScreens();
}

bool QtMultiImageHost::startSingleRun() {
    app_.commands->startSingleRun();
    return app_.run.statusCode == 0;
}

bool QtMultiImageHost::reviewCombinedTable(int type) {
    return reviewMultiImageLparTable(app_, type);
}

bool QtMultiImageHost::storeAndValidateModel() {
    app_.commands->showModelOnDefinitionScreens();
    app_.commands->storeAndValidateModel();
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
    app_.commands->showRunMonitor();
}

void QtMultiImageHost::unloadRunMonitor() {
    app_.commands->unloadRunMonitor();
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
