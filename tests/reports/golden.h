/*
 * Reads a named golden file into lines and compares a test's output lines with it, returning a
 * googletest assertion result for EXPECT_TRUE or ASSERT_TRUE. matchesGolden loads the file through
 * goldenLines and stops at the first difference.
 */
#pragma once
// Golden-file comparison: the expected lines live in tests/reports/golden/ (LF line ends);
// a mismatch names the first line that differs and shows both versions of it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace quellsim::test {

// Binary mode splits on LF only, so a CR before each LF stays in the line. A file that cannot be
// opened yields an empty vector.
inline std::vector<std::string> goldenLines(const std::string& name) {
    std::ifstream in(std::string(QUELLSIM_REPORTS_GOLDEN) + "/" + name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

inline ::testing::AssertionResult matchesGolden(const std::vector<std::string>& actual,
                                                const std::string& name) {
    const std::vector<std::string> expected = goldenLines(name);
    // An empty result counts as missing, so a golden file meant to hold zero lines always fails.
    if (expected.empty())
        return ::testing::AssertionFailure() << "golden file " << name << " is missing or empty";
    const std::size_t n = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string* a = i < actual.size() ? &actual[i] : nullptr;
        const std::string* e = i < expected.size() ? &expected[i] : nullptr;
        if (!a || !e || *a != *e)
            return ::testing::AssertionFailure()
                   << name << ": first difference at line " << i + 1 << "\n  expected: ["
                   << (e ? *e : std::string("<no line>")) << "]\n  actual:   ["
                   << (a ? *a : std::string("<no line>")) << "]";
    }
    return ::testing::AssertionSuccess();
}

} // namespace quellsim::test
