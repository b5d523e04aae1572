#pragma once
// The processor table (CPUMIPSZ.DAT): the catalogue of processor models shown on every processor
// selection grid, with the XETA-capable and YOTA-capable sub-lists. Read once at start-up, never
// written or changed afterwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"

namespace quellsim {

inline constexpr int kMaxProcessorRows = 1000;
inline constexpr int kMaxCapableRows = 200;
// The longest processor table file read: 1000 rows whose columns end at 31 (the capability letters)
// are 33,000 bytes with their CR LF. 1 MiB leaves each row a line of 1 KiB, far beyond any notes a
// person may add after the columns; a longer file is no processor table, and is refused before it
// is read.
inline constexpr std::size_t kMaxProcessorFileBytes = std::size_t{1} << 20;

// One row: the texts of the file's columns, kept as text; users convert them when they need a value.
struct ProcessorRow {
    FixedText<12> description; // columns 1-12
    FixedText<2> cpuCount;     // columns 19-20
    FixedText<8> totalMips;    // columns 21-28
};

// Rows are numbered from 1, as on the grids.
class ProcessorList {
  public:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Row n (1..rowCount); any other n gives an empty row.
    const ProcessorRow& row(int n) const;
    void add(const ProcessorRow& r) { rows_.push_back(r); }
    void clear() { rows_.clear(); }

  private:
    std::vector<ProcessorRow> rows_;
};

struct ProcessorTable {
    ProcessorList all;
    ProcessorList xeta;
    ProcessorList yota;
    std::int16_t fileMissing = 0; // 1 when neither path could be read completely at start-up
    std::int16_t currentRow = 0;  // scratch row shared by every processor grid; set just before use
};

// Loads the lines of a processor table file (counts cleared first). A 1001st line or a 201st row of
// either capable list stops the load with an error description; the rows loaded before it stay.
std::optional<std::string> loadProcessorTable(const std::vector<std::string>& lines, ProcessorTable& table);

// The row of `list` whose description, without leading and trailing blanks, equals `description`
// without them (case counts); 1 when none does.
int findProcessorRow(const ProcessorList& list, std::string_view description);

} // namespace quellsim
