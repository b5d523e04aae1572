#pragma once
// The general LPAR extract as the date/time grid shows it, and the pick of one cell: its row
// fixes the interval, its column the LPAR to model.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/user_port.h"
#include "modelbuild/build_state.h"
#include "modelbuild/extract_lines.h"

namespace quellsim {

inline constexpr int kMaxIntervalGridRows = 998; // data rows the grid of 1000 rows can take

struct LparExtractGrid {
    std::vector<std::string> header; // row 0: the header fields, column j = field j + 1
    // Rows 1.. of the grid: one text per column; the system id, date and time as read, every
    // busy column with "##0.00".
    std::vector<std::vector<std::string>> rows;
    int columnCount() const { return static_cast<int>(header.size()); }
};

// Reads the extract's lines into the grid. A 999th data row shows "Maximum # of Rows exceeds
// limit of 1000" and the grid keeps the first 998; the lines after it are not read. An extract
// that offers nothing to pick (no header of at least four fields, no data line), does not fit the
// tables (more than 60 LPAR columns, a line of more than 120 fields) or cannot be read gives no
// grid; the caller reports the extract as unreadable.
std::optional<LparExtractGrid> readLparExtractGrid(ExtractLines& extract, UserPort& port);
// The same from the extract's text.
std::optional<LparExtractGrid> readLparExtractGrid(std::string_view extract, UserPort& port);

// A pick of grid cell (row, column), rows counted from 1 for the first data row. Only LPAR
// columns can be picked, and the total column only when it is the extract's one busy column;
// anything else gives false and changes nothing (the screen beeps). An accepted pick writes the
// interval's general fields and the general IntervalLpar table.
bool pickInterval(const LparExtractGrid& grid, int row, int column, BuildState& state);

} // namespace quellsim
