#pragma once
// Small models for the engine tests, built in code so every test shows the values it relies on.

#include <memory>
#include <string>

#include "model/model.h"
#include "sim/engine.h"
#include "sim/headless_host.h"
#include "sim/run_state.h"

namespace quellsim::test {

struct WorkloadValues {
    std::string type = "S";
    double pathLength = 1; // millions of instructions
    double arrivalRate = 0;
    float users = 0; // batch jobs ("B") or the limit of transactions in the system
    std::int16_t priority = 0;
    double ioRate = 0;
    double diskResponseTime = 0;
    double pageFaultRate = 0;
    double xetaPathLength = 0;
    double yotaPathLength = 0;
    double eStorRate = 0;
};

// A model of `cpus` general CPs of `mips` each, no LPARs, no specialty processors.
inline Model makeModel(int cpus = 1, double mips = 100, double interval = 0.01, double runTime = 100) {
    Model m;
    ModelConfiguration& c = m.configuration;
    c.title = "engine test";
    c.totalRunTime = runTime;
    c.timeInterval = interval;
    c.secondsPerReport = 10;
    c.stepsPerReport = c.secondsPerReport / interval;
    c.cpuSpeed = mips;
    c.cpuCount = static_cast<std::int16_t>(cpus);
    c.workloadCount = 0;
    c.lparCount = 0;
    c.lparRows = 1;
    m.lpars[1].logicalCpus = static_cast<float>(cpus);
    m.lpars[1].weight = 100;
    m.lpars[1].capped = "N";
    m.xeta.cpuSpeed = 482;
    m.xeta.cpuCount = 1;
    m.yota.cpuSpeed = 482;
    m.yota.cpuCount = 1;
    return m;
}

inline int addWorkload(Model& m, const WorkloadValues& v) {
    const int w = ++m.configuration.workloadCount;
    Workload& wl = m.workloads[w];
    wl.name = "WKL" + std::to_string(w);
    wl.transactionType = v.type;
    wl.pathLength = v.pathLength;
    wl.arrivalRate = v.arrivalRate;
    wl.userCount = v.users;
    wl.simulatedUserCount = v.users;
    wl.priority = v.priority;
    wl.ioRate = v.ioRate;
    wl.diskResponseTime = v.diskResponseTime;
    wl.pageFaultRate = v.pageFaultRate;
    wl.xetaPathLength = v.xetaPathLength;
    wl.yotaPathLength = v.yotaPathLength;
    wl.eStorRate = v.eStorRate;
    return w;
}

// LPARs 1..n of a processor type's table; LPAR 1 is the model LPAR.
inline void addLpar(Model& m, int type, float logicalCpus, float weight, double mips,
                    const char* capped = "N") {
    std::int16_t& count = type == 0   ? m.configuration.lparCount
                          : type == 1 ? m.xeta.lparCount
                                      : m.yota.lparCount;
    ++count;
    Lpar& l = lparTable(m, type)[count];
    l.name = "LP" + std::to_string(count);
    l.logicalCpus = logicalCpus;
    l.weight = weight;
    l.mips = mips;
    l.capped = capped;
    if (type == 0)
        m.configuration.lparRows = count;
}

// One engine with its own generator at the fresh-program state, and what a run needs.
struct Bench {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Model model;
    RunState run;
    CalibrationSettings calibration;
    HeadlessHost host;

    explicit Bench(Model m) : model(std::move(m)) {}
    void simulate() { engine->RunSimulation(model, run, calibration, host); }
    // The run start alone (checks, capacity shares, first dispatch order); true when it passed.
    bool start() {
        engine->attach(model, run, calibration, host);
        return engine->CheckRunStart();
    }
    // The run start and the set-up of the first pass, ready for single phases of a step.
    bool startPass() {
        if (!start())
            return false;
        engine->SetUpPass();
        return true;
    }
    const WorkloadStatistics& stats(int w) const { return run.statistics.workloads[w]; }
    double seconds() const { return run.stepsSimulated * model.configuration.timeInterval; }
    // Busy of workload w as a percentage of one general CP.
    double cpuPercent(int w) const { return stats(w).busySteps * 100 / run.stepsSimulated; }
};

} // namespace quellsim::test
