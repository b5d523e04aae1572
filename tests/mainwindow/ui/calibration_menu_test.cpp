// Run > Calibration Run on the shipped default model at time steps that do not divide its
// 100 seconds per pass, as a planner tries it: the run calibrates as it does at 0.01 s.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <ostream>

#include "common/number_format.h"
#include "run/ui/calibrat.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "screens/general/general_screens.h"
#include "shell_fixture.h"
#include "sim/engine.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

struct TimeStep {
    const char* name;
    const char* typed;
    double interval;
};

void PrintTo(const TimeStep& step, std::ostream* out) {
    *out << step.typed;
}

class CalibrationMenuTest : public ShellTest, public ::testing::WithParamInterface<TimeStep> {};

// The default model's one multitask workload asks 20 transactions a second of 1 million
// instructions from one CP of 63 MIPS: 31.7 % busy against the default target of 20 +- 2. The
// path length that gives 20 % is 0.2 x 63 / 20 x the multiprocessor factor's speed-up at 20 %
// busy (1.0121): 0.6376. At 0.003 s the 100 seconds per pass are 33,333.3 steps, at 0.006 s
// 16,666.7: the check must still come in each pass's last step.
TEST_P(CalibrationMenuTest, TheDefaultModelCalibratesAtATimeStepThatDoesNotDivideThePass) {
    std::filesystem::copy_file(std::filesystem::path(QUELLSIM_SOURCE_DATA) / "default.sim", defaultSim());
    Mdistart& w = start();
    w.show();
    QApplication::setActiveWindow(&w);
    Screen1s* s1 = app().screens->get<Screen1s>();
    ASSERT_EQ(s1->interval()->text(), "0.0100");
    s1->interval()->setFocus(Qt::TabFocusReason);
    s1->interval()->selectAll();
    QTest::keyClicks(s1->interval(), GetParam().typed);
    QTest::keyClick(s1->interval(), Qt::Key_Tab);

    action("mnucalib")->trigger();
    Calibrat* screen = app().screens->find<Calibrat>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(named<QLineEdit>(screen, "ctarg", 0)->text(), "20.00");
    EXPECT_EQ(named<QLineEdit>(screen, "maxd", 0)->text(), "2.00");
    EXPECT_EQ(named<QLineEdit>(screen, "numint")->text(), "100");
    QTest::mouseClick(named<QPushButton>(screen, "Command2"), Qt::LeftButton);

    ASSERT_EQ(app().model.configuration.timeInterval, GetParam().interval);
    ASSERT_EQ(port.messages.size(), 1u)
        << (port.messages.empty() ? "no message" : port.messages[0].title + ": " + port.messages[0].text);
    EXPECT_EQ(port.messages[0].title, "Calibration Ended");
    EXPECT_EQ(port.messages[0].text, "Press OK To Continue");
    const double path = app().model.workloads[1].pathLength;
    EXPECT_NEAR(path, 0.6376, 0.6376 * 0.05);
    EXPECT_EQ(named<QLineEdit>(app().screens->get<Screen2s>(), "plnth", 0)->text().toStdString(),
              formatMask(path, "#####.0000"));
    // 31.7 % missed at least once; the monitor counts the passes that ended with a miss.
    const int missed = app().calibration.passCount;
    EXPECT_GE(missed, 1);
    EXPECT_LT(missed, kCalibrationPassLimit);
    Srunfrmm* monitor = loadedRunMonitor(app());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(named<QLineEdit>(monitor, "numcals")->text().toStdString(), " " + std::to_string(missed));
    const double busy = app().run.statistics.workloads[1].busySteps * 100 / app().run.stepsSimulated;
    EXPECT_LE(std::fabs(busy - 20), 2);
}

INSTANTIATE_TEST_SUITE_P(TimeSteps, CalibrationMenuTest,
                         ::testing::Values(TimeStep{"ThreeMilliseconds", "0.003", 0.003},
                                           TimeStep{"SixMilliseconds", "0.006", 0.006}),
                         [](const ::testing::TestParamInfo<TimeStep>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quellsim::test
