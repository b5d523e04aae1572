#pragma once
// How the model build reads the lines of the extracts: splitting a line at its commas, the
// seconds of a time text, and the test that a measured row belongs to the chosen interval.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/text_file.h"

namespace quellsim {

// The lines of an extract one at a time, from its text or from its file, with the line ends of
// splitLines. The Build's readers take the lines they need and stop: read from the file, an
// extract of any length costs a line and what the reader keeps, never the file nor a string for
// each of its lines. A file that cannot be read, or a line longer than any extract writes, ends
// the lines with failed() set.
class ExtractLines {
  public:
    explicit ExtractLines(std::string_view text) : text_(text) {}
    explicit ExtractLines(const std::filesystem::path& file);
    // The next line without its line end, valid until the next call; false at the end.
    bool next(std::string_view& line);
    bool failed() const { return file_ && !file_->ok(); }

  private:
    TextLineCursor text_{std::string_view{}};
    std::unique_ptr<FileLineReader> file_;
    std::string line_;
};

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
