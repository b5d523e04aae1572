#include <QApplication>

#include "shell/mdistart.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    quellsim::Mdistart window;
    window.showMaximized();
    return app.exec();
}
