// The main() of a widget test program: one QApplication for all its tests, on the
// offscreen platform also when the test list is read outside CTest's environment.
#include <QApplication>
#include <gtest/gtest.h>

#ifdef QUELLSIM_SHIPPED_FONT
#include "shell/screen_fit.h"
#endif

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef QUELLSIM_SHIPPED_FONT
    // Tests of what a person sees measure at the font the program itself uses.
    quellsim::useShippedFont();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
