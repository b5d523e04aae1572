/*
 * Turns count-box text into a count within limits, and applies workload and LPAR counts to the
 * model's tables. Each reader calls readCountBox with its own limits, and a table that grows gets
 * its new rows as copies of the previous row.
 */
#include "model/count_sync.h"

#include <algorithm>

#include "common/numbers.h"
#include "model/row_ops.h"

namespace quellsim {

CountReading readCountBox(std::string_view text, int minimum, int maximum) {
    // For example, "70" read with limits 0..60 gives typed 70, count 60 and clamped true; "4x"
    // gives 4 with clamped false.
    const int typed = leadingInt16(text);
    CountReading reading;
    reading.typed = static_cast<std::int16_t>(typed);
    reading.count = static_cast<std::int16_t>(std::clamp(typed, minimum, maximum));
    reading.clamped = reading.count != typed;
    return reading;
}

CountReading readWorkloadCountBox(std::string_view text, int workloadLimit) {
    // The limit itself is first kept within 1..kMaxWorkloads, so a limit of 0 still allows one
    // workload.
    return readCountBox(text, 1, std::clamp(workloadLimit, 1, kMaxWorkloads));
}

CountReading readLparCountBox(std::string_view text) {
    return readCountBox(text, 0, kMaxLpars);
}

CountReading readCpuCountBox(std::string_view text) {
    return readCountBox(text, 1, kMaxCpus);
}

std::int16_t lparRowsForCount(int count) {
    // An LPAR count of 0 still uses one row.
    return static_cast<std::int16_t>(std::clamp(count, 1, kMaxLpars));
}

WorkloadCountChange applyWorkloadCount(Model& model, int count) {
    WorkloadCountChange change;
    auto& cfg = model.configuration;
    const int old = cfg.workloadCount;
    change.count = cfg.workloadCount;
    // When the count is unchanged, changed stays false and the table is left as it is.
    if (count == old)
        return change;
    const int limit = std::clamp<int>(model.workloadLimit, 1, kMaxWorkloads);
    count = std::clamp(count, 1, limit);
    change.changed = true;
    // Counts up to half of kMaxWorkloads fit on the first page of the workload screen.
    change.firstPageOnly = count <= kMaxWorkloads / 2;
    // Only a larger count grows the table; a smaller count changes the count alone and leaves the
    // extra rows in the table.
    if (count > old)
        growWorkloadTable(model.workloads, old, count);
    cfg.workloadCount = static_cast<std::int16_t>(count);
    change.count = cfg.workloadCount;
    return change;
}

void growLparTable(LparTable& table, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kMaxLpars);
    // Each row is copied from the row just before it, so with from 2 and to 4, row 3 copies row 2
    // and row 4 copies row 3, and both new rows equal the old row 2.
    for (int i = from + 1; i <= to; ++i)
        copyLparDefinition(table[i - 1], table[i]);
}

void growWorkloadTable(WorkloadTable& table, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kMaxWorkloads);
    for (int i = from + 1; i <= to; ++i) {
        table[i] = table[i - 1];
        table[i].simulatedUserCount = table[i].userCount;
    }
}

} // namespace quellsim
