#pragma once
// Report lines for the extraction tests: texts placed at 1-based columns, blanks between.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quellsim::test {

// A line holding each text at its column (later texts overwrite earlier ones where they meet).
inline std::string at(std::initializer_list<std::pair<int, std::string_view>> items) {
    std::string line;
    for (const auto& [column, text] : items) {
        const std::size_t start = static_cast<std::size_t>(column - 1);
        if (line.size() < start + text.size())
            line.resize(start + text.size(), ' ');
        line.replace(start, text.size(), text);
    }
    return line;
}

// Lines joined with CR LF, the last one ended too.
inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace quellsim::test
