#pragma once
// Run of the extraction screen: the extraction for the report type and monitor format in the
// options, called with everything it needs. Each extraction shows its own messages.

#include "extract/extraction_options.h"

namespace quellsim {

class UserPort;
class LparChooser;

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser);

} // namespace quellsim
