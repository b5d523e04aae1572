#include "shell/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shownFolder = d->directory().absolutePath();
            shownFilter = d->selectedNameFilter();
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
        EXPECT_EQ(QDir(shownFolder).canonicalPath(), QDir(dir.path()).canonicalPath()) << c.save;
        EXPECT_EQ(shownFilter, "*.SIM Files (*.[Ss][Ii][Mm])");
        ASSERT_EQ(chosen.has_value(), c.accept) << c.save;
        if (chosen) {
            EXPECT_EQ(QDir::cleanPath(QString::fromStdString(*chosen)),
                      QDir::cleanPath(dir.filePath("plan.sim")));
        }
    }
}

} // namespace
} // namespace quellsim
