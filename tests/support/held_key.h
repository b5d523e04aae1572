#pragma once
// A key held down, as the window system hands it to the program: a press in the window that has
// the keys, then, once the keyboard's wait is over, a release and a press at one moment for each
// repeat, and the release at the end. The X server sends repeats so, and the toolkit marks them as
// repeats only where it finds the press already waiting as it handles the release: on a busy
// machine many come unmarked. Each event goes where the window system sends it, to the window that
// has the keys at that moment, through the toolkit's way for such keys (a shortcut first).

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace quellsim::test {

class HeldKey {
  public:
    // `marked`: the repeats come marked as repeats, as the toolkit marks those it can tell.
    // `firstPressLate`: the first repeat's press reaches the program that many milliseconds after its
    // release, as on a machine too busy to read it at once.
    HeldKey(Qt::Key key, bool marked, int firstPressLate = 0)
        : key_(key), marked_(marked), firstPressLate_(firstPressLate) {
        // Moments far apart from those of any key held before.
        static quint64 next = 1000000;
        at_ = next;
        next += 1000000;
    }

    // The key goes down in `window`.
    void press(QWidget* window) { send(window, QEvent::KeyPress, false); }

    // `count` repeats, in `window`: the keyboard waits before its first repeat, then repeats at its
    // rate.
    void repeat(QWidget* window, int count) {
        at_ += kWait;
        for (int i = 0; i < count; ++i, at_ += kRate) {
            send(window, QEvent::KeyRelease, marked_);
            if (i == 0 && firstPressLate_ > 0) {
                QElapsedTimer late;
                late.start();
                QTest::qWait(firstPressLate_);
                lateness_ = late.elapsed();
            }
            send(window, QEvent::KeyPress, marked_);
        }
    }

    // The key stays down `milliseconds` longer, too short a time for the keyboard to repeat it.
    void hold(quint64 milliseconds) { at_ += milliseconds; }

    // The key comes up, in `window`.
    void release(QWidget* window) { send(window, QEvent::KeyRelease, false); }

    // The same key going down again `milliseconds` after this one came up: a hold of its own.
    HeldKey again(quint64 milliseconds) const {
        HeldKey next(key_, marked_, firstPressLate_);
        next.at_ = at_ + milliseconds;
        return next;
    }

    // How long the first repeat's press reached the program after its release, in fact: at least
    // `firstPressLate`, more where the machine was too busy to go on at once.
    qint64 firstPressLateness() const { return lateness_; }

  private:
    static constexpr quint64 kWait = 660; // the X server's wait before a held key repeats
    static constexpr quint64 kRate = 40;
    // The keyboard's own code for the key, which every key from the keyboard has.
    static constexpr quint32 kKeyboardCode = 9;

    void send(QWidget* window, QEvent::Type type, bool repeat) {
        if (!window || !window->windowHandle())
            return;
        // The window's control that has the focus, or the open popup's, as the toolkit hands a key on.
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window;
        QObject* focus = to->focusWidget() ? to->focusWidget() : to;
        if (type == QEvent::KeyPress) {
            if (!pressed_) {
                // The first press looks for a shortcut first; one that takes it ends it there.
                pressed_ = true;
                if (qt_sendShortcutOverrideEvent(focus, at_, key_, Qt::NoModifier, text(), false))
                    return;
            } else {
                // A repeat is offered to the control with the focus first, as the toolkit offers every
                // press before it looks for a shortcut (none of the windows has one for the key then).
                QKeyEvent offered(QEvent::ShortcutOverride, key_, Qt::NoModifier, kKeyboardCode, 0, 0, text(),
                                  repeat);
                offered.setTimestamp(at_);
                offered.ignore();
                QSpontaneKeyEvent::setSpontaneous(&offered);
                QApplication::sendEvent(focus, &offered);
            }
        }
        QKeyEvent event(type, key_, Qt::NoModifier, kKeyboardCode, 0, 0, text(), repeat);
        event.setTimestamp(at_);
        // From the window system, as the toolkit hands it on.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::sendEvent(window->windowHandle(), &event);
    }
    QString text() const {
        switch (key_) {
        case Qt::Key_Escape:
            return QString(QChar(0x1b));
        case Qt::Key_Return:
            return QStringLiteral("\r");
        case Qt::Key_Space:
            return QStringLiteral(" ");
        case Qt::Key_Backspace:
            return QString(QChar(0x08));
        default:
            // A letter types itself.
            if (key_ >= Qt::Key_A && key_ <= Qt::Key_Z)
                return QString(QChar('a' + (key_ - Qt::Key_A)));
            return {};
        }
    }

    Qt::Key key_;
    bool marked_;
    int firstPressLate_;
    quint64 at_;
    bool pressed_ = false;
    qint64 lateness_ = 0;
};

} // namespace quellsim::test
