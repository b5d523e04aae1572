#pragma once
// The help text (QLSMOD.HLP) held in memory: up to 900 lines of exactly 90 characters, divided into
// categories (a "<cat" line, then a title line beginning with the 8-character key) and numbered
// items (a "<item" line with the number in columns 8-11, then a title line).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/user_port.h"

namespace quellsim {

inline constexpr int kHelpLineWidth = 90;
inline constexpr int kMaxHelpLines = 900;
// The longest help file read: 900 lines of 90 characters are 83,700 bytes with their CR LF, and
// 325,800 were every character 4 bytes long. 1 MiB leaves room three times over even for that (a
// longer line is cut to 90 characters anyway); a longer file is no help text, and is refused
// before it is read.
inline constexpr std::size_t kMaxHelpFileBytes = std::size_t{1} << 20;

struct HelpText {
    std::vector<FixedText<kHelpLineWidth>> lines; // lines 1..lineCount are lines[0..lineCount-1]
    std::int16_t fileMissing = 0;                 // 1 when no help file could be read at start-up

    int lineCount() const { return static_cast<int>(lines.size()); }
    // Line n (1..lineCount) as its 90 characters; any other n gives the empty text.
    std::string line(int n) const;
};

// Loads the lines of a help file (count cleared first), each padded or cut to 90 characters.
// A 901st line stops the load with an error description; the 900 lines before it stay.
std::optional<std::string> loadHelpText(const std::vector<std::string>& lines, HelpText& help);

// The lines the help viewer shows for one category, in order. When the help text is missing
// ("HELP File not found!") or holds no such category ("HELP not found for this category."), the
// message titled "HELP" goes through `port` and no value is returned: the viewer is not shown.
std::optional<std::vector<std::string>> ShowHelpCategory(const HelpText& help, std::string_view key,
                                                         UserPort& port);

// The lines the help viewer shows for one numbered item; "HELP not found for this category." titled
// "HELP" when the text holds no such item.
std::optional<std::vector<std::string>> ShowHelpItem(const HelpText& help, int number, UserPort& port);

} // namespace quellsim
