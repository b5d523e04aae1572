// Fuzz target: the CMF reports' banner searches and interval headers over any bytes.
// Properties: no crash; every line is taken exactly once; the system id never exceeds four
// characters and holds no lower-case letter; the date and time never exceed their printed widths
// (the date 9 characters when the month is printed as a name outside the month table).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "extract/readers/cmf_report_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    quellsim::ReportText report(bytes);
    quellsim::ReportCursor cursor(report);
    quellsim::CmfInterval interval;
    std::optional<int> shift;
    switch (data[0] % 3) {
    case 0:
        shift = quellsim::findCmfBanner(cursor, quellsim::kCmfWorkloadActivityBanner);
        break;
    case 1:
        shift = quellsim::findCmfBanner(cursor, quellsim::kCmfWorkloadManagerBanner);
        break;
    default:
        shift = quellsim::findCmfSystemLine(cursor, interval);
        break;
    }
    if (!shift)
        return 0;
    FUZZ_CHECK(*shift == 0 || *shift == 1);
    quellsim::CmfReader cmf(cursor, *shift);
    cmf.interval = interval;
    std::size_t reads = cursor.lineNumber();
    quellsim::ExtractionOptions options;
    options.timeFilterOn = 1;
    options.stopMinute = 1440;
    quellsim::ExtractionState state;
    while (cmf.read()) {
        FUZZ_CHECK(++reads <= report.lineCount());
        const quellsim::CmfInterval& iv = cmf.interval;
        FUZZ_CHECK(iv.sysid.size() <= 4);
        for (char c : iv.sysid)
            FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
        FUZZ_CHECK(iv.date.size() <= 9 && iv.time.size() <= 8);
        quellsim::PassesIntervalFilters(options, iv.sysid, iv.time, state);
    }
    return 0;
}
