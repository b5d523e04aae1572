/*
 * Tests of QtFileDialogs' open and save calls, which block in a modal dialog. Before each call a
 * test queues a zero-delay timer, which runs inside the dialog's own event loop. The timer finds
 * the active modal QFileDialog, records what it shows, then accepts or rejects it so that the call
 * returns. Checks compare folders by canonical path and chosen files by cleaned path, and expect a
 * cancel to come back as an empty optional. ShownDialog and shownDialog read the name box and type
 * list by their object names.
 */
#include "shell/file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/field_conventions.h"
#include "support/qt_print.h"

namespace quellsim {
namespace {

TEST(QtFileDialogsTest, ModelDialogsStartInTheFolderGivenAndReportCancel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileDialogs dialogs(nullptr);
    struct Case {
        bool save;
        bool accept;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const Case& c : cases) {
        QString shownFolder, shownFilter;
        // The timer has to be queued before the call, because only the dialog's event loop runs
        // it. If no modal widget is active, the lambda returns without closing anything.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shownFolder = d->directory().absolutePath();
            shownFilter = d->selectedNameFilter();
            // Accepting with plan.sim selected should make the call return that path. Rejecting
            // should make it return no value, as the has_value check below expects.
            if (c.accept) {
                d->selectFile(dir.filePath("plan.sim"));
                QMetaObject::invokeMethod(d, "accept");
            } else {
                d->reject();
            }
        });
        const auto chosen =
            c.save ? dialogs.saveModelFile(dir.path().toStdString(), dir.filePath("old.SIM").toStdString())
                   : dialogs.openModelFile(dir.path().toStdString());
        // canonicalPath resolves links, so the folder compares equal however the temporary path
        // reaches it.
        EXPECT_EQ(QDir(shownFolder).canonicalPath(), QDir(dir.path()).canonicalPath()) << c.save;
        ASSERT_EQ(chosen.has_value(), c.accept) << c.save;
        if (chosen) {
            EXPECT_EQ(QDir::cleanPath(QString::fromStdString(*chosen)),
                      QDir::cleanPath(dir.filePath("plan.sim")));
        }
    }
}

// The program's keyboard rules start its own windows on their first field; the file dialogs keep
// the focus their design gives them, on the file name, not on the folder list before it.
TEST(QtFileDialogsTest, TheDialogsOpenOnTheFileName) {
    useKeyboardRules();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileDialogs dialogs(nullptr);
    for (bool save : {false, true}) {
        QString focus = "not opened";
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d)
                return;
            // The check goes by object name, so it expects a widget-based dialog whose name box is
            // called fileNameEdit. Focus on no widget is recorded as "nothing".
            focus = d->focusWidget() ? d->focusWidget()->objectName() : QString("nothing");
            qobject_cast<QFileDialog*>(d)->reject();
        });
        if (save)
            dialogs.saveModelFile(dir.path().toStdString(), dir.filePath("plan.sim").toStdString());
        else
            dialogs.openModelFile(dir.path().toStdString());
        // If the timer found no modal dialog, focus keeps "not opened" and this check fails.
        EXPECT_EQ(focus.toStdString(), "fileNameEdit") << save;
    }
}

// The name box and the file type list as the user sees them.
struct ShownDialog {
    QString name;
    QStringList types;
    QStringList files;
};

ShownDialog shownDialog(QFileDialog* d) {
    ShownDialog shown;
    // Only a visible box named fileNameEdit sets the name; if none matches, the name stays empty.
    // The types are gathered in the combo's own order.
    for (auto* edit : d->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->objectName() == "fileNameEdit")
            shown.name = edit->text();
    for (auto* combo : d->findChildren<QComboBox*>())
        if (combo->objectName() == "fileTypeCombo")
            for (int i = 0; i < combo->count(); ++i)
                shown.types << combo->itemText(i);
    return shown;
}

TEST(QtFileDialogsTest, SaveAsProposesTheModelsOwnNameAndReturnsWhatIsAccepted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtFileDialogs dialogs(nullptr);
    // The proposals have a lowercase extension, an uppercase extension and no extension. Each must
    // appear unchanged in the name box and come back as the chosen path; for example, "plan" gets
    // no ".sim" added.
    for (const char* proposed : {"default.sim", "plan.SIM", "plan"}) {
        ShownDialog shown;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shown = shownDialog(d);
            QMetaObject::invokeMethod(d, "accept"); // Enter on the proposed name
        });
        const auto chosen =
            dialogs.saveModelFile(dir.path().toStdString(), dir.filePath(proposed).toStdString());
        EXPECT_EQ(shown.name, proposed);
        // The type list names the files it lists; it never shows the pattern that matches them.
        EXPECT_EQ(shown.types, QStringList{"*.SIM Files"}) << proposed;
        ASSERT_TRUE(chosen.has_value()) << proposed;
        EXPECT_EQ(QDir::cleanPath(QString::fromStdString(*chosen)), QDir::cleanPath(dir.filePath(proposed)));
    }
}

TEST(QtFileDialogsTest, OpenListsModelFilesWhateverTheCaseOfTheirExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three empty model files differ only in the case of their extension, and notes.txt must not
    // be listed.
    for (const char* name : {"a.sim", "b.SIM", "c.Sim", "notes.txt"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QtFileDialogs dialogs(nullptr);
    ShownDialog shown;
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        shown = shownDialog(d);
        // The dialog lists the folder as it reads it; give it the time to.
        QElapsedTimer waited;
        waited.start();
        auto* view = d->findChild<QAbstractItemView*>("listView");
        // Rows are polled for up to 5000 ms, processing events in 50 ms slices and re-reading the
        // rows each time. Polling stops once three or more are listed. If no listView exists, the
        // list stays empty and the final check fails.
        while (view && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            listed.clear();
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
            if (listed.size() >= 3)
                break;
        }
        d->reject();
    });
    dialogs.openModelFile(dir.path().toStdString());
    EXPECT_EQ(shown.types, QStringList{"*.SIM Files"});
    // Sorting removes any dependence on the order in which the dialog lists the files.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"a.sim", "b.SIM", "c.Sim"}));
}

} // namespace
} // namespace quellsim
