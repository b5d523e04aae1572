/*
 * Checks the comma-separated item writer and reader: how texts and numbers are written, how items
 * are split across commas, line ends and quotes, how strictly numbers are read, and how failures,
 * item counts and line numbers are reported.
 */
#include <gtest/gtest.h>

#include "common/comma_items.h"

using namespace quellsim;

TEST(CommaItemWriter, QuotesTextsSeparatesItemsEndsLinesWithCrLf) {
    CommaItemWriter w;
    // Texts are quoted with their blanks kept, a double quote inside a text comes out as a single
    // quote, each line ends with CR LF, and 2.5f is written as 2.5.
    w.text("High    ").integer(1).number(0.000035).number(2.5f).endLine().text("say \"hi\"").endLine();
    EXPECT_EQ(w.str(), "\"High    \",1,0.000035,2.5\r\n\"say 'hi'\"\r\n");
    // With General number text, 0.1 + 0.2 must come out as 0.3 and 1/3 with fifteen threes, so
    // this form rounds to fifteen significant digits.
    CommaItemWriter report(NumberText::General);
    report.number(0.1 + 0.2).number(1.0 / 3);
    // No line was ended here, so no CR LF follows the last item.
    EXPECT_EQ(report.str(), "0.3,0.333333333333333");
}

TEST(CommaItemReader, ItemsAcrossCommasLineEndsAndQuotes) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> items;
    } cases[] = {
        {"crlf and commas", "\"A b \",1,2\r\n3\r\n", {"A b ", "1", "2", "3"}},
        {"lf only", "1,2\n3", {"1", "2", "3"}},
        {"cr only", "1\r2\r3", {"1", "2", "3"}},
        {"blanks before items skipped", "  1,   \"x\" , 2 ", {"1", "x", "2"}},
        {"comma inside quotes", "\"a,b\",c", {"a,b", "c"}},
        {"text after closing quote dropped", "\"ab\"cd,e", {"ab", "e"}},
        {"empty items", "1,,2", {"1", "", "2"}},
        {"blank lines and trailing commas", "1,\r\n\r\n2", {"1", "2"}},
        {"unterminated quote runs to the end", "\"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        CommaItemReader r(c.content);
        std::vector<std::string> got;
        // nextText gives an empty optional once no item is left, which ends the loop.
        while (auto item = r.nextText())
            got.push_back(*item);
        EXPECT_EQ(got, c.items) << c.name;
        EXPECT_TRUE(r.atEnd()) << c.name;
        // A reader that has run out must also say why: EndOfInput.
        EXPECT_EQ(r.lastFailure(), CommaItemReader::Failure::EndOfInput) << c.name;
    }
}

TEST(CommaItemReader, NumbersAreStrictAndFailuresSaySo) {
    // Neither " abc " nor the empty item is a number, but each failed read still uses up its item,
    // so 7 comes next and itemsRead counts all five.
    CommaItemReader r("1.5E+2,-.5, abc ,,7\r\n");
    EXPECT_EQ(r.nextNumber(), std::optional<double>(150));
    EXPECT_EQ(r.nextNumber(), std::optional<double>(-0.5));
    EXPECT_FALSE(r.nextNumber());
    EXPECT_EQ(r.lastFailure(), CommaItemReader::Failure::NotANumber);
    EXPECT_FALSE(r.nextNumber());
    EXPECT_EQ(r.lastFailure(), CommaItemReader::Failure::NotANumber);
    EXPECT_EQ(r.nextNumber(), std::optional<double>(7));
    EXPECT_EQ(r.itemsRead(), 5);
    EXPECT_FALSE(r.nextNumber());
    EXPECT_EQ(r.lastFailure(), CommaItemReader::Failure::EndOfInput);
}

TEST(CommaItemReader, StartsAtAnOffsetAndCountsLines) {
    CommaItemReader r("Version 01\r\n1,2\r\n3", 12);
    EXPECT_EQ(r.nextText(), std::optional<std::string>("1"));
    EXPECT_EQ(r.line(), 2);
    r.nextText();
    EXPECT_EQ(r.line(), 3);
}
