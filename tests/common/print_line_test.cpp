/*
 * Checks PrintLine, which builds report lines from chained text, column stops, numbers and masked
 * fields; take returns the lines built so far. A column stop pads to its 1-based column, and a
 * stop behind the current position wraps to a new padded line. Columns count characters, not UTF-8
 * bytes.
 */
#include <gtest/gtest.h>

#include "common/print_line.h"

using namespace quellsim;

// Captureless lambdas convert to the function pointer, so each row holds its name, its builder and
// its expected lines.
TEST(PrintLine, ColumnStopsNumbersAndWrapping) {
    struct Case {
        const char* name;
        std::vector<std::string> (*build)();
        std::vector<std::string> lines;
    } cases[] = {
        {"items follow each other", [] { return PrintLine().text("AB").text("CD").take(); }, {"ABCD"}},
        {"column stop pads", [] { return PrintLine().text("AB").column(5).text("X").take(); }, {"AB  X"}},
        {"stop at the current column adds nothing",
         [] { return PrintLine().text("ABCD").column(5).text("X").take(); },
         {"ABCDX"}},
        {"stop behind the line wraps",
         [] { return PrintLine().text("ABCDE").column(3).text("X").take(); },
         {"ABCDE", "  X"}},
        {"run time as a plain number",
         [] { return PrintLine().text("T=").number(200.0).text("|").take(); },
         {"T= 200 |"}},
        {"negative number takes the sign position", [] { return PrintLine().number(-0.5).take(); }, {"-.5 "}},
        {"single blank item", [] { return PrintLine().text(" ").take(); }, {" "}},
        {"masked and right-aligned",
         [] { return PrintLine().column(3).masked(0.5, "##0.00", 7).take(); },
         {"     0.50"}},
        {"columns count characters, not bytes",
         [] { return PrintLine().text("\u00c5ke").column(6).text("X").take(); },
         {"\u00c5ke  X"}},
        {"a line of wide characters wraps by characters",
         [] { return PrintLine().text("\u00c5\u00c5\u00c5").column(4).text("X").column(3).text("Y").take(); },
         {"\u00c5\u00c5\u00c5X", "  Y"}},
        {"fixed text keeps its blanks",
         [] { return PrintLine().text("High    ").text("|").take(); },
         {"High    |"}},
    };
    // Each build starts from a fresh PrintLine, so no case sees another's state.
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.lines) << c.name;
}

TEST(PrintLine, LineBuiltBySeveralWritesAndTakenTwice) {
    PrintLine line;
    line.text("A");
    // Column 4 pads "A" to three characters, so the next item starts at the fourth.
    line.column(4);
    EXPECT_EQ(line.current(), "A  ");
    // The number comes out in the printed form, with a sign position and a trailing blank.
    line.number(1.5);
    EXPECT_EQ(line.take(), std::vector<std::string>{"A   1.5 "});
    // After take the line starts over, and an empty line still comes back as one line.
    EXPECT_EQ(line.take(), std::vector<std::string>{""});
}
