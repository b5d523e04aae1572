#include "shell/qt_user_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/qt_print.h"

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

} // namespace
} // namespace quellsim
