/*
 * Edits the 1-based LPAR and workload tables in place by shifting rows and adjusting their in-use
 * counts. It also keeps a 0-based selection index naming the same row as rows move. Type 1 picks
 * XETA, type 2 picks YOTA, and any other value picks the general configuration.
 */
#include "model/row_ops.h"

#include <algorithm>

namespace quellsim {

std::int16_t& lparRowsInUse(Model& m, int type) {
    return type == kXetaType   ? m.xeta.lparRows
           : type == kYotaType ? m.yota.lparRows
                               : m.configuration.lparRows;
}

std::int16_t lparRowsInUse(const Model& m, int type) {
    return type == kXetaType   ? m.xeta.lparRows
           : type == kYotaType ? m.yota.lparRows
                               : m.configuration.lparRows;
}

void copyLparDefinition(const Lpar& from, Lpar& to) {
    to.logicalCpus = from.logicalCpus;
    to.name = from.name;
    to.weight = from.weight;
    to.mips = from.mips;
    to.capped = from.capped;
}

bool deleteLparRow(LparTable& table, std::int16_t& rowsInUse, int k) {
    // The count is capped at kMaxLpars, so an oversized stored count cannot index past the table.
    const int rows = std::min<int>(rowsInUse, kMaxLpars);
    if (rows <= 1 || k < 1 || k > rows)
        return false;
    // Copies run forward. For example, with rows=4 and k=2, LPAR 3 goes to 2 and LPAR 4 goes to 3,
    // while row 4 keeps its old values.
    for (int i = k; i < rows; ++i)
        copyLparDefinition(table[i + 1], table[i]);
    rowsInUse = static_cast<std::int16_t>(rows - 1);
    return true;
}

bool deleteLparRow(Model& m, int type, int k) {
    return deleteLparRow(lparTable(m, type), lparRowsInUse(m, type), k);
}

bool repeatLparRow(LparTable& table, std::int16_t& rowsInUse, int k) {
    // A stored count of 0 counts as one row.
    const int rows = std::max<int>(rowsInUse, 1);
    if (rows >= kMaxLpars || k < 1 || k > rows)
        return false;
    // Copies run from the end down, so no row is overwritten before it is copied. For example,
    // with rows=3 and k=1, LPAR 3 goes to 4 and LPAR 2 goes to 3; the next line then copies LPAR 1
    // to 2.
    for (int i = rows + 1; i >= k + 2; --i)
        copyLparDefinition(table[i - 1], table[i]);
    copyLparDefinition(table[k], table[k + 1]);
    rowsInUse = static_cast<std::int16_t>(rows + 1);
    return true;
}

bool repeatLparRow(Model& m, int type, int k) {
    return repeatLparRow(lparTable(m, type), lparRowsInUse(m, type), k);
}

int workloadRowLimit(const Model& m) {
    return std::clamp<int>(m.workloadLimit, 1, kMaxWorkloads);
}

void moveWorkloadRecord(WorkloadTable& table, int from, int to) {
    table[to] = table[from];
    table[to].simulatedUserCount = table[to].userCount;
}

bool deleteWorkloadRow(Model& m, int n) {
    const int count = workloadsInUse(m);
    if (count <= 1 || n < 1 || n > count)
        return false;
    // Unlike LPAR rows, whole workload records move, and each receiving row's simulated users are
    // reset.
    for (int i = n; i < count; ++i)
        moveWorkloadRecord(m.workloads, i + 1, i);
    m.configuration.workloadCount = static_cast<std::int16_t>(count - 1);
    return true;
}

bool repeatWorkloadRow(Model& m, int n) {
    const int count = std::max<int>(m.configuration.workloadCount, 1);
    if (count >= workloadRowLimit(m) || n < 1 || n > count)
        return false;
    // The loop also copies row n to n+1, so both rows end up equal.
    for (int i = count; i >= n; --i)
        moveWorkloadRecord(m.workloads, i, i + 1);
    m.configuration.workloadCount = static_cast<std::int16_t>(count + 1);
    return true;
}

std::int16_t toggledSelection(std::int16_t selection, int number) {
    // Numbers run to kMaxLpars+1, one past the LPAR rows. Pressing the selected row's button again
    // clears the selection.
    if (number < 1 || number > kMaxLpars + 1 || selection == number - 1)
        return -1;
    return static_cast<std::int16_t>(number - 1);
}

std::int16_t selectionInUse(std::int16_t selection, int rowsInUse) {
    return selection < 0 || selection >= rowsInUse ? std::int16_t{-1} : selection;
}

std::int16_t selectionAfterDelete(std::int16_t selection, int deleted) {
    if (selection < 0)
        return -1;
    const int number = selection + 1;
    if (number == deleted)
        return -1;
    // For example, a selection of 4 (row 5) with row 3 deleted becomes 3; a selection of 1 (row 2)
    // stays.
    return static_cast<std::int16_t>(number > deleted ? selection - 1 : selection);
}

std::int16_t selectionAfterInsert(std::int16_t selection, int inserted) {
    if (selection < 0)
        return -1;
    // A row inserted at or before the selected one pushes it down. For example, a selection of 2
    // (row 3) with a row inserted as 3 becomes 3.
    return static_cast<std::int16_t>(selection + 1 >= inserted ? selection + 1 : selection);
}

} // namespace quellsim
