#include "shell/qt_user_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "mainwindow/ui/shell_fixture.h"
#include "run/ui/run_control.h"
#include "run/ui/srunfrmm.h"
#include "support/qt_print.h"
#include "support/widget_lookup.h"

namespace quellsim {
namespace {

TEST(QtUserPortTest, MessageBoxesShowTitleTextAndButtonsAndReturnTheAnswer) {
    struct Case {
        MessageButtons buttons;
        QMessageBox::StandardButtons shown;
        int key; // a key typed into the box, or 0 to click `click`
        QMessageBox::StandardButton click;
        Answer answer;
    } cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, 0, QMessageBox::Ok, Answer::Ok},
        {MessageButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, 0,
         QMessageBox::No, Answer::No},
        {MessageButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         Qt::Key_Escape, QMessageBox::NoButton, Answer::Cancel},
        {MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, Qt::Key_Escape, QMessageBox::NoButton,
         Answer::No},
        {MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, Qt::Key_Return, QMessageBox::NoButton,
         Answer::Yes},
    };
    QtUserPort port;
    for (const Case& c : cases) {
        QString title, text;
        QMessageBox::StandardButtons shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            shown = box->standardButtons();
            if (c.key)
                QTest::keyClick(box, static_cast<Qt::Key>(c.key));
            else
                box->button(c.click)->click();
        });
        const Answer a = port.message("File Save", "File x already exists, replace it anyway?", c.buttons);
        EXPECT_EQ(title, "File Save");
        EXPECT_EQ(text, "File x already exists, replace it anyway?");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(a, c.answer);
    }
}

// Shows a message through the port and runs `inside` on the box once it stands where it will stay;
// then presses its first button.
Answer showMessage(QtUserPort& port, const std::string& title, const std::string& text,
                   const std::function<void(QMessageBox*)>& inside) {
    bool seen = false;
    std::function<void()> poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(5, poll);
            return;
        }
        // The box settles at the next turn after it is shown.
        QTimer::singleShot(20, [&, box] {
            seen = true;
            inside(box);
            box->buttons().front()->click();
        });
    };
    QTimer::singleShot(0, poll);
    const Answer a = port.message(title, text);
    EXPECT_TRUE(seen) << "no message box came up";
    return a;
}

TEST(QtUserPortTest, TheWholeTitleAndEachLineOfTheTextAreShown) {
    // The title names a file given without its folder; the text is the system's word for the error.
    const std::string title = "ERROR OPENING <Build.Sim>";
    QtUserPort port;
    showMessage(port, title, "File not found", [&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle().toStdString(), title);
        EXPECT_EQ(box->text(), "File not found");
        // The file is named in full within the box, whatever the window manager does to the title.
        EXPECT_EQ(box->informativeText(),
                  QDir::toNativeSeparators(QDir::current().absoluteFilePath("Build.Sim")));
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)));
    });
    // Lines the screen has room for are not broken, neither between words nor within a number.
    for (const char* text :
         {"Disk Response Time for WWWWWWWW > .10 sec, replaced with .010 sec",
          "You selected at least 1 Growth Rate but 0 Time Intervals, Continue Processing?"}) {
        showMessage(port, "WARNING", text, [&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << text << " is broken";
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text)) << text;
        });
    }
    // A title that names no file adds nothing to the text.
    showMessage(port, "End Of Processing", "Processing Completed, Press OK to Continue.",
                [](QMessageBox* box) { EXPECT_TRUE(box->informativeText().isEmpty()); });
}

// A message stands over the middle of the window it speaks for wherever that window stands: one
// that is not maximised and stands off the middle of the screen, and one that grows while the box
// is up without moving, whose middle moves with its size.
TEST(QtUserPortTest, AMessageStandsOverTheMiddleOfItsWindowWhereverItStands) {
    QWidget window;
    window.setObjectName("window");
    window.setWindowTitle("Window");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // In the lower right of the screen, with room for the box and for the window to grow.
    window.setGeometry(available.left() + available.width() / 2, available.top() + available.height() / 2,
                       available.width() / 4, available.height() / 5);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_NE(window.frameGeometry().center(), available.center());
    const auto offMiddle = [&](QMessageBox* box) {
        return (box->frameGeometry().center() - window.frameGeometry().center()).manhattanLength();
    };
    QtUserPort port;
    showMessage(port, "Save", "The model was saved.", [&](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_LE(offMiddle(box), 2) << "the box stands off the middle of a window that is not maximised";
        const QPoint corner = window.pos();
        window.resize(window.width() + available.width() / 8, window.height() + available.height() / 8);
        QTest::qWait(100);
        ASSERT_EQ(window.pos(), corner);
        EXPECT_LE(offMiddle(box), 2) << "the box stays where the window's middle was before it grew";
    });
}

class MessagePlacementTest : public test::ShellTest {};

// A message at the end of a run stands over the middle of the monitor full of rows, and a message
// that comes up while no window is active belongs to the window the user was working in, which
// is in front again after it.
TEST_F(MessagePlacementTest, AMessageStandsOverTheMonitorAndLeavesTheMonitorInFront) {
    QtUserPort userPort(nullptr);
    start();
    window->show();
    AppContext& a = app();
    a.model.configuration.workloadCount = 20;
    for (int i = 1; i <= 20; ++i)
        a.model.workloads[i].name = "WKL" + std::to_string(i);
    Srunfrmm* monitor = runMonitor(a);
    ResetRunMonitor(a);
    monitor->showMaximized();
    monitor->raise();
    QApplication::processEvents();
    for (const bool monitorActive : {true, false}) {
        SCOPED_TRACE(monitorActive ? "the monitor active" : "no window active");
        QApplication::setActiveWindow(monitorActive ? monitor : nullptr);
        QPointer<QWidget> boxParent;
        showMessage(userPort, "End Of Processing", "Processing Completed, Press OK to Continue.",
                    [&](QMessageBox* box) {
                        boxParent = box->parentWidget();
                        const QPoint off = box->frameGeometry().center() - monitor->frameGeometry().center();
                        EXPECT_LE(off.manhattanLength(), 2) << "the box stands off the monitor's middle";
                    });
        EXPECT_EQ(boxParent.data(), monitor)
            << "the box belongs to " << (boxParent ? boxParent->objectName().toStdString() : "no window");
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), monitor);
    }
    monitor->hide();
}

} // namespace
} // namespace quellsim
