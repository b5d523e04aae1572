#pragma once
// Reading what a test's files hold: a file's bytes, and how often a text stands in them.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quellsim::test {

// A file's bytes (empty when it cannot be read), e.g. to show that a run left a file as it was.
inline std::string fileContents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How many times `what` stands in `text`, overlapping ones counted.
inline int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

} // namespace quellsim::test
