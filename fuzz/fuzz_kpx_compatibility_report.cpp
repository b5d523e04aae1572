// Fuzz target: the KPX performance-group report extraction over any bytes, with small parameter
// files. Properties: no crash or hang; a completed extraction's extracts hold whole lines only, and
// every row of an extract has as many items as its header names, so the model build never reads
// one column for another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/readers/kpx_compatibility_extract.h"
#include "extract_shape.h"
#include "extraction_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    quellsim::ExtractionOptions options;
    options.generalCpuCount = static_cast<std::int16_t>(1 + data[0] % 64);
    options.timeFilterOn = data[0] & 1;
    options.stopMinute = 720;
    quellsim::fuzz::QuietPort port;
    quellsim::CompatibilityOutputs outputs(options);
    const std::string_view report = quellsim::fuzz::reportAfterOptionByte(data, size);
    const auto end =
        quellsim::extractKpxCompatibilityText(report, "PGN=5,(DP=F3) /* ONLINE */\r\nPGN=6,(DP=M5)\r\n",
                                              "RPGN=100 /* PROD */\r\n", options, port, outputs);
    if (end != quellsim::ExtractionEnd::Completed)
        return 0;
    for (const std::string* text : {&outputs.workload.content(), &outputs.reportGroup.content()})
        quellsim::fuzz::checkExtractShape(*text);
    return 0;
}
