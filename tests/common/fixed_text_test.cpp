#include <gtest/gtest.h>

#include "common/fixed_text.h"

using quellsim::characterCount;
using quellsim::firstCharacters;
using quellsim::FixedText;
using quellsim::TrimTrailingBlanks;

TEST(TrimTrailingBlanks, KeepsLeadingBlanksAndOtherWhiteSpace) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"  High  ", "  High"}, {"", ""}, {"        ", ""}, {"a\t ", "a\t"}, {"x", "x"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrimTrailingBlanks(c.in), c.out) << '"' << c.in << '"';
}

TEST(FixedText, PadsAndCutsOnAssignment) {
    FixedText<8> name = "Abc";
    EXPECT_EQ(name.str(), "Abc     ");
    EXPECT_EQ(name.trimmed(), "Abc");
    FixedText<60> title = std::string(70, 'T');
    EXPECT_EQ(title.str(), std::string(60, 'T'));
    FixedText<1> flag;
    EXPECT_EQ(flag.str(), " ");
}

TEST(FixedText, WidthsCountCharactersNotBytes) {
    // Eight characters, fifteen bytes: nothing is cut and nothing padded.
    FixedText<8> name = "a\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5";
    EXPECT_EQ(name.str(), "a\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5");
    name = "a\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5x";
    EXPECT_EQ(name.str(), "a\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5\u00c5");
    name = "\u00c5\u00e9";
    EXPECT_EQ(name.str(), "\u00c5\u00e9      ");
    FixedText<1> type = "\u00c5M";
    EXPECT_EQ(type.str(), "\u00c5");
    FixedText<2> wide = "\U0001F600\u20ac\u00c5"; // four-, three- and two-byte characters
    EXPECT_EQ(wide.str(), "\U0001F600\u20ac");
}

TEST(FixedText, CharacterCountAndCutNeverSplitACharacter) {
    struct Case {
        const char* text;
        std::size_t characters;
        std::size_t cutAt;
        const char* cut;
    } cases[] = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {"\u00c5\u00c5\u00c5", 3, 2, "\u00c5\u00c5"},
        {"x\u20acy", 3, 2, "x\u20ac"},
        // Bytes that are no UTF-8 are characters of their own.
        {"\xff\xfe"
         "A",
         3, 2, "\xff\xfe"},
        {"a\xc3", 2, 2, "a\xc3"}, // a sequence cut short at the end
        {"\xc3"
         "A\x80",
         3, 1, "\xc3"},             // a lead byte followed by no continuation
        {"\xe2\x82", 2, 1, "\xe2"}, // two bytes of a three-byte sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characterCount(c.text), c.characters) << c.text;
        EXPECT_EQ(firstCharacters(c.text, c.cutAt), c.cut) << c.text;
    }
}
