// The run monitors of a multi-image run wizard's run: the image base runs have a monitor, the
// scenario list another; each run's monitor is the only one in sight.

#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <utility>
#include <vector>

#include "miwizard_ui_fixture.h"
#include "model/model_file.h"
#include "run/ui/srunfrmm.h"
#include "shell/qt_user_port.h"
#include "sim/sim_fixtures.h"
#include "support/modal_script.h"

namespace quellsim::test {
namespace {

using WizardMonitorsUiTest = MiWizardUiTest;

// The shown run monitors.
int monitorsInSight() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Srunfrmm*>(w) && w->isVisible() && !w->isMinimized())
            ++shown;
    return shown;
}

// Passes every message on to the test's scripted port, noting with each what `note` makes of the
// moment it comes up.
template <class Noted> class NotingPort : public UserPort {
  public:
    NotingPort(UserPort& inner, std::function<Noted(const std::string& title, const std::string& text)> note)
        : inner_(inner), note_(std::move(note)) {}
    std::vector<Noted> seen;

    Answer message(const std::string& title, const std::string& text, MessageButtons buttons,
                   MessageIcon icon) override {
        seen.push_back(note_(title, text));
        return inner_.message(title, text, buttons, icon);
    }
    void beep() override { inner_.beep(); }

  private:
    UserPort& inner_;
    std::function<Noted(const std::string&, const std::string&)> note_;
};

// Clicks the wizard's Run as a person clicks it, from the program's event loop: a window the run
// deletes is gone only when the run is over and the program is back in that loop.
void runFromTheProgramsLoop(Mirunwiz1* w) {
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        QTest::mouseClick(named<QPushButton>(w, "Run"), Qt::LeftButton);
        program.quit();
    });
    program.exec();
}

TEST_F(WizardMonitorsUiTest, TheBaseRunsMonitorGoesWhenTheScenarioListTakesOver) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    Model a = makeModel(4, 100, 0.01, 20);
    a.configuration.secondsPerReport = 5;
    addLpar(a, kGeneralType, 4, 70, 0);
    addLpar(a, kGeneralType, 1, 30, 40);
    a.lpars[1].name = "SYSA";
    a.lpars[2].name = "SYSB";
    addWorkload(a, {.type = "S", .pathLength = 2, .arrivalRate = 10});
    ASSERT_FALSE(writeModelFile(a, work / "a.sim").has_value());
    start();
    app().runEventTurnSeconds = 1;
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    // How many run monitors are in sight while each message is up.
    NotingPort<std::pair<std::string, int>> counting(
        *app().port, [](const std::string& title, const std::string& text) {
            return std::pair{title + ": " + text, monitorsInSight()};
        });
    app().port = &counting;
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
    QTest::mouseClick(named<QPushButton>(w, "imdel", 1), Qt::LeftButton); // one image
    w->wruntime()->setText("10");
    setFirstCandidate(w);

    ModalScript script;
    // The monitors in sight while the results destination is asked for (after the base runs)
    // and while the scenario list runs.
    int atPrintOptions = -1;
    acceptTheStepsBeforeTheResults(script);
    script.answers["printquest"] = [&](QWidget* screen) {
        atPrintOptions = monitorsInSight();
        named<QRadioButton>(screen, "proption_1")->click();
        named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString((work / "SIM.PRT").string()));
        QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
    };
    runFromTheProgramsLoop(w);

    ASSERT_EQ(script.seen.back(), "printquest");
    EXPECT_EQ(atPrintOptions, 1) << "the base runs' monitor";
    ASSERT_FALSE(counting.seen.empty());
    EXPECT_EQ(counting.seen.back().first,
              "End Of Processing: Processing Completed, Delete Temporary Config Files?");
    for (const auto& [message, monitors] : counting.seen)
        EXPECT_EQ(monitors, 1) << message;
    app().port = &port;
}

// The images already on the first candidate processor: after their base runs, with their monitor
// in front, the wizard asks whether to skip that processor's first interval. The question is the
// wizard's and stands over it.
TEST_F(WizardMonitorsUiTest, TheSkipQuestionAfterTheBaseRunsStandsOverTheWizard) {
    const std::filesystem::path work = root / "work";
    std::filesystem::create_directories(work);
    Model one = makeModel(4, 100, 0.01, 20);
    one.configuration.cpuDescription = "T-A";
    one.configuration.secondsPerReport = 5;
    addLpar(one, kGeneralType, 2, 50, 0);
    addLpar(one, kGeneralType, 2, 50, 20);
    one.lpars[1].name = "SYS1";
    one.lpars[2].name = "SYS2";
    addWorkload(one, {.type = "S", .pathLength = 2, .arrivalRate = 10});
    Model two = one;
    two.lpars[1].name = "SYS2";
    two.lpars[2].name = "SYS1";
    ASSERT_FALSE(writeModelFile(one, work / "a.sim").has_value());
    ASSERT_FALSE(writeModelFile(two, work / "b.sim").has_value());
    start();
    window->show();
    app().runEventTurnSeconds = 1;
    dialogs.answers = {(root / "orig").string()};
    action("mnas")->trigger();
    // The window a message box would stand over.
    NotingPort<std::pair<std::string, QString>> noting(
        *app().port, [](const std::string& title, const std::string&) {
            QWidget* over = workingWindow();
            return std::pair{title, over ? over->objectName() : QString()};
        });
    app().port = &noting;
    action("mnmiwiz")->trigger();
    Mirunwiz1* w = app().screens->find<Mirunwiz1>();
    ASSERT_NE(w, nullptr);
    w->inpimage(0)->setText(QString::fromStdString((work / "a.sim").string()));
    w->inpimage(1)->setText(QString::fromStdString((work / "b.sim").string()));
    w->wruntime()->setText("10");
    setFirstCandidate(w);
    ModalScript script;
    acceptTheStepsBeforeTheResults(script);
    // No results destination: the list is not run.
    script.answers["printquest"] = [](QWidget* screen) { screen->close(); };
    runFromTheProgramsLoop(w);
    app().port = &port;

    const auto warning = std::find_if(noting.seen.begin(), noting.seen.end(),
                                      [](const auto& m) { return m.first == "Warning"; });
    ASSERT_NE(warning, noting.seen.end()) << "no skip question";
    EXPECT_EQ(warning->second.toStdString(), "mirunwiz1");
}

} // namespace
} // namespace quellsim::test
