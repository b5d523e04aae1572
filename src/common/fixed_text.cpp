/*
 * Measures and cuts UTF-8 text by characters for FixedText: characterBytes gives the width of the
 * character at a position, and characterCount and firstCharacters both step through the text with
 * it, so a count and a cut always agree on where characters end.
 */
#include "common/fixed_text.h"

namespace quellsim {

std::string TrimTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return {};
    return std::string(text.substr(0, last + 1));
}

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Bytes of the character that starts at `pos`: a well-formed sequence as a whole, anything else
// one byte at a time.
std::size_t characterBytes(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes keep length 1.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut short by the text's end counts as single bytes.
    if (pos + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[pos + i])))
            return 1;
    return length;
}

} // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += characterBytes(text, pos))
        ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n)
        pos += characterBytes(text, pos);
    // Example: "héllo" with count 2 steps pos 0, 1, 3 ("é" is two bytes) and returns "hé".
    return text.substr(0, pos);
}

} // namespace quellsim
