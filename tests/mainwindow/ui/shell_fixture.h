#pragma once
// A started program for widget tests: the real main window, in a temporary program folder
// with its own data folder, talking to the user through scripts.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>

#include "mainwindow/ui/mdistart.h"
#include "shell/app_context.h"
#include "shell/file_dialogs.h"
#include "shell/screen_registry.h"
#include "support/qt_print.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

// File dialogs answered from a script: each entry is the name chosen, or no value for Cancel.
class ScriptedFileDialogs : public FileDialogPort {
  public:
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> startFolders;
    std::vector<std::string> proposedNames;
    int opens = 0;
    int saves = 0;

    std::optional<std::string> openModelFile(const std::string& startFolder) override {
        ++opens;
        startFolders.push_back(startFolder);
        return next();
    }
    std::optional<std::string> saveModelFile(const std::string& startFolder,
                                             const std::string& proposed) override {
        ++saves;
        startFolders.push_back(startFolder);
        proposedNames.push_back(proposed);
        return next();
    }

  private:
    std::optional<std::string> next() {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        oldCurrent = QDir::currentPath();
        root = std::filesystem::path(temp.path().toStdString());
        programFolder = root / "bin";
        dataFolder = root / "share";
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(dataFolder);
        // A small help text and processor table of our own in the data folder.
        writeFile(dataFolder / "QLSMOD.HLP",
                  "<cat\r\nCONFIGUR Configuration screen\r\nThe configuration line.\r\n"
                  "<cat\r\nMerge Fi Merge\r\nMerging text files.\r\n");
        writeFile(dataFolder / "CPUMIPSZ.DAT", "Q118-K40           1     63.0\r\n");
        // Tests start the program from a folder that holds no data files.
        QDir::setCurrent(QString::fromStdString(root.string()));
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(oldCurrent);
    }

    // On `screen` when given, else on the screen the window is on.
    Mdistart& start(std::optional<ScreenArea> screen = std::nullopt) {
        UserPort* messages = realMessageBoxes ? nullptr : &port;
        window =
            std::make_unique<Mdistart>(StartupOptions{programFolder, dataFolder, messages, &dialogs, screen});
        return *window;
    }
    // Starts the program as it starts for the person: covering the usable screen, maximised. A window
    // manager maximises and frames the window in its own time: the tests on the test X display wait
    // for it (support/x_window_manager.h).
    Mdistart& startMaximised() {
        start();
        window->setGeometry(window->screen()->availableGeometry());
        window->showMaximized();
        QApplication::processEvents();
        return *window;
    }
    // The program shown and active, with the test model current.sim opened by File > Open, as a
    // person opens it; the messages of the opening are cleared.
    void openCurrentModel() {
        Mdistart& w = start();
        w.show();
        QApplication::setActiveWindow(&w);
        dialogs.answers = {std::string(QUELLSIM_TEST_DATA) + "/models/current.sim"};
        action("mnopen")->trigger();
        port.messages.clear();
    }
    // Every window a test opened goes with the program.
    void hideOtherWindows() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->hide();
    }
    // The processor table the program ships with, in place of the small one of the set-up.
    void useShippedProcessorTable() {
        std::filesystem::copy_file(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "CPUMIPSZ.DAT",
                                   dataFolder / "CPUMIPSZ.DAT",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    AppContext& app() { return window->app(); }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    std::filesystem::path defaultSim() const { return programFolder / "default.sim"; }

    QTemporaryDir temp;
    QString oldCurrent;
    std::filesystem::path root, programFolder, dataFolder;
    ScriptedUserPort port;
    // The program's own message boxes in place of `port`, for tests of where a box comes up; the
    // test answers them itself.
    bool realMessageBoxes = false;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<Mdistart> window;
};

} // namespace quellsim::test
