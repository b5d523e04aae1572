#pragma once
// A page of the build's LPAR review screens (general, XETA, YOTA): the texts the fill puts into
// the 15 rows and the store that takes the edited texts back into the type's LPAR table.

#include "model/lpar_page.h"
#include "model/model.h"

namespace quellsim {

// The page of the type's table from LPAR `first` (1, 16, 31, 46). Rows in use of 0 become 1 in
// the model first. The MIPS box of LPAR 1 is not shown (the row's number is "1"). The general
// page writes weights with "####0.0", the specialty pages with "#####.0".
LparPage fillBuildLparPage(Model& model, int type, int first);

// Stores the overhead and the visible rows from the LPAR number of row 0 on. Logical CPs above
// the type's CP count are stored as that count and the row's text becomes it, with one leading
// blank. Leaves Model.changed alone: the screen keeps its value across the store.
void storeBuildLparPage(Model& model, int type, LparPage& page);

} // namespace quellsim
