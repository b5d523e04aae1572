// How the definition screens' fields behave where Qt's own behaviour differs from the screens'.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "screens/screens_fixture.h"
#include "shell/field_conventions.h"
#include "shell/fieldhlp.h"
#include "support/shown_window.h"

namespace quellsim::test {
namespace {

using FieldConventionsTest = ScreensTest;

QColor textColour(QWidget* w) {
    return w->palette().color(QPalette::Text);
}

TEST_F(FieldConventionsTest, FocusTurnsTextRedAndLeavingTurnsItBlue) {
    fillAll();
    QLineEdit* totime = s1()->totime();
    EXPECT_EQ(textColour(totime), normalTextColour());
    focus(s1(), totime);
    EXPECT_EQ(textColour(totime), focusTextColour());
    QTest::keyClick(totime, Qt::Key_Tab);
    EXPECT_FALSE(totime->hasFocus());
    EXPECT_EQ(textColour(totime), normalTextColour());
    // Caption boxes are not input fields: they keep their own colours.
    EXPECT_NE(textColour(child(s1(), "label1_2")), normalTextColour());
}

// Without a window manager the focus moving to a field of another window reaches the old
// field as a window change; it must still lose its red, so only the focused field is red.
TEST_F(FieldConventionsTest, OnlyTheFieldWithTheFocusIsRedAcrossWindows) {
    fillAll();
    fillLpars(app.model, 3);
    FillLparScreenPage(app, 1);
    QLineEdit* totime = s1()->totime();
    QLineEdit* weight = child<QLineEdit>(s3(), "lpwt_1");
    focus(s1(), totime);
    focus(s3(), weight);
    ASSERT_TRUE(weight->hasFocus());
    EXPECT_EQ(textColour(weight), focusTextColour());
    EXPECT_EQ(textColour(totime), normalTextColour());
    // And back: the field that has the focus again is red again.
    focus(s1(), totime);
    EXPECT_EQ(textColour(totime), focusTextColour());
    EXPECT_EQ(textColour(weight), normalTextColour());
}

TEST_F(FieldConventionsTest, EnterStaysInTheFieldAndPressesAFocusedButton) {
    fillAll();
    fillLpars(app.model, 3);
    FillLparScreenPage(app, 1);
    QLineEdit* weight = child<QLineEdit>(s3(), "lpwt_1");
    focus(s3(), weight);
    const QString before = weight->text();
    QTest::keyClick(weight, Qt::Key_Return);
    EXPECT_EQ(weight->text(), before);
    EXPECT_TRUE(weight->hasFocus());

    // Enter on the Repeat button of row 1 repeats LPAR 2.
    QPushButton* repeat = child<QPushButton>(s3(), "lprep_1");
    focus(s3(), repeat);
    QTest::keyClick(repeat, Qt::Key_Return);
    EXPECT_EQ(app.model.configuration.lparRows, 4);
    EXPECT_EQ(app.model.lpars[3].name, "LP2");
    // Held down, it presses the button once: its repeats add no row.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(repeat, &held);
    }
    EXPECT_EQ(app.model.configuration.lparRows, 4);
}

TEST_F(FieldConventionsTest, KeyPressMarkingAgainstChangeMarking) {
    fillAll();
    struct Case {
        const char* field;
        int key;
        bool marks;
    } cases[] = {
        {"TOTIME", Qt::Key_Return, true},    // marks on every key typed, Enter included
        {"INTERVAL", Qt::Key_Return, false}, // marks on a change only
        {"INTERVAL", Qt::Key_Left, false},   {"INTERVAL", Qt::Key_Backspace, true},
        {"CPUSPEED", Qt::Key_Left, false}, // an arrow types nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        app.model.changed = 0;
        QLineEdit* field = child<QLineEdit>(s1(), c.field);
        focus(s1(), field);
        QTest::keyClick(field, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(field->hasFocus(), true);
        EXPECT_EQ(app.model.changed, c.marks ? 1 : 0);
    }
}

TEST_F(FieldConventionsTest, ProgramWritesRunChangeButAComboListChoiceDoesNot) {
    fillAll();
    s1()->titleField()->setText("Another title");
    EXPECT_EQ(app.model.changed, 1);
    app.model.changed = 0;
    s1()->numwkl()->setCurrentIndex(7);
    EXPECT_EQ(s1()->numwkl()->currentText(), "8");
    EXPECT_EQ(app.model.changed, 0);
}

TEST_F(FieldConventionsTest, AProgramChoiceOfAnOptionButtonRunsItsClickRule) {
    fillAll();
    int uncapped = 0;
    QObject::connect(s3(), &Screen3s::firstRowUncapped, [&] { ++uncapped; });
    app.model.lpars[1].capped = "N";
    FillLparScreenPage(app, 1);
    EXPECT_EQ(uncapped, 1);
    EXPECT_EQ(app.model.changed, 1);
    EXPECT_FALSE(child<QRadioButton>(s3(), "Option1_0")->isChecked());
    // "N" in another row is not mirrored.
    app.model.lpars[2].capped = "N";
    FillLparScreenPage(app, 1);
    EXPECT_EQ(uncapped, 1);
}

TEST_F(FieldConventionsTest, AModalWindowTakingTheFocusIsNoLostFocus) {
    fillAll();
    QComboBox* cpus = s1()->numcpus();
    focus(s1(), cpus);
    cpus->setEditText("70");
    f1Lines(s1(), cpus);
    // The count rule of leaving the box has not run, and the box is still drawn focused.
    EXPECT_EQ(cpus->currentText(), "70");
    EXPECT_EQ(cpus->lineEdit()->palette().color(QPalette::Text), focusTextColour());
    QTest::keyClick(cpus, Qt::Key_Tab);
    EXPECT_EQ(cpus->currentText(), "64");
}

TEST_F(FieldConventionsTest, AMenuTakingTheFocusIsNoLostFocus) {
    fillAll();
    QComboBox* lpars = s1()->numlpars();
    focus(s1(), lpars);
    lpars->setEditText("75");
    QMenu menu;
    menu.addAction("Configuration");
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    menu.close();
    QApplication::processEvents();
    EXPECT_EQ(lpars->currentText(), "75");
    EXPECT_EQ(app.model.configuration.lparRows, 3);
}

TEST_F(FieldConventionsTest, EachHelpShowsOnlyItsOwnFieldsLines) {
    fillAll();
    const auto first = f1Lines(s1(), s1()->titleField());
    EXPECT_EQ(first, (std::vector<std::string>{"Field Name =>TITLE FOR THIS RUN", " ",
                                               "Description => Descriptive Title for this Model"}));
    const auto second = f1Lines(s1(), s1()->interval());
    EXPECT_EQ(second, (std::vector<std::string>{
                          "Field Name =>TIME INTERVAL", " ",
                          "Description => The smallest increment of time used by the simulator"}));
    // The help changes neither the text nor the focus.
    EXPECT_TRUE(s1()->interval()->hasFocus());
    EXPECT_EQ(s1()->interval()->text(), "0.0050");
}

TEST_F(FieldConventionsTest, TheCloseBoxRunsTheQuitCommandAndTheWindowStays) {
    fillAll();
    int quits = 0;
    app.quitProgram = [&] { ++quits; };
    s2()->show();
    s2()->close();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(s2()->isVisible());
}

TEST_F(FieldConventionsTest, ExpandedTabMakesCaptionBoxesTabStops) {
    fillAll();
    QWidget* caption = child(s1(), "label1_3");
    QWidget* rowNumber = child(s2(), "wklnum_0");
    QWidget* lparNumber = child(s3(), "LPNUM_0");
    for (bool on : {true, false}) {
        applyExpandedTab(app, on);
        for (QWidget* w : {caption, rowNumber, lparNumber})
            EXPECT_EQ((w->focusPolicy() & Qt::TabFocus) != 0, on) << w->objectName().toStdString();
    }
}

} // namespace
} // namespace quellsim::test

namespace quellsim::test {
namespace {

// A window that comes up is ready to type: the focus on its first field (a caption box, a button
// and a disabled field before it do not count), that field's whole text selected, so that a key
// typed replaces it. A window without a field leaves the focus where it is.
TEST(StartOnFirstField, TheFirstFieldsWholeTextIsSelected) {
    enum class First { Text, Combo, Spin, None };
    for (First kind : {First::Text, First::Combo, First::Spin, First::None}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* caption = new QLineEdit("Caption:");
        caption->setReadOnly(true);
        layout->addWidget(caption);
        auto* button = new QPushButton("S");
        layout->addWidget(button);
        auto* disabled = new QLineEdit("off");
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        QWidget* first = nullptr;
        QLineEdit* typedIn = nullptr;
        switch (kind) {
        case First::Text:
            typedIn = new QLineEdit("12.5");
            first = typedIn;
            break;
        case First::Combo: {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            combo->setEditText("12.5");
            typedIn = combo->lineEdit();
            first = combo;
            break;
        }
        case First::Spin: {
            auto* spin = new QDoubleSpinBox;
            spin->setDecimals(1);
            spin->setValue(12.5);
            typedIn = spin->findChild<QLineEdit*>();
            first = spin;
            break;
        }
        case First::None:
            break;
        }
        QLineEdit* later = first ? new QLineEdit("later") : nullptr;
        if (first) {
            layout->addWidget(first);
            layout->addWidget(later);
        }
        window.show();
        ASSERT_TRUE(makeActive(&window));
        button->setFocus();

        EXPECT_EQ(startOnFirstField(&window), first);
        if (!first) {
            EXPECT_TRUE(button->hasFocus());
            continue;
        }
        ASSERT_NE(typedIn, nullptr);
        EXPECT_TRUE(first->hasFocus());
        EXPECT_EQ(typedIn->selectedText(), typedIn->text());
        QTest::keyClicks(QApplication::focusWidget(), "7");
        EXPECT_EQ(typedIn->text().toStdString(), "7");
        EXPECT_EQ(later->text().toStdString(), "later");
    }
}

// A group of option buttons takes the focus on its chosen option, wherever the toolkit would put
// it (on the group's first option, or on the one that had the focus last): as its window comes up,
// and as Tab or Shift+Tab comes into it, also after the program chose another option. Space meant
// to go on would otherwise choose the option with the focus. An arrow key still moves within the
// group, choosing as it moves.
TEST(OptionGroups, AGroupTakesTheFocusOnItsChosenOption) {
    useKeyboardRules();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QFrame;
    auto* groupLayout = new QVBoxLayout(group);
    QRadioButton* options[3];
    for (int i = 0; i < 3; ++i) {
        options[i] = new QRadioButton(QStringLiteral("Option %1").arg(i));
        groupLayout->addWidget(options[i]);
    }
    auto* edit = new QLineEdit("name");
    auto* button = new QPushButton("OK");
    layout->addWidget(group);
    layout->addWidget(edit);
    layout->addWidget(button);
    options[1]->setChecked(true);
    window.show();
    ASSERT_TRUE(makeActive(&window));

    EXPECT_EQ(startOnFirstField(&window), options[1]);
    EXPECT_EQ(QApplication::focusWidget(), options[1]) << "came up on another option";

    options[2]->setChecked(true);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), options[2]) << "Shift+Tab came to another option";

    options[0]->setChecked(true);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), options[0]) << "Tab came to another option";

    QTest::keyClick(options[0], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), options[1]);
    EXPECT_TRUE(options[1]->isChecked());
}

// The focus coming to the first field from another window, as that window's activation sets it,
// passes as the toolkit passes it between windows: the field of the other window keeps its
// selection (it is there again when that window comes back) and runs no leaving rule. Coming from
// a field of the same window, that field is left: its leaving rule runs.
TEST(StartOnFirstField, TheFocusFromAnotherWindowPassesAsBetweenWindows) {
    for (bool sameWindow : {false, true}) {
        SCOPED_TRACE(sameWindow ? "same window" : "another window");
        QWidget other, window;
        auto* otherLayout = new QVBoxLayout(&other);
        auto* factor = new QLineEdit("1.00");
        otherLayout->addWidget(factor);
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit("first");
        auto* later = new QLineEdit("later");
        layout->addWidget(first);
        layout->addWidget(later);
        QLineEdit* left = sameWindow ? later : factor;
        int leavingRules = 0;
        QObject::connect(FieldConventions::attach(left), &FieldConventions::lostFocus,
                         [&] { ++leavingRules; });
        other.show();
        window.show();
        ASSERT_TRUE(makeActive(sameWindow ? &window : &other));
        left->setFocus();
        left->selectAll();
        ASSERT_TRUE(left->hasFocus());
        // The window comes up: ready to type as its activation arrives.
        struct Filter : QObject {
            QWidget* w;
            explicit Filter(QWidget* target) : w(target) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::WindowActivate)
                    startOnFirstField(w);
                return false;
            }
        } filter(&window);
        window.installEventFilter(&filter);
        if (sameWindow)
            startOnFirstField(&window);
        else
            ASSERT_TRUE(makeActive(&window));
        EXPECT_TRUE(first->hasFocus());
        EXPECT_EQ(leavingRules, sameWindow ? 1 : 0);
        if (!sameWindow) {
            EXPECT_EQ(factor->selectedText().toStdString(), "1.00");
        }
    }
}

// A field keeps its selected text through a menu command given by its keys (Alt and the letter of a
// menu, then the letter of its item; or Alt, then Return on the menu bar's item), which pass the
// focus to the menu bar, where the toolkit's field drops its selection: the same part selected, the
// cursor at the same end of it, so that the keys typed next replace what they replaced before. A
// command that wrote another text into the field while the menu bar had the focus leaves it as it
// wrote it: the selection was of a text no longer there.
TEST(SelectionThroughMenus, AFieldKeepsItsSelectionThroughACommandByKeysUnlessItsTextChanged) {
    useKeyboardRules();
    const struct Case {
        const char* what;
        bool inMenu;         // the command is an item of a menu; else an item of the menu bar
        int start, length;   // the selection made; a negative length selects backwards (Shift+Home)
        const char* written; // what the command writes into the field; null: nothing
        int cursor;          // where the cursor stands after the command
    } cases[] = {
        {"selected forwards, a menu's item", true, 2, 4, nullptr, 6},
        {"selected backwards, a menu's item", true, 6, -4, nullptr, 2},
        {"selected forwards, the menu bar's item", false, 2, 4, nullptr, 6},
        {"selected backwards, the menu bar's item", false, 6, -4, nullptr, 2},
        {"written into by the menu bar's item", false, 2, 4, "125.0000", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow window;
        auto* field = new QLineEdit("1.2500");
        window.setCentralWidget(field);
        const auto command = [&] {
            if (c.written)
                field->setText(c.written);
        };
        QMenu* menu = nullptr;
        if (c.inMenu) {
            menu = window.menuBar()->addMenu("&Figures");
            menu->addAction("&Scale", command);
        } else {
            QObject::connect(window.menuBar()->addAction("&Scale"), &QAction::triggered, command);
        }
        std::vector<Qt::FocusReason> left;
        struct Filter : QObject {
            std::vector<Qt::FocusReason>& reasons;
            explicit Filter(std::vector<Qt::FocusReason>& r) : reasons(r) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::FocusOut)
                    reasons.push_back(static_cast<QFocusEvent*>(e)->reason());
                return false;
            }
        } filter(left);
        field->installEventFilter(&filter);
        window.show();
        ASSERT_TRUE(makeActive(&window));
        field->setFocus();
        field->setSelection(c.start, c.length);

        if (menu) {
            QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }))
                << "the menu did not open";
            QTest::keyClick(menu, Qt::Key_S);
        } else {
            QTest::keyClick(field, Qt::Key_Alt);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.menuBar()->hasFocus(); }))
                << "Alt did not take the keys to the menu bar";
            QTest::keyClick(window.menuBar(), Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget() && field->hasFocus(); }))
            << "the command did not end in the field";
        // The keys took the focus to the menu bar, which drops the field's selection.
        ASSERT_NE(std::find(left.begin(), left.end(), Qt::MenuBarFocusReason), left.end());

        EXPECT_EQ(field->text().toStdString(), c.written ? c.written : "1.2500");
        if (c.written) {
            EXPECT_EQ(field->selectedText().toStdString(), "")
                << "the text written came back selected in part";
        } else {
            EXPECT_EQ(field->selectedText().toStdString(), "2500");
        }
        EXPECT_EQ(field->cursorPosition(), c.cursor);
    }
}

// Enter on a focused button presses it once for each time the key goes down: held down, its repeats
// press nothing more, whether the toolkit marks them as repeats or they come as the X server sends
// them (a release and a press at one moment, from the keyboard, once the key has been down a while);
// a key typed again, by the keyboard or by a program, presses it again.
TEST(HeldKeys, AKeyHeldDownPressesOnceAndAKeyTypedAgainPressesAgain) {
    useKeyboardRules();
    struct Event {
        QEvent::Type type;
        quint64 at;
        bool marked;
    };
    constexpr auto down = QEvent::KeyPress;
    constexpr auto up = QEvent::KeyRelease;
    const struct Case {
        const char* what;
        quint32 keyboardCode; // 0: typed by a program through the toolkit
        std::vector<Event> events;
        int presses;
    } cases[] = {
        {"held down, the repeats unmarked",
         9,
         {{down, 1000, false},
          {up, 1660, false},
          {down, 1660, false},
          {up, 1700, false},
          {down, 1700, false},
          {up, 1720, false}},
         1},
        {"held down, the repeats marked",
         9,
         {{down, 1000, false},
          {up, 1660, true},
          {down, 1660, true},
          {up, 1700, true},
          {down, 1700, true},
          {up, 1720, false}},
         1},
        {"typed twice through the X server within a moment",
         9,
         {{down, 1000, false}, {up, 1000, false}, {down, 1000, false}, {up, 1001, false}},
         2},
        {"typed again by a program at the moment of the release, long after the first",
         0,
         {{down, 1000, false}, {up, 1500, false}, {down, 1500, false}, {up, 1501, false}},
         2},
    };
    quint64 from = 10000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton("Run");
        layout->addWidget(button);
        int presses = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });
        window.show();
        ASSERT_TRUE(makeActive(&window));
        button->setFocus();
        for (const Event& e : c.events) {
            QKeyEvent key(e.type, Qt::Key_Return, Qt::NoModifier, c.keyboardCode, 0, 0, "\r", e.marked);
            key.setTimestamp(from + e.at);
            QSpontaneKeyEvent::setSpontaneous(&key);
            QApplication::sendEvent(window.windowHandle(), &key);
        }
        from += 1000000;
        EXPECT_EQ(presses, c.presses);
    }
}

// Escape presses the button its window names its Cancel, whatever the button says, and no other
// button that says "Cancel".
TEST(EscapeInAWindow, PressesTheCancelTheWindowNamesNotACaption) {
    useKeyboardRules();
    Fieldhlp window;
    auto* named = window.findChild<QPushButton*>("helpquit");
    ASSERT_NE(named, nullptr);
    named->setText("Close");
    auto* saysCancel = new QPushButton("Cancel", &window);
    saysCancel->show();
    window.show();
    ASSERT_TRUE(makeActive(&window));
    ASSERT_EQ(cancelButtonOf(&window), named);
    int namedClicks = 0;
    int captionClicks = 0;
    QObject::connect(named, &QPushButton::clicked, [&] { ++namedClicks; });
    QObject::connect(saysCancel, &QPushButton::clicked, [&] { ++captionClicks; });
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(namedClicks, 1);
    EXPECT_EQ(captionClicks, 0);
}

TEST(FieldHelpWindow, ListsEachLineAndEnterClosesIt) {
    bool closedByEnter = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Fieldhlp*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Help Screen");
        ASSERT_EQ(dialog->helpbox()->count(), 3);
        EXPECT_EQ(dialog->helpbox()->item(2)->text(),
                  "Description => a line longer than the list is wide, kept whole");
        QTest::keyClick(dialog, Qt::Key_Return);
        closedByEnter = !dialog->isVisible();
    });
    ShowFieldHelp({"Field Name => X", " ", "Description => a line longer than the list is wide, kept whole"});
    EXPECT_TRUE(closedByEnter);
}

} // namespace
} // namespace quellsim::test
