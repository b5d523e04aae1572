#pragma once
// The shape every extract of a completed workload extraction must have: whole lines, the column
// names on line 1, the quoted blank on line 2, and every row as wide as line 1 names columns (zero
// rows included), so that the model build never reads one column for another.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "extraction_fuzz.h"

namespace quellsim::fuzz {

// The items of one line as the extraction writes them: commas outside the quotes of text items
// end them, and the quotes are not part of the item.
inline std::vector<std::string> extractItemTexts(std::string_view line) {
    std::vector<std::string> items(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

inline std::size_t extractItems(std::string_view line) {
    return extractItemTexts(line).size();
}

// The lines of a text ended by CR LF (a last line without its end is left out).
inline std::vector<std::string_view> extractLines(const std::string& text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.emplace_back(text.data() + start, end - start);
    return lines;
}

inline void checkExtractShape(const std::string& text) {
    FUZZ_CHECK(endsWithLineEnd(text));
    std::size_t start = 0, width = 0, line = 1;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2, ++line) {
        const std::string_view l(text.data() + start, end - start);
        if (line == 1)
            width = extractItems(l);
        else if (line == 2)
            FUZZ_CHECK(l == "\" \"");
        else
            FUZZ_CHECK(extractItems(l) == width);
    }
    FUZZ_CHECK(line > 2);
}

} // namespace quellsim::fuzz
