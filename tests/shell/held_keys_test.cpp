// A key held down, as the window system hands it to the program, acts once for each time it goes
// down, on every kind of control that takes it, and only in the window where it went down.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/field_conventions.h"
#include "shell/qt_user_port.h"
#include "shell/wizard_screen_parts.h"
#include "support/held_key.h"
#include "support/shown_window.h"
#include "support/space_controls.h"

namespace quellsim::test {
namespace {

// Space held down for about a second, three times over, on a check box, an option button, a push
// button, a tool button and a grid's row: each hold acts once, whether the toolkit marks the repeats
// as repeats or they come as the X server sends them (a release and a press at one moment, unmarked
// where the toolkit did not find the press waiting as it handled the release), also where the press
// of the first repeat reaches the program late: a little after its release, as a busy machine often
// hands it on, it is still the repeat's, and the hold acts as the key comes up; well after, the
// release has acted as the key's coming up. A check box held three times reads ticked, unticked,
// ticked.
TEST(HeldSpace, ActsOnceForEachHoldOnEveryKindOfControl) {
    useKeyboardRules();
    // Well within the program's wait for a repeat's press (a twentieth of a second): a press that came
    // later in fact, the machine too busy to hand it on sooner, tells nothing of where the hold acts.
    constexpr qint64 kSurelyInTime = 40;
    const struct {
        const char* what;
        bool marked;
        int firstPressLate;
        // The hold acts as the key comes up, as a control acts on a key held whose repeats are
        // marked. The release before a press that comes too late acts as the key's coming up.
        bool actsAsItComesUp;
    } ways[] = {{"the repeats unmarked", false, 0, true},
                {"the repeats marked", true, 0, true},
                {"the repeats unmarked, the first one's press 20 ms late", false, 20, true},
                {"the repeats unmarked, the first one's press late", false, 200, false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SpaceControls c;
        c.window.show();
        ASSERT_TRUE(makeActive(&c.window));
        int judged = 0;
        for (const SpaceControls::Control& control : c.controls()) {
            SCOPED_TRACE(control.name);
            control.control->setFocus();
            ASSERT_TRUE(control.control->hasFocus());
            std::vector<bool> ticks;
            for (int hold = 1; hold <= 3; ++hold) {
                HeldKey space(Qt::Key_Space, way.marked, way.firstPressLate);
                space.press(&c.window);
                space.repeat(&c.window, 15);
                if (way.actsAsItComesUp && space.firstPressLateness() < kSurelyInTime) {
                    ++judged;
                    QApplication::processEvents();
                    EXPECT_EQ(*control.acts, hold - 1) << "hold " << hold << " acted before the key came up";
                }
                space.release(&c.window);
                // The release of a key held that long may be a repeat's: it reaches the control once
                // the press that would make it one has not come.
                EXPECT_TRUE(QTest::qWaitFor([&] { return *control.acts >= hold; }, 1000))
                    << "hold " << hold << " did not act";
                QApplication::processEvents();
                EXPECT_EQ(*control.acts, hold) << "after hold " << hold;
                ticks.push_back(c.box->isChecked());
            }
            if (control.control == c.box) {
                EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
            }
            if (control.control == c.option) {
                EXPECT_TRUE(c.option->isChecked());
            }
        }
        if (way.actsAsItComesUp) {
            EXPECT_GT(judged, 0) << "no first press came within " << kSurelyInTime << " ms";
        }
    }
}

// Space pressed again a moment after it came up, sooner than a repeat's press could follow a release
// it is not at one moment with: a hold of its own, which acts as every hold does. A check box ticked
// twice so ends where it began. Tapped, and held down long enough for its release to be told from a
// repeat's, with and without repeats.
TEST(HeldSpace, PressedAgainAMomentAfterItCameUpActsAgain) {
    useKeyboardRules();
    const struct {
        const char* what;
        quint64 held; // how long each hold lasts without repeats
        int repeats;  // then its repeats
        bool marked;
    } ways[] = {{"tapped twice", 30, 0, false},
                {"held a quarter of a second twice", 250, 0, false},
                {"held with its repeats unmarked twice", 0, 15, false},
                {"held with its repeats marked twice", 0, 15, true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SpaceControls c;
        c.window.show();
        ASSERT_TRUE(makeActive(&c.window));
        for (const SpaceControls::Control& control : c.controls()) {
            SCOPED_TRACE(control.name);
            control.control->setFocus();
            ASSERT_TRUE(control.control->hasFocus());
            const bool boxBefore = c.box->isChecked();
            const auto holdOnce = [&](HeldKey& space) {
                space.press(&c.window);
                space.hold(way.held);
                if (way.repeats > 0)
                    space.repeat(&c.window, way.repeats);
                space.release(&c.window);
            };
            HeldKey first(Qt::Key_Space, way.marked);
            holdOnce(first);
            // Down again 20 ms after it came up.
            HeldKey second = first.again(20);
            holdOnce(second);
            EXPECT_TRUE(QTest::qWaitFor([&] { return *control.acts >= 2; }, 1000))
                << "the two holds acted " << *control.acts << " times";
            QApplication::processEvents();
            EXPECT_EQ(*control.acts, 2);
            if (control.control == c.box) {
                EXPECT_EQ(c.box->isChecked(), boxBefore) << "ticked twice, it does not end where it began";
            }
        }
    }
}

// The window behind a message box: a text field a letter or Backspace would change, and a check box
// that passes Enter on to the window, where the window's default button takes it.
struct WindowBehind {
    QDialog window;
    QLineEdit* field = nullptr;
    QCheckBox* box = nullptr;
    QPushButton* ok = nullptr;
    int okClicks = 0;

    WindowBehind() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit("SYSA");
        box = new QCheckBox("Graph");
        ok = new QPushButton("OK");
        for (QWidget* w : std::initializer_list<QWidget*>{field, box, ok})
            layout->addWidget(w);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
    }
};

// A key held down whose first press answers a message box: the box goes, and the repeats and the
// release the window system then hands to the window behind it go nowhere, marked as repeats or
// not. A letter held there would type on, Backspace delete on, and Enter press the window's default
// button with each repeat: none of the rules there that leave a repeat alone (Escape's, a button's
// Enter) stands between those keys and the window.
TEST(HeldKeyOnAMessageBox, TheWindowBehindTheBoxItClosedDoesNothing) {
    useKeyboardRules();
    const struct Case {
        const char* what;
        Qt::Key key;
        bool onField; // the focus behind on the text field, else on the check box
        Answer answer;
    } cases[] = {
        {"a letter answering the box, a text field behind", Qt::Key_N, true, Answer::No},
        {"Backspace answering the box, a text field behind", Qt::Key_Backspace, true, Answer::No},
        {"Enter pressing the box's default button, a default button behind", Qt::Key_Return, false,
         Answer::Yes},
    };
    for (const Case& c : cases)
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (marked ? ", the repeats marked" : ", the repeats unmarked"));
            WindowBehind behind;
            behind.window.show();
            ASSERT_TRUE(makeActive(&behind.window));
            QWidget* focus = c.onField ? static_cast<QWidget*>(behind.field) : behind.box;
            focus->setFocus();
            behind.field->deselect();
            behind.field->end(false);
            ASSERT_TRUE(focus->hasFocus());
            HeldKey held(c.key, marked);
            bool boxCame = false;
            bool boxWent = false;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr) << "no message box came up";
                boxCame = true;
                // The box answered by Backspace as by its No button, a stand-in for any key a window
                // closes on.
                struct AnswersBackspace : QObject {
                    QMessageBox* box;
                    explicit AnswersBackspace(QMessageBox* b) : box(b) {}
                    bool eventFilter(QObject*, QEvent* e) override {
                        if (e->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
                            box->button(QMessageBox::No)->click();
                            return true;
                        }
                        return false;
                    }
                } answers(box);
                if (QWidget* boxFocus = box->focusWidget())
                    boxFocus->installEventFilter(&answers);
                held.press(box);
                // A letter presses its button after the moment a press shows.
                boxWent = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
            });
            QtUserPort port(&behind.window);
            const Answer answer = port.message("Replace?", "Replace the file?", MessageButtons::YesNo);
            ASSERT_TRUE(boxCame);
            ASSERT_TRUE(boxWent) << "the key's first press did not answer the box";
            EXPECT_EQ(answer, c.answer);
            // The key held on: the window system now hands its repeats to the window behind.
            held.repeat(&behind.window, 15);
            held.release(&behind.window);
            QApplication::processEvents();
            EXPECT_EQ(behind.field->text().toStdString(), "SYSA");
            EXPECT_EQ(behind.okClicks, 0);
            EXPECT_FALSE(behind.box->isChecked());
        }
}

// Space going down on a message box that goes at once (a stand-in for any key a window closes on as
// it goes down) comes up in the window behind it, on a grid that picks a row as Space comes up, as the
// processor grids do: the grid picks nothing, the key having gone down in another window. Tapped, and
// held with its repeats marked or not.
TEST(HeldKeyOnAMessageBox, ItsComingUpInTheWindowBehindPicksNothing) {
    useKeyboardRules();
    const struct {
        const char* what;
        int repeats;
        bool marked;
    } ways[] = {{"tapped", 0, false},
                {"held, the repeats unmarked", 15, false},
                {"held, the repeats marked", 15, true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SpaceControls behind;
        behind.window.show();
        ASSERT_TRUE(makeActive(&behind.window));
        behind.grid->setFocus();
        ASSERT_TRUE(behind.grid->hasFocus());
        HeldKey space(Qt::Key_Space, way.marked);
        bool boxWent = false;
        // The key goes down once the box is up.
        QTimer boxUp;
        boxUp.setInterval(5);
        QObject::connect(&boxUp, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxUp.stop();
            // Whichever of its controls has the focus (none yet, where the box is not yet active).
            struct AnswersSpace : QObject {
                QMessageBox* box;
                explicit AnswersSpace(QMessageBox* b) : box(b) { qApp->installEventFilter(this); }
                bool eventFilter(QObject* watched, QEvent* e) override {
                    auto* w = qobject_cast<QWidget*>(watched);
                    if (w && w->window() == box && e->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
                        box->button(QMessageBox::Ok)->click();
                        return true;
                    }
                    return false;
                }
            } answers(box);
            space.press(box);
            boxWent = QTest::qWaitFor([box] { return !box->isVisible(); }, 2000);
            if (!boxWent)
                box->reject();
        });
        boxUp.start();
        QtUserPort port(&behind.window);
        port.message("Processor", "The processor is not in the table.", MessageButtons::Ok);
        ASSERT_TRUE(boxWent) << "the key's press did not answer the box";
        // The window system now hands the key to the window behind.
        if (way.repeats > 0)
            space.repeat(&behind.window, way.repeats);
        space.release(&behind.window);
        QApplication::processEvents();
        EXPECT_EQ(behind.gridActs, 0) << "the grid behind the box picked as the key came up";
    }
}

// A window of the program with two rows of Run, Cancel and Help buttons, each naming its Cancel.
class TwoRowWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TwoRowWindow(AppContext& app) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit);
        first = addRunCancelHelpRow(this, layout, app, 0);
        second = addRunCancelHelpRow(this, layout, app, 0);
    }
    RunCancelHelpButtons first;
    RunCancelHelpButtons second;
};

// Escape presses the Cancel its window names that a person could press: where the window names two,
// the first disabled or hidden, the other.
TEST(EscapeInAWindow, PressesTheNamedCancelThatIsEnabledAndShown) {
    useKeyboardRules();
    const struct {
        const char* what;
        std::function<void(QPushButton*)> leaveOut;
    } cases[] = {{"the first disabled", [](QPushButton* b) { b->setEnabled(false); }},
                 {"the first hidden", [](QPushButton* b) { b->hide(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppContext app;
        TwoRowWindow window(app);
        window.show();
        ASSERT_TRUE(makeActive(&window));
        c.leaveOut(window.first.cancel);
        int firstClicks = 0;
        int secondClicks = 0;
        QObject::connect(window.first.cancel, &QPushButton::clicked, [&] { ++firstClicks; });
        QObject::connect(window.second.cancel, &QPushButton::clicked, [&] { ++secondClicks; });
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(firstClicks, 0);
        EXPECT_EQ(secondClicks, 1);
    }
}

} // namespace
} // namespace quellsim::test

#include "held_keys_test.moc"
