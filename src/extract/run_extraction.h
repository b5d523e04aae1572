#pragma once
// Run of the extraction screen: the extraction for the report type and monitor format in the
// options, found in one table ({report type, monitor} -> extraction) and called with everything
// it needs. Each extraction shows its own messages. A new report reader is one more row of the
// table in run_extraction.cpp.

#include <cstdint>
#include <span>

#include "extract/extraction_options.h"

namespace quellsim {

class UserPort;
class LparChooser;

// What an extraction is handed: the screen's options, the port for its messages, and the LPAR
// chooser with the record of its last answer (used by the LPAR extractions only).
struct ExtractionCall {
    const ExtractionOptions& options;
    UserPort& port;
    LparChooser& chooser;
    LparChooserResult& chosen;
};
using Extraction = void (*)(const ExtractionCall& call);

// One row of the table: the report type and monitor it reads, and the extraction.
struct ExtractionEntry {
    ExtractReportType reportType;
    MonitorFormat format;
    Extraction extract;
};

// Every report type and format the screen offers, each once.
std::span<const ExtractionEntry> Extractions();

// The row for a report type and format as ExtractionOptions hold them, nullptr when there is
// none. Every format but KPX reads as CMF.
const ExtractionEntry* FindExtraction(std::int16_t reportType, std::int16_t monitorFormat);

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser);

} // namespace quellsim
