#pragma once
// Gathering the configuration screen into the model, with its checks.

#include <cstdint>
#include <string>

#include "model/model.h"

namespace quellsim {

// The texts of the configuration screen's fields, as typed.
struct ConfigurationTexts {
    std::string title;
    std::string totalRunTime;
    std::string timeInterval;
    std::string secondsPerReport;
    std::string cpuDescription;
    std::string cpuSpeed;
    std::string cpuCount;
    std::string pagePackResponseTime;
    std::string eStorResponseTime;
    std::string workloadCount;
    std::string lparCount;
};

struct GatherResult {
    std::string failure;              // message of the first failed check; empty when all passed
    bool workloadCountCapped = false; // the workload count box is to show the count
    bool lparCountCapped = false;     // the LPAR count box is to show the count
    bool ok() const { return failure.empty(); }
};

// Stores the fields into the configuration in screen order and checks them as it goes; the
// first failed check ends the gathering, leaving the fields before it stored and those after it
// as they were. Model.changed is not touched.
GatherResult gatherConfiguration(Model& model, const ConfigurationTexts& texts);

} // namespace quellsim
