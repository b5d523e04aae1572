#pragma once
// A started program with a processor table that has XETA- and YOTA-capable rows, and helpers that
// drive the model build's screens by the names of their controls.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "mainwindow/ui/shell_fixture.h"
#include "modelbuild/ui/build2.h"
#include "modelbuild/ui/build_lpar_screen.h"
#include "modelbuild/ui/datimsel.h"
#include "modelbuild/ui/option_step.h"
#include "modelbuild/ui/wkldsel.h"
#include "support/grid_keys.h"

namespace quellsim::test {

class BuildUiTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        writeFile(dataFolder / "CPUMIPSZ.DAT", "Q118-K40           1     63.0\r\n"
                                               "Q900-A4            4    600.0\r\n"
                                               "Q226-T10           1   482.0 X\r\n"
                                               "Q226-T11           2   964.0 X\r\n"
                                               "Q226-T13           3   100.0 X\r\n"
                                               "Q226-T10           1   482.0 X\r\n"
                                               "Q334-V20           1   650.0 XY\r\n"
                                               "Q334-V21           2  1300.0 XY\r\n"
                                               "Q334-V0               1300.0 XY\r\n");
    }

    ScreenRegistry& screens() { return *app().screens; }

    template <class T = QWidget> T* child(QWidget* screen, const QString& name) {
        T* w = screen->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void click(QWidget* screen, const QString& button) { child<QPushButton>(screen, button)->click(); }

    // The Build menu item, the answers to its prompts given beforehand.
    Build2* openBuild() {
        action("mnbuild")->trigger();
        QApplication::processEvents();
        return screens().find<Build2>();
    }

    // Runs `act`, which opens a modal window, and answers that window with `answer` once it is up.
    // The polls belong to this call: when no window came up, none is left to fire in a later test.
    void whileModal(const std::function<void()>& act, const std::function<void(QWidget*)>& answer) {
        bool seen = false;
        QObject polls;
        std::function<void()> poll;
        poll = [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = true;
                answer(modal);
                return;
            }
            QTimer::singleShot(10, &polls, poll);
        };
        QTimer::singleShot(0, &polls, poll);
        act();
        EXPECT_TRUE(seen) << "no modal window came up";
    }

    // Step 3 answered Y, with two XETA CPUs and `report` as the XETA extract.
    void chooseXetaReport(Build2* b, const std::filesystem::path& report) {
        whileModal([&] { click(b, "xreport"); },
                   [&](QWidget* dialog) {
                       auto* step = qobject_cast<OptionStep*>(dialog);
                       ASSERT_NE(step, nullptr);
                       child<QRadioButton>(step, "Option1")->click();
                       step->numcpus()->setEditText("2");
                       step->reportText()->setText(QString::fromStdString(report.string()));
                       click(step, "OK");
                   });
    }

    static std::string text(QLineEdit* e) { return e->text().toStdString(); }
};

} // namespace quellsim::test
