#pragma once
// The CMF workload manager report ("WORKLOAD MANAGER") cut into the goal workload extract and the
// reporting class extract, the CMF twin of the KPX goal-mode extraction. The report calls the
// XETA processors QXE: the extracts carry the pair "QXECPU (%)","QXE (%)" as printed when any
// class block shows the three APPL lines, and no specialty pair otherwise. The extraction changes
// nothing in the model.

#include <cstdint>
#include <optional>
#include <string_view>

#include "extract/extraction_options.h"
#include "extract/readers/kpx_goal_extract.h"

namespace quellsim {

class UserPort;
class ReportCursor;

// The importance of a second-layout period from the 8 characters of its GOAL line's importance
// field; a line that ends inside the field counts as blanks to its end. No value for a text it
// does not know, which leaves the importance before in force.
std::optional<std::int16_t> cmfImportanceNumber(std::string_view field);

// The extraction over the report's lines; messages but the closing one go through `port`
// (GoalOutputs of the KPX goal-mode extraction).
ExtractionEnd extractCmfGoalMode(ReportCursor& report, const ExtractionOptions& options, UserPort& port,
                                 GoalOutputs& outputs);
// The same over the report's bytes, the extracts filled in memory.
ExtractionEnd extractCmfGoalModeText(std::string_view report, const ExtractionOptions& options,
                                     UserPort& port, GoalOutputs& outputs);

// The whole extraction as Run calls it: file in, both extracts replaced on success, one closing
// message. A failure or an extraction without service-class rows leaves the old extracts.
void ExtractCmfGoalModeWorkloadReport(const ExtractionOptions& options, UserPort& port);

} // namespace quellsim
