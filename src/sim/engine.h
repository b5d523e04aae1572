#pragma once
// The simulation engine: a fixed-step simulation of the model LPAR's workloads on general,
// XETA and YOTA processors shared with the other LPARs.
//
// Entry points for the rest of the program:
//   RunSimulation(model, run, calibration, host)   one run (single or calibration) of the model
//                                                   in memory, on the program's engine;
//   ProgramEngine()                                 the program's one engine; the first call
//                                                   builds its exponential table (start-up);
//   SummarizeUtilization(model, run)                (sim/utilization.h) the report figures.
// The run leaves its figures in RunState::statistics, RunState::stepsSimulated and the run
// values of the model's configurations (see sim/statistics.h).
//
// Inside a time step the engine allocates nothing, makes no virtual call and touches the host
// only for the user-interface turn at the head of the step and the monitor refresh at report
// intervals. All working state sits in flat tables sized by the model limits.

#include <array>
#include <cstdint>
#include <string>

#include "model/model.h"
#include "sim/engine_host.h"
#include "sim/run_state.h"
#include "sim/statistics.h"
#include "sim/uniform_generator.h"

namespace quellsim {

inline constexpr int kMaxSlots = 400; // transactions in the system, or batch jobs, per workload

// 100 equally likely values of a unit-mean exponential distribution (entries 1..100; entry 0
// stays 0): entry k is the smallest value on a 0.02 grid whose rounded percentile reaches k.
struct ExponentialTable {
    std::array<double, 101> variate{};
};

// 1 - 2.718282^(-x / m): the exponential distribution function with the base as written.
double ComputeExponentialCdf(double x, double m);
ExponentialTable BuildExponentialTable();

// Speed in effect of a processor of a type over its configured speed, for `cpus` processors of the
// type busy `busyPercent` so far: f(cpus * busy / 90) / f(cpus) with the multiprocessor factor
// f(x) = 0.00015 x^2 - 0.0158 x + 1.02 (the constant term held in single precision).
double MultiprocessorSpeedRatio(int cpus, double busyPercent);

// The million instructions a processor of a specialty type executes in one time step.
double SpecialtyStepMips(const SpecialtyConfiguration& s, const ModelConfiguration& c);

// Most events of one kind (page faults, I/O bursts, batch transactions) a transaction or batch job
// may have to go through in one time step. Every event of a step is a turn of a loop inside that
// step, so a model that would need more is refused before it starts: its step would not end in any
// time a person would wait for, and the Stop button is only read between steps.
inline constexpr double kMostEventsPerStep = 1e4;

// Most time steps one run (or one calibration pass) may take. Even at 100 ns a step, faster than
// any model steps, this is more than a day of waiting; the longest run the configuration screen
// takes by typing (999999 s in steps of 0.0001 s) is 1E10 steps, and a run wizard's (10000 s in
// steps the arrival-rate rule halves) reaches it only for arrival rates near 1E8 a second. Beyond
// it the step counter, a double, would also stop counting exactly long before the end.
inline constexpr double kMostTimeSteps = 1e12;

// Transaction (or batch job) slot states.
enum SlotState : std::int16_t {
    kReady = 0,
    kRunning = 1,
    kPageWait = 2,
    kIoWait = 3,
    kCompleted = 4,
    kXetaPhase = 5,
    kYotaPhase = 6,
};

// The work left of a XETA or YOTA phase is kept in general steps; a grant on the type converts it
// to the type's steps and back.
struct TransactionSlot {
    double generalDemand = 0; // general service steps left in the current phase
    double burstLeft = 0;     // service steps until the next I/O
    double ioWait = 0;        // steps of I/O (batch: disk) wait left
    double pageWait = 0;      // steps of page-fault wait left (multitask and batch slots)
    double stepTimeLeft = 0;  // part of the current step the slot can still use
    std::int16_t state = kReady;
};

// Transaction type of a workload, decoded once per pass.
enum class WorkloadKind : std::uint8_t { Other, Single, Multi, Batch };

struct WorkloadRunState {
    double arrivalCountdown = 0;
    double meanArrivalSteps = 0;
    double serviceSeconds = 0;
    double eStorWaitSeconds = 0;
    double serviceSteps = 0;
    double burstSteps = 0;
    double diskWaitSteps = 0;
    std::int16_t singleTaskState = 0; // "S": 0 idle, 1 running, 2 page-fault wait
    std::int16_t wholeJobs = 0;
    std::int16_t jobHundredths = 0;
    std::int16_t activeJobs = 0;
    double arrivalDriftFactor = 1; // multiplies the interarrival draws
    double driftFactor = 1;        // multiplies the general service draws
    double xetaDriftFactor = 1;
    double yotaDriftFactor = 1;
    double drawnPathLength = 0;
    double drawnXetaPathLength = 0;
    double drawnYotaPathLength = 0;
    double drawCount = 0;
    double xetaDrawCount = 0;
    double yotaDrawCount = 0;
    double pageWaitLeft = 0; // "S": steps of the current page-fault wait left
    double pageWaitUsed = 0; // "S": part of this step spent page waiting
    double stepTimeLeft = 0; // "S": part of this step the workload can still use
    // Per-pass copies of model values read in the time step.
    WorkloadKind kind = WorkloadKind::Other;
    bool hasIo = false;       // ioRate > 0
    bool hasXetaWork = false; // xetaPathLength > 0
    bool hasYotaWork = false; // yotaPathLength > 0
};

// Model LPAR capping of one processor type.
struct CappingState {
    double modelWeightShare = 0;
    double otherLparsShare = 0;
    double modelLparShare = 0;
    double guaranteedFraction = 0;
    double targetFraction = 0;
    double othersBusyFraction = 0;
    double stepsPerWindow = 0; // general: a whole number
    double windowSteps = 0;
    double uncappedSteps = 0;
    std::int32_t cycleStep = 0;
    std::int32_t checkCounter = 0;
    std::int16_t cappedNow = 0;
};

// Dispatch state of one processor type within one time step.
struct ProcessorCursor {
    int cpIndex = 1;
    bool full = false;
    bool exhausted = false;
    double lparCapacityLeft = 0;
    double grantedSteps = 0;
    double turnLimit = 0;
    // The last granted fraction whose power a single-task turn computed, and that power: turns
    // between which nothing was granted on the type reuse it.
    double powerBase = -1;
    double power = 0;
    // Fractions up to powerFloor raised to the power of floorCpus leave 1 - power at 1 exactly, so
    // the power is not worked out for them (floorCpus: the processor count it was set for).
    int floorCpus = -1;
    double powerFloor = 0;
    // While a dispatch runs: the type's tables, and the capacity left and busy steps of the current
    // processor, held here and written back when the cursor moves on or the dispatch ends (held).
    double* cap = nullptr;
    double* busy = nullptr;
    int cpus = 0;
    double capCur = 0;
    double busyCur = 0;
    bool held = false;
};

struct DispatchOrder {
    std::array<std::int16_t, kMaxWorkloads + 1> order{};
    std::array<std::int16_t, kMaxWorkloads + 1> sortKey{};
    std::array<std::int16_t, kMaxWorkloads + 1> groupFirst{};
    std::array<std::int16_t, kMaxWorkloads + 1> groupLast{};
    std::array<float, kMaxWorkloads + 1> shuffleKey{};
    int groupCount = 0;
};

struct PassState {
    double totalSteps = 0;
    std::int16_t pageFaultsModelled = 0;
    double pageWaitSteps = 0;
    double stepNumber = 0;
    int updateCounter = 0;
    double stepsSinceCheck = 0;
    int batchCycleStep = 0;
    int driftStepCounter = 0;
    double reportStepCounter = 0;
};

struct StepDispatchState {
    int walkNumber = 1;
    int xetaOverflowCount = 0;
    int yotaOverflowCount = 0;
};

// A calibration gives up after this many passes with a miss, or as soon as a correction would
// take a path length beyond what the path-length field can hold ("#####.0000"): a target that
// far away is one no pass can meet (busy pinned at a full CP, targets that add up to more than
// the CPs give, a workload without arrivals).
inline constexpr int kCalibrationPassLimit = 100;
inline constexpr double kLargestCalibratedPathLength = 99999.9999;

struct CalibrationCheckState {
    std::int16_t stopPriority = 999;
    bool generalMissed = false;
    bool xetaMissed = false;
    bool yotaMissed = false;
    double workloadMiss = 0;
    // The first miss of the check (or the correction that ran out of range), named when the
    // calibration gives up: workload 0 when nothing missed.
    int unmetWorkload = 0;
    int unmetType = 0;
    double unmetMeasured = 0;
    bool outOfRange = false;
};

// Where one step of a transaction's service goes next.
enum class Grant : std::uint8_t {
    General,    // GrantGeneralCapacity
    Xeta,       // GrantXetaCapacity
    Yota,       // GrantYotaCapacity
    EndGeneral, // EndGeneralWork
    Complete,   // CompleteTransaction / CompleteBatchTransaction
    NextSlot,
    EndTurn,     // next workload
    EndDispatch, // the whole dispatch of the step ends
};

class Engine {
  public:
    Engine();

    // One run of the model in memory (see the file comment). RunState::statusCode is 9 when a
    // run-start check failed or the user cancelled the arrival-rate warning.
    void RunSimulation(Model& model, RunState& run, CalibrationSettings& calibration, EngineHost& host);

    // --- The state, public so that tests and the runner can look inside. ---
    UniformGenerator generator;
    ExponentialTable exponential;
    std::array<std::array<TransactionSlot, kMaxSlots + 1>, kMaxWorkloads + 1> txSlots{};
    // The slots of each workload whose page-fault or I/O wait ends in this step, in slot order, as
    // the release of completed slots at the end of the last step left them (it counted the longer
    // waits down by this step): the step's waits visit only these.
    std::array<std::array<std::int16_t, kMaxSlots>, kMaxWorkloads + 1> waitingSlots{};
    std::array<std::int16_t, kMaxWorkloads + 1> waitingCount{};
    // Of each workload, the first slot from which on no slot is in a XETA or YOTA phase: the
    // release of completed slots sets it, a slot entering a phase moves it up. Once the general
    // processors are full, the dispatch passes over the slots from there without looking at each.
    std::array<std::int16_t, kMaxWorkloads + 1> phaseSlotEnd{};
    // Of each workload, no slot before this one is running (the release of completed slots sets it,
    // a slot that starts running moves it down): the page faults at the end of a step look from here.
    std::array<std::int16_t, kMaxWorkloads + 1> firstRunningSlot{};
    std::array<WorkloadRunState, kMaxWorkloads + 1> workloads{};
    std::array<std::array<double, kMaxCpus + 1>, kProcessorTypes> capacityLeft{};
    std::array<CappingState, kProcessorTypes> capping{};
    std::array<ProcessorCursor, kProcessorTypes> cursor{};
    DispatchOrder dispatch;
    PassState pass;
    StepDispatchState stepDispatch;
    CalibrationCheckState check;

    // --- The procedures; they work on the model, run state and host given to attach(). ---
    void attach(Model& model, RunState& run, CalibrationSettings& calibration, EngineHost& host);

    double DrawInterarrivalSteps(int w);
    double DrawGeneralServiceSteps(int w);
    double DrawXetaServiceSteps(int w);
    double DrawYotaServiceSteps(int w);

    bool CheckRunStart();           // false: message shown, statusCode 9
    bool CheckWorkPerStep();        // false: message shown, statusCode 9
    bool SetUpLparCapacityShares(); // false: a specialty processor count is out of range
    void SetModelLparLogicalCpus();
    void BuildDispatchOrder();
    void ShuffleEqualPriorityWorkloads(int groupCount);
    void SetUpPass();
    void SetUpRunMonitor();
    void UpdateEveryFiftySteps();
    void RunCappingCycle(int type);
    void SetStepCapacities();
    void AdmitArrivals();
    void RunPageFaultWaits();
    void RunIoWaits();
    void RunWaits(); // the two phases above, fused
    void RunBatchJobCycle();
    void DispatchTimeStep();
    int ChooseXetaProcessor();
    int ChooseYotaProcessor();
    void TakePageFaults();
    void ReleaseCompletedSlots();
    void AccumulateStepStatistics();
    void EndStep(); // the three phases above, fused
    void CorrectDrift();
    void RefreshRunProgress();
    void CheckCalibrationTargets();
    bool EndCalibrationPass(); // true: the run ends (every target met, or given up)
    void EndRun();
    void MarkTargetMetRow(int w);

  private:
    enum class Turn { Single, Multi, Batch };
    struct DispatchLanes; // the dispatch of one step (time_step.cpp)
    void runSlotPageWait(int w, TransactionSlot& slot, double rate, double elapsed);
    void runSlotIoWait(int w, TransactionSlot& slot, bool batch);
    void runSingleTaskPageWait(int w, double elapsed);
    int waitingSlotCount(int w);
    void takePageFault(int w, double elapsed, double waitSteps);
    void releaseSlots(int w, bool fault, double waitSteps);
    void accumulateWorkload(int w);
    WorkloadStatistics& statsOf(int w) { return run_->statistics.workloads[w]; }
    bool runTimeLoop(); // false: the run ended
    void setUpTypeCapacity(int type);
    void updateEffectiveSpeed(int type);
    void copyPassValues();
    int cpuSlots(int type) const; // processor count of a type, limited to the tables
    double powerFloor(int type);  // see ProcessorCursor::powerFloor
    // The run values of a processor type in the model: 0 general, 1 XETA, 2 YOTA.
    static ProcessorRunValues& runValues(Model& m, int type) {
        if (type == 1)
            return m.xeta;
        if (type == 2)
            return m.yota;
        return m.configuration;
    }
    // The row of workload w on a screen that shows workloads first..first + 19 (1 or 21), or -1
    // when w is not on it.
    static int shownRow(int first, int w) {
        if (first == 1 && w < 21)
            return w - 1;
        if (first == 21 && w > 20)
            return w - 21;
        return -1;
    }
    void writeCorrectedPathLength(int type, int w, double value);
    void noteMiss(int type, int w, double measured, bool outOfRange);
    void endCalibration(const std::string& title, const std::string& text);
    std::string unmetTargetText() const;
    void showRunStartError(EngineScreen screen, bool hideMonitor, const std::string& title,
                           const std::string& text);

    Model* model_ = nullptr;
    RunState* run_ = nullptr;
    CalibrationSettings* calibration_ = nullptr;
    EngineHost* host_ = nullptr;
    int workloadCount_ = 0;                   // n of the pass, within 0..40
    std::array<int, kProcessorTypes> cpus_{}; // processor counts of the pass, within 0..64
    std::array<double, kProcessorTypes> stepRatio_{1, 1, 1};
    // Path lengths (general, XETA, YOTA) at the start of a calibration run, put back when the
    // calibration gives up.
    std::array<std::array<double, kMaxWorkloads + 1>, kProcessorTypes> pathsBeforeRun_{};
};

// The program's one engine (its generator continues from run to run).
Engine& ProgramEngine();

inline void RunSimulation(Model& model, RunState& run, CalibrationSettings& calibration, EngineHost& host) {
    ProgramEngine().RunSimulation(model, run, calibration, host);
}

} // namespace quellsim
