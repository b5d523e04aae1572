#include "extract/run_extraction.h"

#include "common/user_port.h"
#include "extract/readers/cmf_compatibility_extract.h"
#include "extract/readers/cmf_goal_extract.h"
#include "extract/readers/cmf_lpar_extract.h"
#include "extract/readers/kpx_compatibility_extract.h"
#include "extract/readers/kpx_goal_extract.h"
#include "extract/readers/kpx_lpar_extract.h"
#include "files/replacement_folder.h"

namespace quellsim {

namespace {

// What an extraction is handed: the screen's options, the port for its messages, and the LPAR
// chooser with the record of its last answer (used by the LPAR extractions only).
struct ExtractionCall {
    const ExtractionOptions& options;
    UserPort& port;
    LparChooser& chooser;
    LparChooserResult& chosen;
};
using Extraction = void (*)(const ExtractionCall& call);

// The LPAR extractions may ask the analyst through the chooser; the workload extractions need
// only the options and the port.
template <void (*Extract)(const ExtractionOptions&, UserPort&, LparChooser&, LparChooserResult&)>
void withChooser(const ExtractionCall& call) {
    Extract(call.options, call.port, call.chooser, call.chosen);
}

template <void (*Extract)(const ExtractionOptions&, UserPort&)> void workload(const ExtractionCall& call) {
    Extract(call.options, call.port);
}

using Type = ExtractReportType;
using Format = MonitorFormat;

// The extraction of a report type on each monitor.
template <Extraction Kpx, Extraction Cmf> void onMonitor(Format format, const ExtractionCall& call) {
    switch (format) {
    case Format::Kpx:
        Kpx(call);
        return;
    case Format::Cmf:
        Cmf(call);
        return;
    }
}

} // namespace

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser) {
    const ExtractionOptions& o = records.options;
    const ExtractionCall call{o, port, chooser, records.chooser};
    // One allowance for every wait of the extraction: its output checks, its set's beginning
    // and its commit, in however many folders.
    const replacement::OperationAllowance allowance;
    // Every report type is extracted on every monitor: the choices name each report type and each
    // monitor, with no default, so that one added to the options without its extraction does not
    // build (-Wswitch, and warnings are errors).
    switch (o.reportType) {
    case Type::Lpar:
        onMonitor<withChooser<ExtractKpxLparReport>, withChooser<ExtractCmfLparReport>>(o.monitorFormat,
                                                                                        call);
        return;
    case Type::CompatibilityWorkload:
        onMonitor<workload<ExtractKpxCompatibilityWorkloadReport>,
                  workload<ExtractCmfCompatibilityWorkloadReport>>(o.monitorFormat, call);
        return;
    case Type::GoalModeWorkload:
        onMonitor<workload<ExtractKpxGoalModeWorkloadReport>, workload<ExtractCmfGoalModeWorkloadReport>>(
            o.monitorFormat, call);
        return;
    }
}

} // namespace quellsim
