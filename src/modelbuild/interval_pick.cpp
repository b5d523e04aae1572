/*
 * Turns the general LPAR extract into the rows of the date/time grid and applies a pick on that
 * grid to the build state. readLparExtractGrid takes the header, then each data line, and formats
 * every column after the first three as a busy number. pickInterval reads the picked row and
 * column back out of that grid into state.interval and the general IntervalLpar table.
 */
#include "modelbuild/interval_pick.h"

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/numbers.h"
#include "modelbuild/extract_lines.h"

namespace quellsim {

std::optional<LparExtractGrid> readLparExtractGrid(ExtractLines& extract, UserPort& port) {
    std::string_view line;
    if (!extract.next(line))
        return std::nullopt;
    auto header = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
    // Four fields is the least: system id, date, time and the total in the last field. The
    // header.size() - 4 fields between them are the LPAR columns and must fit the 60 slots.
    if (!header || header->size() < 4 || header->size() - 4 > kMaxIntervalLpars)
        return std::nullopt;

    LparExtractGrid grid;
    grid.header = std::move(*header);
    const std::size_t columns = grid.header.size();
    while (extract.next(line)) {
        if (isShortExtractLine(line))
            continue;
        const auto fields = splitExtractLine(line, QuoteRule::QuotesProtectCommas, kMaxExtractFields);
        if (!fields)
            return std::nullopt;
        // The limit is tested on the line after the 998th row, so the message shows only when a
        // 999th data line exists.
        if (static_cast<int>(grid.rows.size()) >= kMaxIntervalGridRows) {
            port.message("Row Count Too Large", "Maximum # of Rows exceeds limit of 1000");
            return grid;
        }
        // Each row gets exactly as many cells as the header has fields; fields past the header are
        // dropped.
        std::vector<std::string> row(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string& field = extractField(*fields, c + 1);
            row[c] = c < 3 ? field : formatMask(LeadingNumber(field), "##0.00");
        }
        grid.rows.push_back(std::move(row));
    }
    // A read failure discards the rows already read rather than offering a partial grid.
    if (grid.rows.empty() || extract.failed())
        return std::nullopt;
    return grid;
}

std::optional<LparExtractGrid> readLparExtractGrid(std::string_view extract, UserPort& port) {
    ExtractLines lines(extract);
    return readLparExtractGrid(lines, port);
}

bool pickInterval(const LparExtractGrid& grid, int row, int column, BuildState& state) {
    const int columns = grid.columnCount();
    if (row < 1 || row > static_cast<int>(grid.rows.size()))
        return false;
    // Columns 0-2 are system id, date and time. The last column is the total and is refused,
    // except in a four-column extract, where column 3 is both the last column and the one busy
    // column.
    if (column < 3 || column >= columns || (column == columns - 1 && columns > 4))
        return false;
    const std::vector<std::string>& cells = grid.rows[static_cast<std::size_t>(row - 1)];

    IntervalSelection& sel = state.interval;
    IntervalLparTable& lpars = state.intervalLpars[kGeneralType];
    sel.gridRow = static_cast<float>(row);
    sel.lparName = TrimTrailingBlanks(grid.header[static_cast<std::size_t>(column)]);
    // With the header sysid,date,time,A,B,Total, lparCount is 6 - 4 = 2: slot 1 takes header[3]
    // "A" and slot 2 takes header[4] "B".
    sel.lparCount = static_cast<std::int16_t>(columns - 4);
    for (int i = 1; i <= sel.lparCount; ++i) {
        lpars[static_cast<std::size_t>(i)].name =
            TrimTrailingBlanks(grid.header[static_cast<std::size_t>(i + 2)]);
    }
    sel.sysid = cells[0];
    sel.date = cells[1];
    sel.time = cells[2];
    // Busy values are read back from the grid text, so they carry only the two decimals of
    // "##0.00".
    sel.lparBusyPercent = LeadingNumber(cells[static_cast<std::size_t>(column)]);
    sel.totalBusyPercent = LeadingNumber(cells.back());
    for (int i = 1; i <= sel.lparCount; ++i) {
        lpars[static_cast<std::size_t>(i)].busyPercent =
            toSingle(LeadingNumber(cells[static_cast<std::size_t>(i + 2)]));
    }
    return true;
}

} // namespace quellsim
