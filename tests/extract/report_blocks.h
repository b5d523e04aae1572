#pragma once
// A whole report for the workload extraction tests, written as blocks of lines.

#include <initializer_list>
#include <string>
#include <vector>

namespace quellsim::test {

// The blocks' lines one after another, each ended with CR LF as the monitors write them.
inline std::string report(std::initializer_list<std::vector<std::string>> parts) {
    std::string out;
    for (const auto& part : parts)
        for (const std::string& l : part)
            out += l + "\r\n";
    return out;
}

} // namespace quellsim::test
