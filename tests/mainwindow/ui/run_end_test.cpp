// The end of every kind of run when the user clicked the main window while it went on: the run
// monitor, which shows the results, ends in front and active, and the run's last message box
// belongs to it, not to the window clicked last.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "model/model_file.h"
#include "multiimage/ui/multiim.h"
#include "run/ui/calibrat.h"
#include "run/ui/run_control.h"
#include "run/ui/smultiru.h"
#include "run/ui/srunfrmm.h"
#include "shell/program_commands.h"
#include "shell_fixture.h"
#include "sim/sim_fixtures.h"
#include "support/image_model.h"
#include "support/modal_script.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// A message box as it came up: its texts, and whether it stood over the run monitor (the
// monitor its parent and the window it is transient for).
struct ShownBox {
    std::string title;
    std::string text;
    bool overMonitor = false;
};

class RunEndTest;

// A kind of run, started as the user starts it, and the message that ends it.
struct RunKind {
    const char* name;
    void (*act)(RunEndTest&);
    const char* lastTitle;
    const char* lastText;
    bool monitorStays; // the monitor is still there, maximised, once the message is answered
};

void PrintTo(const RunKind& kind, std::ostream* out) {
    *out << kind.name;
}

class RunEndTest : public ShellTest, public ::testing::WithParamInterface<RunKind> {
  public:
    using ShellTest::action;
    using ShellTest::app;
    using ShellTest::root;

    void SetUp() override {
        ShellTest::SetUp();
        Model startUpModel = smallModel();
        ASSERT_FALSE(writeModelFile(startUpModel, defaultSim()).has_value());
        realMessageBoxes = true;
        start();
        // Every step lets events through, so the main window is clicked while the run goes on.
        app().runEventTurnSeconds = 0;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); }));

        // The message boxes are answered as a person would: OK, or No where a box asks.
        QObject::connect(&boxes_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered_)
                return;
            answered_ = box;
            Srunfrmm* monitor = loadedRunMonitor(app());
            const QWindow* transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            shown.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                             monitor && box->parentWidget() == monitor && monitor->windowHandle() &&
                                 transient == monitor->windowHandle()});
            QTimer::singleShot(0, box, [box] { box->escapeButton()->click(); });
        });
        boxes_.start(5);

        // The user's click on the main window: once in each run (or calibration pass), a few
        // steps after its start, when the monitor is up.
        QObject::connect(&clicks_, &QTimer::timeout, [this] {
            const RunState& r = app().run;
            if (r.runsInProgress == 0 || r.runEnded == 1)
                return;
            if (r.runStartTime != runSeen_) {
                runSeen_ = r.runStartTime;
                steps_ = 0;
            }
            if (++steps_ == 3)
                window->activateWindow();
            if (steps_ > 3 && QApplication::activeWindow() == window.get())
                mainWindowWasActive = true;
        });
        clicks_.start(0);
    }
    void TearDown() override {
        boxes_.stop();
        clicks_.stop();
        ShellTest::TearDown();
    }

    // One CP of 100 MIPS with one online workload, 200 steps.
    static Model smallModel() {
        Model m = makeModel(1, 100, 0.01, 2);
        addWorkload(m, {.type = "S", .pathLength = 1.0, .arrivalRate = 10, .users = 400});
        return m;
    }
    std::string modelFile(const char* name) {
        const auto path = root / name;
        Model m = smallModel();
        EXPECT_FALSE(writeModelFile(m, path).has_value());
        return path.string();
    }
    // The print option screen when it comes up: both report files beside the models.
    void answerPrintOptions() {
        script.answers["printquest"] = [this](QWidget* screen) {
            named<QRadioButton>(screen, "proption_3")->click();
            named<QLineEdit>(screen, "fntext")->setText(QString::fromStdString((root / "SIM.PRT").string()));
            named<QLineEdit>(screen, "fnnumeric")
                ->setText(QString::fromStdString((root / "SIM.NUM").string()));
            QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
        };
    }
    // An image of a multi-image Run: 2 CPs of 100 MIPS modelling `own` beside `other`.
    std::string image(const char* file, const char* own, const char* other, double arrivalRate) {
        return writeImageModel(root / file, own, other, arrivalRate);
    }

    std::vector<ShownBox> shown;
    bool mainWindowWasActive = false;
    ModalScript script;

    // Types into a box as the user does.
    static void type(QWidget* screen, const char* name, int index, const char* text) {
        auto* box = named<QLineEdit>(screen, name, index);
        ASSERT_NE(box, nullptr) << name;
        box->selectAll();
        QTest::keyClicks(box, text);
    }

  private:
    QTimer boxes_;
    QTimer clicks_;
    QPointer<QMessageBox> answered_;
    double runSeen_ = -1;
    int steps_ = 0;
};

const RunKind kRunKinds[] = {
    {"SingleRun", [](RunEndTest& t) { t.action("mnsrun")->trigger(); }, "End Of Processing",
     "Processing Completed, Press OK to Continue.", true},
    // The second run of the same kind ends as the first did.
    {"SingleRunTwice",
     [](RunEndTest& t) {
         t.action("mnsrun")->trigger();
         t.action("mnsrun")->trigger();
     },
     "End Of Processing", "Processing Completed, Press OK to Continue.", true},
    {"Restart",
     [](RunEndTest& t) {
         t.action("mnsrun")->trigger();
         QTest::mouseClick(named<QPushButton>(loadedRunMonitor(t.app()), "bcontinue"), Qt::LeftButton);
     },
     "End Of Processing", "Processing Completed, Press OK to Continue.", true},
    {"CalibrationRun",
     [](RunEndTest& t) {
         t.action("mnucalib")->trigger();
         Calibrat* screen = t.app().screens->find<Calibrat>();
         ASSERT_NE(screen, nullptr);
         RunEndTest::type(screen, "ctarg", 0, "25");
         RunEndTest::type(screen, "numint", -1, "20");
         QTest::mouseClick(named<QPushButton>(screen, "Command2"), Qt::LeftButton);
     },
     "Calibration Ended", "Press OK To Continue", true},
    {"MultipleRun",
     [](RunEndTest& t) {
         const std::string a = t.modelFile("a.sim"), b = t.modelFile("b.sim");
         t.answerPrintOptions();
         t.script.answers["smultiru"] = [a, b](QWidget* screen) {
             auto* list = static_cast<Smultiru*>(screen);
             list->nameBox(0)->setText(QString::fromStdString(a));
             list->nameBox(1)->setText(QString::fromStdString(b));
             QTest::mouseClick(named<QPushButton>(screen, "Command1"), Qt::LeftButton);
         };
         t.action("mnmrun")->trigger();
     },
     "End Of Processing", "Processing Completed, Press OK to Continue.", true},
    // What both run wizards do once they have written their scenario models.
    {"WizardRunList",
     [](RunEndTest& t) {
         AppContext& app = t.app();
         app.model.originalFileName = app.model.fileName;
         app.runList.count = 2;
         app.runList.modelFile[0] = t.modelFile("Build.CPU#1.sim");
         app.runList.modelFile[1] = t.modelFile("Build.CPU#2.sim");
         app.run.runMode = 2;
         t.answerPrintOptions();
         ASSERT_TRUE(app.commands->showResultsPrintOptions(monitorTimesOf(app.model, app.run), nullptr));
         app.commands->runModelList();
     },
     "End Of Processing", "Processing Completed, Delete Temporary Config Files?", true},
    {"MultiImageRun",
     [](RunEndTest& t) {
         t.action("mnumi")->trigger();
         Multiim* s = t.app().screens->find<Multiim>();
         ASSERT_NE(s, nullptr);
         const auto text = [](const std::string& path) { return QString::fromStdString(path); };
         named<QLineEdit>(s, "inpimage", 0)->setText(text(t.image("i1.sim", "SYSA", "SYSB", 20)));
         named<QLineEdit>(s, "inpimage", 1)->setText(text(t.image("i2.sim", "SYSB", "SYSA", 10)));
         named<QLineEdit>(s, "outpimage", 0)->setText(text((t.root / "outa").string()));
         named<QLineEdit>(s, "outpimage", 1)->setText(text((t.root / "outb").string()));
         named<QLineEdit>(s, "CPUDESCR")->setText("TARGET");
         named<QLineEdit>(s, "CPUSPEED")->setText("100");
         named<QLineEdit>(s, "NUMCPUS")->setText("4");
         for (const char* dialog : {"incllpar", "milpar"})
             t.script.answers[dialog] = [](QWidget* w) {
                 QTest::mouseClick(named<QPushButton>(w, "Command1"), Qt::LeftButton);
             };
         QTest::mouseClick(named<QPushButton>(s, "Run"), Qt::LeftButton);
     },
     // The Run unloads the monitor once its message is answered.
     "Run Completed", "All models are within 1.25% of each other", false},
};

TEST_P(RunEndTest, TheMonitorEndsInFrontWithTheLastMessageOverIt) {
    const RunKind& kind = GetParam();
    kind.act(*this);
    ASSERT_FALSE(shown.empty());
    // The user's click took effect: the main window was the active one during the run.
    EXPECT_TRUE(mainWindowWasActive);
    for (const ShownBox& box : shown) {
        if (box.title == shown.back().title) {
            EXPECT_TRUE(box.overMonitor) << box.title << ": " << box.text;
        }
    }
    EXPECT_EQ(shown.back().title, kind.lastTitle);
    EXPECT_EQ(shown.back().text, kind.lastText);
    if (!kind.monitorStays)
        return;
    Srunfrmm* monitor = loadedRunMonitor(app());
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->isMaximized());
    EXPECT_TRUE(QTest::qWaitFor([monitor] { return QApplication::activeWindow() == monitor; }))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
}

INSTANTIATE_TEST_SUITE_P(EveryRunKind, RunEndTest, ::testing::ValuesIn(kRunKinds),
                         [](const ::testing::TestParamInfo<RunKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quellsim::test
