/*
 * Tests of the help viewer and the Help menu. showHelpLines opens a Helpform, which openHelpform
 * then finds. The viewer tests check that a new request replaces the open viewer, that Cancel or
 * Enter discards it, that its font keeps columns aligned, that Cancel is centred under the list,
 * and that over a modal dialog the viewer is modal too. The ShellTest cases trigger the main
 * window's help category items, About and the expanded tab toggle. A closed viewer goes only once
 * deferred deletions are flushed, so each test flushes them before expecting openHelpform to
 * return null.
 */
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "shell/helpform.h"
#include "shell/screen_scale.h"
#include "shell_fixture.h"

namespace quellsim::test {
namespace {

// Trims each row so that padding blanks don't count, keeping list order; an empty list gives an
// empty result.
QStringList trimmedLines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().trimmed();
    return out;
}

TEST(HelpformTest, ANewRequestReplacesTheOpenViewerAndCancelDiscardsIt) {
    showHelpLines({"first", " "}, nullptr);
    QPointer<Helpform> first = openHelpform();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "helpform");
    EXPECT_EQ(first->windowTitle(), "Help Screen");
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->isVisible());

    showHelpLines({"second"}, nullptr);
    // The QPointer turns null only when the first viewer is destroyed, so the second request
    // deleted it rather than reusing it.
    EXPECT_TRUE(first.isNull());
    Helpform* second = openHelpform();
    ASSERT_NE(second, nullptr);
    // Only the new line shows: nothing of the first request's two lines is carried over.
    EXPECT_EQ(trimmedLines(second->findChild<QListWidget*>("helpbox")), QStringList{"second"});

    auto* cancel = second->findChild<QPushButton*>("helpquit");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Runs the pending deletion of the viewer Cancel closed, so that openHelpform no longer finds
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openHelpform(), nullptr);

    // Enter presses Cancel, the default button.
    showHelpLines({"third"}, nullptr);
    ASSERT_NE(openHelpform(), nullptr);
    // The key goes to the viewer itself, whose default button takes Return.
    QTest::keyClick(openHelpform(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openHelpform(), nullptr);
}

// The help file aligns its columns with blanks: every character must take the same width.
TEST(HelpformTest, TheHelpTextKeepsItsBlankAlignedColumns) {
    showHelpLines({"Name      Value", "iiii      1", "MMMM      2"}, nullptr);
    Helpform* viewer = openHelpform();
    ASSERT_NE(viewer, nullptr);
    const QFont font = viewer->findChild<QListWidget*>("helpbox")->font();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    const QFontMetrics metrics(font);
    // In a proportional font four i's are far narrower than four M's, so equal advances mean the
    // blank-padded Value column starts at the same x on both rows.
    EXPECT_EQ(metrics.horizontalAdvance("iiii      "), metrics.horizontalAdvance("MMMM      "));
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Cancel stands in the middle under the list, whether the lines keep the designed width or widen
// the window, at the designed size and on the screens the program scales to.
TEST(HelpformTest, CancelIsCentredUnderTheList) {
    // Two target screens, both at 96 dpi, against which showHelpLines scales the viewer.
    const ScreenScale small = screenScaleFor(1024, 768, 96), large = screenScaleFor(1920, 1080, 96);
    const struct {
        const char* what;
        const ScreenScale* scale;
        std::vector<std::string> lines;
    } cases[] = {
        {"short lines, designed size", nullptr, {"Help", " "}},
        {"short lines, 1024x768", &small, {"Help", " "}},
        {"short lines, 1920x1080", &large, {"Help", " "}},
        {"a long line, 1024x768", &small, {std::string(110, 'W')}},
        {"a long line, 1920x1080", &large, {std::string(150, 'W')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showHelpLines(c.lines, c.scale);
        Helpform* viewer = openHelpform();
        ASSERT_NE(viewer, nullptr);
        // Lets the layout settle before any geometry is read.
        QApplication::processEvents();
        const QRect list = viewer->findChild<QListWidget*>("helpbox")->geometry();
        const QRect cancel = viewer->findChild<QPushButton*>("helpquit")->geometry();
        // Centres as the pixels fall: at most one apart.
        EXPECT_LE(std::abs((list.left() + list.right()) - (cancel.left() + cancel.right())), 2)
            << "list " << list.left() << ".." << list.right() << ", Cancel " << cancel.left() << ".."
            << cancel.right();
        // Cancel must lie wholly below the list, not beside or over it.
        EXPECT_GT(cancel.top(), list.bottom());
        viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(HelpformTest, OverAModalWindowTheViewerIsModalToo) {
    QDialog modal;
    bool viewerWasModal = false;
    // The outer timer fires inside modal.exec, so help is requested while a modal dialog is
    // active. The inner timer is queued before showHelpLines blocks, so it fires inside the
    // viewer's own wait: it records the viewer's modality and closes it, which lets showHelpLines
    // return and accept end exec.
    QTimer::singleShot(0, &modal, [&] {
        QTimer::singleShot(0, [&] {
            Helpform* viewer = openHelpform();
            viewerWasModal = viewer && viewer->isModal();
            if (viewer)
                viewer->close();
        });
        showHelpLines({"line"}, nullptr); // returns once the viewer is closed
        modal.accept();
    });
    modal.exec();
    EXPECT_TRUE(viewerWasModal);
}

using HelpMenuTest = ShellTest;

TEST_F(HelpMenuTest, HelpItemsShowTheirCategoryOrSayItIsMissing) {
    start();
    // Clears earlier messages so that only those of the help item itself count.
    port.messages.clear();
    action("mnuh1")->trigger();
    ASSERT_NE(openHelpform(), nullptr);
    EXPECT_TRUE(port.messages.empty());
    EXPECT_EQ(trimmedLines(openHelpform()->helpbox()),
              (QStringList{"CONFIGUR Configuration screen", "", "The configuration line."}));
    // The first line is the whole stored title line, 90 characters.
    EXPECT_EQ(openHelpform()->helpbox()->item(0)->text().size(), 90);

    // Workloads Help asks for "WORKLOAD", which our small help text lacks.
    action("mnuh2")->trigger();
    // A missing category gives exactly one message and leaves no viewer behind.
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].title, "HELP");
    EXPECT_EQ(port.messages[0].text, "HELP not found for this category.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openHelpform(), nullptr);
}

// About QLS shows the program's name, what it is for and the version the title bar names, in a
// modal box of the main window that OK closes.
TEST_F(HelpMenuTest, AboutShowsTheProgramAndItsVersionUntilOk) {
    Mdistart& w = start();
    w.show();
    // The caption's version, "V3.2.15" say; a maximised child window's title may follow it.
    const QRegularExpressionMatch caption =
        QRegularExpression(R"(^Maradyne Solvane Quellsim for Quorix V(\d+(\.\d+)*))").match(w.windowTitle());
    ASSERT_TRUE(caption.hasMatch()) << w.windowTitle().toStdString();
    const QString version = caption.captured(1);
    port.messages.clear();
    bool seen = false;
    // As the timer's context, scope drops the queued answer if the test ends before it runs.
    QObject scope; // no answer outlives the test
    // Fires inside the About box's own event loop, after trigger has blocked on it.
    QTimer::singleShot(0, &scope, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ADD_FAILURE() << "no message box in front";
            if (modal)
                modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(box->objectName(), "about");
        EXPECT_EQ(box->parentWidget(), &w);
        EXPECT_EQ(box->windowTitle(), "About QLS");
        EXPECT_EQ(box->text(), "Maradyne Solvane Quellsim for Quorix");
        EXPECT_TRUE(box->informativeText().contains("capacity-planning simulator"));
        EXPECT_TRUE(box->informativeText().endsWith("Version " + version))
            << box->informativeText().toStdString();
        const QList<QAbstractButton*> buttons = box->buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(box->standardButton(buttons[0]), QMessageBox::Ok);
        buttons[0]->click();
    });
    ASSERT_TRUE(action("mnabout")->isEnabled());
    // Returns only once the box is closed, which is why seen is checked afterwards.
    action("mnabout")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(port.messages.empty());
}

TEST_F(HelpMenuTest, ExpandedTabTogglesWithItsCheckMarkAndMessage) {
    start();
    struct Step {
        bool on;
        const char* text;
    } steps[] = {{true, "Expanded Tab Function Turned On"},
                 {false, "Expanded Tab Function Turned Off"},
                 {true, "Expanded Tab Function Turned On"}};
    // Starting from off, three triggers give on, off and on again. Each gives exactly one message,
    // and expandedTab mirrors the check mark as 1 or 0.
    for (const Step& s : steps) {
        port.messages.clear();
        action("mntab")->trigger();
        EXPECT_EQ(action("mntab")->isChecked(), s.on);
        EXPECT_EQ(app().view.expandedTab, s.on ? 1 : 0);
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].title, "Tab Key");
        EXPECT_EQ(port.messages[0].text, s.text);
    }
}

} // namespace
} // namespace quellsim::test
