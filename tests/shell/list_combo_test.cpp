// The list of a combo box of the windows opens on the value the box shows, whatever form the
// program wrote it in or the person typed, and whatever row was picked before; opening it and
// folding it with Escape leave the box as it was, its selection included, and the keys step from
// the shown value.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "shell/list_combo.h"
#include "support/fit_checks.h"

namespace quellsim {
namespace {

enum class List { Lpars, Cpus, IntervalType };

// A shown window holding one box of the kind, with the keys, and the controls after it that the
// person may go on to: a field and two options.
struct BoxInWindow {
    explicit BoxInWindow(List list) {
        auto* layout = new QVBoxLayout(&window);
        box = list == List::Lpars  ? makeCountCombo(&window, "numlpars", 0, 60)
              : list == List::Cpus ? makeCountCombo(&window, "numcpus", 1, 64)
                                   : makeListCombo(&window, "period", {"3 Mons", "6 Mons", "Yearly"});
        layout->addWidget(box);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        for (QRadioButton*& option : options) {
            option = new QRadioButton("Option", &window);
            layout->addWidget(option);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
    }
    // The row the open list stands on, or -1 with no list open.
    int openRow() const { return box->view()->isVisible() ? box->view()->currentIndex().row() : -1; }

    QWidget window;
    QComboBox* box = nullptr;
    QLineEdit* next = nullptr;
    QRadioButton* options[2] = {};
};

std::string rowText(const QComboBox* box, int row) {
    return row < 0 ? "no row" : box->itemText(row).toStdString();
}

TEST(ListCombo, TheListOpensOnTheValueTheBoxShowsAndEscapeLeavesTheBoxAsItWas) {
    const struct {
        const char* what;
        List list;
        const char* before; // the row picked before the text came, the program's or the person's
        const char* shown;
        const char* opensOn;
    } cases[] = {
        {"a count written plainly", List::Lpars, "0", "2", "2"},
        {"a count the program wrote with a leading blank", List::Lpars, "5", " 2", "2"},
        {"the highest count", List::Lpars, "0", "60", "60"},
        {"a count above the list, typed", List::Lpars, "0", "70", "60"},
        {"a count below the list", List::Cpus, "9", "0", "1"},
        {"a fraction, taken as the program takes a count", List::Lpars, "0", "2.6", "3"},
        {"a half, to the even neighbour below", List::Lpars, "0", "2.5", "2"},
        {"a half, to the even neighbour above", List::Lpars, "0", "3.5", "4"},
        {"no number at all", List::Lpars, "9", "abc", "0"},
        {"an empty box", List::Cpus, "9", "", "1"},
        {"a choice in words", List::IntervalType, "3 Mons", "Yearly", "Yearly"},
        {"a choice in words with a blank before it", List::IntervalType, "Yearly", " 6 Mons", "6 Mons"},
        // A list of words has no nearest: it stays where it was.
        {"words the list lacks", List::IntervalType, "6 Mons", "Monthly", "6 Mons"},
    };
    const struct {
        const char* what;
        std::function<void(QComboBox*)> open;
    } openings[] = {
        {"Alt+Down", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier); }},
        {"F4", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_F4); }},
        {"a click on the arrow",
         [](QComboBox* box) {
             QStyleOptionComboBox option;
             option.initFrom(box);
             option.editable = true;
             option.subControls = QStyle::SC_All;
             QTest::mouseClick(
                 box, Qt::LeftButton, {},
                 box->style()
                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box)
                     .center());
         }},
    };
    for (const auto& c : cases)
        for (const auto& opening : openings) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(opening.what);
            BoxInWindow w(c.list);
            QComboBox* box = w.box;
            box->setCurrentIndex(box->findText(c.before));
            box->setEditText(c.shown);
            box->lineEdit()->selectAll();
            QSignalSpy boxText(box, &QComboBox::editTextChanged);
            QSignalSpy editText(box->lineEdit(), &QLineEdit::textChanged);
            QSignalSpy picks(box, &QComboBox::activated);

            opening.open(box);
            ASSERT_TRUE(box->view()->isVisible()) << "no list opened";
            EXPECT_EQ(rowText(box, w.openRow()), c.opensOn);
            EXPECT_TRUE(box->view()->selectionModel()->isSelected(box->view()->currentIndex()));
            EXPECT_EQ(box->currentText().toStdString(), c.shown) << "the open list changed the box";

            QTest::keyClick(box->view(), Qt::Key_Escape);
            EXPECT_FALSE(box->view()->isVisible());
            EXPECT_EQ(box->currentText().toStdString(), c.shown);
            EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), c.shown) << "the selection went";
            EXPECT_EQ(boxText.count() + editText.count(), 0) << "a look at the list changed the text";
            EXPECT_EQ(picks.count(), 0);
        }
}

// Sends the box a turn of the wheel by one notch, away from the person (`away`) or towards them.
void turnWheel(QComboBox* box, bool away) {
    const QPoint at = box->rect().center();
    QWheelEvent turn(at, box->mapToGlobal(at), {}, {0, away ? 120 : -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &turn);
}

// Picks the row `row` from the box's list, as a person does: the list opened, the row made current
// and Return.
void pickFromList(QComboBox* box, int row) {
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->view()->isVisible()) << "no list opened";
    box->view()->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    ASSERT_FALSE(box->view()->isVisible());
    ASSERT_EQ(box->currentIndex(), row) << "the pick did not take";
}

// Down and Return in the open list pick the value after the shown one, Up and Return the one
// before; in the folded box every key the toolkit steps with (the arrows and the page keys, with
// or without a modifier held), and the wheel, step from the shown value too, whether the program
// wrote it or the person typed it after a pick from the list. The value picked stands selected, to
// be typed over.
TEST(ListCombo, TheKeysStepFromTheShownValue) {
    enum class Where { OpenList, FoldedBox, Wheel };
    const struct {
        const char* what;
        const char* shown;
        Where where;
        Qt::Key key; // for the wheel, Down turns it towards the person, Up away
        Qt::KeyboardModifiers modifiers;
        const char* picked;
    } cases[] = {
        {"Down in the open list", " 2", Where::OpenList, Qt::Key_Down, {}, "3"},
        {"Up in the open list", " 2", Where::OpenList, Qt::Key_Up, {}, "1"},
        {"Down past the list's end", "70", Where::OpenList, Qt::Key_Down, {}, "60"},
        {"Down in the folded box", " 2", Where::FoldedBox, Qt::Key_Down, {}, "3"},
        {"Up in the folded box", "7", Where::FoldedBox, Qt::Key_Up, {}, "6"},
        {"Alt+Up in the folded box", "6", Where::FoldedBox, Qt::Key_Up, Qt::AltModifier, "5"},
        {"Shift+Up in the folded box", "6", Where::FoldedBox, Qt::Key_Up, Qt::ShiftModifier, "5"},
        {"Shift+Down in the folded box", "6", Where::FoldedBox, Qt::Key_Down, Qt::ShiftModifier, "7"},
        {"Up of the keypad in the folded box", "6", Where::FoldedBox, Qt::Key_Up, Qt::KeypadModifier, "5"},
        {"Page Up in the folded box", " 2", Where::FoldedBox, Qt::Key_PageUp, {}, "1"},
        {"Page Down in the folded box", " 2", Where::FoldedBox, Qt::Key_PageDown, {}, "3"},
        {"Alt+Page Up in the folded box", "6", Where::FoldedBox, Qt::Key_PageUp, Qt::AltModifier, "5"},
        {"Alt+Page Down in the folded box", "6", Where::FoldedBox, Qt::Key_PageDown, Qt::AltModifier, "7"},
        {"Page Down from a fraction", "2.6", Where::FoldedBox, Qt::Key_PageDown, {}, "4"},
        {"Up from a count above the list", "70", Where::FoldedBox, Qt::Key_Up, {}, "59"},
        {"the wheel turned towards the person", " 2", Where::Wheel, Qt::Key_Down, {}, "3"},
        {"the wheel turned away", "7", Where::Wheel, Qt::Key_Up, {}, "6"},
    };
    // How the value came to the box, the row last picked far from it: written by the program, or
    // typed by the person over a value picked from the list.
    const struct {
        const char* what;
        bool typed;
    } arrivals[] = {{"written by the program", false}, {"typed after a pick from the list", true}};
    for (const auto& c : cases)
        for (const auto& arrival : arrivals) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(arrival.what);
            BoxInWindow w(List::Lpars);
            QComboBox* box = w.box;
            if (arrival.typed) {
                ASSERT_NO_FATAL_FAILURE(pickFromList(box, box->findText("40")));
                ASSERT_EQ(box->lineEdit()->selectedText().toStdString(), "40") << "the pick shows unselected";
                QTest::keyClicks(box, c.shown);
            } else {
                box->setCurrentIndex(box->findText("40"));
                box->setEditText(c.shown);
            }
            ASSERT_EQ(box->currentText().toStdString(), c.shown);
            QSignalSpy picks(box, &QComboBox::activated);
            if (c.where == Where::OpenList) {
                QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
                ASSERT_TRUE(box->view()->isVisible());
                QTest::keyClick(box->view(), c.key);
                QTest::keyClick(box->view(), Qt::Key_Return);
                EXPECT_FALSE(box->view()->isVisible());
            } else if (c.where == Where::FoldedBox) {
                QTest::keyClick(box, c.key, c.modifiers);
                EXPECT_FALSE(box->view()->isVisible()) << "the key opened the list";
            } else {
                turnWheel(box, c.key == Qt::Key_Up);
            }
            EXPECT_EQ(box->currentText().toStdString(), c.picked);
            EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), c.picked)
                << "typing would not replace it";
            EXPECT_EQ(picks.count(), 1) << "a pick the window's rules do not hear of";
        }
}

// A box the person leaves shows no selection, whatever gave it its value (a typed text that names
// an item counts as a pick to the toolkit) and however they leave it, the box hidden and shown again
// by the control they went to included: a selection drawn in a box without the focus looks like the
// focus still there.
TEST(ListCombo, ABoxLeftShowsNoSelection) {
    const struct {
        const char* what;
        List list;
        const char* before; // the row picked before the person came
        std::function<void(QComboBox*)> act;
    } cases[] = {
        {"a count typed that the list holds", List::Lpars, "0",
         [](QComboBox* box) { QTest::keyClicks(box->lineEdit(), "2"); }},
        {"a count typed that the list lacks", List::Lpars, "0",
         [](QComboBox* box) { QTest::keyClicks(box->lineEdit(), "70"); }},
        {"a choice in words typed", List::IntervalType, "3 Mons",
         [](QComboBox* box) { QTest::keyClicks(box->lineEdit(), "Yearly"); }},
        {"a count picked from the list", List::Lpars, "0",
         [](QComboBox* box) {
             QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(box->view(), Qt::Key_Down);
             QTest::keyClick(box->view(), Qt::Key_Return);
         }},
        {"a count stepped to in the folded box", List::Lpars, "0",
         [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Down); }},
        {"a count stepped to by Alt+Up", List::Lpars, "0",
         [](QComboBox* box) {
             QTest::keyClicks(box->lineEdit(), "6");
             QTest::keyClick(box, Qt::Key_Up, Qt::AltModifier);
         }},
        {"a count stepped to by the wheel", List::Lpars, "0", [](QComboBox* box) { turnWheel(box, false); }},
        {"the list folded by Escape over a value selected", List::Lpars, "0",
         [](QComboBox* box) {
             QTest::keyClicks(box->lineEdit(), "2");
             box->lineEdit()->selectAll();
             QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
             QTest::keyClick(box->view(), Qt::Key_Escape);
         }},
    };
    enum class Leave { Tab, ClickOnAnOption, AnOptionThatHidesTheBoxThenOneThatShowsIt };
    const struct {
        const char* what;
        Leave how;
    } leavings[] = {
        {"Tab", Leave::Tab},
        {"a click on an option", Leave::ClickOnAnOption},
        {"a click on an option that hides the box, then one that shows it",
         Leave::AnOptionThatHidesTheBoxThenOneThatShowsIt},
    };
    for (const auto& c : cases)
        for (const auto& leaving : leavings) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(leaving.what);
            BoxInWindow w(c.list);
            QComboBox* box = w.box;
            QRadioButton* hide = w.options[0];
            QRadioButton* show = w.options[1];
            if (leaving.how == Leave::AnOptionThatHidesTheBoxThenOneThatShowsIt) {
                QObject::connect(hide, &QRadioButton::clicked, box, &QWidget::hide);
                QObject::connect(show, &QRadioButton::clicked, box, &QWidget::show);
            }
            box->setCurrentIndex(box->findText(c.before));
            box->setEditText(QString());
            c.act(box);
            ASSERT_FALSE(box->view()->isVisible());
            ASSERT_TRUE(box->hasFocus());
            // On the option's caption, where a click takes.
            const QPoint onCaption(hide->height() / 2, hide->height() / 2);
            if (leaving.how == Leave::Tab) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_TRUE(w.next->hasFocus()) << "Tab did not leave the box";
            } else {
                QTest::mouseClick(hide, Qt::LeftButton, {}, onCaption);
                ASSERT_TRUE(hide->isChecked()) << "the click missed the option";
                if (leaving.how == Leave::AnOptionThatHidesTheBoxThenOneThatShowsIt) {
                    ASSERT_FALSE(box->isVisible());
                    QTest::mouseClick(show, Qt::LeftButton, {}, onCaption);
                    ASSERT_TRUE(show->isChecked()) << "the click missed the option";
                }
                ASSERT_FALSE(box->hasFocus());
            }
            ASSERT_TRUE(box->isVisible());
            EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), "") << "the box left shows a selection";
        }
}

// A count or choice box shows each of its values whole, a count also with the blank of its sign,
// at whatever font size its window gives it: set before the box is made or after, as the screen
// scale sets the program's font size.
TEST(ListCombo, EveryValueShowsWholeAtTheFontItsWindowGives) {
    test::ShippedFont font;
    for (List list : {List::Lpars, List::Cpus, List::IntervalType})
        for (double size : {9.0, 11.25, 15.8203125, 24.0})
            for (bool fontFirst : {true, false}) {
                SCOPED_TRACE(std::to_string(size) +
                             (fontFirst ? " pt, the window's font first" : " pt, the box first"));
                QWidget window;
                QFont windowFont = window.font();
                windowFont.setPointSizeF(size);
                if (fontFirst)
                    window.setFont(windowFont);
                auto* layout = new QHBoxLayout(&window);
                QComboBox* box = list == List::Lpars ? makeCountCombo(&window, "numgr", 0, 5)
                                 : list == List::Cpus
                                     ? makeCountCombo(&window, "numcpus", 1, 64)
                                     : makeListCombo(&window, "period", {"3 Mons", "6 Mons", "Yearly"});
                layout->addWidget(box);
                layout->addStretch(1);
                if (!fontFirst)
                    window.setFont(windowFont);
                window.show();
                QApplication::processEvents();
                ASSERT_EQ(box->lineEdit()->font().pointSizeF(), size);
                EXPECT_TRUE(test::showsEveryValueWhole(box));
            }
}

} // namespace
} // namespace quellsim
