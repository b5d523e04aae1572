#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>

#include "common/numbers.h"

namespace quellsim {

namespace {

// A finite non-negative value as significant digits d1 d2 ... dn (no trailing zeros, d1 not 0 unless
// the value is 0) and the decimal exponent of d1: value = d1.d2...dn x 10^exponent. Held in place, as
// numbers are written by the million.
struct Digits {
    char digits[32];
    int count = 0;
    int exponent = 0;
};

// Parses the scientific text of std::to_chars ("1.2345e+02").
Digits fromScientific(const char* first, const char* last) {
    Digits d;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && d.count < static_cast<int>(sizeof d.digits))
            d.digits[d.count++] = *p;
    if (p != last) {
        int e = 0;
        std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, last, e);
        d.exponent = e;
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    if (d.count == 0)
        d.digits[d.count++] = '0';
    return d;
}

// Whether the text m / 10^p (m whole, both exact) reads back as the value. For a double the
// quotient is that reading, rounded once. A single is read by rounding the decimal to the nearest
// single; the quotient lies within a double's rounding of it, so it tells which side of the halfway
// points to the neighbouring singles the decimal lies, unless it lies too near one to tell (no value).
std::optional<bool> readsBackAs(double whole, int p, double value) {
    return whole / kExactPowersOfTen[p] == value;
}
std::optional<bool> readsBackAs(double whole, int p, float value) {
    const double quotient = whole / kExactPowersOfTen[p];
    const double single = value;
    const double halfway = (static_cast<double>(std::nextafter(value, HUGE_VALF)) - single) / 2;
    const double distance = std::fabs(quotient - single);
    if (std::fabs(distance - halfway) <= quotient * 0x1p-50)
        return std::nullopt;
    return distance < halfway;
}

// The shortest digits of a value that is a whole number of at most 15 digits (6 for a single)
// over a power of ten (most figures of a report), found without the general search: the powers
// are tried in turn, and the first whose nearest whole number reads back as the value gives them.
// No shorter text reads back, since its whole number would have been found at its own power; and
// no other of that length, since such texts lie further apart than the values that read back as
// one value. A power of two (whose lower neighbour is nearer than its upper) and magnitudes that
// need more digits take the search.
template <typename T> bool shortDecimalDigits(T value, Digits& d) {
    constexpr bool isDouble = std::is_same_v<T, double>;
    constexpr double limit = isDouble ? 1e15 : 1e6;
    if (!(value >= T(1e-5) && value < T(limit)))
        return false;
    if constexpr (isDouble) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        if ((bits & ((std::uint64_t(1) << 52) - 1)) == 0)
            return false;
    } else {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        if ((bits & ((std::uint32_t(1) << 23) - 1)) == 0)
            return false;
    }
    for (int p = 0; p < static_cast<int>(std::size(kExactPowersOfTen)); ++p) {
        const double scaled = static_cast<double>(value) * kExactPowersOfTen[p];
        if (scaled >= limit)
            return false;
        const double whole = std::nearbyint(scaled);
        const std::optional<bool> readsBack = readsBackAs(whole, p, value);
        if (!readsBack)
            return false;
        if (!*readsBack)
            continue;
        char text[24];
        const char* end = std::to_chars(text, text + sizeof text, static_cast<std::uint64_t>(whole)).ptr;
        const int length = static_cast<int>(end - text);
        d.count = length;
        while (d.count > 1 && text[d.count - 1] == '0')
            --d.count;
        std::memcpy(d.digits, text, static_cast<std::size_t>(d.count));
        d.exponent = length - 1 - p;
        return true;
    }
    return false;
}

template <typename T> Digits shortestDigits(T value) {
    Digits d;
    if (shortDecimalDigits(value, d))
        return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return fromScientific(buf, res.ptr);
}

template <typename T> Digits digitsWithPrecision(T value, int significant) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    return fromScientific(buf, res.ptr);
}

// Shortest digits that give the value back, capped at `maxSignificant` digits when that is above 0.
template <typename T> Digits numberDigits(T value, int maxSignificant) {
    Digits d = shortestDigits(value);
    if (maxSignificant > 0 && d.count > maxSignificant)
        d = digitsWithPrecision(value, maxSignificant);
    return d;
}

// Lays out digits in plain or exponent form; the exponent form is taken for very large and very
// small magnitudes so that a text never runs to hundreds of characters.
std::string layout(const Digits& d, bool negative) {
    if (d.count == 1 && d.digits[0] == '0')
        return "0";
    // At most a sign, 17 digits, a point, "0." and four zeros or an exponent of three digits.
    char out[64];
    char* o = out;
    if (negative)
        *o++ = '-';
    const auto put = [&o](const char* from, int n) {
        for (int i = 0; i < n; ++i)
            *o++ = from[i];
    };
    if (d.exponent >= 15 || d.exponent < -5) {
        *o++ = d.digits[0];
        if (d.count > 1) {
            *o++ = '.';
            put(d.digits + 1, d.count - 1);
        }
        *o++ = 'E';
        *o++ = d.exponent < 0 ? '-' : '+';
        const int e = std::abs(d.exponent);
        if (e < 10)
            *o++ = '0';
        o = std::to_chars(o, out + sizeof out, e).ptr;
        return std::string(out, o);
    }
    if (d.exponent >= 0) {
        const int intDigits = d.exponent + 1;
        if (d.count <= intDigits) {
            put(d.digits, d.count);
            for (int i = d.count; i < intDigits; ++i)
                *o++ = '0';
        } else {
            put(d.digits, intDigits);
            *o++ = '.';
            put(d.digits + intDigits, d.count - intDigits);
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -d.exponent - 1; ++i)
            *o++ = '0';
        put(d.digits, d.count);
    }
    return std::string(out, o);
}

std::string nonFinite(double v) {
    if (std::isnan(v))
        return "nan";
    return v < 0 ? "-inf" : "inf";
}

template <typename T> std::string numberText(T value, int maxSignificant) {
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return "0";
    return layout(numberDigits(std::fabs(value), maxSignificant), value < 0);
}

// Files must read back: a value the reader cannot take (infinity, NaN) is written as the nearest
// value it can.
template <typename T> T finiteForFile(T value) {
    if (std::isnan(value))
        return 0;
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    return value;
}

template <typename T> std::string printNumberText(T value) {
    std::string digits = generalNumber(value);
    std::string out;
    if (!digits.empty() && digits[0] == '-') {
        out = "-";
        digits.erase(0, 1);
    } else {
        out = " ";
    }
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.')
        digits.erase(0, 1);
    return out + digits + " ";
}

} // namespace

std::string generalNumber(double value) {
    return numberText(value, 15);
}
std::string generalNumber(float value) {
    return numberText(value, 7);
}
std::string roundTripNumber(double value) {
    return numberText(finiteForFile(value), 0);
}
std::string roundTripNumber(float value) {
    return numberText(finiteForFile(value), 0);
}
std::string printNumber(double value) {
    return printNumberText(value);
}
std::string printNumber(float value) {
    return printNumberText(value);
}

std::string formatMaskExact(double value, std::string_view mask) {
    std::string text = formatMask(value, mask);
    if (!std::isfinite(value) || LeadingNumber(text) == value)
        return text;
    // Shortest fixed-point form: no exponent, which every number field reads. 5E-324 takes 326
    // characters and 1.8E+308 309, so the buffer holds any double.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : text;
}

std::string alignRight(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width)
        out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

std::string formatMask(double value, std::string_view mask) {
    if (!std::isfinite(value))
        return nonFinite(value);
    // The mask: literal text before the first and after the last placeholder, the integer
    // placeholders, the point and the decimal placeholders.
    auto isPlaceholder = [](char c) { return c == '#' || c == '0' || c == '.'; };
    std::size_t first = 0;
    while (first < mask.size() && !isPlaceholder(mask[first]))
        ++first;
    std::size_t last = mask.size();
    while (last > first && !isPlaceholder(mask[last - 1]))
        --last;
    const std::string_view prefix = mask.substr(0, first);
    const std::string_view suffix = mask.substr(last);
    const std::string_view body = mask.substr(first, last - first);
    const std::size_t point = body.find('.');
    const std::string_view intMask = body.substr(0, point);
    const std::string_view fracMask =
        point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
    std::size_t minIntDigits = 0;
    if (auto z = intMask.find('0'); z != std::string_view::npos) {
        for (std::size_t k = z; k < intMask.size(); ++k)
            if (intMask[k] == '#' || intMask[k] == '0')
                ++minIntDigits;
    }
    std::size_t decimals = 0, minDecimals = 0;
    for (char c : fracMask) {
        if (c == '#' || c == '0')
            ++decimals;
        if (c == '0')
            minDecimals = decimals;
    }

    // Integer and fraction digits of the value's shortest decimal form, then decimal rounding
    // half away from zero.
    std::string intPart, fracPart;
    if (value != 0) {
        const Digits shortest = shortestDigits(std::fabs(value));
        const std::string_view digits(shortest.digits, static_cast<std::size_t>(shortest.count));
        if (shortest.exponent >= 0) {
            const std::size_t n = static_cast<std::size_t>(shortest.exponent) + 1;
            intPart = std::string(digits.substr(0, std::min(n, digits.size())));
            if (intPart.size() < n)
                intPart.append(n - intPart.size(), '0');
            if (digits.size() > n)
                fracPart = std::string(digits.substr(n));
        } else {
            fracPart.assign(static_cast<std::size_t>(-shortest.exponent - 1), '0');
            fracPart += digits;
        }
    }
    bool roundUp = fracPart.size() > decimals && fracPart[decimals] >= '5';
    if (fracPart.size() > decimals)
        fracPart.resize(decimals);
    if (roundUp) {
        std::string all = intPart + fracPart;
        int k = static_cast<int>(all.size()) - 1;
        while (k >= 0 && all[static_cast<std::size_t>(k)] == '9')
            all[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0)
            ++all[static_cast<std::size_t>(k)];
        else
            all.insert(all.begin(), '1');
        const std::size_t intLen = all.size() - fracPart.size();
        intPart = all.substr(0, intLen);
        fracPart = all.substr(intLen);
    }
    while (fracPart.size() > minDecimals && !fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    if (fracPart.size() < minDecimals)
        fracPart.append(minDecimals - fracPart.size(), '0');
    const std::size_t nonZero = intPart.find_first_not_of('0');
    intPart = nonZero == std::string::npos ? std::string{} : intPart.substr(nonZero);
    if (intPart.size() < minIntDigits)
        intPart.insert(0, minIntDigits - intPart.size(), '0');

    const bool anyDigit = (intPart + fracPart).find_first_not_of('0') != std::string::npos;
    std::string out(prefix);
    if (value < 0 && anyDigit)
        out += '-';
    out += intPart;
    if (point != std::string_view::npos) {
        out += '.';
        out += fracPart;
    }
    out += suffix;
    return out;
}

} // namespace quellsim
