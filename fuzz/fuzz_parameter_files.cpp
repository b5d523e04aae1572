// Fuzz target: the IPS and ICS parameter file readers over any bytes.
// Properties: no crash; the tables keep their limits; the built-in entry stays first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "extract/readers/parameter_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ips = quellsim::ReadIpsParameterFile(text);
    if (ips.empty() || ips.size() > quellsim::kMaxParameterEntries || ips[0].performanceGroup != 0 ||
        ips[0].priority[1] != 255)
        std::abort();
    const auto ics = quellsim::ReadIcsParameterFile(text);
    if (ics.size() > quellsim::kMaxParameterEntries)
        std::abort();
    quellsim::FindIpsEntry(ips, text.empty() ? 0 : data[0]);
    quellsim::FindIcsEntry(ics, text.empty() ? 0 : data[0]);
    return 0;
}
