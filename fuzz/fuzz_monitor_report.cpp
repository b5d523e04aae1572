// The shared reader of the monitors' printed reports: lines, columns and the KPX interval headers.
// Properties: the report's lines are the text's lines in order and are each read once; a header
// scan over any report ends, returns only lines of the report and fills the interval fields within
// their widths; the filters take any header's time.

#include <cstddef>
#include <cstdint>

#include "extract/readers/report_reader.h"
#include "files/text_file.h"
#include "fuzz_check.h"

using namespace quellsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const ReportText report(bytes);
    const std::vector<std::string> lines = splitLines(bytes).lines;
    FUZZ_CHECK(report.lineCount() == lines.size());

    ReportCursor cursor(report);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto line = cursor.next();
        FUZZ_CHECK(line && *line == lines[i]);
        FUZZ_CHECK(cursor.lineNumber() == i + 1);
    }
    FUZZ_CHECK(cursor.atEnd() && !cursor.next());

    // The header column comes from the input's first byte, so that the scan meets headers at
    // any column the extractions use (and some they do not).
    const int column = size > 0 ? 1 + data[0] % 96 : 65;
    cursor.rewind();
    std::optional<KpxHeader> header;
    while (!header && !cursor.atEnd())
        header = findKpxHeader(*cursor.next(), column);
    if (!header)
        return 0;
    FUZZ_CHECK(header->shift == 0 || header->shift == 1);
    cursor.rewind();
    KpxReader kpx(cursor, *header);
    ExtractionOptions options;
    options.timeFilterOn = 1;
    options.stopMinute = 24 * 60;
    ExtractionState state;
    std::size_t reads = 0;
    while (auto line = kpx.read()) {
        FUZZ_CHECK(++reads <= lines.size());
        FUZZ_CHECK(cursor.lineNumber() >= 1 && *line == lines[cursor.lineNumber() - 1]);
        FUZZ_CHECK(kpx.interval.sysid.size() <= 4 && kpx.interval.date.size() <= 10 &&
                   kpx.interval.time.size() <= 8);
        for (char c : kpx.interval.sysid)
            FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
        PassesIntervalFilters(options, kpx.interval.sysid, kpx.interval.time, state);
    }
    FUZZ_CHECK(cursor.atEnd());
    return 0;
}
