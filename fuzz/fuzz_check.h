#pragma once
// What every fuzz target shares: a property check that stops the fuzzer with the input saved, and
// a private scratch folder for targets whose reader works on files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quellsim::fuzz {

// A broken property is a finding like a crash: abort, so that libFuzzer keeps the input.
[[noreturn]] inline void propertyBroken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::quellsim::fuzz::propertyBroken(#condition, __FILE__, __LINE__);                                \
    } while (false)

// A folder of this process's own under the system's temporary folder, made on first use and removed
// when the process ends normally (scripts/fuzz.sh clears those of fuzzers that stopped on a finding).
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("quellsim_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return p;
    }();
    return folder;
}

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace quellsim::fuzz
