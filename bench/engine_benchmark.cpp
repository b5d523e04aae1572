// The engine's speed on the three models of bench/models: simulated time steps per second, and
// transaction-slot steps per second (the transactions and batch jobs in play, summed over the
// steps). One run of each model per iteration, on one thread.
//   default.sim  the built-in default model: one multitask workload on one CP, 10-ms steps;
//   medium.sim   10 workloads of every type on 8 CPs shared by 5 LPARs (one capped), 10-ms steps;
//   heavy.sim    40 workloads of every type with XETA and YOTA work, 64 general CPs, 16 XETA and
//                16 YOTA CPs, 30 general LPARs (every third capped) and 6 of each specialty type,
//                crossover and honour priority on, 1-ms steps.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/model_file.h"
#include "sim/engine.h"
#include "sim/headless_host.h"

namespace quellsim {
namespace {

Model loadModel(const std::string& name) {
    Model model;
    AcceptingUserPort port;
    model.fileName = std::string(QUELLSIM_BENCH_MODELS) + "/" + name;
    if (!ReadModelFile(model, port).ok)
        std::abort();
    return model;
}

void runModel(benchmark::State& state, const std::string& name, double steps) {
    const Model original = loadModel(name);
    auto engine = std::make_unique<Engine>();
    AcceptingUserPort port;
    HeadlessHost host(port);
    double simulated = 0;
    double slotSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Model model = original;
        model.configuration.totalRunTime = steps * model.configuration.timeInterval;
        RunState run;
        run.runMode = 1;
        CalibrationSettings calibration;
        state.ResumeTiming();
        engine->RunSimulation(model, run, calibration, host);
        simulated += run.stepsSimulated;
        for (int w = 1; w <= model.configuration.workloadCount; ++w) {
            if (model.workloads[w].transactionType.str() == "B")
                slotSteps += model.workloads[w].userCount * run.stepsSimulated;
            else
                slotSteps += run.statistics.workloads[w].queueLengthSum;
        }
    }
    state.counters["steps/s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["slot-steps/s"] = benchmark::Counter(slotSteps, benchmark::Counter::kIsRate);
}

void BM_DefaultModel(benchmark::State& state) {
    runModel(state, "default.sim", 200000);
}
void BM_MediumModel(benchmark::State& state) {
    runModel(state, "medium.sim", 200000);
}
void BM_HeavyModel(benchmark::State& state) {
    runModel(state, "heavy.sim", 20000);
}

BENCHMARK(BM_DefaultModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyModel)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quellsim

BENCHMARK_MAIN();
