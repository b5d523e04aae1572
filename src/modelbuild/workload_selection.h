#pragma once
// Loading the chosen interval's workloads: the measured XETA and YOTA busy of the chosen LPAR
// from the specialty LPAR extracts, then every workload row of the interval from the workload
// extract, sorted into priority order with the uncaptured time of each processor type; and the
// texts of the workload selection grid made from them.

#include <string>
#include <vector>

#include "common/user_port.h"
#include "files/text_file.h"
#include "model/model.h"
#include "modelbuild/build_state.h"
#include "modelbuild/extract_lines.h"
#include "sim/run_state.h"

namespace quellsim {

// Reads the files named in state.fields: the XETA LPAR extract when the XETA option is on, the
// YOTA one when the YOTA option is on, then the workload extract. Sets run.statusCode to 0 when
// everything was loaded, to 1 after a refusal, which has shown its message. What was written
// before a refusal stays, as the next load replaces it.
void LoadWorkloadSelection(BuildState& state, Model& model, RunState& run, UserPort& port);

// The steps of the load, on an extract's lines: each reads no further than it needs (the
// specialty extract to the chosen interval's row, the workload extract to the end of the chosen
// interval's rows) and holds only the rows it takes. Each returns false after showing its refusal;
// lines that could not be read are refused as a file that could not be opened.
bool loadSpecialtyLparExtract(BuildState& state, Model& model, int type, ExtractLines& lines, UserPort& port);
bool loadWorkloadExtract(BuildState& state, ExtractLines& lines, UserPort& port);
// The same on contents already read (a content with an error could not be opened).
bool loadSpecialtyLparExtract(BuildState& state, Model& model, int type, const FileContent& file,
                              UserPort& port);
bool loadWorkloadExtract(BuildState& state, const FileContent& file, UserPort& port);

// The selection grid's texts: row 0 the titles ("Sel" and the header fields from the fourth),
// row 1 the uncaptured time, one row per loaded workload, then the summary block; the grid has
// as many rows as this gives and the header's field count - 2 columns. Every row has that many
// texts. The marks and typed names of the rows are drawn in (a row never marked shows " " in
// column 0 when it is a workload row, else nothing). Empty when the header leaves no column for
// the cumulative, MPL or rate values.
std::vector<std::vector<std::string>> workloadGridCells(const BuildState& state);

// What column 0 of a grid row shows for its mark: " ", "X", or "X " and the confirmed type.
std::string markText(const WorkloadSelectionRow& row);
// The grid column the type dialog names a row in: the service class (2) or the workload name (1).
int nameColumn(const WorkloadSelection& selection);

// The grid column of the cumulative percentage (7 without specialty pairs, 9 with the XETA pair,
// 11 with both).
int cumulativeColumn(const WorkloadSelection& selection);

} // namespace quellsim
