#include "model/row_ops.h"

#include <algorithm>

namespace quellsim {

void copyLparDefinition(const Lpar& from, Lpar& to) {
    to.logicalCpus = from.logicalCpus;
    to.name = from.name;
    to.weight = from.weight;
    to.mips = from.mips;
    to.capped = from.capped;
}

bool deleteLparRow(LparTable& table, std::int16_t& rowsInUse, int k) {
    const int rows = std::min<int>(rowsInUse, kMaxLpars);
    if (rows <= 1 || k < 1 || k > rows)
        return false;
    for (int i = k; i < rows; ++i)
        copyLparDefinition(table[i + 1], table[i]);
    rowsInUse = static_cast<std::int16_t>(rows - 1);
    return true;
}

bool repeatLparRow(LparTable& table, std::int16_t& rowsInUse, int k) {
    const int rows = std::max<int>(rowsInUse, 1);
    if (rows >= kMaxLpars || k < 1 || k > rows)
        return false;
    for (int i = rows + 1; i >= k + 2; --i)
        copyLparDefinition(table[i - 1], table[i]);
    copyLparDefinition(table[k], table[k + 1]);
    rowsInUse = static_cast<std::int16_t>(rows + 1);
    return true;
}

std::int16_t toggledSelection(std::int16_t selection, int number) {
    if (number < 1 || number > kMaxLpars + 1 || selection == number - 1)
        return -1;
    return static_cast<std::int16_t>(number - 1);
}

std::int16_t selectionInUse(std::int16_t selection, int rowsInUse) {
    return selection >= rowsInUse ? std::int16_t{-1} : selection;
}

} // namespace quellsim
