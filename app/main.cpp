#include <QApplication>
#include <QScreen>

#include "shell/mdistart.h"
#include "shell/screen_fit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    quellsim::useShippedFont();
    quellsim::Mdistart window;
    // Cover the screen first: without a window manager a maximise request alone does nothing.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
