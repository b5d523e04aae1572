#pragma once
// The behaviour every input field and button of the definition screens shares: red text while
// a field has the focus and blue otherwise, greyed while it is switched off, Enter never reaching a
// field (and pressing a focused button), F1 showing the field's help lines, and focus events that
// ignore menus and modal windows taking the focus for a moment. Screens attach it to plain Qt
// widgets and connect their own rules to its signals.

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quellsim {

struct AppContext;
using HelpLines = std::vector<std::string>;

// Toolkit colours of the definition screens (written as the toolkit's BGR integers 255 and
// 16711680 in the screen designs).
inline QColor focusTextColour() {
    return QColor(255, 0, 0);
}
inline QColor normalTextColour() {
    return QColor(0, 0, 255);
}
inline QColor labelGrey() {
    return QColor(224, 224, 224);
}
// A field switched off is greyed: this text on the window's grey (labelGrey), dark enough that the
// figures it keeps can still be read.
inline QColor switchedOffTextColour() {
    return QColor(128, 128, 128);
}

class FocusColours;

class FieldConventions : public QObject {
    Q_OBJECT
  public:
    // Gives w the shared behaviour. help, when set, supplies the F1 lines; app supplies the scale
    // of the help window and may be null.
    static FieldConventions* attach(QWidget* w, std::function<HelpLines()> help = {},
                                    const AppContext* app = nullptr);
    // The conventions attached to w, or null.
    static FieldConventions* of(const QWidget* w);

    void setHelp(std::function<HelpLines()> help) { help_ = std::move(help); }
    // A row of a table screen that is selected shows reversed: blue behind text in the window
    // colour. The focus still turns the text red.
    void setRowSelected(bool selected);
    bool rowSelected() const;
    bool hasFieldFocus() const { return focused_; }

  signals:
    void gotFocus();
    void lostFocus();       // after the text has turned blue
    void keyPress(int key); // a key that types a character, Enter included (it is then dropped)
    void keyDown(int key);  // every key pressed, F1 and the arrows included
    void keyUp(int key);    // a key coming up, once for a key held down
    void clicked();         // a mouse press on the widget

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FieldConventions(QWidget* w, std::function<HelpLines()> help, const AppContext* app);

    QWidget* widget_;
    std::function<HelpLines()> help_;
    const AppContext* app_;
    bool focused_ = false;
    FocusColours* colours_;
};

// Gives a text field or an editable combo box of any other window of the program (a tool, a run or
// report window, a dialog) the colours of the fields of the definition screens: red while it has the
// focus, blue otherwise, greyed while switched off. Only the colours: the window keeps its own rules
// for Enter, F1 and the focus. A field that has the conventions has them already.
void useFocusColours(QWidget* field);

// A text field of a definition screen. maxLength limits typing only: a text the program writes
// may be longer, and then the user can shorten it but not lengthen it. Numeric fields are
// right-aligned.
QLineEdit* makeTextField(QWidget* parent, const QString& name, int maxLength, bool numeric, int index = -1);

// A screen window's own look: the grey of the labels behind every control, and the program's
// font size (applyProgramFont).
void applyScreenLook(QWidget* screen, const AppContext& app);

// The program's font size on a window once the screen scale has set one (0 leaves the
// platform's font); the window's controls take it from there.
void applyProgramFont(QWidget* window, const AppContext& app);

QPushButton* makeScreenButton(QWidget* parent, const QString& name, const QString& caption, int index = -1);
// The keyboard rules of every window of the program, installed once for the application (the
// main window and every screen button ask for them): Enter on a focused push or tool button
// presses that button as Space does, never the window's default button; Escape does what a
// window's Cancel does (the button the window names, setCancelButton), and nothing in a window
// without one, but for folding an open picker or grid (which keeps the key); every window of the
// program comes up ready to type each time it is shown (startOnFirstField), and a window of the
// toolkit's own (a file or print dialog) shown with its focus due on a button opens with the focus
// on its first field instead. A group of option buttons takes the focus on its chosen option, as
// its window comes up and as Tab or Shift+Tab comes into it. A key held down acts once, in the window
// where it went down: its repeats, and its release, reach no other window (the window behind one
// that the key closed, the window of a drop-down it folded), and there they come marked as repeats,
// also those the window system sends unmarked, so that a control acting on a key's coming up (a
// check box, a button, a grid's row) acts as the key comes up at the end of the hold. A field whose
// text was selected still has it selected after a menu command, given by its keys or with the pointer.
// A window that closes with the keys hands them back to the window the person came from
// (shell/window_keys.h).
void useKeyboardRules();
// Names `button` the Cancel of its window, as QPushButton::setDefault names the default button:
// Escape presses the button named, whatever its caption says. Every window with a Cancel names it.
void setCancelButton(QPushButton* button);
// The Cancel `window` names, where it is shown and enabled (the one Escape presses); else null.
QPushButton* cancelButtonOf(const QWidget* window);
// Whether `key` repeats a key held down, as the toolkit marks it, or the keyboard rules where the
// toolkit did not (useKeyboardRules). A held key acts once: a rule that acts on a key press (a
// button's Enter, Escape's Cancel) or on its coming up leaves its repeats alone.
bool isHeldKeyRepeat(const QKeyEvent* key);
// A window whose own rules give Escape a meaning other than its Cancel's (the multiplication
// dialogs hide, keeping what they hold; the workload type dialog gives it none): the key is left to
// the window's own handling.
void keepOwnEscape(QWidget* window);

// A control a person types or chooses in: an editable text field, a combo box, a spin box or an
// option button (Y/N pairs and check boxes); not a button, a caption box or a list.
bool isField(const QWidget* w);
// The first field of `container` in the Tab order (an editable text field, a combo box, an option
// button) that can take the focus once the container is shown; null when it has none.
QWidget* firstField(QWidget* container);
// A window of the program's own, as against one of the toolkit's dialogs (file, print, progress,
// message boxes), which keep the focus their own design gives them.
bool isProgramWindow(const QWidget* window);
// Makes a window or screen that comes up ready to type: the focus on its first field, with the
// field's whole text selected, so that the keys typed at once replace the text rather than add
// to it; where the first field is an option button of a group with another option chosen, the
// chosen one takes the focus (Space there changes nothing). Wherever the focus was left before (a
// row's field, a later page, a button) counts for nothing. A window without fields keeps the
// control it comes up with, but never a caption (which Expanded Tab mode makes a Tab stop before
// everything else): its first list or grid takes the focus then, else its first button. The
// control given the focus, or null where it stays.
QWidget* startOnFirstField(QWidget* container);
// Selects the whole text of a text field, an editable combo box or a spin box that has just taken
// the focus, so that the keys typed next replace the text rather than add to it; other controls are
// left as they are.
void selectFieldText(QWidget* field);
// A one-letter row button ("D", "R", "S") as narrow as its letter allows, so that a row of
// them leaves the room to the fields.
void makeLetterButtonNarrow(QPushButton* button);

// A column heading of a table screen: a read-only caption of one or more lines on the window's
// grey, a Tab stop only in the expanded Tab mode (single-line caption boxes come from
// shell/label_box.h).
QLabel* makeHeaderBox(QWidget* parent, const QString& name, const QString& text, int index = -1);

// A line dividing a window's parts (its title, its steps, its buttons): a thin line in the window's
// text colour across the whole width of the layout it is put in. `name` and `index` as a control
// array element's (-1 for none).
QFrame* makeDividerLine(QWidget* parent, const QString& name, int index = -1);

// The Y/N option pair of a row (`Picture1` holding `Option1` "Y" and `Option2` "N"). A choice
// by the program runs the same rule as a click: both raise chosen().
class OptionPair : public QFrame {
    Q_OBJECT
  public:
    OptionPair(QWidget* parent, int index);
    QRadioButton* yes() const { return yes_; }
    QRadioButton* no() const { return no_; }
    void choose(bool yesChosen);
    bool yesChosen() const;

  signals:
    void chosen(bool yesChosen);

  private:
    QRadioButton* yes_;
    QRadioButton* no_;
};

// Sets the index of an element of a control array: the objectName stays the array's name.
void setArrayIndex(QWidget* w, int index);

// Enables or disables the main window's Edit menu (`mnedit`); without a main window nothing changes.
void setEditMenuEnabled(AppContext& app, bool enabled);

} // namespace quellsim
