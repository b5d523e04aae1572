#pragma once
// The main window's side of CommandStates: it is given its own menu items and its own window
// once, and switches them itself. The definition screens of the program are known by their type.

#include <QObject>
#include <QPointer>
#include <vector>

#include "shell/command_states.h"

class QAction;
class QWidget;

namespace quellsim {

struct AppContext;

class MainWindowStates : public QObject, public CommandStates {
  public:
    // lockedByRun: the items that start a run, read or build a model, or end the program.
    // editMenu: the Edit menu's item in the menu bar (its menu follows it).
    MainWindowStates(AppContext& app, QWidget& mainWindow, std::vector<QAction*> lockedByRun,
                     QAction* editMenu);
    ~MainWindowStates() override;

    void lockForRun() override;
    void unlockAfterRun() override;
    void setEditMenuEnabled(bool enabled) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool isProgramWindow(const QObject* o) const;

    AppContext& app_;
    QPointer<QWidget> mainWindow_;
    std::vector<QPointer<QAction>> lockedByRun_;
    QPointer<QAction> editMenu_;
    int locks_ = 0;
    // What the first lock switched off: items already off stay off afterwards.
    std::vector<QPointer<QAction>> switchedOff_;
};

} // namespace quellsim
