/*
 * Implements the program commands by passing each one to the matching free function, always with
 * the same AppContext. The only logic added here is a check for missing screens, the choice of
 * screen type for an enum or processor type, and small adjustments to the growth page and the
 * configuration grid. The object keeps a reference to the context, so the context must outlive it.
 */
#include "mainwindow/ui/main_program_commands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "mainwindow/ui/model_commands.h"
#include "multiimage/ui/milpar.h"
#include "multiimage/ui/multi_image_ui.h"
#include "reports/ui/results_output.h"
#include "reports/ui/wprintquest.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_config_screen.h"
#include "screens/specialty/specialty_lpar_screen.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/app_context.h"
#include "shell/screen_registry.h"
#include "wizard/ui/ngrowth.h"

namespace quellsim {

bool MainProgramCommands::askSaveFirst(const std::string& title) {
    return quellsim::askSaveFirst(app_, title);
}

bool MainProgramCommands::readModelIntoScreens() {
    return quellsim::readModelIntoScreens(app_);
}

// Unlike readModelIntoScreens, this read is marked as the program's and keeps the model file as it
// is.
bool MainProgramCommands::readModelAsItStands() {
    return quellsim::readModelIntoScreens(app_, ModelReadBy::Program, ModelFileRewrite::Keep);
}

bool MainProgramCommands::saveModelAs() {
    return SaveModelAs(app_);
}

void MainProgramCommands::refreshCaptions(bool withXeta) {
    quellsim::refreshCaptions(app_, withXeta);
}

// Sets the general captions without XETA, then each specialty type's captions in turn; it does
// nothing when no screen registry is set.
void MainProgramCommands::refreshAllCaptions() {
    if (!app_.screens)
        return;
    quellsim::refreshCaptions(app_, false);
    setSpecialtyCaptions(app_, kXetaType);
    setSpecialtyCaptions(app_, kYotaType);
}

void MainProgramCommands::syncModelCounts() {
    SyncModelCounts(app_);
}

void MainProgramCommands::storeAndValidateModel() {
    StoreAndValidateModel(app_);
}

void MainProgramCommands::showModelOnDefinitionScreens(const ScreensToFill& screens) {
    quellsim::showModelOnDefinitionScreens(app_, screens);
}

void MainProgramCommands::showGeneralLparCount(int count) {
    showLparCountBox(app_, count);
}

namespace {

// When create is set, get is used and may load the screen; otherwise find is used, so a screen not
// yet loaded gives null.
template <class T> QWidget* screenOf(ScreenRegistry& screens, bool create) {
    return create ? static_cast<QWidget*>(screens.get<T>()) : screens.find<T>();
}

} // namespace

QWidget* MainProgramCommands::generalScreen(GeneralScreen screen, bool create) {
    if (!app_.screens)
        return nullptr;
    switch (screen) {
    case GeneralScreen::Configuration:
        return screenOf<Screen1s>(*app_.screens, create);
    case GeneralScreen::Workloads:
        return screenOf<Screen2s>(*app_.screens, create);
    case GeneralScreen::Lpars:
        return screenOf<Screen3s>(*app_.screens, create);
    }
    // Reached only for a value outside the three listed screens.
    return nullptr;
}

// Uses find, so asking never loads the configuration screen: with no registry, or with that screen
// not loaded, the result is nullopt.
std::optional<ProcessorRowText> MainProgramCommands::shownGeneralProcessor() {
    Screen1s* s1 = app_.screens ? app_.screens->find<Screen1s>() : nullptr;
    if (!s1)
        return std::nullopt;
    return ProcessorRowText{s1->cpudescr()->text().toStdString(), s1->cpuspeed()->text().toStdString(),
                            s1->numcpus()->currentText().toStdString()};
}

// tableRow counts from 1: row 3 puts the item at index 2 at the top of the grid, and 0 or a row
// past the last changes nothing.
void MainProgramCommands::showProcessorOnConfigurationGrid(int tableRow) {
    if (!app_.screens)
        return;
    // get loads the configuration screen if it is not already loaded.
    QTableWidget* grid = app_.screens->get<Screen1s>()->cputable();
    if (tableRow >= 1 && tableRow <= grid->rowCount())
        grid->scrollToItem(grid->item(tableRow - 1, 0), QAbstractItemView::PositionAtTop);
}

// Only screens already loaded are returned, and any type other than XETA or YOTA gives null.
QWidget* MainProgramCommands::loadedSpecialtyScreen(ProcessorType type, bool lpars) {
    if (!app_.screens)
        return nullptr;
    if (type == kXetaType)
        return lpars ? static_cast<QWidget*>(app_.screens->find<Xlparscr>()) : app_.screens->find<Xconfig>();
    if (type == kYotaType)
        return lpars ? static_cast<QWidget*>(app_.screens->find<Ylparscr>()) : app_.screens->find<Yconfig>();
    return nullptr;
}

int MainProgramCommands::workloadScreenFirstShown(ProcessorType type) {
    return quellsim::workloadScreenFirstShown(app_, type);
}

void MainProgramCommands::showWorkloadPathLength(ProcessorType type, int row, const std::string& text) {
    quellsim::showWorkloadPathLength(app_, type, row, text);
}

void MainProgramCommands::startSingleRun() {
    StartSingleRun(app_);
}

void MainProgramCommands::runModelList() {
    RunModelList(app_);
}

void MainProgramCommands::showRunMonitor() {
    bringRunMonitorForward(app_, false);
}

void MainProgramCommands::unloadRunMonitor() {
    quellsim::unloadRunMonitor(app_);
}

void MainProgramCommands::openCalibrationFromBuild(QWidget* buildWindow) {
    quellsim::openCalibrationFromBuild(app_, buildWindow);
}

bool MainProgramCommands::showResultsPrintOptions(const MonitorTimes& times, QWidget* parent) {
    return quellsim::showResultsPrintOptions(app_, times, parent);
}

// A failed print shows the printer error here, so callers only see the false result.
bool MainProgramCommands::printRunResults(const MonitorTimes& times) {
    if (quellsim::printRunResults(app_, times))
        return true;
    showPrinterError(app_);
    return false;
}

bool MainProgramCommands::writeTextRunResults(const MonitorTimes& times) {
    return quellsim::writeTextRunResults(app_, times);
}

bool MainProgramCommands::writeNumericRunResults() {
    return quellsim::writeNumericRunResults(app_);
}

void MainProgramCommands::showReportFileError() {
    quellsim::showReportFileError(app_);
}

void MainProgramCommands::openWorkloadAnalysisPrintOptions(std::function<WorkloadAnalysisReportInput()> input,
                                                           QWidget* parent) {
    quellsim::openWorkloadAnalysisPrintOptions(app_, std::move(input), parent);
}

// Does nothing without a registry; otherwise the growth screen is loaded if needed.
void MainProgramCommands::showGrowthPage(ProcessorType kind, std::int16_t caller, bool rateCountEditable,
                                         std::function<void(const std::string&)> rateCount) {
    if (!app_.screens)
        return;
    Ngrowth* growth = app_.screens->get<Ngrowth>();
    // The wrapper turns the QString into std::string and skips an empty callback, so the screen
    // can call it unconditionally.
    growth->onRateCount = [rateCount = std::move(rateCount)](const QString& text) {
        if (rateCount)
            rateCount(text.toStdString());
    };
    // The rate count field takes the caller's editable setting only while showKind fills the page.
    growth->numgr()->setEnabled(rateCountEditable);
    growth->showKind(kind, caller);
    // Switched back on afterwards, so the field's next use starts enabled whatever this caller
    // asked.
    growth->numgr()->setEnabled(true);
}

void MainProgramCommands::hideGrowthScreen() {
    if (app_.screens)
        if (Ngrowth* growth = app_.screens->find<Ngrowth>())
            growth->hide();
}

// Unlike hideGrowthScreen, this removes the growth screen from the registry.
void MainProgramCommands::unloadGrowthScreen() {
    if (app_.screens)
        app_.screens->unload<Ngrowth>();
}

// Each call makes a new host bound to the shared context; the caller owns it.
std::unique_ptr<MultiImageRunHost> MainProgramCommands::multiImageRunHost() {
    return std::make_unique<QtMultiImageHost>(app_);
}

bool MainProgramCommands::reviewMultiImageLpars(int type, int processor) {
    return reviewMultiImageLparTable(app_, type, processor);
}

} // namespace quellsim
