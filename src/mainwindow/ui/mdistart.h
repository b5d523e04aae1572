#pragma once

#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "shell/screen_scale.h"

class QAction;
class QMdiArea;

namespace quellsim {

struct AppContext;
class FileDialogPort;
class FolderWaitDisplay;
class ProgramCommands;
class MainWindowStates;
class ScreenRegistry;
class UserPort;

// Where the program finds itself and how it talks to the user. Every field may stay empty:
// the program folder is then the folder of the executable, the data folder the installed
// one beside it, and messages and dialogs are the real ones. Tests fill them in.
struct StartupOptions {
    std::filesystem::path programFolder;
    std::filesystem::path dataFolder;
    UserPort* port = nullptr;
    FileDialogPort* fileDialogs = nullptr;
    // The screen to lay the windows out for; the screen the window is on when not given.
    std::optional<ScreenArea> screen;
};

// The main window: a multiple-document frame whose children are the definition screens,
// with the program's menu bar. Creating it starts the program up: the screen scale, the
// help text and processor table, "default.sim" from the program folder (or the built-in
// model) and the configuration screen maximised in front.
class Mdistart : public QMainWindow {
    Q_OBJECT
  public:
    explicit Mdistart(StartupOptions options = {}, QWidget* parent = nullptr);
    ~Mdistart() override;

    AppContext& app() { return *app_; }
    QMdiArea* mdiArea() const { return mdi_; }

    // The recent-file items show the list kept in the shared context.
    void refreshRecentFiles();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void startUp(const std::optional<ScreenArea>& screen);
    void quitCommand();
    void endProgram();
    void toggleExpandedTab();
    void showScreenItem(int which);
    void showMerge();
    void showExtract();

    std::unique_ptr<AppContext> app_;
    std::unique_ptr<UserPort> ownPort_;
    std::unique_ptr<FileDialogPort> ownDialogs_;
    std::unique_ptr<MainWindowStates> states_;
    std::unique_ptr<ScreenRegistry> registry_;
    std::unique_ptr<ProgramCommands> commands_;
    std::unique_ptr<FolderWaitDisplay> folderWait_;
    QMdiArea* mdi_ = nullptr;
    std::vector<QAction*> recentItems_;
    QAction* expandedTab_ = nullptr;
    bool ending_ = false;
};

} // namespace quellsim
