// Run start and a short engine run of every model the model reader accepts. The run is cut to a
// few time steps so that one input takes milliseconds.
// Property: a run is refused with a message (status 9), or it simulates all of its steps.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_check.h"
#include "model/default_model.h"
#include "model/model_file.h"
#include "sim/engine.h"
#include "sim/headless_host.h"

using namespace quellsim;

namespace {

constexpr double kMaxSteps = 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Model start = makeDefaultModel();
    Model model = start;
    if (!parseModelText(std::string(fuzz::asText(data, size)), model).ok)
        return 0;
    ModelConfiguration& c = model.configuration;
    if (c.timeInterval > 0 && c.totalRunTime / c.timeInterval > kMaxSteps)
        c.totalRunTime = kMaxSteps * c.timeInterval;
    const double total = c.totalRunTime / c.timeInterval;

    RunState run;
    run.runMode = 1; // no end-of-run message
    CalibrationSettings calibration;
    AcceptingUserPort port;
    HeadlessHost host(port);
    auto engine = std::make_unique<Engine>();
    engine->RunSimulation(model, run, calibration, host);

    if (run.statusCode == 9) {
        FUZZ_CHECK(!port.messages.empty());
        return 0;
    }
    FUZZ_CHECK(run.statusCode == 0);
    FUZZ_CHECK(run.stepsSimulated == std::max(0.0, std::floor(total)));
    return 0;
}
