// The help text reader (QLSMOD.HLP) and the two look-ups of the help viewer.
// Properties: at most 900 lines, each the file's line of the same number as a 90-character fixed
// text; a category found starts with its own title; everything the viewer shows is a line of the
// text or a blank separator.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "files/text_file.h"
#include "fuzz_check.h"
#include "model/help_text.h"
#include "sim/headless_host.h"

using namespace quellsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TextLines text = splitLines(fuzz::asText(data, size), kMaxHelpLines + 1);
    HelpText help;
    const auto error = loadHelpText(text.lines, help);
    FUZZ_CHECK(help.lineCount() <= kMaxHelpLines);
    FUZZ_CHECK(error.has_value() == (text.lines.size() > static_cast<std::size_t>(kMaxHelpLines)));
    std::set<std::string> known{"", " "};
    for (int n = 1; n <= help.lineCount(); ++n) {
        FUZZ_CHECK(help.line(n) ==
                   FixedText<kHelpLineWidth>(text.lines[static_cast<std::size_t>(n - 1)]).str());
        known.insert(help.line(n));
    }
    auto shownLinesAreKnown = [&](const std::vector<std::string>& shown) {
        for (const auto& l : shown)
            if (!known.count(l))
                return false;
        return true;
    };

    AcceptingUserPort port;
    // The first eight characters of the first lines as category keys (each look-up walks the text).
    for (int n = 1; n <= std::min(help.lineCount(), 12); ++n) {
        const std::string key = help.line(n).substr(0, 8);
        if (auto shown = ShowHelpCategory(help, key, port)) {
            FUZZ_CHECK(!shown->empty());
            FUZZ_CHECK(shown->front().compare(0, key.size(), key) == 0);
            FUZZ_CHECK(shownLinesAreKnown(*shown));
        }
    }
    // Item numbers taken from the input's first bytes, and the edges of the number range.
    for (int number : {0, 1, -1, 32767, size > 1 ? data[0] * 256 + data[1] : 7}) {
        if (auto shown = ShowHelpItem(help, number, port))
            FUZZ_CHECK(shownLinesAreKnown(*shown));
    }
    help.fileMissing = 1;
    FUZZ_CHECK(!ShowHelpCategory(help, "anything", port));
    return 0;
}
