/*
 * Wires the Run menu by object name: each of the six known items is enabled and connected to its
 * run command, and every other item is disabled. Each connection uses the item itself as its
 * context object, so it is dropped when the action is destroyed. The lambdas hold app by reference
 * and mainWindow as a pointer, so both must outlive the menu's actions.
 */
#include "mainwindow/ui/run_menu.h"

#include <QAction>
#include <QMenu>

#include "miwizard/ui/mirunwiz1.h"
#include "multiimage/ui/multi_image_ui.h"
#include "run/ui/run_control.h"
#include "wizard/ui/runwizard.h"

namespace quellsim {

void connectRunMenu(QMenu& runMenu, AppContext& app, QWidget* mainWindow) {
    for (QAction* item : runMenu.actions()) {
        const QString name = item->objectName();
        if (name == QLatin1String("mnsrun")) {
            item->setEnabled(true);
            // The context object is item, not the main window, which ties the connection's life to
            // this action.
            QObject::connect(item, &QAction::triggered, item, [&app] { singleRunCommand(app); });
        } else if (name == QLatin1String("mnmrun")) {
            item->setEnabled(true);
            // Only the multiple-run command is handed the main window.
            QObject::connect(item, &QAction::triggered, item,
                             [&app, mainWindow] { multipleRunCommand(app, mainWindow); });
        } else if (name == QLatin1String("mnucalib")) {
            item->setEnabled(true);
            QObject::connect(item, &QAction::triggered, item, [&app] { calibrationRunCommand(app); });
        } else if (name == QLatin1String("mnuwiz")) {
            item->setEnabled(true);
            QObject::connect(item, &QAction::triggered, item, [&app] { runWizardCommand(app); });
        } else if (name == QLatin1String("mnumi")) {
            item->setEnabled(true);
            QObject::connect(item, &QAction::triggered, item, [&app] { multiImageRunCommand(app); });
        } else if (name == QLatin1String("mnmiwiz")) {
            item->setEnabled(true);
            QObject::connect(item, &QAction::triggered, item, [&app] { multiImageRunWizardCommand(app); });
        } else {
            // A menu item whose name is not one of the six stays unusable.
            item->setEnabled(false);
        }
    }
}

} // namespace quellsim
