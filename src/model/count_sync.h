#pragma once
// Reading the count boxes of the configuration screens, and applying a count to the workload or
// LPAR table: clamping it, and growing the table with copies of its old last row.

#include <cstdint>
#include <string_view>

#include "model/model.h"

namespace quellsim {

// What a count box holds: the number its text begins with (blanks ignored, 0 when there is none),
// rounded half to even and kept within the box's limits. Every reader of a count box takes the
// count from here (the box's own leave rule, the count sync, the gathering, and the LPAR count
// boxes of the specialty configuration screens), so the same text always gives the same count:
// "4x" is 4 everywhere, and a table never takes a size that its count rules did not grow it to.
struct CountReading {
    std::int16_t typed = 0; // the number as typed, rounded, before the limits
    std::int16_t count = 0; // within the box's limits
    bool clamped = false;   // the typed number lies outside the limits: the box is to show the count
};
CountReading readCountBox(std::string_view text, int minimum, int maximum);
// The workload count box: 1 to the workload limit.
CountReading readWorkloadCountBox(std::string_view text, int workloadLimit);
// An LPAR count box: 0 (no LPAR modelling) to 60.
CountReading readLparCountBox(std::string_view text);
// A CPU count box as the logical-CPs rules take it: 1 to 64. (Gathering checks the box's own
// number instead, and refuses one outside 1 to 64.)
CountReading readCpuCountBox(std::string_view text);
// The rows in use an LPAR count gives: the count, 1 when it is 0.
std::int16_t lparRowsForCount(int count);

struct WorkloadCountChange {
    bool changed = false;       // false: the count typed is the count in use, nothing was done
    bool firstPageOnly = false; // fewer than 21 workloads: the workload screen goes to page 1
    std::int16_t count = 0;     // the count now in use
};

// Takes a workload count (as read from its box) into the model, kept within 1 and the workload
// limit. A grown table gets every new workload as a copy of the old last one, both specialty path
// lengths included, with its simulated users equal to its users.
WorkloadCountChange applyWorkloadCount(Model& model, int count);

// Rows from+1 .. to each become a copy of the row before them.
void growLparTable(LparTable& table, int from, int to);
void growWorkloadTable(WorkloadTable& table, int from, int to);

} // namespace quellsim
