#pragma once
// The KPX CPU activity report with its partition data cut into the LPAR busy extracts of the
// general, XETA and YOTA processors and their LPAR definition companions.
//
// First the report is recognised (CPU activity title, KRX busy column, interval header form and
// column shift), then the partition data of the first interval gives each processor type its
// LPAR list, its dedicated LPARs and the factor that rescales shared busy to the shared pool;
// where a type has a dedicated LPAR the analyst chooses through the LparChooser. Then the report
// is read once per processor type and the rows are written.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "extract/extraction_options.h"
#include "extract/lpar_chooser.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

class UserPort;
class ReportCursor;

// The six files: busy extracts of output 1, 2, 3 and the companions of those named ".RPT".
struct LparExtractOutputs {
    explicit LparExtractOutputs(const ExtractionOptions& options);
    std::array<ExtractOutput, 3> busy;
    std::array<std::optional<ExtractOutput>, 3> companion;
    // Busy extracts first, then the companions, in the order they are checked and written.
    std::vector<const ExtractOutput*> all() const;
    std::vector<ExtractOutput*> all();
};

enum class ExtractionEnd {
    Completed, // every pass ran; the outputs are ready to be written
    Failed,    // a message said why; nothing is to be written
    Cancelled, // the chooser for the general CPs was cancelled; the analyst chose it, nothing is said
};

// The extraction over the report's lines. Every message but the closing "Processing Completed"
// goes through `port`.
ExtractionEnd extractKpxLpar(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                             LparChooser& chooser, LparChooserResult& chooserResult,
                             LparExtractOutputs& outputs);
// The same over the report's bytes, the outputs filled in memory only.
ExtractionEnd extractKpxLparText(std::string_view report, const ExtractionOptions& options, UserPort& port,
                                 LparChooser& chooser, LparChooserResult& chooserResult,
                                 LparExtractOutputs& outputs);

// The whole extraction as the screen's Run calls it: checks the outputs, reads the input report,
// extracts, writes every output in place of the old one and says "Processing Completed". An
// extraction that fails or is cancelled leaves every old extract as it was.
void ExtractKpxLparReport(const ExtractionOptions& options, UserPort& port, LparChooser& chooser,
                          LparChooserResult& chooserResult);

} // namespace quellsim
