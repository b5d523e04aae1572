#pragma once
// The pieces of the multi-image run wizard's run that need no host: the names of the files it
// generates, the growth of a scenario, and the test whether the first candidate processor is
// the one the images already run on.

#include <string>
#include <vector>

#include "model/model.h"
#include "wizard/growth_plan.h"

namespace quellsim {

struct MiWizardInputs;

// --- Names ----------------------------------------------------------------------------------

// The stem every generated file of an image starts with: the input name without its last four
// characters (".SIM"). A file name of four characters or fewer keeps its whole name with each
// "." made "-", so a short name never loses its folder or collides with a similar short name.
std::string imageStem(const std::string& inputName);

// The processor texts of candidates 1..P (index p; index 0 unused) as file names carry them:
// the description trimmed and made safe. A description that an earlier candidate already has
// gets "#" and its processor number, so two candidates never share a file.
std::vector<std::string> processorNameTexts(const MiWizardInputs& inputs, int processorCount);

// stem + ".BASE" + i + "." + processor text + ".SIM"
std::string baseModelName(const std::string& stem, int image, const std::string& processorText);
// stem + ".BaseRun.SIM"
std::string baselineRunName(const std::string& stem);
// "Base" for interval 0, else interval type + k + "@" + growth % + "%-Growth #" + g.
std::string scenarioTag(const std::string& intervalType, int interval, float percent, int rate);
// stem + ".Image #" + i + "." + processor text + "." + tag + ".SIM", the tag made file-name safe.
std::string scenarioModelName(const std::string& stem, int image, const std::string& processorText,
                              const std::string& tag);
// "Wiz Created for Image #" + i + " on " + description ("/" and "\" made "-") + "-" + tag.
std::string scenarioTitle(int image, const std::string& description, const std::string& tag);

// --- Growth ---------------------------------------------------------------------------------

// The growth of rate g over k intervals on image i's model in memory (its base model): the
// workloads by the growth of general row i (batch workloads through their user counts), the
// MIPS of general rows N+1.. and of every XETA and YOTA row by their own rows' growth. Each
// factor is ((G + 100) / 100 in single precision) to the power k; k = 0 changes nothing.
void applyScenarioGrowth(Model& model, const GrowthPlan& plan, int image, int imageCount, int rate,
                         int interval);

// --- Baseline skip --------------------------------------------------------------------------

// True when the model in memory runs on another processor than `reference`: description,
// speed or CPs differ; its LPAR count is neither the reference's nor one more with a last LPAR
// of 0 MIPS; or its XETA or YOTA availability, or (where the reference has the type) the
// type's description, speed or CPs differ.
bool differsFromBaselineProcessor(const Model& reference, const Model& model);

} // namespace quellsim
