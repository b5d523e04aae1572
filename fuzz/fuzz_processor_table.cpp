// The processor table reader (CPUMIPSZ.DAT).
// Properties: the lists stay within their limits; without an error every line is a row; the
// capable lists are rows of the whole list in order; a row is found again by its description.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "files/text_file.h"
#include "fuzz_check.h"
#include "model/processor_table.h"

using namespace quellsim;

namespace {

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Whether `part` is a subsequence of `whole`, compared by description.
bool inOrderWithin(const ProcessorList& part, const ProcessorList& whole) {
    int w = 1;
    for (int p = 1; p <= part.rowCount(); ++p) {
        while (w <= whole.rowCount() && whole.row(w).description.str() != part.row(p).description.str())
            ++w;
        if (w > whole.rowCount())
            return false;
        ++w;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TextLines text = splitLines(fuzz::asText(data, size), kMaxProcessorRows + 1);
    ProcessorTable table;
    const auto error = loadProcessorTable(text.lines, table);

    FUZZ_CHECK(table.all.rowCount() <= kMaxProcessorRows);
    FUZZ_CHECK(table.xeta.rowCount() <= kMaxCapableRows);
    FUZZ_CHECK(table.yota.rowCount() <= kMaxCapableRows);
    if (!error)
        FUZZ_CHECK(table.all.rowCount() == static_cast<int>(text.lines.size()));
    FUZZ_CHECK(inOrderWithin(table.xeta, table.all));
    FUZZ_CHECK(inOrderWithin(table.yota, table.all));
    // The first rows and the last (each look-up walks the list, so not all of a long one).
    for (int n = 1; n <= table.all.rowCount(); n = n < 64 ? n + 1 : std::max(n + 1, table.all.rowCount())) {
        const std::string wanted = table.all.row(n).description.str();
        const int found = findProcessorRow(table.all, wanted);
        FUZZ_CHECK(found >= 1 && found <= n);
        FUZZ_CHECK(trimmed(table.all.row(found).description.str()) == trimmed(wanted));
    }
    FUZZ_CHECK(table.all.row(0).description.str() == ProcessorRow{}.description.str());
    FUZZ_CHECK(table.all.row(table.all.rowCount() + 1).description.str() == ProcessorRow{}.description.str());
    return 0;
}
