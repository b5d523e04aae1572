#pragma once
// The user port of the real program: modal message boxes and the system beep.

#include <QPointer>
#include <QWidget>

#include "common/user_port.h"

namespace quellsim {

class QtUserPort : public UserPort {
  public:
    // A message box belongs to the window the user works in: the active window, else the
    // window of the program last activated, raised or shown that is still on the screen, else
    // `fallbackParent`. When it closes, that window is in front again. The box stands over the
    // middle of that window, within the usable screen area.
    explicit QtUserPort(QWidget* fallbackParent = nullptr);

    Answer message(const std::string& title, const std::string& text,
                   MessageButtons buttons = MessageButtons::Ok,
                   MessageIcon icon = MessageIcon::None) override;
    void beep() override;

  private:
    QPointer<QWidget> fallbackParent_;
};

// The window the user works in, as a message box sees it (see QtUserPort); null when no window
// of the program is on the screen.
QWidget* workingWindow();

// While it lives, the window a flow speaks for: its messages that no modal window claims stand
// over `window` while it is shown, even where a window the flow showed meanwhile (a run monitor)
// is the active one. Owners nest; the last one made counts.
class MessageOwner {
  public:
    explicit MessageOwner(QWidget* window);
    ~MessageOwner();
    MessageOwner(const MessageOwner&) = delete;
    MessageOwner& operator=(const MessageOwner&) = delete;

  private:
    QPointer<QWidget> previous_;
};

} // namespace quellsim
