// What the windows cost a run: a Single Run of a bench model through the real main window (Run >
// Single Run, monitor and all, on Qt's offscreen platform unless another is asked for) against
// the headless run of the same model in the same process, in turn, several times.
//   gui_run_benchmark [model file] [repetitions]   (default, or an empty name: bench/models/medium.sim; 5)
// For each run time (200 s and 2000 s of simulated time) it prints the median wall time of
// each kind of run and the median of the paired ratios GUI / headless.

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/ui/mdistart.h"
#include "mainwindow/ui/model_commands.h"
#include "model/model_file.h"
#include "shell/app_context.h"
#include "sim/engine.h"
#include "sim/headless_host.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The model file with its total run time set, written into `dir`.
fs::path modelWithRunTime(const fs::path& source, double seconds, const fs::path& dir) {
    Model m;
    AcceptingUserPort port;
    const fs::path copy = dir / ("bench_" + std::to_string(static_cast<int>(seconds)) + ".sim");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    m.fileName = copy.string();
    if (!ReadModelFile(m, port).ok) {
        std::fprintf(stderr, "cannot read %s\n", source.c_str());
        std::exit(1);
    }
    m.configuration.totalRunTime = seconds;
    if (auto error = writeModelFile(m, copy)) {
        std::fprintf(stderr, "cannot write %s: %s\n", copy.c_str(), error->c_str());
        std::exit(1);
    }
    return copy;
}

double headlessRun(Engine& engine, const fs::path& file, double& steps) {
    Model m;
    RunState run;
    AcceptingUserPort port;
    m.fileName = file.string();
    if (!ReadModelFile(m, port).ok)
        std::exit(1);
    CalibrationSettings calibration;
    HeadlessHost host(port);
    const double start = now();
    engine.RunSimulation(m, run, calibration, host);
    steps = run.stepsSimulated;
    return now() - start;
}

double guiRun(Mdistart& window, const fs::path& file, double& steps) {
    AppContext& app = window.app();
    app.model.fileName = file.string();
    if (!readModelIntoScreens(app))
        std::exit(1);
    QApplication::processEvents();
    QAction* single = window.findChild<QAction*>("mnsrun");
    if (!single) {
        std::fprintf(stderr, "no Single Run item\n");
        std::exit(1);
    }
    const double start = now();
    single->trigger();
    const double seconds = now() - start;
    steps = app.run.stepsSimulated;
    QApplication::processEvents();
    return seconds;
}

// The offscreen platform warns of every raise and size hint; the figures are what matters here.
void quietWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietWarnings);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const fs::path model =
        argc > 1 && argv[1][0] ? fs::path(argv[1]) : fs::path(QUELLSIM_BENCH_MODELS) / "medium.sim";
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir temp;
    const fs::path dir = temp.path().toStdString();
    AcceptingUserPort port;
    Mdistart window(StartupOptions{dir, fs::path(QUELLSIM_SOURCE_DATA), &port, nullptr, std::nullopt});
    window.showMaximized();
    QApplication::processEvents();

    Engine engine;
    std::printf("%-8s %12s %12s %12s %10s\n", "run", "steps", "headless s", "GUI s", "GUI/head");
    for (const double seconds : {200.0, 2000.0}) {
        const fs::path file = modelWithRunTime(model, seconds, dir);
        std::vector<double> head, gui, ratio;
        double headSteps = 0, guiSteps = 0;
        for (int i = 0; i < repetitions; ++i) {
            const double h = headlessRun(engine, file, headSteps);
            const double g = guiRun(window, file, guiSteps);
            head.push_back(h);
            gui.push_back(g);
            ratio.push_back(g / h);
        }
        if (headSteps != guiSteps)
            std::fprintf(stderr, "the two runs simulated %g and %g steps\n", headSteps, guiSteps);
        std::printf("%-8s %12.0f %12.4f %12.4f %10.2f\n",
                    (std::to_string(static_cast<int>(seconds)) + " s").c_str(), headSteps, median(head),
                    median(gui), median(ratio));
    }
    return 0;
}
