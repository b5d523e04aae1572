#include "mainwindow/ui/mdistart.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcutEvent>
#include <algorithm>
#include <utility>

#include "extract/ui/extract_screen.h"
#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/engine_start.h"
#include "mainwindow/ui/folder_wait_display.h"
#include "mainwindow/ui/main_program_commands.h"
#include "mainwindow/ui/main_window_states.h"
#include "mainwindow/ui/merge.h"
#include "mainwindow/ui/model_commands.h"
#include "mainwindow/ui/run_menu.h"
#include "model/default_model.h"
#include "model/two_path_read.h"
#include "modelbuild/ui/build_flow.h"
#include "screens/general/edit_commands.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/file_dialogs.h"
#include "shell/helpform.h"
#include "shell/qt_user_port.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_scale.h"
#include "shell/tool_window.h"

namespace quellsim {

namespace fs = std::filesystem;

namespace {

struct Item {
    const char* name;
    const char* caption;
};

// The Help menu's categories: item, caption, the key of the category it shows.
struct HelpItem {
    const char* name;
    const char* caption;
    const char* key;
};
constexpr HelpItem kHelpItems[] = {
    {"mnuh1", "Configuration Help", "CONFIGUR"},  {"mnuh2", "Workloads Help", "WORKLOAD"},
    {"mnuh3", "LPAR Help", "LPAR INP"},           {"mnxhelp", "XETAs Help", "XETAs In"},
    {"mnyhlp", "YOTAs Help", "YOTAs In"},         {"mnehlp", "Edit Help", "Edit Hel"},
    {"mnurhelp", "Run Options Help", "RUN MENU"}, {"mnehelp", "Extract Help", "Extract "},
    {"mnubuild", "Build Help", "Build Fu"},       {"mnuview", "View Help", "View Opt"},
    {"mnuhr", "Output Help", "OUTPUT R"},
};

QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction* addItem(QWidget* menu, const char* name, const char* caption, bool enabled = true) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setEnabled(enabled);
    menu->addAction(action);
    return action;
}

// Edit and Extract share their Alt letter, E. The toolkit, left to itself, goes from one of the two to
// the other at each Alt+E, whatever came in between but another Alt letter: the Edit menu closed by
// Escape or by Copy, the next Alt+E opened the extraction screen, and Enter typed after it went there.
// Alt+E opens the Edit menu; with that menu open, however it was opened, or switched off (the
// configuration screen in front), the extraction screen. The menu closes as Alt goes down, before the
// E comes: it was open as Alt went down, unless Alt has come up since. Alt held down from before a
// menu opened closes nothing, and while a menu is open the menu bar's Alt letters are off: the E comes
// as a key like any other, to the open menu, or, typed before the menu took the keys, to the window
// under it. A menu with no command of that letter passes it on to the menu bar.
class EditOrExtractKey : public QObject {
  public:
    EditOrExtractKey(QMenuBar* bar, QMenu* edit, QAction* extract)
        : QObject(bar), bar_(bar), edit_(edit), extract_(extract) {
        // On the application: it sees the menu bar's and the menu's events, and Alt let go anywhere.
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        switch (type) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                if (watched == edit_)
                    altWithMenuOpen_ = true;
                return false;
            }
            if (key->keyCombination() != (Qt::ALT | Qt::Key_E))
                return false;
            // Alt held down over the E that opened the Edit menu.
            if (edit_->isVisible())
                return openExtraction();
            // Alt held down over another menu's letter: that menu passes the E on.
            return watched == bar_ && editOrExtract();
        }
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
                altWithMenuOpen_ = false;
            return false;
        case QEvent::Shortcut:
            return watched == bar_ &&
                   static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::ALT | Qt::Key_E) &&
                   editOrExtract();
        default:
            return false;
        }
    }

  private:
    bool editOrExtract() {
        if (altWithMenuOpen_ || !edit_->menuAction()->isEnabled())
            return openExtraction();
        // As the menu's own Alt letter opens it: its first command chosen, for Enter.
        bar_->setActiveAction(edit_->menuAction());
        const QList<QAction*> commands = edit_->actions();
        const auto first = std::find_if(commands.begin(), commands.end(),
                                        [](const QAction* a) { return a->isEnabled() && !a->isSeparator(); });
        if (first != commands.end())
            edit_->setActiveAction(*first);
        return true;
    }

    bool openExtraction() {
        altWithMenuOpen_ = false;
        edit_->hide();
        extract_->trigger();
        return true;
    }

    QMenuBar* bar_;
    QMenu* edit_;
    QAction* extract_;
    bool altWithMenuOpen_ = false;
};

fs::path executableFolder() {
    return fs::path(QCoreApplication::applicationDirPath().toStdString());
}

} // namespace

Mdistart::Mdistart(StartupOptions options, QWidget* parent)
    : QMainWindow(parent), app_(std::make_unique<AppContext>()) {
    setObjectName("mdistart");
    setWindowTitle("Maradyne Solvane Quellsim for Quorix V3.2.15");
    useKeyboardRules();
    keepGrowingWindowsOnScreen();
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiArea");
    setCentralWidget(mdi_);

    AppContext& app = *app_;
    app.programFolder = options.programFolder.empty() ? executableFolder() : options.programFolder;
    app.dataFolder = options.dataFolder.empty() ? defaultDataFolder(app.programFolder) : options.dataFolder;
    if (options.port) {
        app.port = options.port;
    } else {
        ownPort_ = std::make_unique<QtUserPort>(this);
        app.port = ownPort_.get();
    }
    if (options.fileDialogs) {
        app.fileDialogs = options.fileDialogs;
    } else {
        ownDialogs_ = std::make_unique<QtFileDialogs>(this);
        app.fileDialogs = ownDialogs_.get();
    }
    registry_ = std::make_unique<ScreenRegistry>(app, mdi_);
    app.screens = registry_.get();
    commands_ = std::make_unique<MainProgramCommands>(app);
    app.commands = commands_.get();
    app.quitProgram = [this] { quitCommand(); };
    // Every save of the program shows its waits for a folder over this window.
    folderWait_ = std::make_unique<FolderWaitDisplay>(this);

    buildMenus();
    startUp(options.screen);
}

Mdistart::~Mdistart() {
    // The screens and tool windows refer to the shared context: they go before it does.
    if (Merge* merge = registry_->find<Merge>())
        delete merge;
    if (Extract* extract = registry_->find<Extract>())
        delete extract;
    // The definition screens go with the work area: the field that has the focus as they go runs
    // no leaving rule (the LPAR count box's would bring up the LPAR screen in an area half gone).
    for (FieldConventions* field : mdi_->findChildren<FieldConventions*>())
        field->blockSignals(true);
    delete mdi_;
    mdi_ = nullptr;
}

void Mdistart::buildMenus() {
    QMenuBar* bar = menuBar();
    AppContext& app = *app_;

    // The items a run switches off: those that start a run, read or build a model, or end the
    // program.
    std::vector<QAction*> lockedByRun;

    QMenu* file = addMenu(bar, "mnfile", "&File");
    QAction* open = addItem(file, "mnopen", "&Open");
    lockedByRun.push_back(open);
    connect(open, &QAction::triggered, this, [this] {
        OpenModel(*app_);
        refreshRecentFiles();
    });
    connect(addItem(file, "mnsave", "&Save"), &QAction::triggered, this, [this] { SaveModel(*app_); });
    connect(addItem(file, "mnas", "Save &As"), &QAction::triggered, this, [this] {
        SaveModelAs(*app_);
        refreshRecentFiles();
    });
    // The line over the recent files is a separator: as an item of its own its underscores stood
    // at the foot of a row that was otherwise empty.
    addItem(file, "mnrecent", "", false)->setSeparator(true);
    for (int i = 0; i < kRecentFileItems; ++i) {
        QAction* recent = addItem(file, qPrintable(QString("mnfname_%1").arg(i)), "");
        recent->setProperty("index", i);
        recent->setCheckable(true);
        recent->setVisible(false);
        recentItems_.push_back(recent);
        lockedByRun.push_back(recent);
        connect(recent, &QAction::triggered, this, [this, i] {
            OpenRecentModel(*app_, i);
            refreshRecentFiles();
        });
    }
    // Other windows change the list too (Save As from another screen), or its check mark (the
    // model a run list leaves loaded).
    connect(file, &QMenu::aboutToShow, this, &Mdistart::refreshRecentFiles);

    QMenu* run = addMenu(bar, "mnrun", "&Run");
    for (const Item& item : {Item{"mnsrun", "&Single Run"}, Item{"mnmrun", "&Multiple Run"},
                             Item{"mnucalib", "&Calibration Run"}, Item{"mnuwiz", "&Run Wizard"},
                             Item{"mnumi", "Multi &Image Run"}, Item{"mnmiwiz", "Multi Image Run Wizard"}})
        lockedByRun.push_back(addItem(run, item.name, item.caption));
    connectRunMenu(*run, app, this);

    connect(addItem(bar, "mnscr1", "&Configuration"), &QAction::triggered, this,
            [this] { showScreenItem(1); });
    connect(addItem(bar, "mnscr2", "&Workloads"), &QAction::triggered, this, [this] { showScreenItem(2); });
    connect(addItem(bar, "mnscr3", "&LPAR"), &QAction::triggered, this, [this] { showScreenItem(3); });

    // The XETA and YOTA menus: configuration, workload and LPAR screens of the type.
    struct SpecialtyMenu {
        const char* menu;
        const char* caption;
        Item items[3];
        int type;
    };
    const SpecialtyMenu specialtyMenus[] = {
        {"mnxetas",
         "&XETAs",
         {{"mnxConfig", "&XConfiguration"}, {"mnXWklds", "&XWorkloads"}, {"mnXLPARs", "XLPARs"}},
         1},
        {"mnyotas",
         "&YOTAS",
         {{"mnYconfig", "&YConfiguration"}, {"mnYWklds", "&YWorkloads"}, {"mnylpars", "YLPARs"}},
         2},
    };
    for (const SpecialtyMenu& m : specialtyMenus) {
        QMenu* menu = addMenu(bar, m.menu, m.caption);
        const int type = m.type;
        connect(addItem(menu, m.items[0].name, m.items[0].caption), &QAction::triggered, this,
                [this, type] { showSpecialtyConfiguration(*app_, type); });
        connect(addItem(menu, m.items[1].name, m.items[1].caption), &QAction::triggered, this,
                [this, type] { showSpecialtyWorkloads(*app_, type); });
        connect(addItem(menu, m.items[2].name, m.items[2].caption), &QAction::triggered, this,
                [this, type] { showSpecialtyLpars(*app_, type); });
    }

    QMenu* edit = addMenu(bar, "mnedit", "&Edit");
    for (const auto& [item, command] : {std::pair{Item{"mncopy", "Copy"}, EditCommand::Copy},
                                        std::pair{Item{"mncut", "Cut"}, EditCommand::Cut},
                                        std::pair{Item{"mninsert", "Insert"}, EditCommand::Insert}}) {
        connect(addItem(edit, item.name, item.caption), &QAction::triggered, this, [this, command = command] {
            // The commands act on what the child window in front shows.
            QMdiSubWindow* front = mdi_->currentSubWindow();
            const QString active = front && front->widget() ? front->widget()->objectName() : objectName();
            runEditCommand(*app_, command, active);
        });
    }

    QAction* extract = addItem(bar, "mnextract", "&Extract");
    connect(extract, &QAction::triggered, this, &Mdistart::showExtract);
    new EditOrExtractKey(bar, edit, extract);
    QAction* build = addItem(bar, "mnbuild", "&Build");
    lockedByRun.push_back(build);
    connect(build, &QAction::triggered, this, [this] { runBuildCommand(*app_); });
    connect(addItem(bar, "mnmerge", "&Merge"), &QAction::triggered, this, &Mdistart::showMerge);

    QMenu* view = addMenu(bar, "mnview", "&View");
    expandedTab_ = addItem(view, "mntab", "&Expanded Tab");
    expandedTab_->setCheckable(true);
    connect(expandedTab_, &QAction::triggered, this, &Mdistart::toggleExpandedTab);

    QAction* quit = addItem(bar, "mnquit", "&Quit");
    lockedByRun.push_back(quit);
    connect(quit, &QAction::triggered, this, &Mdistart::quitCommand);

    QMenu* help = addMenu(bar, "mnuhelp", "&Help");
    connect(addItem(help, "mnabout", "About QLS"), &QAction::triggered, this, [this] { showAboutBox(this); });
    for (const HelpItem& item : kHelpItems) {
        const std::string key = item.key;
        connect(addItem(help, item.name, item.caption), &QAction::triggered, this,
                [this, key] { showHelpCategory(*app_, key, this); });
    }

    states_ = std::make_unique<MainWindowStates>(app, *this, std::move(lockedByRun), edit->menuAction());
    app.commandStates = states_.get();
}

void Mdistart::startUp(const std::optional<ScreenArea>& given) {
    AppContext& app = *app_;
    app.view.expandedTab = 0;

    ScreenArea area;
    if (given) {
        area = *given;
    } else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        const QRect available = screen->availableGeometry();
        area = {static_cast<double>(geometry.width()), static_cast<double>(geometry.height()),
                static_cast<double>(available.width()), static_cast<double>(available.height()),
                screen->logicalDotsPerInchX()};
    }
    app.scale = screenScaleFor(area);
    app.model.workloadLimit = workloadLimitFor(screenWidthTwips(area.width, area.dpi));
    app.workloadClipboard.full = 0;
    app.lparClipboard.full = 0;
    app.multiplier.lastFactor = 1.0;
    app.rows.workload = -1;
    app.rows.lpar = -1;

    const fs::path startFolder = QDir::currentPath().toStdString();
    readHelpTextFile(app.help, startFolder, app.dataFolder, *app.port);
    readProcessorTableFile(app.processors, startFolder, app.dataFolder, *app.port);
    startEngine();

    app.recent.count = 0;
    QDir::setCurrent(QString::fromStdString(app.programFolder.string()));
    app.model.fileName = (app.programFolder / "default.sim").string();
    if (!readModelIntoScreens(app, ModelReadBy::User)) {
        SetUpDefaultModel(app.model);
        showModelOnDefinitionScreens(app);
        app.model.changed = 0;
    }
    app.screens->get<Screen1s>()->loadProcessorGrid();
    app.picker.directoryChosen = 0;
    refreshCaptions(app, true);
    refreshRecentFiles();
    showDefinitionScreen(app.screens->get<Screen1s>(), true);
}

void Mdistart::refreshRecentFiles() {
    const RecentFiles& recent = app_->recent;
    for (int i = 0; i < kRecentFileItems; ++i) {
        QAction* item = recentItems_[static_cast<std::size_t>(i)];
        // A "&" in a path is doubled so the menu shows it instead of taking it for a shortcut.
        item->setText(QString::fromStdString(recent.captions[i]).replace('&', "&&"));
        item->setVisible(recent.visible(i));
        item->setChecked(recent.checked[i]);
    }
}

void Mdistart::showScreenItem(int which) {
    AppContext& app = *app_;
    if (which == 1) {
        showDefinitionScreen(app.screens->get<Screen1s>(), true);
        return;
    }
    SyncModelCounts(app);
    if (which == 2) {
        if (app.model.configuration.lparRows == 0)
            app.model.configuration.lparRows = 1;
        showDefinitionScreen(app.screens->get<Screen2s>(), true);
    } else {
        showDefinitionScreen(app.screens->get<Screen3s>(), true);
    }
}

void Mdistart::showMerge() {
    // A tool window like the run wizards: in front of the main window, below its menu bar.
    showToolWindow(app_->screens->get<Merge>(), *app_);
}

void Mdistart::showExtract() {
    // A window of its own, opened maximised the first time; later it comes back as it was left.
    Extract* extract = app_->screens->find<Extract>();
    if (!extract) {
        extract = app_->screens->get<Extract>();
        // In front of the main window while the analyst works in it.
        makeToolWindow(extract, *app_, true);
        // Restored from maximised, it stands within the screen, below the menu bar where it fits
        // there: its design is larger than a screen.
        fitWindowToScreen(extract, app_->scale);
        placeBelowMenuBar(extract);
        extract->showMaximized();
    }
    bringForward(extract);
}

void Mdistart::toggleExpandedTab() {
    AppContext& app = *app_;
    const bool on = app.view.expandedTab != 1;
    expandedTab_->setChecked(on);
    app.view.expandedTab = on ? 1 : 0;
    applyExpandedTab(app, on);
    app.port->message("Tab Key", on ? "Expanded Tab Function Turned On" : "Expanded Tab Function Turned Off");
}

void Mdistart::quitCommand() {
    if (ending_ || !askSaveFirst(*app_, kQuitPromptTitle))
        return;
    endProgram();
}

void Mdistart::endProgram() {
    ending_ = true;
    app_->reportFiles.closeAll();
    QApplication::closeAllWindows();
    close();
    QCoreApplication::quit();
}

void Mdistart::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The close box does what Quit does: the same prompt, and Cancel keeps the program open.
    if (!askSaveFirst(*app_, kQuitPromptTitle)) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

} // namespace quellsim
