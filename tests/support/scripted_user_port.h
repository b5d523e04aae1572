#pragma once
// A UserPort for tests: records every message and beep and answers from a script.

#include <deque>
#include <string>
#include <vector>

#include "common/user_port.h"

namespace quellsim::test {

struct RecordedMessage {
    std::string title;
    std::string text;
    MessageButtons buttons;
};

class ScriptedUserPort : public UserPort {
public:
    // Answers given in order; when the script runs out every message is answered
    // with its first button (Ok or Yes).
    std::deque<Answer> answers;
    std::vector<RecordedMessage> messages;
    int beeps = 0;

    Answer message(const std::string& title, const std::string& text, MessageButtons buttons,
                   MessageIcon) override {
        messages.push_back({title, text, buttons});
        if (!answers.empty()) {
            Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return (buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel) ? Answer::Ok
                                                                                      : Answer::Yes;
    }
    void beep() override { ++beeps; }
};

}  // namespace quellsim::test
