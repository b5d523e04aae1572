/*
 * Locks are counted. Only the first lockForRun switches off the enabled run-locked items and
 * installs an application-wide filter that refuses to close the main window or this context's
 * definition screens. Only the matching last unlockAfterRun removes the filter and turns back on
 * just the items it switched off. An unlock with no lock held does nothing.
 */
#include "mainwindow/ui/main_window_states.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include "screens/general/definition_screen.h"
#include "shell/app_context.h"

namespace quellsim {

MainWindowStates::MainWindowStates(AppContext& app, QWidget& mainWindow, std::vector<QAction*> lockedByRun,
                                   QAction* editMenu)
    : app_(app), mainWindow_(&mainWindow), editMenu_(editMenu) {
    for (QAction* a : lockedByRun)
        lockedByRun_.emplace_back(a);
}

MainWindowStates::~MainWindowStates() {
    // If the window states are destroyed while locked, the filter comes off the application here.
    if (locks_ > 0)
        QCoreApplication::instance()->removeEventFilter(this);
}

void MainWindowStates::lockForRun() {
    // Lock, lock, unlock leaves locks_ at 1, so the items stay off and the filter stays in place.
    if (locks_++ > 0)
        return;
    for (const QPointer<QAction>& a : lockedByRun_)
        if (a && a->isEnabled()) {
            a->setEnabled(false);
            switchedOff_.push_back(a);
        }
    // On the application: a definition screen first made during the run is refused as well.
    QCoreApplication::instance()->installEventFilter(this);
}

void MainWindowStates::unlockAfterRun() {
    if (locks_ == 0 || --locks_ > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QAction>& a : switchedOff_)
        if (a)
            a->setEnabled(true);
    switchedOff_.clear();
}

void MainWindowStates::setEditMenuEnabled(bool enabled) {
    if (!editMenu_)
        return;
    editMenu_->setEnabled(enabled);
    // The menu is switched along with its menu bar item.
    if (QMenu* menu = editMenu_->menu<QMenu*>())
        menu->setEnabled(enabled);
}

bool MainWindowStates::isProgramWindow(const QObject* o) const {
    if (o == mainWindow_)
        return true;
    const auto* screen = qobject_cast<const DefinitionScreen*>(o);
    // A definition screen counts only if it belongs to this context.
    return screen && &screen->app() == &app_;
}

bool MainWindowStates::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && isProgramWindow(watched)) {
        // Returning true consumes the close, so the window stays open; the beep is skipped when no
        // port is set.
        event->ignore();
        if (app_.port)
            app_.port->beep();
        return true;
    }
    return false;
}

} // namespace quellsim
