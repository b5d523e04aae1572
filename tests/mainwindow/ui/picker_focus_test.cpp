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
#include "shell_fixture.h"
#include "support/modal_script.h"
#include "support/widget_lookup.h"

namespace quellsim::test {
namespace {

// A double click as a person makes it, through the window: the first click picks and folds the
// picker, the window lays itself out again before the second click comes, which lands on what
// the window shows there by then.
void doubleClickThroughWindow(QWidget* target, QPoint at) {
    QWindow* handle = target->window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF local = target->mapTo(target->window(), at);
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
                // The room the window took for the picker is given back once the gesture is over.
                if (!w->window()->isMaximized()) {
                    EXPECT_EQ(w->window()->size(), before);
                }
            });
        }
    }
}

} // namespace
} // namespace quellsim::test
