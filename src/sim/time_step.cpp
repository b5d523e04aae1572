// The phases of one time step: capacities, arrivals, waits, the batch job cycle, the dispatch
// of single-task, multitask and batch workloads, and the step tail. This is the hot path: no
// allocation and no virtual call per transaction.

#include <algorithm>
#include <cmath>

#include "sim/engine.h"
#include "sim/variates.h"

namespace quellsim {

void Engine::SetStepCapacities() {
    for (int t = 0; t < kProcessorTypes; ++t) {
        // A type that is not available is full from the start of every dispatch.
        if (t == 1 && model_->xeta.available == 0)
            continue;
        if (t == 2 && model_->yota.available == 0)
            continue;
        double* cap = capacityLeft[t].data();
        for (int i = 1; i <= cpus_[t]; ++i)
            cap[i] = 1.0;
    }
}

void Engine::AdmitArrivals() {
    const Model& m = *model_;
    const double stepMips = GeneralStepMips(m.configuration);
    for (int w = 1; w <= workloadCount_; ++w) {
        WorkloadRunState& ws = workloads[w];
        ws.stepTimeLeft = 1.0;
        // Most workloads wait for their next arrival: decided without the model's row.
        if (ws.arrivalCountdown > 0 || ws.kind == WorkloadKind::Batch)
            continue;
        const Workload& wl = m.workloads[w];
        if (wl.arrivalRate == 0)
            continue;
        WorkloadStatistics& st = statsOf(w);
        if (st.inSystemCount >= wl.simulatedUserCount || st.inSystemCount >= kMaxSlots)
            continue;
        st.inSystemCount += 1;
        TransactionSlot& slot = txSlots[w][st.inSystemCount];
        slot.state = kReady;
        // The service draw, then the draw of the next arrival (DrawGeneralServiceSteps and
        // DrawInterarrivalSteps without the calls).
        slot.generalDemand =
            generalServiceSteps(ws, tableDraw(generator, exponential), wl.pathLength, stepMips);
        if (wl.ioRate > 0)
            slot.burstLeft = ws.burstSteps;
        slot.stepTimeLeft = 1.0;
        ws.arrivalCountdown = ws.arrivalCountdown + interarrivalSteps(ws, tableDraw(generator, exponential));
    }
}

// One slot's page-fault wait ("M" and "B"): runs down in this step, and when it ends either
// releases the slot or, below the model's fault rate, turns into the next fault's wait.
inline void Engine::runSlotPageWait(int w, TransactionSlot& slot, double rate, double elapsed) {
    WorkloadStatistics& st = statsOf(w);
    for (;;) {
        if (slot.pageWait > slot.stepTimeLeft) {
            slot.pageWait -= slot.stepTimeLeft;
            return;
        }
        slot.stepTimeLeft -= slot.pageWait;
        if (st.pageFaultCount / elapsed >= rate) {
            slot.state = kReady;
            return;
        }
        st.pageFaultCount += 1;
        slot.pageWait = pass.pageWaitSteps;
    }
}

// One slot's I/O wait (online) or disk wait (batch); a batch job that leaves it starts its next
// transaction.
inline void Engine::runSlotIoWait(int w, TransactionSlot& slot, bool batch) {
    if (slot.ioWait > 1) {
        slot.ioWait -= 1;
        return;
    }
    slot.stepTimeLeft -= slot.ioWait;
    slot.state = kReady;
    if (batch)
        slot.generalDemand = DrawGeneralServiceSteps(w);
    else
        slot.burstLeft = workloads[w].burstSteps;
}

// The page-fault wait of a single-task workload, which waits as a whole.
inline void Engine::runSingleTaskPageWait(int w, double elapsed) {
    WorkloadRunState& ws = workloads[w];
    ws.pageWaitUsed = 0;
    if (ws.singleTaskState != 2)
        return;
    WorkloadStatistics& st = statsOf(w);
    const double rate = model_->workloads[w].pageFaultRate;
    for (;;) {
        if (1 - ws.pageWaitUsed >= ws.pageWaitLeft) {
            ws.pageWaitUsed += ws.pageWaitLeft;
            ws.stepTimeLeft -= ws.pageWaitLeft;
            if (st.pageFaultCount / elapsed >= rate) {
                ws.singleTaskState = 0;
                TransactionSlot* column = txSlots[w].data();
                for (int s = 1; s <= st.inSystemCount; ++s)
                    column[s].stepTimeLeft -= ws.pageWaitUsed;
                return;
            }
            st.pageFaultCount += 1;
            ws.pageWaitLeft = pass.pageWaitSteps;
        } else {
            ws.pageWaitLeft -= 1 - ws.pageWaitUsed;
            ws.pageWaitUsed = 1.0;
            return;
        }
    }
}

// Slots 1..n of a workload's column that the waits of this step look at.
int Engine::waitingSlotCount(int w) {
    return workloads[w].kind == WorkloadKind::Batch ? workloads[w].activeJobs : statsOf(w).inSystemCount;
}

void Engine::RunPageFaultWaits() {
    const double elapsed = pass.stepNumber * model_->configuration.timeInterval;
    for (int w = 1; w <= workloadCount_; ++w) {
        const WorkloadKind kind = workloads[w].kind;
        if (kind == WorkloadKind::Single) {
            runSingleTaskPageWait(w, elapsed);
        } else if (kind == WorkloadKind::Multi || kind == WorkloadKind::Batch) {
            const double rate = model_->workloads[w].pageFaultRate;
            const int count = waitingSlotCount(w);
            TransactionSlot* column = txSlots[w].data();
            for (int s = 1; s <= count; ++s)
                if (column[s].state == kPageWait)
                    runSlotPageWait(w, column[s], rate, elapsed);
        }
    }
}

void Engine::RunIoWaits() {
    for (int w = 1; w <= workloadCount_; ++w) {
        const bool batch = workloads[w].kind == WorkloadKind::Batch;
        if (!batch && model_->workloads[w].ioRate == 0)
            continue;
        const int count = waitingSlotCount(w);
        TransactionSlot* column = txSlots[w].data();
        for (int s = 1; s <= count; ++s)
            if (column[s].state == kIoWait)
                runSlotIoWait(w, column[s], batch);
    }
}

// The page-fault waits and then the I/O waits, workload by workload. A workload's waits touch
// only its own slots and counts, and only the I/O waits draw random numbers, in workload order
// and slot order as before, so this gives exactly what the two phases one after the other give,
// visiting only the slots whose waits the end of the last step found ending in this step.
void Engine::RunWaits() {
    const bool faults = pass.pageFaultsModelled == 1;
    const double elapsed = pass.stepNumber * model_->configuration.timeInterval;
    for (int w = 1; w <= workloadCount_; ++w) {
        const WorkloadRunState& ws = workloads[w];
        const WorkloadKind kind = ws.kind;
        if (kind == WorkloadKind::Single && faults)
            runSingleTaskPageWait(w, elapsed);
        const int waits = waitingCount[w];
        if (waits == 0 || kind == WorkloadKind::Other)
            continue;
        const bool batch = kind == WorkloadKind::Batch;
        // As the two phases: I/O waits of workloads with I/O and batch disk waits, and the page
        // waits of multitask and batch slots (a single-task workload page-waits as a whole).
        const bool io = batch || ws.hasIo;
        const bool pageWaits = faults && kind != WorkloadKind::Single;
        TransactionSlot* column = txSlots[w].data();
        const std::int16_t* waiting = waitingSlots[w].data();
        for (int i = 0; i < waits; ++i) {
            TransactionSlot& slot = column[waiting[i]];
            if (slot.state == kIoWait) {
                if (io)
                    runSlotIoWait(w, slot, batch);
            } else if (slot.state == kPageWait && pageWaits) {
                runSlotPageWait(w, slot, model_->workloads[w].pageFaultRate, elapsed);
            }
        }
    }
}

void Engine::RunBatchJobCycle() {
    if (++pass.batchCycleStep > 100)
        pass.batchCycleStep = 1;
    for (int w = 1; w <= workloadCount_; ++w) {
        WorkloadRunState& ws = workloads[w];
        if (ws.kind != WorkloadKind::Batch)
            continue;
        ws.activeJobs = pass.batchCycleStep <= ws.jobHundredths ? ws.wholeJobs + 1 : ws.wholeJobs;
    }
}

// ---------------------------------------------------------------------------------------------
// Processor-type choice for work in a XETA or YOTA phase: 0 general processors, 1 the type.

namespace {

// Seven of every ten overflow decisions go to the specialty type, the last three to general.
inline int overflowChoice(int& counter) {
    ++counter;
    const int choice = counter <= 7 ? 1 : 0;
    if (counter >= 10)
        counter = 0;
    return choice;
}

} // namespace

int Engine::ChooseXetaProcessor() {
    const SpecialtyConfiguration& x = model_->xeta;
    if (x.available == 0 || stepDispatch.walkNumber == 2)
        return 0;
    if (x.honorPriority == 1 && cursor[1].exhausted)
        return overflowChoice(stepDispatch.xetaOverflowCount);
    return 1;
}

int Engine::ChooseYotaProcessor() {
    if (model_->yota.available == 0)
        return 0;
    if (!cursor[2].exhausted)
        return 1;
    return overflowChoice(stepDispatch.yotaOverflowCount);
}

// The largest fraction whose power to the type's processor count std::pow gives as at most 2^-54,
// so that one minus it rounds to 1: at or below 2^(-55/n) the true power is at most 2^-55, and pow
// errs by less than a unit in the last place. Worked out again only when the count changes.
double Engine::powerFloor(int type) {
    ProcessorCursor& c = cursor[type];
    if (c.floorCpus != cpus_[type]) {
        c.floorCpus = cpus_[type];
        c.powerFloor = cpus_[type] > 0 ? std::pow(2.0, -55.0 / cpus_[type]) : 0;
    }
    return c.powerFloor;
}

// ---------------------------------------------------------------------------------------------
// The dispatch of one step.
//
// What the grants read and write over and over (the capacity left and busy steps of each type's
// current processor, the served slot, the workload's figures) is held apart while the dispatch
// runs and written back once: the processor's figures when its cursor moves on, the slot when its
// turn ends, the workload's figures when its turn ends. Written through to their tables at every
// grant, each store to a double would make the compiler read every other value again, since it may
// not prove that the store missed them. The arithmetic is the same, operation for operation, so
// the figures are the same to the last bit.

namespace {

// The cursor stands one past the type's last processor once it is full, and then nothing is read
// or written there (for a type of 64 processors that is past the tables' end).
inline void loadProcessor(ProcessorCursor& c) {
    c.capCur = c.cap[c.cpIndex];
    c.busyCur = c.busy[c.cpIndex];
    c.held = true;
}

inline void storeProcessor(ProcessorCursor& c) {
    if (c.held) {
        c.cap[c.cpIndex] = c.capCur;
        c.busy[c.cpIndex] = c.busyCur;
        c.held = false;
    }
}

// g taken from the current processor; once it is used up the cursor moves on, and past the last
// one the type is full (filled).
inline void takeFromProcessor(ProcessorCursor& c, double g, bool& filled) {
    c.busyCur += g;
    c.grantedSteps += g;
    c.capCur -= g;
    if (c.capCur <= 0) {
        storeProcessor(c);
        ++c.cpIndex;
        if (c.cpIndex > c.cpus)
            filled = true;
        else
            loadProcessor(c);
    }
}

// The served slot, in locals.
struct SlotRegs {
    double generalDemand;
    double burstLeft;
    double ioWait;
    double stepTimeLeft;
    std::int16_t state;
};

} // namespace

struct Engine::DispatchLanes {
    Engine& e;
    ProcessorCursor* lane; // the engine's cursors
    bool xetaAvailable;
    bool yotaAvailable;
    bool xetaHonorPriority;
    int walkNumber;
    int xetaOverflow;
    int yotaOverflow;

    // The workload being dispatched (beginWorkload sets these).
    int w;
    TransactionSlot* column;
    double busy[kProcessorTypes];
    double transactionCount;
    double responseTimeSum;
    double wsStepTimeLeft;
    std::int16_t singleTaskState;
    std::int16_t firstRunning;
    std::int16_t phaseEnd;
    bool hasIo;
    bool hasXetaWork;
    bool hasYotaWork;
    double diskWaitSteps;
    double burstSteps;

    explicit DispatchLanes(Engine& engine) : e(engine) {
        Model& m = *e.model_;
        xetaAvailable = m.xeta.available != 0;
        yotaAvailable = m.yota.available != 0;
        xetaHonorPriority = m.xeta.honorPriority == 1;
        walkNumber = e.stepDispatch.walkNumber;
        xetaOverflow = e.stepDispatch.xetaOverflowCount;
        yotaOverflow = e.stepDispatch.yotaOverflowCount;
        const bool unavailable[kProcessorTypes] = {false, !xetaAvailable, !yotaAvailable};
        lane = e.cursor.data();
        for (int t = 0; t < kProcessorTypes; ++t) {
            ProcessorCursor& c = lane[t];
            c.cpIndex = 1;
            c.grantedSteps = 0;
            c.powerBase = -1;
            c.held = false;
            // A type that is not available, or capped now, is full from the start of the dispatch.
            c.full = unavailable[t] || e.capping[t].cappedNow == 1;
            if (unavailable[t])
                continue;
            c.cap = e.capacityLeft[t].data();
            c.busy = runValues(m, t).cpBusySteps.data();
            c.cpus = e.cpus_[t];
            e.powerFloor(t); // brings c.powerFloor up to date for the count
            if (!c.full)
                loadProcessor(c);
        }
    }

    void writeBack() {
        for (int t = 0; t < kProcessorTypes; ++t)
            storeProcessor(lane[t]);
        e.stepDispatch.walkNumber = walkNumber;
        e.stepDispatch.xetaOverflowCount = xetaOverflow;
        e.stepDispatch.yotaOverflowCount = yotaOverflow;
    }

    bool allFull() const { return lane[0].full && lane[1].full && lane[2].full; }

    void beginWorkload(int workload) {
        w = workload;
        column = e.txSlots[w].data();
        const WorkloadStatistics& st = e.statsOf(w);
        busy[0] = st.busySteps;
        busy[1] = st.xetaBusySteps;
        busy[2] = st.yotaBusySteps;
        transactionCount = st.transactionCount;
        responseTimeSum = st.responseTimeSum;
        const WorkloadRunState& ws = e.workloads[w];
        wsStepTimeLeft = ws.stepTimeLeft;
        singleTaskState = ws.singleTaskState;
        firstRunning = e.firstRunningSlot[w];
        phaseEnd = e.phaseSlotEnd[w];
        hasIo = ws.hasIo;
        hasXetaWork = ws.hasXetaWork;
        hasYotaWork = ws.hasYotaWork;
        diskWaitSteps = ws.diskWaitSteps;
        burstSteps = ws.burstSteps;
    }

    void endWorkload() {
        WorkloadStatistics& st = e.statsOf(w);
        st.busySteps = busy[0];
        st.xetaBusySteps = busy[1];
        st.yotaBusySteps = busy[2];
        st.transactionCount = transactionCount;
        st.responseTimeSum = responseTimeSum;
        WorkloadRunState& ws = e.workloads[w];
        ws.stepTimeLeft = wsStepTimeLeft;
        ws.singleTaskState = singleTaskState;
        e.firstRunningSlot[w] = firstRunning;
        e.phaseSlotEnd[w] = phaseEnd;
    }

    int chooseXeta() {
        if (!xetaAvailable || walkNumber == 2)
            return 0;
        if (xetaHonorPriority && lane[1].exhausted)
            return overflowChoice(xetaOverflow);
        return 1;
    }

    int chooseYota() {
        if (!yotaAvailable)
            return 0;
        if (!lane[2].exhausted)
            return 1;
        return overflowChoice(yotaOverflow);
    }

    void notePhaseSlot(int s) {
        if (s >= phaseEnd)
            phaseEnd = static_cast<std::int16_t>(s + 1);
    }

    template <Turn T> [[gnu::always_inline]] Grant grantGeneral(SlotRegs& slot, int s) {
        if (allFull())
            return Grant::EndDispatch;
        if constexpr (T == Turn::Single) {
            if (wsStepTimeLeft <= 0)
                return Grant::EndTurn;
        }
        ProcessorCursor& gen = lane[0];
        if (gen.full) {
            if (slot.state == kXetaPhase)
                return lane[1].full ? Grant::NextSlot : Grant::Xeta;
            if (slot.state == kYotaPhase)
                return lane[2].full ? Grant::NextSlot : Grant::Yota;
            return Grant::NextSlot;
        }
        if (slot.generalDemand <= 0)
            return Grant::EndGeneral;
        double g = std::min(slot.stepTimeLeft, slot.generalDemand);
        if constexpr (T == Turn::Single)
            g = std::min(g, wsStepTimeLeft);
        g = std::min(g, gen.lparCapacityLeft);
        g = std::min(g, gen.capCur);
        if constexpr (T == Turn::Single)
            g = std::min(g, gen.turnLimit);
        const bool burst = T != Turn::Batch && hasIo;
        if (burst && slot.state < kXetaPhase)
            g = std::min(g, slot.burstLeft);
        if (g <= 0)
            return Grant::NextSlot;

        if constexpr (T == Turn::Single) {
            if (singleTaskState == 0)
                singleTaskState = 1;
        } else {
            // Whether a slot was ready follows no pattern: decided without a jump.
            const bool starts = slot.state == kReady;
            slot.state = starts ? std::int16_t{kRunning} : slot.state;
            firstRunning = starts && s < firstRunning ? static_cast<std::int16_t>(s) : firstRunning;
        }
        busy[0] += g;
        if constexpr (T == Turn::Single)
            wsStepTimeLeft -= g;
        slot.stepTimeLeft -= g;
        slot.generalDemand -= g;
        bool filled = false;
        takeFromProcessor(gen, g, filled);
        gen.lparCapacityLeft -= g;
        if (filled || gen.lparCapacityLeft <= 0)
            gen.full = true;
        if constexpr (T == Turn::Single)
            gen.turnLimit -= g;
        if (burst)
            slot.burstLeft -= g;

        if (slot.generalDemand <= 0)
            return Grant::EndGeneral;
        if (burst && slot.state < kXetaPhase && slot.burstLeft <= 0) {
            slot.ioWait = diskWaitSteps - slot.stepTimeLeft;
            if (slot.ioWait <= 0) {
                slot.stepTimeLeft -= diskWaitSteps;
                slot.burstLeft = burstSteps;
                return Grant::General;
            }
            slot.state = kIoWait;
            if constexpr (T == Turn::Single)
                singleTaskState = 0;
            return Grant::NextSlot;
        }
        return Grant::General;
    }

    // A grant on the processors of specialty type P (1 XETA, 2 YOTA). While demand is left the work
    // goes back to the type's choice between its own and the general processors; at the end of the
    // phase XETA work goes on to the YOTA check and YOTA work completes the transaction.
    template <Turn T, int P> [[gnu::always_inline]] Grant grantSpecialty(SlotRegs& slot) {
        if (allFull())
            return Grant::EndDispatch;
        if constexpr (T == Turn::Single) {
            if (wsStepTimeLeft <= 0)
                return Grant::EndTurn;
        }
        ProcessorCursor& cur = lane[P];
        if (cur.full)
            return Grant::NextSlot;
        const double ratio = e.stepRatio_[P];
        double demand = slot.generalDemand * ratio;
        double g = std::min(slot.stepTimeLeft, demand);
        if constexpr (T == Turn::Single)
            g = std::min(g, wsStepTimeLeft);
        g = std::min(g, cur.lparCapacityLeft);
        g = std::min(g, cur.capCur);
        if constexpr (T == Turn::Single)
            g = std::min(g, cur.turnLimit);
        if (g <= 0)
            return Grant::NextSlot;

        busy[P] += g;
        if constexpr (T == Turn::Single)
            wsStepTimeLeft -= g;
        slot.stepTimeLeft -= g;
        demand -= g;
        slot.generalDemand = demand / ratio;
        bool filled = false;
        takeFromProcessor(cur, g, filled);
        cur.lparCapacityLeft -= g;
        if (filled || cur.lparCapacityLeft <= 0)
            cur.full = cur.exhausted = true;
        if constexpr (T == Turn::Single)
            cur.turnLimit -= g;

        if (demand > 0) {
            if constexpr (P == 1)
                return chooseXeta() == 1 ? Grant::Xeta : Grant::General;
            else
                return chooseYota() == 1 ? Grant::Yota : Grant::General;
        }
        return P == 1 ? Grant::EndGeneral : Grant::Complete;
    }

    [[gnu::always_inline]] Grant endGeneralWork(SlotRegs& slot, int s) {
        switch (slot.state) {
        case kXetaPhase:
            break; // to the YOTA check
        case kYotaPhase:
            return Grant::Complete;
        case kReady:
        case kRunning:
            if (hasXetaWork) {
                slot.state = kXetaPhase;
                notePhaseSlot(s);
                slot.generalDemand = e.DrawXetaServiceSteps(w) / e.stepRatio_[1];
                return chooseXeta() == 1 ? Grant::Xeta : Grant::General;
            }
            break;
        default:
            return Grant::NextSlot;
        }
        if (hasYotaWork) {
            slot.state = kYotaPhase;
            notePhaseSlot(s);
            slot.generalDemand = e.DrawYotaServiceSteps(w) / e.stepRatio_[2];
            return chooseYota() == 1 ? Grant::Yota : Grant::General;
        }
        return Grant::Complete;
    }

    template <Turn T> [[gnu::always_inline]] Grant complete(SlotRegs& slot) {
        if constexpr (T == Turn::Batch) {
            slot.state = kReady;
            transactionCount += 1;
            slot.ioWait = diskWaitSteps - slot.stepTimeLeft;
            if (slot.ioWait > 0) {
                slot.state = kIoWait;
                return Grant::NextSlot;
            }
            slot.stepTimeLeft -= diskWaitSteps;
            slot.generalDemand = e.DrawGeneralServiceSteps(w);
            return Grant::General;
        } else {
            slot.state = kCompleted;
            if constexpr (T == Turn::Single)
                singleTaskState = 0;
            transactionCount += 1;
            responseTimeSum += 1 - slot.stepTimeLeft;
            return Grant::NextSlot;
        }
    }

    // The first step of a slot at its turn, by its state.
    Grant firstGrant(std::int16_t state) {
        switch (state) {
        case kReady:
        case kRunning:
            return Grant::General;
        case kXetaPhase:
            return chooseXeta() == 1 ? Grant::Xeta : Grant::General;
        case kYotaPhase:
            return chooseYota() == 1 ? Grant::Yota : Grant::General;
        default:
            return Grant::NextSlot;
        }
    }

    // Runs the chain of grant steps of slot s until it ends in a next slot, the end of the turn or
    // the end of the dispatch.
    template <Turn T> [[gnu::always_inline]] Grant serveSlot(int s) {
        TransactionSlot& stored = column[s];
        Grant next = firstGrant(stored.state);
        if (next == Grant::NextSlot)
            return next;
        SlotRegs slot{stored.generalDemand, stored.burstLeft, stored.ioWait, stored.stepTimeLeft,
                      stored.state};
        for (;;) {
            switch (next) {
            case Grant::General:
                next = grantGeneral<T>(slot, s);
                continue;
            case Grant::Xeta:
                next = grantSpecialty<T, 1>(slot);
                continue;
            case Grant::Yota:
                next = grantSpecialty<T, 2>(slot);
                continue;
            case Grant::EndGeneral:
                next = endGeneralWork(slot, s);
                continue;
            case Grant::Complete:
                next = complete<T>(slot);
                continue;
            default:
                break;
            }
            break;
        }
        stored.generalDemand = slot.generalDemand;
        stored.burstLeft = slot.burstLeft;
        stored.ioWait = slot.ioWait;
        stored.stepTimeLeft = slot.stepTimeLeft;
        stored.state = slot.state;
        return next;
    }

    // Slots from..count when the general processors are full and none of these slots is in a XETA
    // or YOTA phase: nothing can be granted to them. The first one ready or running would end the
    // whole dispatch when every type is full (a single-task turn also ends when its step time is
    // used up, which only ends the turn), and waiting or completed slots are passed over.
    bool passOverGeneralPhase(int from, int count) const { return passOverGeneralPhase(column, from, count); }
    bool passOverGeneralPhase(const TransactionSlot* slots, int from, int count) const {
        if (!allFull())
            return true;
        for (int s = from; s <= count; ++s)
            if (slots[s].state <= kRunning)
                return false;
        return true;
    }

    bool dispatchSingleTask(int count) {
        // What one turn may still receive on a type shrinks with what earlier turns of the step took.
        for (int t = 0; t < kProcessorTypes; ++t) {
            if ((t == 1 && !xetaAvailable) || (t == 2 && !yotaAvailable))
                continue;
            ProcessorCursor& c = lane[t];
            // A full type grants nothing more in this step, whatever the limit.
            if (c.full)
                continue;
            const double f = c.grantedSteps / c.cpus;
            if (f == 0) {
                c.turnLimit = 1.0;
                continue;
            }
            if (f != c.powerBase) {
                c.powerBase = f;
                c.power = f <= c.powerFloor ? 0 : std::pow(f, c.cpus);
            }
            c.turnLimit = 1 - c.power;
        }
        for (int s = 1; s <= count; ++s) {
            if (lane[0].full && s >= phaseEnd)
                return passOverGeneralPhase(s, count);
            const Grant r = serveSlot<Turn::Single>(s);
            if (r == Grant::EndTurn)
                return true;
            if (r == Grant::EndDispatch)
                return false;
        }
        return true;
    }

    // Once the general processors are full, only slots in a XETA or YOTA phase can still be
    // granted: a slot in its general phase would only find every type full (the end of the
    // dispatch) or the general processors full (the next slot), and a waiting or completed slot is
    // passed over, so these are decided here without the grant chain.
    template <Turn T> bool dispatchSlots(int count) {
        for (int s = 1; s <= count; ++s) {
            if (lane[0].full) {
                if (s >= phaseEnd)
                    return passOverGeneralPhase(s, count);
                const std::int16_t state = column[s].state;
                if (state != kXetaPhase && state != kYotaPhase) {
                    if (state <= kRunning && allFull())
                        return false;
                    continue;
                }
            }
            if (serveSlot<T>(s) == Grant::EndDispatch)
                return false;
        }
        return true;
    }

    // One workload's turn in the walk; false ends the dispatch.
    bool dispatchWorkload(int workload, WorkloadKind kind) {
        // Taken without jumps: which kind of workload comes next follows no pattern.
        const WorkloadRunState& ws = e.workloads[workload];
        const int jobs = ws.activeJobs;
        const int inSystem = e.statsOf(workload).inSystemCount;
        const int count = kind == WorkloadKind::Batch ? jobs : inSystem;
        const bool waiting = (kind == WorkloadKind::Single) & (ws.singleTaskState == 2);
        if ((count == 0) | waiting)
            return true;
        // Once the general processors are full, most turns find no slot in a XETA or YOTA phase:
        // they are decided without taking up the workload (a single-task turn's limits are only
        // read by its grants, so there is nothing to work out for it either).
        if (lane[0].full && e.phaseSlotEnd[workload] <= 1)
            return passOverGeneralPhase(e.txSlots[workload].data(), 1, count);
        beginWorkload(workload);
        bool goOn = true;
        switch (kind) {
        case WorkloadKind::Single:
            goOn = dispatchSingleTask(count);
            break;
        case WorkloadKind::Multi:
            goOn = dispatchSlots<Turn::Multi>(count);
            break;
        default:
            goOn = dispatchSlots<Turn::Batch>(count);
            break;
        }
        endWorkload();
        return goOn;
    }

    // One walk over the workloads in the list, in its order; false ends the dispatch.
    bool walk(const std::int16_t* list, int count) {
        for (int p = 0; p < count; ++p) {
            const int wl = list[p];
            const WorkloadKind kind = e.workloads[wl].kind;
            if (kind == WorkloadKind::Other)
                continue;
            if (!dispatchWorkload(wl, kind))
                return false;
        }
        return true;
    }

    void run() {
        if (allFull())
            return;
        const Model& m = *e.model_;
        const int n = e.workloadCount_;
        const std::int16_t* order = e.dispatch.order.data() + 1;
        walkNumber = 1;
        if (!walk(order, n))
            return;
        if (m.xeta.available == 1)
            ++walkNumber;
        if (walkNumber != 2 || m.xeta.crossover != 1)
            return;
        // The crossover walk takes the workloads with XETA or YOTA work, in the same order.
        std::int16_t specialty[kMaxWorkloads];
        int k = 0;
        for (int p = 0; p < n; ++p) {
            const WorkloadRunState& ws = e.workloads[order[p]];
            specialty[k] = order[p];
            k += ws.hasXetaWork | ws.hasYotaWork;
        }
        if (!walk(specialty, k))
            return;
        if (m.xeta.available == 1)
            ++walkNumber;
    }
};

void Engine::DispatchTimeStep() {
    DispatchLanes lanes(*this);
    lanes.run();
    lanes.writeBack();
}

// ---------------------------------------------------------------------------------------------
// The step tail.

// The page fault of workload w at the end of a step: its first running transaction (a single-task
// workload: the workload) starts a page-fault wait while the workload is below its fault rate.
inline void Engine::takePageFault(int w, double elapsed, double waitSteps) {
    const double rate = model_->workloads[w].pageFaultRate;
    if (rate == 0)
        return;
    WorkloadStatistics& st = statsOf(w);
    if (!(st.pageFaultCount / elapsed < rate))
        return;
    WorkloadRunState& ws = workloads[w];
    if (ws.kind == WorkloadKind::Single) {
        if (ws.singleTaskState == 1) {
            ws.singleTaskState = 2;
            st.pageFaultCount += 1;
            ws.pageWaitLeft = waitSteps;
        }
        return;
    }
    int count;
    if (ws.kind == WorkloadKind::Multi)
        count = st.inSystemCount;
    else if (ws.kind == WorkloadKind::Batch)
        count = ws.activeJobs;
    else
        return;
    TransactionSlot* column = txSlots[w].data();
    for (int s = firstRunningSlot[w]; s <= count; ++s) {
        if (column[s].state == kRunning) {
            column[s].state = kPageWait;
            st.pageFaultCount += 1;
            column[s].pageWait = waitSteps;
            break;
        }
    }
}

void Engine::TakePageFaults() {
    const double elapsed = pass.stepNumber * model_->configuration.timeInterval;
    for (int w = 1; w <= workloadCount_; ++w)
        takePageFault(w, elapsed, pass.pageWaitSteps);
}

namespace {

// The release of one workload's column at the end of a step (see releaseColumn).
template <bool Batch> class ColumnRelease {
  public:
    ColumnRelease(std::int16_t* waiting, int active, bool fault, double waitSteps)
        : waiting_(waiting), active_(active), fault_(fault), waitSteps_(waitSteps) {}

    int waits = 0;        // slots whose waits end in the next step
    int lastPhase = 0;    // last slot in a XETA or YOTA phase, 0 for none
    int firstRunning = 0; // first running slot, 0 for none
    bool faulted = false; // the first running slot took the page fault

    // Slot `slot`, now at place d, in a state other than ready (nothing to note for those).
    [[gnu::always_inline]] void note(TransactionSlot& slot, int state, int d) {
        if (state == kRunning) {
            if (firstRunning != 0)
                return;
            if (!fault_ || (Batch && d > active_)) {
                firstRunning = d;
                return;
            }
            fault_ = false;
            faulted = true;
            slot.state = kPageWait;
            slot.pageWait = waitSteps_;
            state = kPageWait;
        }
        if (state == kIoWait || state == kPageWait) {
            if (Batch && d > active_)
                return;
            // A wait that outlasts the whole next step is counted down by that step here, as the
            // next step's waits would (they start on a whole step), so that they visit only the
            // waits that end in it.
            double& left = state == kIoWait ? slot.ioWait : slot.pageWait;
            if (left > 1)
                left -= 1;
            else
                waiting_[waits++] = static_cast<std::int16_t>(d);
        } else if (state == kXetaPhase || state == kYotaPhase) {
            lastPhase = d;
        }
    }

  private:
    std::int16_t* waiting_;
    int active_;
    bool fault_;
    double waitSteps_;
};

// Slots 1..n of a column at the end of a step: frees completed slots (online columns; the others
// move up, keeping their order), gives every slot a whole step again and notes the slots whose
// waits end in the next step (batch: among the first `active` jobs of the step). With a fault
// due, the first running slot among those first starts a page-fault wait. Returns the slots kept.
// Most slots keep their state from step to step, so the branches on it are well predicted.
template <bool Batch>
[[gnu::always_inline]] inline int releaseColumn(TransactionSlot* column, int n, ColumnRelease<Batch>& r) {
    int s = 1;
    // Up to the first completed slot nothing moves.
    for (; s <= n; ++s) {
        TransactionSlot& slot = column[s];
        const int state = slot.state;
        if (state != kReady) {
            if (!Batch && state == kCompleted)
                break;
            r.note(slot, state, s);
        }
        slot.stepTimeLeft = 1.0;
    }
    int d = s;
    if constexpr (!Batch) {
        for (++s; s <= n; ++s) {
            const int state = column[s].state;
            if (state == kCompleted)
                continue;
            TransactionSlot& slot = column[d];
            slot = column[s];
            slot.stepTimeLeft = 1.0;
            if (state != kReady)
                r.note(slot, state, d);
            ++d;
        }
    }
    return d - 1;
}

} // namespace

// Frees the slots of completed transactions, gives every slot a whole step again and notes the
// slots whose waits end in the next step for its waits; with `fault`, the first running slot
// takes the workload's page fault first.
[[gnu::always_inline]] inline void Engine::releaseSlots(int w, bool fault, double waitSteps) {
    WorkloadRunState& ws = workloads[w];
    WorkloadStatistics& st = statsOf(w);
    TransactionSlot* column = txSlots[w].data();
    std::int16_t* waiting = waitingSlots[w].data();
    auto keep = [&](const auto& r, int count) {
        if (r.faulted)
            st.pageFaultCount += 1;
        waitingCount[w] = static_cast<std::int16_t>(r.waits);
        phaseSlotEnd[w] = static_cast<std::int16_t>(r.lastPhase + 1);
        firstRunningSlot[w] = static_cast<std::int16_t>(r.firstRunning != 0 ? r.firstRunning : count + 1);
    };
    if (ws.kind == WorkloadKind::Batch) {
        // Every job slot gets its step back; the faults and the next step's waits look at the
        // jobs active in this step.
        ColumnRelease<true> r(waiting, ws.activeJobs, fault, waitSteps);
        keep(r, releaseColumn(column, ws.wholeJobs + 1, r));
    } else {
        ColumnRelease<false> r(waiting, 0, fault, waitSteps);
        const int count = releaseColumn(column, st.inSystemCount, r);
        st.inSystemCount = static_cast<std::int16_t>(count);
        keep(r, count);
    }
}

void Engine::ReleaseCompletedSlots() {
    for (int w = 1; w <= workloadCount_; ++w)
        releaseSlots(w, false, 0);
}

inline void Engine::accumulateWorkload(int w) {
    WorkloadStatistics& st = statsOf(w);
    workloads[w].arrivalCountdown -= 1;
    st.responseTimeSum += st.inSystemCount;
    st.queueLengthSum += st.inSystemCount;
}

void Engine::AccumulateStepStatistics() {
    for (int w = 1; w <= workloadCount_; ++w)
        accumulateWorkload(w);
    run_->stepsSimulated += 1;
}

// The page faults, the release of completed slots and the step statistics, workload by workload:
// each touches only the workload's own slots and figures and draws no random numbers, so one pass
// gives exactly what the three one after the other give. A multitask or batch workload's page
// fault is taken inside the release's walk over its slots.
void Engine::EndStep() {
    const Model& m = *model_;
    const double elapsed = pass.stepNumber * m.configuration.timeInterval;
    const double waitSteps = pass.pageWaitSteps;
    for (int w = 1; w <= workloadCount_; ++w) {
        WorkloadRunState& ws = workloads[w];
        WorkloadStatistics& st = statsOf(w);
        // Below its fault rate, the workload's first running transaction (a single-task
        // workload: the workload while it runs) takes a page fault.
        auto faultDue = [&] {
            const double rate = m.workloads[w].pageFaultRate;
            return rate != 0 && st.pageFaultCount / elapsed < rate;
        };
        bool fault = false;
        if (ws.kind == WorkloadKind::Single) {
            if (ws.singleTaskState == 1 && faultDue()) {
                ws.singleTaskState = 2;
                st.pageFaultCount += 1;
                ws.pageWaitLeft = waitSteps;
            }
        } else if (ws.kind == WorkloadKind::Multi || ws.kind == WorkloadKind::Batch) {
            fault = faultDue();
        }
        releaseSlots(w, fault, waitSteps);
        accumulateWorkload(w);
    }
    run_->stepsSimulated += 1;
}

void Engine::CorrectDrift() {
    if (++pass.driftStepCounter < 1000)
        return;
    pass.driftStepCounter = 0;
    const Model& m = *model_;
    const double elapsed = run_->stepsSimulated * m.configuration.timeInterval;
    for (int w = 1; w <= workloadCount_; ++w) {
        const Workload& wl = m.workloads[w];
        WorkloadRunState& ws = workloads[w];
        const double completed = statsOf(w).transactionCount;
        if (wl.arrivalRate != 0 && completed != 0)
            ws.arrivalDriftFactor = completed / (elapsed * wl.arrivalRate);
        if (completed == 0)
            continue;
        // A workload whose draws have all been 0 (path length 0) keeps its factor: there is no
        // drawn mean to correct.
        auto correct = [](double& factor, double path, double drawn, double count) {
            if (count > 0 && drawn / count > 0)
                factor = path / (drawn / count);
        };
        correct(ws.driftFactor, wl.pathLength, ws.drawnPathLength, ws.drawCount);
        correct(ws.xetaDriftFactor, wl.xetaPathLength, ws.drawnXetaPathLength, ws.xetaDrawCount);
        correct(ws.yotaDriftFactor, wl.yotaPathLength, ws.drawnYotaPathLength, ws.yotaDrawCount);
    }
}

void Engine::RefreshRunProgress() {
    RunState& r = *run_;
    pass.reportStepCounter += 1;
    if (!(pass.reportStepCounter < model_->configuration.stepsPerReport)) {
        host_->setProgressValue(static_cast<float>(pass.stepNumber));
        host_->refreshRunMonitor();
        pass.reportStepCounter = 0;
    }
    if (r.displaySwitched == 1) {
        host_->refreshRunMonitor();
        r.displaySwitched = 0;
    }
}

} // namespace quellsim
