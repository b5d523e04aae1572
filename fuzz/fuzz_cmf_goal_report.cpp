// Fuzz target: the CMF workload manager report extraction over any bytes. The first byte picks
// the CP count and the filters. Properties: no crash or hang; a completed extraction's extracts
// hold whole lines, and every row of an extract has as many items as its header names (zero rows
// included), so the model build never reads one column for another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/readers/cmf_goal_extract.h"
#include "extract_shape.h"
#include "extraction_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    quellsim::ExtractionOptions options;
    options.generalCpuCount = static_cast<std::int16_t>(1 + data[0] % 8);
    options.timeFilterOn = (data[0] >> 5) & 1;
    options.stopMinute = 720;
    options.sysidFilterOn = (data[0] >> 6) & 1;
    options.sysid = "SYS1";
    quellsim::fuzz::QuietPort port;
    quellsim::GoalOutputs outputs(options);
    const std::string_view report = quellsim::fuzz::reportAfterOptionByte(data, size);
    if (quellsim::extractCmfGoalModeText(report, options, port, outputs) !=
        quellsim::ExtractionEnd::Completed)
        return 0;
    quellsim::fuzz::checkExtractShape(outputs.workload.content());
    quellsim::fuzz::checkExtractShape(outputs.reportClass.content());
    return 0;
}
