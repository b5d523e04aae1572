#pragma once
// What the workload and partition extraction targets share: a port that answers every message
// with OK (a fuzzer has no one to ask), the report text after the first byte (that byte picks the
// options), and the whole-lines check every completed extract must pass.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/user_port.h"
#include "fuzz_check.h"

namespace quellsim::fuzz {

class QuietPort : public UserPort {
  public:
    Answer message(const std::string&, const std::string&, MessageButtons, MessageIcon) override {
        return Answer::Ok;
    }
    void beep() override {}
};

// The report after the option byte; the caller has made sure there is one.
inline std::string_view reportAfterOptionByte(const std::uint8_t* data, std::size_t size) {
    return asText(data + 1, size - 1);
}

// No row cut short: the text ends with a line end.
inline bool endsWithLineEnd(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

} // namespace quellsim::fuzz
