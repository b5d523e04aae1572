// Models whose time steps could not end: every value the model reader accepts either runs with
// bounded work per step or is refused before the first step, naming the workload and the value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "model/model_file.h"
#include "sim_fixtures.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A run with its wall time: none of these may take long, whether refused or run.
struct TimedRun {
    std::unique_ptr<Bench> bench;
    double seconds = 0;
};

TimedRun runTimed(Model m, ScriptedUserPort& port) {
    TimedRun t{std::make_unique<Bench>(std::move(m))};
    t.bench->host = HeadlessHost(port);
    t.bench->run.runMode = 1;
    const auto start = Clock::now();
    t.bench->simulate();
    t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return t;
}

// Reads a model of tests/data/models through the program's reader (from a copy, as the reader
// may complete a file in place).
Model readModel(const char* name) {
    const fs::path dir = fs::temp_directory_path() / "quellsim_step_work_test";
    fs::create_directories(dir);
    const fs::path copy = dir / name;
    fs::copy_file(fs::path(QUELLSIM_TEST_DATA) / "models" / name, copy, fs::copy_options::overwrite_existing);
    Model m;
    ScriptedUserPort port;
    m.fileName = copy.string();
    EXPECT_TRUE(ReadModelFile(m, port).ok) << name;
    fs::remove(copy);
    return m;
}

TEST(WorkPerStep, ModelFilesThatWouldHangAStepAreRefusedAtOnce) {
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"hang_batch_short_path.sim",
         "Path Length for Workload #  1 (1E-20) is too short for a Disk Response Time of 0!"},
        {"hang_io_bursts.sim",
         "I/O Rate for Workload #  1 (1000000000000) is too high for a Disk Response Time of 0!"},
        {"hang_page_faults_multi.sim",
         "Page Fault Rate for Workload #  1 (1000000000000) is too high for a Page Pack Response Time of 0!"},
        {"hang_page_faults_single.sim",
         "Page Fault Rate for Workload #  1 (1000000000000) is too high for a Page Pack Response Time of 0!"},
    };
    for (const Case& c : cases) {
        ScriptedUserPort port;
        const TimedRun t = runTimed(readModel(c.file), port);
        EXPECT_LT(t.seconds, 1.0) << c.file;
        EXPECT_EQ(t.bench->run.statusCode, 9) << c.file;
        EXPECT_EQ(t.bench->run.stepsSimulated, 0) << c.file;
        ASSERT_EQ(port.messages.size(), 1u) << c.file;
        EXPECT_EQ(port.messages[0].title, "SCREEN 2 ERROR") << c.file;
        EXPECT_EQ(port.messages[0].text, c.text) << c.file;
        ASSERT_EQ(t.bench->host.screensMaximized.size(), 1u) << c.file;
        EXPECT_EQ(t.bench->host.screensMaximized[0], EngineScreen::Workloads) << c.file;
    }
}

// On either side of the bound: a value just inside runs every step (each step doing at most some
// ten thousand turns of a loop), one just outside is refused.
TEST(WorkPerStep, TheBoundSitsBetweenSlowAndEndless) {
    struct Case {
        const char* what;
        WorkloadValues workload;
        double pagePackTime;
        const char* refusal; // nullptr: the run simulates all its steps
    };
    const Case cases[] = {
        {"I/O rate at the bound",
         {.type = "M", .pathLength = 1, .arrivalRate = 50, .ioRate = 1e4},
         0.02,
         nullptr},
        {"I/O rate past the bound",
         {.type = "S", .pathLength = 1, .arrivalRate = 50, .ioRate = 2e4},
         0.02,
         "I/O Rate for Workload #  1 (20000) is too high for a Disk Response Time of 0!"},
        {"I/O rate past the bound with a disk time",
         {.type = "M", .pathLength = 1, .arrivalRate = 50, .ioRate = 1e12, .diskResponseTime = 0.000002},
         0.02,
         nullptr},
        {"batch transactions of two ten-thousandths of a step",
         {.type = "B", .pathLength = 1e-9, .users = 2, .diskResponseTime = 0.000002},
         0.02,
         nullptr},
        {"batch transactions shorter than that",
         {.type = "B", .pathLength = 1e-9, .users = 2},
         0.02,
         "Path Length for Workload #  1 (1E-09) is too short for a Disk Response Time of 0!"},
        {"batch work on XETA counts",
         {.type = "B", .pathLength = 1e-20, .users = 2, .xetaPathLength = 0.01},
         0.02,
         nullptr},
        {"fault rate at the bound",
         {.type = "M", .pathLength = 1, .arrivalRate = 50, .pageFaultRate = 1e6},
         0,
         nullptr},
        {"fault rate past the bound",
         {.type = "B", .pathLength = 1, .users = 3, .pageFaultRate = 2e6},
         0,
         "Page Fault Rate for Workload #  1 (2000000) is too high for a Page Pack Response Time of 0!"},
        {"any fault rate with a page pack time",
         {.type = "S", .pathLength = 1, .arrivalRate = 50, .pageFaultRate = 1e12},
         0.000002,
         nullptr},
    };
    for (const Case& c : cases) {
        Model m = makeModel(1, 100, 0.01, 0.1);
        m.configuration.pagePackResponseTime = c.pagePackTime;
        addWorkload(m, c.workload);
        ScriptedUserPort port;
        const TimedRun t = runTimed(std::move(m), port);
        EXPECT_LT(t.seconds, 1.0) << c.what;
        if (c.refusal) {
            EXPECT_EQ(t.bench->run.statusCode, 9) << c.what;
            ASSERT_EQ(port.messages.size(), 1u) << c.what;
            EXPECT_EQ(port.messages[0].text, c.refusal) << c.what;
        } else {
            EXPECT_EQ(t.bench->run.statusCode, 0) << c.what;
            EXPECT_EQ(t.bench->run.stepsSimulated, 10) << c.what;
            EXPECT_TRUE(port.messages.empty()) << c.what;
        }
    }
}

// A calibration pass scales path lengths down when a workload is far above its target; the next
// pass is checked again rather than started on a transaction a step cannot finish.
TEST(WorkPerStep, ACalibrationPassThatWouldHangIsRefused) {
    Model m = makeModel(1, 100, 0.01, 10);
    addWorkload(m, {.type = "B", .pathLength = 0.05, .users = 1});
    Bench b(std::move(m));
    b.run.calibrationRun = 1;
    b.calibration.checkIntervalSeconds = 1;
    b.calibration.target[0][1] = 0.0001; // percent of a CP: a ten-thousandth of what one job uses
    b.calibration.maxDifference[0][1] = 0.00001;
    ScriptedUserPort port;
    b.host = HeadlessHost(port);
    const auto start = Clock::now();
    b.simulate();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    EXPECT_EQ(b.run.statusCode, 9);
    EXPECT_GE(b.calibration.passCount, 1);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_THAT(port.messages[0].text, ::testing::StartsWith("Path Length for Workload #  1 (5"));
    EXPECT_THAT(port.messages[0].text,
                ::testing::EndsWith("E-08) is too short for a Disk Response Time of 0!"));
}

} // namespace
} // namespace quellsim::test
