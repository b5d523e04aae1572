#pragma once
// Applying a typed count to the workload or LPAR table: clamping it, and growing the table
// with copies of its old last row.

#include <cstdint>

#include "model/model.h"

namespace quellsim {

struct WorkloadCountChange {
    bool changed = false;       // false: the count typed is the count in use, nothing was done
    bool firstPageOnly = false; // fewer than 21 workloads: the workload screen goes to page 1
    std::int16_t count = 0;     // the count now in use
};

// Takes the typed workload count into the model: rounded (a half to even, saturating), capped
// at the workload limit and raised to 1. A grown table gets every new workload as a copy of the
// old last one, both specialty path lengths included, with its simulated users equal to its users.
WorkloadCountChange applyWorkloadCount(Model& model, double typed);

// The rows in use an LPAR count gives: 1 to 60 (0 and below give 1).
std::int16_t lparRowsForCount(double typed);

// The LPAR count as entered, 0 to 60 (a negative count counts as 0).
std::int16_t lparCountForText(double typed);

// Rows from+1 .. to each become a copy of the row before them.
void growLparTable(LparTable& table, int from, int to);
void growWorkloadTable(WorkloadTable& table, int from, int to);

} // namespace quellsim
