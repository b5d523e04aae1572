/*
 * Sets up the main window: its object name, a fixed title, and a multiple-document area filling
 * it.
 */
#include "shell/mdistart.h"

#include <QMdiArea>

namespace quellsim {

Mdistart::Mdistart(QWidget* parent) : QMainWindow(parent) {
    setObjectName("mdistart");
    setWindowTitle("Maradyne Solvane Quellsim for Quorix V3.2.15");
    setCentralWidget(new QMdiArea(this));
}

} // namespace quellsim
