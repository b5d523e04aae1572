#include <gtest/gtest.h>

#include "common/fixed_text.h"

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
