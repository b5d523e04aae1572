#include "shell/field_conventions.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QWindow>
#include <map>
#include <memory>
#include <utility>

#include "shell/app_context.h"
#include "shell/command_states.h"
#include "shell/drop_down.h"
#include "shell/fieldhlp.h"
#include "shell/label_box.h"
#include "shell/window_keys.h"

namespace quellsim {

namespace {

// Focus moving to a menu, the menu bar or another window (a modal dialog, the help window) is
// not a field losing the focus: the field keeps its colour and no LostFocus rule runs, and
// its coming back is no GotFocus.
bool isPassingFocus(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
           reason == Qt::ActiveWindowFocusReason;
}

// Allows typing up to the maximum length, and any edit that shortens a text the program wrote
// beyond it.
class TypingLimit : public QValidator {
  public:
    TypingLimit(QLineEdit* edit, int maxLength) : QValidator(edit), edit_(edit), max_(maxLength) {}
    State validate(QString& input, int&) const override {
        if (input.size() <= max_ || input.size() < edit_->text().size())
            return Acceptable;
        return Invalid;
    }

  private:
    QLineEdit* edit_;
    int max_;
};

const char* kConventionsProperty = "quellsimFieldConventions";

// A control of `container` the Tab key can reach once the container is shown.
bool reachable(const QWidget* container, const QWidget* w) {
    return container->isAncestorOf(w) && w->isVisibleTo(container) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

constexpr const char* kCancelProperty = "quellsimCancel";

// Whether a drop-down of `window` (a picker, a grid) is open: Escape is then the drop-down's, to
// fold it.
bool hasOpenDropDown(const QWidget* window) {
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (isDropDown(w) && w->isVisible() && ownerWindow(w) == window)
            return true;
    return false;
}

constexpr const char* kOwnEscape = "quellsimOwnEscape";

bool keepsItsOwnEscape(const QWidget* window) {
    return window->property(kOwnEscape).toBool();
}

// Escape that reached a window of the program, none of its controls having taken it: with a
// drop-down of the window open, it is the drop-down's; else the button the window names its Cancel
// does its work, whatever its caption says, and a window without a Cancel does nothing. A dialog left to
// itself would close as its close box closes it, throwing away what the person chose there.
bool escapeInWindow(QObject* watched, QKeyEvent* key) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || !isProgramWindow(window) || isDropDown(window) ||
        window->windowType() == Qt::Popup || hasOpenDropDown(window) || keepsItsOwnEscape(window))
        return false;
    QPushButton* cancel = cancelButtonOf(window);
    // Held down, the key presses Cancel once.
    if (cancel && !isHeldKeyRepeat(key))
        cancel->click();
    key->accept();
    return true;
}

// A control that answers a person's keys: a field, a list or grid, a button; not a caption.
bool takesInput(const QWidget* w) {
    return isField(w) || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// The control `container` gives the focus to as its window is activated: the one that had it last,
// else the first in its Tab order.
QWidget* focusOnActivation(QWidget* container) {
    if (QWidget* f = container->focusWidget(); f && f->isVisibleTo(container) && f->isEnabled())
        return f;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (reachable(container, w) && w->window() == container->window())
            return w;
    return nullptr;
}

// The control a window without fields comes up on in place of a caption: its first list or grid,
// also one the Tab key passes by (a grid of rows to choose from takes the focus from a click), else
// its first button. A button does not come before the rows a person came to choose from: Space
// meant for a row would press it.
QWidget* firstControlWithoutFields(QWidget* container) {
    QWidget* button = nullptr;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w) || w->window() != container->window() || !w->isVisibleTo(container) ||
            !w->isEnabled())
            continue;
        if (qobject_cast<QAbstractItemView*>(w) && w->focusPolicy() != Qt::NoFocus)
            return w;
        if (!button && qobject_cast<QAbstractButton*>(w) && reachable(container, w))
            button = w;
    }
    return button;
}

// The option buttons `button` makes one choice with, as the toolkit groups them: its exclusive
// button group, or the auto-exclusive buttons under the same parent; empty for a button of no group.
QList<QAbstractButton*> optionGroupOf(const QAbstractButton* button) {
    if (!button->isCheckable())
        return {};
    if (const QButtonGroup* group = button->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton*>{};
    if (!button->autoExclusive() || !button->parentWidget())
        return {};
    QList<QAbstractButton*> group;
    for (QAbstractButton* b : button->parentWidget()->findChildren<QAbstractButton*>())
        if (b->autoExclusive() && b->isCheckable() && !b->group())
            group.push_back(b);
    return group;
}

// Whether an open drop-down of the window of `w` lies over it: the focus never rests on a control
// a person cannot see.
bool liesUnderOpenDropDown(const QWidget* w) {
    const QWidget* window = w->window();
    const QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (const QWidget* part : window->findChildren<QWidget*>())
        if (isDropDown(part) && part->isVisible() && ownerWindow(part) == window &&
            part->frameGeometry().intersects(place))
            return true;
    return false;
}

// The chosen option of the group of `w`, where `w` is an option button not chosen itself and the
// chosen one can take the focus in its place; else null. The focus on an option not chosen invites
// Space, which would choose it: a person coming to a group comes to what it holds.
QAbstractButton* chosenOptionFor(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || !isField(button) || button->isChecked())
        return nullptr;
    for (QAbstractButton* b : optionGroupOf(button))
        if (b != button && b->isChecked() && b->window() == button->window() && b->isVisible() &&
            b->isEnabled() && b->focusPolicy() != Qt::NoFocus && !liesUnderOpenDropDown(b))
            return b;
    return nullptr;
}

// The keys held down, told apart from keys pressed again. A key held down repeats: the X server
// sends it again and again as a release and a press at one moment, and other window systems send
// presses marked as repeats. The toolkit marks the X repeats only where the press is already waiting
// as it handles the release, which on a busy machine it often is not, so the program tells them
// itself: a press from the keyboard (with the keyboard's code for the key) at the very moment of the
// key's release, once the key has been down longer than any keyboard waits before it repeats. Keys
// typed by a program through the X server may follow each other within one moment, but not that
// long after the key went down; keys a program hands the toolkit directly have no keyboard code,
// however long a press it gave them took.
//
// The repeats it finds reach the controls marked as repeats, their releases as well as their
// presses, as the toolkit's own do: every control then takes a held key once, as it takes one whose
// repeats the toolkit marked. Left unmarked, each repeat would come up and go down again: a check
// box or a button held down would act on each, a check box ending ticked or not by the count. A
// repeat's release comes before its press, and only the press tells it from the key's coming up; so
// a release that may be a repeat's waits for a moment (HeldKeys::Verdict::Wait) until the press at
// its moment or anything else comes. Should the press come later still, the release has already
// reached the controls as the key's coming up, and each release of the hold after it comes marked,
// the last one too: the hold has acted once.
//
// A key acts in the window where it went down. Where its first press closed that window (Escape on
// a message box) or folded a drop-down (a window of its own), its repeats would reach the window
// behind, where Escape held for a moment would cancel that window as well, a letter type on and
// Enter press the window's default button; they and the key's release are dropped there, marked as
// repeats or not.
//
// The keys are judged as the window system hands them to a window, before any control of it sees
// them, once for each press and release, and for a press also as its shortcut is looked for, which
// comes first (a shortcut of the window may take the press, as the picker's Escape does).
class HeldKeys {
  public:
    // What a key event is: a key going down or up, a repeat in the window where the key went down (to
    // be marked where the toolkit did not), a release not yet told from a repeat's, or a repeat or
    // release in another window, which is dropped.
    enum class Verdict { Pass, Repeat, Wait, Elsewhere };

    Verdict press(const QKeyEvent* event, QWidget* target) {
        const quint64 at = event->timestamp();
        // Only the window system's keys have a moment; a key sent to a control directly has none.
        if (at == 0)
            return Verdict::Pass;
        Key& key = keys_[event->key()];
        // The same press met again: its shortcut was looked for first.
        if (key.known && !key.up && key.pressedAt == at)
            return key.verdict;
        const bool repeat =
            event->isAutoRepeat() || (fromKeyboard(event) && key.known && key.up && key.upAt == at &&
                                      at - key.downAt >= kShortestRepeatDelay);
        key.pressedAt = at;
        key.up = false;
        if (!repeat) {
            key.known = true;
            key.window = target;
            key.downAt = at;
            key.cameUp = false;
            key.verdict = Verdict::Pass;
        } else {
            // A repeat of a key that went down where the program did not see it is another window's.
            key.verdict =
                key.known && key.window && key.window == target ? Verdict::Repeat : Verdict::Elsewhere;
        }
        return key.verdict;
    }

    Verdict release(const QKeyEvent* event, const QWidget* target) {
        const quint64 at = event->timestamp();
        auto it = keys_.find(event->key());
        if (at == 0 || it == keys_.end() || !it->second.known)
            return Verdict::Pass;
        Key& key = it->second;
        key.up = true;
        key.upAt = at;
        if (!key.window || key.window != target)
            return Verdict::Elsewhere;
        if (event->isAutoRepeat())
            return Verdict::Pass;
        if (key.cameUp)
            return Verdict::Repeat;
        if (fromKeyboard(event) && at - key.downAt >= kShortestRepeatDelay)
            return Verdict::Wait;
        key.cameUp = true;
        return Verdict::Pass;
    }

    // A release that waited (Verdict::Wait) goes on as the key's coming up.
    void cameUp(const QKeyEvent* event) { keys_[event->key()].cameUp = true; }

  private:
    // Shorter than any keyboard's wait before a held key repeats.
    static constexpr quint64 kShortestRepeatDelay = 100;

    static bool fromKeyboard(const QKeyEvent* event) { return event->nativeScanCode() != 0; }

    struct Key {
        bool known = false;
        QPointer<QWidget> window; // where it went down
        quint64 downAt = 0;       // its first press
        quint64 pressedAt = 0;    // its last press, first or repeat
        bool up = false;          // released (or a repeat's release) since its last press
        quint64 upAt = 0;
        // A release since it went down reached the controls as its coming up: any after it is a
        // repeat's.
        bool cameUp = false;
        Verdict verdict = Verdict::Pass; // of its last press
    };
    std::map<int, Key> keys_;
};

// A field keeps its selected text through a menu command, whichever way the command came. The
// toolkit's text field keeps its selection as the focus passes to an open menu or another window (a
// message), but drops it as the focus passes to the menu bar, which the keys of a command give it
// (Alt and the menu's letter): the figure typed after the command was added to the one shown ("10"
// and 7 made "107") instead of replacing it. The selection it had is given back as the focus comes
// back to it from the command, unless its text changed meanwhile.
class SelectionThroughMenus {
  public:
    void focusOut(QObject* watched, const QFocusEvent* event) {
        QLineEdit* edit = lineEditOf(watched);
        if (!edit)
            return;
        if (event->reason() != Qt::MenuBarFocusReason || !edit->hasSelectedText()) {
            if (kept_.edit == edit)
                kept_ = {};
            return;
        }
        kept_ = {edit, edit->text(), edit->selectionStart(), edit->selectionLength(),
                 edit->cursorPosition() == edit->selectionStart()};
    }
    // Before the field's own handling of the focus, which leaves the selection as it finds it.
    void focusIn(QObject* watched, const QFocusEvent* event) {
        QLineEdit* edit = lineEditOf(watched);
        if (!edit || kept_.edit != edit)
            return;
        const Kept kept = std::exchange(kept_, {});
        if (!isPassingFocus(event->reason()) || edit->text() != kept.text || edit->hasSelectedText())
            return;
        if (kept.cursorAtStart)
            edit->setSelection(kept.start + kept.length, -kept.length);
        else
            edit->setSelection(kept.start, kept.length);
    }

  private:
    // The text field that shows a field's text: the field itself, or an editable combo box's.
    static QLineEdit* lineEditOf(QObject* w) {
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->lineEdit();
        return nullptr;
    }

    struct Kept {
        QPointer<QLineEdit> edit;
        QString text;
        int start = 0;
        int length = 0;
        bool cursorAtStart = false;
    };
    Kept kept_;
};

// The window a key handed to `window` goes to: an open popup takes the program's keys.
QWidget* keyTarget(QWidget* window) {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return window;
}

// The window of the program's own that the window system's window `handle` shows.
QWidget* widgetOf(const QWindow* handle) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle)
            return w;
    return nullptr;
}

// The keyboard rules every window of the program keeps, its own screens' and Qt's alike:
// - A focused button answers Enter as it answers Space. Qt's buttons take Enter only as a
//   dialog's default or auto-default button: elsewhere a button the Tab key reached ignores Enter
//   and passes it on to its window, where a dialog presses its default button (Enter on Cancel
//   would start the Run) and a plain window drops it. Buttons with the field conventions answer
//   Enter themselves, after the key rules their screen connected.
// - Escape that no control of a window takes does what the window's Cancel does, or nothing in a
//   window without one (escapeInWindow), but in a window that keeps its own (keepOwnEscape).
// - A window opens with the focus on a field, not on a button (a row's Delete, the OK that closed
//   it last time): Enter or Space meant for the window would delete the first row or close it. A
//   window without fields never opens on a caption (startOnFirstField).
// - A group of option buttons takes the focus on its chosen option, as its window comes up and as
//   Tab or Shift+Tab comes into it (focusChosenOption).
// - A key held down acts once, in the window where it went down, on every control there: its
//   repeats come marked as repeats (HeldKeys).
// - A field keeps its selected text through a menu command given by its keys, as it keeps it
//   through one given with the pointer (SelectionThroughMenus).
class KeyboardRules : public QObject {
  public:
    explicit KeyboardRules(QObject* parent) : QObject(parent) {
        waitForRepeat_.setSingleShot(true);
        waitForRepeat_.setInterval(kRepeatPressWait);
        connect(&waitForRepeat_, &QTimer::timeout, this, [this] { settleWaitingRelease(false); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A window the window system shows again (restored from the task bar) is the one the person
        // left: its focus stays where it was.
        if (type == QEvent::Show && !event->spontaneous())
            focusFieldOnShow(watched);
        if (type == QEvent::FocusOut && watched->isWidgetType()) {
            focusLeft_ = static_cast<QWidget*>(watched);
            selections_.focusOut(watched, static_cast<QFocusEvent*>(event));
        }
        if (type == QEvent::FocusIn && watched->isWidgetType()) {
            selections_.focusIn(watched, static_cast<QFocusEvent*>(event));
            return focusChosenOption(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event));
        }
        // A click after a key came up finds the key's release handed on first.
        if (type == QEvent::MouseButtonPress && waiting_.release && qobject_cast<QWindow*>(watched))
            settleWaitingRelease(false);
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key the rules hand on themselves was judged before.
        if (auto* handle = qobject_cast<QWindow*>(watched))
            return key != handingOn_ && judgeHeldKey(key, widgetOf(handle), handle);
        // A press's shortcut is looked for at the control with the focus, before the window has it.
        if (type == QEvent::ShortcutOverride)
            return watched->isWidgetType() &&
                   judgeHeldKey(key, static_cast<QWidget*>(watched)->window(), nullptr);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape &&
            key->modifiers() == Qt::NoModifier)
            return escapeInWindow(watched, key);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) ||
            FieldConventions::of(button))
            return false;
        if (!button->isEnabled() || !button->isVisible())
            return false;
        if (event->type() == QEvent::KeyPress && !isHeldKeyRepeat(key))
            button->click();
        return true;
    }

  private:
    // How long a release that may be a repeat's waits for the press at its moment. The X server
    // sends the two together: the press is in the program a moment after the release, unless the
    // machine keeps it from reading it meanwhile.
    static constexpr int kRepeatPressWait = 50;

    // Judges a key the window system hands to `window` through `handle`, or whose shortcut is looked
    // for (no handle) (HeldKeys): a repeat or release of a key that went down in another window is
    // dropped; a repeat in its own window that the toolkit left unmarked goes on in its place marked
    // as a repeat; a release that may be a repeat's waits. True where the key goes no further.
    bool judgeHeldKey(QKeyEvent* key, QWidget* window, QWindow* handle) {
        // The press at the moment of the release waiting makes it a repeat's; anything else comes
        // after the key came up.
        if (waiting_.release)
            settleWaitingRelease(key->type() != QEvent::KeyRelease && key->key() == waiting_.release->key() &&
                                 key->timestamp() == waiting_.release->timestamp());
        if (!window)
            return false;
        QWidget* target = keyTarget(window);
        const HeldKeys::Verdict verdict =
            key->type() == QEvent::KeyRelease ? heldKeys_.release(key, target) : heldKeys_.press(key, target);
        switch (verdict) {
        case HeldKeys::Verdict::Pass:
            return false;
        case HeldKeys::Verdict::Elsewhere:
            // Taken: no shortcut of that window runs for it, and no control there gets it.
            key->accept();
            return true;
        case HeldKeys::Verdict::Wait:
            if (!handle)
                return false;
            waiting_.handle = handle;
            waiting_.release.reset(static_cast<QKeyEvent*>(key->clone()));
            waitForRepeat_.start();
            key->accept();
            return true;
        case HeldKeys::Verdict::Repeat:
            // A repeat's shortcut is looked for as the toolkit looks for it (a shortcut that repeats
            // acts again); the key itself goes on marked.
            if (!handle || key->type() == QEvent::ShortcutOverride || key->isAutoRepeat())
                return false;
            key->setAccepted(handOn(handle, *key, true));
            return true;
        }
        return false;
    }

    // Hands the release waiting on to its window: marked as a repeat's, or as the key's coming up.
    void settleWaitingRelease(bool repeat) {
        waitForRepeat_.stop();
        const std::unique_ptr<QKeyEvent> release = std::move(waiting_.release);
        const QPointer<QWindow> handle = waiting_.handle;
        waiting_.handle = nullptr;
        if (!release || !handle)
            return;
        if (!repeat)
            heldKeys_.cameUp(release.get());
        handOn(handle, *release, repeat);
    }

    // Hands a copy of `key` to the window system's window `handle`, marked as a repeat or not, as the
    // toolkit hands it a key; whether a control took it.
    bool handOn(QWindow* handle, const QKeyEvent& key, bool marked) {
        QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                       key.nativeModifiers(), key.text(), marked, key.count(), key.device());
        copy.setTimestamp(key.timestamp());
        const QKeyEvent* outer = std::exchange(handingOn_, &copy);
        QCoreApplication::sendEvent(handle, &copy);
        handingOn_ = outer;
        return copy.isAccepted();
    }

    // Tab or Shift+Tab that comes into a group of option buttons on an option not chosen (the
    // toolkit's Tab stop of a group is the option that had the focus last, or each option while none
    // has had it) goes on to the chosen option. An arrow key moving within the group moves as the
    // person moves it.
    bool focusChosenOption(QWidget* w, const QFocusEvent* event) {
        if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
            return false;
        QAbstractButton* chosen = chosenOptionFor(w);
        if (!chosen)
            return false;
        if (auto* from = qobject_cast<QAbstractButton*>(focusLeft_.data());
            from && optionGroupOf(chosen).contains(from))
            return false;
        chosen->setFocus(event->reason());
        return true;
    }

    HeldKeys heldKeys_;
    SelectionThroughMenus selections_;
    // A key's release that may be a repeat's, until the press at its moment or anything else comes.
    struct {
        QPointer<QWindow> handle;
        std::unique_ptr<QKeyEvent> release;
    } waiting_;
    QTimer waitForRepeat_;
    // The key the rules are handing on.
    const QKeyEvent* handingOn_ = nullptr;
    // The control that lost the focus last.
    QPointer<QWidget> focusLeft_;
    // A window opened again keeps in mind the control it was left on: a row's field on a later
    // page, the button that closed it (OK, Run), a row's Delete. Typing meant for the window
    // would change a figure there without a word, or be lost on a button, where Enter or Space
    // would press it: each showing starts on the first field, as the first did. A window that
    // puts the focus elsewhere when it comes up does so after this, once it is shown.
    static void focusFieldOnShow(QObject* watched) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            return;
        if (isProgramWindow(window)) {
            startOnFirstField(window);
            return;
        }
        // The toolkit's dialogs start where their design puts the focus (the file dialog on the
        // file name, not on the folder list before it), unless that is a button.
        // What the window's activation gives the focus to: the control that had it last, else the
        // first in the Tab order.
        QWidget* focus = window->focusWidget();
        if (!focus || !reachable(window, focus)) {
            focus = nullptr;
            for (QWidget* w = window->nextInFocusChain(); w && w != window && !focus;
                 w = w->nextInFocusChain())
                if (reachable(window, w))
                    focus = w;
        }
        if (!focus || (!qobject_cast<QPushButton*>(focus) && !qobject_cast<QToolButton*>(focus)))
            return;
        if (QWidget* field = firstField(window))
            field->setFocus(Qt::OtherFocusReason);
    }
};

} // namespace

bool isField(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isCheckable() && !qobject_cast<const QPushButton*>(w) &&
               !qobject_cast<const QToolButton*>(w);
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QWidget* firstField(QWidget* container) {
    if (!container)
        return nullptr;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
        if (reachable(container, w) && isField(w))
            return w;
    return nullptr;
}

void setCancelButton(QPushButton* button) {
    button->setProperty(kCancelProperty, true);
}

QPushButton* cancelButtonOf(const QWidget* window) {
    if (!window)
        return nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->window() == window && b->property(kCancelProperty).toBool() && b->isVisible() &&
            b->isEnabled())
            return b;
    return nullptr;
}

bool isHeldKeyRepeat(const QKeyEvent* key) {
    // The keyboard rules hand on every repeat they find marked, as the toolkit marks its own.
    return key->isAutoRepeat();
}

void keepOwnEscape(QWidget* window) {
    window->setProperty(kOwnEscape, true);
}

bool isProgramWindow(const QWidget* window) {
    // Every window class of the program lives in its namespace.
    return qstrncmp(window->metaObject()->className(), "quellsim::", 10) == 0;
}

QWidget* startOnFirstField(QWidget* container) {
    QWidget* field = firstField(container);
    if (QAbstractButton* chosen = chosenOptionFor(field))
        field = chosen;
    if (!field) {
        // A window without fields keeps the control it comes up with, unless that is a caption: in
        // Expanded Tab mode the captions are Tab stops, and the first of them comes before the rest.
        QWidget* coming = focusOnActivation(container);
        if (coming && takesInput(coming))
            return nullptr;
        field = firstControlWithoutFields(container);
        if (!field)
            return nullptr;
    }
    // Coming from another window (its window just activated, the keys still with the window
    // before), the focus passes between windows as the toolkit passes it: the control there keeps
    // its selection and runs no leaving rule, as on any change of window.
    const QWidget* had = QApplication::focusWidget();
    field->setFocus(had && had->window() != field->window() ? Qt::ActiveWindowFocusReason
                                                            : Qt::OtherFocusReason);
    // Selected after the focus came, so that no rule run on its coming leaves part of it out.
    selectFieldText(field);
    return field;
}

void selectFieldText(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
}

// The colours of a field, one rule for every window of the program: red while it has the keys, blue
// otherwise (reversed in a selected table row), greyed while it is switched off. Buttons,
// option buttons and read-only caption boxes keep their own colours; only text fields and combo
// boxes are coloured.
class FocusColours : public QObject {
  public:
    explicit FocusColours(QWidget* field) : QObject(field), field_(field) {
        field->setProperty(kFocusColoursProperty, true);
        apply();
    }

    // Follows a focus event of the field.
    void follow(const QEvent* event) {
        if (event->type() == QEvent::FocusIn) {
            drawnFocused_ = true;
            apply();
        } else if (event->type() == QEvent::FocusOut) {
            // A menu opening leaves the focus where it is; any other loss, to another window too,
            // ends the red, so that only one field of the program is ever red.
            const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
                drawnFocused_ = false;
                apply();
            }
        }
    }

    void setSelected(bool selected) {
        selected_ = selected;
        apply();
    }
    bool selected() const { return selected_; }

    static bool has(const QWidget* field) { return field->property(kFocusColoursProperty).toBool(); }

  protected:
    // Where the colours stand alone (useFocusColours), they follow the field's focus themselves.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_)
            follow(event);
        return false;
    }

  private:
    static constexpr const char* kFocusColoursProperty = "quellsimFocusColours";

    void apply() {
        auto* edit = qobject_cast<QLineEdit*>(field_);
        if ((!edit || edit->isReadOnly()) && !qobject_cast<QComboBox*>(field_))
            return;
        QPalette pal = field_->palette();
        const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
        const QColor base = selected_ ? normalTextColour() : window;
        const QColor text = drawnFocused_ ? focusTextColour() : selected_ ? window : normalTextColour();
        // The blue on white is for a field that takes typing, in a window with the keys or without
        // them. A field switched off is drawn greyed: given the same colours, it looked like one a
        // person may type in, and the keys typed there went nowhere without a word.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Base, base);
            pal.setColor(group, QPalette::Text, text);
        }
        pal.setColor(QPalette::Disabled, QPalette::Base, labelGrey());
        pal.setColor(QPalette::Disabled, QPalette::Text, switchedOffTextColour());
        field_->setPalette(pal);
        if (auto* combo = qobject_cast<QComboBox*>(field_); combo && combo->lineEdit())
            combo->lineEdit()->setPalette(pal);
    }

    QWidget* field_;
    // Drawn red: the field has the keyboard focus.
    bool drawnFocused_ = false;
    bool selected_ = false;
};

void useFocusColours(QWidget* field) {
    if (FieldConventions::of(field) || FocusColours::has(field))
        return;
    field->installEventFilter(new FocusColours(field));
}

FieldConventions::FieldConventions(QWidget* w, std::function<HelpLines()> help, const AppContext* app)
    : QObject(w), widget_(w), help_(std::move(help)), app_(app) {
    w->installEventFilter(this);
    // A click into an editable combo box lands on its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    w->setProperty(kConventionsProperty, QVariant::fromValue<QObject*>(this));
    // Followed from this object's own filter, so that the text is red before a GotFocus rule runs and
    // blue before a LostFocus rule does.
    colours_ = new FocusColours(w);
}

FieldConventions* FieldConventions::attach(QWidget* w, std::function<HelpLines()> help,
                                           const AppContext* app) {
    if (auto* existing = of(w)) {
        existing->setHelp(std::move(help));
        return existing;
    }
    return new FieldConventions(w, std::move(help), app);
}

FieldConventions* FieldConventions::of(const QWidget* w) {
    return qobject_cast<FieldConventions*>(w->property(kConventionsProperty).value<QObject*>());
}

void FieldConventions::setRowSelected(bool selected) {
    colours_->setSelected(selected);
}

bool FieldConventions::rowSelected() const {
    return colours_->selected();
}

bool FieldConventions::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* fe = static_cast<QFocusEvent*>(event);
        colours_->follow(event);
        if (isPassingFocus(fe->reason()) && focused_)
            break;
        focused_ = true;
        emit gotFocus();
        break;
    }
    case QEvent::FocusOut: {
        auto* fe = static_cast<QFocusEvent*>(event);
        // The red ends even where no LostFocus rule runs (another window took the focus).
        colours_->follow(event);
        if (isPassingFocus(fe->reason()))
            break;
        if (!focused_)
            break;
        focused_ = false;
        emit lostFocus();
        break;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        emit keyDown(key);
        if (key == Qt::Key_F1) {
            if (help_)
                ShowFieldHelp(help_(), widget_, app_ ? &app_->scale : nullptr);
            return true;
        }
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (auto* button = qobject_cast<QPushButton*>(widget_)) {
            if (enter) {
                // Held down, Enter presses the button once.
                if (!isHeldKeyRepeat(ke))
                    button->click();
                return true;
            }
            return false;
        }
        if (!ke->text().isEmpty() || enter)
            emit keyPress(key);
        // Enter never reaches a field: no line break, no default button, the focus stays.
        if (enter)
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        emit clicked();
        break;
    case QEvent::KeyRelease: {
        // A key held down comes up once, at its end: a repeat's release is none.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (!isHeldKeyRepeat(ke))
            emit keyUp(ke->key());
        break;
    }
    default:
        break;
    }
    return false;
}

void setArrayIndex(QWidget* w, int index) {
    if (index < 0)
        return;
    w->setObjectName(w->objectName() + "_" + QString::number(index));
    w->setProperty("index", index);
}

QLineEdit* makeTextField(QWidget* parent, const QString& name, int maxLength, bool numeric, int index) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    setArrayIndex(edit, index);
    if (maxLength > 0)
        edit->setValidator(new TypingLimit(edit, maxLength));
    if (numeric)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = edit->font();
    f.setBold(true);
    edit->setFont(f);
    return edit;
}

void applyScreenLook(QWidget* screen, const AppContext& app) {
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, labelGrey());
    screen->setPalette(pal);
    screen->setAutoFillBackground(true);
    applyProgramFont(screen, app);
}

void applyProgramFont(QWidget* window, const AppContext& app) {
    if (app.scale.fontSize > 0) {
        QFont f = window->font();
        f.setPointSizeF(app.scale.fontSize);
        window->setFont(f);
    }
}

QPushButton* makeScreenButton(QWidget* parent, const QString& name, const QString& caption, int index) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    setArrayIndex(button, index);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    useKeyboardRules();
    return button;
}

void useKeyboardRules() {
    static QPointer<KeyboardRules> rules;
    auto* app = QCoreApplication::instance();
    if (!app || rules)
        return;
    rules = new KeyboardRules(app);
    app->installEventFilter(rules);
    giveKeysBackAsWindowsClose();
    keepKeysInSight();
}

void makeLetterButtonNarrow(QPushButton* button) {
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
}

QLabel* makeHeaderBox(QWidget* parent, const QString& name, const QString& text, int index) {
    auto* box = new QLabel(text, parent);
    box->setObjectName(name);
    setArrayIndex(box, index);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, labelGrey());
    pal.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(pal);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    setTabStop(box, false);
    return box;
}

QFrame* makeDividerLine(QWidget* parent, const QString& name, int index) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    setArrayIndex(line, index);
    line->setFrameShape(QFrame::HLine);
    // One plain line, as a drawn line is: the style's sunken pair of lines reads as a groove.
    line->setFrameShadow(QFrame::Plain);
    return line;
}

OptionPair::OptionPair(QWidget* parent, int index) : QFrame(parent) {
    setObjectName("Picture1");
    setArrayIndex(this, index);
    yes_ = new QRadioButton("Y", this);
    yes_->setObjectName("Option1");
    setArrayIndex(yes_, index);
    no_ = new QRadioButton("N", this);
    no_->setObjectName("Option2");
    setArrayIndex(no_, index);
    // A button becoming chosen, by a click or by the program, runs the pair's rule.
    connect(yes_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit chosen(true);
    });
    connect(no_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit chosen(false);
    });
}

void OptionPair::choose(bool yesChosen) {
    (yesChosen ? yes_ : no_)->setChecked(true);
}

bool OptionPair::yesChosen() const {
    return yes_->isChecked();
}

void setEditMenuEnabled(AppContext& app, bool enabled) {
    if (app.commandStates)
        app.commandStates->setEditMenuEnabled(enabled);
}

} // namespace quellsim
