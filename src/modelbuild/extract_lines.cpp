/*
 * Supplies the line reading and field helpers the extract readers share. ExtractLines hands out
 * lines either from an in-memory text cursor or, when built from a path, from a file reader
 * through one reused buffer. The free functions each work on one line or one field at a time, so a
 * reader can split, test and convert as it goes.
 */
#include "modelbuild/extract_lines.h"

#include <string>

#include "common/numbers.h"

namespace quellsim {

ExtractLines::ExtractLines(const std::filesystem::path& file)
    : file_(std::make_unique<FileLineReader>(file)) {}

bool ExtractLines::next(std::string_view& line) {
    if (!file_)
        return text_.next(line);
    // A file line is copied into line_, so the view handed back stays valid only until the next
    // call overwrites that buffer.
    if (!file_->next(line_))
        return false;
    line = line_;
    return true;
}

std::optional<std::vector<std::string>> splitExtractLine(std::string_view line, QuoteRule rule,
                                                         std::size_t maxFields) {
    // Starts with one empty field, so an empty line gives one empty field and "a,,b" gives the
    // three fields "a", "" and "b".
    std::vector<std::string> fields(1);
    bool inside = false;
    for (const char c : line) {
        if (c == '"') {
            if (rule == QuoteRule::QuotesProtectCommas)
                inside = !inside;
            continue;
        }
        if (c == ',' && !inside) {
            // The check comes before a field is added: with maxFields 120, a line of 121 fields
            // fails at its 120th comma.
            if (fields.size() >= maxFields)
                return std::nullopt;
            fields.emplace_back();
            continue;
        }
        fields.back().push_back(c);
    }
    return fields;
}

const std::string& extractField(const std::vector<std::string>& fields, std::size_t k) {
    static const std::string empty;
    return k >= 1 && k <= fields.size() ? fields[k - 1] : empty;
}

bool isShortExtractLine(std::string_view line) {
    std::size_t characters = 0;
    for (const char c : line) {
        // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a
        // two-byte character counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    }
    return characters < 4;
}

double secondsOfTime(std::string_view time) {
    const auto part = [&](std::size_t at) {
        // A part that starts past the end reads 0, so "12.30" gives 12*3600 + 30*60 + 0 = 45000.
        return at < time.size() ? LeadingNumber(time.substr(at, 2)) : 0.0;
    };
    return part(0) * 3600 + part(3) * 60 + part(6);
}

std::string numberText(int value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string lastCharacters(const std::string& text, std::size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

} // namespace quellsim
