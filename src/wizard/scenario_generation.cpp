/*
 * Builds the wizard's scenario model files. Once the inputs pass their checks, each candidate
 * processor rereads the baseline, takes the processor's description, speed and CPU count, goes
 * through the LPAR step and is written as a base file. Then each growth rate rereads that base
 * file and writes one file per interval, after applying growth and the arrival-rate rule. Every
 * written name is appended to the run list, and the first refusal or file error ends the whole
 * generation with false.
 */
#include "wizard/scenario_generation.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "files/text_file.h"
#include "model/model_file.h"
#include "model/model_names.h"
#include "wizard/arrival_rate_rule.h"
#include "wizard/scenario_names.h"
#include "wizard/wizard_lpar_page.h"

namespace quellsim {

// Every list the wizard can make fits the run list's table.
static_assert(kMaxWizardProcessors * (1 + kMaxGrowthRates * kMaxGrowthIntervals) <= kRunListSize);

namespace {

constexpr const char* kValueError = "Value Error";
constexpr const char* kFileError = "File Error";

class Generator {
  public:
    Generator(const WizardInputs& in, WizardRecords& r, ScenarioSteps& steps)
        : in_(in), r_(r), steps_(steps) {}

    // modelChanged runs whenever any model was read, so a generation that fails partway still
    // reports the changed in-memory model.
    bool run() {
        const bool generated = generate();
        if (modelRead_)
            steps_.modelChanged();
        return generated;
    }

  private:
    bool generate() {
        if (!checkInputs())
            return false;
        // The resolved baseline becomes the model's file name and the run list starts empty, so
        // the list holds only this generation's files.
        baseline_ = matchExtensionCase(wizardBaselinePath(in_.baseline, r_.model.previousFileName));
        r_.model.fileName = baseline_;
        r_.runList.count = 0;
        // Processors are numbered from 1 here: processor(i) reads in_.processors[i - 1] and stores
        // into baseFiles[i].
        const int processors = std::min<int>(static_cast<int>(in_.processors.size()), kMaxWizardProcessors);
        for (int i = 1; i <= processors; ++i)
            if (!processor(i))
                return false;
        // Reached only when every processor's files were written; any earlier failure leaves run
        // mode and calibration as they were.
        r_.run.runMode = 2;
        r_.run.calibrationRun = 0;
        return true;
    }

    bool valueError(const std::string& text) {
        r_.port.message(kValueError, text, MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }

    bool checkInputs() {
        runTime_ = LeadingNumber(in_.runTime);
        // Both bounds are inclusive, so 10 and 10,000 pass.
        if (runTime_ < 10 || runTime_ > 10000)
            return valueError("Model Run Time must be between 10 and 10,000..Press OK to Continue");
        r_.plan.rateCount = leadingInt16(in_.rateCount);
        if (r_.plan.rateCount < 0 || r_.plan.rateCount > kMaxGrowthRates)
            return valueError("# of Growth Rates must be between 0 and 5..Press OK to Continue");
        // The count of intervals must be a whole number 0..4: a text such as "4.9" or "3x" would
        // otherwise pass on its first digit and give a fifth interval or none.
        const std::optional<double> n = strictNumber(in_.intervalCount);
        if (!n || *n < 0 || *n > kMaxGrowthIntervals || *n != std::floor(*n))
            return valueError("Number Of Intervals must be between 0 and 4..Press OK to Continue");
        intervals_ = static_cast<int>(*n);
        // Either mismatch of rates and intervals would write only base files and no growth files.
        // Answering No stops before any file is read.
        if (intervals_ == 0 && r_.plan.rateCount > 0 &&
            r_.port.message("??",
                            "You selected at least 1 Growth Rate but 0 Time Intervals, Continue Processing?",
                            MessageButtons::YesNo, MessageIcon::Question) != Answer::Yes)
            return false;
        if (intervals_ > 0 && r_.plan.rateCount == 0 &&
            r_.port.message("??",
                            "You selected at least 1 Time Interval but 0 Growth Rates, Continue Processing?",
                            MessageButtons::YesNo, MessageIcon::Question) != Answer::Yes)
            return false;
        const struct {
            ProcessorType kind;
            int rows;
            const char* message;
        } tables[] = {
            {kGeneralType, r_.model.configuration.lparRows,
             "Invalid LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue"},
            {kXetaType, r_.model.xeta.lparRows,
             "Invalid XETA LPAR Growth, LPAR Growth % must be between -500 and 500..Press OK to Continue"},
            {kYotaType, r_.model.yota.lparRows,
             "Invalid YOTA LPAR Growth, Growth % must be between -500 and 500..Press OK to Continue"},
        };
        // Only the rates in use and the rows in use are checked. The negated test also refuses a
        // NaN percentage.
        for (const auto& t : tables)
            for (int l = 1; l <= std::clamp(t.rows, 0, kMaxLpars); ++l)
                for (int g = 1; g <= r_.plan.rateCount; ++g) {
                    const float p = r_.plan.percent(t.kind, l, g);
                    if (!(p >= -500 && p <= 500))
                        return valueError(t.message);
                }
        return true;
    }

    bool read(const std::string& path) {
        r_.model.fileName = path;
        // The baseline is read as it stands; an older layout is converted in memory only.
        const bool ok = steps_.readModelFile();
        // statusCode is 0 after a good read and 1 after a failed one. On failure the previous file
        // name is put back.
        r_.run.statusCode = ok ? 0 : 1;
        if (!ok) {
            r_.port.message(kFileError, "Error Reading " + baseline_ + " ..Press OK to Continue",
                            MessageButtons::Ok, MessageIcon::Critical);
            r_.model.fileName = r_.model.previousFileName;
            return false;
        }
        modelRead_ = true;
        return true;
    }

    bool write(const std::string& name) {
        // A scenario never takes the place of the baseline or of the model that was open.
        const bool protectedFile = sameFile(name, baseline_) || sameFile(name, r_.model.originalFileName);
        // A true result from writeModelFile counts as a failure, as does a protected name, and
        // both show the same message.
        if (protectedFile || writeModelFile(r_.model, name)) {
            r_.port.message(kFileError, "Error Opening " + name + " ..Press OK to Continue",
                            MessageButtons::Ok, MessageIcon::Critical);
            return false;
        }
        // The list gets one base name per processor plus one name per rate and interval, a total
        // the static_assert above fits within kRunListSize.
        if (r_.runList.count < kRunListSize)
            r_.runList.modelFile[r_.runList.count++] = name;
        return true;
    }

    bool processor(int i) {
        WizardState& w = r_.wizard;
        Model& m = r_.model;
        w.processorNumber = static_cast<std::int16_t>(i);
        if (!read(baseline_))
            return false;
        w.baselineXetaAvailable = m.xeta.available;
        w.baselineYotaAvailable = m.yota.available;
        noteBaselineLcpuRatios(m, w);
        const ProcessorRowText& row = in_.processors[i - 1];
        m.configuration.cpuDescription = row.description;
        m.configuration.cpuSpeed = LeadingNumber(row.speed);
        m.configuration.cpuCount = leadingInt16(row.cpus);
        steps_.lparStep();
        // A zero lparStepConfirmed ends the whole generation without a message of its own.
        if (w.lparStepConfirmed == 0)
            return false;

        const std::string stem = scenarioStem(baseline_);
        const std::string baseName = scenarioFileName(stem, i, row.description, "Base");
        // Processor 1 keeps the baseline's title, and later processors get a title built from
        // their description.
        if (i >= 2)
            m.configuration.title = baseScenarioTitle(row.description);
        w.baseFiles[i] = baseName;
        m.configuration.totalRunTime = runTime_;
        if (!write(baseName))
            return false;

        // Each rate starts again from the base file, but within a rate the model is not reread, so
        // interval k carries k growth steps. For example, 10 % over three intervals scales an
        // arrival rate by about 1.1^3 = 1.331.
        for (int j = 1; j <= r_.plan.rateCount; ++j) {
            if (!read(baseName))
                return false;
            // The file tag uses the general table's LPAR 1 percent, the same value
            // ApplyGrowthInterval applies to the workloads.
            const float g = r_.plan.percent(kGeneralType, 1, j);
            for (int k = 1; k <= intervals_; ++k) {
                w.intervalNumber = static_cast<std::int16_t>(k);
                ApplyGrowthInterval(m, r_.plan, j);
                ApplyArrivalRateRule(m);
                const std::string tag = growthTag(in_.intervalType, k, g, j);
                m.configuration.title = growthScenarioTitle(row.description, tag);
                if (!write(scenarioFileName(stem, i, row.description, tag)))
                    return false;
            }
        }
        return true;
    }

    const WizardInputs& in_;
    WizardRecords& r_;
    ScenarioSteps& steps_;
    std::string baseline_;
    double runTime_ = 0;
    int intervals_ = 0;
    bool modelRead_ = false;
};

// Example: 10 gives (100 + 10) / 100 = 1.1, rounded to single precision.
float growthFactor(float percent) {
    return toSingle((100.0 + percent) / 100.0);
}

} // namespace

void ApplyGrowthInterval(Model& model, const GrowthPlan& plan, int rate) {
    // Workload growth comes from the general LPAR 1 percent for the rate. Batch workloads (B or b)
    // grow their user counts, and every other type grows its arrival rate.
    const float f = growthFactor(plan.percent(kGeneralType, 1, rate));
    const int workloads = workloadsInUse(model);
    for (int w = 1; w <= workloads; ++w) {
        Workload& wl = model.workloads[w];
        const char type = wl.transactionType.str()[0];
        if (type == 'B' || type == 'b') {
            wl.simulatedUserCount = toSingle(static_cast<double>(wl.simulatedUserCount) * f);
            wl.userCount = wl.simulatedUserCount;
        } else {
            wl.arrivalRate = wl.arrivalRate * f;
        }
    }
    const struct {
        ProcessorType kind;
        int rows;
    } tables[] = {{kGeneralType, model.configuration.lparRows},
                  {kXetaType, model.xeta.lparRows},
                  {kYotaType, model.yota.lparRows}};
    for (const auto& t : tables) {
        LparTable& table = lparTable(model, t.kind);
        // The loop starts at LPAR 2, so LPAR 1 of each table keeps its mips, while every other row
        // in use grows by its own percentage.
        for (int l = 2; l <= std::clamp(t.rows, 0, kMaxLpars); ++l)
            table[l].mips = table[l].mips * growthFactor(plan.percent(t.kind, l, rate));
    }
}

bool GenerateScenarios(const WizardInputs& inputs, WizardRecords& records, ScenarioSteps& steps) {
    return Generator(inputs, records, steps).run();
}

} // namespace quellsim
