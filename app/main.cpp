/*
 * Starts the program: it stops with a message when no display is usable, otherwise sets the
 * shipped font and focus style and shows the main window over the screen's available area.
 */
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "common/display_check.h"
#include "mainwindow/ui/mdistart.h"
#include "shell/focus_frame_style.h"
#include "shell/screen_fit.h"

int main(int argc, char* argv[]) {
    // Checked before QApplication is built; a returned message goes to stderr and the program ends
    // with status 2.
    if (const auto missing =
            quellsim::missingDisplayMessage([](const char* name) { return std::getenv(name); }, argc, argv)) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 2;
    }
    QApplication app(argc, argv);
    quellsim::useShippedFont();
    quellsim::useFocusFrameStyle();
    quellsim::Mdistart window;
    // Cover the screen first: without a window manager a maximise request alone does nothing.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
