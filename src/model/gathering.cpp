#include "model/gathering.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "common/numbers.h"
#include "model/count_sync.h"

namespace quellsim {

GatherResult gatherConfiguration(Model& model, const ConfigurationTexts& texts) {
    GatherResult result;
    auto& cfg = model.configuration;

    cfg.title = texts.title;

    cfg.totalRunTime = LeadingNumber(texts.totalRunTime);
    if (!(cfg.totalRunTime > 0)) {
        result.failure = "Total Run Time must be a positive number";
        return result;
    }

    cfg.timeInterval = LeadingNumber(texts.timeInterval);
    if (!(cfg.timeInterval > 0)) {
        result.failure = "Simulation Time Interval must be a positive number";
        return result;
    }
    if (cfg.timeInterval > 0.01) {
        result.failure = "Simulation Time Interval Cannot Be Greater Than .01 Seconds";
        return result;
    }

    cfg.secondsPerReport = LeadingNumber(texts.secondsPerReport);
    if (!(cfg.secondsPerReport > 0)) {
        result.failure = "Report Interval must be a positive number";
        return result;
    }
    cfg.stepsPerReport = cfg.secondsPerReport / cfg.timeInterval;

    cfg.cpuDescription = firstCharacters(texts.cpuDescription, 18);
    cfg.cpuSpeed = LeadingNumber(texts.cpuSpeed);

    cfg.cpuCount = leadingInt16(texts.cpuCount);
    if (cfg.cpuCount < 1 || cfg.cpuCount > kMaxCpus) {
        result.failure = "Number Of CPUs Must Be Between 1-64";
        return result;
    }

    cfg.pagePackResponseTime = LeadingNumber(texts.pagePackResponseTime);
    cfg.eStorResponseTime = LeadingNumber(texts.eStorResponseTime);

    // The counts are read as their boxes are everywhere else; a table that the count sync has
    // not grown yet grows here by the same copies, so no row beyond the old count shows stale data.
    const CountReading workloads = readWorkloadCountBox(texts.workloadCount, model.workloadLimit);
    if (workloads.count > cfg.workloadCount)
        growWorkloadTable(model.workloads, std::max<int>(cfg.workloadCount, 1), workloads.count);
    cfg.workloadCount = workloads.count;
    result.workloadCountCapped = workloads.clamped;

    cfg.previousLparRows = std::max<std::int16_t>(cfg.lparRows, 1);
    const CountReading lpars = readLparCountBox(texts.lparCount);
    cfg.lparCount = lpars.count;
    cfg.lparRows = lparRowsForCount(lpars.count);
    if (cfg.lparRows > cfg.previousLparRows)
        growLparTable(model.lpars, cfg.previousLparRows, cfg.lparRows);
    // A count above 60, or a negative one, is shown as the count actually taken.
    result.lparCountCapped = lpars.clamped;
    return result;
}

} // namespace quellsim
