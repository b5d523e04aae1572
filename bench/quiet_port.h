// The user port of the benchmarks: no person to ask.
#pragma once

#include <string>

#include "common/user_port.h"

namespace quellsim {

// Answers every message with OK and keeps the last.
class QuietPort final : public UserPort {
  public:
    Answer message(const std::string& title, const std::string& text, MessageButtons, MessageIcon) override {
        last = title + ": " + text;
        return Answer::Ok;
    }
    void beep() override {}
    std::string last;
};

} // namespace quellsim
