#include "model/count_sync.h"

#include <algorithm>

#include "common/numbers.h"
#include "model/row_ops.h"

namespace quellsim {

WorkloadCountChange applyWorkloadCount(Model& model, double typed) {
    WorkloadCountChange change;
    auto& cfg = model.configuration;
    const int old = cfg.workloadCount;
    int count = roundToInt16(typed);
    change.count = cfg.workloadCount;
    if (count == old)
        return change;
    const int limit = std::clamp<int>(model.workloadLimit, 1, kMaxWorkloads);
    count = std::clamp(count, 1, limit);
    change.changed = true;
    change.firstPageOnly = count <= kMaxWorkloads / 2;
    if (count > old)
        growWorkloadTable(model.workloads, old, count);
    cfg.workloadCount = static_cast<std::int16_t>(count);
    change.count = cfg.workloadCount;
    return change;
}

std::int16_t lparRowsForCount(double typed) {
    return static_cast<std::int16_t>(std::clamp<int>(roundToInt16(typed), 1, kMaxLpars));
}

std::int16_t lparCountForText(double typed) {
    return static_cast<std::int16_t>(std::clamp<int>(roundToInt16(typed), 0, kMaxLpars));
}

void growLparTable(LparTable& table, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, kMaxLpars);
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
