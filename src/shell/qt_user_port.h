#pragma once
// The user port of the real program: modal message boxes and the system beep.

#include <QPointer>
#include <QWidget>

#include "common/user_port.h"

namespace quellsim {

class QtUserPort : public UserPort {
  public:
    // Message boxes are centred on the active window, or on `fallbackParent` when no
    // window of the program is active.
    explicit QtUserPort(QWidget* fallbackParent = nullptr) : fallbackParent_(fallbackParent) {}

    Answer message(const std::string& title, const std::string& text,
                   MessageButtons buttons = MessageButtons::Ok,
                   MessageIcon icon = MessageIcon::None) override;
    void beep() override;

  private:
    QPointer<QWidget> fallbackParent_;
};

} // namespace quellsim
