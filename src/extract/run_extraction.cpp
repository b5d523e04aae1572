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

constexpr ExtractionEntry kExtractions[] = {
    {Type::Lpar, Format::Kpx, withChooser<ExtractKpxLparReport>},
    {Type::Lpar, Format::Cmf, withChooser<ExtractCmfLparReport>},
    {Type::CompatibilityWorkload, Format::Kpx, workload<ExtractKpxCompatibilityWorkloadReport>},
    {Type::CompatibilityWorkload, Format::Cmf, workload<ExtractCmfCompatibilityWorkloadReport>},
    {Type::GoalModeWorkload, Format::Kpx, workload<ExtractKpxGoalModeWorkloadReport>},
    {Type::GoalModeWorkload, Format::Cmf, workload<ExtractCmfGoalModeWorkloadReport>},
};

} // namespace

std::span<const ExtractionEntry> Extractions() {
    return kExtractions;
}

const ExtractionEntry* FindExtraction(std::int16_t reportType, std::int16_t monitorFormat) {
    const Format format = monitorFormat == static_cast<std::int16_t>(Format::Kpx) ? Format::Kpx : Format::Cmf;
    for (const ExtractionEntry& e : kExtractions)
        if (static_cast<std::int16_t>(e.reportType) == reportType && e.format == format)
            return &e;
    return nullptr;
}

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser) {
    const ExtractionOptions& o = records.options;
    if (const ExtractionEntry* e = FindExtraction(o.reportType, o.monitorFormat)) {
        // One allowance for every wait of the extraction: its output checks, its set's beginning
        // and its commit, in however many folders.
        const replacement::OperationAllowance allowance;
        e->extract({o, port, chooser, records.chooser});
        return;
    }
    // Every type and format the screen offers has its row; nothing else is read.
    port.message("Warning", "This report type and format cannot be extracted yet.");
}

} // namespace quellsim
