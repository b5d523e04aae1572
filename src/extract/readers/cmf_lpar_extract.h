#pragma once
// The CMF partition report cut into the LPAR busy extract of the general CPs.
//
// The first system line fixes the column shift; the first partition data section of the chosen
// system gives the processor counts and the LPAR list. Where an active LPAR has dedicated CPs the
// analyst chooses through the LparChooser: a shared LPAR gives one figure per LPAR row of every
// interval's partition data (dedicated, coupling-facility and inactive LPARs as 0, shared busy
// rescaled to the processors left to the shared LPARs), a dedicated LPAR gives the system's own
// CPU busy from the KRX CPU lines. No XETA or YOTA extract and no LPAR definition companion.

#include <string_view>

#include "extract/extraction_options.h"
#include "extract/lpar_chooser.h"
#include "extract/readers/kpx_lpar_extract.h" // ExtractionEnd
#include "extract/writers/extract_files.h"

namespace quellsim {

class UserPort;
class ReportCursor;

// The extraction over the report's lines into `busy`. Every message but the closing "Processing
// Completed" goes through `port`; a cancelled chooser ends it without a message.
ExtractionEnd extractCmfLpar(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                             LparChooser& chooser, LparChooserResult& chooserResult, ExtractOutput& busy);
// The same over the report's bytes, `busy` filled in memory.
ExtractionEnd extractCmfLparText(std::string_view report, const ExtractionOptions& options, UserPort& port,
                                 LparChooser& chooser, LparChooserResult& chooserResult, ExtractOutput& busy);

// The whole extraction as the screen's Run calls it: checks the output, reads the report,
// extracts, writes the extract in place of the old one and says "Processing Completed". An
// extraction that fails or is cancelled leaves the old extract as it was.
void ExtractCmfLparReport(const ExtractionOptions& options, UserPort& port, LparChooser& chooser,
                          LparChooserResult& chooserResult);

} // namespace quellsim
