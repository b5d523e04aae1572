/*
 * Checks the routines that turn numbers into report text: masked fields, right alignment, the
 * general shortest form, the printed form and the round-trip form. Most tests walk a table of
 * value, mask and expected text. The random check compares digits against the shortest form from
 * std::to_chars, then reads each text back with LeadingNumber.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "common/number_format.h"
#include "common/numbers.h"

using namespace quellsim;

// The cases show that '0' always prints a digit while '#' drops a leading or trailing zero. Halves
// round away from zero (0.125 gives 0.13, -0.125 gives -0.13). A result that rounds to zero loses
// its sign (-0.001 gives 0.00), and 0 under "##" gives an empty text. 2.675 gives 2.68 although
// that double lies just below 2.675.
TEST(FormatMask, DigitPlaceholdersDecimalsAndSigns) {
    struct Case {
        double value;
        const char* mask;
        const char* text;
    } cases[] = {
        {0.5, "##0.00", "0.50"},
        {0.5, "#####.00", ".50"},
        {0.02, "#.0000", ".0200"},
        {0.02, ".0000", ".0200"},
        {7, "0#", "07"},
        {7, "#0", "7"},
        {123, "#0", "123"},
        {0.4, "##0", "0"},
        {0.5, "###.00", ".50"},
        {52.3, "###.00", "52.30"},
        {0, "###.00", ".00"},
        {1234.5, "###.00", "1234.50"},
        {1.0, "#####.0000", "1.0000"},
        {200, "####0.00", "200.00"},
        {33.33, "####0.0", "33.3"},
        {2.675, "0.00", "2.68"},
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {-3.14159, "#0.000", "-3.142"},
        {-0.001, "0.00", "0.00"},
        {9.999, "#0.00", "10.00"},
        {99.995, "##0.00", "100.00"},
        {0.000035, "0.000000", "0.000035"},
        {5, "000", "005"},
        {12345, "0000", "12345"},
        {45, "##", "45"},
        {0, "##", ""},
        {20, "####.#0", "20.00"},
        {2.5, "####.#0", "2.50"},
        {0.03, "##.###0", ".0300"},
        {63, "#####.0", "63.0"},
        {1500000, "######", "1500000"},
        {-2, "##0", "-2"},
        {0.05, "##0", "0"},
        {0.5, "##0", "1"},
        {1.5, "#0", "2"},
        {1e20, "#0", "100000000000000000000"},
    };
    // The message repeats the value and the mask, so a failing row can be found without an index.
    for (const auto& c : cases)
        EXPECT_EQ(formatMask(c.value, c.mask), c.text) << c.value << " with \"" << c.mask << '"';
}

// The width only pads; a longer text (4 characters at width 3) comes back whole.
TEST(AlignRight, PadsOnTheLeftAndNeverCuts) {
    EXPECT_EQ(alignRight("7", 3), "  7");
    EXPECT_EQ(alignRight("1234", 3), "1234");
    EXPECT_EQ(alignRight("", 2), "  ");
    EXPECT_EQ(alignRight(formatMask(0.5, "##0.00"), 7), "   0.50");
}

// Doubles keep at most 15 significant digits: 1/3 shows fifteen threes, and 0.1 + 0.2 cut to 15
// digits is 0.3. 1e15 needs 16 digits, so it switches to an exponent with at least two exponent
// digits.
TEST(GeneralNumber, ShortestFormCappedAtItsPrecision) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.25, "0.25"},
        {200, "200"},
        {-3, "-3"},
        {0, "0"},
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},
        {2e-7, "2E-07"},
        {0.00001, "0.00001"},
        {-0.5, "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generalNumber(c.value), c.text) << c.value;
    // Singles keep 7 digits: 16777217 becomes the float 16777216, and its 8 digits rounded to 7
    // give 1677722, shown as 16777220.
    EXPECT_EQ(generalNumber(0.1f), "0.1");
    EXPECT_EQ(generalNumber(1.0f / 3), "0.3333333");
    EXPECT_EQ(generalNumber(16777217.0f), "16777220");
}

// The significant digits of a number text: no sign, point, exponent, or zeros at either end.
static std::string significantDigits(std::string_view text) {
    std::string digits;
    // Only the part before an exponent is scanned, so exponent digits never count.
    for (const char c : text.substr(0, text.find_first_of("eE")))
        if (c >= '0' && c <= '9')
            digits += c;
    // For an all-zero text the count is clamped to the size, so zero's significant digits are
    // empty.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// Figures as reports give them (a whole number over a power of ten) and values of any bits, as
// doubles or singles: the exact form has the standard library's shortest digits, and so has the
// general form when they are at most its precision (15 or 7), which then reads back as the value.
template <class T, class Bits> void expectShortestDigits(int precision, std::uint64_t wholeLimit) {
    // A fixed seed draws the same values on every run, so a failure repeats.
    std::mt19937_64 random(99);
    for (int i = 0; i < 300000; ++i) {
        T value = 0;
        // Even rounds make report-like figures, a whole number below wholeLimit over 10^0 to
        // 10^22. Odd rounds take arbitrary bit patterns.
        if (i % 2 == 0) {
            value = static_cast<T>(static_cast<double>(random() % wholeLimit) /
                                   std::pow(10.0, static_cast<int>(random() % 23)));
        } else {
            // Clearing the top bit keeps the sign positive. Exponent bits can still give infinity
            // or NaN, which are skipped.
            const auto bits = static_cast<Bits>(random()) & ~(Bits(1) << (sizeof(Bits) * 8 - 1));
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        }
        // Scientific format with no precision gives the shortest digits that read back as the
        // value.
        char shortest[64];
        const char* end =
            std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        const std::string expected = significantDigits(std::string_view(shortest, end - shortest));
        const std::string exact = roundTripNumber(value);
        ASSERT_EQ(significantDigits(exact), expected) << exact;
        // The general form cannot show a value needing more digits than its precision, so only the
        // exact form is held to those.
        if (expected.size() > static_cast<std::size_t>(precision))
            continue;
        const std::string text = generalNumber(value);
        ASSERT_EQ(significantDigits(text), expected) << text;
        // LeadingNumber returns a double, so it is cast back to T before the comparison.
        ASSERT_EQ(static_cast<T>(LeadingNumber(text)), value) << text;
    }
}

TEST(GeneralNumber, ShortFiguresHaveTheShortestDigits) {
    // A wholeLimit of 10^15 keeps double figures within 15 digits. Single figures below 10^9 can
    // exceed 7 digits and then skip the general check.
    expectShortestDigits<double, std::uint64_t>(15, 1000000000000000);
    expectShortestDigits<float, std::uint32_t>(7, 1000000000);
}

// A positive value gets a blank where the minus would go, the zero before the point is dropped
// (0.5 gives " .5 "), and a blank always follows.
TEST(PrintNumber, SignPositionNoLeadingZeroTrailingBlank) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {45.67, " 45.67 "}, {0, " 0 "},     {0.5, " .5 "},    {-3, "-3 "},
        {0.001, " .001 "},  {200, " 200 "}, {-0.25, "-.25 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printNumber(c.value), c.text) << c.value;
    // A single prints its own short digits, not those of its wider double expansion.
    EXPECT_EQ(printNumber(0.1f), " .1 ");
}

// strictNumber refuses trailing text, so the whole text must be the number.
TEST(RoundTripNumber, ReadsBackToTheSameValue) {
    // These include the smallest subnormal, both extremes and values that need 17 digits.
    const double doubles[] = {
        0.1 + 0.2,           1.0 / 3, 0.000035, 482.0,        1e-300, 5e-324, DBL_MAX, -DBL_MAX,
        123456789.123456789, -0.0001, 1e15,     6.02214076e23};
    for (double d : doubles) {
        const std::string text = roundTripNumber(d);
        EXPECT_EQ(strictNumber(text), std::optional<double>(d)) << text;
    }
    const float singles[] = {0.1f, 1.0f / 3, 16777217.0f, FLT_MAX, 1e-45f, 2.5f, 100.0f};
    for (float f : singles) {
        const std::string text = roundTripNumber(f);
        auto back = strictNumber(text);
        ASSERT_TRUE(back) << text;
        // The double read back is narrowed before the comparison, so the text need only single out
        // the float.
        EXPECT_EQ(static_cast<float>(*back), f) << text;
    }
    // 0.30000000000000004 needs 17 digits, because "0.3" reads back as a different double. A whole
    // value gets no point.
    EXPECT_EQ(roundTripNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(roundTripNumber(20.0), "20");
}

TEST(FormatMask, TextAroundThePlaceholders) {
    // Text around the placeholders is copied through, and the minus stays next to the digits
    // inside the parentheses.
    EXPECT_EQ(formatMask(12.5, "$##0.00 MIPS"), "$12.50 MIPS");
    EXPECT_EQ(formatMask(-12.5, "(##0.0)"), "(-12.5)");
}

// A value the program puts into a masked field reads back from the field's text unchanged.
TEST(FormatMaskExact, KeepsTheMaskWhereItHoldsTheValueAndEveryDigitElse) {
    const struct {
        double value;
        const char* mask;
        const char* text;
    } cases[] = {
        {0.01, "0.0000", "0.0100"},
        {0.005, "0.0000", "0.0050"},
        {0.0025, "0.0000", "0.0025"},
        {0.00125, "0.0000", "0.00125"}, // "0.0013" would read back 4 % larger
        {0.000625, "0.0000", "0.000625"},
        {0.01 / 128, "0.0000", "0.000078125"},
        {0.00004, "0.0000", "0.00004"}, // the mask alone would show 0
        {1.0 / 3, "0.0000", "0.3333333333333333"},
        {2.5, "######", "2.5"},
        {200, "######", "200"},
        {-0.00125, "0.0000", "-0.00125"},
    };
    // Each case checks the text and also that LeadingNumber reads the value back.
    for (const auto& c : cases) {
        EXPECT_EQ(formatMaskExact(c.value, c.mask), c.text) << c.value;
        EXPECT_EQ(LeadingNumber(formatMaskExact(c.value, c.mask)), c.value) << c.value;
    }
    // Every halving of the largest interval, down to the smallest double, survives its text.
    for (double v = 0.01; v > 0; v /= 2)
        ASSERT_EQ(LeadingNumber(formatMaskExact(v, "0.0000")), v) << v;
}
