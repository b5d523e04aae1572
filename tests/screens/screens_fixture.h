#pragma once
// A model, a scripted user and the three general screens as top-level windows, for widget tests
// that drive the screens by the names of their controls.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/ui/main_program_commands.h"
#include "screens/general/general_screens.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "shell/screen_registry.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

inline void fillWorkloads(Model& m, int count) {
    m.configuration.workloadCount = static_cast<std::int16_t>(count);
    for (int i = 1; i <= kMaxWorkloads; ++i) {
        Workload& w = m.workloads[i];
        w.name = "WKL" + std::to_string(i);
        w.priority = static_cast<std::int16_t>(i % 5);
        w.pathLength = 0.5 * i;
        w.arrivalRate = i;
        w.ioRate = 2;
        w.userCount = static_cast<float>(i);
        w.transactionType = "S";
    }
}

inline void fillLpars(Model& m, int rows) {
    m.configuration.lparRows = static_cast<std::int16_t>(rows);
    m.configuration.lparCount = static_cast<std::int16_t>(rows);
    m.configuration.cpuCount = 8;
    for (int i = 1; i <= kMaxLpars; ++i) {
        Lpar& l = m.lpars[i];
        l.name = "LP" + std::to_string(i);
        l.logicalCpus = 2;
        l.weight = 10.0f * i;
        l.mips = 100.0 * i;
        l.capped = "Y";
    }
}

class ScreensTest : public ::testing::Test {
  protected:
    ScreensTest() {
        app.port = &port;
        registry = std::make_unique<ScreenRegistry>(app, nullptr);
        app.screens = registry.get();
        app.commands = &commands;
        Model& m = app.model;
        m.fileName = "/models/test.sim";
        auto& c = m.configuration;
        c.title = "Test model";
        c.totalRunTime = 600;
        c.timeInterval = 0.005;
        c.secondsPerReport = 10;
        c.cpuDescription = "Q900";
        c.cpuSpeed = 50;
        fillWorkloads(m, 5);
        fillLpars(m, 3);
    }
    ~ScreensTest() override {
        // The specialty screens first: they listen to the general ones.
        for (QWidget* w : {static_cast<QWidget*>(registry->find<Xconfig>()),
                           static_cast<QWidget*>(registry->find<Xworkl>()),
                           static_cast<QWidget*>(registry->find<Xlparscr>()),
                           static_cast<QWidget*>(registry->find<Yconfig>()),
                           static_cast<QWidget*>(registry->find<Yworkl>()),
                           static_cast<QWidget*>(registry->find<Ylparscr>()),
                           static_cast<QWidget*>(registry->find<Screen1s>()),
                           static_cast<QWidget*>(registry->find<Screen2s>()),
                           static_cast<QWidget*>(registry->find<Screen3s>())})
            delete w;
    }

    // Fills every screen from the model, as reading a model file does.
    void fillAll() {
        FillConfigurationScreen(app);
        FillWorkloadScreenPage(app, 1);
        FillLparScreenPage(app, 1);
        app.model.changed = 0;
    }

    Screen1s* s1() { return registry->get<Screen1s>(); }
    Screen2s* s2() { return registry->get<Screen2s>(); }
    Screen3s* s3() { return registry->get<Screen3s>(); }

    template <class T = QWidget> T* child(QWidget* screen, const QString& name) {
        T* w = screen->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Shows a screen and gives the focus to one of its controls.
    void focus(QWidget* screen, QWidget* w) {
        screen->show();
        QApplication::setActiveWindow(screen);
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Opens the screen's processor grid from its "S" button with the keyboard; returns the button.
    QPushButton* openGridFromSel(QWidget* screen) {
        auto* sel = child<QPushButton>(screen, "sel");
        focus(screen, sel);
        QTest::keyClick(sel, Qt::Key_Space);
        return sel;
    }

    // Presses F1 in w and returns the lines the help window showed (and closes it).
    std::vector<std::string> f1Lines(QWidget* screen, QWidget* w) {
        focus(screen, w);
        std::vector<std::string> lines;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            for (int i = 0; i < dialog->helpbox()->count(); ++i)
                lines.push_back(dialog->helpbox()->item(i)->text().toStdString());
            dialog->findChild<QPushButton*>("helpquit")->click();
        });
        QTest::keyClick(w, Qt::Key_F1);
        // The window system gives the activation back to the screen once the help window is gone.
        QApplication::setActiveWindow(screen);
        QApplication::processEvents();
        EXPECT_TRUE(seen) << "no field help window";
        return lines;
    }

    AppContext app;
    ScriptedUserPort port;
    std::unique_ptr<ScreenRegistry> registry;
    MainProgramCommands commands{app};
};

} // namespace quellsim::test
