/*
 * Opens, refreshes and closes the model-build screens from the shell. The build command saves and
 * validates the model before it shows the build screen. Interval selection reads a CPU report file
 * into the date/time grid screen. Closing takes those screens down again. A screen that is already
 * open is brought to the front instead of being built again.
 */
#include "build/ui/build_flow.h"

#include <QTableWidget>

#include "build/ui/build2.h"
#include "build/ui/build_lpar_screen.h"
#include "build/ui/datimsel.h"
#include "build/ui/option_step.h"
#include "build/ui/wkldsel.h"
#include "common/text_file.h"
#include "screens/general/general_screens.h"
#include "shell/app_context.h"
#include "shell/model_commands.h"
#include "shell/screen_registry.h"

namespace quellsim {

namespace {

// Lines read of a CPU report file: the date/time grid stops at 998 intervals, so a longer file
// only has to show that it is longer.
constexpr std::size_t kMaxCpuReportLines = 4000;

// Showing alone can leave a window behind others, so it is also raised and given focus.
void bringForward(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void runBuildCommand(AppContext& app) {
    // A declined save prompt ends the command before the model is touched.
    if (!askSaveFirst(app, kOpenPromptTitle))
        return;
    SyncModelCounts(app);
    StoreAndValidateModel(app);
    // A validation status of 1 or more keeps the build screen hidden; the validation step reports
    // the problem itself.
    if (app.run.statusCode >= 1)
        return;
    bringForward(app.screens->get<Build2>());
}

void openIntervalSelection(AppContext& app, const QString& cpuReportFile, QWidget*) {
    // An open selection screen keeps its grid and the file is not read again.
    if (Datimsel* open = app.screens->find<Datimsel>()) {
        bringForward(open);
        return;
    }
    FileLines file;
    if (!cpuReportFile.isEmpty())
        file = readFileLines(cpuReportFile.toStdString(), kMaxCpuReportLines);
    Datimsel* screen = nullptr;
    if (!cpuReportFile.isEmpty() && file.ok()) {
        screen = app.screens->get<Datimsel>();
        // A grid that refuses the lines is unloaded so the registry keeps no empty screen. An
        // empty file name, a failed read and a refused file all end in the one message below.
        if (!screen->load(file.lines)) {
            app.screens->unload<Datimsel>();
            screen = nullptr;
        }
    }
    if (!screen) {
        app.port->message("File Error", "Error Reading CPU Report File..Press OK to Continue");
        return;
    }
    screen->showMaximized();
    screen->raise();
    screen->activateWindow();
}

void closeBuildScreens(AppContext& app) {
    if (!app.screens)
        return;
    // The two selection screens are closed, while the build screen is removed from the registry.
    if (Datimsel* d = app.screens->find<Datimsel>())
        d->close();
    if (Wkldsel* w = app.screens->find<Wkldsel>())
        w->close();
    app.screens->unload<Build2>();
}

} // namespace quellsim

namespace quellsim {

void openWorkloadSelection(AppContext& app, Build2& buildScreen) {
    (void)app;
    (void)buildScreen;
}

void runModelBuild(AppContext& app, Wkldsel& selection) {
    (void)app;
    (void)selection;
}

void openWorkloadAnalysisPrint(AppContext& app, Wkldsel& selection) {
    (void)app;
    (void)selection;
}

} // namespace quellsim
