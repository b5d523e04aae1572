/*
 * Reads the texts of IPS and ICS parameter files line by line into entry tables.
 * ReadIpsParameterFile carries three pieces of state from line to line: the current entry, its
 * period counter and a kept comment name. A "PGN=" number opens an entry, and each later "DP="
 * line becomes the entry's next period, with a priority from dispatchingPriority and a name from
 * commentName. ReadIcsParameterFile makes one entry for each "RPGN=" line, and the Find functions
 * return the first entry with the group.
 */
#include "extract/readers/parameter_files.h"

#include <optional>

#include "common/numbers.h"
#include "files/text_file.h"

namespace quellsim {

namespace {

// The parameter files count ":" and ";" among the digits (codes 48 to 59).
bool isParameterDigit(char c) {
    return c >= '0' && c <= ';';
}

// A literal cut off by the line's end compares unequal, so a short tail never matches.
bool at(std::string_view line, std::size_t index, std::string_view literal) {
    return index < line.size() && line.substr(index, literal.size()) == literal;
}

struct Number {
    std::string digits;
    std::size_t end = 0; // index of the character that ended it (the line's length at its end)
};

// The first run of digits at or after `from`. A number that ends its line is taken too, so a
// parameter written last on its line is not lost.
std::optional<Number> numberFrom(std::string_view line, std::size_t from) {
    std::size_t i = from;
    while (i < line.size() && !isParameterDigit(line[i]))
        ++i;
    if (i >= line.size())
        return std::nullopt;
    Number n;
    while (i < line.size() && isParameterDigit(line[i]))
        n.digits += line[i++];
    n.end = i;
    return n;
}

std::int16_t value(std::string_view digits) {
    return roundToInt16(LeadingNumber(digits));
}

// The priority a DP value gives, or none for a value the conversion does not know.
std::optional<std::int16_t> dispatchingPriority(char letter, std::string_view digits) {
    for (char c : digits)
        if (c == ':' || c == ';')
            return std::nullopt;
    // The caller passes only non-empty digits. M uses the first digit alone: "M5" gives 85 and
    // "M12" gives 21. "F3" gives 58, "F32" gives 61, and "F35" or a value with no letter gives
    // none.
    const int d = digits[0] - '0';
    if (letter == 'M')
        return static_cast<std::int16_t>(16 * d + 5);
    if (letter == 'F' && digits.size() == 1)
        return static_cast<std::int16_t>(16 * d + 10);
    if (letter == 'F' && digits.size() == 2 && digits[1] >= '0' && digits[1] <= '4')
        return static_cast<std::int16_t>(16 * d + 11 + (digits[1] - '0'));
    return std::nullopt;
}

} // namespace

std::string commentName(std::string_view line, std::size_t from) {
    const std::size_t open = line.find("/*", from);
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find("*/", open + 2);
    std::string name(
        line.substr(open + 2, close == std::string_view::npos ? std::string_view::npos : close - open - 2));
    for (char& c : name)
        if (c == '"')
            c = ' ';
    return name;
}

std::vector<IpsEntry> ReadIpsParameterFile(std::string_view text, IpsPeriodNaming naming) {
    std::vector<IpsEntry> table(1);
    table[0].priority[1] = 255;
    table[0].name[1] = "Highest Priority";
    // DP= lines before the first PGN= line go to the built-in entry 0, and their periods count on
    // from 2.
    std::size_t current = 0;
    int period = 1;
    std::string kept;
    TextLineCursor lines(text);
    for (std::string_view line; lines.next(line);) {
        // A line without an entry is searched from its start, so that "DP=F3" at column 1 counts.
        std::size_t search = 0;
        for (std::size_t t = 0; t + 3 < line.size(); ++t) {
            if (at(line, t, "/*"))
                break;
            if (at(line, t, "PGN=") || at(line, t, "PGN =")) {
                // This is reset on every PGN= line, even to empty, so a new entry never inherits
                // the last entry's name.
                kept = commentName(line);
                const auto number = numberFrom(line, t + 4);
                if (number) {
                    // A file with more entries than the table holds: the rest continue the last one.
                    if (table.size() < kMaxParameterEntries) {
                        table.emplace_back();
                        current = table.size() - 1;
                        table[current].performanceGroup = value(number->digits);
                        // Period 0 makes the entry's first DP= line period 1.
                        period = 0;
                    }
                    // The DP= search on the same line starts past the number's end character:
                    // "PGN=1,DP=M5" gives period 1.
                    search = number->end + 1;
                } else {
                    // A PGN= without a number leaves the rest of its line unsearched for DP=.
                    search = line.size();
                }
                break;
            }
        }
        const std::size_t dp = search < line.size() ? line.find("DP=", search) : std::string_view::npos;
        if (dp == std::string_view::npos)
            continue;
        // The period counts even when no digits follow, so that period number stays unused.
        ++period;
        char letter = 0;
        std::string digits;
        // The letter kept is the last F or M seen before the first run of digits ends. "DP=F3"
        // gives F and "3".
        for (std::size_t j = dp + 1; j < line.size(); ++j) {
            const char c = line[j];
            if (c == 'F' || c == 'f')
                letter = 'F';
            else if (c == 'M' || c == 'm')
                letter = 'M';
            if (isParameterDigit(c))
                digits += c;
            else if (!digits.empty())
                break;
        }
        if (digits.empty() || period > kMaxGroupPeriods)
            continue;
        IpsEntry& entry = table[current];
        const auto p = static_cast<std::size_t>(period);
        // An unknown value leaves the period's priority unchanged, 0 in a new entry.
        if (auto priority = dispatchingPriority(letter, digits))
            entry.priority[p] = *priority;
        std::string name;
        if (naming == IpsPeriodNaming::LineComment) {
            name = commentName(line);
            if (name.empty())
                name = kept;
        } else {
            if (kept.empty())
                kept = commentName(line);
            name = kept;
        }
        // Example: group 5 with an unnamed period 2 gives "PGN 5 PER 2".
        entry.name[p] = !name.empty() ? name
                                      : "PGN " + std::to_string(entry.performanceGroup) + " PER " +
                                            std::to_string(period);
    }
    return table;
}

std::vector<IcsEntry> ReadIcsParameterFile(std::string_view text) {
    std::vector<IcsEntry> table;
    TextLineCursor lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::size_t t = line.find("RPGN=");
        if (t == std::string_view::npos || table.size() >= kMaxParameterEntries)
            continue;
        // The number is searched from the "=", and the name from past the number's end.
        const auto number = numberFrom(line, t + 4);
        if (!number)
            continue;
        table.push_back({value(number->digits), commentName(line, number->end + 1)});
    }
    return table;
}

const IpsEntry* FindIpsEntry(const std::vector<IpsEntry>& table, int group) {
    // The built-in entry 0 has group 0, so group 0 always finds it before any read entry.
    for (const IpsEntry& e : table)
        if (e.performanceGroup == group)
            return &e;
    return nullptr;
}

const IcsEntry* FindIcsEntry(const std::vector<IcsEntry>& table, int group) {
    for (const IcsEntry& e : table)
        if (e.reportGroup == group)
            return &e;
    return nullptr;
}

} // namespace quellsim
