#pragma once
// The KPX goal-mode workload activity report ("W O R K L O A D") cut into the goal workload
// extract (one row per service-class period per interval) and the reporting class extract (one
// row per report class per interval).
//
// A first look finds the heading, the interval header (form and column shift) and the layout of
// the period blocks, one of three; then every service-class period block and report-class block
// that passes the filters becomes a scratch row, and the second pass of goal_extracts turns the
// scratch rows into the extracts. The extraction changes nothing in the model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extract/extraction_options.h"
#include "extract/passes/scratch_copy.h"
#include "extract/readers/kpx_lpar_extract.h"
#include "extract/writers/extract_files.h"

namespace quellsim {

class UserPort;
class ReportCursor;

struct GoalOutputs {
    explicit GoalOutputs(const ExtractionOptions& options)
        : workload(options.output1FileName), reportClass(options.output2FileName) {}
    // The scratch texts of the first pass, whole in memory unless written through.
    std::string workloadScratch;
    std::string reportScratch;
    ScratchSpill workloadSpill;
    ScratchSpill reportSpill;
    ExtractOutput workload;
    ExtractOutput reportClass;
    // The scratch rows go on to unnamed files and the extracts to their temporary files as they
    // grow, so that memory holds a chunk of each whatever the report's length.
    void writeThrough();
};

// The importance of a service-class period from the 8 characters of its header's IMPORTANCE
// field (fewer when the line ends inside it); no value for a text it does not know, which leaves
// the importance of the period before in force.
std::optional<std::int16_t> importanceNumber(std::string_view field);

// Priority from importance and velocity goal (0 for none); lower is more important.
std::int16_t goalPriority(std::int16_t importance, double goal);

// The extraction over the report's lines; messages but the closing one go through `port`.
ExtractionEnd extractKpxGoalMode(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                                 GoalOutputs& outputs);
// The same over the report's bytes, the extracts filled in memory.
ExtractionEnd extractKpxGoalModeText(std::string_view report, const ExtractionOptions& options,
                                     UserPort& port, GoalOutputs& outputs);

// A goal-mode extraction over a report's lines, and over its bytes, of either monitor.
using GoalExtraction = ExtractionEnd (*)(ReportCursor& report, const ExtractionOptions& options,
                                         UserPort& port, GoalOutputs& outputs);
using GoalTextExtraction = ExtractionEnd (*)(std::string_view report, const ExtractionOptions& options,
                                             UserPort& port, GoalOutputs& outputs);

// The extraction over the bytes of a report held in memory.
ExtractionEnd extractGoalText(GoalExtraction extract, std::string_view report,
                              const ExtractionOptions& options, UserPort& port, GoalOutputs& outputs);

// The file level both monitors share: the input read line by line, the extracts written as they
// are made and both replaced only when the extraction completes, then the closing message.
void runGoalExtraction(const ExtractionOptions& options, UserPort& port, GoalExtraction extract);

// The whole extraction as Run calls it: file in, both extracts replaced on success, one closing
// message. A failure or an extraction without service-class rows leaves the old extracts.
void ExtractKpxGoalModeWorkloadReport(const ExtractionOptions& options, UserPort& port);

} // namespace quellsim
