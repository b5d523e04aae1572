// Fuzz target: the KPX goal-mode workload report extraction over any bytes. The first byte picks
// the CP counts and the filters. Properties: no crash or hang; a completed extraction's extracts
// hold whole lines, and every row of an extract has as many items as its header names (zero rows
// included), so the model build never reads one column for another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/user_port.h"
#include "extract/kpx_goal_extract.h"
#include "fuzz_check.h"

namespace {
class QuietPort : public quellsim::UserPort {
  public:
    quellsim::Answer message(const std::string&, const std::string&, quellsim::MessageButtons,
                             quellsim::MessageIcon) override {
        return quellsim::Answer::Ok;
    }
    void beep() override {}
};

// Items of one line: commas outside the quotes of text items end them.
std::size_t items(std::string_view line) {
    std::size_t n = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            ++n;
    }
    return n;
}

void checkExtract(const std::string& text) {
    FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    std::size_t start = 0, width = 0;
    for (std::size_t end, line = 1; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2, ++line) {
        const std::string_view l(text.data() + start, end - start);
        if (line == 1)
            width = items(l);
        else if (line == 2)
            FUZZ_CHECK(l == "\" \"");
        else
            FUZZ_CHECK(items(l) == width);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    quellsim::ExtractionOptions options;
    options.generalCpuCount = static_cast<std::int16_t>(1 + data[0] % 8);
    options.xetaCpuCount = static_cast<std::int16_t>((data[0] >> 3) & 1);
    options.yotaCpuCount = static_cast<std::int16_t>((data[0] >> 4) & 1);
    options.timeFilterOn = (data[0] >> 5) & 1;
    options.stopMinute = 720;
    options.sysidFilterOn = (data[0] >> 6) & 1;
    options.sysid = "SYS1";
    QuietPort port;
    quellsim::GoalOutputs outputs(options);
    const std::string_view report(reinterpret_cast<const char*>(data + 1), size - 1);
    if (quellsim::extractKpxGoalModeText(report, options, port, outputs) !=
        quellsim::ExtractionEnd::Completed)
        return 0;
    checkExtract(outputs.workload.content());
    checkExtract(outputs.reportClass.content());
    return 0;
}
