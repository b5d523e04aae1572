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
#include <map>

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
        chooseSpecialtyReport(b, "xreport", report);
    }
    // Step 3 (`step` "xreport") or 4 ("yreport") answered Y, with two CPUs of the type and `report`
    // as its extract.
    void chooseSpecialtyReport(Build2* b, const char* step, const std::filesystem::path& report) {
        whileModal([&] { click(b, step); },
                   [&](QWidget* dialog) {
                       auto* options = qobject_cast<OptionStep*>(dialog);
                       ASSERT_NE(options, nullptr);
                       child<QRadioButton>(options, "Option1")->click();
                       options->numcpus()->setEditText("2");
                       options->reportText()->setText(QString::fromStdString(report.string()));
                       click(options, "OK");
                   });
    }

    static std::string text(QLineEdit* e) { return e->text().toStdString(); }

    // Where each named control shown on `window` lies in it, and its size.
    static std::map<QString, QRect> placesIn(QWidget* window) {
        QApplication::processEvents();
        std::map<QString, QRect> places;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && w->isVisible() && !w->isWindow())
                places[w->objectName()] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        return places;
    }
    // The controls whose place or size differs between two looks at a window ("" when none does).
    static std::string movedControls(const std::map<QString, QRect>& before,
                                     const std::map<QString, QRect>& after) {
        std::string moved;
        for (const auto& [name, was] : before) {
            const auto now = after.find(name);
            if (now == after.end() || now->second != was)
                moved += name.toStdString() + " ";
        }
        return moved;
    }
};

} // namespace quellsim::test
