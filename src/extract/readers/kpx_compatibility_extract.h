#pragma once
// The KPX compatibility-mode workload report ("REPORT BY PERFORMANCE GROUP") cut into the
// workload extract and the report group extract. Every block of a performance group period that
// passes the filters gives one row: a workload row when the IPS file knows the group, else a
// report group row named from the ICS file.

#include <string>
#include <string_view>

#include "extract/extraction_options.h"
#include "extract/readers/kpx_lpar_extract.h"
#include "extract/writers/compatibility_extracts.h"

namespace quellsim {

class UserPort;
class ReportCursor;

// The extraction over the report's lines and the texts of the two parameter files; messages but
// the closing one go through `port`.
ExtractionEnd extractKpxCompatibility(ReportCursor& report, std::string_view ips, std::string_view ics,
                                      const ExtractionOptions& options, UserPort& port,
                                      CompatibilityOutputs& outputs);
// The same over the report's text, the extracts filled in memory.
ExtractionEnd extractKpxCompatibilityText(std::string_view report, std::string_view ips, std::string_view ics,
                                          const ExtractionOptions& options, UserPort& port,
                                          CompatibilityOutputs& outputs);

// The whole extraction as Run calls it: files in, both extracts replaced on success, one closing
// message. A failure or an extraction without workload rows leaves the old extracts.
void ExtractKpxCompatibilityWorkloadReport(const ExtractionOptions& options, UserPort& port);

} // namespace quellsim
