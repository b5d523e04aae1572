/*
 * Disables every action of the given Run menu, leaving none of its items clickable.
 */
#include "shell/run_menu.h"

#include <QAction>
#include <QMenu>

namespace quellsim {

void connectRunMenu(QMenu& runMenu, AppContext&, QWidget*) {
    for (QAction* item : runMenu.actions())
        item->setEnabled(false);
}

} // namespace quellsim
