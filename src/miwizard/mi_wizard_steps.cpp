/*
 * Builds the names and titles of the files the multi-image wizard generates, grows a base model in
 * memory for one growth scenario, and tests whether a model runs on a different processor than a
 * reference model. The names are built from a stem made by imageStem and a per-candidate text made
 * by processorNameTexts. Workload growth and MIPS growth both take their factor from growthFactor.
 * The functions share no state and need no order of calls.
 */
#include "miwizard/mi_wizard_steps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/numbers.h"
#include "miwizard/mi_wizard_run.h"
#include "wizard/scenario_names.h"

namespace quellsim {

namespace {

// Clamps a row count to 0..kMaxLpars so the loops below stay inside the LPAR tables; a count of -1
// gives 0 and no rows are touched.
int rowsInUse(int n) {
    return std::clamp(n, 0, kMaxLpars);
}

double growthFactor(const GrowthPlan& plan, ProcessorType kind, int row, int rate, int interval) {
    if (interval == 0)
        return 1;
    // The row's percent G for this rate becomes (G + 100) / 100, rounded to single precision, and
    // is then raised to the power of the interval count. For G = 5 and interval 2, 1.05f squared
    // gives about 1.1025. An interval of 0 returns 1 without reading the plan.
    const float x = toSingle((static_cast<double>(plan.percent(kind, row, rate)) + 100) / 100);
    return std::pow(static_cast<double>(x), interval);
}

void growMips(LparTable& table, int from, int to, const GrowthPlan& plan, ProcessorType kind, int rate,
              int interval) {
    // Row 0 is never grown, because the loop starts at 1 or later. If `from` is past the clamped
    // `to`, nothing changes.
    for (int l = std::max(from, 1); l <= rowsInUse(to); ++l)
        table[l].mips *= growthFactor(plan, kind, l, rate, interval);
}

bool specialtyDiffers(const SpecialtyConfiguration& reference, const SpecialtyConfiguration& s) {
    if (s.available != reference.available)
        return true;
    // When the availability differs, the function has already returned true. When both sides are
    // unavailable, the processor fields are ignored, so they count as equal.
    return reference.available == 1 && (!(s.cpuDescription == reference.cpuDescription) ||
                                        s.cpuSpeed != reference.cpuSpeed || s.cpuCount != reference.cpuCount);
}

} // namespace

std::string imageStem(const std::string& inputName) {
    const std::filesystem::path path(inputName);
    const std::string file = path.filename().string();
    // A file name longer than four characters loses the last four characters of the whole path,
    // for example "C:\m\PAY.SIM" becomes "C:\m\PAY". The extension itself is not checked.
    if (file.size() > 4)
        return inputName.substr(0, inputName.size() - 4);
    std::string shortName = file;
    std::replace(shortName.begin(), shortName.end(), '.', '-');
    // The folder part stays as given and only the short file name is rewritten, for example
    // "C:\m\A.B" becomes "C:\m\A-B".
    return inputName.substr(0, inputName.size() - file.size()) + shortName;
}

std::vector<std::string> processorNameTexts(const MiWizardInputs& inputs, int processorCount) {
    const int count = std::clamp(processorCount, 0, kMaxWizardProcessors);
    // Index 0 is left empty, so texts[p] belongs to processor p.
    std::vector<std::string> texts(static_cast<std::size_t>(count) + 1);
    for (int p = 1; p <= count; ++p) {
        std::string text = fileNamePart(inputs.processor(p).description);
        // Only the texts of earlier candidates 1..p-1 are searched. If candidates 1, 2 and 3 are
        // all "X", the texts are "X", "X#2" and "X#3".
        if (std::find(texts.begin() + 1, texts.begin() + p, text) != texts.begin() + p)
            text += "#" + std::to_string(p);
        texts[static_cast<std::size_t>(p)] = text;
    }
    return texts;
}

std::string baseModelName(const std::string& stem, int image, const std::string& processorText) {
    return stem + ".BASE" + std::to_string(image) + "." + processorText + ".SIM";
}

std::string baselineRunName(const std::string& stem) {
    return stem + ".BaseRun.SIM";
}

std::string scenarioTag(const std::string& intervalType, int interval, float percent, int rate) {
    return interval == 0 ? std::string("Base") : growthTag(intervalType, interval, percent, rate);
}

std::string scenarioModelName(const std::string& stem, int image, const std::string& processorText,
                              const std::string& tag) {
    return stem + ".Image #" + std::to_string(image) + "." + processorText + "." + fileNameSafe(tag) + ".SIM";
}

std::string scenarioTitle(int image, const std::string& description, const std::string& tag) {
    return "Wiz Created for Image #" + std::to_string(image) + " on " + titleDescription(description) + "-" +
           tag;
}

void applyScenarioGrowth(Model& model, const GrowthPlan& plan, int image, int imageCount, int rate,
                         int interval) {
    if (interval == 0)
        return;
    // One factor, taken from general row `image`, scales every workload of the model.
    const double f = growthFactor(plan, kGeneralType, image, rate, interval);
    const int workloads = std::clamp<int>(model.configuration.workloadCount, 0, kMaxWorkloads);
    for (int w = 1; w <= workloads; ++w) {
        Workload& wl = model.workloads[w];
        // For batch workloads ("B" or "b"), the simulated user count grows, rounded to single
        // precision, and the user count is set equal to it. Every other workload grows its arrival
        // rate instead.
        if (wl.transactionType == "B" || wl.transactionType == "b") {
            wl.simulatedUserCount = toSingle(wl.simulatedUserCount * f);
            wl.userCount = wl.simulatedUserCount;
        } else {
            wl.arrivalRate *= f;
        }
    }
    // The images' own general rows carry what each image measures, never a grown figure.
    growMips(model.lpars, imageCount + 1, model.configuration.lparRows, plan, kGeneralType, rate, interval);
    // XETA and YOTA rows have no image rows of their own, so their growth starts at row 1.
    growMips(model.xetaLpars, 1, model.xeta.lparRows, plan, kXetaType, rate, interval);
    growMips(model.yotaLpars, 1, model.yota.lparRows, plan, kYotaType, rate, interval);
}

bool differsFromBaselineProcessor(const Model& reference, const Model& model) {
    const ModelConfiguration& r = reference.configuration;
    const ModelConfiguration& c = model.configuration;
    if (!(c.cpuDescription == r.cpuDescription) || c.cpuSpeed != r.cpuSpeed || c.cpuCount != r.cpuCount)
        return true;
    // One extra LPAR is allowed, but only if it has 0 MIPS. With a reference of 3 LPARs and a
    // model of 4 whose lpars[4].mips is 0, the check goes on to the specialty types.
    if (c.lparCount == r.lparCount + 1) {
        const int last = rowsInUse(c.lparCount);
        if (model.lpars[last].mips != 0)
            return true;
    } else if (c.lparCount != r.lparCount) {
        return true;
    }
    return specialtyDiffers(reference.xeta, model.xeta) || specialtyDiffers(reference.yota, model.yota);
}

} // namespace quellsim
