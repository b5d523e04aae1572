#pragma once
// Numbers as text: format masks for screens and reports, the general number form, and the
// exact form used in files. All of it is locale-independent (std::to_chars underneath).

#include <string>
#include <string_view>

namespace quellsim {

// Formats a value with a number mask made of "#" (a digit written only when significant), "0" (a
// digit always written) and "." (the decimal point). The value is rounded to as many decimals as
// the mask has places after the point, a half going away from zero on the value's shortest decimal
// form (2.675 -> 2.68); decimals after the last "0" of the mask are dropped when they are trailing
// zeros. The integer part is written whole even when it has more digits than the mask has places;
// the mask's "0" places before the point set the least number of integer digits, so "##0.00" writes
// 0.5 as "0.50", "#####.00" writes it as ".50", "0#" writes 7 as "07" and "#0" writes 123 as "123".
// A negative value gets a minus sign in front, unless it rounds to zero. Other characters in front of
// the first or behind the last placeholder are written as they stand; any between them are ignored.
std::string formatMask(double value, std::string_view mask);

// The mask's form when it reads back (LeadingNumber) as the value itself, else the value's shortest
// fixed-point form ("0.0000" writes 0.01 as "0.0100" but 0.00125 as "0.00125"): for a field the
// program fills with a value of its own making, which the field's next reading must not change.
std::string formatMaskExact(double value, std::string_view mask);

// A text right-aligned in a field of `width` characters, blanks on the left; a longer text is
// returned whole (the "@@@" masks).
std::string alignRight(std::string_view text, std::size_t width);

// The general number form: the shortest decimal form that gives the value back, with at most 15
// significant digits for a double and 7 for a single, a period as the decimal point, no trailing
// zeros, no point for a whole value and a zero before the point of a value between -1 and 1 (0.25).
// Magnitudes of 1E15 and above or below 1E-5 are written in exponent form ("1.5E+20", "2E-07").
std::string generalNumber(double value);
std::string generalNumber(float value);

// The form numbers take in model files: like the general form but never capped, so that reading the
// text back gives exactly the same double (or single) value.
std::string roundTripNumber(double value);
std::string roundTripNumber(float value);

// A number item of a print-style report line without a mask: one blank (or the minus sign) in front,
// the general form without a zero before the point, one blank after: 0.5 -> " .5 ", -3 -> "-3 ".
std::string printNumber(double value);
std::string printNumber(float value);

} // namespace quellsim
