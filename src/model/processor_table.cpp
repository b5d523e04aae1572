/*
 * Loads processor table lines into three 1-based lists: every row, plus the rows whose capability
 * letters in columns 30 and 31 mark them as XETA or YOTA capable. Each row is cut from fixed
 * column positions and kept as text. A lookup then finds a row by its trimmed description.
 */
#include "model/processor_table.h"

#include <cctype>
#include <string>

namespace quellsim {

const ProcessorRow& ProcessorList::row(int n) const {
    // A static empty row is returned by reference, so an out-of-range caller still gets a valid
    // object that outlives the call.
    static const ProcessorRow empty;
    if (n < 1 || n > rowCount())
        return empty;
    return rows_[static_cast<std::size_t>(n - 1)];
}

namespace {
std::string columns(const std::string& line, std::size_t first, std::size_t count) {
    // A line that ends before the column starts gives empty text rather than letting substr throw.
    if (line.size() <= first)
        return {};
    return line.substr(first, count);
}
bool columnIs(const std::string& line, std::size_t column, char upper) {
    // A letter counts only on a line longer than 28 characters, which reaches past the MIPS
    // columns, and only when that 1-based column exists. For example, a 30-character line can mark
    // XETA but not YOTA.
    return line.size() > 28 && line.size() >= column &&
           std::toupper(static_cast<unsigned char>(line[column - 1])) == upper;
}
} // namespace

std::optional<std::string> loadProcessorTable(const std::vector<std::string>& lines, ProcessorTable& table) {
    table.all.clear();
    table.xeta.clear();
    table.yota.clear();
    for (const std::string& line : lines) {
        // The count is checked before adding, so the 1001st line fails while the rows before it
        // stay loaded.
        if (table.all.rowCount() >= kMaxProcessorRows)
            return "Subscript out of range: the processor table has more than " +
                   std::to_string(kMaxProcessorRows) + " lines";
        ProcessorRow row;
        // The offsets are 0-based: (18, 2) is columns 19-20 and (20, 8) is columns 21-28.
        row.description = columns(line, 0, 12);
        row.cpuCount = columns(line, 18, 2);
        row.totalMips = columns(line, 20, 8);
        // The row enters the full list before its capability checks, so an overflowing capable
        // list still leaves that row in the full list.
        table.all.add(row);
        if (columnIs(line, 30, 'X')) {
            if (table.xeta.rowCount() >= kMaxCapableRows)
                return "Subscript out of range: more than " + std::to_string(kMaxCapableRows) +
                       " XETA-capable processors";
            table.xeta.add(row);
        }
        if (columnIs(line, 31, 'Y')) {
            if (table.yota.rowCount() >= kMaxCapableRows)
                return "Subscript out of range: more than " + std::to_string(kMaxCapableRows) +
                       " YOTA-capable processors";
            table.yota.add(row);
        }
    }
    return std::nullopt;
}

namespace {
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}
} // namespace

int findProcessorRow(const ProcessorList& list, std::string_view description) {
    const std::string_view wanted = trimBlanks(description);
    for (int n = 1; n <= list.rowCount(); ++n)
        if (trimBlanks(list.row(n).description.str()) == wanted)
            return n;
    // A miss gives 1, the same as a match on the first row.
    return 1;
}

} // namespace quellsim
