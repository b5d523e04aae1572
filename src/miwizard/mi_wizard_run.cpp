#include "miwizard/mi_wizard_run.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/numbers.h"
#include "miwizard/mi_wizard_steps.h"
#include "multiimage/multi_image_steps.h"
#include "wizard/arrival_rate_rule.h"

namespace quellsim {

namespace {

// A speed as the processor screens' boxes hold it: positive, and still positive once narrowed to
// the single precision the target holds it in (1E39 does not fit, 1E-50 would become 0).
bool positiveNumber(const std::string& text) {
    const std::optional<float> v = toSingleChecked(LeadingNumber(text));
    return v && *v > 0;
}

bool cpuCountInRange(const std::string& text) {
    const std::int16_t n = roundToInt16(LeadingNumber(text));
    return n >= 1 && n <= kMaxCpus;
}

// One scenario of a candidate processor: growth rate g after k intervals, k = 0 the "Base".
struct Scenario {
    int rate = 0;
    int interval = 0;
};

class WizardRun {
  public:
    WizardRun(MiWizardRecords& r, MiWizardHost& host, const MiWizardInputs& in)
        : r_(r), model_(r.model), run_(r.run), mi_(r.mi), port_(r.port), host_(host), in_(in) {}

    MiWizardEnd run();

  private:
    bool checkEntries();
    bool takeImageNames();
    bool checkCandidates();
    void takeCandidate(int p);
    bool readModel(const std::string& path);
    MiWizardEnd gatherAndMeasure();
    void buildCombinedTables();
    MiWizardEnd enterAndCheckGrowthPlan();
    bool checkGeneratedNames();
    MiWizardEnd writeBaseModels();
    void askBaselineSkip();
    void abandonList();
    MiWizardEnd generateScenarios();
    MiWizardEnd handOverList();

    std::vector<Scenario> scenariosOf(int p) const;
    std::string scenarioName(int i, int p, const Scenario& s) const;
    bool valueError(const std::string& text) {
        port_.message("Value Error", text);
        return false;
    }

    MiWizardRecords& r_;
    Model& model_;
    RunState& run_;
    MultiImageModel& mi_;
    UserPort& port_;
    MiWizardHost& host_;
    const MiWizardInputs& in_;

    double runTime_ = 0;
    double intervalCount_ = 0; // K as typed; k runs 1, 2, ... while k <= K
    int intervals_ = 0;
    int processors_ = 0;
    bool xetaChosen_ = false;
    bool yotaChosen_ = false;
    bool skipFirstBase_ = false;
    std::vector<std::string> stems_;          // image i at i
    std::vector<std::string> processorTexts_; // processor p at p
};

MiWizardEnd WizardRun::run() {
    if (!checkEntries())
        return MiWizardEnd::BadEntry;
    // R > 0 with K = 0 and the reverse each have a question; No ends the run.
    const int rates = r_.plan.rateCount;
    if (rates > 0 && intervalCount_ == 0 &&
        port_.message("??", "You selected at least 1 Growth Rate but 0 Time Intervals, Continue Processing?",
                      MessageButtons::YesNo) != Answer::Yes)
        return MiWizardEnd::Declined;
    if (rates == 0 && intervalCount_ > 0 &&
        port_.message("??", "You selected at least 1 Time Interval but 0 Growth Rates, Continue Processing?",
                      MessageButtons::YesNo) != Answer::Yes)
        return MiWizardEnd::Declined;
    if (!checkCandidates())
        return MiWizardEnd::BadEntry;
    model_.previousFileName = model_.fileName;
    if (!takeImageNames())
        return MiWizardEnd::BadFileName;
    const ModelShownAtRunEnd shownAtEnd(host_);
    takeCandidate(1);

    if (const MiWizardEnd end = gatherAndMeasure(); end != MiWizardEnd::ListRun)
        return end;
    buildCombinedTables();
    if (const MiWizardEnd end = enterAndCheckGrowthPlan(); end != MiWizardEnd::ListRun)
        return end;
    if (!checkGeneratedNames())
        return MiWizardEnd::BadFileName;
    if (const MiWizardEnd end = writeBaseModels(); end != MiWizardEnd::ListRun)
        return end;
    askBaselineSkip();
    if (!host_.choosePrintOptions()) {
        abandonList();
        return MiWizardEnd::PrintCancelled;
    }
    if (const MiWizardEnd end = generateScenarios(); end != MiWizardEnd::ListRun)
        return end;
    return handOverList();
}

bool WizardRun::checkEntries() {
    runTime_ = LeadingNumber(in_.runTime);
    if (!(runTime_ >= 10 && runTime_ <= 10000))
        return valueError("Model Run Time must be between 10 and 10,000..Press OK to Continue");

    const std::string rateMessage = "# of Growth Rates must be between 0 and 5..Press OK to Continue";
    const auto first = in_.rateCount.find_first_not_of(' ');
    if (first == std::string::npos || in_.rateCount[first] < '0' || in_.rateCount[first] > '5')
        return valueError(rateMessage);
    const std::int16_t rates = roundToInt16(LeadingNumber(in_.rateCount));
    r_.plan.rateCount = rates;
    if (rates < 0 || rates > kMaxGrowthRates)
        return valueError(rateMessage);

    // The interval count's first character is taken as it stands: a leading blank fails.
    const std::string intervalMessage = "Number Of Intervals must be between 0 and 4..Press OK to Continue";
    if (in_.intervalCount.empty() || in_.intervalCount[0] < '0' || in_.intervalCount[0] > '4')
        return valueError(intervalMessage);
    intervalCount_ = LeadingNumber(in_.intervalCount);
    if (!(intervalCount_ >= 0 && intervalCount_ <= 4))
        return valueError(intervalMessage);
    intervals_ = static_cast<int>(std::floor(intervalCount_));
    return true;
}

// The number of processors decides how many rows of the processor screens and of the base
// model table the run uses, so it must name one of the eight rows; and every candidate it
// uses must have a speed and a number of CPs the models can run with.
bool WizardRun::checkCandidates() {
    const double count = LeadingNumber(in_.processorCount);
    if (!(count >= 1 && count <= kMaxWizardProcessors))
        return valueError("Number of Processors must be between 1 and 8..Press OK to Continue");
    // The run goes over processors 1, 2, ... while p is at most the typed number, so a
    // fraction counts as its whole part, as it does for the number of intervals.
    processors_ = std::clamp(static_cast<int>(std::floor(count)), 1, kMaxWizardProcessors);
    for (int p = 1; p <= processors_; ++p) {
        const MiWizardProcessorRow& row = in_.processor(p);
        bool ok = positiveNumber(row.speed) && cpuCountInRange(row.cpus);
        if (row.xeta)
            ok = ok && positiveNumber(row.xetaSpeed) && cpuCountInRange(row.xetaCpus);
        if (row.yota)
            ok = ok && positiveNumber(row.yotaSpeed) && cpuCountInRange(row.yotaCpus);
        if (!ok)
            return valueError("Processor #" + imageNumberText(p) +
                              " needs a CPU Speed above 0 and 1 to 64 CPUs..Press OK to Continue");
        xetaChosen_ = xetaChosen_ || row.xeta;
        yotaChosen_ = yotaChosen_ || row.yota;
    }
    return true;
}

bool WizardRun::takeImageNames() {
    mi_.imageCount = std::clamp(in_.imageCount, kMiWizardMinImages, kMaxImages);
    stems_.assign(static_cast<std::size_t>(mi_.imageCount) + 1, std::string());
    for (int j = 1; j <= mi_.imageCount; ++j) {
        model_.fileName = in_.imageRow[static_cast<std::size_t>(j)];
        if (!NormaliseImageFileName(model_.fileName)) {
            port_.message("Error", "Bad File Name for Input Image #" + imageNumberText(j));
            model_.fileName = model_.previousFileName;
            run_.statusCode = 1;
            return false;
        }
        mi_.inputFileName[static_cast<std::size_t>(j)] = model_.fileName;
        stems_[static_cast<std::size_t>(j)] = imageStem(model_.fileName);
    }
    run_.statusCode = 0;
    processorTexts_ = processorNameTexts(in_, processors_);
    return true;
}

// Candidate p becomes the target: its general processor, and its XETA and YOTA processors
// where its row chooses them (a type no candidate chooses is never gathered or modelled).
void WizardRun::takeCandidate(int p) {
    const MiWizardProcessorRow& row = in_.processor(p);
    mi_.targetCpuDescription = row.description;
    mi_.targetCpuSpeed = toSingle(LeadingNumber(row.speed));
    mi_.targetCpuCount = roundToInt16(LeadingNumber(row.cpus));
    const auto take = [](TargetSpecialty& t, bool on, const std::string& d, const std::string& speed,
                         const std::string& cpus) {
        t.available = on ? 1 : 0;
        if (!on)
            return;
        t.cpuDescription = d;
        t.cpuSpeed = speed;
        t.cpuCount = roundToInt16(LeadingNumber(cpus));
    };
    take(mi_.targetXeta, row.xeta, row.xetaDescription, row.xetaSpeed, row.xetaCpus);
    take(mi_.targetYota, row.yota, row.yotaDescription, row.yotaSpeed, row.yotaCpus);
}

// Reads a model file into the model in memory. A file that cannot be read ends the run: going
// on would build or write the next file from whichever model was read before it.
bool WizardRun::readModel(const std::string& path) {
    model_.fileName = path;
    const bool ok = ReadImageModelFile(model_, run_, host_);
    // The next failed read falls back to this file, the last one the wizard read.
    if (ok)
        model_.previousFileName = model_.fileName;
    return ok;
}

MiWizardEnd WizardRun::gatherAndMeasure() {
    beginImageLists(mi_);
    // The figures of an earlier run belong to other models: this run measures its own.
    for (int type = 0; type < kProcessorTypes; ++type)
        for (int j = 1; j <= kMaxImages; ++j) {
            mi_.measurement.modelMips[type][j] = 0;
            mi_.measurement.physicalBusyPercent[type][j] = 0;
        }
    // Every image's own LPAR name is listed before the first chooser is shown.
    for (int j = 1; j <= mi_.imageCount; ++j) {
        if (!readModel(mi_.inputFileName[j]))
            return MiWizardEnd::UnreadableImage;
        listImageName(mi_, j, model_.lpars[1].name);
    }
    // The gathering offers a type's LPARs when any candidate chooses the type.
    mi_.targetXeta.available = xetaChosen_ ? 1 : 0;
    mi_.targetYota.available = yotaChosen_ ? 1 : 0;
    for (int j = 1; j <= mi_.imageCount; ++j) {
        if (!readModel(mi_.inputFileName[j]))
            return MiWizardEnd::UnreadableImage;
        if (!GatherIncludedLpars(mi_, model_, j, port_, host_))
            return MiWizardEnd::LparLimit;
        // The run takes the model, with the gathering's run time, from the definition screens.
        host_.showModelOnDefinitionScreens();
        run_.calibrationRun = 0;
        run_.runMode = 1;
        run_.statusCode = 0;
        const bool ran = host_.startSingleRun() && run_.statusCode == 0 && run_.stepsSimulated > 0;
        if (run_.stopSequenceRequested == 1)
            return MiWizardEnd::Stopped;
        // A refused run simulated nothing of this image: there is nothing to measure.
        if (!ran)
            return MiWizardEnd::RunRefused;
        measureImage(mi_, model_, j, run_.stepsSimulated);
    }
    return MiWizardEnd::ListRun;
}

// The "Other" rows of all three lists, the general table, and the logical CPs of every table
// from the first candidate's rows; the XETA and YOTA names, weights and MIPS follow per
// candidate processor.
void WizardRun::buildCombinedTables() {
    for (int type = 0; type < kProcessorTypes; ++type)
        addOtherRow(mi_, type);
    fillCombinedRows(mi_, kGeneralType);
    model_.configuration.lparRows = static_cast<std::int16_t>(mi_.combinedLparCount[kGeneralType]);
    const MiWizardProcessorRow& first = in_.processor(1);
    setCombinedLogicalCpus(mi_, kGeneralType, roundToInt16(LeadingNumber(first.cpus)));
    setCombinedLogicalCpus(mi_, kXetaType, toSingle(LeadingNumber(first.xetaCpus)));
    setCombinedLogicalCpus(mi_, kYotaType, toSingle(LeadingNumber(first.yotaCpus)));
}

MiWizardEnd WizardRun::enterAndCheckGrowthPlan() {
    GrowthPlan& plan = r_.plan;
    // The pages list the combined rows through the model in memory, which is only scratch here:
    // every base model is read afresh.
    const auto listRows = [&](int type) {
        const int count = mi_.combinedLparCount[type];
        LparTable& table = lparTable(model_, type);
        for (int r = 1; r <= count; ++r)
            table[r].name = mi_.included[type].name[r];
        if (type == kXetaType)
            model_.xeta.lparRows = static_cast<std::int16_t>(count);
        if (type == kYotaType)
            model_.yota.lparRows = static_cast<std::int16_t>(count);
    };
    listRows(kGeneralType);
    model_.configuration.lparRows = static_cast<std::int16_t>(mi_.combinedLparCount[kGeneralType]);
    plan.screenCaller = 2;
    std::string rateText = host_.enterGrowthPage(kGeneralType, true);
    if (model_.xeta.available == 1) {
        listRows(kXetaType);
        plan.screenCaller = 2;
        rateText = host_.enterGrowthPage(kXetaType, false);
    }
    if (model_.yota.available == 1) {
        listRows(kYotaType);
        plan.screenCaller = 2;
        rateText = host_.enterGrowthPage(kYotaType, false);
    }

    const std::int16_t rates = roundToInt16(LeadingNumber(rateText));
    if (rates < 0 || rates > kMaxGrowthRates) {
        port_.message("Error", "Error! You cannot specify more than 5 Growth Rates.");
        return MiWizardEnd::GrowthRejected;
    }
    plan.rateCount = rates;
    const auto declined = [&] {
        host_.unloadRunMonitor();
        host_.showWizardScreen();
        return MiWizardEnd::Declined;
    };
    if (intervalCount_ == 0 && rates > 0 &&
        port_.message("??", "You selected at least 1 Growth Rate but 0 Time Intervals, Continue Processing?",
                      MessageButtons::YesNo) != Answer::Yes)
        return declined();
    if (intervalCount_ > 0 && rates == 0 &&
        port_.message("??", "You selected at least 1 Time Interval but 0 Growth Rates, Continue Processing?",
                      MessageButtons::YesNo) != Answer::Yes)
        return declined();

    const int rows[3] = {model_.configuration.lparRows, model_.xeta.lparRows, model_.yota.lparRows};
    const ProcessorType kinds[3] = {kGeneralType, kXetaType, kYotaType};
    for (int g = 1; g <= rates; ++g)
        for (int t = 0; t < 3; ++t)
            for (int l = 1; l <= std::clamp(rows[t], 0, kMaxLpars); ++l) {
                const float v = plan.percent(kinds[t], l, g);
                if (!(v >= -500 && v <= 500)) {
                    port_.message("Value Error",
                                  "Model Growth % must be between -500 and 500..Press OK to Continue");
                    return MiWizardEnd::GrowthRejected;
                }
            }
    return MiWizardEnd::ListRun;
}

std::vector<Scenario> WizardRun::scenariosOf(int p) const {
    std::vector<Scenario> list;
    if (!(p == 1 && skipFirstBase_))
        list.push_back({0, 0});
    for (int g = 1; g <= r_.plan.rateCount; ++g)
        for (int k = 1; k <= intervals_; ++k)
            list.push_back({g, k});
    return list;
}

std::string WizardRun::scenarioName(int i, int p, const Scenario& s) const {
    const float percent = s.interval == 0 ? 0.0f : r_.plan.percent(kGeneralType, i, s.rate);
    return scenarioModelName(stems_[static_cast<std::size_t>(i)], i,
                             processorTexts_[static_cast<std::size_t>(p)],
                             scenarioTag(in_.intervalType, s.interval, percent, s.rate));
}

// Every file the run will write, checked before the first is written: none may replace an
// input image or the model that was open, and no two may be one file.
bool WizardRun::checkGeneratedNames() {
    struct Named {
        std::string path;
        std::string what;
    };
    std::vector<Named> reserved;
    for (int j = 1; j <= mi_.imageCount; ++j)
        reserved.push_back({mi_.inputFileName[j], "Input Image #" + imageNumberText(j)});
    if (!model_.originalFileName.empty())
        reserved.push_back({model_.originalFileName, "the model that was open"});
    std::vector<std::string> generated;
    for (int i = 1; i <= mi_.imageCount; ++i) {
        const std::string& stem = stems_[static_cast<std::size_t>(i)];
        generated.push_back(baselineRunName(stem));
        for (int p = 1; p <= processors_; ++p) {
            generated.push_back(baseModelName(stem, i, processorTexts_[static_cast<std::size_t>(p)]));
            for (int g = 0; g <= r_.plan.rateCount; ++g)
                for (int k = g == 0 ? 0 : 1; k <= (g == 0 ? 0 : intervals_); ++k)
                    generated.push_back(scenarioName(i, p, {g, k}));
        }
    }
    for (std::size_t a = 0; a < generated.size(); ++a) {
        std::string clash;
        for (const Named& n : reserved)
            if (sameFile(generated[a], n.path)) {
                clash = n.what;
                break;
            }
        for (std::size_t b = 0; clash.empty() && b < a; ++b)
            if (sameFile(generated[a], generated[b]))
                clash = "another model file of this run";
        if (!clash.empty()) {
            port_.message("Error",
                          "The model file " + generated[a] + " would replace " + clash +
                              ". Give the images or the processors other names..Press OK to Continue");
            return false;
        }
    }
    return true;
}

MiWizardEnd WizardRun::writeBaseModels() {
    for (int p = 1; p <= processors_; ++p) {
        takeCandidate(p);
        mi_.targetXeta.available = xetaChosen_ && in_.processor(p).xeta ? 1 : 0;
        mi_.targetYota.available = yotaChosen_ && in_.processor(p).yota ? 1 : 0;
        prepareLparScreen(mi_, model_, kGeneralType);
        if (!host_.reviewProcessorLpars(kGeneralType, p))
            return MiWizardEnd::Cancelled;
        for (int type : {kXetaType, kYotaType}) {
            if (mi_.target(type).available != 1)
                continue;
            fillCombinedRows(mi_, type);
            prepareLparScreen(mi_, model_, type);
            if (!host_.reviewProcessorLpars(type, p))
                return MiWizardEnd::Cancelled;
            (type == kXetaType ? mi_.xetaLparOverhead : mi_.yotaLparOverhead) =
                (type == kXetaType ? model_.xeta : model_.yota).lparOverhead;
        }
        for (int i = 1; i <= mi_.imageCount; ++i) {
            if (!readModel(mi_.inputFileName[i]))
                return MiWizardEnd::UnreadableImage;
            // The base model keeps the image's own title.
            const FixedText<60> title = model_.configuration.title;
            putImageOnTarget(mi_, model_, i);
            model_.configuration.title = title;
            model_.configuration.totalRunTime = runTime_;
            if (!host_.storeAndValidateModel())
                return MiWizardEnd::ModelRefused;
            const std::string name = baseModelName(stems_[static_cast<std::size_t>(i)], i,
                                                   processorTexts_[static_cast<std::size_t>(p)]);
            if (!host_.writeModelFile(name))
                return MiWizardEnd::ModelRefused;
            r_.runList.baseModelFile[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = name;
        }
    }
    return MiWizardEnd::ListRun;
}

// When the images already run on the first candidate processor, its "Base" scenario would
// repeat the baseline runs: the analyst may skip it.
void WizardRun::askBaselineSkip() {
    skipFirstBase_ = false;
    if (!readModel(mi_.inputFileName[1]))
        return;
    const Model reference = model_;
    for (int i = 2; i <= mi_.imageCount; ++i)
        if (!readModel(mi_.inputFileName[i]) || differsFromBaselineProcessor(reference, model_))
            return;
    if (!readModel(r_.runList.baseModelFile[1][1]) || differsFromBaselineProcessor(reference, model_))
        return;
    skipFirstBase_ =
        port_.message("Warning",
                      "Looks like the first Processor to be modeled is the same as the Baseline "
                      "Processor, Do you want to skip the first interval for the first Processor? "
                      "This may prevent a duplicate Model being run.",
                      MessageButtons::YesNo) == Answer::Yes;
}

// No destination for the results: nothing is generated or run, the base models (which only
// the scenarios would have used) go, and the analyst is back on the model that was open.
void WizardRun::abandonList() {
    for (int p = 1; p <= processors_; ++p)
        for (int i = 1; i <= mi_.imageCount; ++i)
            host_.deleteFile(
                r_.runList.baseModelFile[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]);
    r_.runList.count = 0;
    host_.unloadRunMonitor();
    if (!model_.originalFileName.empty())
        readModel(model_.originalFileName);
}

MiWizardEnd WizardRun::generateScenarios() {
    for (int p = 1; p <= processors_; ++p) {
        takeCandidate(p);
        mi_.targetXeta.available = xetaChosen_ && in_.processor(p).xeta ? 1 : 0;
        mi_.targetYota.available = yotaChosen_ && in_.processor(p).yota ? 1 : 0;
        for (const Scenario& s : scenariosOf(p)) {
            // A type this processor lacks is not measured in its scenarios: it feeds 0, never
            // a figure of the image runs on another processor.
            for (int type : {kXetaType, kYotaType})
                if (mi_.target(type).available != 1)
                    for (int i = 1; i <= kMaxImages; ++i) {
                        mi_.measurement.modelMips[type][i] = 0;
                        mi_.measurement.physicalBusyPercent[type][i] = 0;
                    }
            for (int i = 1; i <= mi_.imageCount; ++i) {
                if (!readModel(
                        r_.runList.baseModelFile[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]))
                    return MiWizardEnd::UnreadableImage;
                const std::string name = scenarioName(i, p, s);
                const float percent = s.interval == 0 ? 0.0f : r_.plan.percent(kGeneralType, i, s.rate);
                applyScenarioGrowth(model_, r_.plan, i, mi_.imageCount, s.rate, s.interval);
                ApplyArrivalRateRule(model_);
                model_.configuration.title =
                    scenarioTitle(i, in_.processor(p).description,
                                  scenarioTag(in_.intervalType, s.interval, percent, s.rate));
                model_.fileName = name;
                if (!host_.writeModelFile(name))
                    return MiWizardEnd::ModelRefused;
                mi_.outputFileName[static_cast<std::size_t>(i)] = name;
            }
            run_.runMode = 2;
            const MultiImageRunEnd end = ConvergeImageModels(
                mi_, model_, run_, port_, host_, kConvergencePassLimit, ConvergenceCaller::RunWizardScenario);
            if (end == MultiImageRunEnd::Agreed)
                continue;
            if (end == MultiImageRunEnd::Stopped) {
                // The scenario being converged is incomplete: its files go, and the analyst is
                // back on the model that was open. Scenarios finished before stay.
                for (int i = 1; i <= mi_.imageCount; ++i)
                    host_.deleteFile(mi_.outputFileName[static_cast<std::size_t>(i)]);
                if (!model_.originalFileName.empty())
                    readModel(model_.originalFileName);
                return MiWizardEnd::Stopped;
            }
            if (end == MultiImageRunEnd::PassLimit)
                return MiWizardEnd::PassLimit;
            if (end == MultiImageRunEnd::RunRefused)
                return MiWizardEnd::RunRefused;
            if (end == MultiImageRunEnd::UnreadableOutput)
                return MiWizardEnd::UnreadableImage;
            return MiWizardEnd::ModelRefused;
        }
    }
    return MiWizardEnd::ListRun;
}

MiWizardEnd WizardRun::handOverList() {
    RunList& list = r_.runList;
    run_.runMode = 2;
    run_.calibrationRun = 0;
    list.count = 0;
    const auto append = [&](const std::string& name) {
        if (list.count < kRunListSize)
            list.modelFile[static_cast<std::size_t>(list.count++)] = name;
    };
    for (int i = 1; i <= mi_.imageCount; ++i) {
        if (!readModel(mi_.inputFileName[i])) {
            list.count = 0;
            return MiWizardEnd::UnreadableImage;
        }
        const std::string name = baselineRunName(stems_[static_cast<std::size_t>(i)]);
        model_.configuration.totalRunTime = runTime_;
        model_.fileName = name;
        if (!host_.writeModelFile(name)) {
            list.count = 0;
            return MiWizardEnd::ModelRefused;
        }
        append(name);
        for (int p = 1; p <= processors_; ++p)
            for (const Scenario& s : scenariosOf(p))
                append(scenarioName(i, p, s));
    }
    for (int p = 1; p <= processors_; ++p)
        for (int i = 1; i <= mi_.imageCount; ++i)
            host_.deleteFile(list.baseModelFile[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]);
    host_.hideWizardScreens();
    host_.unloadRunMonitor();
    host_.runModelList();
    return MiWizardEnd::ListRun;
}

} // namespace

MiWizardEnd RunMultiImageWizard(MiWizardRecords& records, MiWizardHost& host, const MiWizardInputs& inputs) {
    if (records.mi.runActive || records.run.runsInProgress > 0) {
        records.port.beep();
        return MiWizardEnd::Refused;
    }
    ActiveMultiImageRun active(records.mi);
    return WizardRun(records, host, inputs).run();
}

} // namespace quellsim
