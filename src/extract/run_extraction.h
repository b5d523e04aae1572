#pragma once
// Run of the extraction screen: the extraction of the report type on the monitor the options name,
// called with everything it needs. Each extraction shows its own messages. A new report reader is
// one more case of the choice in run_extraction.cpp.

#include "extract/extraction_options.h"

namespace quellsim {

class UserPort;
class LparChooser;

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser);

} // namespace quellsim
