#include "mainwindow/ui/model_commands.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <fstream>

#include "model/model_file.h"
#include "model/model_names.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/app_context.h"
#include "shell/file_dialogs.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace fs = std::filesystem;

namespace {

std::string currentFolder() {
    return QDir::toNativeSeparators(QDir::currentPath()).toStdString();
}

// The folder a dialog starts in: the folder chosen last anywhere, made current, or else the
// current folder.
std::string dialogStartFolder(AppContext& app) {
    if (app.picker.directoryChosen == 1)
        QDir::setCurrent(QString::fromStdString(app.picker.lastDirectory));
    return currentFolder();
}

// After a dialog: the chosen file's folder becomes the current and the last chosen folder.
void rememberDialogFolder(AppContext& app, const std::string& chosen) {
    const fs::path folder = fs::path(chosen).parent_path();
    if (!folder.empty())
        QDir::setCurrent(QString::fromStdString(folder.string()));
    app.picker.lastDirectory = currentFolder();
    app.picker.directoryChosen = 1;
}

// Asked of the name only: opening it would wait for ever on a FIFO. A name that is not a regular
// file is refused by the save itself, with its message.
bool fileExists(const std::string& name) {
    std::error_code ec;
    return fs::exists(fs::path(name), ec);
}

void reportWriteFailure(AppContext& app, const std::string& name, const std::string& error) {
    app.port->message("File Error", "Model Not Saved as " + name + "\n" + error);
}

} // namespace

void showModelOnDefinitionScreens(AppContext& app, const ScreensToFill& screens) {
    const std::int16_t changed = app.model.changed;
    // A row chosen on a screen belonged to the model gone. A refill of the same model, changed by
    // another window, keeps the rows chosen: each still names the row it named.
    if (screens.modelReplaced) {
        app.rows.workload = -1;
        app.rows.lpar = -1;
    }
    if (screens.configuration)
        FillConfigurationScreen(app);
    if (screens.workloads)
        FillWorkloadScreenPage(app, 1);
    if (screens.lparsFrom > 0)
        FillLparScreenPage(app, screens.lparsFrom);
    if (screens.xeta)
        FillXetaConfigurationScreen(app);
    if (screens.yota)
        FillYotaConfigurationScreen(app);
    app.model.changed = changed;
    if (screens.modelReplaced && app.screens)
        if (QMdiArea* area = app.screens->mdiArea())
            showAnotherModel(area);
}

void refreshCaptions(AppContext& app, bool withXeta) {
    if (!app.screens)
        return;
    const QString name = QString::fromStdString(app.model.fileName);
    app.screens->get<Screen1s>()->setWindowTitle("Configuration Screen (1 of 3)  Config Filename = " + name);
    app.screens->get<Screen2s>()->setWindowTitle("Workloads Screen (2 of 3)  Config Filename = " + name);
    app.screens->get<Screen3s>()->setWindowTitle("LPAR Screen (3 of 3)  Config Filename = " + name);
    if (withXeta)
        setXetaCaptions(app);
}

bool readModelIntoScreens(AppContext& app, ModelReadBy by, ModelFileRewrite rewrite) {
    const ModelReadResult result = ReadModelFile(app.model, *app.port, rewrite == ModelFileRewrite::Rewrite);
    app.run.statusCode = result.statusCode();
    if (!result.ok)
        return false;
    showModelOnDefinitionScreens(app);
    app.model.changed = 0;
    if (by == ModelReadBy::User)
        noteModelRead(app.recent, app.model, app.programFolder);
    else
        app.recent.markLoaded(app.model.fileName);
    return true;
}

bool askSaveFirst(AppContext& app, const std::string& title) {
    if (app.model.changed != 1)
        return true;
    const Answer answer = app.port->message(title, kSavePromptText, MessageButtons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes && !SaveModelAs(app))
        return false;
    app.model.changed = 0;
    return true;
}

bool SaveModelAs(AppContext& app) {
    SyncModelCounts(app);
    const std::string start = dialogStartFolder(app);
    const std::string oldName = app.model.fileName;
    std::optional<std::string> chosen =
        app.fileDialogs ? app.fileDialogs->saveModelFile(start, app.model.fileName) : std::nullopt;
    if (!chosen || chosen->empty())
        return false;
    rememberDialogFolder(app, *chosen);
    // The model takes the new name only once it is written under it: a Save As that stops on
    // the way (a failed check, No to replacing, a failed write) leaves the name it had, so a
    // later Save cannot overwrite a file the user never saved to.
    const std::string name = matchExtensionCase(completeSaveAsName(*chosen, app.model.previousFileName));

    StoreAndValidateModel(app);
    if (app.run.statusCode > 0) {
        app.reportFiles.closeAll();
        return false;
    }

    if (name != oldName && fileExists(name)) {
        if (app.port->message("File Save", replaceFileQuestion(name), MessageButtons::YesNo) == Answer::No)
            return false;
    }
    if (auto error = writeModelFile(app.model, name)) {
        reportWriteFailure(app, name, *error);
        return false;
    }
    app.model.fileName = name;
    if (app.model.fileName == "default.sim")
        app.model.fileName = (app.programFolder / "default.sim").string();
    noteModelSaved(app.recent, app.model.fileName);
    app.port->message("Save Model", "Model Successfully Saved as " + app.model.fileName);
    refreshCaptions(app, true);
    return true;
}

bool SaveModel(AppContext& app) {
    SyncModelCounts(app);
    StoreAndValidateModel(app);
    if (app.run.statusCode >= 1) {
        app.reportFiles.closeAll();
        return false;
    }
    if (auto error = writeModelFile(app.model, app.model.fileName)) {
        reportWriteFailure(app, app.model.fileName, *error);
        return false;
    }
    app.port->message("Save Model", "Model Successfully Saved as " + app.model.fileName);
    return true;
}

void OpenModel(AppContext& app) {
    app.recent.suppressAdd = 0;
    if (!askSaveFirst(app, kOpenPromptTitle))
        return;
    const std::string start = dialogStartFolder(app);
    std::optional<std::string> chosen =
        app.fileDialogs ? app.fileDialogs->openModelFile(start) : std::nullopt;
    if (!chosen)
        return;
    rememberDialogFolder(app, *chosen);
    app.model.previousFileName = app.model.fileName;
    app.model.fileName = matchExtensionCase(completeOpenName(*chosen, app.model.previousFileName));
    if (!readModelIntoScreens(app, ModelReadBy::User))
        app.model.fileName = app.model.previousFileName;
    refreshCaptions(app, false);
    if (app.screens)
        showDefinitionScreen(app.screens->get<Screen1s>(), false);
    app.model.changed = 0;
}

void OpenRecentModel(AppContext& app, int index) {
    if (index < 0 || index >= kRecentFileItems)
        return;
    app.recent.suppressAdd = 1;
    if (!askSaveFirst(app, kOpenPromptTitle))
        return;
    app.model.previousFileName = app.model.fileName;
    app.model.fileName =
        matchExtensionCase(completeOpenName(app.recent.captions[index], app.model.previousFileName));
    if (!readModelIntoScreens(app, ModelReadBy::User))
        app.model.fileName = app.model.previousFileName;
    refreshCaptions(app, true);
    if (app.screens)
        showDefinitionScreen(app.screens->get<Screen1s>(), false);
}

} // namespace quellsim
