#pragma once
// The Build of a model from the loaded interval: the build workload list (marked rows and
// "Fill" pools), the multiprocessor ratios, the model's workloads with their rates kept within
// one arrival per time step, the three LPAR tables from the measured busy and the LPAR
// definition companions, and the calibration targets.
//
// The Build works on a copy of the model and the calibration settings and puts the copy in
// place only when it has run to its end, so a Build stopped by a message or by the analyst's
// Cancel leaves the model as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/user_port.h"
#include "model/model.h"
#include "modelbuild/build_state.h"
#include "sim/run_state.h"

namespace quellsim {

// The whole Build. Returns true when the model (and the calibration targets) now hold the
// built model: named "Build.Sim", marked changed. The caller then refreshes the definition
// screens, shows "Build Complete..Press OK to Adjust LPAR Definitions", the LPAR review screens
// of the types buildReviewsType names, and the calibration screen. A Build that would leave the
// model without a workload stops with a message.
bool BuildModel(BuildState& state, Model& model, CalibrationSettings& calibration, UserPort& port);

// True when the Build shows the review screen of the type: always for general CPs; for XETA
// and YOTA when the type is part of the model and its table was built from LPAR columns.
bool buildReviewsType(const Model& model, int type);

// The model's general processor as the build screen opens with it, after the Build command has
// stored and checked the configuration screen: the description, the speed of one CP and the CP
// count, in the forms the configuration screen shows them ("###0.00", "#####0"). A speed with
// more decimals than two keeps them all, so that the Build reads back the speed the model holds.
struct BuildProcessorTexts {
    std::string description;
    std::string speed;
    std::string cpus;
};
BuildProcessorTexts buildProcessorTexts(const ModelConfiguration& configuration);

// The pieces of the Build, in the order it runs them; each returns false after the message
// that stops the Build.

// A performance group's dispatching priority (higher = more urgent) as a model priority
// (lower = more urgent): 0 -> 800, 1..254 -> 400 - p, 255 and above -> 0.
std::int16_t modelPriorityOfDispatching(int priority);

// f(n * busy / 90) / f(n) with f(x) = 0.00015 x^2 - 0.0158 x + 1.02 (1.02 in single precision).
double multiprocessorRatio(int cpus, double totalBusyPercent);

// Writes the configuration from the build screen's fields and the options, collects the marks,
// asks about negative uncaptured time and walks the loaded rows into state.buildWorkloads.
bool buildWorkloadList(BuildState& state, Model& model, UserPort& port);

// The model's workloads from state.buildWorkloads (rates, path lengths, splitting, measured
// busy into calibration.measuredBusy).
bool buildModelWorkloads(BuildState& state, Model& model, CalibrationSettings& calibration, UserPort& port);

// The LPAR table of a type from the interval's LPAR columns, the measured busy and the LPAR
// definition companion of the type's extract (looked up through the file name of the extract).
// A companion that another extraction left beside the extract is not taken: the port says so,
// and the table is built as without a companion. The type's LPAR count is the rows written, an
// "Other" row for the busy no column holds included.
void buildLparTable(const BuildState& state, Model& model, int type, UserPort& port);

// Whether the LPAR definition companion of a busy extract is the one written with it.
enum class CompanionCheck {
    None,    // no companion to take: the name has none, or the file cannot be read
    Belongs, // its header names the extract's LPARs, and its rows are some of the extract's
             // rows (system, date and time) in the extract's order
    Foreign, // another extraction's, or the extract it would belong to cannot be read
};
CompanionCheck checkCompanion(const std::string& extractName);

// The message that refuses a companion of another extraction.
inline constexpr const char* kForeignCompanionTitle = "LPAR Definitions Not Used";
std::string foreignCompanionText(const std::string& extractName);

// The companion line of the chosen interval, split into fields: the line of the companion of
// `extractName` whose system id (when the pick knows one), date and time are the picked row's.
// That is the data line gridRow where the companion has a row for every busy row; where it has
// not (rows only for some intervals, no header line), the interval's line nearest to it.
std::optional<std::vector<std::string>> readCompanionLine(const std::string& extractName,
                                                          const IntervalSelection& interval);

// The lines of a companion the Build looks at: far more than the 998 rows a pick can reach.
inline constexpr std::size_t kMaxCompanionLines = 100000;

// The shortest time interval the rate limit halves to. A single-task workload that would need a
// shorter one stops the Build: so many time steps per second would make a run useless.
inline constexpr double kMinBuildTimeInterval = 0.00001;

} // namespace quellsim
