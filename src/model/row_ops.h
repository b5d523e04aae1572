#pragma once
// Row operations on the LPAR tables and the selected rows of the table screens.

#include <cstdint>

#include "model/model.h"

namespace quellsim {

// Copies what defines an LPAR (name, logical CPs, weight, MIPS, capped); the run values stay.
void copyLparDefinition(const Lpar& from, Lpar& to);

// Deletes LPAR k: the LPARs after it move up one number and the rows in use drop by one; the
// vacated last row keeps its old values. Refused (false, nothing changed) with one row in use
// or when k is not a row in use.
bool deleteLparRow(LparTable& table, std::int16_t& rowsInUse, int k);

// Repeats LPAR k right after itself: the LPARs after it move down one number and the rows in
// use grow by one. Refused (false, nothing changed) at 60 rows or when k is not a row in use.
bool repeatLparRow(LparTable& table, std::int16_t& rowsInUse, int k);

// The selection after the Select button of the row showing number `number`: that row (as its
// number - 1) unless it was already the selected one, then none (-1).
std::int16_t toggledSelection(std::int16_t selection, int number);

// A selection that names a row no longer in use becomes none (-1), so that no later command
// acts on a row beyond the table.
std::int16_t selectionInUse(std::int16_t selection, int rowsInUse);

} // namespace quellsim
