#include "extract/run_extraction.h"

#include "common/user_port.h"
#include "extract/readers/cmf_compatibility_extract.h"
#include "extract/readers/cmf_goal_extract.h"
#include "extract/readers/cmf_lpar_extract.h"
#include "extract/readers/kpx_compatibility_extract.h"
#include "extract/readers/kpx_goal_extract.h"
#include "extract/readers/kpx_lpar_extract.h"

namespace quellsim {

void RunExtraction(ExtractionRecords& records, UserPort& port, LparChooser& chooser) {
    const ExtractionOptions& o = records.options;
    const bool kpx = o.monitorFormat == static_cast<std::int16_t>(MonitorFormat::Kpx);
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::Lpar) && kpx) {
        ExtractKpxLparReport(o, port, chooser, records.chooser);
        return;
    }
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::CompatibilityWorkload) && kpx) {
        ExtractKpxCompatibilityWorkloadReport(o, port);
        return;
    }
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::GoalModeWorkload) && kpx) {
        ExtractKpxGoalModeWorkloadReport(o, port);
        return;
    }
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::Lpar) && !kpx) {
        ExtractCmfLparReport(o, port, chooser, records.chooser);
        return;
    }
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::CompatibilityWorkload) && !kpx) {
        ExtractCmfCompatibilityWorkloadReport(o, port);
        return;
    }
    if (o.reportType == static_cast<std::int16_t>(ExtractReportType::GoalModeWorkload) && !kpx) {
        ExtractCmfGoalModeWorkloadReport(o, port);
        return;
    }
    // Every type and format the screen offers has its extraction above; nothing else is read.
    port.message("Warning", "This report type and format cannot be extracted yet.");
}

} // namespace quellsim
