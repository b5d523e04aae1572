#pragma once
// Turning texts into numbers and numbers into the integer widths of the model.
// Every function here is total: no input text or value makes it throw or invoke
// undefined behaviour (an out-of-range double->int or double->float conversion is UB in C++).

#include <cstdint>
#include <optional>
#include <string_view>

namespace quellsim {

// The powers of ten a double holds exactly (10^0 to 10^22), for the exact short cuts of reading and
// writing decimals.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number at the start of a text, the way every typed field and every report item is read:
// blanks, tabs and line feeds are ignored wherever they stand ("12 34" reads 1234), then an
// optional sign, digits with at most one decimal point (".5" is allowed) and an optional exponent
// (E or D, optional sign, digits) are taken as far as they go. A text that does not begin with a
// number gives 0. A value beyond the double range saturates to the largest finite double of its
// sign ("1E999"); a value below the smallest gives 0.
double LeadingNumber(std::string_view text);

// A text that must be one number and nothing else (blanks around it allowed): an optional sign,
// digits with at most one decimal point, an optional exponent (E or D). Empty text, any other
// character, or a value beyond the double range give no value.
std::optional<double> strictNumber(std::string_view text);
// The same; `overflow` tells a well-formed number beyond the double range from a text that is no number.
std::optional<double> strictNumber(std::string_view text, bool& overflow);

// Rounds to the nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2), and saturates at the limits of the type. NaN gives 0.
std::int16_t roundToInt16(double value);
// The same rounding kept in double, for a whole number that no integer width limits. Infinities
// and NaN stay as they are.
double roundHalfEven(double value);
std::int32_t roundToInt32(double value);

// Same rounding, but a value outside the type's range gives no value (file items that are too
// large for their field).
std::optional<std::int16_t> roundToInt16Checked(double value);

// Narrows to single precision (nearest), saturating at the largest finite single. NaN stays NaN.
float toSingle(double value);
// Narrowing that refuses a finite value beyond the single range.
std::optional<float> toSingleChecked(double value);

// The leading number of a text rounded half-to-even into 16 bits: the common way a count or a
// priority is taken from a field.
inline std::int16_t leadingInt16(std::string_view text) {
    return roundToInt16(LeadingNumber(text));
}

} // namespace quellsim
