#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quellsim {

namespace {

struct Scanned {
    bool found = false;            // at least one mantissa digit
    std::string text;              // sign, digits, point, E exponent: ready for from_chars
    long significantMagnitude = 0; // rough decimal magnitude, to tell overflow from underflow
    std::size_t consumed = 0;      // characters of the input taken
};

bool isIgnoredBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Scans a number at the start of `s`. With skipBlanks, blanks, tabs and line feeds are passed over
// wherever they stand, as the lenient reading of typed fields does.
Scanned scan(std::string_view s, bool skipBlanks) {
    Scanned r;
    std::size_t i = 0;
    auto skip = [&] {
        if (skipBlanks)
            while (i < s.size() && isIgnoredBlank(s[i]))
                ++i;
    };
    skip();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            r.text += '-';
        ++i;
    }
    long intDigits = 0, leadingFractionZeros = 0;
    bool seenNonZero = false, seenPoint = false;
    std::string mantissa;
    for (;;) {
        skip();
        if (i >= s.size())
            break;
        char c = s[i];
        if (isDigit(c)) {
            mantissa += c;
            r.found = true;
            if (!seenPoint) {
                if (seenNonZero || c != '0') {
                    seenNonZero = true;
                    ++intDigits;
                }
            } else if (!seenNonZero) {
                if (c == '0')
                    ++leadingFractionZeros;
                else
                    seenNonZero = true;
            }
            ++i;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            mantissa += '.';
            ++i;
        } else {
            break;
        }
    }
    if (!r.found)
        return r;
    r.text += mantissa;
    r.consumed = i;
    // Exponent: E or D, optional sign, digits. Without digits it is not part of the number.
    std::size_t j = i;
    if (j < s.size() && (s[j] == 'E' || s[j] == 'e' || s[j] == 'D' || s[j] == 'd')) {
        ++j;
        if (skipBlanks)
            while (j < s.size() && isIgnoredBlank(s[j]))
                ++j;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negative = s[j] == '-';
            ++j;
        }
        long exponent = 0;
        bool digits = false;
        for (;;) {
            if (skipBlanks)
                while (j < s.size() && isIgnoredBlank(s[j]))
                    ++j;
            if (j >= s.size() || !isDigit(s[j]))
                break;
            digits = true;
            if (exponent < 100000)
                exponent = exponent * 10 + (s[j] - '0');
            ++j;
        }
        if (digits) {
            if (negative)
                exponent = -exponent;
            r.text += 'E';
            r.text += std::to_string(exponent);
            r.consumed = j;
            r.significantMagnitude = exponent;
        }
    }
    r.significantMagnitude += intDigits > 0 ? intDigits : -leadingFractionZeros;
    if (!seenNonZero)
        r.significantMagnitude = std::numeric_limits<long>::min() / 2;
    if (skipBlanks)
        while (r.consumed < s.size() && isIgnoredBlank(s[r.consumed]))
            ++r.consumed;
    return r;
}

// Converts scanned text; a value beyond the range saturates (overflow) or becomes 0 (underflow).
double convert(const Scanned& sc, bool& overflow) {
    overflow = false;
    double v = 0;
    const char* first = sc.text.data();
    const char* last = first + sc.text.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        const bool negative = !sc.text.empty() && sc.text[0] == '-';
        if (sc.significantMagnitude > 0) {
            overflow = true;
            v = std::numeric_limits<double>::max();
        } else {
            v = 0;
        }
        return negative ? -v : v;
    }
    if (ec != std::errc())
        return 0;
    return v;
}

} // namespace

namespace {

// A plain decimal of at most 15 digits with at most 22 after the point: its digits make a whole
// number below 2^53 and the power of ten is exact too, so one division rounds the quotient once,
// to the very double the standard reader gives. No value for any other text.
std::optional<double> shortPlainDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    std::uint64_t digits = 0;
    int count = 0;
    int afterPoint = -1;
    for (const char c : text) {
        if (c == '.') {
            if (afterPoint >= 0)
                return std::nullopt;
            afterPoint = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 15)
            return std::nullopt;
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        if (afterPoint >= 0)
            ++afterPoint;
    }
    if (count == 0)
        return std::nullopt;
    const double value = static_cast<double>(digits) / kExactPowersOfTen[afterPoint > 0 ? afterPoint : 0];
    return negative ? -value : value;
}

} // namespace

double LeadingNumber(std::string_view text) {
    // Most texts are a plain decimal between blanks (the columns of a report, the items of an
    // extract): one the standard reader takes whole is the very text the scan below would build,
    // and reads the same. Anything else goes the long way.
    std::string_view plain = text;
    while (!plain.empty() && plain.front() == ' ')
        plain.remove_prefix(1);
    while (!plain.empty() && plain.back() == ' ')
        plain.remove_suffix(1);
    if (const auto v = shortPlainDecimal(plain))
        return *v;
    if (!plain.empty() && plain.find_first_not_of("0123456789.-") == std::string_view::npos) {
        double v = 0;
        const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
        if (ec == std::errc() && end == plain.data() + plain.size())
            return v;
    }
    Scanned sc = scan(text, true);
    if (!sc.found)
        return 0;
    bool overflow = false;
    return convert(sc, overflow);
}

std::optional<double> strictNumber(std::string_view text) {
    bool overflow = false;
    return strictNumber(text, overflow);
}

std::optional<double> strictNumber(std::string_view text, bool& overflow) {
    overflow = false;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    Scanned sc = scan(text, false);
    if (!sc.found || sc.consumed != text.size())
        return std::nullopt;
    double v = convert(sc, overflow);
    if (overflow)
        return std::nullopt;
    return v;
}

double roundHalfEven(double v) {
    double r = std::round(v); // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5)
        r = 2.0 * std::round(v / 2.0);
    return r;
}

namespace {
template <typename Int> Int saturate(double v) {
    if (std::isnan(v))
        return 0;
    double r = roundHalfEven(v);
    if (r >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (r <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(r);
}
} // namespace

std::int16_t roundToInt16(double value) {
    return saturate<std::int16_t>(value);
}
std::int32_t roundToInt32(double value) {
    return saturate<std::int32_t>(value);
}

std::optional<std::int16_t> roundToInt16Checked(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    double r = roundHalfEven(value);
    if (r > 32767.0 || r < -32768.0)
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

float toSingle(double value) {
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    if (value > maxSingle)
        return std::numeric_limits<float>::max();
    if (value < -maxSingle)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

std::optional<float> toSingleChecked(double value) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

} // namespace quellsim
