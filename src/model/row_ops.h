#pragma once
// Row operations on the workload and LPAR tables and the selected rows of the table screens.

#include <cstdint>

#include "model/model.h"

namespace quellsim {

// The rows in use of the LPAR table of processor type 0 (general), 1 (XETA) or 2 (YOTA).
std::int16_t& lparRowsInUse(Model& m, int type);
std::int16_t lparRowsInUse(const Model& m, int type);

// Copies what defines an LPAR (name, logical CPs, weight, MIPS, capped); the run values stay.
void copyLparDefinition(const Lpar& from, Lpar& to);

// Deletes LPAR k: the LPARs after it move up one number and the rows in use drop by one; the
// vacated last row keeps its old values. Refused (false, nothing changed) with one row in use
// or when k is not a row in use.
bool deleteLparRow(LparTable& table, std::int16_t& rowsInUse, int k);
bool deleteLparRow(Model& m, int type, int k);

// Repeats LPAR k right after itself: the LPARs after it move down one number and the rows in
// use grow by one. Refused (false, nothing changed) at 60 rows or when k is not a row in use.
bool repeatLparRow(LparTable& table, std::int16_t& rowsInUse, int k);
bool repeatLparRow(Model& m, int type, int k);

// The most workloads the table may hold: the model's limit, never more than the table has rows.
int workloadRowLimit(const Model& m);

// Copies workload `from` over workload `to` whole, both specialty path lengths included; the
// receiving row's simulated users start as its users.
void moveWorkloadRecord(WorkloadTable& table, int from, int to);

// Deletes workload n: the workloads after it move up one number and the count drops by one; the
// vacated last row keeps its old values. Refused (false, nothing changed) with one workload or
// when n is not a workload in use.
bool deleteWorkloadRow(Model& m, int n);

// Repeats workload n right after itself: the workloads after it move down one number and the
// count grows by one. Refused (false, nothing changed) at the workload limit or when n is not a
// workload in use.
bool repeatWorkloadRow(Model& m, int n);

// The selection after the Select button of the row showing number `number`: that row (as its
// number - 1) unless it was already the selected one, then none (-1).
std::int16_t toggledSelection(std::int16_t selection, int number);

// A selection that names no row in use becomes none (-1), so that no later command acts on a
// row beyond the table.
std::int16_t selectionInUse(std::int16_t selection, int rowsInUse);

// A selection (number - 1, -1 for none) that keeps naming the same row when row `deleted` is
// taken out of the table, or none when the selected row itself was taken out.
std::int16_t selectionAfterDelete(std::int16_t selection, int deleted);
// The same when a new row is put in as number `inserted` (the rows from there on move down one).
std::int16_t selectionAfterInsert(std::int16_t selection, int inserted);

} // namespace quellsim
