/*
 * Checks the readers that turn text into numbers and the rounding and narrowing conversions.
 * LeadingNumber takes the number at the start of a text and gives 0 when there is none.
 * strictNumber accepts only a text that is one number. The int16, int32 and single conversions
 * clamp, while their checked forms refuse.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/numbers.h"

using namespace quellsim;

// Blanks, tabs and newlines are skipped even between digits ("12 34" gives 1234). 'D' works as an
// exponent marker, a dangling marker is ignored, a comma ends the number, and 1E-999 underflows to
// 0.
TEST(LeadingNumber, TakesTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {".5", 0.5},    {"1E3", 1000},    {"12 34", 1234},   {"abc", 0},    {"", 0},
        {"   42", 42},  {"-7.25", -7.25}, {"+3", 3},         {"- 5", -5},   {"01", 1},
        {"12abc", 12},  {"1.5.3", 1.5},   {"2.5E-2", 0.025}, {"1e+2", 100}, {"3D2", 300},
        {"1E", 1},      {"1E+", 1},       {"4 E 1", 40},     {".", 0},      {"-", 0},
        {"\t7\n8", 78}, {"20.00", 20},    {" 1,5", 1},       {"1E-999", 0}, {"0.000035", 0.000035},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// A plain decimal between blanks reads as the standard reader reads it, bit for bit, whatever its
// number of digits (up to 19, past what a double holds exactly) and wherever its point.
TEST(LeadingNumber, PlainDecimalsReadAsTheStandardReaderReadsThem) {
    // A fixed seed makes the 200000 texts the same on every run.
    std::mt19937 random(4711);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        const int length = 1 + static_cast<int>(random() % 19);
        // point ranges over 0 to length+1. The two highest values never match k, so those texts
        // have no point, and point 0 gives a leading ".".
        const int point = static_cast<int>(random() % static_cast<unsigned>(length + 2));
        for (int k = 0; k < length; ++k) {
            if (k == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double expected = 0;
        // std::from_chars is the reference reading.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const double read = LeadingNumber("  " + text + " ");
        // memcmp compares bits, so a "-000" that must read as negative zero is not passed by a
        // positive zero.
        ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << '"' << text << '"';
    }
}

// An exponent past the range gives DBL_MAX rather than infinity, and so do 400 nines. A zero
// mantissa stays 0 whatever its exponent.
TEST(LeadingNumber, HugeExponentsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(LeadingNumber("1E999"), DBL_MAX);
    EXPECT_EQ(LeadingNumber("-1E999"), -DBL_MAX);
    EXPECT_EQ(LeadingNumber("1E99999999999999999999"), DBL_MAX);
    EXPECT_EQ(LeadingNumber(std::string(400, '9')), DBL_MAX);
    EXPECT_EQ(LeadingNumber("0.0000E999"), 0.0);
}

// Blanks around the number are allowed, but anything else, or a value out of range like 1E999,
// gives no value.
TEST(StrictNumber, AcceptsOnlyAWholeNumber) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"5", 5.0},      {" 12 ", 12.0}, {"-0.5", -0.5}, {".25", 0.25}, {"1.5E+20", 1.5e20},
        {"2E-07", 2e-7}, {"", {}},       {"  ", {}},     {"12 34", {}}, {"12abc", {}},
        {"abc", {}},     {"1E999", {}},  {"1.2.3", {}},  {"1E", {}},    {"-", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strictNumber(c.text), c.value) << '"' << c.text << '"';
}

// Ties go to the even integer. 32767.5 ties to 32768, which clamps to 32767, and NaN gives 0.
TEST(RoundToInt16, RoundsHalfToEvenAndSaturates) {
    struct Case {
        double in;
        std::int16_t out;
    } cases[] = {
        {2.5, 2},         {3.5, 4},           {-2.5, -2},        {-3.5, -4},        {2.4999, 2},
        {0.5, 0},         {1.5, 2},           {32767.4, 32767},  {32767.5, 32767},  {1e300, 32767},
        {-1e300, -32768}, {-32768.5, -32768}, {std::nan(""), 0}, {HUGE_VAL, 32767}, {-HUGE_VAL, -32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt16(c.in), c.out) << c.in;
    EXPECT_EQ(roundToInt32(2.5), 2);
    EXPECT_EQ(roundToInt32(1e12), std::numeric_limits<std::int32_t>::max());
    // leadingInt16 reads the leading 12.5, and the tie rounds to the even 12.
    EXPECT_EQ(leadingInt16("12.5 users"), 12);
}

TEST(RoundToInt16Checked, RefusesWhatDoesNotFit) {
    EXPECT_EQ(roundToInt16Checked(32767.4), std::optional<std::int16_t>(32767));
    EXPECT_EQ(roundToInt16Checked(-32768.0), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(roundToInt16Checked(3.5), std::optional<std::int16_t>(4));
    // Rounding gives 32768, which does not fit, so the checked form refuses where the plain one
    // clamps.
    EXPECT_FALSE(roundToInt16Checked(32767.5));
    EXPECT_FALSE(roundToInt16Checked(-32769));
    EXPECT_FALSE(roundToInt16Checked(std::nan("")));
}

// The plain form clamps to ±FLT_MAX, while the checked form refuses the same input.
TEST(ToSingle, SaturatesOrRefusesOutsideTheSingleRange) {
    EXPECT_EQ(toSingle(1e300), FLT_MAX);
    EXPECT_EQ(toSingle(-1e300), -FLT_MAX);
    EXPECT_EQ(toSingle(0.1), 0.1f);
    EXPECT_FALSE(toSingleChecked(1e300));
    EXPECT_EQ(toSingleChecked(2.5), std::optional<float>(2.5f));
}
