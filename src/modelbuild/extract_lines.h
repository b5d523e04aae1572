#pragma once
// How the model build reads the lines of the extracts: splitting a line at its commas, the
// seconds of a time text, and the test that a measured row belongs to the chosen interval.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellsim {

enum class QuoteRule {
    // A double quote is dropped and a comma always ends the field (the workload extract's header,
    // whose column names hold no comma).
    DropQuotes,
    // A double quote flips an inside-quotes state and is dropped; a comma inside quotes is kept
    // (every line that carries a name, date or time written by the extraction: the workload data
    // lines, the LPAR extracts with their headers and the LPAR definition companions).
    QuotesProtectCommas,
};

// The fields of a line, field 1 first. No value when the line needs more than `maxFields`
// fields: the build's tables hold 120 and a longer line is refused rather than cut.
std::optional<std::vector<std::string>> splitExtractLine(std::string_view line, QuoteRule rule,
                                                         std::size_t maxFields = 120);

// Field k (1-based) of a split line, empty when the line is shorter.
const std::string& extractField(const std::vector<std::string>& fields, std::size_t k);

// Lines shorter than four characters carry no data: the quoted blank of line 2, empty lines.
bool isShortExtractLine(std::string_view line);

// Hours, minutes and seconds from characters 1-2, 4-5 and 7-8, so "hh.mm.ss" and "hh:mm:ss"
// both read.
double secondsOfTime(std::string_view time);

// A whole number as a printed number text: a blank in the sign position when it is not
// negative (" 5", "-5").
std::string numberText(int value);

// The last `count` characters of a text (all of it when shorter).
std::string lastCharacters(const std::string& text, std::size_t count);

} // namespace quellsim
