// After a file is picked in a window's file picker, by a double click or by Enter, the focus is on
// the field that was filled (or the control after it), so that the next typing goes there: not on
// whatever row of the window lies under the mouse once the picker has folded, nor on the control
// that follows the picker's list in the window's Tab chain.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <functional>

#include "shell/file_picker.h"
#include "shell/wizard_processor_grid.h"
#include "shell_fixture.h"
#include "support/modal_script.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// A double click as a person makes it, through the window: the first click picks and folds the
// picker or grid, which drops down over its window, and the second click lands on what the window
// under it shows there by then.
void doubleClickThroughWindow(QWidget* target, QPoint at) {
    QWidget* window = target->window();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QPointF local = target->mapTo(window, at);
    const QPointF global = target->mapToGlobal(at);
    const int gap = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 4;
    int time = QTest::lastMouseTimestamp + 10000;
    auto button = [&](QEvent::Type type, Qt::MouseButtons held) {
        qt_handleMouseEvent(handle, local, global, held, Qt::LeftButton, type, Qt::NoModifier, time);
        time += 1;
    };
    button(QEvent::MouseButtonPress, Qt::LeftButton);
    button(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
    if (!window->isVisible() && window->parentWidget()) {
        window = window->parentWidget()->window();
        handle = window->windowHandle();
        local = window->mapFromGlobal(global);
    }
    time += gap;
    button(QEvent::MouseButtonPress, Qt::LeftButton);
    button(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
    QTest::lastMouseTimestamp = time + 10000;
}

struct Case {
    const char* menu;    // the menu item that opens the window
    const char* window;  // its name
    bool modal;          // it runs modal
    const char* button;  // the S button that opens the picker
    int buttonIndex;     // its index in its array, -1 for none
    const char* field;   // the field the pick fills
    int fieldIndex;      // its index, -1 for none
    const char* after;   // the control after it that may take the focus instead, or null
    const char* pattern; // the kind of file the picker lists
};

const Case kCases[] = {
    {"mnmrun", "smultiru", true, "fileptr", 2, "mcnames", 2, nullptr, "sim"},
    {"mnumi", "multiim", false, "infptr", 0, "inpimage", 0, nullptr, "sim"},
    {"mnumi", "multiim", false, "outfptr", 1, "outpimage", 1, nullptr, "sim"},
    {"mnuwiz", "runwizard", false, "fileptr", -1, "basename", -1, nullptr, "sim"},
    {"mnmiwiz", "mirunwiz1", false, "infptr", 0, "inpimage", 0, nullptr, "sim"},
    {"mnextract", "extract", false, "kpxin", -1, "kpxinf", -1, nullptr, "txt"},
    {"mnbuild", "build2", false, "cpureport", -1, "cputext", -1, "xreport", "RPT"},
    {"mnmerge", "merge", false, "fileptr", 3, "mcnames", 3, nullptr, "sim"},
};

class PickerFocusTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        folder = root / "files";
        std::filesystem::create_directories(folder);
        // Enough names that the one picked lies low in the list, over other rows of the window.
        for (const char* kind : {"sim", "txt", "RPT"})
            for (const char* name : {"a", "b", "c", "d", "e", "f"})
                writeFile(folder / (std::string(name) + "." + kind), "");
        startMaximised();
    }
    void TearDown() override {
        hideOtherWindows();
        ShellTest::TearDown();
    }

    static QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QWidget* c : w->findChildren<QWidget*>(name))
                if (c->isVisible())
                    return c;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    // Opens the case's window (answering it from inside when it runs modal) and runs `inside`.
    void withWindow(const Case& c, const std::function<void(QWidget*)>& inside) {
        if (c.modal) {
            ModalScript script;
            script.answers[c.window] = [&](QWidget* w) {
                inside(w);
                w->close();
            };
            action(c.menu)->trigger();
            EXPECT_EQ(script.seen, std::vector<QString>{c.window});
            return;
        }
        action(c.menu)->trigger();
        QApplication::processEvents();
        QWidget* w = shownWindow(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        inside(w);
        w->window()->hide();
    }

    std::filesystem::path folder;
};

// The focus after a pick by `gesture` ("double" or "enter") in each window, and what a person
// typing next would see: the field with the name picked, none of it selected.
TEST_F(PickerFocusTest, APickLeavesTheFocusOnTheFieldItFilled) {
    for (const char* gesture : {"double", "enter"}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.window) + " " + c.button + " by " + gesture);
            withWindow(c, [&](QWidget* w) {
                QApplication::setActiveWindow(w->window());
                auto* s = named<QPushButton>(w, c.button, c.buttonIndex);
                auto* field = named<QLineEdit>(w, c.field, c.fieldIndex);
                ASSERT_TRUE(s && field);
                QApplication::processEvents();
                const QSize before = w->window()->size();
                QTest::mouseClick(s, Qt::LeftButton);
                FilePicker* picker = w->findChild<FilePicker*>();
                ASSERT_TRUE(picker && picker->isVisible());
                ASSERT_TRUE(picker->setFolderPath(QString::fromStdString(folder.string())));
                picker->setFilePattern("*." + QString(c.pattern));
                QApplication::processEvents();
                QListWidget* files = picker->fileList();
                ASSERT_EQ(files->count(), 6);
                const int row = 4;
                if (std::string(gesture) == "double") {
                    doubleClickThroughWindow(files->viewport(),
                                             files->visualItemRect(files->item(row)).center());
                } else {
                    files->setFocus(Qt::OtherFocusReason);
                    files->setCurrentRow(row);
                    QTest::keyClick(files, Qt::Key_Return);
                    QApplication::processEvents();
                }
                EXPECT_FALSE(picker->isVisible());
                EXPECT_TRUE(field->text().endsWith(files->item(row)->text())) << field->text().toStdString();
                QWidget* focus = QApplication::focusWidget();
                const QWidget* after = c.after ? named<QWidget>(w, c.after) : nullptr;
                EXPECT_TRUE(focus == field || (after && focus == after))
                    << "the focus is on " << (focus ? focus->objectName().toStdString() : "nothing");
                EXPECT_FALSE(field->hasSelectedText()) << field->selectedText().toStdString();
                // The window keeps its size through the gesture.
                if (!w->window()->isMaximized()) {
                    EXPECT_EQ(w->window()->size(), before);
                }
            });
        }
    }
}

// Every mouse press or double click that reaches a widget outside `inside`.
class StrayPresses : public QObject {
  public:
    explicit StrayPresses(QWidget* inside) : inside_(inside) { qApp->installEventFilter(this); }
    ~StrayPresses() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && w != inside_ &&
            !inside_->isAncestorOf(w))
            seen.push_back(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
        return false;
    }
    std::vector<QString> seen;

  private:
    QWidget* inside_;
};

// A processor grid folds at a pick by the first click of a double click, as the picker does: the
// window keeps its size and place all along, and the double click's second click, which would land
// on the room the grid leaves, reaches nothing.
TEST_F(PickerFocusTest, ADoubleClickInAProcessorGridPicksAndTheWindowWaitsForItsSecondClick) {
    struct GridCase {
        const char* menu;
        const char* window;
        int buttonIndex; // of the "S" button, -1 for none
        const char* field;
    };
    const GridCase cases[] = {
        {"mnuwiz", "runwizard", 0, "cpudescr"},
        {"mnbuild", "build2", -1, "cpudescr"},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.window);
        const Case opening{c.menu,  c.window,      false,   "sel", c.buttonIndex,
                           c.field, c.buttonIndex, nullptr, ""};
        withWindow(opening, [&](QWidget* w) {
            QWidget* win = w->window();
            ASSERT_NE(win, window.get()) << "the screen has a window of its own";
            QApplication::setActiveWindow(win);
            QApplication::processEvents();
            auto* s = named<QPushButton>(w, "sel", c.buttonIndex);
            auto* field = named<QLineEdit>(w, c.field, c.buttonIndex);
            ASSERT_TRUE(s && field);
            const QSize before = win->size();
            QTest::mouseClick(s, Qt::LeftButton);
            QApplication::processEvents();
            auto* grid = w->findChild<WizardProcessorGrid*>();
            ASSERT_TRUE(grid && grid->isVisible());
            EXPECT_EQ(win->size(), before) << "the window changed its size for the grid";
            // The lowest row in sight, where the grid's room lies farthest from the fields.
            int row = grid->rowAt(grid->viewport()->height() - 2);
            if (row < 0)
                row = grid->rowCount() - 1;
            const QString picked = grid->cell(row + 1, 0);
            StrayPresses strays(grid);
            doubleClickThroughWindow(grid->viewport(), grid->visualItemRect(grid->item(row, 0)).center());
            EXPECT_FALSE(grid->isVisible());
            EXPECT_EQ(field->text().trimmed(), picked.trimmed());
            // The second click went nowhere: not to the window under the folded grid.
            EXPECT_EQ(strays.seen, std::vector<QString>{});
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            EXPECT_EQ(win->size(), before) << "the window changed its size after the double click";
        });
    }
}

} // namespace
} // namespace quellsim::test
