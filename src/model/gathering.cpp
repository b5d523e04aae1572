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

    cfg.workloadCount = leadingInt16(texts.workloadCount);
    const std::int16_t limit = std::clamp<std::int16_t>(model.workloadLimit, 1, kMaxWorkloads);
    if (cfg.workloadCount > limit) {
        cfg.workloadCount = limit;
        result.workloadCountCapped = true;
    }

    cfg.previousLparRows = std::max<std::int16_t>(cfg.lparRows, 1);
    const double typedLpars = LeadingNumber(texts.lparCount);
    cfg.lparCount = lparCountForText(typedLpars);
    cfg.lparRows = lparRowsForCount(typedLpars);
    // A count above 60, or a negative one, is shown as the count actually taken.
    result.lparCountCapped = leadingInt16(texts.lparCount) != cfg.lparCount;
    return result;
}

} // namespace quellsim
