/*
 * Holds the help file's lines in memory and extracts the lines the viewer shows for one category
 * or one numbered item. Loading pads or cuts each line to 90 characters and stops at 900 lines.
 * Lookups walk the lines by their 1-based numbers through HelpText::line, which gives empty text
 * for any number outside the range, so reading the line after a marker at the very end gives empty
 * text rather than reading out of range. A category runs from its title line to the next category
 * marker; an item runs to the next category or item marker.
 */
#include "model/help_text.h"

namespace quellsim {

namespace {
constexpr const char* kHelpTitle = "HELP";
constexpr const char* kNotFound = "HELP not found for this category.";

bool isCategoryMarker(const std::string& line) {
    return line.compare(0, 4, "<cat") == 0;
}
bool isItemMarker(const std::string& line) {
    return line.compare(0, 5, "<item") == 0;
}

// The number in columns 8 to 11 of an item marker: leading blanks skipped, then digits up to the
// first character that cannot continue the number. -1 when there is none.
long itemNumber(const std::string& line) {
    // Columns 8 to 11 are offsets 7 to 10. Example: in "<item   12 …" those four characters are "
    // 12 "; the blank is skipped and the digits give 12. A line of 7 or fewer characters gives an
    // empty view and so -1.
    std::string_view cols = line.size() > 7 ? std::string_view(line).substr(7, 4) : std::string_view{};
    while (!cols.empty() && cols.front() == ' ')
        cols.remove_prefix(1);
    bool negative = false;
    if (!cols.empty() && (cols.front() == '+' || cols.front() == '-')) {
        negative = cols.front() == '-';
        cols.remove_prefix(1);
    }
    long n = 0;
    bool any = false;
    while (!cols.empty() && cols.front() >= '0' && cols.front() <= '9') {
        n = n * 10 + (cols.front() - '0');
        any = true;
        cols.remove_prefix(1);
    }
    // A sign with no digits, or blanks only, also gives -1.
    if (!any)
        return -1;
    return negative ? -n : n;
}
} // namespace

std::string HelpText::line(int n) const {
    if (n < 1 || n > lineCount())
        return {};
    return lines[static_cast<std::size_t>(n - 1)].str();
}

std::optional<std::string> loadHelpText(const std::vector<std::string>& fileLines, HelpText& help) {
    help.lines.clear();
    for (const std::string& l : fileLines) {
        // The check runs before each line is added, so the 901st line raises the error and the 900
        // already held stay loaded.
        if (help.lineCount() >= kMaxHelpLines)
            return "Subscript out of range: the help text has more than " + std::to_string(kMaxHelpLines) +
                   " lines";
        help.lines.emplace_back(l);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ShowHelpCategory(const HelpText& help, std::string_view key,
                                                         UserPort& port) {
    if (help.fileMissing == 1) {
        port.message(kHelpTitle, "HELP File not found!");
        return std::nullopt;
    }
    // The key is put into the same 8-character form as the start of a title line, so it is
    // compared with exactly the first 8 characters of each title.
    const std::string wanted = FixedText<8>(key).str();
    int title = 0;
    for (int i = 1; i <= help.lineCount(); ++i) {
        if (!isCategoryMarker(help.line(i)))
            continue;
        const std::string t = help.line(i + 1);
        if (t.size() >= 8 && t.compare(0, 8, wanted) == 0) {
            title = i + 1;
            break;
        }
        ++i; // a title line is never itself a marker
    }
    if (title == 0) {
        port.message(kHelpTitle, kNotFound);
        return std::nullopt;
    }
    // The output starts with the category title and a blank line; each item inside the category
    // then adds its title framed by blank lines, with the item marker itself left out.
    std::vector<std::string> out{help.line(title), " "};
    for (int j = title + 1; j <= help.lineCount(); ++j) {
        const std::string l = help.line(j);
        if (isCategoryMarker(l))
            break;
        if (isItemMarker(l)) {
            out.push_back(" ");
            out.push_back(help.line(j + 1));
            out.push_back(" ");
            ++j; // the item's title line goes with its marker
        } else {
            out.push_back(l);
        }
    }
    return out;
}

// An empty help text holds no markers, so it ends in the not-found message.
std::optional<std::vector<std::string>> ShowHelpItem(const HelpText& help, int number, UserPort& port) {
    int marker = 0;
    for (int i = 1; i <= help.lineCount(); ++i) {
        const std::string l = help.line(i);
        if (isItemMarker(l) && itemNumber(l) == number) {
            marker = i;
            break;
        }
    }
    if (marker == 0) {
        port.message(kHelpTitle, kNotFound);
        return std::nullopt;
    }
    // The item's title, a blank line, then every line from marker + 2 up to the next marker; a
    // marker at the end of the text gives empty lines here.
    std::vector<std::string> out{help.line(marker + 1), " ", help.line(marker + 2)};
    for (int j = marker + 3; j <= help.lineCount(); ++j) {
        const std::string l = help.line(j);
        if (isCategoryMarker(l) || isItemMarker(l))
            break;
        out.push_back(l);
    }
    return out;
}

} // namespace quellsim
