#pragma once
// The multi-image run wizard's run: from the entries of the wizard screen and its three
// candidate processor screens to the list of generated model files that the run list driver
// runs. The screens hand their texts over as they hold them (MiWizardInputs); every check and
// conversion happens here. Everything the run shows, asks or runs goes through MiWizardHost,
// which the user interface implements with its screens and the run monitor, and tests with
// scripted answers and headless runs of real model files.
//
// The figures measured after every run of an image are the MultiImageModel's
// ImageMeasurement (multiimage/multi_image_model.h), kept for the program's life in
// AppContext::multiImage; a run clears the entries of its images before it measures them, so
// no figure of an earlier run is ever taken for one of this run.

#include <array>
#include <string>

#include "common/user_port.h"
#include "model/model.h"
#include "multiimage/multi_image_model.h"
#include "multiimage/multi_image_run.h"
#include "run/run_list.h"
#include "sim/run_state.h"
#include "wizard/growth_plan.h"
#include "wizard/wizard_state.h"

namespace quellsim {

inline constexpr int kMiWizardMinImages = 1;

// One candidate processor: row p of the three processor screens, as their boxes hold it.
struct MiWizardProcessorRow {
    // cputablwiz: CPUDESCR, CPUSPEED, NUMCPUS.
    std::string description;
    std::string speed;
    std::string cpus;
    // xcputablwiz: Option1 ("Y") chosen, and the row's CPUDESCR, CPUSPEED, NUMCPUS.
    bool xeta = false;
    std::string xetaDescription;
    std::string xetaSpeed;
    std::string xetaCpus;
    // ycputablwiz: the same for YOTA.
    bool yota = false;
    std::string yotaDescription;
    std::string yotaSpeed;
    std::string yotaCpus;
};

// What the wizard screen and the processor screens hold when Run is pressed, as typed.
struct MiWizardInputs {
    int imageCount = 2;         // MultiImageModel.imageCount as the screen keeps it, 1..10
    ImageTexts imageRow{};      // inpimage row j-1 at index j (1..imageCount), untrimmed
    std::string intervalType;   // period: "3 Mons", "6 Mons" or "Yearly" (goes into names)
    std::string intervalCount;  // numyr text
    std::string rateCount;      // numgr text (the growth screen may change it during the run)
    std::string runTime;        // wruntime text
    std::string processorCount; // numprocs text
    // All eight rows of the processor screens, processor p at index p-1, hidden rows included.
    std::array<MiWizardProcessorRow, kMaxWizardProcessors> processors{};

    const MiWizardProcessorRow& processor(int p) const { return processors[p - 1]; }
};

// The records the run works on; the program passes its one AppContext's members.
struct MiWizardRecords {
    Model& model;
    RunState& run;
    RunList& runList;
    MultiImageModel& mi;
    GrowthPlan& plan;
    WizardState& wizard;
    UserPort& port;
};

// What the run asks of the windows, beyond what a multi-image Run asks (reading images into
// the definition screens, the inclusion dialog, single runs under the run monitor, the store
// through the definition screens and the writing of model files).
class MiWizardHost : public MultiImageRunHost {
  public:
    // The growth screen for one kind of LPAR, modal, over the names the model in memory holds
    // (the combined rows); `rateCountEditable` is true for the general page only. Returns the
    // wizard screen's numgr text after the screen's OK wrote the rate count back into it.
    virtual std::string enterGrowthPage(ProcessorType kind, bool rateCountEditable) = 0;
    // The multi-image LPAR screen of the type (milpar, xmilpar, ymilpar) for candidate
    // processor `processor`, its "Proc #" shown, filled from page 1, modal; false on Cancel.
    virtual bool reviewProcessorLpars(int type, int processor) = 0;
    // The print option screen, modal: false when it was cancelled.
    virtual bool choosePrintOptions() = 0;
    // The wizard screen shown again (after No to a question after the growth screens).
    virtual void showWizardScreen() = 0;
    // The wizard screen and the growth screen hidden before the list is handed over.
    virtual void hideWizardScreens() = 0;
    // The run list driver over RunList, with the wizard list's end questions.
    virtual void runModelList() = 0;
    // Deletes a generated file; false when it could not or it was not there. The run goes on
    // either way: a file left behind is no harm to the list.
    virtual bool deleteFile(const std::string& path) = 0;

    // The menu asked about unsaved edits before the wizard screen opened.
    bool confirmReplaceEditedModel() override { return true; }
    bool reviewCombinedTable(int type) override { return reviewProcessorLpars(type, 0); }
};

enum class MiWizardEnd {
    Refused,         // a run or another Run was in progress
    BadEntry,        // a check of the entries failed (message shown)
    Declined,        // No to a "??" question
    BadFileName,     // an image name was blank, or a generated name would replace a file it must not
    UnreadableImage, // an image or a generated model could not be read (reader's message shown)
    LparLimit,       // No at the 60-row limit of a chooser
    Stopped,         // the run monitor stopped a run
    RunRefused,      // a model failed the run start's or the simulator's checks
    GrowthRejected,  // too many growth rates or a growth % out of range
    Cancelled,       // Cancel on a multi-image LPAR screen
    ModelRefused,    // a base or scenario model failed its checks or could not be written
    PassLimit,       // a scenario's images did not agree within the pass limit
    PrintCancelled,  // the print option screen was cancelled: the list is abandoned
    ListRun,         // the list was handed to the run list driver
};

// The whole run, from the entry checks to the hand-off of the run list.
MiWizardEnd RunMultiImageWizard(MiWizardRecords& records, MiWizardHost& host, const MiWizardInputs& inputs);

} // namespace quellsim
