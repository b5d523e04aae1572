#pragma once
// What every LPAR extract of a completed extraction must be, for the model build to read one
// LPAR's figures as that LPAR's: each busy row has one item per header column, each companion row
// three items per LPAR of its header, and the build's own readers give back the names, texts and
// figures the extraction wrote, each in its column.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "common/numbers.h"
#include "extract_shape.h"
#include "modelbuild/build_state.h"
#include "modelbuild/extract_lines.h"
#include "modelbuild/interval_pick.h"

namespace quellsim::fuzz {

inline void checkLparBusyExtract(const std::string& text) {
    if (text.empty())
        return; // a pass that did not run writes nothing
    FUZZ_CHECK(endsWithLineEnd(text));
    const std::vector<std::string_view> lines = extractLines(text);
    FUZZ_CHECK(lines.size() >= 2 && lines[1] == "\" \"");
    const std::vector<std::string> header = extractItemTexts(lines[0]);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t l = 2; l < lines.size(); ++l) {
        rows.push_back(extractItemTexts(lines[l]));
        FUZZ_CHECK(rows.back().size() == header.size());
    }
    if (rows.empty())
        return; // the grid offers nothing to pick
    QuietPort port;
    const auto grid = readLparExtractGrid(text, port);
    FUZZ_CHECK(grid);
    FUZZ_CHECK(grid->header == header);
    FUZZ_CHECK(!grid->rows.empty() && grid->rows.size() <= rows.size());
    for (std::size_t r = 0; r < grid->rows.size(); ++r) {
        for (std::size_t c = 0; c < header.size(); ++c) {
            const std::string& cell = grid->rows[r][c];
            if (c < 3)
                FUZZ_CHECK(cell == rows[r][c]);
            else
                FUZZ_CHECK(cell == formatMask(LeadingNumber(rows[r][c]), "##0.00"));
        }
    }
}

inline void checkLparCompanion(const std::string& text) {
    if (text.empty())
        return;
    FUZZ_CHECK(endsWithLineEnd(text));
    const std::vector<std::string_view> lines = extractLines(text);
    if (lines[0] == "\" \"") { // the companion of CPU activity figures only: that line alone
        FUZZ_CHECK(lines.size() == 1);
        return;
    }
    FUZZ_CHECK(lines.size() >= 2 && lines[1] == "\" \"");
    const std::size_t headerItems = extractItems(lines[0]);
    FUZZ_CHECK(headerItems >= 4 && (headerItems - 4) % 3 == 0);
    for (std::size_t l = 2; l < lines.size(); ++l) {
        const std::vector<std::string> items = extractItemTexts(lines[l]);
        // An all-shared row ends with "X"; a dedicated LPAR's row ends with its three items.
        const std::size_t closing = items.back() == "X" ? 1 : 0;
        FUZZ_CHECK(items.size() == headerItems - 1 + closing);
        if (items.size() <= static_cast<std::size_t>(kMaxExtractFields)) {
            const auto fields = splitExtractLine(lines[l], QuoteRule::QuotesProtectCommas, kMaxExtractFields);
            FUZZ_CHECK(fields && *fields == items);
        }
    }
}

} // namespace quellsim::fuzz
