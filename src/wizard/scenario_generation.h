#pragma once
// Scenario generation of the run wizard: from a baseline model, the list of candidate processors
// and the growth plan, one base scenario model file per processor and one growth scenario per
// growth rate and interval, listed in the run list for the multiple-run driver.

#include <string>
#include <vector>

#include "common/user_port.h"
#include "model/model.h"
#include "run/run_list.h"
#include "sim/run_state.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_state.h"

namespace quellsim {

inline constexpr int kMaxGrowthIntervals = 4;

// What the run wizard's screen holds when Run is pressed, as typed.
struct WizardInputs {
    std::string baseline;      // basename: the baseline model file
    std::string runTime;       // wruntime: seconds, 10..10000
    std::string rateCount;     // numgr: growth rates, 0..5
    std::string intervalCount; // numyr: intervals, a whole number 0..4
    std::string intervalType;  // period: "3 Mons", "6 Mons" or "Yearly", used in names and titles
    std::vector<ProcessorRowText> processors; // the processor list's rows in use (at most 8 count)
};

// The records generation works on.
struct WizardRecords {
    Model& model;
    RunState& run;
    RunList& runList;
    WizardState& wizard;
    GrowthPlan& plan;
    UserPort& port;
};

// What generation asks of the windows.
class ScenarioSteps {
  public:
    virtual ~ScenarioSteps() = default;
    // Reads the model file named by Model.fileName into the model in memory as it stands (an
    // older layout is converted in memory only, nothing is written back); the definition screens
    // show it. False when it could not be read: the reader has shown its message and left the
    // model as it was.
    virtual bool readModelFile() = 0;
    // Generation ends, having read a model and changed the one in memory since (the candidate
    // processor, the LPAR step's tables, a growth interval): the definition screens show the
    // model as it is left, whichever way generation ended.
    virtual void modelChanged() = 0;
    // The general LPAR step of candidate WizardState.processorNumber, modal. The model holds the
    // baseline with the candidate's description, speed and CPs; WizardState holds the baseline's
    // logical-CP ratios and specialty flags. The step leaves its LPAR tables and specialty
    // configurations in the model and sets WizardState.lparStepConfirmed (1 go on, 0 stop).
    virtual void lparStep() = 0;
};

// Checks the inputs (a failure shows its "Value Error" message, a "??" question may end it),
// then for every candidate processor reads the baseline (never writing it back), puts the
// candidate into the configuration, runs the LPAR step and writes the base scenario, then the
// growth scenarios of every rate and interval, compounding growth and applying the arrival-rate
// rule interval by interval. Every file lands in the baseline's folder and is listed in
// RunList in the order written: per processor the base scenario, then rate 1 intervals 1..N,
// rate 2 intervals 1..N, and so on.
//
// Returns true when every scenario was written and listed; RunState.runMode is then 2 and the
// list is ready for the print option screen and the run list driver. Returns false when it ended
// early (a failed check, a No, a file error, a cancelled LPAR step): files written before stay,
// nothing is run. No scenario ever replaces the baseline or Model.originalFileName.
bool GenerateScenarios(const WizardInputs& inputs, WizardRecords& records, ScenarioSteps& steps);

// The growth of one interval under growth rate `rate` (1..5) on the model in memory: every
// non-batch arrival rate and every batch workload's user count times (100 + G(1, rate)) / 100,
// the MIPS of LPARs 2.. of each table times their own factor, LPAR 1 unchanged. The arrival-rate
// rule is not part of it.
void ApplyGrowthInterval(Model& model, const GrowthPlan& plan, int rate);

} // namespace quellsim
