/*
 * Tests loading the help text and looking pages up in it. Loaded lines are padded or cut to 90
 * columns, and at most 900 of them are kept. A category is found by an 8-character key compared
 * with case, and an item by its number. A failed lookup answers with one HELP message through the
 * user port. The shipped help file is checked to have a page for every key and item number listed,
 * and no line too long to show whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "files/text_file.h"
#include "model/help_text.h"
#include "support/scripted_user_port.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {
// Uses EXPECT rather than ASSERT, so a fixture that fails to read or load still returns, possibly
// empty, and the calling test goes on to report what is missing.
HelpText loadFixture(const std::string& name) {
    HelpText help;
    auto file = readFileLines(fs::path(QUELLSIM_TEST_DATA) / "help" / name, kMaxHelpLines);
    EXPECT_TRUE(file.ok());
    EXPECT_FALSE(loadHelpText(file.lines, help));
    return help;
}
// The form a short line takes once loaded: padded with blanks to kHelpLineWidth.
std::string pad(const std::string& s) {
    return FixedText<kHelpLineWidth>(s).str();
}
// Strips the padding so expectations can be written short. A line that is exactly one blank is
// kept as it is, because the shown pages hold single-blank spacer lines that would otherwise read
// as empty.
std::vector<std::string> trimmed(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l == " " ? " " : TrimTrailingBlanks(l));
    return out;
}
} // namespace

TEST(HelpText, LinesArePaddedOrCutTo90AndLimitedTo900) {
    HelpText help = loadFixture("long_lines.hlp");
    ASSERT_EQ(help.lineCount(), 3);
    EXPECT_EQ(help.line(2), "CONFIGUR" + std::string(82, 'x'));
    EXPECT_EQ(help.line(3), pad("short"));
    EXPECT_EQ(help.line(4), "");

    auto file = readFileLines(fs::path(QUELLSIM_TEST_DATA) / "help" / "lines_901.hlp", kMaxHelpLines);
    HelpText big;
    // With 901 lines the load reports an error, yet it keeps the first 900.
    auto error = loadHelpText(file.lines, big);
    ASSERT_TRUE(error);
    EXPECT_EQ(big.lineCount(), 900);
}

TEST(ShowHelpCategory, ShowsTheCategoryWithItsItemsInline) {
    HelpText help = loadFixture("sample.hlp");
    test::ScriptedUserPort port;
    auto lines = ShowHelpCategory(help, "CONFIGUR", port);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(lines->front(), pad("CONFIGURATION SCREEN"));
    EXPECT_EQ(lines->at(4), pad("Run Wizard")); // the item's title, padded to 90
    EXPECT_EQ(trimmed(*lines),
              (std::vector<std::string>{"CONFIGURATION SCREEN", " ", "Configuration text one.", " ",
                                        "Run Wizard", " ", "Wizard body."}));
}

// The key compares with case, and only its first 8 characters count. Each miss gives exactly one
// message with the HELP title.
TEST(ShowHelpCategory, KeysCompareWithCaseAndMissingKeysSaySo) {
    HelpText help = loadFixture("sample.hlp");
    struct Case {
        const char* key;
        const char* firstLine; // empty: not found
    } cases[] = {
        {"WORKLOAD", "WORKLOADS SCREEN"},
        {"Workload", "Workload selection (build)"},
        {"workload", ""},
        {"Run Wiza", ""},                         // an item title is not a category
        {"<cat", ""},                             // a marker line is never a title
        {"WORKLOADS SCREEN", "WORKLOADS SCREEN"}, // only 8 characters of the key count
    };
    for (const auto& c : cases) {
        test::ScriptedUserPort port;
        auto lines = ShowHelpCategory(help, c.key, port);
        if (*c.firstLine) {
            ASSERT_TRUE(lines) << c.key;
            EXPECT_EQ(TrimTrailingBlanks(lines->front()), c.firstLine) << c.key;
            EXPECT_TRUE(port.messages.empty());
        } else {
            EXPECT_FALSE(lines) << c.key;
            ASSERT_EQ(port.messages.size(), 1u) << c.key;
            EXPECT_EQ(port.messages[0].title, "HELP");
            EXPECT_EQ(port.messages[0].text, "HELP not found for this category.");
        }
    }
    // The body of WORKLOAD stops at the category marker that follows item 290's first line.
    test::ScriptedUserPort port;
    EXPECT_EQ(
        trimmed(*ShowHelpCategory(help, "WORKLOAD", port)),
        (std::vector<std::string>{"WORKLOADS SCREEN", " ", "Workloads text.", " ", "Item 290 title", " "}));
}

TEST(ShowHelpCategory, MissingFileAnswersFileNotFound) {
    HelpText help = loadFixture("sample.hlp");
    // Set after loading, so the text is present and only the flag differs.
    help.fileMissing = 1;
    test::ScriptedUserPort port;
    EXPECT_FALSE(ShowHelpCategory(help, "CONFIGUR", port));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "HELP");
    EXPECT_EQ(port.messages[0].text, "HELP File not found!");
    // Items do not look at the flag: the text they search is what was loaded.
    EXPECT_TRUE(ShowHelpItem(help, 2900, port));
}

// 290 and 2900 differ only by a digit, so this checks the number is read from its columns rather
// than matched as a prefix. 29 and 3900 have no page in this fixture.
TEST(ShowHelpItem, FindsItemsByTheNumberInColumns8To11) {
    HelpText help = loadFixture("sample.hlp");
    struct Case {
        int number;
        std::vector<std::string> lines;
    } cases[] = {
        {2900, {"Run Wizard", " ", "Wizard body."}},
        // The first line after the title is shown even when it is a marker.
        {290, {"Item 290 title", " ", "<cat first line after the title is shown", "item 290 second line"}},
        {3000, {"Calibration", " ", "calibration body"}},
        {29, {}},
        {3900, {}},
    };
    for (const auto& c : cases) {
        test::ScriptedUserPort port;
        auto lines = ShowHelpItem(help, c.number, port);
        if (c.lines.empty()) {
            EXPECT_FALSE(lines) << c.number;
            ASSERT_EQ(port.messages.size(), 1u);
            EXPECT_EQ(port.messages[0].text, "HELP not found for this category.");
        } else {
            ASSERT_TRUE(lines) << c.number;
            EXPECT_EQ(trimmed(*lines), c.lines) << c.number;
        }
    }
}

TEST(ShowHelpItem, MarkersAtTheEndGetEmptyLines) {
    HelpText help;
    // A lone item marker with nothing after it: the item's title and the line after it come back
    // empty around the single-blank spacer.
    loadHelpText({"<item  4900"}, help);
    test::ScriptedUserPort port;
    auto item = ShowHelpItem(help, 4900, port);
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, (std::vector<std::string>{"", " ", ""}));
    // A lone category marker is not a title, even for a key of eight blanks.
    loadHelpText({"<cat"}, help);
    EXPECT_FALSE(ShowHelpCategory(help, "        ", port));
}

TEST(ShippedHelpText, HasAPageForEveryKeyAndItemTheProgramAsksFor) {
    HelpText help;
    auto file = readFileLines(fs::path(QUELLSIM_SOURCE_DATA) / "QLSMOD.HLP", kMaxHelpLines);
    ASSERT_TRUE(file.ok());
    // The shipped file must load whole, with no line dropped past the 900-line limit.
    ASSERT_FALSE(file.truncated);
    ASSERT_FALSE(loadHelpText(file.lines, help));
    for (const char* key :
         {"CONFIGUR", "WORKLOAD", "LPAR INP", "XETAs In", "YOTAs In", "Edit Hel", "RUN MENU",
          "Extract ", "Build Fu", "View Opt", "OUTPUT R", "Merge Fi", "Date/Tim", "Workload",
          "WIZ LPAR", "WIZZLPAR", "WIZXLPAR", "XETA OPT", "YOTA OPT", "XETA MUL", "Include "}) {
        test::ScriptedUserPort port;
        auto lines = ShowHelpCategory(help, key, port);
        ASSERT_TRUE(lines) << '"' << key << '"';
        EXPECT_GE(lines->size(), 5u) << '"' << key << "\" has hardly any text";
    }
    for (int item : {2900, 3000, 3900, 4900}) {
        test::ScriptedUserPort port;
        auto lines = ShowHelpItem(help, item, port);
        ASSERT_TRUE(lines) << item;
        EXPECT_GE(lines->size(), 5u) << item;
    }
    // Checks the raw file lines, because loaded lines are already cut or padded to the width and
    // would always pass.
    for (int n = 1; n <= help.lineCount(); ++n) {
        const std::string raw = file.lines[static_cast<std::size_t>(n - 1)];
        EXPECT_LE(raw.size(), static_cast<std::size_t>(kHelpLineWidth)) << "line " << n << " is cut";
    }
}

// The LPAR chooser offers a Y/N pair beside each LPAR: its help speaks of Y and N, and asks for no
// ticking of boxes the window does not have.
TEST(ShippedHelpText, TheLparChoosersHelpSpeaksOfItsYAndNPairs) {
    HelpText help;
    auto file = readFileLines(fs::path(QUELLSIM_SOURCE_DATA) / "QLSMOD.HLP", kMaxHelpLines);
    ASSERT_TRUE(file.ok());
    ASSERT_FALSE(loadHelpText(file.lines, help));
    test::ScriptedUserPort port;
    const auto lines = ShowHelpCategory(help, "Include ", port);
    ASSERT_TRUE(lines);
    std::string text;
    // Blanks around each line make " Y " and " N " match letters standing alone, even at a line's
    // start or end.
    for (const std::string& l : *lines)
        text += " " + l + " ";
    std::string lower = text;
    // A lower-case copy, so "tick" is found in any case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(lower.find("tick"), std::string::npos) << text;
    EXPECT_NE(text.find(" Y "), std::string::npos) << text;
    EXPECT_NE(text.find(" N "), std::string::npos) << text;
}
