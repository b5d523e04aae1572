// Passes of a run: the pass set-up, the monitor set-up, the time loop with its 50-step update
// and capping cycles, the calibration check and the ends of a pass and of a run.

#include <algorithm>
#include <cmath>
#include <string>

#include "common/number_format.h"
#include "common/numbers.h"
#include "sim/engine.h"

namespace quellsim {

namespace {

// Chooses the kind from the first character of the transaction type only, so any text starting
// with S, M or B counts as single, multi or batch, and every other first character gives Other.
WorkloadKind kindOf(const Workload& w) {
    switch (w.transactionType.str()[0]) {
    case 'S':
        return WorkloadKind::Single;
    case 'M':
        return WorkloadKind::Multi;
    case 'B':
        return WorkloadKind::Batch;
    default:
        return WorkloadKind::Other;
    }
}

// The multiprocessor factor; its constant term is held in single precision.
double multiprocessorFactor(double x) {
    // A quadratic in x that falls as x grows within small x: at x = 4 it is 0.0024 - 0.0632 +
    // about 1.02 = about 0.9592, and at x = 2 it is about 0.989.
    return 0.00015 * (x * x) - 0.0158 * x + static_cast<double>(1.02f);
}

// A calibration correction may shrink any path length, but may not grow one beyond what its
// field can hold.
bool correctionFits(double before, double after) {
    // Example: a path of 5 corrected to 3 always fits, while one corrected to 6 fits only when 6
    // is within kLargestCalibratedPathLength.
    return after <= kLargestCalibratedPathLength || after <= before;
}

// Type 0 and any number other than 1 or 2 are named General.
const char* typeName(int type) {
    return type == 1 ? "XETA" : type == 2 ? "YOTA" : "General";
}

} // namespace

// The speed factor at the busy load relative to the factor at the processor count, which is where
// 90% busy lands: 4 processors at 90% give factor(4)/factor(4) = 1, while at 45% they give
// factor(2)/factor(4), about 0.989/0.9592, about 1.031.
double MultiprocessorSpeedRatio(int cpus, double busyPercent) {
    return multiprocessorFactor(cpus * busyPercent / 90) / multiprocessorFactor(cpus);
}

// Takes the per-pass copies that the pass set-up and the time loop read: the workload count
// clamped to 0..kMaxWorkloads, the processor slots per type and the step ratios, with the general
// type's ratio fixed at 1.
void Engine::copyPassValues() {
    const Model& m = *model_;
    workloadCount_ = std::clamp<int>(m.configuration.workloadCount, 0, kMaxWorkloads);
    for (int t = 0; t < kProcessorTypes; ++t)
        cpus_[t] = cpuSlots(t);
    stepRatio_[0] = 1;
    stepRatio_[1] = m.xeta.stepRatio;
    stepRatio_[2] = m.yota.stepRatio;
    // Workloads are numbered from 1, so slot 0 of the workload arrays is never touched here.
    for (int w = 1; w <= workloadCount_; ++w) {
        const Workload& wl = m.workloads[w];
        WorkloadRunState& ws = workloads[w];
        ws.kind = kindOf(wl);
        ws.hasIo = wl.ioRate > 0;
        ws.hasXetaWork = wl.xetaPathLength > 0;
        ws.hasYotaWork = wl.yotaPathLength > 0;
    }
}

// Must run before runTimeLoop for every pass; it zeroes the counters the previous pass left,
// derives the step-based service and wait figures from the seconds in the model, and leaves
// stepNumber at 1.
void Engine::SetUpPass() {
    Model& m = *model_;
    RunState& r = *run_;
    ModelConfiguration& c = m.configuration;
    copyPassValues();
    const int n = workloadCount_;
    const double interval = c.timeInterval;

    for (int i = 1; i <= cpus_[0]; ++i)
        c.cpBusySteps[i] = 0;
    capping[0].windowSteps = 0;
    capping[0].uncappedSteps = 0;
    pass.driftStepCounter = 0;
    for (int w = 1; w <= n; ++w) {
        const Workload& wl = m.workloads[w];
        WorkloadRunState& ws = workloads[w];
        WorkloadStatistics& st = statsOf(w);
        ws.xetaDriftFactor = 1;
        ws.yotaDriftFactor = 1;
        ws.arrivalDriftFactor = 1;
        ws.driftFactor = 1;
        ws.arrivalCountdown = 0;
        ws.pageWaitLeft = 0;
        // A task or job state left by an earlier run must not hold the workload back: a
        // single-task workload left in a page wait would never be served again in a model
        // without page faults, and the waits of the first step would act on stale job slots.
        ws.singleTaskState = 0;
        ws.activeJobs = 0;
        st.queueLengthSum = 0;
        st.busySteps = 0;
        st.transactionCount = 0;
        st.pageFaultCount = 0;
        st.xetaBusySteps = 0;
        st.yotaBusySteps = 0;
        st.responseTimeSum = 0;
        // A zero path length is treated as 0.001 so that the service time, and the steps derived
        // from it below, stay above zero.
        const double p = wl.pathLength == 0 ? 0.001 : wl.pathLength;
        ws.serviceSeconds = p / (c.overheadFactor * c.effectiveCpuSpeed);
        if (ws.kind == WorkloadKind::Batch) {
            // A fractional user count splits into whole jobs and hundredths: 2.35 users give 2
            // whole jobs and 35 hundredths.
            ws.wholeJobs = static_cast<std::int16_t>(std::floor(wl.userCount));
            ws.jobHundredths = roundToInt16((static_cast<double>(wl.userCount) - ws.wholeJobs) * 100);
            // For batch the extended-storage wait is a fraction per user: response time 0.002 s at
            // rate 10 with 4 users gives 0.005.
            st.eStorWaitFraction = wl.eStorRate != 0 ? c.eStorResponseTime * wl.eStorRate / wl.userCount : 0;
        } else {
            st.eStorWaitFraction = 0;
            if (wl.arrivalRate != 0)
                ws.eStorWaitSeconds =
                    wl.eStorRate != 0 ? c.eStorResponseTime * wl.eStorRate / wl.arrivalRate : 0;
        }
    }
    for (int w = 1; w <= n; ++w) {
        statsOf(w).inSystemCount = 0;
        waitingCount[w] = 0;
        // Also sets first running slot to 1, so the slot search of the first step starts at the
        // beginning of the table.
        phaseSlotEnd[w] = kMaxSlots + 1; // nothing known yet: every slot is looked at
        firstRunningSlot[w] = 1;
    }
    r.stepsSimulated = 0;
    pass.pageFaultsModelled = 0;
    for (int w = 1; w <= n; ++w) {
        const Workload& wl = m.workloads[w];
        WorkloadRunState& ws = workloads[w];
        // Seconds become steps by dividing by the interval: a 0.02 s disk response with a 0.01 s
        // interval waits 2 steps; the result is not rounded.
        ws.diskWaitSteps = wl.diskResponseTime / interval;
        if (wl.pageFaultRate != 0)
            pass.pageFaultsModelled = 1;
        if (wl.arrivalRate != 0)
            ws.meanArrivalSteps = 1 / (interval * wl.arrivalRate);
        if (ws.kind == WorkloadKind::Batch) {
            ws.serviceSteps = ws.serviceSeconds / interval;
            // One slot more than the whole jobs is primed, so 2.35 users fill slots 1 to 3, each
            // ready with a freshly drawn demand and one step left.
            for (int s = 1; s <= ws.wholeJobs + 1; ++s) {
                TransactionSlot& slot = txSlots[w][s];
                slot.generalDemand = DrawGeneralServiceSteps(w);
                slot.stepTimeLeft = 1;
                slot.state = kReady;
            }
        } else {
            // Non-batch service includes the extended-storage wait and is cut into one burst more
            // than the I/O rate: 10 steps with an I/O rate of 4 give bursts of 2 steps.
            ws.serviceSteps = (ws.serviceSeconds + ws.eStorWaitSeconds) / interval;
            ws.burstSteps = ws.serviceSteps / (wl.ioRate + 1);
        }
    }
    r.openGraph = 0;
    pass.pageWaitSteps = c.pagePackResponseTime / interval;
    pass.reportStepCounter = 0;
    // The pass length in steps, e.g. 60 s at 0.01 s gives 6000; it is not rounded, and a
    // calibration run overwrites it in SetUpRunMonitor just below.
    pass.totalSteps = c.totalRunTime / interval;
    // Read from the host's monotonic clock; EndRun and endCalibration subtract it to get the real
    // seconds used.
    r.runStartTime = host_->clockSeconds();
    r.statistics.utilization.current.physicalBusyPercent = 0;
    for (int t = 1; t <= 2; ++t) {
        ProcessorRunValues& v = runValues(m, t);
        for (int i = 1; i <= cpus_[t]; ++i)
            v.cpBusySteps[i] = 0;
        capping[t].windowSteps = 0;
        capping[t].uncappedSteps = 0;
    }
    pass.stepsSinceCheck = 0;
    // Must follow the totalSteps line above so that the calibration length set in the monitor
    // set-up wins over the run length.
    SetUpRunMonitor();
    for (int t = 0; t < kProcessorTypes; ++t) {
        capping[t].cycleStep = 0;
        capping[t].checkCounter = 0;
    }
    pass.batchCycleStep = 0;
    r.stopSequenceRequested = 0;
    pass.updateCounter = 0;
    r.runEnded = 0;
    for (int w = 1; w <= n; ++w) {
        WorkloadRunState& ws = workloads[w];
        ws.drawCount = ws.xetaDrawCount = ws.yotaDrawCount = 0;
        ws.drawnPathLength = ws.drawnXetaPathLength = ws.drawnYotaPathLength = 0;
    }
    cursor[1].exhausted = cursor[2].exhausted = false;
    pass.stepNumber = 1;
}

// In a calibration run each pass lasts one check interval: 5 s at 0.01 s gives a progress range of
// 0..500 and 501 steps, so the check falls due inside the pass.
void Engine::SetUpRunMonitor() {
    Model& m = *model_;
    RunState& r = *run_;
    host_->setMonitorButtonEnabled(MonitorButton::Xeta, m.xeta.available != 0);
    host_->setMonitorButtonEnabled(MonitorButton::Yota, m.yota.available != 0);
    float maximum;
    if (r.calibrationRun == 1) {
        const double c = calibration_->checkIntervalSeconds / m.configuration.timeInterval;
        maximum = static_cast<float>(c);
        pass.totalSteps = c + 1;
    } else {
        maximum = static_cast<float>(pass.totalSteps);
    }
    host_->setProgressRange(0.0f, maximum);
    host_->resetRunMonitor();
    // A minimised monitor is only reset, not shown again.
    if (r.monitorMinimized == 0)
        host_->showMonitor();
}

// Returns true only when a calibration check ran in this pass, and false when the steps ran out or
// the user stopped the run; the step order below is fixed, since each part reads what the earlier
// ones left for this step.
bool Engine::runTimeLoop() {
    Model& m = *model_;
    RunState& r = *run_;
    const ModelConfiguration& c = m.configuration;
    const double total = pass.totalSteps;
    const bool calibrating = r.calibrationRun != 0;
    const double checkSeconds = calibration_->checkIntervalSeconds;
    // Where the seconds per pass are no whole number of steps, or rounding keeps the steps'
    // product short of them, the steps reach them only after the pass's last step: the check then
    // falls due in that last step, on the steps the pass simulated, rather than the pass running
    // out and ending the run as an ordinary one with nothing checked.
    const double lastStep = std::floor(total);
    const bool capGeneral = c.lparCount >= 2;
    const bool capXeta = m.xeta.lparCount >= 2 && m.xeta.available != 0;
    const bool capYota = m.yota.lparCount >= 2 && m.yota.available != 0;
    for (;;) {
        if (pass.stepNumber > total)
            return false;
        // The stop flag is read right after the event turn, so a press of Stop ends the pass
        // before any work of that step is done.
        host_->processEvents();
        if (r.stopRequested == 1)
            return false;
        cursor[1].exhausted = false;
        cursor[2].exhausted = false;
        // The counter starts at 0 each pass, so the first update comes at step 50 and then every
        // 50 steps.
        if (++pass.updateCounter == 50) {
            UpdateEveryFiftySteps();
            pass.updateCounter = 0;
        }
        // Capping is simulated only for a type with at least two partitions, and for the specialty
        // types only when the type is available.
        if (capGeneral)
            RunCappingCycle(0);
        if (capXeta)
            RunCappingCycle(1);
        if (capYota)
            RunCappingCycle(2);
        SetStepCapacities();
        if (calibrating) {
            // On the step where the check fires, the step's arrivals, waits and dispatch are not
            // run; stepsSinceCheck counts the steps simulated since the last check.
            if (pass.stepsSinceCheck * c.timeInterval >= checkSeconds || pass.stepNumber >= lastStep) {
                CheckCalibrationTargets();
                return true;
            }
            pass.stepsSinceCheck += 1;
        }
        // Each step begins with the full logical processor capacity of the modelled partition for
        // each type.
        cursor[0].lparCapacityLeft = c.modelLparLogicalCpus;
        cursor[1].lparCapacityLeft = m.xeta.modelLparLogicalCpus;
        cursor[2].lparCapacityLeft = m.yota.modelLparLogicalCpus;
        AdmitArrivals();
        RunWaits();
        RunBatchJobCycle();
        DispatchTimeStep();
        EndStep();
        CorrectDrift();
        RefreshRunProgress();
        pass.stepNumber += 1;
    }
}

// Rebuilds the dispatch order, reshuffles workloads of equal priority, and refreshes the speeds
// and partition shares from the busy figures measured so far.
void Engine::UpdateEveryFiftySteps() {
    BuildDispatchOrder();
    ShuffleEqualPriorityWorkloads(dispatch.groupCount);
    updateEffectiveSpeed(0);
    if (model_->xeta.available == 1)
        updateEffectiveSpeed(1);
    if (model_->yota.available == 1)
        updateEffectiveSpeed(2);
    // The processor counts were checked at run start and stay as they were, so this set-up
    // cannot fail now.
    SetUpLparCapacityShares();
}

// Busy is measured busy steps over processors times simulated steps, plus the other partitions'
// fraction, capped at 100: 720 of 4 x 200 with no others is 90%, leaving the speed unchanged.
void Engine::updateEffectiveSpeed(int type) {
    Model& m = *model_;
    ProcessorRunValues& v = runValues(m, type);
    const int n = cpus_[type];
    if (n < 1)
        return;
    double used = 0;
    for (int i = 1; i <= n; ++i)
        used += v.cpBusySteps[i];
    double busy = (used / (n * run_->stepsSimulated) + v.otherLparsBusyFraction) * 100;
    if (busy > 100)
        busy = 100;
    // Each call overwrites this shared figure, so after an update it holds the busy percent of the
    // last type updated.
    run_->statistics.utilization.current.physicalBusyPercent = busy;
    const double speed = type == 0 ? m.configuration.cpuSpeed : type == 1 ? m.xeta.cpuSpeed : m.yota.cpuSpeed;
    v.effectiveCpuSpeed = speed * multiprocessorFactor(n * busy / 90) / multiprocessorFactor(n);
}

// Called once a step per capped type: every 50 calls it recomputes the fraction of steps the
// modelled partition may run uncapped, and each step it switches between capped and uncapped to
// follow that fraction.
void Engine::RunCappingCycle(int type) {
    Model& m = *model_;
    CappingState& cap = capping[type];
    // checkCounter starts at 0, so the first recomputation is at the 51st call; resetting it to 1
    // spaces the later ones 50 calls apart.
    if (++cap.checkCounter == 51) {
        cap.checkCounter = 1;
        const ProcessorRunValues& v = runValues(m, type);
        const int n = cpus_[type];
        const Lpar& model1 = lparTable(m, type)[1];
        const double logical = model1.logicalCpus;
        double used = 0;
        for (int i = 1; i <= n; ++i)
            used += v.cpBusySteps[i];
        const double u = used / (n * run_->stepsSimulated);
        const double share = cap.modelLparShare;
        const double weight = cap.modelWeightShare;
        double relative;
        if (type == 0)
            relative = share == 0 ? 0 : u / share;
        else
            relative = weight > 0 ? u / share : 0;
        cap.othersBusyFraction = v.otherLparsBusyFraction;
        if (cap.othersBusyFraction + u > 1)
            cap.othersBusyFraction = 1 - u;
        const double p = cap.otherLparsShare > 0 ? cap.othersBusyFraction / cap.otherLparsShare : 1;
        // With no relative use, q is 10, which makes the q to the fourth term below large.
        const double q = relative == 0 ? 10 : p / relative;
        if (model1.capped.str() == "Y" && u > weight)
            cap.targetFraction = weight * n / logical;
        else
            cap.targetFraction = cap.guaranteedFraction + (q * q) * (q * q) * (share - u) * n / logical;
        if (cap.targetFraction > 1)
            cap.targetFraction = 1;
    }
    // A cycle is 100 steps for the general type and 1000 for the specialty types; each new cycle
    // starts capped with one uncapped step counted.
    const int cycleLength = type == 0 ? 100 : 1000;
    if (++cap.cycleStep > cycleLength) {
        cap.cycleStep = 1;
        cap.cappedNow = 1;
        cap.uncappedSteps = 1.0;
    }
    cap.windowSteps += 1;
    // A switch is considered only after more than stepsPerWindow steps in the current state: with
    // 10 uncapped steps at cycle step 40 the ratio 0.25 is below a target of 0.5, so a capped
    // partition becomes uncapped.
    if (cap.windowSteps > cap.stepsPerWindow) {
        const double r = cap.uncappedSteps / cap.cycleStep;
        if (cap.cappedNow == 1 && r < cap.targetFraction) {
            cap.cappedNow = 0;
            cap.windowSteps = 1;
        } else if (cap.cappedNow == 0 && r >= cap.targetFraction) {
            cap.cappedNow = 1;
            cap.windowSteps = 1;
        }
    }
    if (cap.cappedNow == 0)
        cap.uncappedSteps += 1;
}

// Writes the value only when the workload lies on the page the screen shows; a negative row from
// shownRow leaves the screen untouched.
void Engine::writeCorrectedPathLength(int type, int w, double value) {
    const int row = shownRow(host_->workloadScreenFirstWorkload(type), w);
    if (row < 0)
        return;
    host_->setWorkloadScreenPathLength(type, row, formatMask(value, "#####.0000"));
}

// Walks the workloads in dispatch order, comparing each measured busy percent with its target and
// rescaling the path length of each miss by target over measured; stopPriority 999 means no miss
// yet.
void Engine::CheckCalibrationTargets() {
    Model& m = *model_;
    CalibrationSettings& cal = *calibration_;
    const double t = run_->stepsSimulated;
    pass.stepsSinceCheck = 0;
    cal.largestMiss = {0, 0, 0};
    check = CalibrationCheckState{};
    const bool xetaOn = m.xeta.available != 0;
    const bool yotaOn = m.yota.available != 0;
    // Busy as a single-processor percentage; nothing has been measured before the first step.
    auto measuredOf = [t](double busy) { return t > 0 ? busy * 100 / t : 0.0; };
    auto raiseLargest = [&](int type) {
        if (static_cast<float>(check.workloadMiss) > cal.largestMiss[type])
            cal.largestMiss[type] = static_cast<float>(check.workloadMiss);
    };
    for (int p = 1; p <= workloadCount_; ++p) {
        const int w = dispatch.order[p];
        Workload& wl = m.workloads[w];
        // After the first miss only workloads of the same priority are still checked, since the
        // walk stops at the first other priority.
        if (check.stopPriority != 999 && wl.priority != check.stopPriority)
            break;
        const WorkloadStatistics& st = statsOf(w);

        double measured = measuredOf(st.busySteps);
        check.workloadMiss = std::fabs(measured - cal.target[0][w]);
        raiseLargest(0);
        if (check.workloadMiss > cal.maxDifference[0][w]) {
            check.generalMissed = true;
            bool outOfRange = false;
            if (measured > 0) {
                // Target 25% against 30% measured gives a factor of 25/30, so a path of 1200
                // becomes 1000.
                const double factor = cal.target[0][w] / measured;
                const double general = wl.pathLength * factor;
                // An unavailable specialty type's work runs on the general processors, so its path
                // is scaled with the general one.
                const double xeta = m.xeta.available == 0 ? wl.xetaPathLength * factor : wl.xetaPathLength;
                const double yota = m.yota.available == 0 ? wl.yotaPathLength * factor : wl.yotaPathLength;
                outOfRange = !correctionFits(wl.pathLength, general) ||
                             !correctionFits(wl.xetaPathLength, xeta) ||
                             !correctionFits(wl.yotaPathLength, yota);
                // All three paths change together or none does.
                if (!outOfRange) {
                    wl.pathLength = general;
                    wl.xetaPathLength = xeta;
                    wl.yotaPathLength = yota;
                }
            }
            // A miss with nothing measured is still recorded, with no correction.
            noteMiss(0, w, measured, outOfRange);
            check.stopPriority = wl.priority;
            writeCorrectedPathLength(0, w, wl.pathLength);
            writeCorrectedPathLength(1, w, wl.xetaPathLength);
            writeCorrectedPathLength(2, w, wl.yotaPathLength);
        } else {
            cal.targetMet[0][w] = 1;
            if (run_->displayType == 0)
                MarkTargetMetRow(w);
        }

        for (int type = 1; type <= 2; ++type) {
            if (type == 1 ? !xetaOn : !yotaOn)
                continue;
            measured = measuredOf(type == 1 ? st.xetaBusySteps : st.yotaBusySteps);
            check.workloadMiss = std::fabs(measured - cal.target[type][w]);
            raiseLargest(type);
            if (check.workloadMiss > cal.maxDifference[type][w]) {
                (type == 1 ? check.xetaMissed : check.yotaMissed) = true;
                double& path = type == 1 ? wl.xetaPathLength : wl.yotaPathLength;
                bool outOfRange = false;
                if (measured > 0) {
                    const double corrected = path * cal.target[type][w] / measured;
                    outOfRange = !correctionFits(path, corrected);
                    if (!outOfRange)
                        path = corrected;
                }
                noteMiss(type, w, measured, outOfRange);
                check.stopPriority = wl.priority;
                writeCorrectedPathLength(type, w, path);
            } else {
                cal.targetMet[type][w] = 1;
                if (run_->displayType == type)
                    MarkTargetMetRow(w);
            }
        }
    }
}

// Keeps the first miss met, replacing it only when the new one is out of range and the kept one is
// not.
void Engine::noteMiss(int type, int w, double measured, bool outOfRange) {
    // The walk meets the most important workloads first, so the first miss is the one to name;
    // a correction out of range outranks it, since that alone ends the calibration.
    if (check.unmetWorkload != 0 && (check.outOfRange || !outOfRange))
        return;
    check.unmetWorkload = w;
    check.unmetType = type;
    check.unmetMeasured = measured;
    check.outOfRange = outOfRange;
}

std::string Engine::unmetTargetText() const {
    const int w = check.unmetWorkload;
    const int type = check.unmetType;
    std::string name = model_->workloads[w].name.str();
    // Drops trailing blanks of the fixed-width name; a name of only blanks becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    std::string text = "Workload # " + std::to_string(w) + " (" + name + ") ";
    const std::string target = std::string(typeName(type)) + " CP % Busy Target of " +
                               formatMask(calibration_->target[type][w], "#####0.00");
    const std::string measured = " (measured " + formatMask(check.unmetMeasured, "#####0.00") + " % busy).";
    if (check.outOfRange)
        text += "cannot reach its " + target + ": its path length would have to grow beyond " +
                formatMask(kLargestCalibratedPathLength, "#####.0000") + measured;
    else
        text += "still misses its " + target + " after " + std::to_string(calibration_->passCount) +
                " passes" + measured;
    return text;
}

// The end of a calibration run, whether its targets were met or it gave up. The real time is
// taken here as at the end of any run, so the monitor and the reports show the time the run
// took rather than a clock that keeps going while the monitor stays open.
void Engine::endCalibration(const std::string& title, const std::string& text) {
    RunState& r = *run_;
    // The real time, run-ended flag and refresh come first so the monitor shows the final figures
    // before the modal message.
    r.realSecondsUsed = static_cast<float>(host_->clockSeconds() - r.runStartTime);
    r.runEnded = 1;
    host_->refreshRunMonitor();
    host_->setMonitorButtonEnabled(MonitorButton::Stop, false);
    host_->setMonitorButtonEnabled(MonitorButton::Graph1, false);
    host_->setMonitorButtonEnabled(MonitorButton::Graph2, false);
    host_->setMonitorButtonEnabled(MonitorButton::Restart, true);
    host_->setMonitorButtonEnabled(MonitorButton::Print, true);
    host_->setMonitorButtonEnabled(MonitorButton::Return, true);
    host_->maximizeMonitorAndFocusReturn();
    r.monitorMinimized = 0;
    host_->userPort().message(title, text, MessageButtons::Ok);
}

// Returns true when the calibration run ends, false when another pass follows; the pass count
// shown is the count before this pass is added.
bool Engine::EndCalibrationPass() {
    CalibrationSettings& cal = *calibration_;
    RunState& r = *run_;
    host_->setMonitorText(MonitorText::CalibrationPasses, " " + std::to_string(cal.passCount));
    if (r.displayType >= 0 && r.displayType <= 2)
        host_->setMonitorText(MonitorText::LargestMiss,
                              formatMask(cal.largestMiss[r.displayType], "#####.00"));
    if (!check.generalMissed && !check.xetaMissed && !check.yotaMissed) {
        endCalibration("Calibration Ended", "Press OK To Continue");
        return true;
    }
    ++cal.passCount;
    // Another pass follows unless a correction was out of range or the pass limit is reached.
    if (!check.outOfRange && cal.passCount < kCalibrationPassLimit)
        return false;
    // Giving up: the corrections so far chased a target no pass met, so none of them is kept.
    host_->setMonitorText(MonitorText::CalibrationPasses, " " + std::to_string(cal.passCount));
    Model& m = *model_;
    for (int w = 1; w <= workloadCount_; ++w) {
        Workload& wl = m.workloads[w];
        // Restores the path lengths saved as pathsBeforeRun_ and rewrites all three screens.
        wl.pathLength = pathsBeforeRun_[0][w];
        wl.xetaPathLength = pathsBeforeRun_[1][w];
        wl.yotaPathLength = pathsBeforeRun_[2][w];
        writeCorrectedPathLength(0, w, wl.pathLength);
        writeCorrectedPathLength(1, w, wl.xetaPathLength);
        writeCorrectedPathLength(2, w, wl.yotaPathLength);
    }
    endCalibration("Calibration Stopped", unmetTargetText() +
                                              " The path lengths from before the run are restored. "
                                              "Press OK To Continue");
    return true;
}

// Closes any open graph first, then fixes the real time before the refresh so the monitor shows
// it.
void Engine::EndRun() {
    RunState& r = *run_;
    if (r.openGraph > 0) {
        host_->closeGraphs();
        r.openGraph = 0;
    }
    r.realSecondsUsed = static_cast<float>(host_->clockSeconds() - r.runStartTime);
    host_->refreshRunMonitor();
    r.runEnded = 1;
    host_->setMonitorButtonEnabled(MonitorButton::Stop, false);
    host_->setMonitorButtonEnabled(MonitorButton::Graph1, false);
    host_->setMonitorButtonEnabled(MonitorButton::Graph2, false);
    host_->setMonitorButtonEnabled(MonitorButton::Restart, true);
    host_->setMonitorButtonEnabled(MonitorButton::Print, r.runMode == 0);
    host_->setMonitorButtonEnabled(MonitorButton::Return, true);
    // A run mode other than 0 ends silently with Print disabled; a stopped run beeps but gets no
    // message.
    if (r.runMode != 0)
        return;
    host_->userPort().beep();
    if (r.stopRequested == 1)
        return;
    r.monitorMinimized = 0;
    host_->maximizeMonitorAndFocusReturn();
    host_->userPort().message("End Of Processing", "Processing Completed, Press OK to Continue.",
                              MessageButtons::Ok);
}

// Paints the met workload's monitor row red (255 in BGR), and only when that workload is on the
// page shown.
void Engine::MarkTargetMetRow(int w) {
    const int row = shownRow(host_->monitorFirstWorkload(), w);
    if (row < 0)
        return;
    host_->setMonitorRowColor(row, 255);
}

} // namespace quellsim
