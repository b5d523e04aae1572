/*
 * Builds a message box over the main window with the program's name, a plain-text description and
 * the build's version, then blocks until OK closes it.
 */
#include "mainwindow/ui/about_box.h"

#include <QMessageBox>

namespace quellsim {

void showAboutBox(QWidget* mainWindow) {
    QMessageBox box(mainWindow);
    box.setObjectName("about");
    box.setWindowTitle("About QLS");
    box.setIcon(QMessageBox::NoIcon);
    // Plain text, so the description and version are shown exactly as written and never read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setText("Maradyne Solvane Quellsim for Quorix");
    // The version is the build's own, so the box never names another one.
    box.setInformativeText(QStringLiteral("A capacity-planning simulator for a processor complex split into "
                                          "LPARs: it simulates the workloads of the modelled partition on "
                                          "general, XETA and YOTA processors, calibrates them against "
                                          "measured figures and projects their growth.\n\nVersion ") +
                           QLatin1String(QUELLSIM_VERSION));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // exec runs its own event loop, so the call returns only once the box is closed; the box lives
    // on the stack and ends with the call.
    box.exec();
}

} // namespace quellsim
