// The run start: checks of the model, the LPAR capacity shares and the dispatch order.

#include <algorithm>
#include <cmath>
#include <string>

#include "common/number_format.h"
#include "common/numbers.h"
#include "sim/calibration_settings.h"
#include "sim/engine.h"

namespace quellsim {

namespace {

// A workload number as the run-start messages write it: one blank before a positive number.
std::string signedNumber(int n) {
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

const char* kScreen1Title = "SCREEN 1 ERROR";
const char* kScreen2Title = "SCREEN 2 ERROR";

SpecialtyConfiguration& specialty(Model& m, int type) {
    return type == 1 ? m.xeta : m.yota;
}

int lparCountOf(const Model& m, int type) {
    return type == 1 ? m.xeta.lparCount : type == 2 ? m.yota.lparCount : m.configuration.lparCount;
}
int cpuCountOf(const Model& m, int type) {
    return type == 1 ? m.xeta.cpuCount : type == 2 ? m.yota.cpuCount : m.configuration.cpuCount;
}
double lparOverheadOf(const Model& m, int type) {
    return type == 1 ? m.xeta.lparOverhead : type == 2 ? m.yota.lparOverhead : m.configuration.lparOverhead;
}

} // namespace

void Engine::attach(Model& model, RunState& run, CalibrationSettings& calibration, EngineHost& host) {
    model_ = &model;
    run_ = &run;
    calibration_ = &calibration;
    host_ = &host;
    workloadCount_ = std::clamp<int>(model.configuration.workloadCount, 0, kMaxWorkloads);
    for (int t = 0; t < kProcessorTypes; ++t)
        cpus_[t] = cpuSlots(t);
}

int Engine::cpuSlots(int type) const {
    return std::clamp(cpuCountOf(*model_, type), 0, kMaxCpus);
}

void Engine::showRunStartError(EngineScreen screen, bool hideMonitor, const std::string& title,
                               const std::string& text) {
    host_->userPort().beep();
    if (hideMonitor)
        host_->hideMonitor();
    host_->showScreenMaximized(screen);
    host_->userPort().message(title, text, MessageButtons::Ok);
    run_->statusCode = 9;
}

void Engine::RunSimulation(Model& model, RunState& run, CalibrationSettings& calibration, EngineHost& host) {
    attach(model, run, calibration, host);
    if (!CheckRunStart())
        return;
    for (;;) {
        SetUpPass();
        const bool checkFired = runTimeLoop();
        if (!checkFired) {
            EndRun();
            return;
        }
        if (EndCalibrationPass())
            return;
        // A calibration pass scales path lengths; a pass must still end its steps.
        if (!CheckWorkPerStep())
            return;
    }
}

// Values that the configuration screen refuses but a model file can hold; the engine would
// overrun its tables or divide by zero on them, so a run refuses them the same way.
static const char* configurationFault(const Model& m, const RunState& r, const CalibrationSettings& cal) {
    const ModelConfiguration& c = m.configuration;
    if (!(c.totalRunTime > 0))
        return "Total Run Time must be a positive number";
    if (!(c.timeInterval > 0))
        return "Simulation Time Interval must be a positive number";
    if (c.timeInterval > 0.01)
        return "Simulation Time Interval Cannot Be Greater Than .01 Seconds";
    // A run (or a calibration pass) of more steps than any machine gets through would never end,
    // and its monitor would never be refreshed. The text says kMostTimeSteps.
    if (r.calibrationRun == 0 && !(c.totalRunTime / c.timeInterval <= kMostTimeSteps))
        return "Total Run Time (sec) divided by Time Interval (sec) must not exceed 1,000,000,000,000 time "
               "steps";
    if (r.calibrationRun != 0 && !(cal.checkIntervalSeconds / c.timeInterval <= kMostTimeSteps))
        return "Number of Simulated Seconds per Calibration divided by Time Interval (sec) must not exceed "
               "1,000,000,000,000 time steps";
    if (!(c.secondsPerReport > 0))
        return "Report Interval must be a positive number";
    if (c.cpuCount < 1 || c.cpuCount > kMaxCpus)
        return "Number Of CPUs Must Be Between 1-64";
    if (c.workloadCount < 0 || c.workloadCount > kMaxWorkloads)
        return "Number Of Workloads Must Be Between 0-40";
    if (c.lparCount < 0 || c.lparCount > kMaxLpars)
        return "Number Of LPARs Must Be Between 0-60";
    if (!(c.cpuSpeed > 0))
        return "CPU Speed must be a positive number";
    if (c.lparCount >= 1 && !(c.lparOverhead >= 0 && c.lparOverhead < 100))
        return "LPAR Overhead must be at least 0 and below 100 percent";
    if (c.pagePackResponseTime < 0)
        return "Page Pack Response Time cannot be negative";
    if (c.eStorResponseTime < 0)
        return "E-Storage Response Time cannot be negative";
    return nullptr;
}

bool Engine::CheckRunStart() {
    Model& m = *model_;
    RunState& r = *run_;
    if (auto fault = r.calibrationRun != 0 ? calibrationPassSecondsFault(*calibration_) : std::nullopt) {
        host_->userPort().beep();
        host_->hideMonitor();
        host_->userPort().message("Error", *fault, MessageButtons::Ok);
        r.statusCode = 9;
        return false;
    }
    if (const char* fault = configurationFault(m, r, *calibration_)) {
        showRunStartError(EngineScreen::Configuration, true, kScreen1Title, fault);
        return false;
    }

    // 1. The speeds in effect start from the configured speeds.
    m.configuration.effectiveCpuSpeed = m.configuration.cpuSpeed;
    m.xeta.effectiveCpuSpeed = m.xeta.cpuSpeed;
    m.yota.effectiveCpuSpeed = m.yota.cpuSpeed;

    // 2. The workload checks, in workload order.
    const double interval = m.configuration.timeInterval;
    for (int w = 1; w <= workloadCount_; ++w) {
        Workload& wl = m.workloads[w];
        const char type = wl.transactionType.str()[0];
        auto fail = [&](const std::string& text) {
            showRunStartError(EngineScreen::Workloads, true, kScreen2Title, text);
            return false;
        };
        if (type >= '0' && type <= '9')
            return fail("Linked Workloads Are Not Supported In This Release Of Quellsim!");
        if (wl.pathLength == 0 && wl.xetaPathLength == 0 && wl.yotaPathLength == 0)
            return fail("  Path Length cannot be 0!    ");
        // Negative work or times would let a job complete transactions without end in one step.
        if (wl.pathLength < 0 || wl.xetaPathLength < 0 || wl.yotaPathLength < 0)
            return fail("Path Length for Workload # " + signedNumber(w) + " cannot be negative!");
        if (wl.diskResponseTime < 0)
            return fail("Disk Response Time for Workload # " + signedNumber(w) + " cannot be negative!");
        if (type != 'B' && wl.arrivalRate > 0.85 / interval) {
            host_->showScreenMaximized(EngineScreen::Workloads);
            const Answer a = host_->userPort().message("Warning",
                                                       "Arrival Rate for Workload # " + signedNumber(w) +
                                                           " is greater than 85% of Maximum Rate Model can "
                                                           "Achieve! Press OK to Continue or Cancel to "
                                                           "Quit this Run.",
                                                       MessageButtons::OkCancel);
            if (a != Answer::Ok) {
                // No run follows, so the monitor the run control set up for it offers what
                // it offers after a run: Restart and Return, and no Stop or graph to act on.
                host_->setMonitorButtonEnabled(MonitorButton::Stop, false);
                host_->setMonitorButtonEnabled(MonitorButton::Graph1, false);
                host_->setMonitorButtonEnabled(MonitorButton::Graph2, false);
                host_->setMonitorButtonEnabled(MonitorButton::Restart, true);
                host_->setMonitorButtonEnabled(MonitorButton::Return, true);
                r.statusCode = 9;
                return false;
            }
        }
        if (type == 'B') {
            if (wl.userCount > 399)
                return fail("# of Concurrent Batch Jobs for Workload # " + signedNumber(w) +
                            " cannot exceed 399!");
            if (!(wl.userCount > 0))
                return fail("# of Concurrent Batch Jobs for Workload # " + signedNumber(w) +
                            " must be greater than 0!");
        } else {
            if (wl.simulatedUserCount > kMaxSlots)
                return fail("# of Terminals cannot exceed 400!");
            if (!(wl.simulatedUserCount > 0))
                wl.simulatedUserCount = kMaxSlots;
        }
        if (type == 'B') {
            wl.arrivalRate = 0;
        } else if (type != 'M' && type != 'S') {
            return fail("Trans Type '" + std::string(1, type) + "' for Workload # " + formatMask(w, "##") +
                        " Illegal!");
        }
    }

    // 3. General LPARs without logical processors get one; negative weights or MIPS would make
    // the share redistribution run away.
    for (int i = 1; i <= m.configuration.lparCount; ++i) {
        Lpar& l = m.lpars[i];
        if (l.logicalCpus <= 0)
            l.logicalCpus = 1;
        if (l.weight < 0 || l.mips < 0) {
            showRunStartError(EngineScreen::Lpars, true, "SCREEN 3 ERROR",
                              "Weight and MIPS of LPAR # " + signedNumber(i) + " cannot be negative!");
            return false;
        }
    }

    // 4. The capacity set-up (clears the stop request, checks the specialty processor counts).
    if (!SetUpLparCapacityShares())
        return false;

    // 5. What one step has to do for each transaction stays bounded.
    if (!CheckWorkPerStep())
        return false;

    // 6. The first dispatch order, from the priorities.
    for (int w = 1; w <= workloadCount_; ++w)
        dispatch.sortKey[w] = m.workloads[w].priority;
    BuildDispatchOrder();

    // 7. Per run.
    SetModelLparLogicalCpus();
    calibration_->passCount = 0;
    for (int w = 1; w <= workloadCount_; ++w) {
        pathsBeforeRun_[0][w] = m.workloads[w].pathLength;
        pathsBeforeRun_[1][w] = m.workloads[w].xetaPathLength;
        pathsBeforeRun_[2][w] = m.workloads[w].yotaPathLength;
    }
    r.displayType = 0;
    stepDispatch.xetaOverflowCount = 0;
    stepDispatch.yotaOverflowCount = 0;
    return true;
}

// Each page fault, I/O burst or batch transaction takes its wait or service time out of the step,
// and a workload takes page faults only as fast as its rate asks, so the loops of a step are
// bounded by whichever of the two is smaller. A value outside any real system (a fault rate of 1E12
// with a page pack time of 0, a batch path length of 1E-20 with a disk time of 0) makes both
// enormous; the run refuses it, naming the workload and the value. Needs the overhead factors of
// the capacity set-up.
bool Engine::CheckWorkPerStep() {
    const Model& m = *model_;
    const ModelConfiguration& c = m.configuration;
    const double interval = c.timeInterval;
    const double generalStepMips = c.effectiveCpuSpeed * c.overheadFactor * interval;
    const double pageWaitSteps = c.pagePackResponseTime / interval;
    for (int w = 1; w <= workloadCount_; ++w) {
        const Workload& wl = m.workloads[w];
        const char type = wl.transactionType.str()[0];
        const double diskWaitSteps = wl.diskResponseTime / interval;
        auto fail = [&](const char* what, double value, const char* too, const char* limit,
                        double limitValue) {
            showRunStartError(EngineScreen::Workloads, true, kScreen2Title,
                              std::string(what) + " for Workload # " + signedNumber(w) + " (" +
                                  generalNumber(value) + ") is too " + too + " for a " + limit + " of " +
                                  generalNumber(limitValue) + "!");
            return false;
        };
        if (wl.pageFaultRate * interval > kMostEventsPerStep && pageWaitSteps * kMostEventsPerStep < 1)
            return fail("Page Fault Rate", wl.pageFaultRate, "high", "Page Pack Response Time",
                        c.pagePackResponseTime);
        if (type == 'B') {
            double steps = wl.pathLength / generalStepMips + diskWaitSteps;
            if (wl.xetaPathLength > 0)
                steps += wl.xetaPathLength / SpecialtyStepMips(m.xeta, c);
            if (wl.yotaPathLength > 0)
                steps += wl.yotaPathLength / SpecialtyStepMips(m.yota, c);
            if (steps * kMostEventsPerStep < 1)
                return fail("Path Length", wl.pathLength, "short", "Disk Response Time", wl.diskResponseTime);
        } else if (wl.ioRate > kMostEventsPerStep) {
            // The burst between two I/Os, as the pass set-up computes it.
            const double path = wl.pathLength == 0 ? 0.001 : wl.pathLength;
            double seconds = path / (c.overheadFactor * c.effectiveCpuSpeed);
            if (wl.arrivalRate != 0 && wl.eStorRate != 0)
                seconds += c.eStorResponseTime * wl.eStorRate / wl.arrivalRate;
            const double burstSteps = seconds / interval / (wl.ioRate + 1);
            if ((burstSteps + diskWaitSteps) * kMostEventsPerStep < 1)
                return fail("I/O Rate", wl.ioRate, "high", "Disk Response Time", wl.diskResponseTime);
        }
    }
    return true;
}

bool Engine::SetUpLparCapacityShares() {
    Model& m = *model_;
    run_->stopRequested = 0;
    capping[0].cappedNow = 0;
    m.configuration.otherLparsBusyFraction = 0;
    setUpTypeCapacity(0);
    for (int type = 1; type <= 2; ++type) {
        SpecialtyConfiguration& s = specialty(m, type);
        if (s.available == 0) {
            s.stepRatio = 1;
            stepRatio_[type] = 1;
            continue;
        }
        const bool xeta = type == 1;
        // This set-up also runs every 50 steps: the texts are made only when a check fails.
        const char* name = xeta ? "xETA" : "yOTA";
        const EngineScreen config = xeta ? EngineScreen::XetaConfiguration : EngineScreen::YotaConfiguration;
        auto fail = [&](EngineScreen screen, const std::string& text) {
            showRunStartError(screen, false, std::string(name) + " CONFIG SCREEN ERROR", text);
            return false;
        };
        if (s.cpuCount < 1 || s.cpuCount > kMaxCpus)
            return fail(config, std::string("Number Of ") + name + " CPUs Must Be Between 1-64");
        if (s.lparCount < 0 || s.lparCount > kMaxLpars)
            return fail(config, std::string("Number Of ") + name + " LPARs Must Be Between 0-60");
        if (!(s.cpuSpeed > 0))
            return fail(config, std::string(name) + " CPU Speed must be a positive number");
        LparTable& lpars = lparTable(m, type);
        if (s.lparCount >= 1 && !(s.lparOverhead >= 0 && s.lparOverhead < 100))
            return fail(xeta ? EngineScreen::XetaLpars : EngineScreen::YotaLpars,
                        std::string(name) + " LPAR Overhead must be at least 0 and below 100 percent");
        for (int i = 1; i <= s.lparCount; ++i) {
            if (lpars[i].weight < 0 || lpars[i].mips < 0)
                return fail(xeta ? EngineScreen::XetaLpars : EngineScreen::YotaLpars,
                            std::string("Weight and MIPS of ") + name + " LPAR # " + signedNumber(i) +
                                " cannot be negative!");
        }
        for (int i = 1; i <= s.lparCount; ++i)
            if (lpars[i].logicalCpus <= 0)
                lpars[i].logicalCpus = 1;
        capping[type].cappedNow = 0;
        s.otherLparsBusyFraction = 0;
        setUpTypeCapacity(type);
    }
    return true;
}

// The capacity values of one processor type (its checks have been made).
void Engine::setUpTypeCapacity(int type) {
    Model& m = *model_;
    ProcessorRunValues& v = runValues(m, type);
    CappingState& cap = capping[type];
    const double s = v.effectiveCpuSpeed;
    const double p = m.configuration.effectiveCpuSpeed * m.configuration.overheadFactor;
    if (type > 0)
        specialty(m, type).stepRatio = p / s;
    const int n = std::min(lparCountOf(m, type), kMaxLpars);
    const int cpuCount = cpuCountOf(m, type);
    if (n < 1) {
        cap.modelLparShare = 1;
        v.overheadFactor = 1.0;
        v.otherLparsBusyFraction = 0;
        v.totalMips = cpuCount * s;
        if (type > 0)
            stepRatio_[type] = specialty(m, type).stepRatio;
        return;
    }
    LparTable& lpars = lparTable(m, type);
    float weightSum = 0;
    for (int i = 1; i <= n; ++i)
        weightSum += lpars[i].weight;
    if (weightSum == 0)
        weightSum = 1;
    for (int i = 1; i <= n; ++i)
        lpars[i].weightShare = lpars[i].weight / weightSum;
    const double overhead = 1 - lparOverheadOf(m, type) / 100;
    v.overheadFactor = type == 0 ? overhead : static_cast<double>(static_cast<float>(overhead));
    const double q = s * v.overheadFactor;
    if (type > 0)
        specialty(m, type).stepRatio = p / q;
    v.totalMips = q * cpuCount;
    const double total = v.totalMips;
    double usable = 0;
    for (int i = 2; i <= n; ++i) {
        Lpar& l = lpars[i];
        l.capacityMips = l.logicalCpus * q;
        if (l.capacityMips > l.mips)
            l.capacityMips = l.mips;
        if (l.capped.str() == "Y" && l.capacityMips > l.weight * total / weightSum)
            l.capacityMips = l.weight * total / weightSum;
        usable += l.capacityMips;
        // A type without capacity gives every other LPAR nothing rather than a quotient of 0 / 0.
        l.maxFraction = total > 0 ? l.capacityMips / total : 0;
        v.otherLparsBusyFraction = total > 0 ? usable / total : 0;
    }
    // The share a donor cannot use goes, 0.01 at a time, to the LPARs 2..n that can still take more.
    for (int i = 2; i <= n; ++i) {
        if (!(lpars[i].weightShare > lpars[i].maxFraction))
            continue;
        float excess = static_cast<float>(lpars[i].weightShare - lpars[i].maxFraction);
        for (;;) {
            const float before = excess;
            excess = static_cast<float>(excess - 0.01);
            if (excess <= 0 || excess == before)
                break;
            bool done = false;
            for (int j = 2; j <= n; ++j) {
                if (lpars[j].weightShare < lpars[j].maxFraction) {
                    lpars[j].weightShare += 0.01;
                    excess = static_cast<float>(excess - 0.01);
                }
                if (excess <= 0) {
                    done = true;
                    break;
                }
            }
            if (done)
                break;
        }
    }
    double others = 0;
    for (int i = 2; i <= n; ++i)
        others += std::min(lpars[i].weightShare, lpars[i].maxFraction);
    cap.otherLparsShare = others;
    cap.modelLparShare = 1 - others;
    cap.modelWeightShare = lpars[1].weight / weightSum;
    if (cap.modelLparShare < cap.modelWeightShare)
        cap.modelLparShare = cap.modelWeightShare;
    const double window = 0.01 / m.configuration.timeInterval;
    // Whole for the general type, but not cut to 16 bits: an interval below 0.3 microseconds
    // makes a window of more than 32767 steps.
    cap.stepsPerWindow = type == 0 ? roundHalfEven(window) : window;
    cap.cappedNow = 0;
    cap.windowSteps = 0;
    cap.guaranteedFraction = cap.modelLparShare * cpuCount / lpars[1].logicalCpus;
    cap.targetFraction = cap.guaranteedFraction;
    if (type > 0)
        stepRatio_[type] = specialty(m, type).stepRatio;
}

void Engine::SetModelLparLogicalCpus() {
    Model& m = *model_;
    for (int type = 0; type < kProcessorTypes; ++type) {
        float l = lparTable(m, type)[1].logicalCpus;
        if (l == 0)
            l = 1;
        if (lparCountOf(m, type) == 0)
            l = static_cast<float>(cpuCountOf(m, type));
        runValues(m, type).modelLparLogicalCpus = l;
    }
}

void Engine::BuildDispatchOrder() {
    const Model& m = *model_;
    const int n = workloadCount_;
    auto& order = dispatch.order;
    auto& key = dispatch.sortKey;
    for (int p = 1; p <= n; ++p)
        order[p] = static_cast<std::int16_t>(p);
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (key[order[j]] < key[order[i]])
                std::swap(order[i], order[j]);
    for (int p = 1; p <= n; ++p) {
        const int w = order[p];
        const int priority = m.workloads[w].priority;
        if (priority < 100) {
            key[w] = static_cast<std::int16_t>(priority);
        } else if (p > 1 && m.workloads[order[p - 1]].priority == priority) {
            key[w] = key[order[p - 1]];
        } else {
            const int h = priority / 100;
            int l = priority - 100 * h;
            if (l == 0)
                l = 10;
            const float u = generator.next();
            const float drawn = static_cast<float>(100 * h) + static_cast<float>(l) * u;
            key[w] = roundToInt16(drawn);
        }
    }
    int groups = 1;
    dispatch.groupFirst[1] = 1;
    for (int p = 1; p <= n - 1; ++p) {
        if (key[order[p + 1]] != key[order[p]]) {
            dispatch.groupLast[groups] = static_cast<std::int16_t>(p);
            if (p - dispatch.groupFirst[groups] + 1 >= 2)
                ++groups;
            dispatch.groupFirst[groups] = static_cast<std::int16_t>(p + 1);
        }
    }
    dispatch.groupLast[groups] = static_cast<std::int16_t>(n);
    if (dispatch.groupLast[groups] - dispatch.groupFirst[groups] + 1 == 1)
        --groups;
    dispatch.groupCount = groups;
}

void Engine::ShuffleEqualPriorityWorkloads(int groupCount) {
    const Model& m = *model_;
    auto& order = dispatch.order;
    auto& key = dispatch.shuffleKey;
    for (int g = 1; g <= groupCount; ++g) {
        const int first = dispatch.groupFirst[g];
        const int last = dispatch.groupLast[g];
        for (int p = first; p <= last; ++p) {
            const int w = order[p];
            float population = 1;
            switch (workloads[w].kind) {
            case WorkloadKind::Batch:
                population = m.workloads[w].simulatedUserCount;
                break;
            case WorkloadKind::Multi:
                population = statsOf(w).inSystemCount;
                break;
            default:
                population = 1;
                break;
            }
            if (population < 2)
                population = 2;
            const float u = generator.next();
            key[w] = population * static_cast<float>(static_cast<int>(100.0 * u) + 1);
        }
        for (int p = first; p <= last - 1; ++p)
            for (int q = p + 1; q <= last; ++q)
                if (key[order[q]] > key[order[p]])
                    std::swap(order[p], order[q]);
    }
}

} // namespace quellsim
