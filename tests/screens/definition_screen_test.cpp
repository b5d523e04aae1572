// A definition screen stops receiving signals once it is being destroyed: QWidget deletes the
// controls only after the derived screen is gone, and a control that emits as it goes (a focused
// box losing the focus), or another window it sets off, must not reach a slot of the vanished
// screen.

#include <QLineEdit>
#include <gtest/gtest.h>

#include "screens/general/definition_screen.h"
#include "shell/app_context.h"

namespace quellsim {
namespace {

int slotCallsDuringDestruction = 0;

// A control that emits one last signal from its destructor, as a box losing the focus does.
class LastWordControl : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
    ~LastWordControl() override { emit goingAway(); }
  signals:
    void goingAway();
};

class ProbeScreen : public DefinitionScreen {
    Q_OBJECT
  public:
    // `other` is a window outside the screen that the screen listens to; the nested control's
    // last word sets it off.
    ProbeScreen(AppContext& app, LastWordControl& other) : DefinitionScreen(app, nullptr) {
        auto* direct = new LastWordControl(this);
        auto* frame = new QWidget(this);
        auto* nested = new LastWordControl(frame);
        connect(direct, &LastWordControl::goingAway, this, &ProbeScreen::noteCall);
        connect(nested, &LastWordControl::goingAway, this, [this] { noteCall(); });
        connect(nested, &LastWordControl::goingAway, &other, &LastWordControl::goingAway);
        connect(&other, &LastWordControl::goingAway, this, &ProbeScreen::noteCall);
        direct->setFocus();
    }
    void noteCall() {
        if (alive_ != kAlive)
            ++slotCallsDuringDestruction;
    }
    ~ProbeScreen() override { alive_ = 0; }

  private:
    static constexpr int kAlive = 0x5C4EE7;
    int alive_ = kAlive;
};

TEST(DefinitionScreenTest, NothingEmittedDuringTheScreensDestructionReachesASlotOfIt) {
    AppContext app;
    LastWordControl other;
    slotCallsDuringDestruction = 0;
    auto* screen = new ProbeScreen(app, other);
    screen->show();
    delete screen;
    EXPECT_EQ(slotCallsDuringDestruction, 0);
}

} // namespace
} // namespace quellsim

#include "definition_screen_test.moc"
