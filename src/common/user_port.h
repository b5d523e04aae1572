#pragma once
// The core never shows anything itself: it reports and asks through this port,
// which the user interface implements with message boxes and tests answer from a script.

#include <string>
#include <vector>

namespace quellsim {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class UserPort {
  public:
    virtual ~UserPort() = default;
    // A modal message box: title, text, buttons; returns the button pressed.
    virtual Answer message(const std::string& title, const std::string& text,
                           MessageButtons buttons = MessageButtons::Ok,
                           MessageIcon icon = MessageIcon::None) = 0;
    virtual void beep() = 0;
};

} // namespace quellsim
