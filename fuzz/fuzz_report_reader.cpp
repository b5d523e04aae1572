// Fuzz target: the shared report reading (lines, columns, KPX interval headers, filters).
// Properties: no crash; every line is taken exactly once; the interval fields never exceed
// their printed widths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "extract/readers/report_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    quellsim::ReportText report(bytes);
    quellsim::ReportCursor cursor(report);
    quellsim::KpxHeader header;
    header.form = (data[0] & 1) ? quellsim::KpxHeaderForm::Date : quellsim::KpxHeaderForm::Start;
    header.shift = (data[0] >> 1) & 1;
    header.column = (data[0] & 4) ? 60 : 65;
    quellsim::KpxReader kpx(cursor, header);
    quellsim::ExtractionOptions options;
    options.timeFilterOn = 1;
    options.sysidFilterOn = 1;
    options.stopMinute = 1440;
    quellsim::ExtractionState state;
    std::size_t reads = 0;
    while (kpx.read()) {
        if (++reads > report.lineCount())
            std::abort();
        if (kpx.interval.sysid.size() > 4 || kpx.interval.date.size() > 10 || kpx.interval.time.size() > 8)
            std::abort();
        quellsim::PassesIntervalFilters(options, kpx.interval.sysid, kpx.interval.time, state);
        quellsim::findKpxHeader(report.line(cursor.lineNumber() - 1), header.column);
    }
    return 0;
}
